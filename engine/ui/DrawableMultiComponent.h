#pragma once
// Shows an element that belongs to someone else in one more place of a layout: every game-element
// operation reaches the element, but loading and unloading are left to its owner, and the element
// is never deleted here.

#include "engine/graphics/GameElementWrapper.h"

namespace Kesto {

class DrawableMultiComponent : public GameElementWrapper {
public:
    explicit DrawableMultiComponent(GameElement* element);

    // The owner loads and unloads the element.
    void load() override {}
    void unload() override {}
};

} // namespace Kesto
