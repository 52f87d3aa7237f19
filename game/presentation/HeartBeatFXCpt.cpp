/*
 * Passes the wave's definition through the functor: the shared head's fields first, then the final
 * radius.
 */
#include "game/presentation/HeartBeatFXCpt.h"

void HeartBeatFXCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    head.reflect(functor);
    reflectField(functor, radius, "radius");
}
