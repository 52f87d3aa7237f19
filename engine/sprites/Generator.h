#pragma once
// Particle generators: the emitter kind of drawable. A generator embeds one particle definition
// and describes when and how many copies of it are emitted (patterns), in which directions, with
// which random spreads and offsets, and whether the particles move with the emitter or stay where
// they were born. Flagged simpleParticle, it shows a single particle instead.

#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <memory>

namespace Kesto {

class Particle;

class Generator : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    Generator();
    ~Generator() override;
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Loads the particle, then takes its chain life as the longest life of an emitted particle.
    void load() override;
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    // A generator view remembering the factory and the form (a single particle view with
    // simpleParticle); none without a particle.
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override;
    void resolveReferences() override;
    void finishReferences() override;
    void invalidateLayout() override;
    int32_t getPartCount() override { return 1; }
    Drawable* getPart(int32_t index) override;

    Particle* getParticle() const { return m_particle.get(); }
    // Takes the particle (built in code); its generator link is set.
    void setParticle(std::unique_ptr<Particle> particle);
    int64_t getMaxLife() const { return m_maxLife; }

    bool simpleParticle = false;
    float globalSpeed = 1.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    uint16_t angleSweepDuration = 0;
    float randomAngle = 0.0f;
    int32_t startRandomX = 0;
    int32_t startRandomY = 0;
    bool bindPosition = false;
    bool randomParticles = true;
    bool sameMultiParticles = false;
    uint16_t multiNbParticles = 0;
    float multiGlobalAngle = 0.0f;
    uint16_t randomMultiNbParticles = 0;
    float randomMultiDeltaAngle = 0.0f;
    uint16_t firstPatternDelay = 0;
    uint32_t patternDeltaTime = 0;
    uint16_t patternDeltaTimeRandom = 0;
    int32_t patternDuration = 0;
    int32_t nextPatternDelay = 0;

private:
    std::unique_ptr<Particle> m_particle;
    int64_t m_maxLife = -1;
};

} // namespace Kesto
