#pragma once
// What the game world asks of the game's presentation: the views of entities, the engine-wide
// drawable pool, the maze cube skin's remapping of template names and the camera's reactions. The defaults draw nothing
// and remap nothing; the game engine installs the presentation's unless others are installed.

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class GameElement;
} // namespace Kesto

class GameViewServices {
public:
    virtual ~GameViewServices() = default;

    // The installed services (the defaults when none is installed).
    static GameViewServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(GameViewServices* services);
    // Whether services other than the defaults are installed.
    static bool isInstalled();

    // Creates the view of an entity that has a DrawableCpt.
    virtual void createEntityView(Kesto::Entity* entity) { (void)entity; }
    // Releases the view of an entity that has a DrawableCpt.
    virtual void releaseEntityView(Kesto::Entity* entity) { (void)entity; }
    // The view of an entity that has a DrawableCpt, or null while it has none.
    virtual Kesto::GameElement* getEntityView(Kesto::Entity* entity) {
        (void)entity;
        return nullptr;
    }
    // Creates the view of the drawable named by the hash for the entity's DrawableCpt and loads it;
    // null when there is no such drawable (the defaults have none). The view lives with the entity.
    virtual Kesto::GameElement* createDrawableView(Kesto::Entity* entity, uint32_t drawableHash) {
        (void)entity;
        (void)drawableHash;
        return nullptr;
    }
    // Per-frame update of the pool of drawable views.
    virtual void updateDrawables(int64_t ms) { (void)ms; }
    // The template hash as the current maze cube skin remaps it; unchanged when it is not listed.
    virtual uint32_t remapSkinName(uint32_t templateHash) { return templateHash; }
    // Adds a screen shake (0 to 1) to the running game's camera modifiers; nothing by default.
    virtual void addCameraShake(float amount) { (void)amount; }
    // The running game's in-game camera glides to a close-up of the point; nothing by default.
    virtual void focusCameraOn(float x, float y) {
        (void)x;
        (void)y;
    }
    // The jelly wave of an eaten power-up from the eater, in its player's colour; nothing by default.
    virtual void spawnEatPowerUpFX(Kesto::Entity* eater) { (void)eater; }
    // The jelly wave of a music beat from (x, y); nothing by default.
    virtual void spawnHeartBeatFX(float x, float y) {
        (void)x;
        (void)y;
    }
    // The named jelly envelope on a maze cube; nothing by default.
    virtual void playJellyBounce(Kesto::Entity* cube, uint32_t nameHash) {
        (void)cube;
        (void)nameHash;
    }
    // The running game's level gets its maze wall cubes; nothing by default.
    virtual void buildMazeWalls(bool notify) { (void)notify; }
    // The running game's maze wall cubes; none by default.
    virtual const std::vector<Kesto::Entity*>& getMazeCubes() {
        static const std::vector<Kesto::Entity*> none;
        return none;
    }
};
