// The frame cycle headless: frames in flight and their fences, deferred destruction, the offscreen
// image, render passes and clears, the viewport flip, the screenshot of the last frame and how the
// frames' submissions are ordered.
#include <gtest/gtest.h>

#include <lodepng.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "VulkanTestSupport.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/vulkan/VKBuffers.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKFrameBuffer.h"
#include "engine/vulkan/VKTexture.h"
#include "tests/engine/vulkan/resources/VKReadback.h"

using namespace Kesto;

namespace {

// A triangle covering the whole target, red (compiled from GLSL with glslc).
const uint32_t kTriangleVertex[] = {
    0x07230203, 0x00010000, 0x000d000b, 0x0000002c,
    0x00000000, 0x00020011, 0x00000001, 0x0006000b,
    0x00000001, 0x4c534c47, 0x6474732e, 0x3035342e,
    0x00000000, 0x0003000e, 0x00000000, 0x00000001,
    0x0007000f, 0x00000000, 0x00000004, 0x6e69616d,
    0x00000000, 0x0000000c, 0x0000001d, 0x00040047,
    0x0000000c, 0x0000000b, 0x0000002a, 0x00050048,
    0x0000001b, 0x00000000, 0x0000000b, 0x00000000,
    0x00050048, 0x0000001b, 0x00000001, 0x0000000b,
    0x00000001, 0x00050048, 0x0000001b, 0x00000002,
    0x0000000b, 0x00000003, 0x00050048, 0x0000001b,
    0x00000003, 0x0000000b, 0x00000004, 0x00030047,
    0x0000001b, 0x00000002, 0x00020013, 0x00000002,
    0x00030021, 0x00000003, 0x00000002, 0x00030016,
    0x00000006, 0x00000020, 0x00040017, 0x00000007,
    0x00000006, 0x00000002, 0x00040015, 0x0000000a,
    0x00000020, 0x00000001, 0x00040020, 0x0000000b,
    0x00000001, 0x0000000a, 0x0004003b, 0x0000000b,
    0x0000000c, 0x00000001, 0x0004002b, 0x0000000a,
    0x0000000e, 0x00000001, 0x0004002b, 0x0000000a,
    0x00000010, 0x00000002, 0x00040017, 0x00000017,
    0x00000006, 0x00000004, 0x00040015, 0x00000018,
    0x00000020, 0x00000000, 0x0004002b, 0x00000018,
    0x00000019, 0x00000001, 0x0004001c, 0x0000001a,
    0x00000006, 0x00000019, 0x0006001e, 0x0000001b,
    0x00000017, 0x00000006, 0x0000001a, 0x0000001a,
    0x00040020, 0x0000001c, 0x00000003, 0x0000001b,
    0x0004003b, 0x0000001c, 0x0000001d, 0x00000003,
    0x0004002b, 0x0000000a, 0x0000001e, 0x00000000,
    0x0004002b, 0x00000006, 0x00000020, 0x40000000,
    0x0004002b, 0x00000006, 0x00000022, 0x3f800000,
    0x0004002b, 0x00000006, 0x00000025, 0x00000000,
    0x00040020, 0x00000029, 0x00000003, 0x00000017,
    0x0005002c, 0x00000007, 0x0000002b, 0x00000022,
    0x00000022, 0x00050036, 0x00000002, 0x00000004,
    0x00000000, 0x00000003, 0x000200f8, 0x00000005,
    0x0004003d, 0x0000000a, 0x0000000d, 0x0000000c,
    0x000500c4, 0x0000000a, 0x0000000f, 0x0000000d,
    0x0000000e, 0x000500c7, 0x0000000a, 0x00000011,
    0x0000000f, 0x00000010, 0x0004006f, 0x00000006,
    0x00000012, 0x00000011, 0x000500c7, 0x0000000a,
    0x00000014, 0x0000000d, 0x00000010, 0x0004006f,
    0x00000006, 0x00000015, 0x00000014, 0x00050050,
    0x00000007, 0x00000016, 0x00000012, 0x00000015,
    0x0005008e, 0x00000007, 0x00000021, 0x00000016,
    0x00000020, 0x00050083, 0x00000007, 0x00000024,
    0x00000021, 0x0000002b, 0x00050051, 0x00000006,
    0x00000026, 0x00000024, 0x00000000, 0x00050051,
    0x00000006, 0x00000027, 0x00000024, 0x00000001,
    0x00070050, 0x00000017, 0x00000028, 0x00000026,
    0x00000027, 0x00000025, 0x00000022, 0x00050041,
    0x00000029, 0x0000002a, 0x0000001d, 0x0000001e,
    0x0003003e, 0x0000002a, 0x00000028, 0x000100fd,
    0x00010038};
const uint32_t kRedFragment[] = {
    0x07230203, 0x00010000, 0x000d000b, 0x0000000d,
    0x00000000, 0x00020011, 0x00000001, 0x0006000b,
    0x00000001, 0x4c534c47, 0x6474732e, 0x3035342e,
    0x00000000, 0x0003000e, 0x00000000, 0x00000001,
    0x0006000f, 0x00000004, 0x00000004, 0x6e69616d,
    0x00000000, 0x00000009, 0x00030010, 0x00000004,
    0x00000007, 0x00040047, 0x00000009, 0x0000001e,
    0x00000000, 0x00020013, 0x00000002, 0x00030021,
    0x00000003, 0x00000002, 0x00030016, 0x00000006,
    0x00000020, 0x00040017, 0x00000007, 0x00000006,
    0x00000004, 0x00040020, 0x00000008, 0x00000003,
    0x00000007, 0x0004003b, 0x00000008, 0x00000009,
    0x00000003, 0x0004002b, 0x00000006, 0x0000000a,
    0x3f800000, 0x0004002b, 0x00000006, 0x0000000b,
    0x00000000, 0x0007002c, 0x00000007, 0x0000000c,
    0x0000000a, 0x0000000b, 0x0000000b, 0x0000000a,
    0x00050036, 0x00000002, 0x00000004, 0x00000000,
    0x00000003, 0x000200f8, 0x00000005, 0x0003003e,
    0x00000009, 0x0000000c, 0x000100fd, 0x00010038};

struct CountedObject {
    // The count is shared by the whole process, so a test has to set it to zero before it relies
    // on it.
    static inline int destroyed = 0;
    // The pointer must come from new int, because it is deleted as one. A null pointer would still
    // be counted.
    static void destroy(void* object) {
        ++destroyed;
        delete static_cast<int*>(object);
    }
};

// A pipeline drawing the red triangle into targets of one render pass.
struct TrianglePipeline {
    // Borrowed from the context, which must outlive this object. The layout, the pipeline and the
    // modules below are owned and destroyed with it.
    VkDevice device = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkShaderModule modules[2] = {};

    // Builds the pipeline for one render pass. It can be used with other passes too, as long as
    // they are compatible with this one in Vulkan's sense. The target's size is not part of it,
    // because viewport and scissor are set while recording. A creation that fails goes to
    // KESTO_VK_CHECK, so no half-built object is left to handle.
    TrianglePipeline(VkDevice d, VkRenderPass renderPass) : device(d) {
        VkShaderModuleCreateInfo m{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        // Vulkan wants the size in bytes although the code is an array of 32-bit words, so sizeof
        // is right and the element count would be four times too small.
        m.codeSize = sizeof kTriangleVertex;
        m.pCode = kTriangleVertex;
        KESTO_VK_CHECK(vkCreateShaderModule(device, &m, nullptr, &modules[0]));
        m.codeSize = sizeof kRedFragment;
        m.pCode = kRedFragment;
        KESTO_VK_CHECK(vkCreateShaderModule(device, &m, nullptr, &modules[1]));
        // The layout stays empty: the draw binds no descriptor sets and pushes no constants.
        VkPipelineLayoutCreateInfo l{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        KESTO_VK_CHECK(vkCreatePipelineLayout(device, &l, nullptr, &layout));
        VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                     {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
        stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
        stages[0].module = modules[0];
        stages[0].pName = "main";
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = modules[1];
        stages[1].pName = "main";
        // No vertex buffers are described, so the vertex shader has to produce the three corners
        // without any input from memory.
        VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
        VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
        assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
        // The counts are needed even though the rectangles are dynamic; only the pointers to them
        // may stay null.
        viewport.viewportCount = 1;
        viewport.scissorCount = 1;
        VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
        raster.polygonMode = VK_POLYGON_MODE_FILL;
        // A viewport of negative height reverses the winding of a triangle. Without culling the
        // same pipeline draws on the flipped screen image and on an unflipped texture.
        raster.cullMode = VK_CULL_MODE_NONE;
        // Must be 1 even though no lines are drawn: the width is not dynamic here, and a zero from
        // the initialiser is not a valid value.
        raster.lineWidth = 1.0f;
        VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
        multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineColorBlendAttachmentState blendAttachment{};
        // Writes red, green, blue and alpha. The zero left by the initialiser would mask out the
        // four channels and the draw would change nothing. Blending stays off, so the triangle
        // replaces what was there.
        blendAttachment.colorWriteMask = 0xF;
        VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
        blend.attachmentCount = 1;
        blend.pAttachments = &blendAttachment;
        const VkDynamicState dynamics[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
        dynamic.dynamicStateCount = 2;
        dynamic.pDynamicStates = dynamics;
        // No depth-stencil state is given, which Vulkan accepts only for a subpass without a depth
        // attachment. The tests that build this pipeline therefore start their context without
        // depth.
        VkGraphicsPipelineCreateInfo p{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
        p.stageCount = 2;
        p.pStages = stages;
        p.pVertexInputState = &vertexInput;
        p.pInputAssemblyState = &assembly;
        p.pViewportState = &viewport;
        p.pRasterizationState = &raster;
        p.pMultisampleState = &multisample;
        p.pColorBlendState = &blend;
        p.pDynamicState = &dynamic;
        p.layout = layout;
        p.renderPass = renderPass;
        KESTO_VK_CHECK(vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &p, nullptr, &pipeline));
    }
    // The last frames may still be running on the device when a test ends, and a pipeline must not
    // be destroyed while it is in use. In a test this object is a local variable, so it goes
    // before the fixture is torn down.
    ~TrianglePipeline() {
        vkDeviceWaitIdle(device);
        vkDestroyPipeline(device, pipeline, nullptr);
        vkDestroyPipelineLayout(device, layout, nullptr);
        for (VkShaderModule m : modules) vkDestroyShaderModule(device, m, nullptr);
    }
    // What a draw records once its pipeline is known.
    void draw(VKCommandContext* commands) const {
        // A draw is valid only inside a render pass. The call gives false when the target has no
        // usable framebuffer, and then nothing is recorded.
        if (!commands->beginRenderPassIfNeeded()) return;
        // Both rectangles are dynamic in this pipeline, so they have to be recorded before the
        // draw.
        commands->applyViewportAndScissor();
        vkCmdBindPipeline(commands->getMainCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        vkCmdDraw(commands->getMainCommandBuffer(), 3, 1, 0, 0);
    }
};

} // namespace

namespace {

// Reads the image of the last frame back and keeps the first four bytes, the red, green, blue and
// alpha of the first pixel. If fewer bytes came back the result is empty, so a comparison with a
// colour fails instead of reading past the end.
std::vector<uint8_t> firstPixelOfLastFrame(VKGraphicContext* vk) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(vk->readLastFrame(rgba, w, h));
    return rgba.size() >= 4 ? std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4) : std::vector<uint8_t>{};
}

// The alpha of 255 belongs to the comparison: the clears and the triangle write an alpha of 1.
const std::vector<uint8_t> kGreen{0, 255, 0, 255}, kRed{255, 0, 0, 255};

} // namespace

// The tests pass startContext a null window, the number of frames in flight, then the width, the
// height and whether there is a depth-stencil texture. The last three may be left out, and then
// there is no depth.
class FrameCycle : public KestoTest::VulkanTest {};

TEST_F(FrameCycle, FencesAreWaitedOnceEverySlotWasSubmitted) {
    startContext(nullptr, 2);
    EXPECT_FALSE(vk->presentsToWindow());
    EXPECT_EQ(vk->getFrameCount(), 2u);
    std::vector<uint64_t> waits;
    for (int i = 0; i < 5; ++i) {
        GraphicFrame* frame = vk->beginFrame();
        ASSERT_NE(frame, nullptr);
        // The context is current only between beginFrame and endFrame; the check after endFrame
        // finds null again.
        EXPECT_EQ(getCurrentGraphicContext(), frame->context);
        // Read after beginFrame, because that is where the wait happens. The count is a running
        // total: frame 2 makes it 1, frame 3 makes it 2 and frame 4 makes it 3.
        waits.push_back(vk->getStats().fenceWaits);
        vk->endFrame();
        EXPECT_EQ(getCurrentGraphicContext(), nullptr);
    }
    // Frames 0 and 1 start without waiting; every later frame waits for the frame two before it.
    EXPECT_EQ(waits, (std::vector<uint64_t>{0, 0, 1, 2, 3}));
    EXPECT_EQ(vk->getFrameCounter(), 5u);
}

TEST_F(FrameCycle, FramesOnTheDrawingQueueAreNotChainedBySemaphores) {
    startContext(nullptr, 2, 32, 32);
    // The rule under test holds when copies and drawing share one queue, where the order of
    // submission can order the work. A device with a separate transfer queue is skipped.
    if (!vk->isTransferQueueShared()) GTEST_SKIP() << "the device has a separate transfer queue";
    // The buffer is created through the backend, so it has to be set first. It is set back to null
    // at the end so that later tests do not find it.
    setGraphicsBackend(VKGraphicsBackend::instance());
    VertexBuffer* buffer = getGraphicsBackend()->createRawVertexBuffer(16, 0);
    clearFrame(0, 0, 0); // whatever the start-up left in the first batch
    // Both counters are read after the extra frame and compared as differences, which keeps
    // start-up work out of the result.
    const uint64_t waits = vk->getStats().semaphoreWaits;
    const uint64_t batches = vk->getStats().transferSubmits;
    // Frames with and without copies: none waits on a semaphore, and each shows its own clear.
    for (int i = 0; i < 6; ++i) {
        // Odd frames write the buffer and even frames do not, so frames with and without copies
        // alternate.
        if (i % 2) {
            std::memset(buffer->map(0, 16), i, 16);
            buffer->unmap();
        }
        clearFrame(i % 2 ? 1.0f : 0.0f, i % 2 ? 0.0f : 1.0f, 0.0f);
        EXPECT_EQ(firstPixelOfLastFrame(vk), i % 2 ? kRed : kGreen) << i;
    }
    // Frames 1, 3 and 5 had a copy and gave one transfer submission each. The even frames must not
    // submit an empty batch.
    EXPECT_EQ(vk->getStats().transferSubmits, batches + 3);
    EXPECT_EQ(vk->getStats().semaphoreWaits, waits);
    // The copy of the last odd frame has to be finished before the bytes are read back.
    vkDeviceWaitIdle(vk->getDevice());
    const std::vector<uint8_t> bytes =
        KestoTest::readBuffer(vk, static_cast<VKVertexBuffer*>(buffer)->storage().getBuffer(), 16);
    // The last write came from frame 5, so the sixteen bytes are 5. Another value would mean that
    // a copy was lost or ran out of order.
    EXPECT_EQ(bytes, std::vector<uint8_t>(16, 5));
    getGraphicsBackend()->destroyVertexBuffer(buffer);
    clearFrame(0, 0, 0);
    setGraphicsBackend(nullptr);
}

// Plain arithmetic that needs no context. With two frames in flight a frame's slot is its number
// modulo 2, so frame 3 uses slot 1, and fences matter from frame 2 on. Deferred blocks go round in
// a ring of three, one more than the frames in flight, so index 2 is followed by 0. The transfer
// batches shown agree with the frame number modulo 3.
TEST_F(FrameCycle, FramePacingArithmetic) {
    EXPECT_EQ(FramePacing::slot(0, 2), 0u);
    EXPECT_EQ(FramePacing::slot(3, 2), 1u);
    EXPECT_FALSE(FramePacing::mustWaitFence(1, 2));
    EXPECT_TRUE(FramePacing::mustWaitFence(2, 2));
    EXPECT_EQ(FramePacing::nextDeferredIndex(0, 2), 1);
    EXPECT_EQ(FramePacing::nextDeferredIndex(2, 2), 0);
    EXPECT_EQ(FramePacing::transferBatch(3, 2), 0u);
    EXPECT_EQ(FramePacing::transferBatch(4, 2), 1u);
}

// Objects released while frame 1 is recorded may be in use until that frame has finished on the
// device. Frame 4 starts after the wait for frame 2, so by then block 0 can be emptied.
TEST_F(FrameCycle, ReleasedObjectsAreDestroyedWhenTheirBlockComesRound) {
    startContext(nullptr, 2);
    CountedObject::destroyed = 0;
    // Frame 0 and 1 release one object each: both go to block 0.
    for (int f = 0; f < 2; ++f) {
        vk->beginFrame();
        // The index stands still for the first two frames, since no slot has been waited for yet.
        // That is why both objects land in the same block.
        EXPECT_EQ(vk->getDeferredIndex(), 0);
        // The block takes over the integer, and the destroy function frees it later.
        vk->deferDestroy(DeferredDestructionBlock::kTextures, new int(f), &CountedObject::destroy);
        vk->endFrame();
    }
    std::vector<int> destroyedAtBegin;
    for (int f = 2; f < 6; ++f) {
        vk->beginFrame();
        // Counted right after beginFrame, because the block is flushed there. Frames 2 and 3 flush
        // empty blocks and read 0, frame 4 destroys both objects, and frame 5 adds none.
        destroyedAtBegin.push_back(CountedObject::destroyed);
        vk->endFrame();
    }
    // Frame 2 flushes block 1, frame 3 block 2, frame 4 block 0 again.
    EXPECT_EQ(destroyedAtBegin, (std::vector<int>{0, 0, 2, 2}));
}

TEST_F(FrameCycle, TheHeadlessImageHoldsTheClearColour) {
    startContext(nullptr, 2, 64, 48);
    // Headless there is one image, although two frames are in flight.
    EXPECT_EQ(vk->getImageCount(), 1u);
    EXPECT_EQ(vk->getSwapchainExtent().width, 64u);
    // Three frames are one more than the slots, so the first slot has been used again when the
    // image is read.
    for (int i = 0; i < 3; ++i) clearFrame(0.1f, 0.2f, 0.3f);
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(vk->readLastFrame(rgba, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    // The first pixel, one in the middle and the last: indices 0, 1543 and 3071 of 3072. A clear
    // that covered part of the image would miss one of them.
    for (size_t i : {size_t(0), size_t(64 * 48 / 2 + 7), size_t(64 * 48 - 1)}) {
        // The tolerance is for rounding: 0.1 times 255 is 25.5, which may be stored as 25 or 26.
        // Alpha is exactly 1, so it is compared exactly.
        EXPECT_NEAR(rgba[i * 4 + 0], 26, 1);
        EXPECT_NEAR(rgba[i * 4 + 1], 51, 1);
        EXPECT_NEAR(rgba[i * 4 + 2], 77, 1);
        EXPECT_EQ(rgba[i * 4 + 3], 255);
    }
    const std::string path = testing::TempDir() + "vk_headless_clear.png";
    ASSERT_TRUE(vk->saveScreenshot(path.c_str()));
    std::vector<unsigned char> decoded;
    unsigned dw = 0, dh = 0;
    // The decoder answers 0 on success and gives four bytes per pixel by default, so the first
    // byte can be compared with the one read back.
    ASSERT_EQ(lodepng::decode(decoded, dw, dh, path), 0u);
    EXPECT_EQ(dw, 64u);
    EXPECT_EQ(decoded[0], rgba[0]);
    std::remove(path.c_str());
}

TEST_F(FrameCycle, EveryFrameStartsWithTheScreenCleared) {
    startContext(nullptr, 2, 16, 16, true);
    vk->setFrameClear(true);
    vk->setClearColour(0.0f, 0.0f, 1.0f, 1.0f);
    vk->beginFrame();
    // The pass on the screen image is already open before the test records anything, because the
    // frame's own clear opened it.
    EXPECT_EQ(vkCommands(vk->getCurrentContext())->getOpenPassTarget(), vk->getSwapchainFrameBuffer(0));
    vk->endFrame();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(vk->readLastFrame(rgba, w, h));
    // No clear is called in this frame, so the blue can only come from the colour set on the
    // context.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
}

TEST_F(FrameCycle, FrameCaptureKeepsEveryPresentedFrame) {
    startContext(nullptr, 2, 32, 32);
    vk->setFrameCapture(true);
    clearFrame(1.0f, 0.0f, 0.0f);
    clearFrame(0.0f, 1.0f, 0.0f);
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    // With capture on, the read must give the second frame, green, and not the red one before it.
    ASSERT_TRUE(vk->readLastFrame(rgba, w, h));
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    vk->setFrameCapture(false);
}

TEST_F(FrameCycle, DepthStencilIsSharedByTheSwapchainFrameBuffers) {
    startContext(nullptr, 2, 40, 30, true);
    ASSERT_NE(vk->getDepthStencilTexture(), nullptr);
    EXPECT_EQ(vk->getDepthStencilTexture()->getWidth(), 40);
    VKFrameBuffer* target = vk->getSwapchainFrameBuffer(0);
    ASSERT_NE(target, nullptr);
    // The colour image and the shared depth-stencil texture.
    EXPECT_EQ(target->getAttachmentCount(), 2u);
    vk->beginFrame();
    // The first argument selects what is cleared: 1 for colour, 2 for depth, 4 for stencil. Then
    // come the stencil value, red, green, blue, alpha and the depth.
    vk->getCurrentContext()->clear(1 | 2 | 4, 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    vk->getCurrentContext()->clear(2, 7, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f); // combined: stencil is reset too
    vk->endFrame();
    clearFrame(0, 0, 0);
}

TEST_F(FrameCycle, WithoutDepthTheFrameBuffersHaveOneAttachment) {
    startContext(nullptr, 2);
    EXPECT_EQ(vk->getDepthStencilTexture(), nullptr);
    EXPECT_EQ(vk->getSwapchainFrameBuffer(0)->getAttachmentCount(), 1u);
}

// Render passes are shared by what their attachments are, not by their size: a 16 by 16 and a 32
// by 8 target get the same one. Pipelines gain from this, because one built for the pass fits both
// targets.
TEST_F(FrameCycle, EqualFormatTargetsShareOneRenderPass) {
    startContext(nullptr, 2);
    VKTexture* a = vk->createTexture(16, 16, TextureFormat::RGBA8, 1, 1, TextureFlags::kRenderTarget);
    VKTexture* b = vk->createTexture(32, 8, TextureFormat::RGBA8, 1, 1, TextureFlags::kRenderTarget);
    FrameBufferAttachment first{a}, second{b};
    // The frame buffers are made owners of their textures, so the test releases the frame buffers
    // alone.
    VKFrameBuffer* fa = vk->createFrameBuffer(&first, 1, VKFrameBuffer::kOwnsAttachments);
    VKFrameBuffer* fb = vk->createFrameBuffer(&second, 1, VKFrameBuffer::kOwnsAttachments);
    EXPECT_EQ(fa->getRenderPass(), fb->getRenderPass());
    // The headless image is an RGBA8 image resting in the general layout too.
    EXPECT_EQ(fa->getRenderPass(), vk->getSwapchainFrameBuffer(0)->getRenderPass());
    EXPECT_EQ(vk->getRenderPassDescription(fa->getRenderPass()), fa->getDescription());
    // An unknown pass gives an empty description instead of a failure.
    EXPECT_TRUE(vk->getRenderPassDescription(VK_NULL_HANDLE).attachments.empty());
    // Taken after the RGBA8 targets exist, so the new half-float format accounts for the one pass
    // that is added.
    const size_t passes = vk->getRenderPassCount();
    VKTexture* c = vk->createTexture(8, 8, TextureFormat::RGBA16F, 1, 1, TextureFlags::kRenderTarget);
    FrameBufferAttachment third{c};
    VKFrameBuffer* fc = vk->createFrameBuffer(&third, 1, VKFrameBuffer::kOwnsAttachments);
    EXPECT_EQ(vk->getRenderPassCount(), passes + 1);
    vk->releaseFrameBuffer(fa);
    vk->releaseFrameBuffer(fb);
    vk->releaseFrameBuffer(fc);
    clearFrame(0, 0, 0);
}

TEST_F(FrameCycle, AClearThenADrawBeginOneRenderPass) {
    startContext(nullptr, 2, 64, 64);
    // Built after startContext, since it needs the device and the render pass of the screen image.
    TrianglePipeline triangle(vk->getDevice(), vk->getSwapchainFrameBuffer(0)->getRenderPass());
    vk->beginFrame();
    VKCommandContext* commands = vkCommands(vk->getCurrentContext());
    const uint64_t before = commands->getRenderPassBegins();
    // The clear opens the pass and both draws continue it, so three operations raise the count by
    // one. A second begin would mean that the clear had a pass of its own.
    vk->getCurrentContext()->clear(1, 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    triangle.draw(commands);
    triangle.draw(commands);
    EXPECT_EQ(commands->getRenderPassBegins(), before + 1);
    vk->endFrame();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(vk->readLastFrame(rgba, w, h));
    EXPECT_EQ(rgba[0], 255); // the triangle covers the clear
    EXPECT_EQ(rgba[2], 0);
}


TEST_F(FrameCycle, ClearsBeforeAnythingElseInAPassAreItsLoadOperations) {
    startContext(nullptr, 2, 64, 64, true);
    // The frame's clear (colour, and depth and stencil of the one depth-stencil texture), then a
    // clear of the colour alone: one pass that begins with both merged, the later colour winning.
    vk->setFrameClear(true);
    vk->setClearColour(0.0f, 0.0f, 1.0f, 1.0f);
    vk->beginFrame();
    GraphicContext* context = vk->getCurrentContext();
    VKCommandContext* commands = vkCommands(context);
    // The frame's clear is still waiting at this point: the bits stand for colour, depth and
    // stencil. They can be merged with later clears until the pass really begins.
    EXPECT_EQ(commands->getPendingPassClears(), 1u | 2u | (1u << 17));
    const uint64_t begins = commands->getRenderPassBegins();
    context->clear(1, 0, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(commands->getRenderPassBegins(), begins);
    // The same bits as before: the second clear replaced the waiting colour and left the depth and
    // stencil clears in place.
    EXPECT_EQ(commands->getPendingPassClears(), 1u | 2u | (1u << 17));
    vk->endFrame();
    EXPECT_EQ(firstPixelOfLastFrame(vk), kGreen);
    // A pass that only clears still clears when it ends.
    vk->setFrameClear(false);
    // Nothing is drawn in this frame, so the waiting clear would be lost if the end of the pass
    // did not carry it out.
    clearFrame(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(firstPixelOfLastFrame(vk), kRed);
}

TEST_F(FrameCycle, AfterADrawAClearIsACommandInsideThePass) {
    startContext(nullptr, 2, 64, 64);
    TrianglePipeline triangle(vk->getDevice(), vk->getSwapchainFrameBuffer(0)->getRenderPass());
    // The two orders must look different: clear then draw leaves the red triangle, draw then clear
    // leaves green.
    for (bool clearLast : {false, true}) {
        vk->beginFrame();
        GraphicContext* context = vk->getCurrentContext();
        VKCommandContext* commands = vkCommands(context);
        if (!clearLast) context->clear(1, 0, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        triangle.draw(commands);
        // The draw has to begin the pass for real, which uses up a waiting clear. In the second
        // round there was none, so the value is zero both times.
        EXPECT_EQ(commands->getPendingPassClears(), 0u);
        // Load operations run before the draws of a pass. If this clear became one, the triangle
        // would end up on top and the pixel would be red.
        if (clearLast) context->clear(1, 0, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        vk->endFrame();
        // The triangle covers the first pixel.
        EXPECT_EQ(firstPixelOfLastFrame(vk), clearLast ? kGreen : kRed) << clearLast;
    }
}

TEST_F(FrameCycle, SwitchingTargetsEndsAndBeginsRenderPasses) {
    startContext(nullptr, 2, 64, 64);
    VKTexture* texture = vk->createTexture(16, 16, TextureFormat::RGBA8, 1, 1, TextureFlags::kRenderTarget);
    FrameBufferAttachment attachment{texture};
    VKFrameBuffer* offscreen = vk->createFrameBuffer(&attachment, 1, VKFrameBuffer::kOwnsAttachments);
    vk->beginFrame();
    GraphicContext* context = vk->getCurrentContext();
    VKCommandContext* commands = vkCommands(context);
    const uint64_t before = commands->getRenderPassBegins();
    context->bindFrameBuffer(offscreen);
    EXPECT_EQ(context->getFrameBuffer(), offscreen);
    context->clear(1, 0, 1, 1, 1, 1, 1);
    // Binding null goes back to the screen image. The getter then answers null, not the frame
    // buffer of that image.
    context->bindFrameBuffer(nullptr);
    EXPECT_EQ(context->getFrameBuffer(), nullptr);
    context->clear(1, 0, 0, 0, 0, 1, 1);
    // One pass for each target, although nothing was drawn. The clear of the texture must not be
    // dropped when the target changes.
    EXPECT_EQ(commands->getRenderPassBegins(), before + 2);
    EXPECT_EQ(commands->getOpenPassTarget(), vk->getSwapchainFrameBuffer(0));
    vk->endFrame();
    vk->releaseFrameBuffer(offscreen);
    for (int i = 0; i < 3; ++i) clearFrame(0, 0, 0);
}

TEST_F(FrameCycle, TheViewportIsFlippedOnTheSwapchainImageOnly) {
    startContext(nullptr, 2, 64, 32);
    VKTexture* texture = vk->createTexture(16, 8, TextureFormat::RGBA8, 1, 1, TextureFlags::kRenderTarget);
    FrameBufferAttachment attachment{texture};
    VKFrameBuffer* offscreen = vk->createFrameBuffer(&attachment, 1, VKFrameBuffer::kOwnsAttachments);
    // Each pipeline is built from the render pass of the target it draws on.
    TrianglePipeline onScreen(vk->getDevice(), vk->getSwapchainFrameBuffer(0)->getRenderPass());
    TrianglePipeline offScreen(vk->getDevice(), offscreen->getRenderPass());
    vk->beginFrame();
    GraphicContext* context = vk->getCurrentContext();
    VKCommandContext* commands = vkCommands(context);
    onScreen.draw(commands);
    // The viewport starts at the bottom edge and has a negative height. A clip-space y of 1 then
    // lands on row 0 and a y of -1 on row 32, so up in clip space is up on the screen.
    EXPECT_EQ(commands->getRecordedViewport().y, 32.0f);
    EXPECT_EQ(commands->getRecordedViewport().height, -32.0f);
    context->bindFrameBuffer(offscreen);
    // Changing the target must record the viewport again, or this draw would keep the flipped one
    // of the 64 by 32 image.
    offScreen.draw(commands);
    EXPECT_EQ(commands->getRecordedViewport().y, 0.0f);
    EXPECT_EQ(commands->getRecordedViewport().height, 8.0f);
    vk->endFrame();
    vk->releaseFrameBuffer(offscreen);
    for (int i = 0; i < 3; ++i) clearFrame(0, 0, 0);
}

TEST_F(FrameCycle, StateIdsResetAtFrameStartAndUnchangedIdsKeepTheKeyClean) {
    startContext(nullptr, 2);
    vk->beginFrame();
    GraphicContext* context = vk->getCurrentContext();
    // A reference into the command context, so it shows later changes without being fetched again.
    PipelineStateKey& key = vkCommands(context)->getKey();
    context->setBlendStateId(3);
    context->setDepthStateId(1);
    vkCommands(context)->setPolygonMode(1);
    // Computing the hash also clears the dirty mark, which the next check relies on.
    const uint32_t hash = key.getHash();
    // Setting the value that is already there must not mark the key as changed, otherwise a
    // repeated state would cost a new hash.
    context->setBlendStateId(3);
    EXPECT_EQ(key.dirty, 0);
    EXPECT_EQ(key.getHash(), hash);
    context->setBlendStateId(4);
    EXPECT_EQ(key.dirty, 1);
    vk->endFrame();
    // Each of the two frames in flight has its own context. This frame uses the second, so one
    // more is needed to get back to the one whose state was changed.
    vk->beginFrame();
    context = vk->getCurrentContext();
    vk->endFrame();
    vk->beginFrame(); // the first context again
    PipelineStateKey& again = vkCommands(vk->getCurrentContext())->getKey();
    // The ids were 4 and 1 and the polygon mode 1 when this context was last used. Finding 255 and
    // 0 shows that the start of the frame resets them.
    EXPECT_EQ(again.blendStateId, 255);
    EXPECT_EQ(again.depthStateId, 255);
    EXPECT_EQ(again.polygonMode, 0);
    EXPECT_EQ(again.targetIsSwapchain, 1);
    vk->endFrame();
}

TEST_F(FrameCycle, ScissorOfZeroIsTheViewport) {
    startContext(nullptr, 2, 100, 50);
    vk->beginFrame();
    VKCommandContext* commands = vkCommands(vk->getCurrentContext());
    // At the start of a frame the viewport covers the whole target.
    EXPECT_EQ(commands->getViewport().width, 100);
    commands->setViewport(10, 5, 20, 10);
    commands->setScissor(1, 2, 3, 4);
    EXPECT_EQ(commands->getScissor().width, 3);
    // A scissor of zero size does not cut everything away. It stands for the viewport, here the
    // rectangle at 10, 5 of size 20 by 10.
    commands->setScissor(0, 0, 0, 0);
    EXPECT_TRUE(commands->getScissor() == commands->getViewport());
    vk->endFrame();
}

TEST_F(FrameCycle, FormatSupportTableAndUnusableFormats) {
    startContext(nullptr, 2);
    EXPECT_TRUE(vk->isFormatSupported(TextureFormat::RGBA8, 0));
    // The four usages select the four columns of the support table, so these formats must be
    // refused in each of them.
    for (uint8_t f : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(TextureFormat::Invalid)})
        for (uint32_t usage : {0u, 1u, 1u << 18, (1u << 18) | 1u}) EXPECT_FALSE(vk->isFormatSupported(f, usage));
    // Vulkan does not require devices to support three-byte colour, so the checks below run only
    // where it is missing.
    if (!vk->isFormatSupported(TextureFormat::RGB8, 0)) {
        // A format the device cannot sample gives an invalid texture, never an invalid image.
        VKTexture* rgb = vk->createTexture(4, 4, TextureFormat::RGB8, 1, 1, 0);
        EXPECT_EQ(rgb->getFormat(), TextureFormat::Invalid);
        EXPECT_EQ(rgb->getImage(), VK_NULL_HANDLE);
        FrameBufferAttachment attachment{rgb};
        // The object is still created and has to be released, but its Vulkan handle is null.
        VKFrameBuffer* frameBuffer = vk->createFrameBuffer(&attachment, 1, VKFrameBuffer::kOwnsAttachments);
        EXPECT_EQ(frameBuffer->getFramebuffer(), VK_NULL_HANDLE);
        vk->beginFrame();
        GraphicContext* context = vk->getCurrentContext();
        context->bindFrameBuffer(frameBuffer);
        context->clear(1, 0, 1, 1, 1, 1, 1); // skipped: no framebuffer
        // This answer is what tells a draw to record nothing, so an unusable target costs the
        // drawing and not the program.
        EXPECT_FALSE(vkCommands(context)->beginRenderPassIfNeeded());
        vk->endFrame();
        vk->releaseFrameBuffer(frameBuffer);
    }
    EXPECT_EQ(vk->getVertexBufferAlignment(0), 4u);
    EXPECT_EQ(vk->getIndexBufferAlignment(0), 4u);
    // Kind 1 follows the device's limit for storage buffers, which differs between devices, so it
    // is compared with the limit and not with a number.
    EXPECT_EQ(vk->getVertexBufferAlignment(1), vk->getLimits().minStorageBufferOffsetAlignment);
    EXPECT_GE(vk->getConstantBufferAlignment(3), vk->getConstantBufferAlignment(0));
}

TEST_F(FrameCycle, TransferCommandBufferIsUsableFromAnotherThread) {
    startContext(nullptr, 2);
    VKTexture* texture = nullptr;
    // The lambda writes to the local variable by reference, so the thread must be joined before
    // the pointer is read.
    std::thread loader([&] { texture = vk->createTexture(8, 8, TextureFormat::RGBA8, 1, 1, 0); });
    loader.join();
    ASSERT_NE(texture, nullptr);
    // A new texture is already recorded as being in the general layout, although the drawing
    // thread has not yet run a frame.
    EXPECT_EQ(texture->getLayout(), VK_IMAGE_LAYOUT_GENERAL);
    clearFrame(0, 0, 0);
    vk->releaseTexture(texture);
    // With two frames in flight a block comes round again at frame 4. The texture is released
    // after frame 0, so the fourth of these frames reaches it.
    for (int i = 0; i < 4; ++i) clearFrame(0, 0, 0);
    EXPECT_GE(vk->getStats().deferredDestroyed, 1u);
}

TEST_F(FrameCycle, GpuTimestampsAdvance) {
    startContext(nullptr, 2);
    // The pointer is kept because the context is no longer current after endFrame, while the
    // timestamps are read through it then.
    GraphicContext* context = vk->beginFrame()->context;
    vk->endFrame();
    const uint64_t first = vk->readGpuTimestamp(context);
    const uint64_t second = vk->readGpuTimestamp(context);
    // Two reads in a row must differ, so a constant or a failed query that gives zero twice does
    // not pass.
    EXPECT_GT(second, first);
}

// A label is opened and closed around a clear within one frame. There is no result to compare: the
// frame has to complete with the labels in it.
TEST_F(FrameCycle, DebugLabelsAreHarmless) {
    startContext(nullptr, 2);
    vk->beginFrame();
    vk->beginDebugLabel(vk->getCurrentContext(), "Label");
    vk->getCurrentContext()->clear(1, 0, 0, 0, 0, 1, 1);
    vk->endDebugLabel(vk->getCurrentContext());
    vk->endFrame();
}

TEST_F(FrameCycle, ValidationMessagesAreCounted) {
    startContext(nullptr, 2);
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = 0; // invalid on purpose
    info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    // The result is ignored, because a driver may refuse the size or create the buffer all the
    // same.
    vkCreateBuffer(vk->getDevice(), &info, nullptr, &buffer);
    // At least one, since a single bad call may produce several messages.
    EXPECT_GE(VKGraphicContext::getValidationErrorCount(), 1u);
    if (buffer) vkDestroyBuffer(vk->getDevice(), buffer, nullptr);
    // The count is static and outlives the context, so the error made on purpose is removed before
    // other tests look at it.
    VKGraphicContext::resetValidationCounts();
}

// The statement of a death test runs in a child process, so the changed environment does not reach
// the other tests. Several messages are accepted because the missing driver may show up when the
// instance is created or when devices are listed.
TEST(VulkanContextDeathTest, NoDriverIsAFatalMessageNotACrash) {
    // The fatal message is printed on standard output: send it where the death test reads.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            setenv("VK_DRIVER_FILES", "/nonexistent/no_such_icd.json", 1);
            VKGraphicContext::get()->init(nullptr, 0);
        },
        "FATAL ASSERT.*(VK_ERROR_INCOMPATIBLE_DRIVER|VK_ERROR_INITIALIZATION_FAILED|No Vulkan device)");
}

TEST(VulkanContext, ShutdownAndInitAgain) {
    // Set before init, and replacing any value already there, so both rounds run under the same
    // setting.
    setenv("GULPER_VALIDATION", "1", 1);
    VKGraphicContext* vk = VKGraphicContext::get();
    // The second round finds whatever the first shutdown left behind, such as a handle or a
    // counter that was not reset.
    for (int round = 0; round < 2; ++round) {
        vk->init(nullptr, 0);
        vk->beginFrame();
        vk->endFrame();
        // Called straight after a frame was submitted, so shutdown has to cope with work that may
        // still be running.
        vk->shutdown();
        EXPECT_FALSE(vk->isInitialised());
    }
    // Read after the last shutdown, so errors reported during destruction count as well.
    EXPECT_EQ(VKGraphicContext::getValidationErrorCount(), 0u);
}
