/*
 * Drives the trails in two separate passes. update() changes state: for each filtered entity
 * updateTrail() sets the colour, reacts to a new direction, adjusts the particle emitters,
 * advances the segment views and removes expired segments. render() only reads that state and
 * paints it. The segment list is ordered oldest first, and both the expiry and the following of
 * the character rely on its last element being the newest. Emitters are child entities found by
 * hashed name, requested through the child transform system when they do not exist yet.
 */
#include "game/presentation/GulperTrailSystem.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Graphic.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/presentation/Display.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/GulperTrailCpt.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/Skinned3DObjectCptGD.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/rules/powers/PowerTextKeys.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Kesto;

const char* const GulperTrailSystem::kParticlesChild = "particles";
const char* const GulperTrailSystem::kEnergizedParticlesChild = "particles_energized";

namespace {

// Looked up on each call through the engine and its links; either may be absent, and callers then
// make no child.
ChildTransformSystem* childSystem() {
    PresentationEngine* engine = PresentationEngine::getInstance();
    const CharacterLinks* links = engine ? engine->getCharacterLinks() : nullptr;
    return links ? links->childTransforms : nullptr;
}

// A child counts as stopped when it, its drawable component or its view is missing.
GameElement* viewOf(Entity* child) {
    DrawableCpt* drawable = child ? child->getComponent<DrawableCpt>() : nullptr;
    return drawable ? drawable->view : nullptr;
}

bool isStopped(Entity* child) {
    GameElement* view = viewOf(child);
    return !view || view->isStopped();
}

void stopChild(Entity* child) {
    if (GameElement* view = viewOf(child)) view->stop();
}

// A requested child waits in the pending list before it can be found as a child. Without this test
// the emitter code, which runs every frame, would ask for the same child again and again.
bool isRequested(Entity* entity, uint32_t name) {
    const ChildTransformCpt* children = entity->getComponent<ChildTransformCpt>();
    if (!children) return false;
    return std::any_of(children->pending.begin(), children->pending.end(),
                       [name](const ChildTransformCpt::PendingChild& p) { return p.id == name; });
}

} // namespace

// The two fixed child names are hashed once here, since they are looked up every frame for each
// character.
GulperTrailSystem::GulperTrailSystem(World* world)
    : GameSystem<GulperTrailSystem>(world, "GulperTrailSystem"),
      m_particlesName(HashedName(kParticlesChild).value),
      m_energizedName(HashedName(kEnergizedParticlesChild).value) {}

bool GulperTrailSystem::userActivate() {
    // GulperCpt is not required, so updateTrail() has to cope with a trail whose entity lacks it.
    m_filter = m_world->getFilterMgr().createFilter("Gulper Trail Filter", 0);
    m_filter->addRequiredComponent(Component<GulperTrailCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<DirectionCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool GulperTrailSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

// The result is one of five exact values, which is why callers can compare angles with == and !=.
// For example (3, -4) is mostly vertical and gives 270, and (1, 1) gives 90 because the horizontal
// part must be strictly larger.
float GulperTrailSystem::angleOf(float x, float y) {
    if (x == 0.0f && y == 0.0f) return GulperTrailCpt::kNoAngle;
    if (std::fabs(x) > std::fabs(y)) return x > 0.0f ? 0.0f : 180.0f;
    return y > 0.0f ? 90.0f : 270.0f;
}

int32_t GulperTrailSystem::particleStateFor(float speed) {
    if (speed < kParticlesMediumSpeed) return 0;
    return speed < kParticlesFastSpeed ? 1 : 2;
}

float GulperTrailSystem::speedOf(const Entity* entity) const {
    PresentationEngine* engine = PresentationEngine::getInstance();
    const CharacterLinks* links = engine ? engine->getCharacterLinks() : nullptr;
    return links && links->movement ? links->movement->computeSpeed(entity).speed : 0.0f;
}

void GulperTrailSystem::update(int64_t dt) {
    KESTO_PROFILE_SCOPE("GulperTrailSystem::update");
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!m_filter || !engine) return;
    const int64_t now = engine->getGameTime();
    const bool matchOver = engine->isGameOver();
    // Children asked for or removed here change no filter at once, but the list is copied anyway.
    const std::vector<Entity*> trails(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* entity : trails) updateTrail(entity, dt, now, matchOver);
}

// The order matters. The direction is handled before the emitters, which read the angle it stores,
// and expired segments are removed before the last one is moved to the character.
void GulperTrailSystem::updateTrail(Entity* entity, int64_t dt, int64_t now, bool matchOver) {
    GulperTrailCpt* trail = entity ? entity->getComponent<GulperTrailCpt>() : nullptr;
    const DirectionCpt* direction = entity ? entity->getComponent<DirectionCpt>() : nullptr;
    const TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    if (!trail || !direction || !transform) return;
    const GulperCpt* gulper = entity->getComponent<GulperCpt>();

    if (gulper) {
        // The index is checked against the four player colours before it is used. Any other index
        // takes the colour of the character's definition, and an entity without GulperCpt keeps
        // the colour the trail already has.
        if (gulper->playerIndex >= 0 && gulper->playerIndex < 4) {
            const Float4& c = kPlayerColors[gulper->playerIndex];
            trail->colour[0] = c.x, trail->colour[1] = c.y, trail->colour[2] = c.z, trail->colour[3] = c.w;
        } else if (const auto* gd = static_cast<const GulperCptGD*>(gulper->getGD())) {
            std::copy(std::begin(gd->color), std::end(gd->color), std::begin(trail->colour));
        }
    }

    // The end of the match is treated like standing still. The angle becomes kNoAngle, so
    // changeDirection() runs once to let the last segment expire, and the emitters below are
    // stopped because the trail no longer counts as moving.
    const float angle = matchOver ? GulperTrailCpt::kNoAngle : angleOf(direction->motion.x, direction->motion.y);
    if (angle != trail->angle) changeDirection(entity, *trail, angle, now);

    // The emitters read the power types of the title character: nothing to do without one.
    if (gulper) {
        updateEmitters(entity, *trail, *gulper);
        const bool moving = trail->angle >= 0.0f;
        const bool energized = gulper->powerUpType == 0;
        const bool sick = gulper->powerDownType != -1;
        // The same condition under which updateEmitters() keeps the normal emitter running, so the
        // speed picture is set only when that emitter is the wanted one.
        if (moving && !sick && !energized) updateParticleState(entity);
    }

    // Animation time is stretched by the speed: at 4.5 tiles per second the factor is 1.5, and a
    // frame of 17 ms advances the views by 25 ms (25.5 cut off). A speed of 0 freezes them. An
    // entity without MoveStateCpt runs in real time.
    const float factor = entity->getComponent<MoveStateCpt>() ? speedOf(entity) / kRealTimeSpeed : 1.0f;
    const auto scaled = static_cast<int64_t>(std::trunc(factor * static_cast<float>(dt)));
    for (TrailSegment& segment : trail->segments) {
        if (segment.view) segment.view->execute(scaled);
    }

    // Erasing moves the next segment into slot i, so the index advances only when nothing was
    // removed. The test for at least 1 spares the current segment, whose expiry is -1. A segment
    // turned at clock 5000 expires at 6000 and goes in the first frame whose clock has reached
    // that value.
    for (size_t i = 0; i < trail->segments.size();) {
        TrailSegment& segment = trail->segments[i];
        if (segment.expiry >= 1 && segment.expiry <= now) {
            DrawableManager::deleteView(segment.view);
            trail->segments.erase(trail->segments.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    // Only the newest segment follows. Once a new one has been laid, the turned segment stays
    // where the last frame left it.
    if (!trail->segments.empty()) trail->segments.back().position = transform->position;
}

void GulperTrailSystem::changeDirection(Entity* entity, GulperTrailCpt& trail, float angle, int64_t now) {
    // Stored before anything can return, so the next frame sees no change and a trail whose
    // drawable cannot be made is not retried until the direction changes again. The loop below
    // leaves at most one old segment, so a trail never leaves this method with more than two.
    trail.angle = angle;
    while (trail.segments.size() >= 2) trail.removeOldest();
    // A segment that already has an expiry keeps it. If the character stops at 2000 the segment
    // expires at 3000, and setting off again at 2400 does not extend that.
    if (trail.segments.size() == 1 && trail.segments.front().expiry < 0) {
        TrailSegment& last = trail.segments.front();
        last.expiry = now + kTurnMs;
        const bool reversed = std::fabs(last.angle - angle + 360.0f) == 180.0f;
        if (last.view) last.view->setState(reversed ? kStateReverse : kStateTurn);
    }
    const auto* gd = static_cast<const GulperTrailCptGD*>(trail.getGD());
    // Standing still or the end of the match ends here: the old segment is left to expire and no
    // new one is laid.
    if (angle < 0.0f || !gd || gd->nameHash == 0) return;
    // A name that no drawable has gives no segment: there would be nothing to draw.
    GameElement* view = DrawableManager::makeView(gd->nameHash);
    if (!view) return;
    view->load();
    view->start();
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    TrailSegment segment;
    segment.position = transform ? transform->position : Vector2();
    segment.view = view;
    segment.angle = angle;
    segment.expiry = -1;
    trail.segments.push_back(segment);
}

// Checks the emitters in a fixed order: Energizer, smoke, normal. The Energizer emitter and the
// smoke can run together, while the normal one needs both powers absent. As long as a wanted
// emitter counts as stopped, the method returns at that point. After an Energizer is eaten the
// normal particles therefore keep running while the new child is still pending, and are stopped in
// a later frame, once the Energizer emitter plays.
void GulperTrailSystem::updateEmitters(Entity* entity, const GulperTrailCpt& trail, const GulperCpt& gulper) {
    const auto* gd = static_cast<const GulperTrailCptGD*>(trail.getGD());
    const uint32_t sickName = gd ? gd->particleSickChildHash : 0;
    const bool moving = trail.angle >= 0.0f;
    const bool energized = gulper.powerUpType == 0;
    const bool sick = gulper.powerDownType != -1;
    Entity* energizedChild = ChildTransformSystem::getChild(entity, m_energizedName);
    // An unnamed smoke child is never made, so it is always stopped.
    Entity* smokeChild = sickName != 0 ? ChildTransformSystem::getChild(entity, sickName) : nullptr;
    Entity* normalChild = ChildTransformSystem::getChild(entity, m_particlesName);

    // The first of these that applies is the only change of the frame.
    if (moving && energized) {
        if (isStopped(energizedChild)) return startEmitter(entity, m_energizedName, gd ? gd->particleEnergizedChildHash : 0);
    } else if (!isStopped(energizedChild)) {
        // The child is stopped and kept, so startEmitter() can later restart it without making a
        // new one.
        return stopChild(energizedChild);
    }
    if (moving && sick) {
        if (isStopped(smokeChild)) return startSmoke(entity, sickName, gulper.powerDownType);
    } else if (!isStopped(smokeChild)) {
        return stopChild(smokeChild);
    }
    if (moving && !sick && !energized) {
        if (isStopped(normalChild)) startEmitter(entity, m_particlesName, gd ? gd->particleChildHash : 0);
    } else if (!isStopped(normalChild)) {
        stopChild(normalChild);
    }
}

void GulperTrailSystem::startEmitter(Entity* entity, uint32_t name, uint32_t actor) {
    // An existing child is reused whatever its actor, and a missing view leaves nothing to start.
    // The actor hash matters only when the child has to be made.
    if (Entity* child = ChildTransformSystem::getChild(entity, name)) {
        GameElement* view = viewOf(child);
        if (view && view->isStopped()) view->start();
        return;
    }
    ChildTransformSystem* children = childSystem();
    if (!children || actor == 0 || isRequested(entity, name)) return;
    children->createChildReturn(entity, name, actor);
}

void GulperTrailSystem::startSmoke(Entity* entity, uint32_t name, int32_t type) {
    // A definition without a smoke name gives 0 here, and there is no child to look up or make
    // under it.
    if (name == 0) return;
    ChildTransformSystem* children = childSystem();
    Entity* child = ChildTransformSystem::getChild(entity, name);
    // Another power-down's smoke goes; its successor is made on the next frame.
    if (type != m_lastSmokeType && child && children) children->removeChild(entity, name, true);
    if (child) {
        GameElement* view = viewOf(child);
        if (view && view->isStopped()) view->start();
        return;
    }
    // A type the table does not know has no smoke: nothing is made (and the table is not grown).
    const uint32_t actor = powerDownSmokeEffect(type);
    if (!children || actor == 0 || isRequested(entity, name)) return;
    children->createChildReturn(entity, name, actor);
    // Recorded only once a child has really been asked for; a call that returns earlier leaves the
    // previous type in place.
    m_lastSmokeType = type;
}

void GulperTrailSystem::updateParticleState(Entity* entity) {
    Entity* child = ChildTransformSystem::getChild(entity, m_particlesName);
    // Does nothing until the child exists and has a view. A speed of 5 lies between the two limits
    // and selects picture 1.
    if (GameElement* view = viewOf(child)) view->setState(particleStateFor(speedOf(entity)));
}

void GulperTrailSystem::render(Display& display, Graphic* graphic) {
    KESTO_PROFILE_SCOPE("GulperTrailSystem::render");
    if (!m_filter || !graphic) return;
    // The pass object lives until the method returns, so all the drawing below happens inside it.
    // The static DisplayPass calls in the loop are made while it is open.
    DisplayPass pass(display, &graphic, true, display.getSceneCamera());
    for (Entity* entity : m_filter->getEntities()) {
        const GulperTrailCpt* trail = entity->getComponent<GulperTrailCpt>();
        if (!trail || trail->segments.empty() || DeadSystem::isDead(entity)) continue;
        const ViewLayerCpt* layer = entity->getComponent<ViewLayerCpt>();
        // The height adds up the layer's delta, the fixed lift and, for a skinned body, offset 2
        // of its definition. A delta of 0.5 without a body gives 0.51.
        float z = (layer ? layer->delta : 0.0f) + kDepthLift;
        if (const Skinned3DObjectCpt* body = entity->getComponent<Skinned3DObjectCpt>()) {
            if (const Skinned3DObjectCptGD* bodyGD = body->getDefinition()) z += bodyGD->getOffset(2);
        }
        for (const TrailSegment& segment : trail->segments) {
            // Segments copied from another trail have no view and are passed over.
            if (!segment.view) continue;
            // Saving and restoring around each segment keeps its placement, tint and alpha from
            // carrying over to the next one.
            graphic->pushState();
            DisplayPass::translate(segment.position.x, segment.position.y, z);
            graphic->setColor(trail->colour[0], trail->colour[1], trail->colour[2]);
            graphic->setAlpha(trail->colour[3]);
            // Rotation follows the translation, so the sprite turns about its own position. The
            // change to sprite units comes last, which leaves the position in world units and
            // scales only the picture.
            DisplayPass::rotate(segment.angle);
            DisplayPass::toSpriteUnits();
            segment.view->paint(graphic);
            graphic->popState();
        }
    }
}
