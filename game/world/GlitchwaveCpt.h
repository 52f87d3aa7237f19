#pragma once
// The glitch zone's component: the safe circle's radius (tiles), its shrinking speed (tiles per
// second) and whether the zone is live. The circle's centre is the entity's TransformCpt position.
// The values are set in code when the zone appears; the definition reflects no key.

#include "game/world/GameComponent.h"

struct GlitchwaveState {
    float m_radius = 0.0f;
    float m_speed = 0.0f;
    // Set when the zone appears; a new or reset component is not live.
    bool m_active = false;
};

class GlitchwaveCpt : public GameComponent<GlitchwaveCpt, GlitchwaveState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "GlitchwaveCpt"; }
    void reset() override { state() = GlitchwaveState(); }
};
GULPER_COMPONENT_GD(GlitchwaveCpt, ::Kesto::ComponentGD<GlitchwaveCpt>)
