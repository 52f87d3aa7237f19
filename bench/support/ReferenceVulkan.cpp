/*
 * Sets up a small headless Vulkan environment and times frames drawn with it. A successful init
 * comes before everything else, since the other members use the device, queue, memory table and
 * command pool it stores in the object. A caller then makes buffers, images, a pass and a
 * pipeline, and for each frame runs beginFrame, beginPass, its own draws and submit, usually
 * inside the callback that measure calls. Failures travel as false or a negative time with a text
 * in error, and whatever was made before the failure stays in its handle for destroy or the
 * destructor to release.
 */
#include "bench/support/ReferenceVulkan.h"

#include <chrono>
#include <ctime>
#include <vector>

namespace {

// CPU time of the whole process, summed over its threads, so work done on a driver's own threads
// counts too. Seconds and nanoseconds are joined into one number: 2 s and 500,000,000 ns give 2.5.
// Only the difference of two readings is used.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

// Also runs after an init that stopped halfway: each handle starts null, so only what was made is
// destroyed. The device must be idle before the pool goes, because command buffers still executing
// may not be freed, and the instance goes last because the device came from it.
ReferenceVulkan::~ReferenceVulkan() {
    if (device) {
        vkDeviceWaitIdle(device);
        vkDestroyCommandPool(device, pool, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
}

// Anything but VK_SUCCESS counts as a failure, even positive status codes, so a call for which
// such a code is acceptable must test it itself, as init does for VK_INCOMPLETE. The number is the
// raw enum value: VK_ERROR_INITIALIZATION_FAILED from vkCreateDevice reads "vkCreateDevice failed
// (-3)". error is left alone on success.
bool ReferenceVulkan::check(VkResult result, const char* what, std::string& error) {
    if (result == VK_SUCCESS) return true;
    error = std::string(what) + " failed (" + std::to_string(result) + ")";
    return false;
}

bool ReferenceVulkan::init(const char* application, std::string& error, bool& noDevice) {
    noDevice = false;
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = application;
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &app;
    const VkResult created = vkCreateInstance(&instanceInfo, nullptr, &instance);
    // These two results are taken to mean that the machine has no usable driver, which the caller
    // can tell from a real failure through noDevice. Other errors go through check and leave
    // noDevice false.
    if (created == VK_ERROR_INCOMPATIBLE_DRIVER || created == VK_ERROR_INITIALIZATION_FAILED) {
        noDevice = true;
        return error = "no Vulkan driver was found", false;
    }
    if (!check(created, "vkCreateInstance", error)) return false;
    // With room for one handle, the call writes the first device and answers VK_INCOMPLETE when
    // there are more, so that result is as good as VK_SUCCESS here.
    uint32_t count = 1;
    const VkResult listed = vkEnumeratePhysicalDevices(instance, &count, &physical);
    if ((listed != VK_SUCCESS && listed != VK_INCOMPLETE) || count == 0) {
        noDevice = true;
        return error = "no Vulkan device", false;
    }
    // Kept for memoryType, which searches this table for each buffer and image.
    vkGetPhysicalDeviceMemoryProperties(physical, &memory);

    uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &families, nullptr);
    std::vector<VkQueueFamilyProperties> queues(families);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &families, queues.data());
    // The family count is one past the last valid index and so stands for "none found yet". The
    // loop ends as soon as family changes: with 3 families and graphics first at index 1, family
    // becomes 1 and index 2 is not looked at. With no match it is still 3, which the test below
    // reports.
    family = families;
    for (uint32_t i = 0; i < families && family == families; ++i)
        if (queues[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) family = i;
    if (family == families) return error = "no graphics queue", false;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (!check(vkCreateDevice(physical, &deviceInfo, nullptr, &device), "vkCreateDevice", error)) return false;
    vkGetDeviceQueue(device, family, 0, &queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets begin reset one command buffer by itself; without this flag only the pool as a whole
    // could be reset.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = family;
    return check(vkCreateCommandPool(device, &poolInfo, nullptr, &pool), "vkCreateCommandPool", error);
}

// bits is the memoryTypeBits mask of a resource, where bit i allows type i. With bits 0b0110, type
// 1 only device-local and type 2 host-visible and coherent, asking for the latter two flags skips
// 0 and 1 and answers 2. Extra flags on a type do no harm, and flags of 0 accept the first allowed
// type. Vulkan has at most 32 memory types, so the shift stays in range.
int32_t ReferenceVulkan::memoryType(uint32_t bits, VkMemoryPropertyFlags flags) const {
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & flags) == flags) return int32_t(i);
    return -1;
}

// Fills out step by step, so after a failure it may hold a buffer without memory or mapping;
// destroy copes with that. Coherent memory lets the caller write through mapped without flushing,
// and the mapping lasts until the memory is freed.
bool ReferenceVulkan::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, ReferenceBuffer& out,
                                 std::string& error) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    if (!check(vkCreateBuffer(device, &info, nullptr, &out.buffer), "vkCreateBuffer", error)) return false;
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device, out.buffer, &needs);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The driver's size, which may be larger than the size asked for because of alignment.
    alloc.allocationSize = needs.size;
    const int32_t type = memoryType(needs.memoryTypeBits,
                                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (type < 0) return error = "no host-visible memory", false;
    alloc.memoryTypeIndex = uint32_t(type);
    if (!check(vkAllocateMemory(device, &alloc, nullptr, &out.memory), "vkAllocateMemory", error)) return false;
    vkBindBufferMemory(device, out.buffer, out.memory, 0);
    return check(vkMapMemory(device, out.memory, 0, size, 0, &out.mapped), "vkMapMemory", error);
}

bool ReferenceVulkan::makeImage(VkFormat format, uint32_t width, uint32_t height, VkImageUsageFlags usage,
                                VkImageAspectFlags aspect, ReferenceImage& out, std::string& error) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    // The image has no usable contents or layout yet; a render pass or barrier has to move it to a
    // real layout before use.
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (!check(vkCreateImage(device, &info, nullptr, &out.image), "vkCreateImage", error)) return false;
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(device, out.image, &needs);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = needs.size;
    const int32_t type = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    // Without a device-local type, the search is repeated with no flags wanted. Vulkan sets at
    // least one bit in memoryTypeBits, so this second search finds a type and the -1 never reaches
    // the cast.
    alloc.memoryTypeIndex = uint32_t(type < 0 ? memoryType(needs.memoryTypeBits, 0) : type);
    if (!check(vkAllocateMemory(device, &alloc, nullptr, &out.memory), "vkAllocateMemory", error)) return false;
    vkBindImageMemory(device, out.image, out.memory, 0);
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = out.image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = format;
    // The aspect, then level 0 with a count of 1, then layer 0 with a count of 1: the whole image.
    viewInfo.subresourceRange = {aspect, 0, 1, 0, 1};
    return check(vkCreateImageView(device, &viewInfo, nullptr, &out.view), "vkCreateImageView", error);
}

// The GPU must have finished with the buffer. Freeing the memory also ends its mapping, and
// clearing the struct drops the dangling mapped pointer and makes a second call harmless.
void ReferenceVulkan::destroy(ReferenceBuffer& buffer) {
    if (buffer.buffer) vkDestroyBuffer(device, buffer.buffer, nullptr);
    if (buffer.memory) vkFreeMemory(device, buffer.memory, nullptr);
    buffer = ReferenceBuffer{};
}

// Goes from the dependent object to what it rests on: the view refers to the image, and the image
// is bound to the memory.
void ReferenceVulkan::destroy(ReferenceImage& image) {
    if (image.view) vkDestroyImageView(device, image.view, nullptr);
    if (image.image) vkDestroyImage(device, image.image, nullptr);
    if (image.memory) vkFreeMemory(device, image.memory, nullptr);
    image = ReferenceImage{};
}

// No null tests are needed, as Vulkan's destroy calls ignore null handles, so a half-built draw
// can be passed. The descriptor pool takes its sets with it.
void ReferenceVulkan::destroy(ReferenceDraw& draw) {
    vkDestroyPipeline(device, draw.pipeline, nullptr);
    vkDestroyPipelineLayout(device, draw.layout, nullptr);
    vkDestroyDescriptorPool(device, draw.descriptorPool, nullptr);
    vkDestroyDescriptorSetLayout(device, draw.setLayout, nullptr);
    vkDestroyFramebuffer(device, draw.framebuffer, nullptr);
    vkDestroyRenderPass(device, draw.pass, nullptr);
    draw = ReferenceDraw{};
}

// bytes is the size in bytes, not in words, and must be a multiple of 4. There is no error text
// here: a null result can be handed straight to makePipeline, which reports it.
VkShaderModule ReferenceVulkan::shaderModule(const uint32_t* code, size_t bytes) const {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = bytes;
    info.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    if (vkCreateShaderModule(device, &info, nullptr, &module) != VK_SUCCESS) return VK_NULL_HANDLE;
    return module;
}

VkAttachmentDescription ReferenceVulkan::colourAttachment(VkFormat format) {
    VkAttachmentDescription colour{};
    colour.format = format;
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // Undefined lets the driver discard the old pixels, which costs nothing because the attachment
    // is cleared on load anyway. It also means that the image may be in any layout when the pass
    // begins.
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    colour.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    return colour;
}

// attachments and views run in parallel: colour at index 0, depth at index 1 if present, each view
// with the format of its description. The views must cover at least kWidth by kHeight. If the
// framebuffer fails, pass is already made and remains the caller's to destroy.
bool ReferenceVulkan::makeTargetPass(const VkAttachmentDescription* attachments, const VkImageView* views,
                                     uint32_t count, VkRenderPass& pass, VkFramebuffer& framebuffer,
                                     std::string& error) {
    const VkAttachmentReference colourReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourReference;
    subpass.pDepthStencilAttachment = count > 1 ? &depthReference : nullptr;
    VkRenderPassCreateInfo passInfo{};
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    passInfo.attachmentCount = count;
    passInfo.pAttachments = attachments;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    if (!check(vkCreateRenderPass(device, &passInfo, nullptr, &pass), "vkCreateRenderPass", error)) return false;
    VkFramebufferCreateInfo framebufferInfo{};
    framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebufferInfo.renderPass = pass;
    framebufferInfo.attachmentCount = count;
    framebufferInfo.pAttachments = views;
    framebufferInfo.width = kWidth;
    framebufferInfo.height = kHeight;
    framebufferInfo.layers = 1;
    return check(vkCreateFramebuffer(device, &framebufferInfo, nullptr, &framebuffer), "vkCreateFramebuffer", error);
}

bool ReferenceVulkan::makePipeline(const ReferencePipeline& what, VkPipeline& pipeline, std::string& error) {
    // A module that failed to load arrives as null. The other one of the pair is destroyed here,
    // since the caller hands over both in every case.
    if (!what.vertex || !what.fragment) {
        if (what.vertex) vkDestroyShaderModule(device, what.vertex, nullptr);
        if (what.fragment) vkDestroyShaderModule(device, what.fragment, nullptr);
        return error = "vkCreateShaderModule failed", false;
    }
    VkPipelineShaderStageCreateInfo stages[2] = {};
    stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = what.vertex;
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = what.fragment;
    stages[1].pName = "main";
    VkPipelineVertexInputStateCreateInfo input{};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &what.binding;
    input.vertexAttributeDescriptionCount = what.attributeCount;
    input.pVertexAttributeDescriptions = what.attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = what.topology;
    // Scissor and viewport are fixed in the pipeline, as no dynamic state is declared, so draws
    // need not set them.
    const VkRect2D scissor{{0, 0}, {kWidth, kHeight}};
    VkPipelineViewportStateCreateInfo viewportState{};
    viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewportState.viewportCount = 1;
    viewportState.pViewports = &what.viewport;
    viewportState.scissorCount = 1;
    viewportState.pScissors = &scissor;
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendStateCreateInfo blendState{};
    blendState.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blendState.attachmentCount = 1;
    blendState.pAttachments = &what.blend;
    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = what.depth;
    info.pColorBlendState = &blendState;
    info.layout = what.layout;
    info.renderPass = what.pass;
    // The result is held back until the modules are destroyed, so that success and failure both
    // release them. A finished pipeline no longer needs its modules.
    const VkResult result = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
    vkDestroyShaderModule(device, what.vertex, nullptr);
    vkDestroyShaderModule(device, what.fragment, nullptr);
    return check(result, "vkCreateGraphicsPipelines", error);
}

bool ReferenceVulkan::allocateCommands(VkCommandBuffer& commands, std::string& error) {
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    return check(vkAllocateCommandBuffers(device, &alloc, &commands), "vkAllocateCommandBuffers", error);
}

// The fence starts signalled because beginFrame waits before anything was submitted; unsignalled,
// the first wait would never end. The command buffer goes with the pool, but the fence is the
// caller's to destroy before the device.
bool ReferenceVulkan::makeFrame(VkCommandBuffer& commands, VkFence& fence, std::string& error) {
    if (!allocateCommands(commands, error)) return false;
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    return check(vkCreateFence(device, &fenceInfo, nullptr, &fence), "vkCreateFence", error);
}

// The commands must not be pending on the GPU any more. beginFrame makes sure of this with its
// fence; a direct caller has to do so itself.
void ReferenceVulkan::begin(VkCommandBuffer commands) {
    vkResetCommandBuffer(commands, 0);
    VkCommandBufferBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &info);
}

// The wait has no time limit, and the fence is unsignalled afterwards. Each call therefore needs a
// submit with the same fence before the next one, or that next wait hangs.
void ReferenceVulkan::beginFrame(VkCommandBuffer commands, VkFence fence) {
    vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
    vkResetFences(device, 1, &fence);
    begin(commands);
}

// clears is indexed by attachment number: colour at 0 and, for a pass with depth, the depth value
// at 1, with clearCount 2. The caller records its draws and ends the pass before submit.
void ReferenceVulkan::beginPass(VkCommandBuffer commands, VkRenderPass pass, VkFramebuffer framebuffer,
                                const VkClearValue* clears, uint32_t clearCount) {
    VkRenderPassBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    info.renderPass = pass;
    info.framebuffer = framebuffer;
    info.renderArea = {{0, 0}, {kWidth, kHeight}};
    info.clearValueCount = clearCount;
    info.pClearValues = clears;
    vkCmdBeginRenderPass(commands, &info, VK_SUBPASS_CONTENTS_INLINE);
}

// Returns without waiting for the GPU. The fence must be unsignalled, as beginFrame leaves it, and
// may be VK_NULL_HANDLE when the caller waits in another way.
VkResult ReferenceVulkan::submit(VkCommandBuffer commands, VkFence fence) {
    vkEndCommandBuffer(commands);
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.commandBufferCount = 1;
    info.pCommandBuffers = &commands;
    return vkQueueSubmit(queue, 1, &info, fence);
}

// The frame index runs on through both loops: with frames at 100, calls 0 to 3 warm up and 4 to
// 103 are timed, so a callback that picks its slot by index modulo the slot count keeps its
// rotation. A failing frame ends the run with -1.0 and leaves cpuSeconds unwritten.
double ReferenceVulkan::measure(const std::function<VkResult(uint32_t)>& frame, uint32_t frames, double* cpuSeconds,
                                std::string& error) {
    for (uint32_t i = 0; i < 4; ++i)
        if (!check(frame(i), "vkQueueSubmit", error)) return -1.0;
    // Empties the queue so that no warm-up work runs on into the timed span.
    if (!check(vkQueueWaitIdle(queue), "vkQueueWaitIdle", error)) return -1.0;
    const double cpuStart = cpuSeconds ? processSeconds() : 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < frames; ++i)
        if (!check(frame(4 + i), "vkQueueSubmit", error)) return -1.0;
    // The last frames in flight are part of the work measured.
    if (!check(vkQueueWaitIdle(queue), "vkQueueWaitIdle", error)) return -1.0;
    if (cpuSeconds) *cpuSeconds = processSeconds() - cpuStart;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
