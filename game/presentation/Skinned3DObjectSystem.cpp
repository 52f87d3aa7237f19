/*
 * Drives the skinned bodies of filtered entities from game state to the renderer. The filter made
 * in userActivate feeds the steps: entering entities get their objects, leaving ones are stopped,
 * execute moves the clips on, and updateRenderingParams follows it to place the bodies. Whether an
 * initialised pipeline exists picks between two modes. With one, poses and placements are made
 * each frame; without one, bodies are only marked, and placeDeferred later calls place for a body
 * that is read. The filter steps do nothing while m_filter is null.
 */
#include "game/presentation/Skinned3DObjectSystem.h"

#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/math/Matrix44.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Camera.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ai/PowerUpPelletAIControllerCpt.h"
#include "game/characters/ai/PowerUpPelletAIControllerSystem.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/PresentationComponents.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/Skinned3DObjectCptGD.h"
#include "game/world/PickableCpt.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/world/MissileCpt.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

const float kNeutral[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kDebugRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kDebugYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};

// The active draw objects of an entity's body, the single object's first, then the assembly's in
// its order; what the pipeline's parameter setters write into.
class BodyDrawObjects {
public:
    explicit BodyDrawObjects(const Skinned3DObjectCpt& body) {
        // Single object and assembly are tested separately, so a body may have either, both or
        // neither; with neither, the list stays empty.
        if (SkinnedDrawObject* object = body.getSingleObject()) add(object);
        if (Brim3DA* assembly = body.getAssembly())
            for (uint32_t i = 0; i < assembly->getObjectCount(); ++i) add(assembly->getObject(i));
        m_views.reserve(m_objects.size());
        // Each view holds the address of a slot in m_objects, so this loop runs only after the
        // list is complete: a later push_back could move the slots and leave the views dangling.
        for (DrawObject*& object : m_objects) m_views.push_back(SkinnedDrawObjects{&object, 1, 0});
    }
    RenderPipeLine::Objects all() const { return m_views; }

private:
    void add(SkinnedDrawObject* object) {
        // A missing object and an object without an active draw object are both skipped, so the
        // list holds no null entries.
        if (DrawObject* active = object ? object->getActiveDrawObject() : nullptr) m_objects.push_back(active);
    }
    std::vector<DrawObject*> m_objects;
    std::vector<SkinnedDrawObjects> m_views;
};

void setWorld(const Skinned3DObjectCpt& body, const Matrix44& world) {
    if (SkinnedDrawObject* object = body.getSingleObject()) object->setWorldMatrix(world.m);
    if (Brim3DA* assembly = body.getAssembly()) assembly->setWorldMatrix(world.m);
}

void setColour(const Skinned3DObjectCpt& body, const float* colour) {
    if (SkinnedDrawObject* object = body.getSingleObject()) object->setColorAlpha(colour);
    if (Brim3DA* assembly = body.getAssembly()) assembly->setColorAlpha(colour);
}

// A body whose placement was put off is placed by its own world's system when it is read.
void placeDeferred(Entity* entity) {
    // The system is looked up through the entity's own world, so this one function can serve
    // several worlds. A null entity, an entity without a world or a world without this system
    // leaves the body unplaced.
    World* world = entity ? entity->getWorld() : nullptr;
    if (Skinned3DObjectSystem* system = world ? world->find<Skinned3DObjectSystem>() : nullptr) system->place(entity);
}

} // namespace

bool Skinned3DObjectSystem::userActivate() {
    Skinned3DObjectCpt::setDeferredPlacer(&placeDeferred);
    // A tracking filter is needed here because initSkinned3DObjects and shutdownSkinned3DObjects
    // work from its lists of entities just added and just removed.
    m_filter = getWorld()->getFilterMgr().createTrackingFilter("skinned object 3D Filter");
    m_filter->addRequiredComponent(Skinned3DObjectCpt::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool Skinned3DObjectSystem::userDeactivate() {
    if (!m_filter) return true;
    // The loop walks a copy, so it stays valid even if stopping objects changes the filter's own
    // list.
    const std::vector<Entity*> entities = m_filter->getEntities();
    for (Entity* entity : entities)
        if (Skinned3DObjectCpt* body = entity->getComponent<Skinned3DObjectCpt>()) body->stopObjects();
    getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

RenderPipeLine* Skinned3DObjectSystem::getPipeline() const {
    // A pipeline set by hand wins. Otherwise the scene system is asked on each call and nothing is
    // cached, so a scene that appears or goes away later is noticed. The result may be null.
    if (m_pipeline) return m_pipeline;
    const Display3DSystem* scene = getWorld()->find<Display3DSystem>();
    return scene ? scene->getPipeline() : nullptr;
}

void Skinned3DObjectSystem::initSkinned3DObjects() {
    if (!m_filter) return;
    EntitySet& added = m_filter->getJustAdded();
    if (added.empty()) return;
    // The entering entities are copied and the set is emptied before any object is made. An entity
    // that joins during initObject therefore stays in the set for the next call; clearing after
    // the loop would lose it.
    const std::vector<Entity*> entering(added.begin(), added.end());
    added.clear();
    RenderPipeLine* pipeline = getPipeline();
    for (Entity* entity : entering)
        if (Skinned3DObjectCpt* body = entity->getComponent<Skinned3DObjectCpt>()) body->initObject(pipeline);
}

void Skinned3DObjectSystem::shutdownSkinned3DObjects() {
    if (!m_filter) return;
    EntitySet& removed = m_filter->getJustRemoved();
    if (removed.empty()) return;
    // Same copy and clear as for the entering entities. The pointers are dereferenced below, so an
    // entity that left the filter must still exist when this step runs.
    const std::vector<Entity*> leaving(removed.begin(), removed.end());
    removed.clear();
    for (Entity* entity : leaving)
        if (Skinned3DObjectCpt* body = entity->getComponent<Skinned3DObjectCpt>()) body->stopObjects();
}

void Skinned3DObjectSystem::stopAll() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities())
        if (Skinned3DObjectCpt* body = entity->getComponent<Skinned3DObjectCpt>()) body->stopObjects();
}

void Skinned3DObjectSystem::execute(float seconds) {
    KESTO_PROFILE_SCOPE("Skinned3DObjectSystem::execute");
    if (!m_filter) return;
    EntityFilterLock lock(m_filter);
    // Nothing draws the bodies: their clocks go on (the game waits for clips to end), their poses
    // are made when their bones are read, and they are marked for placement here in the same walk
    // (updateRenderingParams, the next step, has nothing left to do).
    const bool draws = drawsBodies();
    // Hands the result of this walk to updateRenderingParams, which reads the flag and resets it.
    // If that step runs again without an execute in between, it finds false and marks the bodies
    // itself.
    m_placementsDeferred = !draws;
    // The filter's column of bodies, read under the lock as each entity's own would be.
    const EntityFilter::Column<Skinned3DObjectCpt> bodies = m_filter->getColumn<Skinned3DObjectCpt>();
    for (size_t i = 0; i < bodies.size(); ++i) {
        Skinned3DObjectCpt* body = bodies[i];
        if (!body) continue;
        // Speed scales the time step per body: 0.02 seconds at speed 1.5 advances the clips by
        // 0.03, and speed 0 freezes them.
        const float dt = seconds * body->animationSpeed;
        SkinnedDrawObject* object = body->getSingleObject();
        Brim3DA* assembly = body->getAssembly();
        if (!draws) {
            if (object) object->advance(true, dt);
            if (assembly) assembly->advance(true, dt);
            body->deferPose();
            body->deferPlacement();
            continue;
        }
        body->settlePose();
        if (object) object->update(true, dt);
        if (assembly) assembly->update(true, dt);
    }
}

void Skinned3DObjectSystem::updateRenderingParams(float seconds) {
    (void)seconds;
    KESTO_PROFILE_SCOPE("Skinned3DObjectSystem::updateRenderingParams");
    if (!m_filter) return;
    EntityFilterLock lock(m_filter);
    if (!drawsBodies()) {
        // Nothing draws the bodies (a simulation without a renderer): each is placed only when
        // something reads its world matrix, colour or bones. The animation step just before has
        // marked them already.
        if (std::exchange(m_placementsDeferred, false)) return;
        for (Entity* entity : m_filter->getEntities())
            if (Skinned3DObjectCpt* body = entity->getComponent<Skinned3DObjectCpt>()) body->deferPlacement();
        return;
    }
    for (Entity* entity : m_filter->getEntities()) place(entity);
}

bool Skinned3DObjectSystem::drawsBodies() const {
    const RenderPipeLine* pipeline = getPipeline();
    return pipeline && pipeline->isInitialised();
}

Matrix44 Skinned3DObjectSystem::missileFacing(float dx, float dy) {
    // No motion would give no direction to look along, so it counts as motion to the right, (1,
    // 0).
    if (dx == 0.0f && dy == 0.0f) dx = 1.0f;
    const bool right = dx == 1.0f && dy == 0.0f;
    const bool down = dx == 0.0f && dy == -1.0f;
    // The up vector flips with the direction: (1, 0) and (0, -1) give +1, while (-1, 0) and (0, 1)
    // give -1. A diagonal follows the sign of dx. The test for down is an exact comparison, so it
    // expects unit steps along the axis.
    const Vector3 up{0.0f, 0.0f, !right && dx <= 0.0f && !down ? -1.0f : 1.0f};
    return lookAtMatrix(Vector3{dx, dy, 0.0f}, up);
}

int Skinned3DObjectSystem::rotationToQuaternion(const Matrix44& matrix, float out[4]) {
    const auto r = [&](int row, int column) { return matrix.m[row * 4 + column]; };
    // For a rotation these are 4w²-1, 4x²-1, 4y²-1 and 4z²-1. They add up to zero, so the largest
    // is at least 0, which keeps s at 0.5 or more and the division below away from zero.
    const float candidates[4] = {r(0, 0) + r(1, 1) + r(2, 2), r(0, 0) - r(1, 1) - r(2, 2), r(1, 1) - r(0, 0) - r(2, 2),
                                 r(2, 2) - r(0, 0) - r(1, 1)};
    int branch = 0;
    // The strict comparison keeps the earlier candidate on a tie. A quarter turn about z gives 1,
    // -1, -1, 1 and stays on branch 0, with w and z both about 0.707.
    for (int i = 1; i < 4; ++i)
        if (candidates[i] > candidates[branch]) branch = i;
    // s is the largest component itself, and k turns sums and differences of off-diagonal cells
    // into the other three. The identity has candidate 3, so s is 1, k is 0.25 and the result is
    // (0, 0, 0, 1). A half turn about z has w = 0 and takes branch 3, where z is 1.
    const float s = std::sqrt(candidates[branch] + 1.0f) * 0.5f;
    const float k = 0.25f / s;
    float& x = out[0];
    float& y = out[1];
    float& z = out[2];
    float& w = out[3];
    switch (branch) {
    case 0:
        w = s;
        x = (r(2, 1) - r(1, 2)) * k;
        y = (r(0, 2) - r(2, 0)) * k;
        z = (r(1, 0) - r(0, 1)) * k;
        break;
    case 1:
        x = s;
        y = (r(1, 0) + r(0, 1)) * k;
        z = (r(0, 2) + r(2, 0)) * k;
        w = (r(2, 1) - r(1, 2)) * k;
        break;
    case 2:
        y = s;
        x = (r(1, 0) + r(0, 1)) * k;
        z = (r(2, 1) + r(1, 2)) * k;
        w = (r(0, 2) - r(2, 0)) * k;
        break;
    default:
        z = s;
        x = (r(0, 2) + r(2, 0)) * k;
        y = (r(2, 1) + r(1, 2)) * k;
        w = (r(1, 0) - r(0, 1)) * k;
        break;
    }
    return branch;
}

void Skinned3DObjectSystem::place(Entity* entity) {
    Skinned3DObjectCpt* body = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
    const TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    // The mark comes before the transform check, so a body without a TransformCpt also counts as
    // placed, although its matrix and colour are left as they were.
    if (body) body->markPlaced();
    if (!body || !transform) return;
    const Skinned3DObjectCptGD* gd = body->getDefinition();
    const float offset[3] = {gd ? gd->offset[0] : 0.0f, gd ? gd->offset[1] : 0.0f, gd ? gd->offset[2] : 0.0f};
    const float* definitionColour = gd ? gd->color : kNeutral;

    const CharacterCpt* character = entity->getComponent<CharacterCpt>();
    const ViewLayerCpt* layer = entity->getComponent<ViewLayerCpt>();
    // The 2D position supplies x and y; z is built from the view layer's delta, the transform's
    // height and the definition's offset. Missing components or a missing definition add 0.
    const Vector3 p{transform->position.x + offset[0],
                    transform->position.y + (character ? character->characterOffset : 0.0f) + offset[1],
                    (layer ? layer->delta : 0.0f) + transform->height + offset[2]};

    RenderPipeLine* pipeline = getPipeline();
    const bool parameters = pipeline && pipeline->isInitialised();
    const BodyDrawObjects objects(*body);

    if (parameters) {
        // An entity with both components is treated as a strike target only. The explosion's three
        // phases are passed on separately, each with its own progress.
        if (const StrikeTargetCpt* strike = entity->getComponent<StrikeTargetCpt>()) {
            pipeline->setTimer(objects.all(), strike->getFallProgress());
        } else if (const StrikeExplosionCpt* explosion = entity->getComponent<StrikeExplosionCpt>()) {
            pipeline->setExplosionAppearProgression(objects.all(), explosion->getPhase1Progress());
            pipeline->setExplosionActiveProgression(objects.all(), explosion->getPhase2Progress());
            pipeline->setExplosionDisappearProgression(objects.all(), explosion->getPhase3Progress());
        }
    }

    const DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    // A pickable takes this branch even when it has a direction, so its motion doesn't affect its
    // matrix.
    if (!direction || entity->getComponent<PickableCpt>()) {
        // A static object: turned by its orientation, or a wall cube sized by its height.
        Matrix44 base;
        if (transform->orientation != 0.0f) base = Matrix44::makeRotationZ(transform->orientation);
        if (const CubeJellyCpt* cube = entity->getComponent<CubeJellyCpt>()) {
            // The cube's colour and its height scale.
            setColour(*body, cube->colour);
            // This replaces the rotation set above, so a cube ignores the transform's orientation;
            // only z is stretched by its height.
            base = Matrix44::makeScaleXYZ(1.0f, 1.0f, cube->height);
        } else {
            setColour(*body, definitionColour);
        }
        // The translation is written once base is final, because the assignments above would
        // overwrite it.
        base.setTranslation(p.x, p.y, p.z);
        // The body's own scale acts on the model first, then its turns about x, y and z, and last
        // the base with the position.
        const Matrix44 world = base * Matrix44::makeRotationZ(body->angles[2]) * Matrix44::makeRotationY(body->angles[1]) *
                               Matrix44::makeRotationX(body->angles[0]) *
                               Matrix44::makeScale(Vector3{body->scale[0], body->scale[1], body->scale[2]});
        setWorld(*body, world);
        if (parameters) pipeline->setFlattenRefPosition(objects.all(), p.x, p.y, p.z);
        return;
    }

    // A moving object: missiles face their way, the others keep the identity.
    Matrix44 facing;
    if (entity->getComponent<MissileCpt>()) facing = missileFacing(direction->motion.x, direction->motion.y);
    // Only the facing is stored as the body's orientation; the turn by angles[0] goes into the
    // world matrix alone. Bodies other than missiles get the identity quaternion here.
    rotationToQuaternion(facing, body->orientation);
    facing.setTranslation(p.x, p.y, p.z);
    // Moving bodies use angles[0] only; angles[1] and angles[2] count just for static ones.
    const Matrix44 world = facing * Matrix44::makeRotationX(body->angles[0]) *
                           Matrix44::makeScale(Vector3{body->scale[0], body->scale[1], body->scale[2]});
    setWorld(*body, world);

    GulperCpt* gulper = entity->getComponent<GulperCpt>();
    const GhostCpt* ghost = entity->getComponent<GhostCpt>();
    if (gulper || ghost) {
        const SceneTunables& tunables = ScenePresets::tunables();
        // Gulpers and ghosts take a brightness from the scene tunables in place of the
        // definition's colour. The multiplier goes into all four channels, alpha included.
        const float m = isLocalPlayerCharacter(entity) ? tunables.playerGulperColorMult : tunables.otherGulperColorMult;
        const float colour[4] = {m, m, m, m};
        setColour(*body, colour);
    } else if (const PowerUpPelletAIControllerCpt* pellet = entity->getComponent<PowerUpPelletAIControllerCpt>()) {
        const PowerUpPelletAIControllerSystem* fleeing = getWorld()->find<PowerUpPelletAIControllerSystem>();
        if (fleeing && fleeing->showDebugView) {
            // With the debug view on, a pellet in state 2 is red and one in any other state is
            // yellow.
            setColour(*body, pellet->state == 2 ? kDebugRed : kDebugYellow);
        } else {
            setColour(*body, definitionColour);
        }
    } else {
        setColour(*body, definitionColour);
    }
    // Matrix and colour are already set at this point, so a placement made without an initialised
    // pipeline still gives readers correct values; only the shader parameters are skipped.
    if (!parameters) return;

    const RenderPipeLine::Objects all = objects.all();
    if (gulper) {
        pipeline->setGulperHasPowerUp(all, gulper->holdsPowerUp() ? 1.0f : 0.0f);
        pipeline->setGulperHasPowerDown(all, gulper->holdsPowerDown() ? 1.0f : 0.0f);
        pipeline->setGulperEnergizerAlmostFinished(all, gulper->isPowerEnding());
        pipeline->setCharacterInvincible(all, gulper->invincibility > 0.0f);
        pipeline->setGulperInvicibilityTimer(all, gulper->getInvincibilityProgress());
        pipeline->setGulperIsMoving(all, GulperSystem::isMoving(*gulper));
    }
    // Raises the flattening reference by 1 for a gulper or a ghost; other moving bodies keep it at
    // their own position.
    const float lift = (gulper ? 1.0f : 0.0f) + (ghost ? 1.0f : 0.0f);
    pipeline->setFlattenRefPosition(all, p.x, p.y, p.z + lift);
    if (ghost) {
        // Both flags start false, so a ghost in a world without a GulperSystem is shown as not
        // scared.
        bool scared = false, ending = false;
        if (const GulperSystem* gulpers = getWorld()->find<GulperSystem>()) gulpers->getScareState(entity, scared, ending);
        pipeline->setCharacterScared(all, scared);
        pipeline->setCharacterScaredAlmostFinished(all, ending);
    }
    if (gulper) {
        // The scare flags are cleared on each placement, so fear from an earlier frame doesn't
        // linger. The bait case has to come after this reset, or the reset would wipe it out.
        pipeline->setCharacterScared(all, false);
        pipeline->setCharacterScaredAlmostFinished(all, false);
        // A bait carrier shows fear while something threatening closes in on it.
        if (gulper->powerDownType == 2) pipeline->setCharacterScared(all, character && character->isThreatened);
    }
}
