#pragma once
// The plumbing of the benches' one-file Vulkan reference programs: their own instance, device,
// graphics queue and command pool, host-visible mapped buffers, images with a view, shader modules,
// frame command buffers with their fences, and the timed loop of frames. Each program keeps its
// render pass, pipeline and draws; it destroys what it made before this object goes.

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct ReferenceBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
};

struct ReferenceImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

// What a reference draws with, destroyed together.
struct ReferenceDraw {
    VkRenderPass pass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
};

// What a reference's graphics pipeline chooses. The rest is alike: the vertex and fragment stages
// entered at "main", the whole target as scissor, filled triangles without face culling, one sample.
struct ReferencePipeline {
    VkShaderModule vertex = VK_NULL_HANDLE, fragment = VK_NULL_HANDLE;
    VkVertexInputBindingDescription binding{};
    const VkVertexInputAttributeDescription* attributes = nullptr;
    uint32_t attributeCount = 0;
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkViewport viewport{};
    // Null: no depth or stencil test.
    const VkPipelineDepthStencilStateCreateInfo* depth = nullptr;
    VkPipelineColorBlendAttachmentState blend{};
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkRenderPass pass = VK_NULL_HANDLE;
};

class ReferenceVulkan {
public:
    // The offscreen target both references draw into.
    static constexpr uint32_t kWidth = 1280, kHeight = 720;

    ReferenceVulkan() = default;
    ~ReferenceVulkan();
    ReferenceVulkan(const ReferenceVulkan&) = delete;
    ReferenceVulkan& operator=(const ReferenceVulkan&) = delete;

    // A Vulkan 1.1 instance named application, the first device, its first graphics queue and a
    // pool of resettable command buffers. False with error set; noDevice tells that there is no
    // Vulkan driver or device at all.
    bool init(const char* application, std::string& error, bool& noDevice);

    // True for VK_SUCCESS; otherwise false with error naming what failed and its result.
    static bool check(VkResult result, const char* what, std::string& error);
    // The first memory type among bits with all of flags, or -1.
    int32_t memoryType(uint32_t bits, VkMemoryPropertyFlags flags) const;

    // A buffer in host-visible, coherent memory, mapped whole.
    bool makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, ReferenceBuffer& out, std::string& error);
    // A 2D optimal-tiling image of one level and layer (device-local memory when there is some) and
    // its view of aspect.
    bool makeImage(VkFormat format, uint32_t width, uint32_t height, VkImageUsageFlags usage,
                   VkImageAspectFlags aspect, ReferenceImage& out, std::string& error);
    void destroy(ReferenceBuffer& buffer);
    void destroy(ReferenceImage& image);
    void destroy(ReferenceDraw& draw);
    // VK_NULL_HANDLE when the device refuses the code.
    VkShaderModule shaderModule(const uint32_t* code, size_t bytes) const;

    // A colour attachment of format, cleared, stored and left for colour attachment.
    static VkAttachmentDescription colourAttachment(VkFormat format);
    // A render pass of one subpass drawing into attachment 0 (colour) and, when count is 2,
    // attachment 1 (depth and stencil), and its framebuffer of views over the whole target.
    bool makeTargetPass(const VkAttachmentDescription* attachments, const VkImageView* views, uint32_t count,
                        VkRenderPass& pass, VkFramebuffer& framebuffer, std::string& error);
    // The pipeline for subpass 0 of what.pass; destroys what's shader modules whatever the result.
    bool makePipeline(const ReferencePipeline& what, VkPipeline& pipeline, std::string& error);

    // One primary command buffer from the pool.
    bool allocateCommands(VkCommandBuffer& commands, std::string& error);
    // A frame's command buffer and its fence, created signalled.
    bool makeFrame(VkCommandBuffer& commands, VkFence& fence, std::string& error);
    // Resets commands and begins them for one submission.
    void begin(VkCommandBuffer commands);
    // Waits for the frame's fence, resets it and begins the frame's commands.
    void beginFrame(VkCommandBuffer commands, VkFence fence);
    // Begins pass on framebuffer over the whole target, cleared with clears.
    void beginPass(VkCommandBuffer commands, VkRenderPass pass, VkFramebuffer framebuffer, const VkClearValue* clears,
                   uint32_t clearCount);
    // Ends commands and submits them to the queue, fence signalled when they are done.
    VkResult submit(VkCommandBuffer commands, VkFence fence);

    // Submits four warm-up frames and waits for them, then submits frames frames (frame(4 + i)
    // records and submits one) and waits for the last: answers the seconds that took, or a negative
    // value with error set. cpuSeconds, when given: the processor time the whole process spent.
    double measure(const std::function<VkResult(uint32_t)>& frame, uint32_t frames, double* cpuSeconds,
                   std::string& error);

    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t family = 0;
    VkPhysicalDeviceMemoryProperties memory{};
    VkCommandPool pool = VK_NULL_HANDLE;
};
