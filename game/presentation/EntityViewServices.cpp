/*
 * Connects the game world's view requests to the presentation. Calls about one entity go through
 * its DrawableCpt, which holds the view; calls about the camera, walls or cubes look up the
 * running engine and then the system in its entity world. Both are looked up afresh on every call
 * and nothing is cached here, so a request made while either is absent does nothing or returns a
 * fallback.
 */
#include "game/presentation/EntityViewServices.h"

#include "engine/graphics/GameElement.h"
#include "engine/ecs/Entity.h"
#include "game/presentation/DrawableCpt.h"
#include "engine/ecs/World.h"
#include "game/presentation/CameraModifierSystem.h"
#include "game/presentation/CubeJellySystem.h"
#include "game/presentation/CubeSkin.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/IngameCameraSystem.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/JellyWaveSpawns.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/world/WorldComponents.h"
#include "game/presentation/PresentationEngine.h"

using namespace Kesto;

void EntityViewServices::createEntityView(Entity* entity) {
    // A null entity and one without a DrawableCpt both end as a null drawable, so callers need not
    // check first. The template hash is the same kind of key that preparePooledDrawable reserves
    // pools under.
    if (DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr) drawable->createView(entity->getGDHash());
}

void EntityViewServices::releaseEntityView(Entity* entity) {
    if (DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr) drawable->releaseView();
}

GameElement* EntityViewServices::getEntityView(Entity* entity) {
    const DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr;
    return drawable ? drawable->view : nullptr;
}

GameElement* EntityViewServices::createDrawableView(Entity* entity, uint32_t drawableHash) {
    DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr;
    if (!drawable) return nullptr;
    GameElement* view = DrawableManager::makeView(drawableHash);
    // Leaving before adoptView is what keeps the entity's former view when the name yields
    // nothing.
    if (!view) return nullptr;
    // The view is loaded and started before the handover, so the component does not take over one
    // that has yet to start.
    view->load();
    view->start();
    drawable->adoptView(view);
    return view;
}

void EntityViewServices::updateDrawables(int64_t ms) {
    if (DrawableManager* pools = DrawableManager::get()) pools->update(ms);
}

void EntityViewServices::addCameraShake(float amount) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!engine) return;
    if (CameraModifierSystem* modifiers = engine->getEntityWorld().find<CameraModifierSystem>()) modifiers->addShakeToAll(amount);
}

void EntityViewServices::focusCameraOn(float x, float y) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!engine) return;
    if (IngameCameraSystem* camera = engine->getEntityWorld().find<IngameCameraSystem>()) camera->focusOn(x, y);
}

void EntityViewServices::spawnEatPowerUpFX(Entity* eater) {
    const TransformCpt* transform = eater ? eater->getComponent<TransformCpt>() : nullptr;
    if (!transform) return;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GulperCpt* gulper = eater->getComponent<GulperCpt>();
    // The range test protects the table lookup below: an index of -1 or 4 skips it and the colour
    // stays white.
    if (gulper && gulper->playerIndex >= 0 && gulper->playerIndex < 4) {
        const Float4& c = kPlayerColors[gulper->playerIndex];
        colour[0] = c.x, colour[1] = c.y, colour[2] = c.z, colour[3] = c.w;
    }
    ::spawnEatPowerUpFX(transform->position.x, transform->position.y, colour);
}

// The leading :: selects the free function; without it the name would find this member, which
// would call itself without end.
void EntityViewServices::spawnHeartBeatFX(float x, float y) { ::spawnHeartBeatFX(x, y); }

void EntityViewServices::playJellyBounce(Entity* cube, uint32_t nameHash) { ::playJellyBounce(cube, nameHash); }

void EntityViewServices::buildMazeWalls(bool notify) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!engine) return;
    if (CubeJellySystem* cubes = engine->getEntityWorld().find<CubeJellySystem>()) cubes->buildWalls(notify);
}

const std::vector<Entity*>& EntityViewServices::getMazeCubes() {
    PresentationEngine* engine = PresentationEngine::getInstance();
    const CubeJellySystem* cubes = engine ? engine->getEntityWorld().find<CubeJellySystem>() : nullptr;
    // The result is a reference and cannot be null, so without an engine or a cube system the base
    // class supplies the list.
    return cubes ? cubes->getCubes() : GameViewServices::getMazeCubes();
}

uint32_t EntityViewServices::remapSkinName(uint32_t templateHash) {
    // The setting is read on each call, so a changed skin setting applies from the next name
    // onwards.
    return CubeSkin::remapName(currentCubeSkinSetting(), templateHash);
}
