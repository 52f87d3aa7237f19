#pragma once
// Pipeline state records interned once and then named by a one-byte id: blend, depth, stencil
// and rasterizer states and vertex declarations. Id 255 means no state. The records' layout is
// stored byte for byte in the pipeline cache file, so widths and field order are fixed.

#include <cstddef>
#include <cstdint>

namespace Kesto {

constexpr uint8_t kNoRenderState = 255;

enum BlendFactor : uint8_t {
    kBlendZero,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendDstColor,
    kBlendInvDstColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDstAlpha,
    kBlendInvDstAlpha,
    kBlendSrcAlphaSaturate
};
enum BlendOp : uint8_t { kBlendOpAdd,
                         kBlendOpSubtract,
                         kBlendOpReverseSubtract,
                         kBlendOpMin,
                         kBlendOpMax };
enum CompareFunc : uint8_t {
    kCompareNever,
    kCompareLess,
    kCompareEqual,
    kCompareLessEqual,
    kCompareGreater,
    kCompareNotEqual,
    kCompareGreaterEqual,
    kCompareAlways
};
enum StencilOp : uint8_t {
    kStencilKeep,
    kStencilZero,
    kStencilReplace,
    kStencilInvert,
    kStencilIncrWrap,
    kStencilDecrWrap,
    kStencilIncrClamp,
    kStencilDecrClamp
};
enum CullMode : uint8_t { kCullBack,
                          kCullFront,
                          kCullNone };

struct BlendState {
    uint8_t srcColor = kBlendOne, dstColor = kBlendZero, srcAlpha = kBlendOne, dstAlpha = kBlendZero;
    uint8_t op = kBlendOpAdd;
    uint8_t writeMask = 0x0F; // bit 0 red, 1 green, 2 blue, 3 alpha
};
struct DepthState {
    uint8_t flags = 1; // bit 0: depth write
    uint8_t compare = kCompareLessEqual;
};
struct StencilState {
    uint8_t reference = 0, readMask = 0xFF, writeMask = 0xFF, compare = kCompareAlways;
    uint8_t depthFailOp = kStencilKeep, failOp = kStencilKeep, passOp = kStencilKeep;
};
struct RasterizerState {
    uint8_t cull = kCullBack;
    uint8_t clipDistanceMask = 0;
    uint8_t padding[2] = {0, 0};
    float depthBiasConstant = 0.0f;
    float depthBiasSlope = 0.0f;
};

enum VertexSemantic : uint8_t {
    kSemPosition,
    kSemNormal,
    kSemTangent,
    kSemColor,
    kSemTexcoord0,
    kSemTexcoord1,
    kSemTexcoord2,
    kSemTexcoord3,
    kSemBoneWeights0,
    kSemBoneWeights1,
    kSemBoneIndices0,
    kSemBoneIndices1,
    kSemPadding
};
enum VertexElementType : uint8_t {
    kElemS8,
    kElemU8,
    kElemS16,
    kElemU16,
    kElemS32,
    kElemU32,
    kElemF16,
    kElemF32,
    kElemS8Norm,
    kElemU8Norm,
    kElemS16Norm,
    kElemU16Norm
};

struct VertexElement {
    uint8_t offset = 0, semantic = 0, type = 0, count = 0;
    bool isEnd() const { return offset == 0 && semantic == 0 && type == 0 && count == 0; }
};

constexpr int kMaxVertexElements = 12;

struct VertexDeclaration {
    uint32_t stride = 0;
    VertexElement elements[kMaxVertexElements + 1];
};

static_assert(sizeof(BlendState) == 6 && sizeof(DepthState) == 2 && sizeof(StencilState) == 7);
static_assert(sizeof(RasterizerState) == 12 && sizeof(VertexElement) == 4 && sizeof(VertexDeclaration) == 56);

// Places in each state table.
constexpr int kVertexDeclarationCapacity = 64;
constexpr int kBlendStateCapacity = 32;
constexpr int kDepthStateCapacity = 16;
constexpr int kStencilStateCapacity = 32;
constexpr int kRasterizerStateCapacity = 32;

// Each returns the id of an equal record when one is registered, else registers it. A full table
// stops the program with a message naming it.
uint8_t registerBlendState(const BlendState& state);
uint8_t registerDepthState(const DepthState& state);
uint8_t registerStencilState(const StencilState& state);
uint8_t registerRasterizerState(const RasterizerState& state);
// The list ends with a zero element (or after 12 elements).
uint8_t registerVertexDeclaration(const VertexElement* elements);
// The same for states read from outside the program: a new record is only added while a quarter
// of the table stays free for the program's own states; kNoRenderState otherwise (never a stop).
uint8_t tryRegisterBlendState(const BlendState& state);
uint8_t tryRegisterDepthState(const DepthState& state);
uint8_t tryRegisterStencilState(const StencilState& state);
uint8_t tryRegisterRasterizerState(const RasterizerState& state);
uint8_t tryRegisterVertexDeclaration(const VertexElement* elements);

const BlendState& getBlendStateRecord(uint8_t id);
const DepthState& getDepthStateRecord(uint8_t id);
const StencilState& getStencilStateRecord(uint8_t id);
const RasterizerState& getRasterizerStateRecord(uint8_t id);
const VertexElement* getVertexElements(uint8_t id);
uint32_t getVertexStride(uint8_t id);

uint32_t computeVertexStride(const VertexElement* elements);
uint32_t getVertexElementTypeSize(uint8_t type);
const char* getSemanticName(uint8_t semantic);
// Fills at most 13 elements (ending with a zero one) from the legacy flags; returns the stride.
uint32_t buildLegacyVertexFormat(uint32_t flags, VertexElement* elements, uint32_t* stride = nullptr);

// The hashes the tables compare records by.
uint32_t hashBlendState(const BlendState& state);
uint32_t hashDepthState(const DepthState& state);
uint32_t hashStencilState(const StencilState& state);
uint32_t hashRasterizerState(const RasterizerState& state);
uint32_t hashVertexElements(const VertexElement* elements);

} // namespace Kesto
