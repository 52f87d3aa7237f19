/*
 * Reads and writes the pick-up definition's one setting through reflection.
 */
#include "game/world/PickableCpt.h"

#include "engine/reflection/Reflective.h"

void PickableCptGD::reflect(Kesto::ReflectiveFunctor& functor) { Kesto::reflectField(functor, magnetisable, "magnetisable"); }
