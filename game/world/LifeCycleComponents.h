#pragma once
// Component types of the ends of entities: a lifetime (AutoKillCpt), death (DeadCpt), killing on
// contact (KillerCpt) and the mark of deferred destruction (DestroyEntityCpt).

#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

// Milliseconds left before the entity is destroyed; set from the definition's "timeOut" when the
// entity joins the auto-kill system.
struct AutoKillState {
    float countdown = 0.0f;
};

class AutoKillCpt : public GameComponent<AutoKillCpt, AutoKillState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "AutoKillCpt"; }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }
};

// "type" (0 and 2 count down always, 1 only while the entity's view has finished or it has no
// drawable, other values never), "timeOut" in seconds, and "nextEntity", the layout created in
// its place when the time runs out.
class AutoKillCptGD : public Kesto::ComponentGD<AutoKillCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // Sets the name and its hash (0 for an empty name).
    void setNextEntity(const char* name);

    int32_t type = 0;
    float timeOut = 0.0f;
    std::string nextEntity;
    // djb2 hash of nextEntity, recomputed whenever the definition is read.
    uint32_t nextEntityHash = 0;
};

// Game clock (ms) of the death, and whether this death's respawn was already asked for.
struct DeadState {
    int64_t timeOfDeath = 0;
    bool respawnPosted = false;
};

class DeadCpt : public GameComponent<DeadCpt, DeadState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "DeadCpt"; }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }
};
GULPER_COMPONENT_GD(DeadCpt, Kesto::ComponentGD<DeadCpt>)

// Marks an entity that kills on contact; the level editor flags such cells.
class KillerCpt : public GameComponent<KillerCpt> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "KillerCpt"; }
    // Nothing of the source is copied.
    void copyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    void applyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }
};

class KillerCptGD : public Kesto::ComponentGD<KillerCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    bool infiniteKiller = false;
};

// Updates of the destroy-entity manager seen since the mark.
struct DestroyEntityState {
    int32_t waitCounter = 0;
};

class DestroyEntityCpt : public GameComponent<DestroyEntityCpt, DestroyEntityState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "DestroyEntityCpt"; }
    void reset() override { waitCounter = 0; }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }
};
GULPER_COMPONENT_GD(DestroyEntityCpt, Kesto::ComponentGD<DestroyEntityCpt>)
