#pragma once
// An entity's bounding box (its extent around its position, turned and mirrored like the entity,
// computed once from its definition) and its culling box (a copy of the bounding box taken when
// the entity starts being culled).

#include "engine/core/math/AARectangle.h"
#include "game/world/GameComponent.h"

#include <array>
#include <string>
#include <vector>

struct BoxState {
    Kesto::AARectangle box{0.0f, 0.0f, 0.0f, 0.0f};
};

// The debug view of a box (both box components show the same four lines): its min corner, its
// max corner, its width and its height.
std::array<std::string, 4> boxDebugLines(const Kesto::AARectangle& box);
// Shows boxDebugLines in the debug UI's current window; nothing without a debug UI.
void drawBoxDebugLines(const Kesto::AARectangle& box);

// The local box mirrored in x when flipped, then turned by exactly 0, 90, 180 or 270 degrees;
// any other angle gives the empty box (0, 0, 0, 0).
Kesto::AARectangle getOrientedBox(const Kesto::AARectangle& local, bool flipped, float degrees);

class BoundingBoxCpt : public GameComponent<BoundingBoxCpt, BoxState> {
public:
    // The value of both corners while the box is not computed yet.
    static constexpr float kUnset = 3.4028235e38f;

    BoundingBoxCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "BoundingBoxCpt"; }
    void reset() override { box = Kesto::AARectangle(kUnset, kUnset, kUnset, kUnset); }
    bool isUnset() const { return box.minX == kUnset || box.minX == -kUnset; }
    // Shown with the debug flag 4.
    bool hasDebugView(uint32_t options) const override { return (options & 4u) != 0; }
    int32_t drawDebug(uint32_t options) override {
        (void)options;
        drawBoxDebugLines(box);
        return 0;
    }
};

class BoundingBoxCptGD : public Kesto::ComponentGD<BoundingBoxCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "boundingBoxStart" (x and y; further numbers are ignored), "boundingBoxWidth",
    // "boundingBoxHeight"; the local box follows.
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void onLoaded(Kesto::Dependency* library, const uint32_t* gdHash) override;
    // The box spanned by start and start + (width, height), corners sorted.
    void computeLocalBox();

    std::vector<float> start;
    float width = 0.0f;
    float height = 0.0f;
    Kesto::AARectangle localBox{0.0f, 0.0f, 0.0f, 0.0f};
};

class CullingCpt : public GameComponent<CullingCpt, BoxState> {
public:
    CullingCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "CullingCpt"; }
    // Shown with the debug flag 4.
    bool hasDebugView(uint32_t options) const override { return (options & 4u) != 0; }
    int32_t drawDebug(uint32_t options) override {
        (void)options;
        drawBoxDebugLines(box);
        return 0;
    }
};
GULPER_COMPONENT_GD(CullingCpt, Kesto::ComponentGD<CullingCpt>)
