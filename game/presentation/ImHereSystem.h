#pragma once
// Updates the player markers once a frame: a marker whose parent is a local player's character
// gets its view and controller icon the first time; then it shows before the match starts and
// while its character has stood still for more than kStillMs of game clock (not while the
// character is dead or plays its start animation), and follows the character's position.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class ImHereCpt;

class ImHereSystem : public GameSystem<ImHereSystem> {
public:
    // A character must have stood still longer than this (game clock ms) for its marker to show.
    static constexpr int64_t kStillMs = 1000;
    // The title character's animation state that hides the marker in any case (its start).
    static constexpr int32_t kHiddenAnimState = 24;

    explicit ImHereSystem(Kesto::World* world) : GameSystem<ImHereSystem>(world, "ImHereSystem") {}

    // "ImHere Filter": ImHereCpt on active, culled entities.
    bool userActivate() override;
    bool userDeactivate() override;

    // Every marker of the filter, at the game engine's clock.
    void update(int64_t ms);
    // One marker at game clock now, with the match started or not.
    void updateMarker(Kesto::Entity* marker, int64_t now, bool matchStarted);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    // The marker's live parent, or null.
    Kesto::Entity* findParent(Kesto::Entity* marker) const;
    // Makes the marker view, hands it to the entity's DrawableCpt and shows the controller icon of
    // the parent's controller number; nothing without a DrawableCpt.
    void initialise(Kesto::Entity* marker, ImHereCpt& cpt, const Kesto::Entity& parent);

    Kesto::EntityFilter* m_filter = nullptr;
};
