/*
 * Reads and writes the settings of a particle state and builds the views that play it. A view
 * keeps a pointer to this object instead of a copy, so the state must outlive its views.
 */
#include "engine/sprites/ParticleState.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ParticleStateView.h"

namespace Kesto {

// Not a drawable: a file naming it where a drawable is expected must be refused, not read as one.
KESTO_DEFINE_CLASS_DESC(ParticleState, "Kesto::ParticleState", nullptr)

void ParticleState::setName(const std::string& value) {
    name = value;
    // Name and hash must change together: Particle::getStateIndex() looks at the hash alone, so a
    // name assigned straight to the field would not be found.
    m_nameHash = djb2Hash(name.c_str());
    registerHashedName(m_nameHash, name.c_str());
}

void ParticleState::reflect(ReflectiveFunctor& f) {
    reflectField(f, name, "name");
    // Reading fills only the field, so the name is passed through setName() to bring the hash up
    // to date; assigning the string to itself is harmless.
    if (f.isReading()) setName(name);
    reflectField(f, additive, "additive");
    reflectField(f, billboard, "billboard");
    reflectField(f, cancelRotations, "cancelRotations");
    reflectField(f, incrementalMove, "incrementalMove");
    reflectField(f, lifeDuration, "lifeDuration");
    reflectField(f, randomLifeDuration, "randomLifeDuration");
    reflectField(f, speed, "speed");
    reflectField(f, randomSpeed, "randomSpeed");
    reflectField(f, nextState, "nextState");
    reflectField(f, fromState, "fromState");
    reflectField(f, changeStateDuration, "changeStateDuration");
    reflectField(f, executeCurrentStateDuringTransition, "executeCurrentStateDuringTransition");
    reflectField(f, executeNextStateDuringTransition, "executeNextStateDuringTransition");
    reflectField(f, spriteState, "spriteState");
    TransformerList::reflect(f, "transformers");
}

std::unique_ptr<ParticleStateView> ParticleState::createStateView(ParticleView* view, PlayerFactory* factory) const {
    (void)factory;
    return std::make_unique<ParticleStateView>(this, view);
}

} // namespace Kesto
