/*
 * Turns the render state fields of one material pass into small records and interns each as a
 * one-byte id. reflect fills the fields in a fixed order; the build methods convert each
 * enumerated code to a byte that indexes a graphics table; the id methods call them, register the
 * record if its codes are valid and pass the outcome through finish. A disabled state and a failed
 * one give the same id, so a caller that must tell them apart passes the valid flag.
 */
#include "engine/renderer/GraphicStates.h"

#include "engine/core/log/Log.h"

namespace Kesto::BrimCpu {

const HashedName cbInstanceName("CB_INSTANCE");
const HashedName cbSkinningName("CB_SKINNING");
const HashedName boneMatricesName("BoneMatrices");
const HashedName worldMatrixName("WorldMatrix");

KESTO_DEFINE_CLASS_DESC(GraphicStates, "Kesto::BrimCpu::GraphicStates", nullptr)

namespace {

struct Family {
    int32_t base, count;
};
// In order: compare functions, stencil operations, blend factors, blend operations, cull modes.
// The ranges do not overlap, so a code matches at most one.
constexpr Family kFamilies[] = {{0, 8}, {8, 8}, {80, 11}, {160, 5}, {240, 3}};

// Entries of the graphics tables the bytes index.
constexpr int32_t kCompareEntries = 8, kStencilOpEntries = 8, kFactorEntries = 11, kBlendOpEntries = 5,
                  kCullEntries = 3;

// The byte of a converted code; false when it is not one of the table's entries.
bool codeByte(int32_t code, int32_t entries, uint8_t& out) {
    // Conversion alone does not tell the families apart: a cull mode of 5 converts to 5 as a
    // compare function, and only the comparison with the table's 3 entries refuses it. A code of
    // no family gives -1, which is stored as 255 and reported as false.
    const int32_t converted = toGraphicStateCode(code);
    out = static_cast<uint8_t>(converted);
    return converted >= 0 && converted < entries;
}

uint8_t finish(const char* kind, bool codesValid, uint8_t id, bool* valid) {
    // Bad codes are tested before the full table, because they arrive with kNoRenderState as well
    // and would otherwise be reported as a lack of room.
    bool ok = codesValid && id != kNoRenderState;
    if (!codesValid) {
        printText("GraphicStates: a %s state code names no entry of its table; the state is not registered\n", kind);
        id = kNoRenderState;
    } else if (!ok) {
        printText("GraphicStates: the %s state table is full; the state is not registered\n", kind);
    }
    if (valid) *valid = ok;
    return id;
}

} // namespace

int32_t toGraphicStateCode(int32_t code) {
    // 242 lies in {240, 3} and gives 2; 165 lies just past {160, 5}, matches no range and gives
    // -1.
    for (const Family& family : kFamilies)
        if (code >= family.base && code < family.base + family.count) return code - family.base;
    return -1;
}

void GraphicStates::reflect(ReflectiveFunctor& f) {
    f.reflect(&depthTest, "depthTest", nullptr);
    f.reflect(&depthWrite, "depthWrite", nullptr);
    f.reflect(&depthFunc, "depthFunc", nullptr);
    f.reflect(&stencilTest, "stencilTest", nullptr);
    f.reflect(&stencilRef, "stencilRef", nullptr);
    f.reflect(&stencilReadMask, "stencilReadMask", nullptr);
    f.reflect(&stencilWriteMask, "stencilWriteMask", nullptr);
    f.reflect(&stencilFunc, "stencilFunc", nullptr);
    f.reflect(&stencilDepthFailOp, "stencilDepthFailOp", nullptr);
    f.reflect(&stencilFailOp, "stencilFailOp", nullptr);
    f.reflect(&stencilPassOp, "stencilPassOp", nullptr);
    f.reflect(&blend, "blend", nullptr);
    f.reflect(&blendRgbSrcFactor, "blendRgbSrcFactor", nullptr);
    f.reflect(&blendRgbDstFactor, "blendRgbDstFactor", nullptr);
    f.reflect(&blendAlphaSrcFactor, "blendAlphaSrcFactor", nullptr);
    f.reflect(&blendAlphaDstFactor, "blendAlphaDstFactor", nullptr);
    f.reflect(&blendMode, "blendMode", nullptr);
    f.reflect(&redWrite, "redWrite", nullptr);
    f.reflect(&greenWrite, "greenWrite", nullptr);
    f.reflect(&blueWrite, "blueWrite", nullptr);
    f.reflect(&alphaWrite, "alphaWrite", nullptr);
    f.reflect(&cullMode, "cullMode", nullptr);
    f.reflect(&depthBias, "depthBias", nullptr);
    f.reflect(&depthBiasFactor, "depthBiasFactor", nullptr);
    const int32_t count = f.beginVector(clipDistances, kClipDistanceCount, "clipDistances", nullptr);
    for (int32_t i = 0; i < count; ++i) {
        bool extra = false;
        // Elements past the sixth go to a local, so a longer vector is read to its end without
        // writing outside clipDistances.
        bool* element = i < kClipDistanceCount ? &clipDistances[i] : &extra;
        f.setIndex(i, "clipDistances", element);
        f.reflect(element, nullptr, nullptr);
        f.endElement();
    }
    f.endVector("clipDistances");
}

bool GraphicStates::buildBlendState(BlendState& state) const {
    // The single & evaluates every operand where && would stop at the first bad code, so all five
    // bytes are written even when the result is false.
    const bool codes = codeByte(blendRgbSrcFactor, kFactorEntries, state.srcColor) &
                       codeByte(blendRgbDstFactor, kFactorEntries, state.dstColor) &
                       codeByte(blendAlphaSrcFactor, kFactorEntries, state.srcAlpha) &
                       codeByte(blendAlphaDstFactor, kFactorEntries, state.dstAlpha) &
                       codeByte(blendMode, kBlendOpEntries, state.op);
    // The default flags give 0xF0 | 1 | 2 | 4 | 8 = 0xFF; red alone gives 0xF1.
    state.writeMask = static_cast<uint8_t>(0xF0 | (redWrite ? 1 : 0) | (greenWrite ? 2 : 0) | (blueWrite ? 4 : 0) |
                                           (alphaWrite ? 8 : 0));
    return codes;
}

bool GraphicStates::buildDepthState(DepthState& state) const {
    state.flags = depthWrite ? 1 : 0;
    return codeByte(depthFunc, kCompareEntries, state.compare);
}

bool GraphicStates::buildStencilState(StencilState& state) const {
    // The 32-bit fields keep only their low eight bits: a reference of 0x1FF becomes 0xFF.
    state.reference = static_cast<uint8_t>(stencilRef);
    state.readMask = static_cast<uint8_t>(stencilReadMask);
    state.writeMask = static_cast<uint8_t>(stencilWriteMask);
    return codeByte(stencilFunc, kCompareEntries, state.compare) &
           codeByte(stencilDepthFailOp, kStencilOpEntries, state.depthFailOp) &
           codeByte(stencilFailOp, kStencilOpEntries, state.failOp) &
           codeByte(stencilPassOp, kStencilOpEntries, state.passOp);
}

bool GraphicStates::buildRasterizerState(RasterizerState& state) const {
    // Every clip distance is enabled, whatever the flags hold.
    state.clipDistanceMask = 63;
    state.padding[0] = state.padding[1] = 0;
    state.depthBiasConstant = depthBias;
    state.depthBiasSlope = depthBiasFactor;
    return codeByte(cullMode, kCullEntries, state.cull);
}

uint8_t GraphicStates::getBlendStateId(bool* valid) const {
    // A pass without blending is valid but has no id. Its colour write flags are then not
    // registered either, as they are part of the blend record.
    if (!blend) {
        if (valid) *valid = true;
        return kNoRenderState;
    }
    BlendState state;
    const bool codes = buildBlendState(state);
    return finish("blend", codes, codes ? tryRegisterBlendState(state) : kNoRenderState, valid);
}

uint8_t GraphicStates::getDepthStateId(bool* valid) const {
    if (!depthTest) {
        if (valid) *valid = true;
        return kNoRenderState;
    }
    DepthState state;
    const bool codes = buildDepthState(state);
    return finish("depth", codes, codes ? tryRegisterDepthState(state) : kNoRenderState, valid);
}

uint8_t GraphicStates::getStencilStateId(bool* valid) const {
    if (!stencilTest) {
        if (valid) *valid = true;
        return kNoRenderState;
    }
    StencilState state;
    const bool codes = buildStencilState(state);
    return finish("stencil", codes, codes ? tryRegisterStencilState(state) : kNoRenderState, valid);
}

// This kind has no switch that turns it off, so kNoRenderState from here means a failure.
uint8_t GraphicStates::getRasterizerStateId(bool* valid) const {
    RasterizerState state;
    const bool codes = buildRasterizerState(state);
    return finish("rasterizer", codes, codes ? tryRegisterRasterizerState(state) : kNoRenderState, valid);
}

} // namespace Kesto::BrimCpu
