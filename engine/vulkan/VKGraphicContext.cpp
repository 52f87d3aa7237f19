// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKGraphicContext.h"

#include <SDL.h>
#include <SDL_vulkan.h>
#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <lodepng.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/vulkan/VKBuffers.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKGpuThreadInfo.h"
#include "engine/vulkan/VKDescriptors.h"
#include "engine/vulkan/VKFrameBuffer.h"
#include "engine/vulkan/VKShaderProgram.h"
#include "engine/vulkan/VKTexture.h"

namespace Kesto {

namespace {
// The profiler's GPU timeline measured with this device's timestamp queries.
std::unique_ptr<Profiling::GpuThreadInfoBase> makeGpuTimeline() { return std::make_unique<VKGpuThreadInfo>(); }
} // namespace

namespace {
// Kept apart from m_window, which init sets from its own argument: setting the game view neither
// creates a surface nor changes an existing one. The window is not owned here.
SDL_Window* s_gameView = nullptr;

bool hasName(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Unset, empty and exactly "0" count as off; every other text counts as on, so "00" and "false"
// switch the flag on too.
bool envFlag(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// The loader unloads the driver and the layers when the instance goes; keeping them loaded lets
// leak checkers read their stacks at exit.
void pinVulkanLibraries(bool validation) {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    // The handle is dropped on purpose: RTLD_NODELETE keeps the library mapped whatever is closed
    // later. A library that is not found gives null, which changes nothing, so pinning stays
    // optional.
    dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    if (validation) dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
}

// A device that runs on the processor (a software rasterizer) builds each frame's work in this
// process's heap and frees it once the frame is drawn: tens of megabytes a frame with many sprites.
// The C library gives freed memory at the top of a heap back to the system as soon as a little is
// free, so every frame faulted the same pages in again, which cost more than the binning itself.
// Up to these amounts now stay in the process for the next frame. Set once, for the whole process.
void keepFrameMemoryInProcess() {
#if defined(__GLIBC__)
    // The initialiser of a static local runs once even when several threads arrive together, so
    // the process-wide settings are applied a single time however many devices are opened.
    static const bool s_done = [] {
        constexpr int kTrimThreshold = 128 << 20; // free bytes at the top of a heap before it shrinks
        constexpr int kMmapThreshold = 32 << 20;  // larger blocks are mapped on their own (the most allowed)
        // Setting either value by hand also switches off glibc's own adjustment of the mapping
        // threshold, so both are set together: 128 << 20 is 134217728 bytes kept at the top of a
        // heap, 32 << 20 is 33554432 bytes before a block gets its own mapping.
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        return true;
    }();
    (void)s_done;
#endif
}
} // namespace

// ---- DeferredDestructionBlock ----

void DeferredDestructionBlock::push(uint32_t list, void* object, void (*destroy)(void*)) {
    // Each list has its own mutex, so threads releasing different kinds of object do not wait for
    // each other.
    std::lock_guard<std::mutex> lock(lists[list].mutex);
    lists[list].entries.push_back({object, destroy});
}

// Destroys the entries of each list newest first, list by list. The destroy callback runs while
// that list's mutex is held and the mutex is not recursive, so a callback must not push onto the
// same list of the same block. An entry pushed onto a later list during the flush is still taken
// in this pass.
void DeferredDestructionBlock::flush() {
    for (ObjectList& list : lists) {
        std::lock_guard<std::mutex> lock(list.mutex);
        while (!list.entries.empty()) {
            Entry entry = list.entries.back();
            // The entry is copied and removed before its callback runs, so the list never holds an
            // object that is already being destroyed.
            list.entries.pop_back();
            if (entry.object) entry.destroy(entry.object);
        }
    }
}

// Locks the lists one after another, so the total is a snapshot that another thread's push can
// outdate at once. beginFrame uses it only for the statistics.
size_t DeferredDestructionBlock::size() {
    size_t total = 0;
    for (ObjectList& list : lists) {
        std::lock_guard<std::mutex> lock(list.mutex);
        total += list.entries.size();
    }
    return total;
}

// ---- context ----

VKGraphicContext* VKGraphicContext::get() {
    // The context is a function-local static: it is built on the first call and every caller
    // shares it. The sampler deleter in releaseSampler relies on this to find the device.
    static VKGraphicContext context;
    return &context;
}

void VKGraphicContext::setGameView(SDL_Window* window) { s_gameView = window; }
SDL_Window* VKGraphicContext::getGameView() { return s_gameView; }

// Null between endFrame and the next beginFrame, and before the first frame, so callers have to
// allow for no context.
GraphicContext* VKGraphicContext::getCurrentContext() const {
    return m_currentFrame ? m_currentFrame->context : nullptr;
}

// Sizes are clamped to 1..65535 because textures take their width and height as uint16_t: 0
// becomes 1 and 70000 becomes 65535. The values are only stored here; the next swapchain or
// offscreen image build reads them.
void VKGraphicContext::setResolution(uint32_t width, uint32_t height) {
    m_resolutionWidth = std::max<uint32_t>(1, std::min<uint32_t>(width, 0xFFFF));
    m_resolutionHeight = std::max<uint32_t>(1, std::min<uint32_t>(height, 0xFFFF));
}

// Probes for a usable driver with a throwaway instance that asks for no layers or extensions. It
// leaves the context's members alone, so it can run before init. The problem text is written only
// when the result is false.
bool VKGraphicContext::findDriver(std::string& problem) {
    pinVulkanLibraries(false);
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "gulper";
    app.apiVersion = VK_MAKE_VERSION(1, 0, 0);
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    VkInstance instance = VK_NULL_HANDLE;
    const VkResult result = vkCreateInstance(&info, nullptr, &instance);
    if (result != VK_SUCCESS) {
        // An incompatible driver is the loader's answer when it finds no driver to load, so that
        // case gets advice on installing one; other results are reported by name.
        problem = result == VK_ERROR_INCOMPATIBLE_DRIVER
                      ? "no Vulkan driver was found (install one, such as Mesa's Vulkan drivers)"
                      : std::string("Vulkan could not start: ") + getResultName(result);
        return false;
    }
    uint32_t count = 0;
    const VkResult listed = vkEnumeratePhysicalDevices(instance, &count, nullptr);
    // The instance is destroyed before the result is judged, so the failing and the succeeding
    // return both leave nothing behind.
    vkDestroyInstance(instance, nullptr);
    if (listed != VK_SUCCESS || count == 0) {
        problem = "the Vulkan driver reports no graphics device";
        return false;
    }
    return true;
}

// Brings the device up in dependency order: instance, surface, physical device, logical device,
// allocator, frames, then the images drawn into. A null view selects headless mode, where one
// offscreen image stands in for the swapchain and nothing is presented. It must be paired with
// shutdown before it can be called again.
void VKGraphicContext::init(SDL_Window* view, uint32_t flags) {
    KESTO_ASSERT(m_instance == VK_NULL_HANDLE, "The Vulkan context is initialised twice.");
    const GraphicsSettings& settings = getGraphicsSettings();
    m_headless = view == nullptr;
    m_window = view;
    m_validationEnabled = settings.validation || (flags & kInitValidation) || envFlag("GULPER_VALIDATION");
    pinVulkanLibraries(m_validationEnabled);

    createInstance(view, m_validationEnabled);
    // The surface has to exist before a device is picked, because pickPhysicalDevice asks each
    // queue family whether it can present to this very surface.
    if (view) {
        if (!SDL_Vulkan_CreateSurface(view, m_instance, &m_surface))
            assertFailed("surfaceCreated", __FILE__, __LINE__, "The window's Vulkan surface could not be created: %s",
                         SDL_GetError());
    }
    pickPhysicalDevice();
    createDevice();

    m_allocator.init(m_physicalDevice, m_device);
    fillFormatSupport();

    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Buffers from this pool are short-lived: beginOneTimeCommands allocates one and
    // endOneTimeCommands frees it once the queue is idle.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = uint32_t(m_queueFamilies.graphics);
    KESTO_VK_CHECK(vkCreateCommandPool(m_device, &poolInfo, nullptr, &m_oneTimePool));
    setObjectName(uint64_t(m_oneTimePool), VK_OBJECT_TYPE_COMMAND_POOL, "One-Time Command Pool");

    // The image format is settled here because the swapchain build at the end of init may be
    // skipped; code that needs the format before the first image exists can then still read it.
    if (!m_headless) {
        const SwapchainSupport support = querySwapchainSupport(m_physicalDevice);
        m_swapchainFormat = chooseSurfaceFormat(support.formats);
    } else {
        m_swapchainFormat = {VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    }

    createFrames();
    // Engine buffers and textures are made by this context from now on.
    setGraphicsBackend(VKGraphicsBackend::instance());
    Profiler::setGpuTimelineFactory(&makeGpuTimeline);

    // The default vertex buffer: 16 zero bytes bound at binding 1 of every render pass.
    VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = 16;
    bufferInfo.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    KESTO_VK_CHECK(m_allocator.createBuffer(bufferInfo, VKMemoryUsage::CpuToGpu, &m_defaultVertexBuffer,
                                            &m_defaultVertexAllocation));
    // A mapped allocation holds whatever was in the memory before, so the 16 bytes are cleared by
    // hand.
    std::memset(m_allocator.map(m_defaultVertexAllocation), 0, 16);
    setObjectName(uint64_t(m_defaultVertexBuffer), VK_OBJECT_TYPE_BUFFER, "Default Vertex Buffer");

    if (m_headless) {
        buildSwapchain();
    } else {
        const SwapchainSupport support = querySwapchainSupport(m_physicalDevice);
        // A minimised window has a surface of zero size, for which no swapchain can be created.
        // m_swapchainValid then stays false and acquireImage tries again at each frame.
        if (surfaceHasSize(support.capabilities)) buildSwapchain();
    }
}

// Gathers the instance extensions, creates the instance and loads the debug functions. SDL names
// the extensions the window needs, and each of these must be present; the surface extension
// without a window and the debug utilities are taken only when available.
void VKGraphicContext::createInstance(SDL_Window* view, bool validation) {
    uint32_t count = 0;
    KESTO_VK_CHECK(vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr));
    std::vector<VkExtensionProperties> available(count);
    if (count) KESTO_VK_CHECK(vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data()));
    auto present = [&](const char* name) {
        for (const VkExtensionProperties& e : available)
            if (std::strcmp(e.extensionName, name) == 0) return true;
        return false;
    };

    std::vector<const char*> required;
    if (view) {
        unsigned int sdlCount = 0;
        // SDL is asked twice: the first call with a null array gives the count, the second fills
        // the names.
        if (!SDL_Vulkan_GetInstanceExtensions(view, &sdlCount, nullptr))
            assertFailed("surfaceExtensions", __FILE__, __LINE__, "The window has no Vulkan surface extensions: %s",
                         SDL_GetError());
        required.resize(sdlCount);
        SDL_Vulkan_GetInstanceExtensions(view, &sdlCount, required.data());
    }
    m_instanceExtensions.clear();
    for (const char* name : required) {
        const bool extensionFound = present(name);
        KESTO_ASSERT(extensionFound, "Vulkan extension \"%s\" is required but not supported.", name);
        // The names are stored as strings without duplicates, so later steps do not depend on the
        // lifetime of SDL's pointers.
        if (!hasName(m_instanceExtensions, name)) m_instanceExtensions.push_back(name);
    }
    if (!view && present(VK_KHR_SURFACE_EXTENSION_NAME)) m_instanceExtensions.push_back(VK_KHR_SURFACE_EXTENSION_NAME);
    if (present(VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) m_instanceExtensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

    m_layers = getValidationLayers();
    (void)validation;

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "gulper";
    app.applicationVersion = 0;
    app.pEngineName = "Velloni";
    app.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    app.apiVersion = VK_MAKE_VERSION(1, 0, 0);

    std::vector<const char*> extensionNames;
    // These pointers refer into m_instanceExtensions, which must not change until vkCreateInstance
    // has returned.
    for (const std::string& e : m_instanceExtensions) extensionNames.push_back(e.c_str());

    const bool debugUtils = hasName(m_instanceExtensions, VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messengerInfo.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = &VKGraphicContext::debugCallback;

    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pNext = debugUtils && !m_layers.empty() ? &messengerInfo : nullptr; // messages of creation itself
    info.pApplicationInfo = &app;
    info.enabledLayerCount = uint32_t(m_layers.size());
    info.ppEnabledLayerNames = m_layers.data();
    info.enabledExtensionCount = uint32_t(extensionNames.size());
    info.ppEnabledExtensionNames = extensionNames.data();
    KESTO_VK_CHECK(vkCreateInstance(&info, nullptr, &m_instance));

    // These functions belong to an extension, so they are fetched through the instance. When the
    // extension is absent the pointers are not assigned here, and code that labels or names
    // objects has to test them first.
    if (debugUtils) {
        auto load = [&](const char* name) { return vkGetInstanceProcAddr(m_instance, name); };
        m_createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(load("vkCreateDebugUtilsMessengerEXT"));
        m_destroyMessenger =
            reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(load("vkDestroyDebugUtilsMessengerEXT"));
        cmdBeginDebugUtilsLabel =
            reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(load("vkCmdBeginDebugUtilsLabelEXT"));
        cmdEndDebugUtilsLabel = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(load("vkCmdEndDebugUtilsLabelEXT"));
        m_setObjectName = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(load("vkSetDebugUtilsObjectNameEXT"));
        if (m_createMessenger) KESTO_VK_CHECK(m_createMessenger(m_instance, &messengerInfo, nullptr, &m_messenger));
    }
}

// Describes every device as a plain DeviceCandidate, lets chooseDevice pick an index, and keeps
// that device's queue families and extension list. The preferred device name comes from the
// graphics settings. When nothing fits, the message lists every device with the reason it was
// turned down.
void VKGraphicContext::pickPhysicalDevice() {
    uint32_t count = 0;
    KESTO_VK_CHECK(vkEnumeratePhysicalDevices(m_instance, &count, nullptr));
    KESTO_ASSERT(count > 0, "No Vulkan device was found (is a Vulkan driver installed?).");
    std::vector<VkPhysicalDevice> devices(count);
    KESTO_VK_CHECK(vkEnumeratePhysicalDevices(m_instance, &count, devices.data()));

    std::vector<const char*> requiredExtensions = {VK_KHR_MAINTENANCE1_EXTENSION_NAME};
    if (!m_headless) requiredExtensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);

    std::vector<DeviceCandidate> candidates(count);
    for (uint32_t d = 0; d < count; ++d) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(devices[d], &properties);
        DeviceCandidate& c = candidates[d];
        c.name = properties.deviceName;
        c.type = properties.deviceType;
        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(devices[d], &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(devices[d], &familyCount, families.data());
        for (uint32_t f = 0; f < familyCount; ++f) {
            // A family without queues is recorded with no capabilities, so it keeps its index but
            // cannot be chosen for its flags. The index must be kept because it is the number
            // handed to Vulkan later.
            c.queueFamilies.push_back(families[f].queueCount ? families[f].queueFlags : 0);
            VkBool32 supported = VK_FALSE;
            // Without a surface the answer stays false for every family, which is why chooseDevice
            // is also told whether presenting is needed.
            if (m_surface) KESTO_VK_CHECK(vkGetPhysicalDeviceSurfaceSupportKHR(devices[d], f, m_surface, &supported));
            c.presentSupport.push_back(supported == VK_TRUE);
        }
        uint32_t extensionCount = 0;
        KESTO_VK_CHECK(vkEnumerateDeviceExtensionProperties(devices[d], nullptr, &extensionCount, nullptr));
        std::vector<VkExtensionProperties> extensions(extensionCount);
        if (extensionCount)
            KESTO_VK_CHECK(vkEnumerateDeviceExtensionProperties(devices[d], nullptr, &extensionCount, extensions.data()));
        for (const VkExtensionProperties& e : extensions) c.extensions.push_back(e.extensionName);
    }
    const int32_t chosen = chooseDevice(candidates, !m_headless, requiredExtensions, getGraphicsSettings().name);
    if (chosen < 0) {
        std::string reasons;
        for (const DeviceCandidate& c : candidates)
            reasons += "\n\t" + c.name + ": " + deviceUnsuitableReason(c, !m_headless, requiredExtensions);
        assertFailed("deviceFound", __FILE__, __LINE__, "No suitable Vulkan device:%s", reasons.c_str());
    }
    m_physicalDevice = devices[chosen];
    // Only a device of the processor type draws out of this process's heap, so the allocator
    // settings are left alone for real graphics hardware.
    if (candidates[chosen].type == VK_PHYSICAL_DEVICE_TYPE_CPU) keepFrameMemoryInProcess();
    m_queueFamilies = chooseQueueFamilies(candidates[chosen].queueFamilies, candidates[chosen].presentSupport);
    // For now this is everything the device offers; createDevice reads it to decide on optional
    // extensions and then narrows it to those it enabled.
    m_deviceExtensions = candidates[chosen].extensions;
}

// Creates the logical device with one queue from each family in use, then fetches the queues.
// Roles that share a family get the same VkQueue handle, because index 0 is requested for each of
// them.
void VKGraphicContext::createDevice() {
    const std::vector<uint32_t> families = queueCreateFamilies(m_queueFamilies);
    // Declared outside the loop because each queue description keeps a pointer to it until
    // vkCreateDevice runs.
    const float priority = 1.0f;
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    for (uint32_t family : families) {
        VkDeviceQueueCreateInfo q{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        q.queueFamilyIndex = family;
        q.queueCount = 1;
        q.pQueuePriorities = &priority;
        queueInfos.push_back(q);
    }

    VkPhysicalDeviceFeatures supported;
    vkGetPhysicalDeviceFeatures(m_physicalDevice, &supported);
    std::vector<std::string> missingFeatures;
    // Only features the device supports may be enabled, otherwise vkCreateDevice fails; the
    // missing ones are reported and the engine runs without them.
    m_enabledFeatures = chooseFeatures(supported, &missingFeatures);
    for (const std::string& f : missingFeatures) printText("Vulkan: the device lacks the feature %s; it stays off\n", f.c_str());

    std::vector<const char*> extensions = {VK_KHR_MAINTENANCE1_EXTENSION_NAME};
    // With a window the extension was already demanded in pickPhysicalDevice. Without one it is
    // still enabled wherever the device lists it, but its absence does not stop a headless run.
    if (hasName(m_deviceExtensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    const bool debugMarker = hasName(m_deviceExtensions, VK_EXT_DEBUG_MARKER_EXTENSION_NAME);
    if (debugMarker) extensions.push_back(VK_EXT_DEBUG_MARKER_EXTENSION_NAME);
    // From here on the list means enabled extensions rather than offered ones, so a later hasName
    // on it tells what may be used.
    m_deviceExtensions.assign(extensions.begin(), extensions.end());

    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.queueCreateInfoCount = uint32_t(queueInfos.size());
    info.pQueueCreateInfos = queueInfos.data();
    info.enabledLayerCount = uint32_t(m_layers.size());
    info.ppEnabledLayerNames = m_layers.data();
    info.enabledExtensionCount = uint32_t(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.pEnabledFeatures = &m_enabledFeatures;
    KESTO_VK_CHECK(vkCreateDevice(m_physicalDevice, &info, nullptr, &m_device));

    if (debugMarker) {
        cmdDebugMarkerBegin =
            reinterpret_cast<PFN_vkCmdDebugMarkerBeginEXT>(vkGetDeviceProcAddr(m_device, "vkCmdDebugMarkerBeginEXT"));
        cmdDebugMarkerEnd =
            reinterpret_cast<PFN_vkCmdDebugMarkerEndEXT>(vkGetDeviceProcAddr(m_device, "vkCmdDebugMarkerEndEXT"));
    }

    vkGetDeviceQueue(m_device, uint32_t(m_queueFamilies.graphics), 0, &m_graphicsQueue);
    vkGetDeviceQueue(m_device, uint32_t(m_queueFamilies.transfer), 0, &m_transferQueue);
    // A negative family means that no present queue was chosen, as in a headless run; converting
    // it to unsigned would request a family that does not exist.
    if (m_queueFamilies.present >= 0) vkGetDeviceQueue(m_device, uint32_t(m_queueFamilies.present), 0, &m_presentQueue);

    if (!m_headless) {
        // The queues are listed in the order in which queueNames gives the names, one for each
        // distinct family. With graphics 0, present 0 and transfer 1 there are two names, for the
        // graphics and the transfer queue; with graphics 0, present 1 and transfer 0 they go to
        // the graphics and the present queue. Changing the order on one side alone would swap the
        // labels.
        const std::vector<std::string> names = queueNames(m_queueFamilies);
        const QueueFamilyChoice& q = m_queueFamilies;
        std::vector<VkQueue> queues;
        if (names.size() == 1) queues = {m_graphicsQueue};
        else if (q.graphics == q.present) queues = {m_graphicsQueue, m_transferQueue};
        else if (q.graphics == q.transfer) queues = {m_graphicsQueue, m_presentQueue};
        else if (q.present == q.transfer) queues = {m_graphicsQueue, m_presentQueue};
        else queues = {m_graphicsQueue, m_presentQueue, m_transferQueue};
        for (size_t i = 0; i < names.size(); ++i) setObjectName(uint64_t(queues[i]), VK_OBJECT_TYPE_QUEUE, names[i].c_str());
    } else {
        setObjectName(uint64_t(m_graphicsQueue), VK_OBJECT_TYPE_QUEUE,
                      m_graphicsQueue == m_transferQueue ? "Queue: Graphic / Transfer" : "Queue: Graphic");
        if (m_graphicsQueue != m_transferQueue) setObjectName(uint64_t(m_transferQueue), VK_OBJECT_TYPE_QUEUE, "Queue: Transfer");
    }

    vkGetPhysicalDeviceProperties(m_physicalDevice, &m_properties);
    m_limits = m_properties.limits;
    // The physical device is not given a debug name: Mesa's drivers store an object's name with the
    // device's allocator, and a physical device has no device, so destroying the instance crashes.

    if (isVerbose()) {
        printText("Vulkan device: %s (%s), API %u.%u.%u%s\n", m_properties.deviceName,
                  deviceTypeName(m_properties.deviceType), VK_VERSION_MAJOR(m_properties.apiVersion),
                  VK_VERSION_MINOR(m_properties.apiVersion), VK_VERSION_PATCH(m_properties.apiVersion),
                  m_layers.empty() ? "" : ", validation on");
        printText("Vulkan queues: %s%s\n", describeQueueRoles(m_queueFamilies).c_str(),
                  m_headless ? " (headless: no present queue)" : "");
    }
}

// Asks the device once about each texture format and keeps four answers per format: columns 0 and
// 1 are sampled and storage use with optimal tiling, 2 and 3 the same with linear tiling. Rows
// outside the queried range stay zero, so those formats read as unsupported.
void VKGraphicContext::fillFormatSupport() {
    std::memset(m_formatSupport, 0, sizeof m_formatSupport);
    std::string unsampled;
    for (uint32_t format = 3; format <= 49; ++format) {
        VkFormatProperties properties;
        vkGetPhysicalDeviceFormatProperties(m_physicalDevice, toVkFormat(format), &properties);
        // Sampling alone is not enough: texture contents arrive through a copy, so the format must
        // accept transfers as well.
        const VkFormatFeatureFlags sampled = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
        const VkFormatFeatureFlags storage = sampled | VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
        // The comparison with the whole mask matters: a format that can be sampled but not copied
        // into matches one of the two bits and must still count as unsupported.
        m_formatSupport[format][0] = (properties.optimalTilingFeatures & sampled) == sampled;
        m_formatSupport[format][1] = (properties.optimalTilingFeatures & storage) == storage;
        m_formatSupport[format][2] = (properties.linearTilingFeatures & sampled) == sampled;
        m_formatSupport[format][3] = (properties.linearTilingFeatures & storage) == storage;
        if (!m_formatSupport[format][0]) {
            if (!unsampled.empty()) unsampled += ", ";
            unsampled += textureFormatName(uint8_t(format));
        }
    }
    if (isVerbose() && !unsampled.empty())
        printText("Vulkan: texture formats the device cannot sample: %s\n", unsampled.c_str());
}

bool VKGraphicContext::isFormatSupported(uint8_t format, uint32_t usage) const {
    if (format >= 51) return false;
    // The column comes from the usage flags and has to agree with the order in which
    // fillFormatSupport writes them.
    return m_formatSupport[format][formatSupportColumn(usage)];
}

// A buffer with either of the two low usage bits set must satisfy the uniform and the storage
// limit together. Both limits are powers of two, so the larger is a multiple of the smaller:
// limits of 256 and 16 give 256.
uint64_t VKGraphicContext::getConstantBufferAlignment(uint32_t usage) const {
    if (usage & 3) return std::max(m_limits.minUniformBufferOffsetAlignment, m_limits.minStorageBufferOffsetAlignment);
    return m_limits.minUniformBufferOffsetAlignment;
}
// The plain case needs 4 bytes; with either of the two low usage bits set the offset must also
// suit a storage buffer, so the device's limit is returned instead.
uint32_t VKGraphicContext::getVertexBufferAlignment(uint32_t usage) const {
    return (usage & 3) ? uint32_t(m_limits.minStorageBufferOffsetAlignment) : 4u;
}
uint32_t VKGraphicContext::getIndexBufferAlignment(uint32_t usage) const {
    return (usage & 3) ? uint32_t(m_limits.minStorageBufferOffsetAlignment) : 4u;
}

// Creates everything that exists once per frame in flight, plus the transfer batches and deferred
// lists, of which there is one more than frames. Two frames in flight give three batches and three
// blocks. It needs the device and the chosen queue families.
void VKGraphicContext::createFrames() {
    const uint32_t frameCount = std::max<uint32_t>(1, getGraphicsSettings().frameCount);
    VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    for (uint32_t i = 0; i < frameCount; ++i) {
        auto* frame = new GraphicFrame;
        frame->context = new GraphicContext(new VKCommandContext(frame));
        KESTO_VK_CHECK(vkCreateSemaphore(m_device, &semaphoreInfo, nullptr, &frame->imageAvailable));
        KESTO_VK_CHECK(vkCreateSemaphore(m_device, &semaphoreInfo, nullptr, &frame->uploadDone));
        KESTO_VK_CHECK(vkCreateSemaphore(m_device, &semaphoreInfo, nullptr, &frame->frameDone));
        KESTO_VK_CHECK(vkCreateSemaphore(m_device, &semaphoreInfo, nullptr, &frame->renderFinished));
        KESTO_VK_CHECK(vkCreateFence(m_device, &fenceInfo, nullptr, &frame->fence));
        // The fence is created signalled and reset at once, so it starts unsignalled. Waiting on
        // it before the slot has submitted a frame would hang, which is why beginFrame asks
        // mustWaitFence first.
        KESTO_VK_CHECK(vkResetFences(m_device, 1, &frame->fence));
        m_frames.push_back(frame);
    }

    // The extra batch lets closeTransfers open the next frame's command buffer while the current
    // one is still to be submitted; even with a single frame in flight these are two different
    // batches.
    m_transferBatches.resize(frameCount + 1);
    for (uint32_t i = 0; i <= frameCount; ++i) m_deferredBlocks.push_back(new DeferredDestructionBlock);
    for (TransferBatch& batch : m_transferBatches) {
        KESTO_VK_CHECK(vkCreateSemaphore(m_device, &semaphoreInfo, nullptr, &batch.semaphore));
        VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // Beginning a command buffer that was used before resets it implicitly, which is allowed
        // only for pools created with this flag. closeTransfers relies on it each time a batch
        // comes round again.
        poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        poolInfo.queueFamilyIndex = uint32_t(m_queueFamilies.transfer);
        KESTO_VK_CHECK(vkCreateCommandPool(m_device, &poolInfo, nullptr, &batch.commandPool));
        setObjectName(uint64_t(batch.commandPool), VK_OBJECT_TYPE_COMMAND_POOL, "Transfer Command Pool");
        VkCommandBufferAllocateInfo allocInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocInfo.commandPool = batch.commandPool;
        allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocInfo.commandBufferCount = 1;
        KESTO_VK_CHECK(vkAllocateCommandBuffers(m_device, &allocInfo, &batch.commandBuffer));
        setObjectName(uint64_t(batch.commandBuffer), VK_OBJECT_TYPE_COMMAND_BUFFER, "Transfer Command Buffer");
    }
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // Batch 0 is opened by hand because the first frame has no predecessor to do it. After that
    // closeTransfers always opens the following batch, so a copy can be recorded at any time, also
    // before the first beginFrame.
    KESTO_VK_CHECK(vkBeginCommandBuffer(m_transferBatches[0].commandBuffer, &begin));
    m_deferredIndex = 0;
    m_frameCounter = 0;
}

// ---- queue lock and transfers ----

void VKGraphicContext::lockQueue() {
    for (;;) {
        // Set afresh on each turn because a failed exchange overwrites it with the value it found.
        int32_t expected = 0;
        // The plain read comes first so that waiting threads do not keep writing to the shared
        // cache line. The weak exchange may fail without cause, which the loop absorbs.
        if (m_queueLock.load(std::memory_order_relaxed) == 0 &&
            m_queueLock.compare_exchange_weak(expected, 1, std::memory_order_acquire))
            return;
        std::this_thread::yield();
    }
}

// The release store pairs with the acquire in lockQueue, so the next holder sees everything
// written under the lock.
void VKGraphicContext::unlockQueue() { m_queueLock.store(0, std::memory_order_release); }

// Returns the open batch's command buffer with the queue lock still held, so the caller records
// its copies and then calls unlockTransferCommandBuffer. Until that happens endFrame and every
// other user of the lock wait.
VkCommandBuffer VKGraphicContext::lockTransferCommandBuffer() {
    lockQueue();
    TransferBatch& batch = m_transferBatches[FramePacing::transferBatch(m_frameCounter, getFrameCount())];
    // The barrier is recorded once, ahead of the first copy of the batch; closeTransfers adds its
    // counterpart after the last one.
    if (!batch.recorded && isTransferQueueShared()) {
        // On the drawing queue the batch's copies start after everything submitted before them
        // (the previous frames included), which a separate queue gets from the frames' semaphores.
        VkMemoryBarrier before{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        before.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
        before.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
        vkCmdPipelineBarrier(batch.commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 1,
                             &before, 0, nullptr, 0, nullptr);
    }
    // This flag alone decides whether closeTransfers prepares a submission, so taking the command
    // buffer is enough for the batch to be sent.
    batch.recorded = true;
    return batch.commandBuffer;
}

void VKGraphicContext::unlockTransferCommandBuffer() { unlockQueue(); }

// Hands a staging buffer to the open batch, which destroys it when the batch is about to be
// reused. Call it while holding the lock from lockTransferCommandBuffer: endFrame advances the
// frame counter under that lock, and the buffer must land on the batch whose copies read it.
void VKGraphicContext::deferStagingBuffer(VkBuffer buffer) {
    m_transferBatches[FramePacing::transferBatch(m_frameCounter, getFrameCount())].stagingBuffers.push_back(buffer);
}

void VKGraphicContext::deferStagingAllocation(VKAllocation* allocation) {
    m_transferBatches[FramePacing::transferBatch(m_frameCounter, getFrameCount())].stagingAllocations.push_back(allocation);
}

// Only the pointer is queued. The texture's remaining work is recorded by recordTextureUploads in
// the next endFrame, so the texture must still exist then. The list has its own mutex, so queueing
// does not wait for the queue lock.
void VKGraphicContext::queueTextureUpload(VKTexture* texture) {
    std::lock_guard<std::mutex> lock(m_uploadsMutex);
    m_pendingUploads.push_back(texture);
}

// Gives a fresh command buffer that is already recording. The mutex covers the allocation from the
// shared pool and is released on return, so it does not cover what the caller records. Each call
// must be matched by endOneTimeCommands.
VkCommandBuffer VKGraphicContext::beginOneTimeCommands() {
    std::lock_guard<std::mutex> lock(m_oneTimeMutex);
    VkCommandBufferAllocateInfo allocInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocInfo.commandPool = m_oneTimePool;
    allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocInfo.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    KESTO_VK_CHECK(vkAllocateCommandBuffers(m_device, &allocInfo, &commandBuffer));
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    KESTO_VK_CHECK(vkBeginCommandBuffer(commandBuffer, &begin));
    return commandBuffer;
}

// Submits the commands and blocks until the graphics queue is idle, so results can be read as soon
// as it returns. It takes the queue lock itself: calling it between lockTransferCommandBuffer and
// its unlock would never return. Draining the queue makes it costly in the middle of a frame.
void VKGraphicContext::endOneTimeCommands(VkCommandBuffer commandBuffer) {
    KESTO_VK_CHECK(vkEndCommandBuffer(commandBuffer));
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    lockQueue();
    const VkResult result = vkQueueSubmit(m_graphicsQueue, 1, &submit, VK_NULL_HANDLE);
    unlockQueue();
    KESTO_VK_CHECK(result);
    KESTO_VK_CHECK(vkQueueWaitIdle(m_graphicsQueue));
    std::lock_guard<std::mutex> lock(m_oneTimeMutex);
    vkFreeCommandBuffers(m_device, m_oneTimePool, 1, &commandBuffer);
}

// Measures the device clock now, by writing one timestamp in a submission of its own and waiting
// for it. The result is in raw device ticks, not nanoseconds, and the call stalls the graphics
// queue.
uint64_t VKGraphicContext::readGpuTimestamp(GraphicContext* context) {
    (void)context; // recorded on a one-time command buffer of the same queue
    VkQueryPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    poolInfo.queryType = VK_QUERY_TYPE_TIMESTAMP;
    poolInfo.queryCount = 1;
    VkQueryPool pool = VK_NULL_HANDLE;
    KESTO_VK_CHECK(vkCreateQueryPool(m_device, &poolInfo, nullptr, &pool));
    VkCommandBuffer commandBuffer = beginOneTimeCommands();
    // A new query pool is undefined, and a query has to be reset before it is written.
    vkCmdResetQueryPool(commandBuffer, pool, 0, 1);
    vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, pool, 0);
    endOneTimeCommands(commandBuffer);
    uint64_t timestamp = 0;
    KESTO_VK_CHECK(vkGetQueryPoolResults(m_device, pool, 0, 1, sizeof timestamp, &timestamp, sizeof timestamp,
                                         VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT));
    vkDestroyQueryPool(m_device, pool, nullptr);
    return timestamp;
}

// ---- creation and deferred release ----

VKTexture* VKGraphicContext::createTexture(uint16_t width, uint16_t height, uint8_t format, uint8_t mipCount,
                                           uint16_t layerCount, uint32_t flags) {
    return new VKTexture(width, height, format, mipCount, layerCount, flags);
}

// Queues an object for destruction once the frames that may use it are done. Releases go to the
// block at m_deferredIndex, which beginFrame flushes only when the index comes round to it again.
// Null is ignored.
void VKGraphicContext::deferDestroy(uint32_t list, void* object, void (*destroy)(void*)) {
    if (!object) return;
    // Without blocks, before createFrames or after shutdown has cleared them, there is no frame to
    // wait for and no later flush, so the object goes at once.
    if (m_deferredBlocks.empty()) {
        destroy(object);
        return;
    }
    m_deferredBlocks[size_t(m_deferredIndex)]->push(list, object, destroy);
}

void VKGraphicContext::releaseTexture(VKTexture* texture) {
    deferDestroy(DeferredDestructionBlock::kTextures, texture, [](void* o) { delete static_cast<VKTexture*>(o); });
}

VKFrameBuffer* VKGraphicContext::createFrameBuffer(const FrameBufferAttachment* attachments, uint32_t count,
                                                   uint32_t flags) {
    return new VKFrameBuffer(attachments, count, flags);
}

void VKGraphicContext::releaseFrameBuffer(VKFrameBuffer* frameBuffer) {
    deferDestroy(DeferredDestructionBlock::kFrameBuffers, frameBuffer,
                 [](void* o) { delete static_cast<VKFrameBuffer*>(o); });
}

void VKGraphicContext::releaseSampler(VkSampler sampler) {
    if (sampler == VK_NULL_HANDLE) return;
    // The queue holds object pointers, while a sampler handle may be a plain 64-bit number on some
    // platforms. It therefore travels in a small heap cell, which the callback deletes after the
    // sampler.
    deferDestroy(DeferredDestructionBlock::kSamplers, new VkSampler(sampler), [](void* o) {
        auto* cell = static_cast<VkSampler*>(o);
        vkDestroySampler(VKGraphicContext::get()->getDevice(), *cell, nullptr);
        delete cell;
    });
}

// ---- swapchain ----

SwapchainSupport VKGraphicContext::querySwapchainSupport(VkPhysicalDevice physicalDevice) {
    SwapchainSupport support;
    if (m_surface == VK_NULL_HANDLE) return support;
    KESTO_VK_CHECK(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, m_surface, &support.capabilities));
    uint32_t count = 0;
    KESTO_VK_CHECK(vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, m_surface, &count, nullptr));
    support.formats.resize(count);
    if (count) KESTO_VK_CHECK(vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, m_surface, &count, support.formats.data()));
    count = 0;
    KESTO_VK_CHECK(vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, m_surface, &count, nullptr));
    support.presentModes.resize(count);
    if (count)
        KESTO_VK_CHECK(
            vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, m_surface, &count, support.presentModes.data()));
    // Sorted by enum value, so the choice of present mode does not depend on the order in which a
    // driver lists them.
    std::sort(support.presentModes.begin(), support.presentModes.end());
    // The hook runs last and may alter the answers, so everything that chooses from them sees the
    // altered version.
    if (m_supportHook) m_supportHook(support);
    return support;
}

VKFrameBuffer* VKGraphicContext::getSwapchainFrameBuffer(uint32_t imageIndex) const {
    return imageIndex < m_frameBuffers.size() ? m_frameBuffers[imageIndex] : nullptr;
}

// Null when the frame acquired no image or the swapchain has gone out of date. Such a frame is
// still recorded and submitted, it just has no window image to draw into.
VKFrameBuffer* VKGraphicContext::getFrameTarget(const GraphicFrame* frame) const {
    if (!frame || !frame->hasImage || !m_swapchainValid) return nullptr;
    return getSwapchainFrameBuffer(frame->imageIndex);
}

void VKGraphicContext::buildOffscreenImage() {
    // The headless image takes the requested resolution directly, as there is no surface to limit
    // it.
    m_swapchainExtent = {m_resolutionWidth, m_resolutionHeight};
    m_imageCount = 1;
    m_presentMode = VK_PRESENT_MODE_FIFO_KHR;
    auto* image = new VKTexture(uint16_t(m_swapchainExtent.width), uint16_t(m_swapchainExtent.height),
                                TextureFormat::RGBA8, 1, 1, TextureFlags::kRenderTarget | TextureFlags::kPresentable);
    KESTO_ASSERT(image->getFormat() != TextureFormat::Invalid, "The device cannot render into an RGBA8 image.");
    image->setDebugName("Offscreen Image 0");
    m_imageTextures = {image};
    // Replaces the format assumed in init with the one the texture really got, so that the two
    // cannot differ.
    m_swapchainFormat = {image->getVkFormat(), VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
}

// Creates the images, the optional depth / stencil texture and one frame buffer per image, then
// marks the swapchain valid. It overwrites the members without releasing them, so a rebuild has to
// go through destroySwapchain first.
void VKGraphicContext::buildSwapchain() {
    if (m_headless) {
        buildOffscreenImage();
    } else {
        const SwapchainSupport support = querySwapchainSupport(m_physicalDevice);
        const VkSurfaceCapabilitiesKHR& caps = support.capabilities;
        m_swapchainFormat = chooseSurfaceFormat(support.formats);
        m_presentMode = choosePresentMode(support.presentModes);
        m_swapchainExtent = chooseSwapchainExtent(caps, m_resolutionWidth, m_resolutionHeight);
        const uint32_t requestedCount = chooseImageCount(caps);
        // Copying out of window images is optional for a surface. recordCapture reads this flag
        // and gives up without it.
        m_swapchainTransferSrc = (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;

        VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
        info.surface = m_surface;
        info.minImageCount = requestedCount;
        info.imageFormat = m_swapchainFormat.format;
        info.imageColorSpace = m_swapchainFormat.colorSpace;
        info.imageExtent = m_swapchainExtent;
        info.imageArrayLayers = 1;
        info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        if (m_swapchainTransferSrc) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        const uint32_t families[2] = {uint32_t(m_queueFamilies.graphics), uint32_t(m_queueFamilies.present)};
        // With one family for drawing and presenting the images can be exclusive. With two they
        // are shared, so no barrier has to hand an image from one family to the other.
        if (m_queueFamilies.graphics == m_queueFamilies.present) {
            info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
        } else {
            info.imageSharingMode = VK_SHARING_MODE_CONCURRENT;
            info.queueFamilyIndexCount = 2;
            info.pQueueFamilyIndices = families;
        }
        info.preTransform = caps.currentTransform;
        info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        // Vulkan demands a mode the surface supports. If opaque is missing, the first supported
        // mode of the list is taken: a surface offering only pre-multiplied and post-multiplied
        // gets pre-multiplied.
        if (!(caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)) {
            for (VkCompositeAlphaFlagBitsKHR bit : {VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
                                                    VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR})
                if (caps.supportedCompositeAlpha & bit) {
                    info.compositeAlpha = bit;
                    break;
                }
        }
        info.presentMode = m_presentMode;
        info.clipped = VK_TRUE;
        // No old swapchain is passed because the rebuild path has already destroyed it.
        info.oldSwapchain = VK_NULL_HANDLE;
        KESTO_VK_CHECK(vkCreateSwapchainKHR(m_device, &info, nullptr, &m_swapchain));
        setObjectName(uint64_t(m_swapchain), VK_OBJECT_TYPE_SWAPCHAIN_KHR, "Swapchain");

        // The device may create more images than the minimum requested: asking for 3 can yield 4.
        // The real count sizes the texture and frame buffer lists.
        uint32_t count = 0;
        KESTO_VK_CHECK(vkGetSwapchainImagesKHR(m_device, m_swapchain, &count, nullptr));
        std::vector<VkImage> images(count);
        KESTO_VK_CHECK(vkGetSwapchainImagesKHR(m_device, m_swapchain, &count, images.data()));
        m_imageCount = count;
        m_imageTextures.assign(count, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            m_imageTextures[i] = new VKTexture(uint16_t(m_swapchainExtent.width), uint16_t(m_swapchainExtent.height),
                                               images[i], m_swapchainFormat.format,
                                               TextureFlags::kRenderTarget | TextureFlags::kPresentable);
            char name[64];
            std::snprintf(name, sizeof name, "Swapchain Image %u", i);
            m_imageTextures[i]->setDebugName(name);
        }
    }

    m_depthStencilTexture = nullptr;
    // One depth / stencil texture serves all images. It takes its size from the first image so
    // that it fits the colour attachment it is combined with.
    if (m_wantDepth || m_wantStencil) {
        const uint8_t format = (m_wantDepth && m_wantStencil) ? TextureFormat::D32FS8
                               : m_wantDepth                  ? TextureFormat::D32F
                                                              : TextureFormat::D0S8;
        m_depthStencilTexture = createTexture(m_imageTextures[0]->getWidth(), m_imageTextures[0]->getHeight(), format,
                                              1, 1, TextureFlags::kRenderTarget);
        m_depthStencilTexture->setDebugName("Depth / Stencil Buffer");
        // The device may not support the format. The texture is deleted directly, as no command
        // has used it yet, and the frame buffers are then built with colour only.
        if (m_depthStencilTexture->getFormat() == TextureFormat::Invalid) {
            delete m_depthStencilTexture;
            m_depthStencilTexture = nullptr;
        }
    }

    m_frameBuffers.assign(m_imageTextures.size(), nullptr);
    for (size_t i = 0; i < m_imageTextures.size(); ++i) {
        FrameBufferAttachment attachments[2];
        attachments[0].texture = m_imageTextures[i];
        uint32_t count = 1;
        // The index is read before the increment, so the depth texture goes to slot 1 and the
        // count becomes 2.
        if (m_depthStencilTexture) attachments[count++].texture = m_depthStencilTexture;
        m_frameBuffers[i] = createFrameBuffer(attachments, count, 0);
        char name[64];
        std::snprintf(name, sizeof name, m_headless ? "Offscreen Frame Buffer %zu" : "Swapchain Frame Buffer %zu", i);
        m_frameBuffers[i]->setDebugName(name);
    }
    m_swapchainValid = true;
    ++m_stats.swapchainBuilds;
    if (isVerbose()) {
        printText("Vulkan %s: %u image%s, format %s, present mode %s, extent %ux%u%s\n",
                  m_headless ? "offscreen image (headless)" : "swapchain", m_imageCount, m_imageCount == 1 ? "" : "s",
                  formatName(m_swapchainFormat.format), m_headless ? "none" : presentModeName(m_presentMode),
                  m_swapchainExtent.width, m_swapchainExtent.height,
                  m_depthStencilTexture ? ", with depth / stencil" : "");
    }
}

void VKGraphicContext::destroySwapchain() {
    // Called after the device went idle: nothing can still use these objects.
    for (VKFrameBuffer* frameBuffer : m_frameBuffers) delete frameBuffer;
    // Frame buffers refer to the textures, so they are deleted first and the textures follow.
    delete m_depthStencilTexture;
    m_depthStencilTexture = nullptr;
    for (VKTexture* texture : m_imageTextures) delete texture;
    m_frameBuffers.clear();
    m_imageTextures.clear();
    // Image indices kept by the frames mean nothing once the images are gone. Clearing the flag
    // makes getFrameTarget return null instead of an image from the next swapchain.
    for (GraphicFrame* frame : m_frames) frame->hasImage = false;
    if (m_swapchain) vkDestroySwapchainKHR(m_device, m_swapchain, nullptr);
    m_swapchain = VK_NULL_HANDLE;
    m_swapchainValid = false;
}

// Replaces the swapchain unless the surface currently has no size. In that case it returns false
// and keeps the old objects, so the caller goes on without an image. The device must be idle first
// because destroySwapchain deletes directly instead of deferring.
bool VKGraphicContext::rebuildSwapchainIfUsable() {
    KESTO_VK_CHECK(vkDeviceWaitIdle(m_device));
    if (!m_headless) {
        const SwapchainSupport support = querySwapchainSupport(m_physicalDevice);
        if (!surfaceHasSize(support.capabilities)) return false;
    }
    destroySwapchain();
    buildSwapchain();
    return true;
}

void VKGraphicContext::recreateSwapchainIfNeeded(uint32_t depth, uint32_t stencil) {
    // Before init there is nothing to rebuild, so only the wish for depth and stencil is
    // remembered; buildSwapchain reads it. Once the device exists the arguments are not read and
    // the swapchain is rebuilt with the earlier choice.
    if (m_device == VK_NULL_HANDLE) {
        m_wantDepth = depth != 0;
        m_wantStencil = stencil != 0;
        return;
    }
    rebuildSwapchainIfUsable();
}

// ---- frame cycle ----

void VKGraphicContext::acquireImage(GraphicFrame* frame) {
    frame->hasImage = false;
    if (m_headless) {
        frame->imageIndex = 0;
        frame->hasImage = m_swapchainValid;
        return;
    }
    // Some presentation engines never report a resized window as out of date: compare sizes.
    if (m_swapchainValid && m_window) {
        int width = 0, height = 0;
        SDL_Vulkan_GetDrawableSize(m_window, &width, &height);
        // A differing window size alone is not enough: the surface is asked too, and the swapchain
        // stays if its extent still matches. A window that grew from 800x600 to 1024x768 differs
        // in both and is rebuilt below.
        if (uint32_t(width) != m_swapchainExtent.width || uint32_t(height) != m_swapchainExtent.height) {
            const VkExtent2D current = querySwapchainSupport(m_physicalDevice).capabilities.currentExtent;
            if (current.width != m_swapchainExtent.width || current.height != m_swapchainExtent.height)
                m_swapchainValid = false;
        }
    }
    // The second try is for a swapchain found out of date by the first: it is rebuilt and asked
    // once more. If that fails the same way the frame has no image, and the next frame starts with
    // a rebuild.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_swapchainValid && !rebuildSwapchainIfUsable()) return;
        const VkResult result = vkAcquireNextImageKHR(m_device, m_swapchain, UINT64_MAX, frame->imageAvailable,
                                                      VK_NULL_HANDLE, &frame->imageIndex);
        // A suboptimal image has been acquired and its semaphore will be signalled, so it must be
        // used. The rebuild waits until endFrame has presented it.
        if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR) {
            frame->hasImage = true;
            ++m_stats.acquires;
            return;
        }
        if (result != VK_ERROR_OUT_OF_DATE_KHR) KESTO_VK_CHECK(result);
        m_swapchainValid = false;
    }
}

void VKGraphicContext::startFrameContext(GraphicFrame* frame) {
    // Frame numbers start at 1 while the counter starts at 0, so the first frame has number 1.
    frame->frameNumber = m_frameCounter + 1;
    GraphicContext* context = frame->context;
    context->setFrameNumber(frame->frameNumber);
    m_currentFrame = frame;
    // Recording must be open before the barrier below can be written to the main command buffer.
    context->begin();
    // A swapchain image is undefined until its first use: move it to its resting layout.
    if (VKFrameBuffer* target = getFrameTarget(frame)) {
        VKTexture* image = target->colourTexture(0);
        if (image->getLayout() == VK_IMAGE_LAYOUT_UNDEFINED) {
            VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            barrier.srcAccessMask = 0;
            barrier.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
            barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            barrier.newLayout = image->getRestingLayout();
            barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.image = image->getImage();
            barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            // The source stage is the one at which endFrame waits for imageAvailable. The layout
            // change therefore happens after the presentation engine has released the image; an
            // earlier stage would let it run ahead of the semaphore.
            vkCmdPipelineBarrier(vkCommands(context)->getMainCommandBuffer(),
                                 VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                                 VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 0, nullptr, 0, nullptr, 1, &barrier);
            // Keeps the tracked layout in step with the barrier, so the transition is recorded
            // only on the first use of each image.
            image->setLayout(image->getRestingLayout());
        }
    }
    if (m_frameClear && getFrameTarget(frame))
        context->clear(1 | 2 | 4, 0, m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3], 1.0f);
    setCurrentGraphicContext(context);
}

void VKGraphicContext::setClearColour(float red, float green, float blue, float alpha) {
    m_clearColour[0] = red;
    m_clearColour[1] = green;
    m_clearColour[2] = blue;
    m_clearColour[3] = alpha;
}

// Opens a frame in its slot: waits until the slot's previous use is finished, frees what was
// deferred, acquires an image and starts recording. Null means there is no device. Each successful
// call needs an endFrame, which is what moves the counter on to the next slot.
GraphicFrame* VKGraphicContext::beginFrame() {
    if (m_device == VK_NULL_HANDLE) return nullptr;
    // Transient memory moves to the ring position of this frame slot, whose fence is waited below.
    advanceTransientPools();
    const uint32_t frameCount = getFrameCount();
    GraphicFrame* frame = m_frames[FramePacing::slot(m_frameCounter, frameCount)];
    // The first frames use slots that have never submitted, whose fences nobody would signal, so
    // the wait is skipped for them.
    if (FramePacing::mustWaitFence(m_frameCounter, frameCount)) {
        KESTO_VK_CHECK(vkWaitForFences(m_device, 1, &frame->fence, VK_TRUE, UINT64_MAX));
        KESTO_VK_CHECK(vkResetFences(m_device, 1, &frame->fence));
        ++m_stats.fenceWaits;
        // The index moves only after a fence wait, and the block it reaches is flushed before new
        // releases go into it. What was released during recent frames stays in the other blocks
        // until their turn.
        m_deferredIndex = FramePacing::nextDeferredIndex(m_deferredIndex, frameCount);
        DeferredDestructionBlock* block = m_deferredBlocks[size_t(m_deferredIndex)];
        const size_t queued = block->size();
        block->flush();
        m_stats.deferredDestroyed += queued;
    }
    acquireImage(frame);
    startFrameContext(frame);
    return frame;
}

// Finishes this frame's batch, fills a submission for it if it holds copies, and opens the next
// batch. It returns whether there is something to submit; otherwise the submission is left
// untouched. The queue lock must be held, since other threads record into the same batches.
bool VKGraphicContext::closeTransfers(TransferBatch*& batch, VkSubmitInfo& submit, VkSemaphore& previousDone) {
    const uint32_t frameCount = getFrameCount();
    const bool shared = isTransferQueueShared();
    batch = &m_transferBatches[FramePacing::transferBatch(m_frameCounter, frameCount)];
    const bool recorded = batch->recorded;
    if (recorded && shared) {
        // ...and everything submitted after them sees what they wrote.
        VkMemoryBarrier after{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        after.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        after.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        vkCmdPipelineBarrier(batch->commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                             &after, 0, nullptr, 0, nullptr);
    }
    // The command buffer is ended even when empty, because it was begun a frame earlier and must
    // leave the recording state before it is used again.
    KESTO_VK_CHECK(vkEndCommandBuffer(batch->commandBuffer));
    // Static because the submission keeps a pointer to it after this method has returned.
    static const VkPipelineStageFlags kWaitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    // The first frame has no predecessor to wait for, and a shared queue needs no semaphore at
    // all. The handle is passed back even without copies, so that another submission of the frame
    // can wait on it.
    previousDone = !shared && m_frameCounter > 0 ? m_frames[FramePacing::slot(m_frameCounter - 1, frameCount)]->frameDone
                                                 : VK_NULL_HANDLE;
    if (recorded) {
        submit = VkSubmitInfo{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        if (previousDone) {
            submit.waitSemaphoreCount = 1;
            // This points at the caller's variable, which must stay alive and unchanged until the
            // submission is made.
            submit.pWaitSemaphores = &previousDone;
            submit.pWaitDstStageMask = &kWaitStage;
        }
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &batch->commandBuffer;
        if (!shared) {
            submit.signalSemaphoreCount = 1;
            submit.pSignalSemaphores = &batch->semaphore;
        }
        ++m_stats.transferSubmits;
    }

    TransferBatch& next = m_transferBatches[FramePacing::transferBatch(m_frameCounter + 1, frameCount)];
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    KESTO_VK_CHECK(vkBeginCommandBuffer(next.commandBuffer, &begin));
    next.recorded = false;
    // The next batch is about to be reused, so its earlier copies are finished with and their
    // staging memory can go. Resources deferred from now on belong to the new copies, hence the
    // lists are cleared.
    for (VkBuffer buffer : next.stagingBuffers) vkDestroyBuffer(m_device, buffer, nullptr);
    for (VKAllocation* allocation : next.stagingAllocations) m_allocator.free(allocation);
    next.stagingBuffers.clear();
    next.stagingAllocations.clear();
    return recorded;
}

// Records the last step of every queued texture into the frame's init command buffer, which
// endFrame submits ahead of the drawing. With nothing queued it returns false and the buffer is
// neither begun nor submitted.
bool VKGraphicContext::recordTextureUploads(GraphicFrame* frame) {
    std::lock_guard<std::mutex> lock(m_uploadsMutex);
    if (m_pendingUploads.empty()) return false;
    VkCommandBuffer commandBuffer = vkCommands(frame->context)->getInitCommandBuffer();
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    KESTO_VK_CHECK(vkBeginCommandBuffer(commandBuffer, &begin));
    for (VKTexture* texture : m_pendingUploads) texture->finishUpload(commandBuffer);
    m_pendingUploads.clear();
    KESTO_VK_CHECK(vkEndCommandBuffer(commandBuffer));
    return true;
}

// Copies the finished image into a buffer the processor can read, for readLastFrame. It does
// nothing when capture is off, the frame has no target or window images cannot be copied. The
// captured flag is cleared first, so a skipped capture never passes off an older picture as this
// frame's.
void VKGraphicContext::recordCapture(GraphicFrame* frame) {
    frame->captured = false;
    VKFrameBuffer* target = getFrameTarget(frame);
    if (!m_frameCapture || !target || (!m_headless && !m_swapchainTransferSrc)) return;
    VKTexture* image = target->colourTexture(0);
    const uint32_t width = image->getWidth(), height = image->getHeight();
    const VkDeviceSize size = VkDeviceSize(width) * height * 4;
    // The buffer only grows: after 1920x1080, which takes 8294400 bytes, a 1280x720 frame needing
    // 3686400 keeps it. Replacing it at once is possible because beginFrame has waited for this
    // slot's earlier use.
    if (frame->captureBuffer == VK_NULL_HANDLE || frame->captureAllocation->size < size) {
        if (frame->captureBuffer) m_allocator.destroyBuffer(frame->captureBuffer, frame->captureAllocation);
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = size;
        info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        KESTO_VK_CHECK(m_allocator.createBuffer(info, VKMemoryUsage::GpuToCpu, &frame->captureBuffer,
                                                &frame->captureAllocation, true));
        setObjectName(uint64_t(frame->captureBuffer), VK_OBJECT_TYPE_BUFFER, "Frame Capture Buffer");
    }
    VkCommandBuffer commandBuffer = vkCommands(frame->context)->getMainCommandBuffer();
    const VkImageLayout resting = image->getRestingLayout();
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.oldLayout = resting;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image->getImage();
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    // Row length and image height stay zero, which means tightly packed rows. The loop in
    // readLastFrame depends on that.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(commandBuffer, image->getImage(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, frame->captureBuffer, 1,
                           &region);
    // The image goes back to its resting layout, so the layout tracked by the texture stays true
    // without a setLayout call.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.newLayout = resting;
    // Makes the copied bytes visible to reads by the processor; waiting for the device alone does
    // not guarantee that.
    VkBufferMemoryBarrier host{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    host.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    host.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    host.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    host.buffer = frame->captureBuffer;
    host.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1, &host, 1,
                         &barrier);
    frame->captured = true;
    frame->captureWidth = width;
    frame->captureHeight = height;
    frame->captureFormat = image->getVkFormat();
}

// Closes recording, submits up to three command buffers in order and presents the image. Without a
// current frame it does nothing. Afterwards no context is current until the next beginFrame.
void VKGraphicContext::endFrame() {
    GraphicFrame* frame = m_currentFrame;
    if (m_device == VK_NULL_HANDLE || !frame) return;

    // Keeps other threads from recording into the transfer batch while it is closed and the
    // counter moves on.
    lockQueue();
    VKCommandContext* commands = vkCommands(frame->context);
    commands->endRenderPass();
    // The capture needs its place between these two calls: an image cannot be copied inside a
    // render pass, and nothing can be added once recording has ended.
    recordCapture(frame);
    commands->endRecording();

    // The transfer batch, when it holds copies, then the texture uploads, then the frame's commands.
    // With a separate transfer queue each waits for the one before through a semaphore, and frame
    // k's copies (or, without copies, its first submission) wait for frame k - 1's frameDone. On a
    // queue shared with the drawing all go in one submission without semaphores: the batch is
    // fenced in by its own barriers, the uploads by their layout transitions and the frames' passes
    // by their outgoing dependencies, so the device may start a frame while the last one finishes.
    const bool shared = isTransferQueueShared();
    TransferBatch* batch = nullptr;
    VkSubmitInfo submits[3] = {{VK_STRUCTURE_TYPE_SUBMIT_INFO}, {VK_STRUCTURE_TYPE_SUBMIT_INFO}, {VK_STRUCTURE_TYPE_SUBMIT_INFO}};
    uint32_t submitCount = 0;
    VkSemaphore previousDone = VK_NULL_HANDLE;
    const bool transfers = closeTransfers(batch, submits[0], previousDone);
    if (transfers && !shared) {
        m_stats.semaphoreWaits += submits[0].waitSemaphoreCount;
        // The batch goes to its own queue at once and submitCount stays 0, so submits[0] is filled
        // again for the graphics queue. The submissions below overwrite every field closeTransfers
        // has set.
        KESTO_VK_CHECK(vkQueueSubmit(m_transferQueue, 1, &submits[0], VK_NULL_HANDLE));
    } else if (transfers)
        ++submitCount;
    // What the uploads wait for, then what the frame's commands wait for (each read by a submission
    // below, so neither changes after it is handed over).
    const VkSemaphore uploadWait = transfers && !shared ? batch->semaphore : previousDone;
    const bool uploads = recordTextureUploads(frame);
    const bool presenting = !m_headless && frame->hasImage && m_swapchainValid;

    const VkPipelineStageFlags transferStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkCommandBuffer initCommandBuffer = commands->getInitCommandBuffer();
    if (uploads) {
        VkSubmitInfo& s = submits[submitCount++];
        if (uploadWait) {
            s.waitSemaphoreCount = 1;
            s.pWaitSemaphores = &uploadWait;
            s.pWaitDstStageMask = &transferStage;
        }
        s.commandBufferCount = 1;
        s.pCommandBuffers = &initCommandBuffer;
        if (!shared) {
            s.signalSemaphoreCount = 1;
            s.pSignalSemaphores = &frame->uploadDone;
        }
    }
    // If there were uploads, the drawing waits for them; if not, it inherits their wait. On a
    // shared queue this is null and only the swapchain's semaphore remains.
    const VkSemaphore before = uploads && !shared ? frame->uploadDone : uploadWait;
    VkSemaphore waits[2];
    VkPipelineStageFlags waitStages[2];
    uint32_t waitCount = 0;
    if (presenting) {
        waits[waitCount] = frame->imageAvailable;
        // Work before colour output may start while the image is still being released; only
        // writing to it has to wait.
        waitStages[waitCount++] = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    }
    if (before) {
        waits[waitCount] = before;
        waitStages[waitCount++] = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    }
    VkSemaphore signals[2];
    uint32_t signalCount = 0;
    // Two semaphores because two parties wait: the next frame's first submission on frameDone, the
    // presentation on renderFinished. One signal of a binary semaphore can satisfy only one
    // waiter.
    if (!shared) signals[signalCount++] = frame->frameDone;
    if (presenting) signals[signalCount++] = frame->renderFinished;
    VkCommandBuffer mainCommandBuffer = commands->getMainCommandBuffer();
    VkSubmitInfo& s = submits[submitCount++];
    s.waitSemaphoreCount = waitCount;
    s.pWaitSemaphores = waitCount ? waits : nullptr;
    s.pWaitDstStageMask = waitCount ? waitStages : nullptr;
    s.commandBufferCount = 1;
    s.pCommandBuffers = &mainCommandBuffer;
    s.signalSemaphoreCount = signalCount;
    s.pSignalSemaphores = signalCount ? signals : nullptr;

    for (uint32_t i = 0; i < submitCount; ++i) m_stats.semaphoreWaits += submits[i].waitSemaphoreCount;
    // Advanced under the lock, so a thread that records copies next finds the batch closeTransfers
    // has just opened.
    ++m_frameCounter;
    unlockQueue();
    KESTO_VK_CHECK(vkQueueSubmit(m_graphicsQueue, submitCount, submits, frame->fence));

    if (presenting) {
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &frame->renderFinished;
        present.swapchainCount = 1;
        present.pSwapchains = &m_swapchain;
        present.pImageIndices = &frame->imageIndex;
        const VkResult result = vkQueuePresentKHR(m_presentQueue, &present);
        // Both results mean that the swapchain no longer fits the window. That is an expected
        // event, not an error, and it is handled at the end of this method.
        if (result == VK_SUBOPTIMAL_KHR || result == VK_ERROR_OUT_OF_DATE_KHR) m_swapchainValid = false;
        else KESTO_VK_CHECK(result);
        ++m_stats.presents;
    } else if (!m_headless) {
        ++m_stats.skippedPresents;
    }
    if (frame->captured || frame->hasImage) m_lastPresented = frame;
    m_currentFrame = nullptr;
    setCurrentGraphicContext(nullptr);

    // Rebuilt only after the frame has been let go, as destroySwapchain clears the image of every
    // frame. If the window has no size now, acquireImage tries again.
    if (!m_headless && !m_swapchainValid) rebuildSwapchainIfUsable();
}

// ---- screenshots ----

bool VKGraphicContext::readLastFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    if (m_device == VK_NULL_HANDLE) return false;
    // The copy recorded by recordCapture may still be running, so its buffer can be read only
    // after the device is idle.
    KESTO_VK_CHECK(vkDeviceWaitIdle(m_device));
    const uint8_t* pixels = nullptr;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkBuffer tempBuffer = VK_NULL_HANDLE;
    VKAllocation* tempAllocation = nullptr;
    if (m_lastPresented && m_lastPresented->captured) {
        width = m_lastPresented->captureWidth;
        height = m_lastPresented->captureHeight;
        format = m_lastPresented->captureFormat;
        pixels = static_cast<const uint8_t*>(m_allocator.map(m_lastPresented->captureAllocation));
    } else if (m_headless && !m_imageTextures.empty()) {
        // The offscreen image keeps the last frame: copy it out directly.
        VKTexture* image = m_imageTextures[0];
        width = image->getWidth();
        height = image->getHeight();
        format = image->getVkFormat();
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = VkDeviceSize(width) * height * 4;
        info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        KESTO_VK_CHECK(m_allocator.createBuffer(info, VKMemoryUsage::GpuToCpu, &tempBuffer, &tempAllocation, true));
        VkCommandBuffer commandBuffer = beginOneTimeCommands();
        // The layout is remembered and put back after the copy, so the next frame finds the image
        // as it was left.
        const VkImageLayout layout = image->getLayout();
        image->transition(commandBuffer, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(commandBuffer, image->getImage(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, tempBuffer, 1, &region);
        image->transition(commandBuffer, layout);
        endOneTimeCommands(commandBuffer);
        pixels = static_cast<const uint8_t*>(m_allocator.map(tempAllocation));
    } else {
        return false;
    }
    const bool bgra = format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
    rgba.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // Red and blue trade places for BGRA images: the bytes 10, 20, 30 become 30, 20, 10,
        // followed by 255 for alpha. Green is at the same position in both orders.
        rgba[i * 4 + 0] = pixels[i * 4 + (bgra ? 2 : 0)];
        rgba[i * 4 + 1] = pixels[i * 4 + 1];
        rgba[i * 4 + 2] = pixels[i * 4 + (bgra ? 0 : 2)];
        rgba[i * 4 + 3] = 255; // the presented image is opaque
    }
    // Freed only after the loop, since pixels points into this buffer's mapped memory.
    if (tempBuffer) m_allocator.destroyBuffer(tempBuffer, tempAllocation);
    return true;
}

bool VKGraphicContext::saveScreenshot(const char* path) {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!path || !readLastFrame(rgba, width, height)) {
        // The hint about capture is for a window only; a headless context can read its image
        // without it.
        printText("Screenshot: no presented frame to save%s\n",
                  m_device != VK_NULL_HANDLE && !m_headless && !m_frameCapture ? " (frame capture is off)" : "");
        return false;
    }
    std::vector<unsigned char> png;
    const unsigned error = lodepng::encode(png, rgba, width, height);
    if (error) {
        printText("Screenshot: could not encode %s: %s\n", path, lodepng_error_text(error));
        return false;
    }
    // Every step of the write is checked: a full disk shows at the write, the flush or the close.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        printText("Screenshot: could not create %s: %s\n", path, std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // The flush stands first so that it runs even after a short write, and the earlier failure is
    // still kept.
    written = std::fflush(file) == 0 && written;
    // Saved before the file is closed, because fclose may replace errno with a value of its own.
    const int writeErrno = errno;
    if (std::fclose(file) != 0) written = false;
    if (!written) {
        printText("Screenshot: could not write %s: %s\n", path, std::strerror(writeErrno ? writeErrno : errno));
        return false;
    }
    if (isVerbose()) printText("Screenshot: %ux%u written to %s\n", width, height, path);
    return true;
}

// ---- teardown ----

void VKGraphicContext::destroyFrames() {
    for (GraphicFrame* frame : m_frames) {
        delete frame->context;
        vkDestroySemaphore(m_device, frame->imageAvailable, nullptr);
        vkDestroySemaphore(m_device, frame->uploadDone, nullptr);
        vkDestroySemaphore(m_device, frame->frameDone, nullptr);
        vkDestroySemaphore(m_device, frame->renderFinished, nullptr);
        vkDestroyFence(m_device, frame->fence, nullptr);
        if (frame->captureBuffer) m_allocator.destroyBuffer(frame->captureBuffer, frame->captureAllocation);
        delete frame;
    }
    m_frames.clear();
    for (TransferBatch& batch : m_transferBatches) {
        for (VkBuffer buffer : batch.stagingBuffers) vkDestroyBuffer(m_device, buffer, nullptr);
        for (VKAllocation* allocation : batch.stagingAllocations) m_allocator.free(allocation);
        vkDestroyCommandPool(m_device, batch.commandPool, nullptr);
        vkDestroySemaphore(m_device, batch.semaphore, nullptr);
    }
    m_transferBatches.clear();
}

// Takes everything down in the reverse order of dependency and resets the state so that init can
// run again. A second call returns at once because the instance is already null.
void VKGraphicContext::shutdown() {
    if (m_instance == VK_NULL_HANDLE) return;
    if (m_device != VK_NULL_HANDLE) {
        // The result is not checked, so teardown continues even when the device has been lost.
        vkDeviceWaitIdle(m_device);
        // The transient pools' buffers go with the deferred lists flushed below.
        releaseTransientPools();
        // The backend is withdrawn only if it is still this one, so another that was set in the
        // meantime stays.
        if (getGraphicsBackend() == VKGraphicsBackend::instance()) setGraphicsBackend(nullptr);
        Profiler::setGpuTimelineFactory(nullptr);
        for (DeferredDestructionBlock* block : m_deferredBlocks) block->flush();
        destroySwapchain();
        for (DeferredDestructionBlock* block : m_deferredBlocks) {
            // Flushed a second time for anything released since the first pass, for instance while
            // the swapchain was taken down. Once the list of blocks is cleared, deferDestroy
            // destroys later releases immediately.
            block->flush();
            delete block;
        }
        m_deferredBlocks.clear();
        releaseShaderGpuObjects();
        destroyDescriptorCaches();
        destroyFrames();
        m_pendingUploads.clear();
        if (m_defaultVertexBuffer) m_allocator.destroyBuffer(m_defaultVertexBuffer, m_defaultVertexAllocation);
        m_defaultVertexBuffer = VK_NULL_HANDLE;
        m_defaultVertexAllocation = nullptr;
        for (auto& [description, renderPass] : m_renderPasses) vkDestroyRenderPass(m_device, renderPass, nullptr);
        m_renderPasses.clear();
        for (const ClearingRenderPass& pass : m_clearingRenderPasses) vkDestroyRenderPass(m_device, pass.renderPass, nullptr);
        m_clearingRenderPasses.clear();
        vkDestroyCommandPool(m_device, m_oneTimePool, nullptr);
        m_oneTimePool = VK_NULL_HANDLE;
        // The allocator goes after every buffer and texture that returns memory to it, and before
        // the device the memory came from.
        m_allocator.destroy();
        vkDestroyDevice(m_device, nullptr);
        m_device = VK_NULL_HANDLE;
    }
    // The surface must outlive its swapchain, which destroySwapchain has removed above, and must
    // go before the instance.
    if (m_surface) vkDestroySurfaceKHR(m_instance, m_surface, nullptr);
    m_surface = VK_NULL_HANDLE;
    // The messenger is a child of the instance, so it is destroyed while the instance and the
    // function fetched from it still exist.
    if (m_messenger && m_destroyMessenger) m_destroyMessenger(m_instance, m_messenger, nullptr);
    m_messenger = VK_NULL_HANDLE;
    vkDestroyInstance(m_instance, nullptr);
    m_instance = VK_NULL_HANDLE;
    m_physicalDevice = VK_NULL_HANDLE;
    // These functions were fetched from the instance or device just destroyed. Clearing them keeps
    // a later label or name call from jumping through a stale pointer; the next init loads them
    // again.
    m_createMessenger = nullptr;
    m_destroyMessenger = nullptr;
    m_setObjectName = nullptr;
    cmdBeginDebugUtilsLabel = nullptr;
    cmdEndDebugUtilsLabel = nullptr;
    cmdDebugMarkerBegin = nullptr;
    cmdDebugMarkerEnd = nullptr;
    m_frameCounter = 0;
    m_deferredIndex = 0;
    m_currentFrame = nullptr;
    m_lastPresented = nullptr;
    m_swapchainValid = false;
    m_window = nullptr;
    m_supportHook = nullptr;
    m_stats = Stats{};
    setCurrentGraphicContext(nullptr);
}

} // namespace Kesto
