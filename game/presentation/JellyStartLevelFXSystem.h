#pragma once
// The start-of-level jelly wave, each frame: the background keeps the current skin variant, the wave
// grows, and every cube its front passes bounces and takes its skin colour as the colour it fades to.
// A wave whose radius reaches its end loses its component, and its actor is destroyed.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class JellyStartLevelFXSystem : public GameSystem<JellyStartLevelFXSystem> {
public:
    explicit JellyStartLevelFXSystem(Kesto::World* world) : GameSystem<JellyStartLevelFXSystem>(world, "JellyStartLevelFXSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // One frame of dt ms.
    void update(int64_t dt);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
