// Translations of the engine's graphics enumerations into Vulkan values.
// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

// The engine's stage number indexes the table directly, so it must be 0 to 2; nothing here checks
// it. Vulkan's stage values are separate bits rather than consecutive numbers, which is why a cast
// cannot replace the lookup.
VkShaderStageFlagBits VKGraphicContext::toVkShaderStage(uint32_t stage) {
    static const VkShaderStageFlagBits kTable[3] = {VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_FRAGMENT_BIT,
                                                    VK_SHADER_STAGE_COMPUTE_BIT};
    return kTable[stage];
}

// Accepts 0 to 4. The engine's order differs from Vulkan's, where point list is 0 and triangle
// list is 3: kind 0 gives triangle list and kind 4 gives point list.
VkPrimitiveTopology VKGraphicContext::toVkTopology(uint32_t kind) {
    static const VkPrimitiveTopology kTable[5] = {VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
                                                  VK_PRIMITIVE_TOPOLOGY_LINE_LIST, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP,
                                                  VK_PRIMITIVE_TOPOLOGY_POINT_LIST};
    return kTable[kind];
}

// The row is the element type and the column is the component count less one. Three-component
// 8-bit elements are widened to four components, so the fetch covers four bytes and the vertex
// layout has to leave room for the fourth; the 16-bit and 32-bit rows keep three. Rows 0 to 5
// reach the shader as integers, while rows 8 to 11 are normalised. Rows 12 and 13 have no Vulkan
// equivalent here and give VK_FORMAT_UNDEFINED.
VkFormat VKGraphicContext::toVkVertexFormat(uint32_t elementType, uint32_t componentCount) {
#define F(x) VK_FORMAT_##x
    static const VkFormat kTable[14][4] = {
        {F(R8_SINT), F(R8G8_SINT), F(R8G8B8A8_SINT), F(R8G8B8A8_SINT)},
        {F(R8_UINT), F(R8G8_UINT), F(R8G8B8A8_UINT), F(R8G8B8A8_UINT)},
        {F(R16_SINT), F(R16G16_SINT), F(R16G16B16_SINT), F(R16G16B16A16_SINT)},
        {F(R16_UINT), F(R16G16_UINT), F(R16G16B16_UINT), F(R16G16B16A16_UINT)},
        {F(R32_SINT), F(R32G32_SINT), F(R32G32B32_SINT), F(R32G32B32A32_SINT)},
        {F(R32_UINT), F(R32G32_UINT), F(R32G32B32_UINT), F(R32G32B32A32_UINT)},
        {F(R16_SFLOAT), F(R16G16_SFLOAT), F(R16G16B16_SFLOAT), F(R16G16B16A16_SFLOAT)},
        {F(R32_SFLOAT), F(R32G32_SFLOAT), F(R32G32B32_SFLOAT), F(R32G32B32A32_SFLOAT)},
        {F(R8_SNORM), F(R8G8_SNORM), F(R8G8B8A8_SNORM), F(R8G8B8A8_SNORM)},
        {F(R8_UNORM), F(R8G8_UNORM), F(R8G8B8A8_UNORM), F(R8G8B8A8_UNORM)},
        {F(R16_SNORM), F(R16G16_SNORM), F(R16G16B16_SNORM), F(R16G16B16A16_SNORM)},
        {F(R16_UNORM), F(R16G16_UNORM), F(R16G16B16_UNORM), F(R16G16B16A16_UNORM)},
        {F(UNDEFINED), F(UNDEFINED), F(UNDEFINED), F(UNDEFINED)},
        {F(UNDEFINED), F(UNDEFINED), F(UNDEFINED), F(UNDEFINED)},
    };
    // The count must be 1 to 4, since 0 would wrap around in the unsigned subtraction. For
    // example, element type 7 with 3 components reads kTable[7][2], which is R32G32B32_SFLOAT.
    return kTable[elementType][componentCount - 1];
}

// The position in the list is the engine's format number, so an entry inserted in the middle
// shifts the meaning of those after it. Numbers 0 to 2 and 50 give VK_FORMAT_UNDEFINED; 6 gives
// R8G8B8A8_UNORM and 46 gives D32_SFLOAT. Unlike the vertex table, three-component 8-bit formats
// are not widened. The F macro comes from the function above and is undefined after this table.
VkFormat VKGraphicContext::toVkFormat(uint32_t format) {
    static const VkFormat kTable[51] = {
        F(UNDEFINED),
        F(UNDEFINED),
        F(UNDEFINED),
        F(R8_UNORM),
        F(R8G8_UNORM),
        F(R8G8B8_UNORM),
        F(R8G8B8A8_UNORM),
        F(R8_UINT),
        F(R8G8_UINT),
        F(R8G8B8_UINT),
        F(R8G8B8A8_UINT),
        F(R8_SINT),
        F(R8G8_SINT),
        F(R8G8B8_SINT),
        F(R8G8B8A8_SINT),
        F(R16_UNORM),
        F(R16G16_UNORM),
        F(R16G16B16A16_UNORM),
        F(R16_UINT),
        F(R16G16_UINT),
        F(R16G16B16A16_UINT),
        F(R16_SINT),
        F(R16G16_SINT),
        F(R16G16B16A16_SINT),
        F(R16_SFLOAT),
        F(R16G16_SFLOAT),
        F(R16G16B16_SFLOAT),
        F(R16G16B16A16_SFLOAT),
        F(R32_SFLOAT),
        F(R32G32_SFLOAT),
        F(R32G32B32A32_SFLOAT),
        F(B10G11R11_UFLOAT_PACK32),
        F(BC1_RGBA_UNORM_BLOCK),
        F(BC2_UNORM_BLOCK),
        F(BC3_UNORM_BLOCK),
        F(BC4_UNORM_BLOCK),
        F(BC5_UNORM_BLOCK),
        F(BC6H_SFLOAT_BLOCK),
        F(BC7_UNORM_BLOCK),
        F(PVRTC1_2BPP_SRGB_BLOCK_IMG),
        F(PVRTC1_4BPP_SRGB_BLOCK_IMG),
        F(PVRTC1_2BPP_UNORM_BLOCK_IMG),
        F(PVRTC1_4BPP_UNORM_BLOCK_IMG),
        F(PVRTC2_2BPP_UNORM_BLOCK_IMG),
        F(PVRTC2_4BPP_UNORM_BLOCK_IMG),
        F(X8_D24_UNORM_PACK32),
        F(D32_SFLOAT),
        F(S8_UINT),
        F(D24_UNORM_S8_UINT),
        F(D32_SFLOAT_S8_UINT),
        F(UNDEFINED),
    };
#undef F
    return kTable[format];
}

// Mode 0 culls back faces and culling is switched off by mode 2, so a zeroed state still culls.
VkCullModeFlags VKGraphicContext::toVkCullMode(uint32_t mode) {
    static const VkCullModeFlags kTable[3] = {VK_CULL_MODE_BACK_BIT, VK_CULL_MODE_FRONT_BIT, VK_CULL_MODE_NONE};
    return kTable[mode];
}

// The table keeps Vulkan's own numbering, 0 for never up to 7 for always, so the result has the
// same numeric value as the argument.
VkCompareOp VKGraphicContext::toVkCompareOp(uint32_t function) {
    static const VkCompareOp kTable[8] = {VK_COMPARE_OP_NEVER, VK_COMPARE_OP_LESS,
                                          VK_COMPARE_OP_EQUAL, VK_COMPARE_OP_LESS_OR_EQUAL,
                                          VK_COMPARE_OP_GREATER, VK_COMPARE_OP_NOT_EQUAL,
                                          VK_COMPARE_OP_GREATER_OR_EQUAL, VK_COMPARE_OP_ALWAYS};
    return kTable[function];
}

// Values 0 to 4 match Vulkan's numbering. With min and max, Vulkan ignores the blend factors.
VkBlendOp VKGraphicContext::toVkBlendOp(uint32_t operation) {
    static const VkBlendOp kTable[5] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT,
                                        VK_BLEND_OP_MIN, VK_BLEND_OP_MAX};
    return kTable[operation];
}

// The first ten factors share Vulkan's numbers, but the last does not: 10 must become
// SRC_ALPHA_SATURATE, which is 14 in Vulkan, where 10 is CONSTANT_COLOR. A plain cast would
// therefore go wrong only for that one value.
VkBlendFactor VKGraphicContext::toVkBlendFactor(uint32_t factor) {
    static const VkBlendFactor kTable[11] = {
        VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_SRC_COLOR,
        VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_DST_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_SRC_ALPHA_SATURATE};
    return kTable[factor];
}

// Only 0 to 2 agree with Vulkan's numbering. From 3 on the order differs: the engine has invert,
// then the wrapping pair, then the clamping pair, while Vulkan puts the clamping pair first.
// Engine value 3 is invert, which is 5 in Vulkan.
VkStencilOp VKGraphicContext::toVkStencilOp(uint32_t operation) {
    static const VkStencilOp kTable[8] = {VK_STENCIL_OP_KEEP,
                                          VK_STENCIL_OP_ZERO,
                                          VK_STENCIL_OP_REPLACE,
                                          VK_STENCIL_OP_INVERT,
                                          VK_STENCIL_OP_INCREMENT_AND_WRAP,
                                          VK_STENCIL_OP_DECREMENT_AND_WRAP,
                                          VK_STENCIL_OP_INCREMENT_AND_CLAMP,
                                          VK_STENCIL_OP_DECREMENT_AND_CLAMP};
    return kTable[operation];
}

} // namespace Kesto
