/*
 * Takes over as the active movement services for as long as the object lives: the constructor
 * installs it and the destructor installs null. The overrides answer from public fields that a
 * test sets beforehand, or log the call for the test to inspect afterwards.
 */
#pragma once
// Movement services a test steers and reads: hurry-up, the setup difficulty, received states of
// remote characters, and a record of deaths, wall bump sounds and wormhole uses.

#include "engine/ecs/Entity.h"
#include "game/characters/movement/MovementServices.h"

#include <map>
#include <vector>

class RecordingMovementServices : public MovementServices {
public:
    RecordingMovementServices() { install(this); }
    ~RecordingMovementServices() override { install(nullptr); }

    bool isHurryUp() override { return hurryUp; }
    int32_t getBattleDifficulty() override { return difficulty; }
    // The entity is logged first and the call then goes on to the base, so a recorded death is
    // still handled as usual.
    void setDead(Kesto::Entity* entity, int64_t time) override {
        deaths.push_back(entity);
        MovementServices::setDead(entity, time);
    }
    void postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause) override {
        (void)missile, (void)cause;
        explosions.push_back(position);
    }
    void playWallBump(bool local) override { ++(local ? localBumps : otherBumps); }
    void onLocalPlayerUsedWormhole() override { ++wormholeUses; }
    // With no entry for the entity it returns false and leaves state as the caller passed it.
    bool getReceivedState(const Kesto::Entity* entity, ReceivedState& state) override {
        const auto it = received.find(entity);
        if (it == received.end()) return false;
        state = it->second;
        return true;
    }

    bool hurryUp = false;
    int32_t difficulty = 1;
    std::map<const Kesto::Entity*, ReceivedState> received;
    std::vector<Kesto::Entity*> deaths;
    std::vector<Kesto::Vector2> explosions;
    int localBumps = 0;
    int otherBumps = 0;
    int wormholeUses = 0;
};
