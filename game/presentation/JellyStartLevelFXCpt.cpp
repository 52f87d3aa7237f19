/*
 * Reflects the start wave's definition through the shared wave head alone.
 */
#include "game/presentation/JellyStartLevelFXCpt.h"

void JellyStartLevelFXCptGD::reflect(Kesto::ReflectiveFunctor& functor) { head.reflect(functor); }
