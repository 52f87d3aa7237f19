#pragma once
// The gulp-dots' rule. Characters eat dots (a PickableEvent takes the dot away and gives it to the
// eater); when fewer than lowDotThreshold dots remain for respawnDelay, or none at all, the host
// (or the single device offline) posts a SpawnGulpDotsEvent and every device refills the empty dot
// cells of the level, each dot cell owning the id first + its place in the visiting order.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
struct PickableEvent;
struct SpawnGulpDotsEvent;

class PickableSystem : public GameSystem<PickableSystem> {
public:
    static constexpr const char* kDotOutEffect = "fx_gulpdot_out";
    static constexpr const char* kDotInEffect = "fx_gulpdot_in";

    explicit PickableSystem(Kesto::World* world) : GameSystem<PickableSystem>(world, "PickableSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // The game starts on the loaded level: its dot cells are counted and the timer is 0.
    void onLevelStart() override { countLevelDots(); }

    // Per frame (dt in ms), offline or on the host only, while the game mode brings dots back and
    // the level has dot cells: outside the tutorial the timer runs while fewer than
    // lowDotThreshold dots remain; a respawn comes when the timer has run out or no dot is left.
    void update(int64_t dt);
    // levelDotCount := the dot cells over every layer of the level; respawnTimer := 0.
    void countLevelDots();
    // Not while the tutorial's get-dots goal is reached nor during the battle's hurry-up; else the
    // timer is re-armed and a SpawnGulpDotsEvent posted for levelDotCount ids. True when posted.
    bool respawnDots();

    // Handling of a SpawnGulpDotsEvent: every empty dot cell gets a new dot; a cell that still holds
    // its dot keeps it, with its id. The number of dots made; without a level grid, or when the ids
    // from the first one on do not fit the network ids, nothing is made and an error is reported; an
    // id already in use is not given to a second dot.
    int32_t refillGulpDots(const SpawnGulpDotsEvent& event);
    // Handling of a PickableEvent (after the sender's slot is touched): the pick-up is found (by
    // network id, or taken out of its cell), a gulp-dot goes to its eater when the eater is a title
    // character and leaves its effect, a place to reach is counted, and the pick-up dies. A cell
    // outside the grid, a pick-up already gone or dead, or anything that is no pick-up (a wall, a
    // wormhole, a character) changes nothing. False then.
    bool onPickableEvent(const PickableEvent& event);
    // The picked item dies at the current game time.
    static void killPickedItem(Kesto::Entity* entity);
    // What a character may pick up (it has a PickableCpt). False for null.
    static bool isPickable(const Kesto::Entity* entity);

    // Pick-ups in the filter (active, in the culling region, no fruit).
    int32_t countDots() const;
    int32_t getLowDotThreshold() const { return m_lowDotThreshold; }
    int64_t getRespawnDelay() const { return m_respawnDelay; }
    int64_t getRespawnTimer() const { return m_respawnTimer; }
    void setRespawnTimer(int64_t ms) { m_respawnTimer = ms; }
    int32_t getLevelDotCount() const { return m_levelDotCount; }
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
    int32_t m_lowDotThreshold = 10;
    int64_t m_respawnDelay = 15000;
    int64_t m_respawnTimer = 0;
    int32_t m_levelDotCount = -1;
};
