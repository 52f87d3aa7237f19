#pragma once
// The component and definition templates of the eight powers. A power's component sits on the
// actor the power spawns and knows the title character that holds the power; its definition is
// the power's own keys followed by the shared timing record.

#include "game/world/PowerCptBase.h"
#include "game/world/GameComponent.h"

#include <cstdint>

// Whether the entity has a DeadCpt.
bool isEntityDead(const Kesto::Entity* entity);

// T: the concrete component (declares `static constexpr int32_t kPowerType`), S: its own state.
template <class T, class S = NoCptState>
class PowerCpt : public PowerCptBase, public GameComponent<T, S> {
public:
    PowerCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent<T, S>(entity, gd) {}

    const PowerCptGDBase* getPowerGD() const override { return dynamic_cast<const PowerCptGDBase*>(this->getGD()); }
    int32_t getPowerType() const override { return T::kPowerType; }
    // No holder and the state's starting values.
    void reset() override {
        holder = nullptr;
        this->state() = S();
    }
    // The own state; like every link to another entity, the holder is not copied (a copy is
    // nobody's power until apply gives it a holder).
    void copyFrom(const Kesto::ComponentBase& source) override {
        if (&source == static_cast<const Kesto::ComponentBase*>(this)) return;
        GameComponent<T, S>::copyFrom(source);
        holder = nullptr;
    }
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }
};
template <class T, class S = NoCptState>
class PowerUpCpt : public PowerCpt<T, S> {
public:
    static constexpr bool kPowerDown = false;
    using PowerCpt<T, S>::PowerCpt;
};
template <class T, class S = NoCptState>
class PowerDownCpt : public PowerCpt<T, S> {
public:
    static constexpr bool kPowerDown = true;
    using PowerCpt<T, S>::PowerCpt;
};

template <class T>
class PowerCptGD : public Kesto::ComponentGD<T> {};
// A power-up's definition: the power's own keys, "ghostKillTimeBonus", "gulperKillTimeBonus",
// then the timing record (reflectPowerUpKeys).
template <class T>
class PowerUpCptGD : public PowerUpGD, public PowerCptGD<T> {};
// A power-down's definition: the power's own keys, then the timing record (reflectPowerTiming).
template <class T>
class PowerDownCptGD : public PowerDownGD, public PowerCptGD<T> {};

// A power component class X of type TYPE over BASE (PowerUpCpt or PowerDownCpt) with state S.
#define GULPER_POWER_COMPONENT(X, TYPE, BASE, S)                                                   \
    class X : public BASE<X, S> {                                                                  \
    public:                                                                                        \
        static constexpr int32_t kPowerType = TYPE;                                                \
        X(::Kesto::Entity* entity, const ::Kesto::ComponentGDBase* gd) : BASE<X, S>(entity, gd) {} \
        static const char* GetName() { return #X; }                                                \
    };
