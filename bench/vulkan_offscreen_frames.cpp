// Frame rate of the Vulkan frame cycle offscreen (no window, no presentation engine): each
// iteration is one frame that begins, clears the 1280x720 image with its depth and stencil, and
// ends with its submission. Presenting through Xvfb costs about 20 ms a frame of copying, so frame
// rates are only ever measured here. Run with VK_DRIVER_FILES pointing at the driver to measure.
// At 1280x720 the same frames are then drawn in the same run by a plain Vulkan program (its own
// device, a colour and a depth-stencil image, one render pass that clears both, the same number of
// frames in flight, each waiting for its fence): "ref_fps" is its frame rate and "ratio" the
// engine's time over the reference's. The reference has no other size.
#include <benchmark/benchmark.h>

#include "bench/support/ReferenceVulkan.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/vulkan/VKGraphicContext.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

void startHeadless(uint32_t width, uint32_t height, uint32_t frames) {
    Kesto::GraphicsSettings settings;
    settings.frameCount = frames;
    Kesto::configureGraphics(settings);
    Kesto::VKGraphicContext* vk = Kesto::VKGraphicContext::get();
    vk->setResolution(width, height);
    vk->recreateSwapchainIfNeeded(1, 1);
    vk->init(nullptr, 0);
}

// The plain program: clears a 1280x720 colour image and its depth-stencil image once a frame.
class ClearFrames {
public:
    explicit ClearFrames(uint32_t framesInFlight) : m_frames(framesInFlight) {}
    ~ClearFrames() {
        if (m_vk.device == VK_NULL_HANDLE) return;
        vkDeviceWaitIdle(m_vk.device);
        for (Frame& f : m_frames) {
            if (f.fence != VK_NULL_HANDLE) vkDestroyFence(m_vk.device, f.fence, nullptr);
        }
        m_vk.destroy(m_draw);
        m_vk.destroy(m_depth);
        m_vk.destroy(m_colour);
    }
    ClearFrames(const ClearFrames&) = delete;
    ClearFrames& operator=(const ClearFrames&) = delete;

    bool init(std::string& error) {
        bool noDevice = false;
        if (!m_vk.init("offscreen clear", error, noDevice)) return false;
        if (!m_vk.makeImage(VK_FORMAT_R8G8B8A8_UNORM, ReferenceVulkan::kWidth, ReferenceVulkan::kHeight,
                            VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                            VK_IMAGE_ASPECT_COLOR_BIT, m_colour, error) ||
            !m_vk.makeImage(VK_FORMAT_D32_SFLOAT_S8_UINT, ReferenceVulkan::kWidth, ReferenceVulkan::kHeight,
                            VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                            VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, m_depth, error))
            return false;
        VkAttachmentDescription attachments[2] = {ReferenceVulkan::colourAttachment(VK_FORMAT_R8G8B8A8_UNORM), {}};
        VkAttachmentDescription& depth = attachments[1];
        depth.format = VK_FORMAT_D32_SFLOAT_S8_UINT;
        depth.samples = VK_SAMPLE_COUNT_1_BIT;
        depth.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        depth.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        depth.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        depth.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        depth.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        depth.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        const VkImageView views[2] = {m_colour.view, m_depth.view};
        if (!m_vk.makeTargetPass(attachments, views, 2, m_draw.pass, m_draw.framebuffer, error)) return false;
        for (Frame& f : m_frames) {
            if (!m_vk.makeFrame(f.commands, f.fence, error)) return false;
        }
        return true;
    }

    // Seconds for frames frames, or a negative value with error set.
    double run(uint32_t frames, std::string& error) {
        auto frame = [&](uint32_t index) {
            Frame& f = m_frames[index % m_frames.size()];
            m_vk.beginFrame(f.commands, f.fence);
            VkClearValue clears[2]{};
            clears[0].color = {{0.1f, 0.2f, 0.3f, 1.0f}};
            clears[1].depthStencil = {1.0f, 0};
            m_vk.beginPass(f.commands, m_draw.pass, m_draw.framebuffer, clears, 2);
            vkCmdEndRenderPass(f.commands);
            return m_vk.submit(f.commands, f.fence);
        };
        return m_vk.measure(frame, frames, nullptr, error);
    }

private:
    struct Frame {
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
    };
    ReferenceVulkan m_vk;
    ReferenceImage m_colour, m_depth;
    ReferenceDraw m_draw;
    std::vector<Frame> m_frames;
};

void BM_OffscreenFrame(benchmark::State& state) {
    const uint32_t width = uint32_t(state.range(0)), height = uint32_t(state.range(1)), inFlight = uint32_t(state.range(2));
    startHeadless(width, height, inFlight);
    Kesto::VKGraphicContext* vk = Kesto::VKGraphicContext::get();
    for (int i = 0; i < 10; ++i) { // warm-up: every slot used once
        vk->beginFrame();
        vk->endFrame();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        vk->beginFrame();
        vk->getCurrentContext()->clear(7, 0, 0.1f, 0.2f, 0.3f, 1.0f, 1.0f);
        vk->endFrame();
    }
    const double engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    vk->shutdown();
    if (width != ReferenceVulkan::kWidth || height != ReferenceVulkan::kHeight) return;
    std::string error;
    ClearFrames reference(inFlight);
    const double referenceSeconds =
        reference.init(error) ? reference.run(static_cast<uint32_t>(state.iterations()), error) : -1.0;
    if (referenceSeconds <= 0.0) {
        state.SetLabel("reference: " + error);
        return;
    }
    state.counters["ref_fps"] = double(state.iterations()) / referenceSeconds;
    state.counters["ratio"] = engineSeconds / referenceSeconds;
}
BENCHMARK(BM_OffscreenFrame)->Args({1280, 720, 2})->Args({1280, 720, 3})->Args({640, 360, 2})->UseRealTime();

} // namespace
