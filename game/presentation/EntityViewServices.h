#pragma once
// The presentation's answers to what the game world asks of the entities' views: an activated
// entity's DrawableCpt makes or borrows its view, a deactivated one lets it go, named drawable
// views are made for an entity's DrawableCpt, and the shared pools are run once per frame.

#include "game/world/GameViewServices.h"

class EntityViewServices : public GameViewServices {
public:
    // DrawableCpt::createView with the entity's template hash; nothing without a DrawableCpt.
    void createEntityView(Kesto::Entity* entity) override;
    // DrawableCpt::releaseView; nothing without a DrawableCpt.
    void releaseEntityView(Kesto::Entity* entity) override;
    // The DrawableCpt's view (owned or borrowed), or null.
    Kesto::GameElement* getEntityView(Kesto::Entity* entity) override;
    // A new view of the drawable, loaded and started, that the entity's DrawableCpt then owns in
    // place of its former one; null (the former view kept) without a DrawableCpt or when no
    // drawable has the name.
    Kesto::GameElement* createDrawableView(Kesto::Entity* entity, uint32_t drawableHash) override;
    // The global DrawableManager's update.
    void updateDrawables(int64_t ms) override;
    // CubeSkin::remapName under the current cube-skin setting.
    uint32_t remapSkinName(uint32_t templateHash) override;
    // CameraModifierSystem::addShakeToAll of the running game.
    void addCameraShake(float amount) override;
    // IngameCameraSystem::focusOn of the running game.
    void focusCameraOn(float x, float y) override;
    // spawnEatPowerUpFX at the eater's position in its player's colour (white without a title
    // character's player index 0..3); nothing without a position.
    void spawnEatPowerUpFX(Kesto::Entity* eater) override;
    // spawnHeartBeatFX.
    void spawnHeartBeatFX(float x, float y) override;
    // The jelly bounce's playJellyBounce.
    void playJellyBounce(Kesto::Entity* cube, uint32_t nameHash) override;
    // CubeJellySystem::buildWalls of the running game.
    void buildMazeWalls(bool notify) override;
    // The running game's CubeJellySystem's cubes.
    const std::vector<Kesto::Entity*>& getMazeCubes() override;
};
