#pragma once
// The ghost AI: each time an AI-driven ghost reaches a new tile it wishes the open, safe direction
// (never the way back) whose neighbouring tile is nearest to a target tile, breaking ties with the
// game's random state. The target tile follows the ghost's targeting style and the title character
// it hunts. Runs where ghosts are simulated: offline, or on the host of an online game.

#include "game/level/LevelPath.h" // Vector2i
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class GhostControllerCpt;

class GhostControllerSystem : public GameSystem<GhostControllerSystem> {
public:
    explicit GhostControllerSystem(Kesto::World* world) : GameSystem<GhostControllerSystem>(world, "GhostControllerSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // Every ghost's home is the tile it stands on.
    void onLevelStart() override;

    // Per frame (the frame time is not used): the decisions, offline or on the host only.
    void update(int64_t ms);
    // One decision for every ghost of the filter, in its order.
    void chooseDirection();
    void chooseDirectionOf(Kesto::Entity* ghost);
    // The tile the ghost aims at; its target is updated on the way.
    Vector2i chooseTargetTile(Kesto::Entity* ghost);
    // The held target must go: none, inactive, dead, powered up or farther than the wandering radius.
    bool isTargetLost(const GhostControllerCpt& controller) const;
    // The reference of the flanking style: the first chaser's tile, else the tile three tiles behind
    // the player character with the lowest number, else (0, 0).
    Vector2i getReferenceTile() const;

    // "ghost AI filter": TransformCpt, DirectionCpt, GhostControllerCpt and Active.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    // The controller's target, when it is still a live character (without reading a stale one).
    Kesto::Entity* liveTarget(const GhostControllerCpt& controller) const;
    static void setTarget(GhostControllerCpt& controller, Kesto::Entity* target);

    Kesto::EntityFilter* m_filter = nullptr;
};
