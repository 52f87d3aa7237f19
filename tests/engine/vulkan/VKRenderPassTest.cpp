// Render-pass descriptions: their hash, equality and the subpass built from them.
#include <gtest/gtest.h>

#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKRenderPass.h"

using namespace Kesto;

// Checks the plain data behind Vulkan render passes and pipelines, without a device. A
// RenderPassDescription lists formats and layouts; its hash and equality have to agree, and
// makeRenderPassLayout turns it into attachments, references and dependencies. PipelineStateKey
// hashes its own fields and keeps the result until its dirty mark is set.
TEST(RenderPassDescription, EqualListsHashEqual) {
    RenderPassDescription a{{{VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR}}};
    RenderPassDescription b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    b.attachments[0].layout = VK_IMAGE_LAYOUT_GENERAL;
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.hash(), b.hash());
    // With no entries nothing is mixed in, and the 64-bit FNV-1a offset basis comes out unchanged.
    EXPECT_EQ(RenderPassDescription{}.hash(), 0xCBF29CE484222325ull);
}

TEST(RenderPassDescription, DepthStencilSecondEntryIsTheDepthReference) {
    RenderPassDescription d{{{VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_GENERAL},
                             {VK_FORMAT_D32_SFLOAT_S8_UINT, VK_IMAGE_LAYOUT_GENERAL}}};
    const RenderPassLayout layout = makeRenderPassLayout(d);
    ASSERT_EQ(layout.colourReferences.size(), 1u);
    EXPECT_EQ(layout.colourReferences[0].attachment, 0u);
    ASSERT_TRUE(layout.hasDepthStencil);
    EXPECT_EQ(layout.depthStencilReference.attachment, 1u);
    EXPECT_EQ(layout.depthStencilReference.layout, VK_IMAGE_LAYOUT_GENERAL);
    for (const VkAttachmentDescription& a : layout.attachments) {
        // Load and store keep what the attachment held before, and equal layouts mean the pass
        // performs no layout transition itself.
        EXPECT_EQ(a.loadOp, VK_ATTACHMENT_LOAD_OP_LOAD);
        EXPECT_EQ(a.storeOp, VK_ATTACHMENT_STORE_OP_STORE);
        EXPECT_EQ(a.initialLayout, a.finalLayout);
    }
}

TEST(RenderPassDescription, ThreeColourAttachments) {
    RenderPassDescription d{{{VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_GENERAL},
                             {VK_FORMAT_R16G16B16A16_SFLOAT, VK_IMAGE_LAYOUT_GENERAL},
                             {VK_FORMAT_R8_UNORM, VK_IMAGE_LAYOUT_GENERAL}}};
    const RenderPassLayout layout = makeRenderPassLayout(d);
    EXPECT_EQ(layout.colourReferences.size(), 3u);
    EXPECT_FALSE(layout.hasDepthStencil);
}

TEST(RenderPassDescription, APassPublishesItsWritesToEveryLaterCommand) {
    RenderPassDescription d{{{VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_GENERAL},
                             {VK_FORMAT_D24_UNORM_S8_UINT, VK_IMAGE_LAYOUT_GENERAL}}};
    const RenderPassLayout layout = makeRenderPassLayout(d);
    const VkSubpassDependency& in = layout.dependencies[0];
    EXPECT_EQ(in.srcSubpass, VK_SUBPASS_EXTERNAL);
    EXPECT_EQ(in.dstSubpass, 0u);
    const VkSubpassDependency& out = layout.dependencies[2];
    EXPECT_EQ(out.srcSubpass, 0u);
    EXPECT_EQ(out.dstSubpass, VK_SUBPASS_EXTERNAL);
    EXPECT_EQ(out.srcStageMask, VkPipelineStageFlags(VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT));
    EXPECT_EQ(out.dstStageMask, VkPipelineStageFlags(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT));
    EXPECT_EQ(out.srcAccessMask, VkAccessFlags(VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
                                               VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT));
    // Sampling, copies and the next pass all see what the pass wrote.
    for (VkAccessFlags reader : {VK_ACCESS_SHADER_READ_BIT, VK_ACCESS_INPUT_ATTACHMENT_READ_BIT,
                                 VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                 VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT})
        EXPECT_EQ(out.dstAccessMask & reader, reader) << reader;
}

TEST(PipelineStateKey, HashIsCachedUntilAFieldChanges) {
    PipelineStateKey key;
    const uint32_t first = key.getHash();
    // getHash clears the mark, and the next call returns the cached value.
    EXPECT_EQ(key.dirty, 0);
    EXPECT_EQ(key.getHash(), first);
    key.blendStateId = 3;
    EXPECT_EQ(key.getHash(), first); // not marked dirty: the cached hash stands
    // Code that changes a field after hashing has to set the mark itself; the assignment above
    // does not.
    key.dirty = 1;
    EXPECT_NE(key.getHash(), first);
}

TEST(PipelineStateKey, HashIsFnv1aOfTheFieldsInOrder) {
    PipelineStateKey key;
    // All eight bytes differ, so a wrong byte order would change the hash.
    key.renderPass = reinterpret_cast<VkRenderPass>(uintptr_t(0x0102030405060708ull));
    uint32_t h = 0x811C9DC5u;
    // The handle's bytes stand lowest first, 8 down to 1, as a little-endian 64-bit machine stores
    // them; those around it are the key's defaults.
    const uint8_t bytes[] = {0, 255, 255, 255, 255, 255, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0};
    for (uint8_t b : bytes) {
        // XOR comes before the multiplication; the reverse order would be FNV-1 and give another
        // hash.
        h ^= b;
        h *= 16777619u;
    }
    // A new key has no cached hash yet, so the field set above counts without touching dirty.
    EXPECT_EQ(key.getHash(), h);
}
