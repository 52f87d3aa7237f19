// The translation tables from engine enumerations to Vulkan values.
#include <gtest/gtest.h>

#include "engine/graphics/TextureFormat.h"
#include "engine/vulkan/VKGraphicContext.h"

using Kesto::VKGraphicContext;
namespace TF = Kesto::TextureFormat;

// The engine numbers are written as literals, so renumbering an engine enumeration fails here even
// if the table follows it. A cast could not replace either table: Vulkan's stages are bits, so 1
// must become 16 for the fragment stage, and its topologies start with points, so engine value 4
// must become 0.
TEST(EnumTables, ShaderStagesAndTopologies) {
    EXPECT_EQ(VKGraphicContext::toVkShaderStage(0), VK_SHADER_STAGE_VERTEX_BIT);
    EXPECT_EQ(VKGraphicContext::toVkShaderStage(1), VK_SHADER_STAGE_FRAGMENT_BIT);
    EXPECT_EQ(VKGraphicContext::toVkShaderStage(2), VK_SHADER_STAGE_COMPUTE_BIT);
    EXPECT_EQ(VKGraphicContext::toVkTopology(0), VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST);
    EXPECT_EQ(VKGraphicContext::toVkTopology(1), VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP);
    EXPECT_EQ(VKGraphicContext::toVkTopology(2), VK_PRIMITIVE_TOPOLOGY_LINE_LIST);
    EXPECT_EQ(VKGraphicContext::toVkTopology(3), VK_PRIMITIVE_TOPOLOGY_LINE_STRIP);
    EXPECT_EQ(VKGraphicContext::toVkTopology(4), VK_PRIMITIVE_TOPOLOGY_POINT_LIST);
}

// The first argument picks the component type and the second the number of components: type 7 with
// 3 components is three 32-bit floats, twelve bytes per vertex.
TEST(EnumTables, VertexFormats) {
    // A colour of three unsigned normalised bytes is read as four.
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(9, 3), VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(5, 4), VK_FORMAT_R32G32B32A32_UINT);
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(7, 3), VK_FORMAT_R32G32B32_SFLOAT);
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(0, 1), VK_FORMAT_R8_SINT);
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(2, 3), VK_FORMAT_R16G16B16_SINT);
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(6, 2), VK_FORMAT_R16G16_SFLOAT);
    EXPECT_EQ(VKGraphicContext::toVkVertexFormat(11, 4), VK_FORMAT_R16G16B16A16_UNORM);
    // Types 12 and 13 have no vertex format at any count from 1 to 4. They must give the undefined
    // format, not that of a neighbouring row.
    for (uint32_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(VKGraphicContext::toVkVertexFormat(12, n), VK_FORMAT_UNDEFINED);
        EXPECT_EQ(VKGraphicContext::toVkVertexFormat(13, n), VK_FORMAT_UNDEFINED);
    }
}

TEST(EnumTables, TextureFormats) {
    // Engine values 0, 1 and 2 have no Vulkan counterpart, so a caller has to expect the undefined
    // format for them.
    for (uint32_t f = 0; f < 3; ++f) EXPECT_EQ(VKGraphicContext::toVkFormat(f), VK_FORMAT_UNDEFINED);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::R8), VK_FORMAT_R8_UNORM);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::RGB8), VK_FORMAT_R8G8B8_UNORM);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::RGBA8), VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::RGBA16), VK_FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::RGBA32F), VK_FORMAT_R32G32B32A32_SFLOAT);
    // Vulkan names a packed format from the highest bits down, which is why the same layout reads
    // B10 G11 R11 on its side.
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::R11F_G11F_B10F), VK_FORMAT_B10G11R11_UFLOAT_PACK32);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::BC1), VK_FORMAT_BC1_RGBA_UNORM_BLOCK);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::BC6H), VK_FORMAT_BC6H_SFLOAT_BLOCK);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::PVRTC1_RGB_2bpp), VK_FORMAT_PVRTC1_2BPP_SRGB_BLOCK_IMG);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::PVRTC2_4bpp), VK_FORMAT_PVRTC2_4BPP_UNORM_BLOCK_IMG);
    // The 24 depth bits sit in a 32-bit word with 8 unused bits, so a texel takes four bytes, not
    // three.
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::D24), VK_FORMAT_X8_D24_UNORM_PACK32);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::D0S8), VK_FORMAT_S8_UINT);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::D32FS8), VK_FORMAT_D32_SFLOAT_S8_UINT);
    EXPECT_EQ(VKGraphicContext::toVkFormat(TF::Invalid), VK_FORMAT_UNDEFINED);
    // The number itself is pinned, so a change that moves this value fails here.
    EXPECT_EQ(TF::Invalid, 50);
    EXPECT_STREQ(Kesto::textureFormatName(TF::D32FS8), "D32FS8");
    EXPECT_STREQ(Kesto::textureFormatName(TF::R11F_G11F_B10F), "R11F_G11F_B10F");
}

TEST(EnumTables, RenderStates) {
    EXPECT_EQ(VKGraphicContext::toVkCullMode(0), VkCullModeFlags(VK_CULL_MODE_BACK_BIT));
    EXPECT_EQ(VKGraphicContext::toVkCullMode(1), VkCullModeFlags(VK_CULL_MODE_FRONT_BIT));
    EXPECT_EQ(VKGraphicContext::toVkCullMode(2), VkCullModeFlags(VK_CULL_MODE_NONE));
    // Compare and blend operations keep Vulkan's own numbering, so the index is also the expected
    // value.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(VKGraphicContext::toVkCompareOp(i), VkCompareOp(i));
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(VKGraphicContext::toVkBlendOp(i), VkBlendOp(i));
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(VKGraphicContext::toVkBlendFactor(i), VkBlendFactor(i));
    // The numbering of the factors parts from Vulkan's here: 0 to 9 match, but 10 must become 14,
    // because Vulkan puts the constant-colour factors in between.
    EXPECT_EQ(VKGraphicContext::toVkBlendFactor(10), VK_BLEND_FACTOR_SRC_ALPHA_SATURATE);
    EXPECT_EQ(VKGraphicContext::toVkStencilOp(0), VK_STENCIL_OP_KEEP);
    EXPECT_EQ(VKGraphicContext::toVkStencilOp(3), VK_STENCIL_OP_INVERT); // not increment-and-clamp
    // Wrapping comes before clamping in the engine and after it in Vulkan: 4 and 5 become 6 and 7,
    // while 6 and 7 become 3 and 4.
    EXPECT_EQ(VKGraphicContext::toVkStencilOp(4), VK_STENCIL_OP_INCREMENT_AND_WRAP);
    EXPECT_EQ(VKGraphicContext::toVkStencilOp(5), VK_STENCIL_OP_DECREMENT_AND_WRAP);
    EXPECT_EQ(VKGraphicContext::toVkStencilOp(6), VK_STENCIL_OP_INCREMENT_AND_CLAMP);
    EXPECT_EQ(VKGraphicContext::toVkStencilOp(7), VK_STENCIL_OP_DECREMENT_AND_CLAMP);
}

// The column is a two-bit number. Either of the two lowest usage bits adds 1 and bit 18 adds 2, so
// bit 18 together with 3 gives column 3. Other bits, such as 0x8000, do not change it.
TEST(EnumTables, FormatSupportColumns) {
    EXPECT_EQ(VKGraphicContext::formatSupportColumn(0), 0u);
    EXPECT_EQ(VKGraphicContext::formatSupportColumn(1), 1u);
    EXPECT_EQ(VKGraphicContext::formatSupportColumn(2), 1u);
    EXPECT_EQ(VKGraphicContext::formatSupportColumn(1u << 18), 2u);
    EXPECT_EQ(VKGraphicContext::formatSupportColumn((1u << 18) | 3u), 3u);
    EXPECT_EQ(VKGraphicContext::formatSupportColumn(0x8000), 0u);
}
