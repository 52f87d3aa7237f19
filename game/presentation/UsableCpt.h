#pragma once
// Something the players' characters can use by coming close: up to four circles around a point
// offset from the entity. The usable system counts each frame how many player characters stand in
// the activation and the deactivation circle; the action and neutral radii are kept for the code
// that acts on the counts. A radius of -1 means the circle does not exist.

#include "engine/core/math/Vector2.h"
#include "game/world/GameComponent.h"

#include <cstdint>

struct UsableState {
    // Counts of the last update.
    int32_t charactersInActivationZone = 0;
    int32_t charactersInDeactivationZone = 0;
    // The circles' centre relative to the entity's position, in world units.
    Kesto::Vector2 offset;
    float deactivationZoneRadius = -1.0f;
    float activationZoneRadius = -1.0f;
    float actionZoneRadius = 0.0f;
    float neutralZoneRadius = -1.0f;
};

class UsableCpt : public GameComponent<UsableCpt, UsableState> {
public:
    static constexpr float kNoZone = -1.0f;

    UsableCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "UsableCpt"; }

    // The four radii back to their starting values; the counts and the offset stay.
    void reset() override;
    // "offset" {"x", "y"}, "deactivationZoneRadius", "activationZoneRadius", "actionZoneRadius",
    // "neutralZoneRadius".
    void reflect(Kesto::JReflect& visitor) override;
    // Shown for the debugger's value flags (2 or 4).
    bool hasDebugView(uint32_t options) const override { return (options & 6u) != 0; }
    // The offset and the four radii as drag fields; 1 when one of them changed.
    int32_t drawDebug(uint32_t options) override;

    // Whether a point at squared distance d2 from the centre lies in a circle of that radius (the
    // border included); never for a circle that does not exist.
    static bool isInZone(float radius, float d2) { return radius != kNoZone && radius * radius >= d2; }
};
GULPER_COMPONENT_GD(UsableCpt, Kesto::ComponentGD<UsableCpt>)
