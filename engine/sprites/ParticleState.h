#pragma once
// One state of a particle: a small program of transformers with a life, a time factor, blending
// flags and the state that follows it, entered directly or through a timed cross-fade. A state
// whose life is 0 or more and whose nextState is set also serves as a transition from fromState.

#include "engine/sprites/TransformerList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {

class Particle;
class ParticleStateView;
class ParticleView;
class PlayerFactory;

class ParticleState : public VirtualReflective, public TransformerList {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;

    // A state view bound to the particle view (one per creation form of the view; both alike).
    std::unique_ptr<ParticleStateView> createStateView(ParticleView* view, PlayerFactory* factory) const;

    // Stores the name and its hashed name.
    void setName(const std::string& value);
    uint32_t getNameHash() const { return m_nameHash; }
    int32_t getIndex() const { return m_index; }
    Particle* getParticle() const { return m_particle; }
    void link(Particle* particle, int32_t index) { m_particle = particle, m_index = index; }

    std::string name;
    float speed = 1.0f;
    float randomSpeed = 0.0f;
    bool additive = false;
    bool billboard = false;
    int32_t lifeDuration = 3000;
    int32_t randomLifeDuration = 0;
    bool cancelRotations = false;
    bool incrementalMove = false;
    int16_t nextState = -1;
    // Only compared with the view's current state: -1 (the value when the key is absent) matches
    // no state.
    int16_t fromState = -1;
    int32_t changeStateDuration = 0;
    bool executeCurrentStateDuringTransition = true;
    bool executeNextStateDuringTransition = true;
    int32_t spriteState = -4;

private:
    uint32_t m_nameHash = 0;
    int32_t m_index = -1;
    Particle* m_particle = nullptr;
};

} // namespace Kesto
