/*
 * Answers a power-down pellet's type from its definition, or 0 when that definition has another
 * class.
 */
#include "game/world/PowerDownPelletCpt.h"

int32_t PowerDownPelletCpt::getPowerType() const {
    const auto* gd = dynamic_cast<const PowerDownPelletCptGD*>(getGD());
    return gd ? gd->powerDown : 0;
}

void PowerDownPelletCptGD::reflect(Kesto::ReflectiveFunctor& functor) { Kesto::reflectField(functor, powerDown, "powerDown"); }
