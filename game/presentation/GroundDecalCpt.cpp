/*
 * Binds the death-decal switch to its data key "m_isDeathDecal".
 */
#include "game/presentation/GroundDecalCpt.h"

void GroundDecalCptGD::reflect(Kesto::ReflectiveFunctor& functor) { Kesto::reflectField(functor, isDeathDecal, "m_isDeathDecal"); }
