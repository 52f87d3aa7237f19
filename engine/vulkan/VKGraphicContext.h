#pragma once
// The one process-wide Vulkan context: instance, validation messenger, window surface, the chosen
// physical device and its limits, the device with its graphics, present and transfer queues, the
// GPU memory layer, the texture-format support table, the ring of frames in flight with their
// command contexts, the transfer batches, the deferred-destruction blocks and the swapchain (or,
// without a window, the offscreen colour image that stands where the swapchain image would).

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log/Log.h"
#include "engine/vulkan/VKMemory.h"
#include "engine/vulkan/VKRenderPass.h"
#include "engine/vulkan/VKSelection.h"

struct SDL_Window;

namespace Kesto {

class GraphicContext;
class VKCommandContext;
class VKFrameBuffer;
class VKTexture;

// Aborts with a message naming the failed call and its result when a Vulkan call did not succeed;
// when host or device memory ran out, says so and ends the program with status 1.
#define KESTO_VK_CHECK(call)                                                                  \
    do {                                                                                      \
        VkResult kestoVkResult_ = (call);                                                     \
        if (kestoVkResult_ != VK_SUCCESS)                                                     \
            ::Kesto::VKGraphicContext::failedCall(kestoVkResult_, #call, __FILE__, __LINE__); \
    } while (0)

// For creations the program survives without (shader modules, pipeline layouts, pipelines): a
// result other than success is reported with the same text as above and the program goes on with
// a null handle. The value is whether the call succeeded.
#define KESTO_VK_REPORT(call) ::Kesto::VKGraphicContext::reportResult((call), #call, __FILE__, __LINE__)

// One frame in flight: its command context, its synchronisation and the image it renders into.
struct GraphicFrame {
    uint64_t frameNumber = 0;
    GraphicContext* context = nullptr;
    VkSemaphore imageAvailable = VK_NULL_HANDLE;
    VkSemaphore uploadDone = VK_NULL_HANDLE;
    VkSemaphore frameDone = VK_NULL_HANDLE;
    VkSemaphore renderFinished = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    uint32_t imageIndex = 0;
    bool hasImage = false; // an image was acquired (always true headless)
    // Copy of the presented image, kept while frame capture is on (screenshots).
    VkBuffer captureBuffer = VK_NULL_HANDLE;
    VKAllocation* captureAllocation = nullptr;
    bool captured = false;
    uint32_t captureWidth = 0;
    uint32_t captureHeight = 0;
    VkFormat captureFormat = VK_FORMAT_UNDEFINED;
};

// Copies recorded by any thread, submitted on the transfer queue before the frame's work. On a queue
// shared with the drawing, a batch with copies begins with a barrier after all earlier work and
// ends with one before all later work.
struct TransferBatch {
    VkSemaphore semaphore = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    std::vector<VkBuffer> stagingBuffers;
    std::vector<VKAllocation*> stagingAllocations;
    // Some thread took the command buffer since it was begun: the batch has work to submit.
    bool recorded = false;
};

// GPU objects released during the frames that used one block; destroyed when the block comes
// round again, after a later frame's fence was waited on.
struct DeferredDestructionBlock {
    enum List : uint32_t {
        kShaderPrograms = 0,
        kFrameBuffers = 1,
        kTextures = 2,
        kVertexBuffers = 3,
        kIndexBuffers = 4,
        kConstantBuffers = 5,
        kSamplers = 6,
        kListCount = 7,
    };
    struct Entry {
        void* object;
        void (*destroy)(void* object);
    };
    struct ObjectList {
        std::mutex mutex;
        std::vector<Entry> entries;
    };
    ObjectList lists[kListCount];

    void push(uint32_t list, void* object, void (*destroy)(void*));
    // Destroys every queued object, list 0 first, the last queued object of a list first.
    void flush();
    size_t size();
};

// Frame-pacing arithmetic of the ring of frames in flight.
namespace FramePacing {
// The frame slot used by frame number `counter` (frames submitted before it).
inline uint32_t slot(uint64_t counter, uint32_t frameCount) { return uint32_t(counter % frameCount); }
// A slot's fence is waited on once every slot has been submitted once.
inline bool mustWaitFence(uint64_t counter, uint32_t frameCount) { return counter >= frameCount; }
inline int32_t nextDeferredIndex(int32_t index, uint32_t frameCount) {
    return int32_t((uint32_t(index) + 1) % (frameCount + 1));
}
inline uint32_t transferBatch(uint64_t counter, uint32_t frameCount) { return uint32_t(counter % (frameCount + 1)); }
} // namespace FramePacing

class VKGraphicContext {
public:
    // init flags
    static constexpr uint32_t kInitValidation = 1; // request the validation layer whatever the settings say

    // Counters that tests and the verbose log read.
    struct Stats {
        uint64_t fenceWaits = 0;
        uint64_t acquires = 0;
        uint64_t presents = 0;
        uint64_t swapchainBuilds = 0;
        uint64_t skippedPresents = 0; // frames submitted while the swapchain was invalid
        uint64_t renderPassBegins = 0;
        uint64_t deferredDestroyed = 0;
        uint64_t transferSubmits = 0; // transfer batches submitted (a frame without copies submits none)
        uint64_t semaphoreWaits = 0;  // semaphores the frames' submissions waited on
    };

    static VKGraphicContext* get(); // process-wide by nature: the graphics device

    // The window the frames are presented to; null runs headless (an offscreen image).
    static void setGameView(SDL_Window* window);
    static SDL_Window* getGameView();

    // Brings the context up for the view (null: headless). Fatal on any failure.
    void init(SDL_Window* view, uint32_t flags);
    // Before init: records whether the swapchain gets a depth and a stencil buffer (non-zero asks).
    // Once the context exists (the shell calls it with the new window size after a resize): waits
    // for the device and rebuilds the swapchain when the surface has a usable size.
    void recreateSwapchainIfNeeded(uint32_t depth, uint32_t stencil);
    GraphicFrame* beginFrame();
    void endFrame();
    // Waits for the GPU and destroys everything the context created.
    void shutdown();
    bool isInitialised() const { return m_device != VK_NULL_HANDLE; }

    // True while frames really reach a window: a frame was presented and the swapchain is usable
    // (then presentation paces the frame loop; headless or minimised, the shell's clock does).
    bool presentsToWindow() const {
        return m_device != VK_NULL_HANDLE && !m_headless && m_swapchainValid && m_stats.presents > 0;
    }
    bool isHeadless() const { return m_headless; }
    // Every frame starts with the screen (colour, depth and stencil) cleared to this colour; off
    // leaves it to the frame's own clears.
    void setFrameClear(bool on) { m_frameClear = on; }
    void setClearColour(float red, float green, float blue, float alpha);
    // Keeps a copy of every presented frame so that saveScreenshot works with a window too.
    void setFrameCapture(bool on) { m_frameCapture = on; }
    // Writes the last presented frame as a PNG; false when there is none.
    bool saveScreenshot(const char* path);
    // Reads back the last presented frame as tightly packed RGBA8 rows (top row first).
    bool readLastFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

    // Size of the offscreen image when headless (and of the swapchain when the surface leaves the
    // size to the application). Takes effect at the next build.
    void setResolution(uint32_t width, uint32_t height);

    // Device and objects.
    VkInstance getInstance() const { return m_instance; }
    VkPhysicalDevice getPhysicalDevice() const { return m_physicalDevice; }
    VkDevice getDevice() const { return m_device; }
    VKMemoryAllocator* getAllocator() { return &m_allocator; }
    const VkAllocationCallbacks* getAllocationCallbacks() const { return nullptr; }
    const VkPhysicalDeviceLimits& getLimits() const { return m_limits; }
    const VkPhysicalDeviceProperties& getProperties() const { return m_properties; }
    const QueueFamilyChoice& getQueueFamilies() const { return m_queueFamilies; }
    VkQueue getGraphicsQueue() const { return m_graphicsQueue; }
    bool isTransferQueueShared() const { return m_graphicsQueue == m_transferQueue; }
    const VkPhysicalDeviceFeatures& getEnabledFeatures() const { return m_enabledFeatures; }
    bool isValidationEnabled() const { return m_validationEnabled; }

    uint64_t getConstantBufferAlignment(uint32_t usage) const;
    uint32_t getVertexBufferAlignment(uint32_t usage) const;
    uint32_t getIndexBufferAlignment(uint32_t usage) const;
    // Format support of an engine texture format for a texture usage word (bits 0-1 storage use,
    // bit 18 linear tiling).
    bool isFormatSupported(uint8_t format, uint32_t usage) const;
    static uint32_t formatSupportColumn(uint32_t usage) {
        return ((usage & (1u << 18)) ? 2u : 0u) + ((usage & 3u) ? 1u : 0u);
    }
    bool hasBottomLeftOrigin() const { return false; }

    // Frames.
    uint32_t getFrameCount() const { return uint32_t(m_frames.size()); }
    uint64_t getFrameCounter() const { return m_frameCounter; }
    GraphicFrame* getCurrentFrame() const { return m_currentFrame; }
    GraphicContext* getCurrentContext() const;
    int32_t getDeferredIndex() const { return m_deferredIndex; }
    const Stats& getStats() const { return m_stats; }
    Stats& stats() { return m_stats; }

    // Swapchain (or the offscreen image).
    bool isSwapchainValid() const { return m_swapchainValid; }
    VkFormat getSwapchainFormat() const { return m_swapchainFormat.format; }
    VkPresentModeKHR getPresentMode() const { return m_presentMode; }
    VkExtent2D getSwapchainExtent() const { return m_swapchainExtent; }
    uint32_t getImageCount() const { return m_imageCount; }
    VKFrameBuffer* getSwapchainFrameBuffer(uint32_t imageIndex) const;
    // The swapchain frame buffer a frame renders into; null while the frame has no image.
    VKFrameBuffer* getFrameTarget(const GraphicFrame* frame) const;
    VKTexture* getDepthStencilTexture() const { return m_depthStencilTexture; }
    SwapchainSupport querySwapchainSupport(VkPhysicalDevice physicalDevice);
    void buildSwapchain();
    void destroySwapchain();
    // Marks the swapchain out of date, as an acquisition or a present reporting it would.
    void invalidateSwapchain() { m_swapchainValid = false; }
    // Lets tests see and change what the surface reports (e.g. a zero size, as when minimised).
    void setSupportQueryHook(std::function<void(SwapchainSupport&)> hook) { m_supportHook = std::move(hook); }

    // Transfers.
    VkCommandBuffer lockTransferCommandBuffer();
    void unlockTransferCommandBuffer();
    void deferStagingBuffer(VkBuffer buffer);
    void deferStagingAllocation(VKAllocation* allocation);
    void queueTextureUpload(VKTexture* texture);

    // Creation and deferred release of the objects made so far.
    VKTexture* createTexture(uint16_t width, uint16_t height, uint8_t format, uint8_t mipCount, uint16_t layerCount,
                             uint32_t flags);
    void releaseTexture(VKTexture* texture);
    VKFrameBuffer* createFrameBuffer(const struct FrameBufferAttachment* attachments, uint32_t count, uint32_t flags);
    void releaseFrameBuffer(VKFrameBuffer* frameBuffer);
    void releaseSampler(VkSampler sampler);
    // Queues any object into a list of the current deferred block.
    void deferDestroy(uint32_t list, void* object, void (*destroy)(void*));

    // Render passes.
    VkRenderPass getRenderPass(const RenderPassDescription& description);
    // The pass of that description that clears the attachments of clearMask as it begins (bit =
    // attachment index; stencil aspects at bit 16 + index): compatible with getRenderPass's, so it
    // begins on the same framebuffers and draws with the same pipelines. 0 gives getRenderPass's.
    VkRenderPass getClearingRenderPass(const RenderPassDescription& description, uint32_t clearMask);
    RenderPassDescription getRenderPassDescription(VkRenderPass renderPass);
    size_t getRenderPassCount();
    VkBuffer getDefaultVertexBuffer() const { return m_defaultVertexBuffer; }

    // Debugging aids.
    void setObjectName(uint64_t handle, VkObjectType objectType, const char* name);
    void beginDebugLabel(GraphicContext* context, const char* name);
    void endDebugLabel(GraphicContext* context);
    // Whether a Vulkan driver with at least one device is there (a bare instance is made and
    // destroyed); what is missing otherwise.
    static bool findDriver(std::string& problem);
    static const char* getResultName(VkResult result);
    // A call that had to succeed did not: out of host or device memory ends the program with
    // status 1 and what ran out; any other result is a fatal assertion naming the call.
    [[noreturn]] static void failedCall(VkResult result, const char* call, const char* file, int line);
    // Prints "Vulkan error: <call> failed: <result name>" unless the result is success.
    static bool reportResult(VkResult result, const char* call, const char* file, int line);
    std::vector<const char*> getValidationLayers();
    static VKAPI_ATTR VkBool32 VKAPI_CALL debugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                        VkDebugUtilsMessageTypeFlagsEXT types,
                                                        const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                        void* userData);
    // Validation messages seen so far (errors and printed warnings).
    static uint32_t getValidationErrorCount();
    static uint32_t getValidationWarningCount();
    static void resetValidationCounts();

    // Enumeration tables.
    static VkShaderStageFlagBits toVkShaderStage(uint32_t stage);
    static VkPrimitiveTopology toVkTopology(uint32_t kind);
    static VkFormat toVkVertexFormat(uint32_t elementType, uint32_t componentCount);
    static VkFormat toVkFormat(uint32_t format);
    static VkCullModeFlags toVkCullMode(uint32_t mode);
    static VkCompareOp toVkCompareOp(uint32_t function);
    static VkBlendOp toVkBlendOp(uint32_t operation);
    static VkBlendFactor toVkBlendFactor(uint32_t factor);
    static VkStencilOp toVkStencilOp(uint32_t operation);

    // Reads the GPU clock: a timestamp written by a command buffer of the context's pool, waited for.
    uint64_t readGpuTimestamp(GraphicContext* context);

    // One-off command buffer on the graphics queue, submitted and waited for at once.
    VkCommandBuffer beginOneTimeCommands();
    void endOneTimeCommands(VkCommandBuffer commandBuffer);

    PFN_vkCmdBeginDebugUtilsLabelEXT cmdBeginDebugUtilsLabel = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT cmdEndDebugUtilsLabel = nullptr;
    PFN_vkCmdDebugMarkerBeginEXT cmdDebugMarkerBegin = nullptr;
    PFN_vkCmdDebugMarkerEndEXT cmdDebugMarkerEnd = nullptr;

private:
    VKGraphicContext() = default;

    void createInstance(SDL_Window* view, bool validation);
    void pickPhysicalDevice();
    void createDevice();
    void fillFormatSupport();
    void createFrames();
    void destroyFrames();
    // Closes the frame's transfer batch and opens the next one. True when the batch holds copies:
    // submit is then its submission, which waits for the previous frame (previousDone). Without
    // copies nothing is to be submitted and previousDone is the wait the frame's work takes over.
    // On a transfer queue shared with the drawing previousDone is null: the batch's own barriers
    // order its copies after the earlier frames and before the later commands.
    bool closeTransfers(TransferBatch*& batch, VkSubmitInfo& submit, VkSemaphore& previousDone);
    bool recordTextureUploads(GraphicFrame* frame);
    bool rebuildSwapchainIfUsable();
    void acquireImage(GraphicFrame* frame);
    void startFrameContext(GraphicFrame* frame);
    void recordCapture(GraphicFrame* frame);
    void buildOffscreenImage();
    void lockQueue();
    void unlockQueue();

    bool m_headless = true;
    SDL_Window* m_window = nullptr;
    bool m_validationEnabled = false;
    bool m_frameCapture = false;
    bool m_frameClear = true;
    float m_clearColour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    uint32_t m_resolutionWidth = 1280;
    uint32_t m_resolutionHeight = 720;

    VkInstance m_instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
    VkSurfaceKHR m_surface = VK_NULL_HANDLE;
    VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties m_properties{};
    VkPhysicalDeviceLimits m_limits{};
    VkPhysicalDeviceFeatures m_enabledFeatures{};
    VkDevice m_device = VK_NULL_HANDLE;
    QueueFamilyChoice m_queueFamilies;
    VkQueue m_graphicsQueue = VK_NULL_HANDLE;
    VkQueue m_presentQueue = VK_NULL_HANDLE;
    VkQueue m_transferQueue = VK_NULL_HANDLE;
    VKMemoryAllocator m_allocator;
    std::vector<const char*> m_layers;
    std::vector<std::string> m_instanceExtensions;
    std::vector<std::string> m_deviceExtensions;

    PFN_vkCreateDebugUtilsMessengerEXT m_createMessenger = nullptr;
    PFN_vkDestroyDebugUtilsMessengerEXT m_destroyMessenger = nullptr;
    PFN_vkSetDebugUtilsObjectNameEXT m_setObjectName = nullptr;

    bool m_formatSupport[51][4] = {};

    std::vector<GraphicFrame*> m_frames;
    uint64_t m_frameCounter = 0;
    std::vector<TransferBatch> m_transferBatches;
    std::vector<DeferredDestructionBlock*> m_deferredBlocks;
    int32_t m_deferredIndex = 0;
    std::atomic<int32_t> m_queueLock{0};
    GraphicFrame* m_currentFrame = nullptr;
    std::mutex m_uploadsMutex;
    std::vector<VKTexture*> m_pendingUploads;
    VkCommandPool m_oneTimePool = VK_NULL_HANDLE;
    std::mutex m_oneTimeMutex;

    // Swapchain state.
    VkSwapchainKHR m_swapchain = VK_NULL_HANDLE;
    VkSurfaceFormatKHR m_swapchainFormat{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    VkPresentModeKHR m_presentMode = VK_PRESENT_MODE_FIFO_KHR;
    VkExtent2D m_swapchainExtent{0, 0};
    uint32_t m_imageCount = 0;
    std::vector<VKTexture*> m_imageTextures;
    std::vector<VKFrameBuffer*> m_frameBuffers;
    VKTexture* m_depthStencilTexture = nullptr;
    bool m_wantDepth = false;
    bool m_wantStencil = false;
    bool m_swapchainValid = false;
    bool m_swapchainTransferSrc = false;
    std::function<void(SwapchainSupport&)> m_supportHook;
    GraphicFrame* m_lastPresented = nullptr;

    // Render passes.
    std::mutex m_renderPassMutex;
    std::unordered_map<RenderPassDescription, VkRenderPass, RenderPassDescriptionHash> m_renderPasses;
    struct ClearingRenderPass {
        RenderPassDescription description;
        uint32_t clearMask;
        VkRenderPass renderPass;
    };
    std::vector<ClearingRenderPass> m_clearingRenderPasses;

    VkBuffer m_defaultVertexBuffer = VK_NULL_HANDLE;
    VKAllocation* m_defaultVertexAllocation = nullptr;

    Stats m_stats;
};

} // namespace Kesto
