/*
 * Holds the settings of a particle emitter and passes a drawable's life cycle calls on to the one
 * particle it owns. Loading also records the particle's chain life, which GeneratorView uses to
 * tell which overdue patterns can be passed over. A view is either the particle's own, with
 * simpleParticle, or a GeneratorView. Without a particle the forwarding calls do nothing and no
 * view is made.
 */
#include "engine/sprites/Generator.h"

#include "engine/sprites/GeneratorView.h"
#include "engine/sprites/Particle.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Generator, "Kesto::Generator", &Drawable::classDesc())

Generator::Generator() = default;

Generator::~Generator() = default;

void Generator::reflect(ReflectiveFunctor& f) {
    reflectField(f, m_particle, "PARTICLE");
    // The back link is set as soon as the particle has been read, just as setParticle does for one
    // built in code.
    if (f.isReading() && m_particle) m_particle->setGenerator(this);
    reflectField(f, simpleParticle, "simpleParticle");
    reflectField(f, randomParticles, "randomParticles");
    reflectField(f, globalSpeed, "globalSpeed");
    reflectField(f, startAngle, "startAngle");
    reflectField(f, endAngle, "endAngle");
    reflectField(f, angleSweepDuration, "angleSweepDuration");
    reflectField(f, randomAngle, "randomAngle");
    reflectField(f, startRandomX, "startRandomX");
    reflectField(f, startRandomY, "startRandomY");
    reflectField(f, bindPosition, "bindPosition");
    reflectField(f, multiNbParticles, "multiNbParticles");
    reflectField(f, multiGlobalAngle, "multiGlobalAngle");
    reflectField(f, randomMultiNbParticles, "randomMultiNbParticles");
    reflectField(f, randomMultiDeltaAngle, "randomMultiDeltaAngle");
    reflectField(f, sameMultiParticles, "sameMultiParticles");
    reflectField(f, firstPatternDelay, "firstPatternDelay");
    reflectField(f, patternDeltaTime, "patternDeltaTime");
    reflectField(f, patternDeltaTimeRandom, "patternDeltaTimeRandom");
    reflectField(f, patternDuration, "patternDuration");
    reflectField(f, nextPatternDelay, "nextPatternDelay");
}

void Generator::setParticle(std::unique_ptr<Particle> particle) {
    m_particle = std::move(particle);
    if (m_particle) m_particle->setGenerator(this);
}

void Generator::load() {
    if (!m_particle) return;
    m_particle->load();
    // Asked only after the particle's own load. Until then the value is -1, and GeneratorView
    // treats no pattern as too old while it is negative.
    m_maxLife = m_particle->chainLife();
}

void Generator::unload() {
    if (m_particle) m_particle->unload();
}

GameElement* Generator::createPlayer(PlayerFactory* factory) {
    if (!m_particle) return nullptr;
    if (simpleParticle) return m_particle->createPlayer(factory);
    // The last argument decides whether each emitted particle is made with createPlayer (true) or
    // createView (false).
    return new GeneratorView(this, factory, true);
}

GameElement* Generator::createView(PlayerFactory* factory) {
    if (!m_particle) return nullptr;
    if (simpleParticle) return m_particle->createView(factory);
    return new GeneratorView(this, factory, false);
}

void Generator::resolveReferences() {
    if (!m_particle) return;
    // The embedded particle's messages name the generator.
    if (m_particle->getName().empty()) m_particle->setName(getName().c_str());
    m_particle->resolveReferences();
}

void Generator::finishReferences() {
    if (m_particle) m_particle->finishReferences();
}

void Generator::invalidateLayout() {
    if (m_particle) m_particle->invalidateLayout();
}

// The generator keeps ownership. The result can be null even for index 0, although getPartCount
// answers 1.
Drawable* Generator::getPart(int32_t index) { return index == 0 ? m_particle.get() : nullptr; }

} // namespace Kesto
