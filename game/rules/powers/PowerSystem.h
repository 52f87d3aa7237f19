#pragma once
// The power systems: one per power type, each applies its power, checks every frame whether the
// power is over (the host then announces the end to every device with a PowerEndEvent<S>), does
// the power's own per-frame work, and on that event ends the kind of power on every title
// character, destroys the power's actors and releases the pellet system of its kind. The phases
// and timers of a power live in its holder's GulperCpt, stepped by the title-character system.

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/powers/PowerCpt.h"
#include "game/world/GameComponent.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <cstdint>
#include <vector>

class PowerSystemBase {
public:
    virtual ~PowerSystemBase() = default;

    // Builds the system's filter (named after the system): TransformCpt, the power's component,
    // tags Active and Culled.
    virtual void onStart(Kesto::World* world) = 0;
    // Destroys the filter.
    virtual void onStop(Kesto::World* world);
    // The debug name ("Bait PowerDown System" ...).
    virtual const char* getName() const = 0;
    // The holder's phase of the power in play (the filter's first entity); 0 when none.
    virtual int32_t getPhase() const;
    // The holder's progress through its current phase; 0 when no power is in play.
    virtual float getPhaseProgress() const;
    // Per frame, with the world's frame time in whole milliseconds.
    virtual void update(int64_t ms) = 0;
    // The end of this kind of power, as the PowerEndEvent<S> handling asks it (any device).
    virtual void end(const PowerEndPayload* event) = 0;

    Kesto::EntityFilter* getFilter() const { return m_filter; }

    // --- Shared steps of the powers ---
    // A power starts only while the game runs (started, not ended) and with a holder.
    static bool canApply(const Kesto::Entity* holder);
    // The power's actor from its layout (null, logged, when the layout makes nothing).
    static Kesto::Entity* createPowerActor(const char* layoutName);
    // Registers a new actor with the game engine's spawned actors.
    static void addSpawnedActor(Kesto::Entity* actor);
    // Deferred destruction of an actor through the game engine (null-safe).
    static void destroyActor(Kesto::Entity* actor);
    // The power is over: its holder is gone, inactive or dead, or no longer holds this type of
    // power of this kind.
    static bool isPowerOver(const PowerCptBase& power, bool powerDown);
    // Offline or on the host: posts the end event of the type (6 bytes). A client waits for
    // the host's event and posts nothing. True when posted.
    static bool postPowerEnd(uint16_t eventType);
    // The end of a kind of power on every title character (the title characters' own rule).
    static void endAllOfKind(bool powerDown);
    // The pellet system of the kind counts down to its next pellet.
    static void releasePelletSystem(Kesto::World* world, bool powerDown);
    // The holder's phase of the power (-1 when the holder is no title character) and its progress
    // through that phase (elapsed / the phase's length; 1 for a length below 1; 0 without a holder).
    static int32_t holderPhaseOf(const PowerCptBase& power);
    static float holderProgressOf(const PowerCptBase& power);
    // The entity is a title character (it has a GulperCpt).
    static bool isGulper(const Kesto::Entity* entity);
    // An actor that follows something sits on the holder from now on.
    static void attachToHolder(Kesto::Entity* actor, Kesto::Entity* holder);

protected:
    // The power component of the filter's first entity, or null.
    PowerCptBase* firstPower() const;
    virtual PowerCptBase* powerOf(Kesto::Entity* entity) const = 0;

    Kesto::EntityFilter* m_filter = nullptr;
};

// C: the power's component class, S: the concrete system.
template <class C, class S>
class PowerSystem : public PowerSystemBase, public GameSystem<S> {
public:
    PowerSystem(Kesto::World* world, const char* name) : GameSystem<S>(world, name), m_name(name) {}

    static constexpr bool kPowerDown = C::kPowerDown;

    bool userActivate() override {
        onStart(this->getWorld());
        return true;
    }
    bool userDeactivate() override {
        onStop(this->getWorld());
        return true;
    }
    void onStart(Kesto::World* world) override {
        if (m_filter) return;
        m_filter = world->getFilterMgr().createFilter(m_name, 0);
        m_filter->addRequiredComponent(Kesto::Component<TransformCpt>::GetTypeId());
        m_filter->addRequiredComponent(Kesto::Component<C>::GetTypeId());
        m_filter->addRequiredTag(kTagActive);
        m_filter->addRequiredTag(kTagCulled);
    }
    const char* getName() const override { return m_name; }

    void update(int64_t ms) override {
        if (!m_filter) return;
        m_filter->lock();
        for (Kesto::Entity* entity : std::vector<Kesto::Entity*>(m_filter->getEntities())) {
            C* power = entity->getComponent<C>();
            if (!power) continue;
            if (!checkEnd(*power)) tick(*power, ms);
        }
        m_filter->unlock();
    }
    void end(const PowerEndPayload* event) override { onEnd(event); }

    // Over: the host (or the offline device) posts the end event; a client posts nothing.
    virtual bool checkEnd(C& power) {
        if (!isOver(power)) return false;
        postPowerEnd(BaseEvent<PowerEndEvent<S>>::getTypeId());
        return true;
    }
    // The power's own per-frame work.
    virtual void tick(C& power, int64_t ms) { (void)power, (void)ms; }
    virtual bool isOver(const C& power) const { return isPowerOver(power, kPowerDown); }
    // Ends the kind of power on every title character, destroys the power in play's actors, and
    // releases the pellet system in every case.
    virtual void onEnd(const PowerEndPayload* event) {
        (void)event;
        if (m_filter && !m_filter->getEntities().empty()) {
            if (C* power = m_filter->getEntities().front()->template getComponent<C>()) {
                if (isGulper(power->holder)) endAllOfKind(kPowerDown);
                destroyPowerEntities(*power);
            }
        }
        releasePelletSystem(this->getWorld(), kPowerDown);
    }
    // Destroys the power's actor; powers with more actors destroy those first.
    virtual void destroyPowerEntities(C& power) { destroyActor(power.getEntity()); }

    // Steps 1 to 3 of every apply: the actor of the layout, its component reset and given the
    // holder, the actor handed to the engine. Null when the game does not run, without a holder
    // or when the layout makes no actor with the component.
    C* spawnPower(Kesto::Entity* holder, const char* layoutName) {
        if (!canApply(holder)) return nullptr;
        Kesto::Entity* actor = createPowerActor(layoutName);
        if (!actor) return nullptr;
        C* power = actor->getComponent<C>();
        if (!power) {
            destroyActor(actor);
            return nullptr;
        }
        power->reset();
        power->holder = holder;
        attachToHolder(actor, holder);
        addSpawnedActor(actor);
        return power;
    }

protected:
    PowerCptBase* powerOf(Kesto::Entity* entity) const override { return entity ? entity->getComponent<C>() : nullptr; }

private:
    const char* m_name;
};

template <class C, class S>
class PowerUpSystem : public PowerSystem<C, S> {
public:
    using PowerSystem<C, S>::PowerSystem;
};
template <class C, class S>
class PowerDownSystem : public PowerSystem<C, S> {
public:
    using PowerSystem<C, S>::PowerSystem;
};
