#pragma once
// A 2D visual definition; it creates its run-time element through a player factory.

namespace Kesto {

class GameElement;
class PlayerFactory;

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual GameElement* createView(PlayerFactory* factory) = 0;
};

} // namespace Kesto
