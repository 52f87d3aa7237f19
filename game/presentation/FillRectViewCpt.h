#pragma once
// A flat rectangle of one colour over the entity's collision box.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Graphic;
}

struct FillRectViewState {
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class FillRectViewCpt : public GameComponent<FillRectViewCpt, FillRectViewState> {
public:
    FillRectViewCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "FillRectViewCpt"; }

    void reset() override { state() = FillRectViewState(); }
    // A colour editor labelled "Color".
    int32_t drawDebug(uint32_t options) override;

    // Fills the collision box (from its min corner, depth 0) in the colour's r, g, b, leaving the
    // drawing alpha as it is; nothing for an entity without a collision box.
    void paint(Kesto::Graphic* graphic);
};
GULPER_COMPONENT_GD(FillRectViewCpt, Kesto::ComponentGD<FillRectViewCpt>)
