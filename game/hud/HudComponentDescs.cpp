// The class descriptions of the definition classes of the component types the in-game interface declares,
// each named "XGD" with the definitions' base as its parent; they exist from start-up.

#include "game/hud/HudComponents.h"

GULPER_DEFINE_COMPONENT_GD(PowerDownOverPlayerCpt)

void PowerDownOverPlayerCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, verticalOffset, "verticalOffset");
}
