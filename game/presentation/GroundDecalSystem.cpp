/*
 * Places each ground decal at its parent character's position and decides from the character's
 * movement and death whether it shows and with which picture. update() reads the match-over flag
 * once and hands it with each filtered decal to updateDecal(), which does the work. Between frames
 * only the component's timer and last angle are kept; the rest is worked out afresh from the
 * parent. The filter exists from userActivate() to userDeactivate(), and without it update() does
 * nothing.
 */
#include "game/presentation/GroundDecalSystem.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/GroundDecalCpt.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"

#include <vector>

using namespace Kesto;

bool GroundDecalSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("GroundDecals Filter", 0);
    m_filter->addRequiredComponent(Component<GroundDecalCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool GroundDecalSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

// The comparisons are exact, so only unit vectors along an axis are told apart. A zero vector also
// ends at -90; for an arrow that does not matter, because a standing character hides it.
float GroundDecalSystem::angleOf(float x, float y) {
    if (x == 1.0f && y == 0.0f) return 0.0f;
    if (x == -1.0f && y == 0.0f) return 180.0f;
    if (x == 0.0f && y == 1.0f) return 90.0f;
    return -90.0f;
}

void GroundDecalSystem::update(int64_t dt) {
    KESTO_PROFILE_SCOPE("GroundDecalSystem::update");
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!m_filter || !engine) return;
    const bool matchOver = engine->isGameOver();
    const std::vector<Entity*> decals(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* decal : decals) updateDecal(decal, dt, matchOver);
}

void GroundDecalSystem::updateDecal(Entity* decal, int64_t dt, bool matchOver) {
    GroundDecalCpt* cpt = decal ? decal->getComponent<GroundDecalCpt>() : nullptr;
    TransformCpt* transform = decal ? decal->getComponent<TransformCpt>() : nullptr;
    const ParentTransformCpt* link = decal ? decal->getComponent<ParentTransformCpt>() : nullptr;
    DrawableCpt* drawable = decal ? decal->getComponent<DrawableCpt>() : nullptr;
    if (!cpt || !transform || !link || !link->parent || !drawable || !drawable->view) return;
    // A parent destroyed without unlinking its children is gone: nothing of it is read.
    Entity* parent = link->parent;
    if (!m_world->getEntityMgr().isLive(parent)) return;
    const DirectionCpt* direction = parent->getComponent<DirectionCpt>();
    const TransformCpt* parentTransform = parent->getComponent<TransformCpt>();
    if (!direction || !parentTransform) return;

    const Vector2& requested = direction->wishedDirection;
    const Vector2& current = direction->motion;
    const bool noRequest = requested.x == 0.0f && requested.y == 0.0f;
    const Vector2 heading = noRequest ? current : requested;
    const float angle = angleOf(heading.x, heading.y);
    transform->position = parentTransform->position;

    // Adding 360 keeps the remainder positive: -90 becomes 270 and gives picture 3, while 180
    // gives 2. With inverted controls that 3 becomes 7.
    int32_t picture = ((static_cast<int32_t>(angle) + 360) % 360) / 90;
    if (const GulperCpt* gulper = parent->getComponent<GulperCpt>(); gulper && gulper->powerDownType == 0)
        picture += kInvertedStates;

    bool visible = true;
    if (angle != cpt->lastAngle) {
        cpt->timer = 0;
    } else {
        cpt->timer += dt;
        // At exactly kShowMs the arrow still shows. After that it needs a request that is not zero
        // and differs from the current motion.
        if (cpt->timer > kShowMs) visible = !(noRequest || (requested.x == current.x && requested.y == current.y));
    }
    if (current.x == 0.0f && current.y == 0.0f) visible = false;

    const auto* gd = static_cast<const GroundDecalCptGD*>(cpt->getGD());
    const bool dead = DeadSystem::isDead(parent);
    // This comes after the arrow rules and replaces their result, so a death decal ignores the
    // timer and the standing check. Only the end of the match, tested below, overrides it.
    if (gd && gd->isDeathDecal) {
        visible = dead;
    } else if (dead) {
        visible = false;
    }

    GameElement* view = drawable->view;
    // Start and stop are called only on a change, so a view that is already running is not started
    // again every frame.
    if (!visible || matchOver) {
        if (!view->isStopped()) view->stop();
    } else if (view->isStopped()) {
        view->start();
    }
    if (view->isPlaying()) view->setState(picture);
    // Stored for hidden decals too, so the timer counts from the real change of direction and not
    // from the moment the decal reappears.
    cpt->lastAngle = angle;
}
