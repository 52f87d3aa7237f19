#pragma once
// The ghost AI's component: the title character a ghost hunts, the tile it goes home to, the tile
// of its last decision and the player it stands for; its definition holds the search radii and the
// targeting style.

#include "game/level/LevelPath.h" // Vector2i
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

struct GhostControllerState {
    // The title character hunted; null when none. Its identifier is kept with it so that a target
    // destroyed meanwhile is never taken for another character.
    Kesto::Entity* target = nullptr;
    uint32_t targetGuid = 0xFFFFFFFFu;
    // Where the ghost stood at level start: aimed at without a target.
    Vector2i homeTile{0, 0};
    // Where the last direction decision was taken.
    Vector2i lastDecisionTile{0, 0};
    // The player number (1 to 4) of a bot's or player's ghost steered by the AI; -1 for a plain ghost.
    int32_t playerIndex = -1;
    // A copy hunts nobody until it decides.
    void dropEntityLinks() { target = nullptr, targetGuid = 0xFFFFFFFFu; }
};

class GhostControllerCpt : public GameComponent<GhostControllerCpt, GhostControllerState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "GhostControllerCpt"; }

    void reset() override { state() = GhostControllerState(); }
    // The definition's targeting style (0 without a definition).
    int32_t getGhostType() const;
    // The definition's radii (10 and 5 without a definition).
    float getWanderingAggroRadius() const;
    float getChangeTargetAggroRadius() const;
};

class GhostControllerCptGD : public Kesto::ComponentGD<GhostControllerCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // Targeting styles.
    static constexpr int32_t kChaser = 0;   // the target's tile
    static constexpr int32_t kAmbusher = 1; // ahead of the target, preferring another's target
    static constexpr int32_t kFlanker = 2;  // mirrored about a reference tile
    static constexpr int32_t kWanderer = 3; // any open direction

    // "wanderingAggroRadius", "changeTargetAggroRadius", "ghostType" (kept only when 1 or more).
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    // Search radius without a target; a held target farther away is dropped.
    float wanderingAggroRadius = 10.0f;
    // Search radius while holding a target.
    float changeTargetAggroRadius = 5.0f;
    int32_t ghostType = kChaser;
};
