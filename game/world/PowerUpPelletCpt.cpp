/*
 * Answers a power-up pellet's type from its definition, or 0 when it has another class.
 */
#include "game/world/PowerUpPelletCpt.h"

int32_t PowerUpPelletCpt::getPowerType() const {
    const auto* gd = dynamic_cast<const PowerUpPelletCptGD*>(getGD());
    return gd ? gd->powerUp : 0;
}

void PowerUpPelletCptGD::reflect(Kesto::ReflectiveFunctor& functor) { Kesto::reflectField(functor, powerUp, "powerUp"); }
