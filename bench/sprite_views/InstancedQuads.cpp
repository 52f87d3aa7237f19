// A minimal Vulkan program: one offscreen 1280x720 RGBA8 colour target without depth, one
// pipeline (instanced triangle strips, alpha blending, nearest sampling), and per frame one
// instance buffer filled from the CPU and one draw of every quad. Two frames are in flight.
#include "bench/sprite_views/InstancedQuads.h"

#include "bench/support/ReferenceVulkan.h"

#include <cstring>

namespace {

// The included text is the initializer list of the array. SPIR-V is a stream of 32-bit words, so
// uint32_t elements give the alignment that shader module creation requires, and sizeof below
// gives the length in bytes.
const uint32_t kVertexCode[] = {
#include "quad.vert.inc"
};
const uint32_t kFragmentCode[] = {
#include "quad.frag.inc"
};

constexpr uint32_t kWidth = ReferenceVulkan::kWidth, kHeight = ReferenceVulkan::kHeight;
// Command buffer, fence and instance buffer exist once per slot, so the CPU can fill one frame
// while the GPU still reads the other.
constexpr uint32_t kFramesInFlight = 2;
constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;

// Pushed to both shader stages as one block of 32 bytes, well inside the 128 bytes every Vulkan
// device offers. Its layout has to agree with the block the shaders declare.
struct Push {
    float screen[4];
    float texels[4];
};

} // namespace

// Holds all Vulkan state, which keeps Vulkan out of the header. init has to succeed before draw;
// the destructor releases whatever init managed to create, so a failed init needs no cleanup of
// its own.
class InstancedQuads::Program {
public:
    ~Program() { destroy(); }

    bool init(const QuadRun& run, std::string& error);
    double draw(const std::vector<float>& corners, uint32_t frames, std::string& error);

private:
    static bool check(VkResult result, const char* what, std::string& error) {
        return ReferenceVulkan::check(result, what, error);
    }
    bool uploadPicture(const QuadRun& run, std::string& error);
    bool makePipeline(std::string& error);
    void destroy();

    // Declared first and therefore destructed last: the device outlives the other members.
    ReferenceVulkan m_vk;
    ReferenceImage m_target, m_picture;
    VkSampler m_sampler = VK_NULL_HANDLE;
    ReferenceDraw m_draw;
    VkDescriptorSet m_set = VK_NULL_HANDLE;
    struct Frame {
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        ReferenceBuffer instances;
    } m_frames[kFramesInFlight];
    Push m_push{};
    // Stays 0 until init has succeeded, and bounds what draw may copy into an instance buffer.
    uint32_t m_capacity = 0;
};

// Creates the picture, fills it through a staging buffer and leaves it in the layout for shader
// reads, then creates the sampler. makePipeline needs both the view and the sampler.
bool InstancedQuads::Program::uploadPicture(const QuadRun& run, std::string& error) {
    if (!m_vk.makeImage(kFormat, run.pictureWidth, run.pictureHeight,
                        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_IMAGE_ASPECT_COLOR_BIT,
                        m_picture, error))
        return false;
    ReferenceBuffer staging;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (!m_vk.makeBuffer(run.rgba.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, staging, error) ||
        !m_vk.allocateCommands(commands, error)) {
        m_vk.destroy(staging);
        return false;
    }
    // The copy below reads tightly packed rows, so rgba must hold width * height * 4 bytes; a
    // 256x256 picture needs 262,144.
    std::memcpy(staging.mapped, run.rgba.data(), run.rgba.size());
    m_vk.begin(commands);
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    // An undefined old layout lets the driver discard the contents, which is fine because the copy
    // overwrites the whole image. Nothing was written before, so there is no source access to wait
    // for.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = m_picture.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {run.pictureWidth, run.pictureHeight, 1};
    vkCmdCopyBufferToImage(commands, staging.buffer, m_picture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    // The same barrier struct is reused for the second transition: it makes the transfer's writes
    // visible to the fragment shader before the first sample.
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    m_vk.submit(commands, VK_NULL_HANDLE);
    // The GPU reads the staging buffer and the command buffer until the queue is idle; freeing
    // them earlier would pull them away during the copy.
    vkQueueWaitIdle(m_vk.queue);
    vkFreeCommandBuffers(m_vk.device, m_vk.pool, 1, &commands);
    m_vk.destroy(staging);

    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = sampler.minFilter = VK_FILTER_NEAREST;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    return check(vkCreateSampler(m_vk.device, &sampler, nullptr, &m_sampler), "vkCreateSampler", error);
}

bool InstancedQuads::Program::makePipeline(std::string& error) {
    const VkAttachmentDescription colour = ReferenceVulkan::colourAttachment(kFormat);
    if (!m_vk.makeTargetPass(&colour, &m_target.view, 1, m_draw.pass, m_draw.framebuffer, error)) return false;

    VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT,
                                         nullptr};
    VkDescriptorSetLayoutCreateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setInfo.bindingCount = 1;
    setInfo.pBindings = &binding;
    vkCreateDescriptorSetLayout(m_vk.device, &setInfo, nullptr, &m_draw.setLayout);
    // Room for exactly one set. Both frame slots share it, because neither the picture nor the
    // sampler changes after init.
    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    vkCreateDescriptorPool(m_vk.device, &poolInfo, nullptr, &m_draw.descriptorPool);
    VkDescriptorSetAllocateInfo allocInfo{};
    allocInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocInfo.descriptorPool = m_draw.descriptorPool;
    allocInfo.descriptorSetCount = 1;
    allocInfo.pSetLayouts = &m_draw.setLayout;
    if (!check(vkAllocateDescriptorSets(m_vk.device, &allocInfo, &m_set), "vkAllocateDescriptorSets", error)) return false;
    // The layout named here must be the one uploadPicture left the image in.
    VkDescriptorImageInfo imageInfo{m_sampler, m_picture.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = m_set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &imageInfo;
    vkUpdateDescriptorSets(m_vk.device, 1, &write, 0, nullptr);

    // The stages must match those passed to vkCmdPushConstants in draw.
    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(Push)};
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &m_draw.setLayout;
    layoutInfo.pushConstantRangeCount = 1;
    layoutInfo.pPushConstantRanges = &range;
    vkCreatePipelineLayout(m_vk.device, &layoutInfo, nullptr, &m_draw.layout);

    ReferencePipeline what;
    what.vertex = m_vk.shaderModule(kVertexCode, sizeof kVertexCode);
    what.fragment = m_vk.shaderModule(kFragmentCode, sizeof kFragmentCode);
    // 8 bytes are one x, y pair of floats, advanced once per instance: all four vertices of a
    // strip receive the same corner, and no other attribute tells them apart.
    what.binding = {0, 8, VK_VERTEX_INPUT_RATE_INSTANCE};
    const VkVertexInputAttributeDescription attribute{0, 0, VK_FORMAT_R32G32_SFLOAT, 0};
    what.attributes = &attribute;
    what.attributeCount = 1;
    what.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    what.viewport = {0, 0, float(kWidth), float(kHeight), 0, 1};
    what.blend.blendEnable = VK_TRUE;
    // Colour is weighted by source alpha: white at alpha 0.5 over black gives 1 * 0.5 + 0 * 0.5 =
    // 0.5.
    what.blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    what.blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    what.blend.colorBlendOp = VK_BLEND_OP_ADD;
    // Alpha uses factor one, so an opaque target stays opaque: 0.5 + 1 * (1 - 0.5) = 1.
    what.blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    what.blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    what.blend.alphaBlendOp = VK_BLEND_OP_ADD;
    what.blend.colorWriteMask = 0xF;
    what.layout = m_draw.layout;
    what.pass = m_draw.pass;
    return m_vk.makePipeline(what, m_draw.pipeline, error);
}

bool InstancedQuads::Program::init(const QuadRun& run, std::string& error) {
    bool noDevice = false;
    if (!m_vk.init("instanced quads", error, noDevice)) return false;
    if (!m_vk.makeImage(kFormat, kWidth, kHeight, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                        VK_IMAGE_ASPECT_COLOR_BIT, m_target, error))
        return false;
    // The order matters: the descriptor set written in makePipeline refers to the sampler and
    // picture view made by uploadPicture.
    if (!uploadPicture(run, error) || !makePipeline(error)) return false;
    for (Frame& frame : m_frames) {
        // Vulkan forbids buffers of size zero, hence at least one quad. The cast comes first so
        // that the product is computed in 64 bits; 50,000 quads take 400,000 bytes per slot.
        const VkDeviceSize bytes = VkDeviceSize(run.capacity ? run.capacity : 1) * 2 * sizeof(float);
        if (!m_vk.makeFrame(frame.commands, frame.fence, error) ||
            !m_vk.makeBuffer(bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, frame.instances, error))
            return false;
    }
    // 2 / 1280 and 2 / 720 scale pixels to clip space, which is 2 units wide: 640 pixels become
    // 1.0. The texel rectangle is divided by the picture size, so texel 64 of 256 becomes 0.25.
    m_push = Push{{2.0f / kWidth, 2.0f / kHeight, run.size, run.alpha},
                  {run.u0 / float(run.pictureWidth), run.v0 / float(run.pictureHeight),
                   run.u1 / float(run.pictureWidth), run.v1 / float(run.pictureHeight)}};
    m_capacity = run.capacity;
    return true;
}

double InstancedQuads::Program::draw(const std::vector<float>& corners, uint32_t frames, std::string& error) {
    // The comma expression sets the message and yields -1.0, the failure value.
    if (corners.size() / 2 > m_capacity) return error = "more quads than the capacity", -1.0;
    const uint32_t quads = uint32_t(corners.size() / 2);
    const Push& push = m_push;
    auto frame = [&](uint32_t index) {
        // Slots alternate 0, 1, 0, 1. The GPU must be done with a slot's previous frame before its
        // instance buffer is overwritten.
        Frame& f = m_frames[index % kFramesInFlight];
        m_vk.beginFrame(f.commands, f.fence);
        // The quads are handed over every frame, as a game that moves them would.
        std::memcpy(f.instances.mapped, corners.data(), corners.size() * sizeof(float));
        VkClearValue clear{};
        clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
        m_vk.beginPass(f.commands, m_draw.pass, m_draw.framebuffer, &clear, 1);
        vkCmdBindPipeline(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_draw.pipeline);
        vkCmdBindDescriptorSets(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_draw.layout, 0, 1, &m_set, 0, nullptr);
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(f.commands, 0, 1, &f.instances.buffer, &offset);
        vkCmdPushConstants(f.commands, m_draw.layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof push, &push);
        // Four vertices make the two triangles of one quad, repeated per instance. Instances blend
        // in the order of corners, so later quads lie on top.
        vkCmdDraw(f.commands, 4, quads, 0, 0);
        vkCmdEndRenderPass(f.commands);
        return m_vk.submit(f.commands, f.fence);
    };
    return m_vk.measure(frame, frames, nullptr, error);
}

// Without a device nothing was created. Otherwise the device must be idle first, since submitted
// frames may still use these objects. Handles left null by a partial init are skipped here or
// ignored by Vulkan.
void InstancedQuads::Program::destroy() {
    VkDevice device = m_vk.device;
    if (!device) return;
    vkDeviceWaitIdle(device);
    for (Frame& f : m_frames) {
        if (f.fence) vkDestroyFence(device, f.fence, nullptr);
        m_vk.destroy(f.instances);
    }
    // The framebuffer refers to the target's view and the descriptor set to the picture and
    // sampler, so these users go before what they use.
    m_vk.destroy(m_draw);
    vkDestroySampler(device, m_sampler, nullptr);
    m_vk.destroy(m_picture);
    m_vk.destroy(m_target);
}

InstancedQuads::InstancedQuads() : m_program(new Program()) {}
// Defined here because the header only declares Program, and delete needs the complete type to run
// its destructor.
InstancedQuads::~InstancedQuads() { delete m_program; }
bool InstancedQuads::init(const QuadRun& run, std::string& error) { return m_program->init(run, error); }
double InstancedQuads::draw(const std::vector<float>& corners, uint32_t frames, std::string& error) {
    return m_program->draw(corners, frames, error);
}
