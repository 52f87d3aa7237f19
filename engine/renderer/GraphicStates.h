#pragma once
// The fixed-function render state of one material pass (depth, stencil, blending, colour writes,
// culling, depth bias, clip distances), read from material files by its key names, and the four
// state ids the graphic context interns for it. Also the renderer's shared hashed names.
//
// Enumerated fields use one code space in which each family has its own base: compare functions
// 0-7, stencil operations 8-15, blend factors 80-90, blend operations 160-164, cull modes 240-242.
// The graphic code is the code minus its family's base; any other value converts to -1.

#include <cstdint>

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/RenderStates.h"
#include "engine/reflection/Reflective.h"

namespace Kesto::BrimCpu {

// "CB_INSTANCE", "CB_SKINNING", "BoneMatrices", "WorldMatrix".
extern const HashedName cbInstanceName;
extern const HashedName cbSkinningName;
extern const HashedName boneMatricesName;
extern const HashedName worldMatrixName;

int32_t toGraphicStateCode(int32_t code);

class GraphicStates : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int kClipDistanceCount = 6;

    GraphicStates() = default;
    // The 23 keys in order; "clipDistances" is a vector of which the first six elements are kept
    // (further elements are read and dropped, so the fields after it stay in place).
    void reflect(ReflectiveFunctor& functor);

    // The records the fields describe (the write mask with its upper four bits set). False when a
    // code does not convert to an entry of the graphics table its byte indexes (compare functions
    // and stencil operations 0-7, blend factors 0-10, blend operations 0-4, cull modes 0-2): a
    // code outside every family would put 255 there, and one of another family can overrun the
    // smaller tables (a cull mode given as 5).
    bool buildBlendState(BlendState& out) const;
    bool buildDepthState(DepthState& out) const;
    bool buildStencilState(StencilState& out) const;
    bool buildRasterizerState(RasterizerState& out) const;

    // Each interns its record (through the forms that never stop the program on a full table)
    // and returns the id; 255 when the pass has no state of the kind. When valid is given it is
    // set to false if the record could not be interned: a code refused by the builders above or
    // a full table. Such a record is never interned: the id is then 255 and the pass is to be
    // refused.
    uint8_t getBlendStateId(bool* valid = nullptr) const;
    uint8_t getDepthStateId(bool* valid = nullptr) const;
    uint8_t getStencilStateId(bool* valid = nullptr) const;
    uint8_t getRasterizerStateId(bool* valid = nullptr) const;

    bool depthTest = false;
    bool depthWrite = true;
    int32_t depthFunc = 1;
    bool stencilTest = false;
    uint32_t stencilRef = 0;
    uint32_t stencilReadMask = 0;
    uint32_t stencilWriteMask = 0;
    int32_t stencilFunc = 7;
    int32_t stencilDepthFailOp = 8;
    int32_t stencilFailOp = 8;
    int32_t stencilPassOp = 8;
    bool blend = false;
    int32_t blendRgbSrcFactor = 81;
    int32_t blendRgbDstFactor = 81;
    int32_t blendAlphaSrcFactor = 80;
    int32_t blendAlphaDstFactor = 81;
    int32_t blendMode = 160;
    bool redWrite = true;
    bool greenWrite = true;
    bool blueWrite = true;
    bool alphaWrite = true;
    int32_t cullMode = 242;
    float depthBias = 0.0f;
    float depthBiasFactor = 0.0f;
    bool clipDistances[kClipDistanceCount] = {false, false, false, false, false, false};
};

} // namespace Kesto::BrimCpu
