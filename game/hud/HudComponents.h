#pragma once
// Component types of the in-game heads-up display.

#include "game/world/GameComponent.h"

// Marks the power-down icon shown above a title character struck by a power-down: a child entity
// of the victim, lifted by its definition's vertical offset.
GULPER_COMPONENT_CLASS(PowerDownOverPlayerCpt, GameComponent<PowerDownOverPlayerCpt, NoCptState>)

// "verticalOffset": how far above the victim the icon's view sits (added to the view transform's
// offset when the icon is made), 2.0 by default.
class PowerDownOverPlayerCptGD : public Kesto::ComponentGD<PowerDownOverPlayerCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    static constexpr float kDefaultVerticalOffset = 2.0f;
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    float verticalOffset = kDefaultVerticalOffset;
};
