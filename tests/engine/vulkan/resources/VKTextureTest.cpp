// Vulkan textures with validation on: uploads through staging, mip chains generated on the GPU,
// sampling in a test-local pipeline into an offscreen target, cube views, RGB8 data, samplers,
// the maximum texture size and in-place rebuilds.

#include "engine/graphics/FrameBuffer.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureGraphic.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/graphics/TextureMgr.h"
#include "engine/vulkan/VKBuffers.h"
#include "engine/vulkan/VKTexture.h"
#include "tests/engine/graphics/TextureTestFiles.h"
#include "tests/engine/vulkan/VulkanTestSupport.h"
#include "tests/engine/vulkan/resources/TextureShaders.h"
#include "tests/engine/vulkan/resources/VKReadback.h"

#include <cstring>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Nearest filtering and mip selection, clamped to the edge.
constexpr uint32_t kNearestClamp = 0x8 | 0x20 | 0x100 | 0x400 | 0x1000;

// Creates textures through the engine, runs a frame so that their uploads execute, and then checks
// the pixels, either copied straight from the image or sampled by a draw. For the draw the fixture
// owns a small pipeline outside the engine: drawSampled has buildPipeline make it for the target's
// size, points its descriptor set at the texture and reads the target back. The Vulkan handles are
// members, so that the next build or TearDown can destroy them. Pixel data passed to the loader is
// kept in the fixture as well.
class VKTextures : public VulkanTest {
protected:
    void SetUp() override { startContext(); }
    // The pipeline objects belong to the device, so they must be gone before the base class shuts
    // it down.
    void TearDown() override {
        destroyPipeline();
        VulkanTest::TearDown();
    }
    // Uploads recorded since the last frame run here and have finished on return. startContext
    // sets two frames in flight, and tests run two of these after destroying a texture, so that
    // both have come round before shutdown.
    void runFrame() {
        vk->beginFrame();
        vk->endFrame();
        vkDeviceWaitIdle(vk->getDevice());
    }
    // Pixels of one mip level (the data owns them until it is released).
    TextureData* pixels(uint16_t w, uint16_t h, const std::vector<uint8_t>& rgba) {
        // The loader is given a pointer into this stored copy, not into the caller's vector, which
        // may be a temporary.
        m_pixels.push_back(rgba);
        return getTextureLoader()->createFromPixels(m_pixels.back().data(), w, h, 6, 1);
    }

    // Draws a full-screen triangle sampling texture at lod into a size x size RGBA8 target; returns
    // the target's pixels.
    std::vector<uint8_t> drawSampled(VKTexture* texture, uint32_t size, float lod) {
        VkDevice device = vk->getDevice();
        VKTexture target(TextureDesc::make2DAttachment(uint16_t(size), uint16_t(size), 6, 1, true));
        runFrame(); // the target reaches its resting layout
        // Built again for each draw because the viewport is fixed inside the pipeline and size may
        // differ between calls.
        buildPipeline(size);
        VkFramebufferCreateInfo fbInfo{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
        VkImageView view = target.getAttachmentView(0, 0);
        fbInfo.renderPass = m_renderPass;
        fbInfo.attachmentCount = 1;
        fbInfo.pAttachments = &view;
        fbInfo.width = fbInfo.height = size;
        fbInfo.layers = 1;
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        vkCreateFramebuffer(device, &fbInfo, nullptr, &framebuffer);

        // GENERAL is the layout the texture rests in after its upload, so the draw needs no layout
        // change.
        VkDescriptorImageInfo imageInfo{texture->getSampler(), texture->getDefaultView(), VK_IMAGE_LAYOUT_GENERAL};
        VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        write.dstSet = m_set;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.pImageInfo = &imageInfo;
        // The set has just been allocated by buildPipeline and no command buffer uses it yet, so
        // it may be written. It has to be written before the recording below binds it.
        vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);

        // Four bytes per pixel: a 4 x 4 target gives 64 bytes. Recording, submission and the wait
        // happen inside readBack, so what the lambda refers to stays alive long enough.
        std::vector<uint8_t> out = readBack(vk, VkDeviceSize(size) * size * 4, [&](VkCommandBuffer cb, VkBuffer host) {
            // The target is cleared to zero, alpha included, so an alpha of 255 in the result
            // shows that the triangle covered that pixel.
            VkClearValue clear{};
            VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
            begin.renderPass = m_renderPass;
            begin.framebuffer = framebuffer;
            begin.renderArea.extent = {size, size};
            begin.clearValueCount = 1;
            begin.pClearValues = &clear;
            vkCmdBeginRenderPass(cb, &begin, VK_SUBPASS_CONTENTS_INLINE);
            vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipeline);
            vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, m_layout, 0, 1, &m_set, 0, nullptr);
            // Width, height and lod, in the order the fragment shader receives them: 12 bytes, the
            // size of the push constant range in buildPipeline.
            const float params[3] = {float(size), float(size), lod};
            vkCmdPushConstants(cb, m_layout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof params, params);
            // No vertex buffer is bound; the vertex shader has to produce the three corners
            // itself.
            vkCmdDraw(cb, 3, 1, 0, 0);
            vkCmdEndRenderPass(cb);
            // Row length and image height stay zero, which means tightly packed rows: pixel (x, y)
            // lands at byte (y * size + x) * 4.
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {size, size, 1};
            // Recorded after the render pass has ended, since Vulkan does not allow this copy
            // inside one.
            vkCmdCopyImageToBuffer(cb, target.getImage(), VK_IMAGE_LAYOUT_GENERAL, host, 1, &region);
        });
        // The GPU has finished with the framebuffer, as readBack waited for its commands.
        vkDestroyFramebuffer(device, framebuffer, nullptr);
        return out;
    }

    // Fills the fixture's handles in the order they depend on each other: render pass, set layout,
    // pipeline layout, pool and set, then the pipeline. Objects from an earlier call are destroyed
    // first, so repeated draws in one test do not pile up.
    void buildPipeline(uint32_t size) {
        destroyPipeline();
        VkDevice device = vk->getDevice();
        VkAttachmentDescription colour{};
        colour.format = VK_FORMAT_R8G8B8A8_UNORM;
        colour.samples = VK_SAMPLE_COUNT_1_BIT;
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // With GENERAL at both ends the render pass changes no layout, so the image must already
        // be in GENERAL. That is why drawSampled runs a frame after creating the target.
        colour.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
        colour.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
        VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_GENERAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &reference;
        // The pixels are copied out right after the pass. This dependency makes the colour writes
        // finish and become visible to the transfer stage; without it the copy could read old
        // contents.
        VkSubpassDependency after{};
        after.srcSubpass = 0;
        after.dstSubpass = VK_SUBPASS_EXTERNAL;
        after.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        after.dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
        after.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        after.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        VkRenderPassCreateInfo rpInfo{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
        rpInfo.attachmentCount = 1;
        rpInfo.pAttachments = &colour;
        rpInfo.subpassCount = 1;
        rpInfo.pSubpasses = &subpass;
        rpInfo.dependencyCount = 1;
        rpInfo.pDependencies = &after;
        vkCreateRenderPass(device, &rpInfo, nullptr, &m_renderPass);

        // Binding 0 with one sampler is what drawSampled writes: its descriptor write leaves the
        // binding at zero.
        VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                                             VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
        VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        setInfo.bindingCount = 1;
        setInfo.pBindings = &binding;
        vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &m_setLayout);
        // Twelve bytes hold the three floats that drawSampled pushes.
        VkPushConstantRange range{VK_SHADER_STAGE_FRAGMENT_BIT, 0, 12};
        VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        layoutInfo.setLayoutCount = 1;
        layoutInfo.pSetLayouts = &m_setLayout;
        layoutInfo.pushConstantRangeCount = 1;
        layoutInfo.pPushConstantRanges = &range;
        vkCreatePipelineLayout(device, &layoutInfo, nullptr, &m_layout);
        // Room for a single set with a single sampler is enough, because each build makes a new
        // pool and takes one set from it.
        VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
        VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        poolInfo.maxSets = 1;
        poolInfo.poolSizeCount = 1;
        poolInfo.pPoolSizes = &poolSize;
        vkCreateDescriptorPool(device, &poolInfo, nullptr, &m_pool);
        VkDescriptorSetAllocateInfo allocInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        allocInfo.descriptorPool = m_pool;
        allocInfo.descriptorSetCount = 1;
        allocInfo.pSetLayouts = &m_setLayout;
        vkAllocateDescriptorSets(device, &allocInfo, &m_set);

        VkShaderModule modules[2] = {};
        // Vulkan wants the code size in bytes. sizeof gives that as long as the shaders are
        // arrays; on a pointer it would give the pointer's size.
        const std::pair<const uint32_t*, size_t> code[2] = {{kFullscreenVert, sizeof kFullscreenVert},
                                                            {kSampleFrag, sizeof kSampleFrag}};
        VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                     {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
        for (int i = 0; i < 2; ++i) {
            VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
            moduleInfo.codeSize = code[i].second;
            moduleInfo.pCode = code[i].first;
            vkCreateShaderModule(device, &moduleInfo, nullptr, &modules[i]);
            // The order follows the code array: index 0 is the vertex shader, index 1 the fragment
            // shader.
            stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
            stages[i].module = modules[i];
            stages[i].pName = "main";
        }
        // Left empty, with no bindings or attributes, to match a draw without vertex buffers.
        VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
        VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
        assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        // No dynamic state is declared, so this rectangle is part of the pipeline and fits one
        // target size. The height is positive, so the picture is not flipped as it is for the
        // swapchain.
        VkViewport viewport{0, 0, float(size), float(size), 0, 1};
        VkRect2D scissor{{0, 0}, {size, size}};
        VkPipelineViewportStateCreateInfo viewportState{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
        viewportState.viewportCount = 1;
        viewportState.pViewports = &viewport;
        viewportState.scissorCount = 1;
        viewportState.pScissors = &scissor;
        VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
        raster.polygonMode = VK_POLYGON_MODE_FILL;
        // Without culling the winding of the shader's triangle does not matter.
        raster.cullMode = VK_CULL_MODE_NONE;
        raster.lineWidth = 1.0f;
        VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
        multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineColorBlendAttachmentState blendAttachment{};
        // The mask enables the four channels; left at zero, nothing would be written. Blending
        // itself stays off.
        blendAttachment.colorWriteMask = 0xF;
        VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
        blend.attachmentCount = 1;
        blend.pAttachments = &blendAttachment;
        VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &vertexInput;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewportState;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        // No depth-stencil state is set, which is allowed because the subpass has no depth
        // attachment.
        info.pColorBlendState = &blend;
        info.layout = m_layout;
        info.renderPass = m_renderPass;
        vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipeline);
        // A finished pipeline no longer needs its shader modules.
        for (VkShaderModule module : modules) vkDestroyShaderModule(device, module, nullptr);
    }

    // Called by buildPipeline and again by TearDown, so it has to work with nothing built and when
    // called twice. Null handles are skipped, and handles are set back to null once destroyed.
    void destroyPipeline() {
        // After a failed set-up there may be no context or no device, and then nothing can have
        // been built.
        if (!vk || !vk->getDevice()) return;
        VkDevice device = vk->getDevice();
        if (m_pipeline) vkDestroyPipeline(device, m_pipeline, nullptr);
        // Destroying the pool also frees m_set, which therefore has no call of its own.
        if (m_pool) vkDestroyDescriptorPool(device, m_pool, nullptr);
        if (m_layout) vkDestroyPipelineLayout(device, m_layout, nullptr);
        if (m_setLayout) vkDestroyDescriptorSetLayout(device, m_setLayout, nullptr);
        if (m_renderPass) vkDestroyRenderPass(device, m_renderPass, nullptr);
        m_pipeline = VK_NULL_HANDLE;
        m_pool = VK_NULL_HANDLE;
        m_layout = VK_NULL_HANDLE;
        m_setLayout = VK_NULL_HANDLE;
        m_renderPass = VK_NULL_HANDLE;
    }

    // Keeps the source pixels alive for the loader. When the outer vector grows, the inner ones
    // are moved and keep their memory, so pointers given out earlier stay valid.
    std::vector<std::vector<uint8_t>> m_pixels;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkDescriptorSetLayout m_setLayout = VK_NULL_HANDLE;
    VkPipelineLayout m_layout = VK_NULL_HANDLE;
    VkDescriptorPool m_pool = VK_NULL_HANDLE;
    VkDescriptorSet m_set = VK_NULL_HANDLE;
    VkPipeline m_pipeline = VK_NULL_HANDLE;
};

// Two by two RGBA pixels, opaque: white and black in the first row, black and white in the second.
const std::vector<uint8_t> kChecker = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};

} // namespace

TEST_F(VKTextures, CheckerIsUploadedMipmappedAndSampled) {
    TextureData* data = pixels(2, 2, kChecker);
    // 0x4000 asks for generated mips; a 2 x 2 image has two levels, 2 x 2 and 1 x 1.
    Texture* texture = createTextureFromData(*data, kNearestClamp | 0x4000);
    // The source is released before the frame that runs the upload, so the texture must not depend
    // on it after creation.
    getTextureLoader()->releaseData(data);
    auto* vkTexture = static_cast<VKTexture*>(texture);
    ASSERT_EQ(texture->getFormat(), 6);
    EXPECT_EQ(texture->getMipCount(), 2);
    texture->setName("checker.png");
    runFrame(); // the upload runs and the chain is generated at the frame start
    EXPECT_EQ(vkTexture->getLayout(), VK_IMAGE_LAYOUT_GENERAL);

    const std::vector<uint8_t> level0 = drawSampled(vkTexture, 4, 0.0f);
    ASSERT_EQ(level0.size(), 64u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Each texel covers 2 x 2 target pixels. Pixel (3, 0) falls in texel (1, 0): 1 ^ 0 is
            // 1, black. Pixel (3, 3) falls in (1, 1): 1 ^ 1 is 0, white.
            const uint8_t expected = ((x / 2) ^ (y / 2)) ? 0 : 255;
            EXPECT_EQ(level0[(y * 4 + x) * 4], expected) << x << "," << y;
            EXPECT_EQ(level0[(y * 4 + x) * 4 + 3], 255) << x << "," << y;
        }
    // Level 1 is the average of the four texels.
    const std::vector<uint8_t> level1 = drawSampled(vkTexture, 4, 1.0f);
    ASSERT_EQ(level1.size(), 64u);
    for (uint32_t i = 0; i < 16; ++i) {
        // (255 + 0 + 0 + 255) / 4 is 127.5, and the tolerance leaves room for how the device
        // rounds it.
        EXPECT_NEAR(level1[i * 4], 127, 2) << i;
        EXPECT_EQ(level1[i * 4 + 3], 255) << i;
    }
    destroyTexture(texture);
    runFrame();
    runFrame();
}

TEST_F(VKTextures, MipChainsCubesAndRgb8) {
    // 256 x 64 with generated mips: nine levels.
    TextureData* wide = pixels(256, 64, std::vector<uint8_t>(256 * 64 * 4, 0x80));
    Texture* chain = createTextureFromData(*wide, 0x4000);
    // The longer side decides: 256 halves to 1 in eight steps, which gives nine levels. The
    // shorter side reaches 1 at level 6 and stays there.
    EXPECT_EQ(chain->getMipCount(), 9);
    getTextureLoader()->releaseData(wide);

    // A six-face file becomes a cube with a six-layer cube view (validation checks the view).
    std::vector<uint8_t> cubeFile = makePvr(4, 4, pvrChannels("rgba", 8, 8, 8, 8), 6, 1, 1);
    TextureData* cubeData = getTextureLoader()->loadFromMemory(cubeFile.data(), uint32_t(cubeFile.size()), "pvr", false);
    ASSERT_NE(cubeData, nullptr);
    // The flag is set by hand and has to be in place before the texture is created from the data.
    cubeData->cube = 1;
    Texture* cube = createTextureFromData(*cubeData, 0);
    getTextureLoader()->releaseData(cubeData);
    EXPECT_EQ(cube->getKind(), 3);
    EXPECT_EQ(cube->getFormat(), 6);
    EXPECT_NE(static_cast<VKTexture*>(cube)->getDefaultView(), VkImageView(VK_NULL_HANDLE));

    // RGB8 content arrives as RGBA8 and makes a valid texture.
    std::vector<uint8_t> rgbFile = makePvr(2, 2, pvrChannels("rgb", 8, 8, 8), 1, 1, 1, 0, 3);
    TextureData* rgbData = getTextureLoader()->loadFromMemory(rgbFile.data(), uint32_t(rgbFile.size()), "pvr", false);
    ASSERT_NE(rgbData, nullptr);
    Texture* rgb = createTextureFromData(*rgbData, 0);
    getTextureLoader()->releaseData(rgbData);
    EXPECT_EQ(rgb->getFormat(), 6);
    EXPECT_EQ(rgb->getLayerCount(), 1);
    // The three uploads run in one frame, while their textures are still alive.
    runFrame();
    destroyTexture(chain);
    destroyTexture(cube);
    destroyTexture(rgb);
    runFrame();
    runFrame();
}

TEST_F(VKTextures, SamplersMaximumSizeAndRebuilds) {
    TextureData* data = pixels(2, 2, kChecker);
    Texture* texture = createTextureFromData(*data, kNearestClamp);
    auto* vkTexture = static_cast<VKTexture*>(texture);
    const VkSampler first = vkTexture->getSampler();
    // Asking again without a change in between must return the same sampler.
    EXPECT_EQ(vkTexture->getSampler(), first);
    texture->setMipRange(0, 0);
    const VkSampler second = vkTexture->getSampler();
    EXPECT_NE(second, VkSampler(VK_NULL_HANDLE));
    // Drops one of the filter bits of kNearestClamp, after which a usable sampler must still be
    // returned.
    texture->setFlags(texture->getFlags() & ~0x100u);
    EXPECT_NE(vkTexture->getSampler(), VkSampler(VK_NULL_HANDLE));

    // Rebuilt in place from other pixels: same object, new image.
    const VkImage before = vkTexture->getImage();
    TextureData* bigger = pixels(4, 4, std::vector<uint8_t>(64, 0x20));
    reinitTexture(texture, *bigger, kNearestClamp);
    EXPECT_EQ(texture->getWidth(), 4);
    // The new handle is not compared with the old one: a driver may reuse the value of a destroyed
    // image, so equal handles would prove nothing.
    EXPECT_NE(vkTexture->getImage(), VkImage(VK_NULL_HANDLE));
    (void)before;
    getTextureLoader()->releaseData(bigger);
    getTextureLoader()->releaseData(data);
    runFrame();

    // Top levels are dropped while the texture is larger than the maximum size.
    GraphicsSettings settings = getGraphicsSettings();
    // Works on a copy of the current settings, so the other values stay as they are. The base
    // TearDown puts the defaults back, and the limit does not reach later tests.
    settings.maxTextureSize = 2;
    configureGraphics(settings);
    TextureData levels;
    // Three levels back to back: 256 + 64 + 16 = 336 bytes, so level 1 starts at 256 and level 2
    // at 320.
    std::vector<uint8_t> bytes(8 * 8 * 4 + 4 * 4 * 4 + 2 * 2 * 4, 0x33);
    levels.width = levels.height = 8;
    levels.depth = 1;
    levels.mipCount = 3;
    levels.layer(0).data[0] = bytes.data();
    levels.layer(0).data[1] = bytes.data() + 256;
    levels.layer(0).data[2] = bytes.data() + 320;
    Texture* reduced = createTextureFromData(levels, 0);
    // 8 and 4 are both above the limit of 2, so two levels are dropped. The one left has 2 x 2
    // pixels of 4 bytes, hence 16 bytes of staging.
    EXPECT_EQ(reduced->getWidth(), 2);
    EXPECT_EQ(reduced->getMipCount(), 1);
    EXPECT_EQ(static_cast<VKTexture*>(reduced)->getStagingSize(), 16u);
    runFrame();
    destroyTexture(texture);
    destroyTexture(reduced);
    runFrame();
    runFrame();
}

TEST_F(VKTextures, BlockCompressedLevelSizes) {
    if (!vk->isFormatSupported(32, 0)) GTEST_SKIP() << "BC1 is not supported by this device";
    // 8 x 8 BC1 with four levels whose sizes are left to the format: 32, 8, 8 and 8 bytes.
    std::vector<uint8_t> blocks(56, 0);
    TextureData data;
    data.width = data.height = 8;
    data.depth = 1;
    data.format = 32;
    data.mipCount = 4;
    // BC1 stores 4 x 4 pixels in 8 bytes. 8 x 8 is four blocks, 32 bytes; 4 x 4 is one, and 2 x 2
    // and 1 x 1 still take a whole block. The starts are therefore 0, 32, 40 and 48.
    const uint32_t offsets[4] = {0, 32, 40, 48};
    for (int i = 0; i < 4; ++i) data.layer(0).data[i] = blocks.data() + offsets[i];
    Texture* texture = createTextureFromData(data, 0);
    ASSERT_EQ(texture->getFormat(), 32);
    EXPECT_EQ(texture->getMipCount(), 4);
    EXPECT_EQ(static_cast<VKTexture*>(texture)->getBlockAlignment(), 8);
    // 32 + 8 + 8 + 8 bytes, with no padding between the levels.
    EXPECT_EQ(static_cast<VKTexture*>(texture)->getStagingSize(), 56u);
    runFrame();
    destroyTexture(texture);
    runFrame();
    runFrame();
}

TEST_F(VKTextures, AFailedLoadShowsTheFilledPlaceholder) {
    MemoryFileMgr files;
    TexResourceMgr mgr;
    mgr.setFlags(0);
    // Sends the static getTexture to the local manager for the one load below.
    TexResH::s_customResMgr = &mgr;
    testing::internal::CaptureStdout();
    Texture* texture = TexResourceMgr::getTexture("ui/none.png");
    const std::string out = testing::internal::GetCapturedStdout();
    // Cleared before the first assertion: a failing ASSERT leaves the function, and the static
    // would then point to a destroyed manager.
    TexResH::s_customResMgr = nullptr;
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(out.find("\"ui/none.png\""), std::string::npos) << out;
    // A failed load is told by the state, not by a null pointer, so callers still get something
    // they can draw.
    EXPECT_EQ(texture->getState(), kResourceStateFailed);
    runFrame();
    auto* vkTexture = static_cast<VKTexture*>(texture);
    // The placeholder is read as 16 x 16 pixels of 4 bytes, 1024 in total.
    const std::vector<uint8_t> image = readBack(vk, 16 * 16 * 4, [&](VkCommandBuffer cb, VkBuffer host) {
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {16, 16, 1};
        vkCmdCopyImageToBuffer(cb, vkTexture->getImage(), VK_IMAGE_LAYOUT_GENERAL, host, 1, &region);
    });
    ASSERT_EQ(image.size(), 1024u);
    for (uint32_t p = 0; p < 256; ++p) {
        uint32_t pixel;
        // Copied into an integer so that the four channels are compared with the colour constant
        // at once.
        std::memcpy(&pixel, image.data() + 4 * p, 4);
        ASSERT_EQ(pixel, TexResourceMgr::kPlaceholderColour) << p;
    }
    // The texture is let go while its manager, a local of this test, still exists.
    Resource::release(texture);
    Resource::unuse(texture);
    runFrame();
    runFrame();
}

TEST_F(VKTextures, FrameBuffersFromTextures) {
    // Devices differ in the depth formats they can attach, so 49 is taken where 48 is not
    // supported.
    const uint8_t depthFormat = vk->isFormatSupported(48, 0x8000) ? 48 : 49;
    Texture* textures[2] = {createRenderTexture(100, 50, 6, 0x8000), createRenderTexture(100, 50, depthFormat, 0)};
    EXPECT_EQ(textures[1]->getFlags() & 0x8000u, 0x8000u); // depth formats are attachments
    FrameBuffer* frameBuffer = createFrameBuffer(textures, 2, true);
    ASSERT_NE(frameBuffer, nullptr);
    // Of the two textures the depth one does not count as a colour.
    EXPECT_EQ(frameBuffer->getColourCount(), 1);
    EXPECT_EQ(frameBuffer->getWidth(), 100);
    EXPECT_EQ(frameBuffer->getHeight(), 50);
    EXPECT_EQ(frameBuffer->getDepth().texture, textures[1]);
    // The same texture serves as depth and stencil, since its format holds both.
    EXPECT_EQ(frameBuffer->getStencil().texture, textures[1]);
    Texture* tooMany[11] = {};
    // A refusal shows in two ways, a null result and a printed message, so the output is captured
    // for this call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(createFrameBuffer(tooMany, 11, false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
    // Null must be accepted and do nothing.
    destroyFrameBuffer(nullptr);
    runFrame();
    destroyFrameBuffer(frameBuffer);
    runFrame();
    runFrame();
}

TEST_F(VKTextures, TextureGraphicPaintsIntoItsTarget) {
    Texture* colour = createRenderTexture(4, 4, 6, 0x8000);
    auto* vkColour = static_cast<VKTexture*>(colour);
    {
        // The inner block ends the life of the graphic before the last two frames run. The
        // readback has to happen inside it, while the target still exists.
        TextureGraphic graphic(createFrameBuffer(&colour, 1, true));
        // Projections read back as they were set, while they are stored mirrored.
        Matrix44 p = Matrix44::makeOrtho(0, 10, 20, 0, -1, 1);
        graphic.setProjection(p);
        // Element 5 is the scale along y, the one whose sign a vertical mirror changes.
        EXPECT_EQ(graphic.getProjection()[5], p[5]);
        // The graphic paints through the current context, so a frame is opened before beginPaint.
        vk->beginFrame();
        GraphicContext* context = getCurrentGraphicContext();
        graphic.beginPaint();
        EXPECT_EQ(context->getFrameBuffer(), graphic.getTarget());
        graphic.clear(Color4{1.0f, 0.0f, 0.0f, 1.0f}, 1, false, false);
        // Clearing must leave the graphic's target bound, or later drawing would go elsewhere.
        EXPECT_EQ(context->getFrameBuffer(), graphic.getTarget());
        graphic.endPaint();
        // No frame buffer was bound before beginPaint, and endPaint must bring that state back.
        EXPECT_EQ(context->getFrameBuffer(), nullptr);
        // The projection saved at the start is stored back as it was read, without the mirror.
        EXPECT_EQ(graphic.getProjection()[5], -p[5]);
        vk->endFrame();
        // The clear has to be finished on the GPU before the image is copied out.
        vkDeviceWaitIdle(vk->getDevice());
        const std::vector<uint8_t> pixels = readBack(vk, 64, [&](VkCommandBuffer cb, VkBuffer host) {
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {4, 4, 1};
            vkCmdCopyImageToBuffer(cb, vkColour->getImage(), VK_IMAGE_LAYOUT_GENERAL, host, 1, &region);
        });
        ASSERT_EQ(pixels.size(), 64u);
        // Sixteen pixels of 4 bytes make up the 64 bytes; red must be full and green empty in each
        // of them.
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(pixels[4 * i], 255) << i;
            EXPECT_EQ(pixels[4 * i + 1], 0) << i;
        }
    }
    runFrame();
    runFrame();
}
