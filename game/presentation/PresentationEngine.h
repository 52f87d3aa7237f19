#pragma once
// What the presentation asks of the game engine of a match, over what the online code asks
// (game/root's PresentationEngine answers): its painter and view pools, the level camera and the actors it
// activates.

#include "game/online/OnlineEngine.h"

#include <vector>

class Display;
class DrawableManager;

class PresentationEngine : public OnlineEngine {
public:
    // The running game's engine (WorldEngine::getInstance) as the presentation sees it.
    static PresentationEngine* getInstance() {
        return static_cast<PresentationEngine*>(WorldEngine::getInstance());
    }

    // The shared view pools of the level's tiles and decorations.
    virtual DrawableManager* getDrawableManager() = 0;
    // The painter of the game frame.
    virtual Display& getDisplay() = 0;
    // The current camera's position.
    virtual Kesto::Vector2 getCameraPosition() const = 0;
    // Deletes the level camera when camera is it, the engine falling back to its default camera;
    // any other camera is left alone (false).
    virtual bool deleteLevelCamera(Game::Camera* camera) = 0;
    // False when already active; else Tile removed, Culled added, view created, listed.
    virtual bool activateActor(Kesto::Entity* entity, bool notify) = 0;
    virtual void collectPlayerEntities(std::vector<Kesto::Entity*>& entities) const = 0;
};
