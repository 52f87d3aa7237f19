/*
 * Reads and writes a ghost's tuning values and answers the controller's questions from its
 * definition, or from one shared default definition when it has none, so callers need no null
 * check.
 */
#include "game/characters/ai/GhostAIComponents.h"

#include "engine/reflection/Reflective.h"

using namespace Kesto;

namespace {
const GhostControllerCptGD kDefaults;
const GhostControllerCptGD& definitionOf(const GhostControllerCpt& c) {
    const auto* gd = static_cast<const GhostControllerCptGD*>(c.getGD());
    return gd ? *gd : kDefaults;
}
} // namespace

int32_t GhostControllerCpt::getGhostType() const { return definitionOf(*this).ghostType; }
float GhostControllerCpt::getWanderingAggroRadius() const { return definitionOf(*this).wanderingAggroRadius; }
float GhostControllerCpt::getChangeTargetAggroRadius() const { return definitionOf(*this).changeTargetAggroRadius; }

void GhostControllerCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, wanderingAggroRadius, "wanderingAggroRadius");
    reflectField(functor, changeTargetAggroRadius, "changeTargetAggroRadius");
    // 0, a negative value or a missing key leave the chaser.
    int32_t type = functor.isReading() ? -1 : ghostType;
    // Reading starts from -1, so without a stored value the test below fails and ghostType keeps
    // what it had. Writing starts from the real value.
    reflectField(functor, type, "ghostType");
    if (functor.isReading() && type >= 1) ghostType = type;
}
