/*
 * Presents the wave definition's fields by name to a reflective functor, shared head first.
 */
#include "game/presentation/EatPowerUpFXCpt.h"

void EatPowerUpFXCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    head.reflect(functor);
    reflectField(functor, radius, "radius");
    reflectField(functor, maxPower, "maxPower");
    reflectField(functor, minPower, "minPower");
}
