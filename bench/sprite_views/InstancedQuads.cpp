// A minimal Vulkan program: one offscreen 1280x720 RGBA8 colour target without depth, one
// pipeline (instanced triangle strips, alpha blending, nearest sampling), and per frame one
// instance buffer filled from the CPU and one draw of every quad. Two frames are in flight.
#include "bench/sprite_views/InstancedQuads.h"

#include <vulkan/vulkan.h>

#include <chrono>
#include <cstring>

namespace {

const uint32_t kVertexCode[] = {
#include "quad.vert.inc"
};
const uint32_t kFragmentCode[] = {
#include "quad.frag.inc"
};

constexpr uint32_t kWidth = 1280, kHeight = 720;
constexpr uint32_t kFramesInFlight = 2;
constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;

struct Push {
    float screen[4];
    float texels[4];
};

} // namespace

class InstancedQuads::Program {
public:
    ~Program() { destroy(); }

    bool init(const QuadRun& run, std::string& error);
    double draw(const std::vector<float>& corners, uint32_t frames, std::string& error);

private:
    bool check(VkResult result, const char* what, std::string& error) {
        if (result == VK_SUCCESS) return true;
        error = std::string(what) + " failed (" + std::to_string(result) + ")";
        return false;
    }
    int32_t memoryType(uint32_t bits, VkMemoryPropertyFlags flags) const;
    bool makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory, void** mapped,
                    std::string& error);
    bool makeImage(uint32_t w, uint32_t h, VkImageUsageFlags usage, VkImage& image, VkDeviceMemory& memory,
                   VkImageView& view, std::string& error);
    bool uploadPicture(const QuadRun& run, std::string& error);
    bool makePipeline(std::string& error);
    VkShaderModule module(const uint32_t* code, size_t bytes);
    void destroy();

    VkInstance m_instance = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    uint32_t m_family = 0;
    VkPhysicalDeviceMemoryProperties m_memory{};
    VkCommandPool m_pool = VK_NULL_HANDLE;
    VkImage m_target = VK_NULL_HANDLE, m_picture = VK_NULL_HANDLE;
    VkDeviceMemory m_targetMemory = VK_NULL_HANDLE, m_pictureMemory = VK_NULL_HANDLE;
    VkImageView m_targetView = VK_NULL_HANDLE, m_pictureView = VK_NULL_HANDLE;
    VkSampler m_sampler = VK_NULL_HANDLE;
    VkRenderPass m_pass = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
    VkDescriptorSetLayout m_setLayout = VK_NULL_HANDLE;
    VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    VkDescriptorSet m_set = VK_NULL_HANDLE;
    VkPipelineLayout m_layout = VK_NULL_HANDLE;
    VkPipeline m_pipeline = VK_NULL_HANDLE;
    struct Frame {
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        VkBuffer instances = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        void* mapped = nullptr;
    } m_frames[kFramesInFlight];
    Push m_push{};
    uint32_t m_capacity = 0;
};

int32_t InstancedQuads::Program::memoryType(uint32_t bits, VkMemoryPropertyFlags flags) const {
    for (uint32_t i = 0; i < m_memory.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (m_memory.memoryTypes[i].propertyFlags & flags) == flags) return int32_t(i);
    return -1;
}

bool InstancedQuads::Program::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory,
                         void** mapped, std::string& error) {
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

bool InstancedQuads::Program::makeImage(uint32_t w, uint32_t h, VkImageUsageFlags usage, VkImage& image, VkDeviceMemory& memory,
                        VkImageView& view, std::string& error) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kFormat;
    info.extent = {w, h, 1};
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
    viewInfo.format = kFormat;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    return check(vkCreateImageView(m_device, &viewInfo, nullptr, &view), "vkCreateImageView", error);
}

bool InstancedQuads::Program::uploadPicture(const QuadRun& run, std::string& error) {
    if (!makeImage(run.pictureWidth, run.pictureHeight, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                   m_picture, m_pictureMemory, m_pictureView, error))
        return false;
    VkBuffer staging;
    VkDeviceMemory stagingMemory;
    void* mapped = nullptr;
    if (!makeBuffer(run.rgba.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, staging, stagingMemory, &mapped, error))
        return false;
    std::memcpy(mapped, run.rgba.data(), run.rgba.size());
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = m_pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    VkCommandBuffer commands;
    vkAllocateCommandBuffers(m_device, &alloc, &commands);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = m_picture;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {run.pictureWidth, run.pictureHeight, 1};
    vkCmdCopyBufferToImage(commands, staging, m_picture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE);
    vkQueueWaitIdle(m_queue);
    vkFreeCommandBuffers(m_device, m_pool, 1, &commands);
    vkDestroyBuffer(m_device, staging, nullptr);
    vkFreeMemory(m_device, stagingMemory, nullptr);

    VkSamplerCreateInfo sampler{};

    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = sampler.minFilter = VK_FILTER_NEAREST;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    return check(vkCreateSampler(m_device, &sampler, nullptr, &m_sampler), "vkCreateSampler", error);
}

VkShaderModule InstancedQuads::Program::module(const uint32_t* code, size_t bytes) {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = bytes;
    info.pCode = code;
    VkShaderModule m = VK_NULL_HANDLE;
    vkCreateShaderModule(m_device, &info, nullptr, &m);
    return m;
}

bool InstancedQuads::Program::makePipeline(std::string& error) {
    VkAttachmentDescription colour{};
    colour.format = kFormat;
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    colour.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    VkRenderPassCreateInfo passInfo{};
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    passInfo.attachmentCount = 1;
    passInfo.pAttachments = &colour;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    if (!check(vkCreateRenderPass(m_device, &passInfo, nullptr, &m_pass), "vkCreateRenderPass", error)) return false;
    VkFramebufferCreateInfo fbInfo{};
    fbInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    fbInfo.renderPass = m_pass;
    fbInfo.attachmentCount = 1;
    fbInfo.pAttachments = &m_targetView;
    fbInfo.width = kWidth;
    fbInfo.height = kHeight;
    fbInfo.layers = 1;
    if (!check(vkCreateFramebuffer(m_device, &fbInfo, nullptr, &m_framebuffer), "vkCreateFramebuffer", error))
        return false;

    VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT,
                                         nullptr};
    VkDescriptorSetLayoutCreateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setInfo.bindingCount = 1;
    setInfo.pBindings = &binding;
    vkCreateDescriptorSetLayout(m_device, &setInfo, nullptr, &m_setLayout);
    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    vkCreateDescriptorPool(m_device, &poolInfo, nullptr, &m_descriptorPool);
    VkDescriptorSetAllocateInfo allocInfo{};
    allocInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocInfo.descriptorPool = m_descriptorPool;
    allocInfo.descriptorSetCount = 1;
    allocInfo.pSetLayouts = &m_setLayout;
    if (!check(vkAllocateDescriptorSets(m_device, &allocInfo, &m_set), "vkAllocateDescriptorSets", error)) return false;
    VkDescriptorImageInfo imageInfo{m_sampler, m_pictureView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = m_set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &imageInfo;
    vkUpdateDescriptorSets(m_device, 1, &write, 0, nullptr);

    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(Push)};
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &m_setLayout;
    layoutInfo.pushConstantRangeCount = 1;
    layoutInfo.pPushConstantRanges = &range;
    vkCreatePipelineLayout(m_device, &layoutInfo, nullptr, &m_layout);

    VkShaderModule vertex = module(kVertexCode, sizeof kVertexCode);
    VkShaderModule fragment = module(kFragmentCode, sizeof kFragmentCode);
    VkPipelineShaderStageCreateInfo stages[2] = {};
    stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment;
    stages[1].pName = "main";
    VkVertexInputBindingDescription vertexBinding{0, 8, VK_VERTEX_INPUT_RATE_INSTANCE};
    VkVertexInputAttributeDescription attribute{0, 0, VK_FORMAT_R32G32_SFLOAT, 0};
    VkPipelineVertexInputStateCreateInfo input{};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &vertexBinding;
    input.vertexAttributeDescriptionCount = 1;
    input.pVertexAttributeDescriptions = &attribute;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    VkViewport viewport{0, 0, float(kWidth), float(kHeight), 0, 1};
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
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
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
    info.pColorBlendState = &blendState;
    info.layout = m_layout;
    info.renderPass = m_pass;
    const VkResult result = vkCreateGraphicsPipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipeline);
    vkDestroyShaderModule(m_device, vertex, nullptr);
    vkDestroyShaderModule(m_device, fragment, nullptr);
    return check(result, "vkCreateGraphicsPipelines", error);
}

bool InstancedQuads::Program::init(const QuadRun& run, std::string& error) {
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "instanced quads";
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &app;
    if (!check(vkCreateInstance(&instanceInfo, nullptr, &m_instance), "vkCreateInstance", error)) return false;
    uint32_t count = 1;
    const VkResult listed = vkEnumeratePhysicalDevices(m_instance, &count, &m_physical);
    if ((listed != VK_SUCCESS && listed != VK_INCOMPLETE) || count == 0) return error = "no Vulkan device", false;
    vkGetPhysicalDeviceMemoryProperties(m_physical, &m_memory);
    uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &families, nullptr);
    std::vector<VkQueueFamilyProperties> properties(families);
    vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &families, properties.data());
    m_family = families;
    for (uint32_t i = 0; i < families; ++i)
        if (properties[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
            m_family = i;
            break;
        }
    if (m_family == families) return error = "no graphics queue", false;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = m_family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (!check(vkCreateDevice(m_physical, &deviceInfo, nullptr, &m_device), "vkCreateDevice", error)) return false;
    vkGetDeviceQueue(m_device, m_family, 0, &m_queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = m_family;
    if (!check(vkCreateCommandPool(m_device, &poolInfo, nullptr, &m_pool), "vkCreateCommandPool", error)) return false;
    if (!makeImage(kWidth, kHeight, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT, m_target,
                   m_targetMemory, m_targetView, error))
        return false;
    if (!uploadPicture(run, error) || !makePipeline(error)) return false;
    for (Frame& frame : m_frames) {
        VkCommandBufferAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        alloc.commandPool = m_pool;
        alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        alloc.commandBufferCount = 1;
        vkAllocateCommandBuffers(m_device, &alloc, &frame.commands);
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        vkCreateFence(m_device, &fenceInfo, nullptr, &frame.fence);
        const VkDeviceSize bytes = VkDeviceSize(run.capacity ? run.capacity : 1) * 2 * sizeof(float);
        if (!makeBuffer(bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, frame.instances, frame.memory, &frame.mapped, error))
            return false;
    }
    m_push = Push{{2.0f / kWidth, 2.0f / kHeight, run.size, run.alpha},
                  {run.u0 / float(run.pictureWidth), run.v0 / float(run.pictureHeight),
                   run.u1 / float(run.pictureWidth), run.v1 / float(run.pictureHeight)}};
    m_capacity = run.capacity;
    return true;
}

double InstancedQuads::Program::draw(const std::vector<float>& corners, uint32_t frames, std::string& error) {
    if (corners.size() / 2 > m_capacity) return error = "more quads than the capacity", -1.0;
    const uint32_t quads = uint32_t(corners.size() / 2);
    const Push& push = m_push;
    auto frame = [&](uint32_t index) {
        Frame& f = m_frames[index % kFramesInFlight];
        vkWaitForFences(m_device, 1, &f.fence, VK_TRUE, UINT64_MAX);
        vkResetFences(m_device, 1, &f.fence);
        // The quads are handed over every frame, as a game that moves them would.
        std::memcpy(f.mapped, corners.data(), corners.size() * sizeof(float));
        vkResetCommandBuffer(f.commands, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(f.commands, &begin);
        VkClearValue clear{};
        clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
        VkRenderPassBeginInfo passBegin{};
        passBegin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        passBegin.renderPass = m_pass;
        passBegin.framebuffer = m_framebuffer;
        passBegin.renderArea = {{0, 0}, {kWidth, kHeight}};
        passBegin.clearValueCount = 1;
        passBegin.pClearValues = &clear;
        vkCmdBeginRenderPass(f.commands, &passBegin, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdBindPipeline(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipeline);
        vkCmdBindDescriptorSets(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_layout, 0, 1, &m_set, 0, nullptr);
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(f.commands, 0, 1, &f.instances, &offset);
        vkCmdPushConstants(f.commands, m_layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof push, &push);
        vkCmdDraw(f.commands, 4, quads, 0, 0);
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
    vkQueueWaitIdle(m_queue);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < frames; ++i)
        if (!check(frame(i), "vkQueueSubmit", error)) return -1.0;
    // The last frames in flight are part of the work measured.
    vkQueueWaitIdle(m_queue);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void InstancedQuads::Program::destroy() {
    if (m_device) {
        vkDeviceWaitIdle(m_device);
        for (Frame& f : m_frames) {
            if (f.fence) vkDestroyFence(m_device, f.fence, nullptr);
            if (f.instances) vkDestroyBuffer(m_device, f.instances, nullptr);
            if (f.memory) vkFreeMemory(m_device, f.memory, nullptr);
        }
        vkDestroyPipeline(m_device, m_pipeline, nullptr);
        vkDestroyPipelineLayout(m_device, m_layout, nullptr);
        vkDestroyDescriptorPool(m_device, m_descriptorPool, nullptr);
        vkDestroyDescriptorSetLayout(m_device, m_setLayout, nullptr);
        vkDestroyFramebuffer(m_device, m_framebuffer, nullptr);
        vkDestroyRenderPass(m_device, m_pass, nullptr);
        vkDestroySampler(m_device, m_sampler, nullptr);
        vkDestroyImageView(m_device, m_pictureView, nullptr);
        vkDestroyImage(m_device, m_picture, nullptr);
        vkFreeMemory(m_device, m_pictureMemory, nullptr);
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

InstancedQuads::InstancedQuads() : m_program(new Program()) {}
InstancedQuads::~InstancedQuads() { delete m_program; }
bool InstancedQuads::init(const QuadRun& run, std::string& error) { return m_program->init(run, error); }
double InstancedQuads::draw(const std::vector<float>& corners, uint32_t frames, std::string& error) {
    return m_program->draw(corners, frames, error);
}
