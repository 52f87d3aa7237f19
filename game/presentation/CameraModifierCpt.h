#pragma once
// The level's camera modifier: the level camera it follows (deleted with the level), the screen
// shake that powers add to it, and the camera-zone data the level editor edits.

#include "engine/core/math/Vector2.h"
#include "game/presentation/CameraZonePanel.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Game {
class Camera;
}

struct CameraModifierState : CameraZoneState {
    // The level camera, deleted through this pointer at level end; none until the level starts.
    Game::Camera* camera = nullptr;
    int32_t positionTransitionDuration = 0; // ms, set by reset
    int32_t scaleTransitionDuration = 0;    // ms, set by reset
    // 0 to 1; kept by reset.
    float shake = 0.0f;
};

class CameraModifierCptGD;

class CameraModifierCpt : public GameComponent<CameraModifierCpt, CameraModifierState> {
public:
    static constexpr int32_t kDefaultTransitionDuration = 1000;
    static constexpr float kDefaultDecreaseSpeed = 0.6f;

    CameraModifierCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "CameraModifierCpt"; }

    // No camera, durations 1000, zoom 51, the default boxes; the shake stays as it is.
    void reset() override;
    // The zone keys with "scaleTransitionDuration" and "positionTransitionDuration".
    void reflect(Kesto::JReflect& visitor) override;
    int32_t drawDebug(uint32_t options) override;
    // The panel's fields through the sink; nonzero when one changed.
    int32_t drawDebug(PanelFieldSink& sink);

    // shake = clamp(shake + amount, 0, 1).
    void addShake(float amount);
    // (0, 0) without shake; otherwise shake^2 along an angle from the game engine's random state
    // (the state steps once).
    Kesto::Vector2 getShakeOffset();
    // Loses dt x 0.001 x the definition's "screenShakeDecreaseSpeed" (0.6 without one), down to 0.
    void decreaseShake(float dtMs);
    float getDecreaseSpeed() const;
};

// "screenShakeAmplitudeMin" and "screenShakeAmplitudeMax" are kept for the definition's sake;
// "screenShakeDecreaseSpeed" is the shake lost per second.
class CameraModifierCptGD : public Kesto::ComponentGD<CameraModifierCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    float screenShakeAmplitudeMin = 0.2f;
    float screenShakeAmplitudeMax = 0.75f;
    float screenShakeDecreaseSpeed = CameraModifierCpt::kDefaultDecreaseSpeed;
};
