// A minimal Vulkan program: one offscreen 1280x720 RGBA8 colour target with a depth and stencil
// target, one pipeline built from the lit shader's SPIR-V, the cube's vertex and index buffers, and
// per frame one camera block and one instance buffer written from the CPU, drawn in chunks of as many
// instances as one uniform range holds (one dynamic offset a draw). Two frames are in flight.
#include "bench/draw_database_cubes/InstancedCubes.h"

#include <vulkan/vulkan.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;
constexpr uint32_t kFramesInFlight = 2;
constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;
constexpr uint32_t kInstanceBytes = 80;
// The shader's instance array: 819 instances of 80 bytes.
constexpr uint32_t kShaderInstances = 819;
constexpr uint32_t kCameraBytes = 412;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

class InstancedCubes::Program {
public:
    ~Program() { destroy(); }

    bool init(const CubeRun& run, std::string& error, bool& noDevice);
    double draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer, double& cpuSeconds,
                std::string& error);
    uint32_t perDraw() const { return m_perDraw; }

private:
    bool check(VkResult result, const char* what, std::string& error) {
        if (result == VK_SUCCESS) return true;
        error = std::string(what) + " failed (" + std::to_string(result) + ")";
        return false;
    }
    int32_t memoryType(uint32_t bits, VkMemoryPropertyFlags flags) const {
        for (uint32_t i = 0; i < m_memory.memoryTypeCount; ++i)
            if ((bits & (1u << i)) && (m_memory.memoryTypes[i].propertyFlags & flags) == flags) return int32_t(i);
        return -1;
    }
    bool makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory,
                    void** mapped, std::string& error);
    bool makeImage(VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspect, VkImage& image,
                   VkDeviceMemory& memory, VkImageView& view, std::string& error);
    bool makePipeline(const CubeRun& run, std::string& error);
    void destroy();

    VkInstance m_instance = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties m_memory{};
    VkCommandPool m_pool = VK_NULL_HANDLE;
    VkFormat m_depthFormat = VK_FORMAT_UNDEFINED;
    VkImage m_target = VK_NULL_HANDLE, m_depth = VK_NULL_HANDLE;
    VkDeviceMemory m_targetMemory = VK_NULL_HANDLE, m_depthMemory = VK_NULL_HANDLE;
    VkImageView m_targetView = VK_NULL_HANDLE, m_depthView = VK_NULL_HANDLE;
    VkRenderPass m_pass = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
    VkBuffer m_vertices = VK_NULL_HANDLE, m_indices = VK_NULL_HANDLE;
    VkDeviceMemory m_verticesMemory = VK_NULL_HANDLE, m_indicesMemory = VK_NULL_HANDLE;
    uint32_t m_indexCount = 0;
    VkDescriptorSetLayout m_setLayout = VK_NULL_HANDLE;
    VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    VkPipelineLayout m_layout = VK_NULL_HANDLE;
    VkPipeline m_pipeline = VK_NULL_HANDLE;
    struct Frame {
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        VkBuffer camera = VK_NULL_HANDLE, instances = VK_NULL_HANDLE;
        VkDeviceMemory cameraMemory = VK_NULL_HANDLE, instancesMemory = VK_NULL_HANDLE;
        void* cameraMapped = nullptr;
        void* instancesMapped = nullptr;
        VkDescriptorSet set = VK_NULL_HANDLE;
    } m_frames[kFramesInFlight];
    uint32_t m_capacity = 0;
    uint32_t m_perDraw = kShaderInstances;
    VkDeviceSize m_chunkStride = 0;
    VkDeviceSize m_range = 0;
};

bool InstancedCubes::Program::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                                         VkDeviceMemory& memory, void** mapped, std::string& error) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    if (!check(vkCreateBuffer(m_device, &info, nullptr, &buffer), "vkCreateBuffer", error)) return false;
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(m_device, buffer, &needs);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = needs.size;
    const int32_t type = memoryType(needs.memoryTypeBits,
                                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (type < 0) return error = "no host-visible memory", false;
    alloc.memoryTypeIndex = uint32_t(type);
    if (!check(vkAllocateMemory(m_device, &alloc, nullptr, &memory), "vkAllocateMemory", error)) return false;
    vkBindBufferMemory(m_device, buffer, memory, 0);
    return check(vkMapMemory(m_device, memory, 0, size, 0, mapped), "vkMapMemory", error);
}

bool InstancedCubes::Program::makeImage(VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspect,
                                        VkImage& image, VkDeviceMemory& memory, VkImageView& view,
                                        std::string& error) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {kWidth, kHeight, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (!check(vkCreateImage(m_device, &info, nullptr, &image), "vkCreateImage", error)) return false;
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(m_device, image, &needs);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = needs.size;
    const int32_t type = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    alloc.memoryTypeIndex = uint32_t(type < 0 ? memoryType(needs.memoryTypeBits, 0) : type);
    if (!check(vkAllocateMemory(m_device, &alloc, nullptr, &memory), "vkAllocateMemory", error)) return false;
    vkBindImageMemory(m_device, image, memory, 0);
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = format;
    viewInfo.subresourceRange = {aspect, 0, 1, 0, 1};
    return check(vkCreateImageView(m_device, &viewInfo, nullptr, &view), "vkCreateImageView", error);
}

bool InstancedCubes::Program::makePipeline(const CubeRun& run, std::string& error) {
    VkAttachmentDescription attachments[2] = {};
    attachments[0].format = kFormat;
    attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachments[0].finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachments[1].format = m_depthFormat;
    attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[1].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[1].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    VkAttachmentReference colourReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourReference;
    subpass.pDepthStencilAttachment = &depthReference;
    VkRenderPassCreateInfo passInfo{};
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    passInfo.attachmentCount = 2;
    passInfo.pAttachments = attachments;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    if (!check(vkCreateRenderPass(m_device, &passInfo, nullptr, &m_pass), "vkCreateRenderPass", error)) return false;
    const VkImageView views[2] = {m_targetView, m_depthView};
    VkFramebufferCreateInfo fbInfo{};
    fbInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    fbInfo.renderPass = m_pass;
    fbInfo.attachmentCount = 2;
    fbInfo.pAttachments = views;
    fbInfo.width = kWidth;
    fbInfo.height = kHeight;
    fbInfo.layers = 1;
    if (!check(vkCreateFramebuffer(m_device, &fbInfo, nullptr, &m_framebuffer), "vkCreateFramebuffer", error))
        return false;

    // Binding 0 the camera, binding 1 the instances (a dynamic offset per draw).
    const VkDescriptorSetLayoutBinding bindings[2] = {
        {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr},
        {1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr}};
    VkDescriptorSetLayoutCreateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setInfo.bindingCount = 2;
    setInfo.pBindings = bindings;
    if (!check(vkCreateDescriptorSetLayout(m_device, &setInfo, nullptr, &m_setLayout), "vkCreateDescriptorSetLayout",
               error))
        return false;
    const VkDescriptorPoolSize poolSizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kFramesInFlight},
                                               {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, kFramesInFlight}};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = kFramesInFlight;
    poolInfo.poolSizeCount = 2;
    poolInfo.pPoolSizes = poolSizes;
    if (!check(vkCreateDescriptorPool(m_device, &poolInfo, nullptr, &m_descriptorPool), "vkCreateDescriptorPool",
               error))
        return false;
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &m_setLayout;
    if (!check(vkCreatePipelineLayout(m_device, &layoutInfo, nullptr, &m_layout), "vkCreatePipelineLayout", error))
        return false;

    auto module = [&](const std::vector<uint32_t>& code) {
        VkShaderModuleCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        info.codeSize = code.size() * sizeof(uint32_t);
        info.pCode = code.data();
        VkShaderModule m = VK_NULL_HANDLE;
        vkCreateShaderModule(m_device, &info, nullptr, &m);
        return m;
    };
    VkShaderModule vertex = module(run.vertexCode);
    VkShaderModule fragment = module(run.fragmentCode);
    if (!vertex || !fragment) {
        if (vertex) vkDestroyShaderModule(m_device, vertex, nullptr);
        if (fragment) vkDestroyShaderModule(m_device, fragment, nullptr);
        return error = "the lit shader's SPIR-V is refused", false;
    }
    VkPipelineShaderStageCreateInfo stages[2] = {};
    stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment;
    stages[1].pName = "main";
    VkVertexInputBindingDescription vertexBinding{0, 24, VK_VERTEX_INPUT_RATE_VERTEX};
    const VkVertexInputAttributeDescription attributes[2] = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                             {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12}};
    VkPipelineVertexInputStateCreateInfo input{};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &vertexBinding;
    input.vertexAttributeDescriptionCount = 2;
    input.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Flipped like a presented frame, so that the camera's projection reads the same way up.
    VkViewport viewport{0, float(kHeight), float(kWidth), -float(kHeight), 0, 1};
    VkRect2D scissor{{0, 0}, {kWidth, kHeight}};
    VkPipelineViewportStateCreateInfo viewportState{};
    viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewportState.viewportCount = 1;
    viewportState.pViewports = &viewport;
    viewportState.scissorCount = 1;
    viewportState.pScissors = &scissor;
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // The lit material's states: no face culling, depth tested (less or equal) and written.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = VK_TRUE;
    depth.depthWriteEnable = VK_TRUE;
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    VkPipelineColorBlendAttachmentState blend{};
    blend.colorWriteMask = 0xF;
    VkPipelineColorBlendStateCreateInfo blendState{};
    blendState.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blendState.attachmentCount = 1;
    blendState.pAttachments = &blend;
    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blendState;
    info.layout = m_layout;
    info.renderPass = m_pass;
    const VkResult result = vkCreateGraphicsPipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipeline);
    vkDestroyShaderModule(m_device, vertex, nullptr);
    vkDestroyShaderModule(m_device, fragment, nullptr);
    return check(result, "vkCreateGraphicsPipelines", error);
}

bool InstancedCubes::Program::init(const CubeRun& run, std::string& error, bool& noDevice) {
    noDevice = false;
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "instanced cubes";
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &app;
    const VkResult created = vkCreateInstance(&instanceInfo, nullptr, &m_instance);
    if (created == VK_ERROR_INCOMPATIBLE_DRIVER || created == VK_ERROR_INITIALIZATION_FAILED) {
        noDevice = true;
        return error = "no Vulkan driver was found", false;
    }
    if (!check(created, "vkCreateInstance", error)) return false;
    uint32_t count = 1;
    const VkResult listed = vkEnumeratePhysicalDevices(m_instance, &count, &m_physical);
    if ((listed != VK_SUCCESS && listed != VK_INCOMPLETE) || count == 0) {
        noDevice = true;
        return error = "no Vulkan device", false;
    }
    vkGetPhysicalDeviceMemoryProperties(m_physical, &m_memory);
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(m_physical, &properties);
    const VkPhysicalDeviceLimits& limits = properties.limits;
    m_perDraw = std::min<uint32_t>(kShaderInstances, limits.maxUniformBufferRange / kInstanceBytes);
    if (m_perDraw == 0) return error = "the device's uniform range holds no instance", false;
    m_range = VkDeviceSize(m_perDraw) * kInstanceBytes;
    const VkDeviceSize alignment = std::max<VkDeviceSize>(1, limits.minUniformBufferOffsetAlignment);
    m_chunkStride = (m_range + alignment - 1) / alignment * alignment;

    uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &families, nullptr);
    std::vector<VkQueueFamilyProperties> queues(families);
    vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &families, queues.data());
    uint32_t family = families;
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
    if (!check(vkCreateDevice(m_physical, &deviceInfo, nullptr, &m_device), "vkCreateDevice", error)) return false;
    vkGetDeviceQueue(m_device, family, 0, &m_queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = family;
    if (!check(vkCreateCommandPool(m_device, &poolInfo, nullptr, &m_pool), "vkCreateCommandPool", error)) return false;

    // The engine's frame has depth and stencil (the game's views use both): the same format here.
    for (VkFormat format : {VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT}) {
        VkFormatProperties support;
        vkGetPhysicalDeviceFormatProperties(m_physical, format, &support);
        if (support.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) {
            m_depthFormat = format;
            break;
        }
    }
    if (m_depthFormat == VK_FORMAT_UNDEFINED) return error = "no depth format", false;
    if (!makeImage(kFormat, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                   VK_IMAGE_ASPECT_COLOR_BIT, m_target, m_targetMemory, m_targetView, error) ||
        !makeImage(m_depthFormat, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                   m_depthFormat == VK_FORMAT_D32_SFLOAT ? VK_IMAGE_ASPECT_DEPTH_BIT
                                                         : VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT,
                   m_depth,
                   m_depthMemory, m_depthView, error))
        return false;
    if (!makePipeline(run, error)) return false;

    void* mapped = nullptr;
    if (!makeBuffer(run.vertices.size() * sizeof(float), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, m_vertices,
                    m_verticesMemory, &mapped, error))
        return false;
    std::memcpy(mapped, run.vertices.data(), run.vertices.size() * sizeof(float));
    if (!makeBuffer(run.indices.size() * sizeof(uint16_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT, m_indices,
                    m_indicesMemory, &mapped, error))
        return false;
    std::memcpy(mapped, run.indices.data(), run.indices.size() * sizeof(uint16_t));
    m_indexCount = uint32_t(run.indices.size());

    m_capacity = std::max(1u, run.capacity);
    const uint32_t chunks = (m_capacity + m_perDraw - 1) / m_perDraw;
    for (Frame& frame : m_frames) {
        VkCommandBufferAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        alloc.commandPool = m_pool;
        alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        alloc.commandBufferCount = 1;
        if (!check(vkAllocateCommandBuffers(m_device, &alloc, &frame.commands), "vkAllocateCommandBuffers", error))
            return false;
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        if (!check(vkCreateFence(m_device, &fenceInfo, nullptr, &frame.fence), "vkCreateFence", error)) return false;
        if (!makeBuffer(kCameraBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, frame.camera, frame.cameraMemory,
                        &frame.cameraMapped, error) ||
            !makeBuffer(VkDeviceSize(chunks) * m_chunkStride, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, frame.instances,
                        frame.instancesMemory, &frame.instancesMapped, error))
            return false;
        VkDescriptorSetAllocateInfo setAlloc{};
        setAlloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        setAlloc.descriptorPool = m_descriptorPool;
        setAlloc.descriptorSetCount = 1;
        setAlloc.pSetLayouts = &m_setLayout;
        if (!check(vkAllocateDescriptorSets(m_device, &setAlloc, &frame.set), "vkAllocateDescriptorSets", error))
            return false;
        const VkDescriptorBufferInfo cameraInfo{frame.camera, 0, kCameraBytes};
        const VkDescriptorBufferInfo instanceInfo{frame.instances, 0, m_range};
        VkWriteDescriptorSet writes[2] = {};
        for (int i = 0; i < 2; ++i) {
            writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[i].dstSet = frame.set;
            writes[i].dstBinding = uint32_t(i);
            writes[i].descriptorCount = 1;
        }
        writes[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[0].pBufferInfo = &cameraInfo;
        writes[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
        writes[1].pBufferInfo = &instanceInfo;
        vkUpdateDescriptorSets(m_device, 2, writes, 0, nullptr);
    }
    return true;
}

double InstancedCubes::Program::draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer,
                                     double& cpuSeconds, std::string& error) {
    if (count > m_capacity) return error = "more cubes than the capacity", -1.0;
    auto frame = [&](uint32_t index) {
        Frame& f = m_frames[index % kFramesInFlight];
        vkWaitForFences(m_device, 1, &f.fence, VK_TRUE, UINT64_MAX);
        vkResetFences(m_device, 1, &f.fence);
        // The camera and every instance are handed over every frame, as a game that moves them would.
        std::memcpy(f.cameraMapped, camera, kCameraBytes);
        auto* chunks = static_cast<uint8_t*>(f.instancesMapped);
        for (uint32_t i = 0; i < count; ++i)
            writer(i, index, reinterpret_cast<float*>(chunks + (i / m_perDraw) * m_chunkStride +
                                                      (i % m_perDraw) * kInstanceBytes));
        vkResetCommandBuffer(f.commands, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(f.commands, &begin);
        VkClearValue clear[2] = {};
        clear[0].color = {{0.1f, 0.1f, 0.2f, 1.0f}};
        clear[1].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo passBegin{};
        passBegin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        passBegin.renderPass = m_pass;
        passBegin.framebuffer = m_framebuffer;
        passBegin.renderArea = {{0, 0}, {kWidth, kHeight}};
        passBegin.clearValueCount = 2;
        passBegin.pClearValues = clear;
        vkCmdBeginRenderPass(f.commands, &passBegin, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdBindPipeline(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipeline);
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(f.commands, 0, 1, &m_vertices, &offset);
        vkCmdBindIndexBuffer(f.commands, m_indices, 0, VK_INDEX_TYPE_UINT16);
        for (uint32_t first = 0; first < count; first += m_perDraw) {
            const uint32_t dynamicOffset = uint32_t((first / m_perDraw) * m_chunkStride);
            vkCmdBindDescriptorSets(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_layout, 0, 1, &f.set, 1,
                                    &dynamicOffset);
            vkCmdDrawIndexed(f.commands, m_indexCount, std::min(m_perDraw, count - first), 0, 0, 0);
        }
        vkCmdEndRenderPass(f.commands);
        vkEndCommandBuffer(f.commands);
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &f.commands;
        return vkQueueSubmit(m_queue, 1, &submit, f.fence);
    };
    for (uint32_t i = 0; i < 4; ++i)
        if (!check(frame(i), "vkQueueSubmit", error)) return -1.0;
    if (!check(vkQueueWaitIdle(m_queue), "vkQueueWaitIdle", error)) return -1.0;
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < frames; ++i)
        if (!check(frame(4 + i), "vkQueueSubmit", error)) return -1.0;
    // The last frames in flight are part of the work measured.
    if (!check(vkQueueWaitIdle(m_queue), "vkQueueWaitIdle", error)) return -1.0;
    cpuSeconds = processSeconds() - cpuStart;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void InstancedCubes::Program::destroy() {
    if (m_device) {
        vkDeviceWaitIdle(m_device);
        for (Frame& f : m_frames) {
            if (f.fence) vkDestroyFence(m_device, f.fence, nullptr);
            if (f.camera) vkDestroyBuffer(m_device, f.camera, nullptr);
            if (f.cameraMemory) vkFreeMemory(m_device, f.cameraMemory, nullptr);
            if (f.instances) vkDestroyBuffer(m_device, f.instances, nullptr);
            if (f.instancesMemory) vkFreeMemory(m_device, f.instancesMemory, nullptr);
        }
        vkDestroyBuffer(m_device, m_vertices, nullptr);
        vkFreeMemory(m_device, m_verticesMemory, nullptr);
        vkDestroyBuffer(m_device, m_indices, nullptr);
        vkFreeMemory(m_device, m_indicesMemory, nullptr);
        vkDestroyPipeline(m_device, m_pipeline, nullptr);
        vkDestroyPipelineLayout(m_device, m_layout, nullptr);
        vkDestroyDescriptorPool(m_device, m_descriptorPool, nullptr);
        vkDestroyDescriptorSetLayout(m_device, m_setLayout, nullptr);
        vkDestroyFramebuffer(m_device, m_framebuffer, nullptr);
        vkDestroyRenderPass(m_device, m_pass, nullptr);
        vkDestroyImageView(m_device, m_depthView, nullptr);
        vkDestroyImage(m_device, m_depth, nullptr);
        vkFreeMemory(m_device, m_depthMemory, nullptr);
        vkDestroyImageView(m_device, m_targetView, nullptr);
        vkDestroyImage(m_device, m_target, nullptr);
        vkFreeMemory(m_device, m_targetMemory, nullptr);
        vkDestroyCommandPool(m_device, m_pool, nullptr);
        vkDestroyDevice(m_device, nullptr);
        m_device = VK_NULL_HANDLE;
    }
    if (m_instance) vkDestroyInstance(m_instance, nullptr);
    m_instance = VK_NULL_HANDLE;
}

InstancedCubes::InstancedCubes() : m_program(new Program()) {}
InstancedCubes::~InstancedCubes() { delete m_program; }
bool InstancedCubes::init(const CubeRun& run, std::string& error, bool& noDevice) {
    return m_program->init(run, error, noDevice);
}
uint32_t InstancedCubes::instancesPerDraw() const { return m_program->perDraw(); }
double InstancedCubes::draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer,
                            double& cpuSeconds, std::string& error) {
    return m_program->draw(count, frames, camera, writer, cpuSeconds, error);
}
