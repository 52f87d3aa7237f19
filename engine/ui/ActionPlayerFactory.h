#pragma once
// Makes the element that plays an action description on an actor.

namespace Kesto {

class Actor;
class Drawable;
class GameElement;

class ActionPlayerFactory {
public:
    virtual ~ActionPlayerFactory() = default;
    // A new element (owned by the caller) playing the description on the target; null when the
    // description makes none.
    virtual GameElement* createActionPlayer(Actor* target, Drawable* description) = 0;
};

} // namespace Kesto
