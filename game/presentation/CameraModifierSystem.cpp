/*
 * Points the 3D scene's target at the level camera and adds the shake held by the camera modifier
 * components. Activation builds the entity filter that the other methods walk, level start hands
 * the engine's current camera to the modifiers, and update reads that camera each frame. Level end
 * has the camera deleted and leaves no modifier in the filter pointing at it, so a later update
 * skips them.
 */
#include "game/presentation/CameraModifierSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/CameraModifierCpt.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/IngameCameraSystem.h"
#include "game/world/Camera.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

bool CameraModifierSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("CameraModifier filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<CameraModifierCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool CameraModifierSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void CameraModifierSystem::onLevelStart() {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!m_filter || !engine) return;
    // They all get the address of one camera, which is why onLevelEnd has to clear the sharers
    // together.
    for (Entity* entity : m_filter->getEntities()) {
        if (CameraModifierCpt* modifier = entity->getComponent<CameraModifierCpt>()) modifier->camera = &engine->getCamera();
    }
}

void CameraModifierSystem::onLevelEnd() {
    if (!m_filter) return;
    PresentationEngine* engine = PresentationEngine::getInstance();
    const std::vector<Entity*>& entities = m_filter->getEntities();
    for (Entity* entity : entities) {
        CameraModifierCpt* modifier = entity->getComponent<CameraModifierCpt>();
        if (!modifier || !modifier->camera) continue;
        // Only the camera the level load made is deleted (never the engine's own default camera),
        // and only once: every modifier sharing it lets go of it.
        Game::Camera* camera = modifier->camera;
        if (engine) engine->deleteLevelCamera(camera);
        // This pass includes the current entity, so the outer loop later finds the sharers null
        // and skips them. It runs without an engine too, so the pointers are cleared either way.
        for (Entity* other : entities) {
            CameraModifierCpt* sharing = other->getComponent<CameraModifierCpt>();
            if (sharing && sharing->camera == camera) sharing->camera = nullptr;
        }
    }
}

void CameraModifierSystem::addShakeToAll(float amount) {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities()) {
        if (CameraModifierCpt* modifier = entity->getComponent<CameraModifierCpt>()) modifier->addShake(amount);
    }
}

void CameraModifierSystem::update(int64_t dt) {
    if (!m_filter) return;
    // Returning here also holds the shake: nothing decays until the glide is over.
    if (const IngameCameraSystem* ingame = m_world->find<IngameCameraSystem>(); ingame && ingame->isTransitioning()) return;
    Display3DSystem* scene = m_world->find<Display3DSystem>();
    for (Entity* entity : m_filter->getEntities()) {
        CameraModifierCpt* modifier = entity->getComponent<CameraModifierCpt>();
        // The level start gives every modifier its camera; one without is left out.
        if (!modifier || !modifier->camera) continue;
        // Read before the decay, so this frame shows the shake as it stood before dt is taken off.
        const Vector2 offset = modifier->getShakeOffset();
        modifier->decreaseShake(static_cast<float>(dt));
        // The decay above has already run, so a shake fades even with no 3D scene to move.
        if (!scene) continue;
        const Vector2& position = modifier->camera->getPosition();
        // Assigned, not summed: with several modifiers the last one in the filter decides the
        // target.
        scene->targetX = position.x + offset.x;
        scene->targetY = position.y + offset.y;
    }
}
