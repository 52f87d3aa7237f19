#pragma once
// Keeps the ground decals under their characters once a frame. An arrow shows the direction the
// character is heading for (the requested one, else the current one), as picture 0 to 3 for 0, 90,
// 180 and 270 degrees, 4 more under inverted controls. It shows at once when the direction changes
// and for kShowMs after; later only while a turn is waiting (requested differs from current). It is
// hidden while the character stands or is dead. A death decal shows exactly while its character is
// dead. Nothing shows while the match is over.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class GroundDecalSystem : public GameSystem<GroundDecalSystem> {
public:
    // How long an arrow stays after its direction changed (game clock ms).
    static constexpr int64_t kShowMs = 1000;
    // Added to the arrow's picture under the inverted-controls power-down.
    static constexpr int32_t kInvertedStates = 4;

    explicit GroundDecalSystem(Kesto::World* world) : GameSystem<GroundDecalSystem>(world, "GroundDecalSystem") {}

    // "GroundDecals Filter": GroundDecalCpt on active, culled entities.
    bool userActivate() override;
    bool userDeactivate() override;

    // Every decal of the filter, with the game engine's match-over flag.
    void update(int64_t dt);
    // One decal.
    void updateDecal(Kesto::Entity* decal, int64_t dt, bool matchOver);

    // 0 for (1, 0), 180 for (-1, 0), 90 for (0, 1), -90 for any other vector.
    static float angleOf(float x, float y);
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
