#pragma once
// The pellet system of one pellet component Cpt: its filter lives while the system is active,
// and every start, level start and level end restarts it.

#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"
#include "game/rules/pellets/PowerPelletSystemBase.h"
#include "game/world/GameComponent.h"

template <class Cpt, class S>
class PowerPelletSystem : public PowerPelletSystemBase, public GameSystem<S> {
public:
    PowerPelletSystem(Kesto::World* world, const char* name) : GameSystem<S>(world, name) {}

    bool userActivate() override {
        createFilters(*this->getWorld(), Kesto::Component<Cpt>::GetTypeId());
        restart();
        return true;
    }
    bool userDeactivate() override {
        destroyFilters(*this->getWorld());
        return true;
    }
    void onLevelStart() override { restart(); }
    void onLevelEnd() override { restart(); }

protected:
    bool* getTakenFlag(Kesto::Entity* pellet) const override {
        Cpt* cpt = pellet ? pellet->getComponent<Cpt>() : nullptr;
        return cpt ? &cpt->taken : nullptr;
    }
};
