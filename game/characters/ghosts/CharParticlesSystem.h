#pragma once
// The particle effect a dying character leaves as its child "CharParticles": created at the death,
// its "Respawn" clip started on the character that comes back, and removed once that clip is over.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class CharParticlesSystem : public GameSystem<CharParticlesSystem> {
public:
    explicit CharParticlesSystem(Kesto::World* world) : GameSystem<CharParticlesSystem>(world, "CharParticlesSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // The hashed name of the child ("CharParticles") the effect hangs under.
    static uint32_t getChildName();
    // Asks for the character's child "CharParticles" made from the template.
    void createCharParticles(Kesto::Entity* character, uint32_t templateHash);
    // The effect's respawn starts: state 1 and, with a 3D object, "Respawn" on its layer 0.
    // Nothing for null.
    static void startRespawn(Kesto::Entity* particles);
    // Effects whose respawn started and whose layer-0 clip is over (or that have no 3D object)
    // are destroyed.
    void update(int64_t ms);

    // "CharParticles Filter": CharParticlesCpt, Active and Culled.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
