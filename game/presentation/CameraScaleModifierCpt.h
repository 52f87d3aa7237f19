#pragma once
// A camera zone with a wanted zoom and one transition duration, kept for the level editor.

#include "game/presentation/CameraZonePanel.h"
#include "game/world/GameComponent.h"

#include <cstdint>

struct CameraScaleModifierState : CameraZoneState {
    int32_t transitionDuration = 0; // ms, set by reset
};

class CameraScaleModifierCpt : public GameComponent<CameraScaleModifierCpt, CameraScaleModifierState> {
public:
    CameraScaleModifierCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "CameraScaleModifierCpt"; }

    // Zoom 51, duration 1000, the default boxes.
    void reset() override;
    // The zone keys with "transitionDuration".
    void reflect(Kesto::JReflect& visitor) override;
    int32_t drawDebug(uint32_t options) override;
    // The panel's fields through the sink; nonzero when one changed.
    int32_t drawDebug(PanelFieldSink& sink);
};

GULPER_COMPONENT_GD(CameraScaleModifierCpt, Kesto::ComponentGD<CameraScaleModifierCpt>)
