#pragma once
// The heart-beat jelly wave, each frame: the wave grows and every cube its front passes bounces.
// A wave whose radius reaches its end loses its component, and its actor is destroyed.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class HeartBeatFXSystem : public GameSystem<HeartBeatFXSystem> {
public:
    explicit HeartBeatFXSystem(Kesto::World* world) : GameSystem<HeartBeatFXSystem>(world, "HeartBeatFXSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // One frame of dt ms.
    void update(int64_t dt);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
