#pragma once
// The components of ghosts and of the particle effect a dying character leaves: GhostCpt with its
// definition (the title character a ghost of no player turns into, the effect it leaves when it
// dies) and CharParticlesCpt, which marks that effect.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

// Ghost animation states, and the clip layer 1 plays when one is entered.
enum GhostAnimState : int32_t {
    kGhostAnimNone = 0,         // not chosen yet
    kGhostAnimNormal = 1,       // "Idle"
    kGhostAnimScared = 2,       // "Idle", with the child effect "fx_scared"
    kGhostAnimDead = 3,         // "Dead"
    kGhostAnimEaten = 4,        // "Eaten"
    kGhostAnimSpawning = 5,     // "Spawn"
    kGhostAnimEating = 6,       // "Eat"
    kGhostAnimEatingPlayer = 7, // "EatPlayer": it comes back as a title character afterwards
    kGhostAnimEjected = 8,      // "Ejected" (end-of-game outro)
};

struct GhostState {
    // The player slot (0 to 3) the ghost belongs to; 0xFFFF, which reads as -1, for a ghost of
    // the level.
    uint16_t playerIndex = 0xFFFF;
    // A GhostAnimState.
    int32_t animState = kGhostAnimNone;
    // The spawn clip plays; cleared when it ends.
    bool isSpawning = true;
    // Its death was handled as a death event (whatever the cause): it dies "Eaten", not "Dead".
    bool isEaten = false;
    // It has eaten a title character and comes back as one when its eat clip ends.
    bool willComeBack = false;
};

class GhostCpt : public GameComponent<GhostCpt, GhostState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "GhostCpt"; }

    void reset() override { state() = GhostState(); }
    // The player slot, -1 for none.
    int32_t getPlayerSlot() const { return static_cast<int16_t>(playerIndex); }
};

class GhostCptGD : public Kesto::ComponentGD<GhostCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "gulperEntityName" and "charparticles", read only (each kept as its hashed name).
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // With the resource flag (2): the resources of the particle effect's template as well.
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;
    // Sets both names; an empty or null name hashes to 0.
    void setNames(const char* gulperEntityName, const char* charParticlesName);

    uint32_t gulperEntityHash = 0;
    uint32_t charParticlesHash = 0;
};

// Marks a particle effect entity; its state field keeps the name the effect's rules use, so the
// component stands on the plain component base.
class CharParticlesCpt : public Kesto::Component<CharParticlesCpt> {
public:
    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kRespawning = 1;

    CharParticlesCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<CharParticlesCpt>(entity, gd) {}
    static const char* GetName() { return "CharParticlesCpt"; }

    void copyFrom(const Kesto::ComponentBase& source) override { state = static_cast<const CharParticlesCpt&>(source).state; }
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }
    void reset() override { state = kWaiting; }

    // kWaiting while the effect stays with a dead character; kRespawning once its respawn clip
    // has started.
    int32_t state = kWaiting;
};
GULPER_COMPONENT_GD(CharParticlesCpt, Kesto::ComponentGD<CharParticlesCpt>)
