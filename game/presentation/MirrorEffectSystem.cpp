/*
 * Makes, animates, places and stops the mirrored copies of the entities in its tracking filter.
 * Entities that have just entered get their copies at the start of updateRenderingParams, which
 * then places every copy from its body's matrix and colour; execute advances their animation
 * separately. Entities that have just left have their copies stopped by shutdownMirrorEffects, but
 * the component keeps owning them until it releases or remakes them. The filter and its added and
 * removed sets are the state all these steps share.
 */
#include "game/presentation/MirrorEffectSystem.h"

#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/math/Matrix44.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/presentation/MirrorEffectCpt.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/presentation/Skinned3DObjectSystem.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/world/GameTags.h"

#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

// The active draw objects of an entity's copies, the single object's first, then the assembly's.
class CopyDrawObjects {
public:
    explicit CopyDrawObjects(const MirrorEffectCpt& mirror) {
        if (SkinnedDrawObject* object = mirror.getSingleObject()) add(object);
        if (Brim3DA* assembly = mirror.getAssembly())
            for (uint32_t i = 0; i < assembly->getObjectCount(); ++i) add(assembly->getObject(i));
        m_views.reserve(m_objects.size());
        // The views store addresses of elements in m_objects, so they are built only after that
        // vector is complete; a later push_back could move the elements and leave the views
        // dangling.
        for (DrawObject*& object : m_objects) m_views.push_back(SkinnedDrawObjects{&object, 1, 0});
    }
    RenderPipeLine::Objects all() const { return m_views; }

private:
    void add(SkinnedDrawObject* object) {
        // Objects with no active draw object are left out, so the list can be shorter than the
        // number of parts, or empty.
        if (DrawObject* active = object ? object->getActiveDrawObject() : nullptr) m_objects.push_back(active);
    }
    std::vector<DrawObject*> m_objects;
    std::vector<SkinnedDrawObjects> m_views;
};

} // namespace

bool MirrorEffectSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createTrackingFilter("skinned object 3D Filter");
    m_filter->addRequiredComponent(MirrorEffectCpt::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool MirrorEffectSystem::userDeactivate() {
    if (!m_filter) return true;
    // The copies are found through the filter, so they must be stopped before it is destroyed.
    stopAll();
    getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

RenderPipeLine* MirrorEffectSystem::getPipeline() const {
    const Skinned3DObjectSystem* bodies = getWorld()->find<Skinned3DObjectSystem>();
    return bodies ? bodies->getPipeline() : nullptr;
}

void MirrorEffectSystem::initMirrorEffects() {
    if (!m_filter) return;
    EntitySet& added = m_filter->getJustAdded();
    if (added.empty()) return;
    const std::vector<Entity*> entering(added.begin(), added.end());
    // The set is emptied before any copy is made, so an entity recorded while initObject runs is
    // kept for the next call instead of being wiped.
    added.clear();
    RenderPipeLine* pipeline = getPipeline();
    for (Entity* entity : entering)
        if (MirrorEffectCpt* mirror = entity->getComponent<MirrorEffectCpt>())
            mirror->initObject(pipeline, entity->getComponent<Skinned3DObjectCpt>());
}

void MirrorEffectSystem::shutdownMirrorEffects() {
    if (!m_filter) return;
    EntitySet& removed = m_filter->getJustRemoved();
    if (removed.empty()) return;
    const std::vector<Entity*> leaving(removed.begin(), removed.end());
    // Cleared before the loop for the same reason as in initMirrorEffects. An entity that has
    // already lost its mirror component is passed over.
    removed.clear();
    for (Entity* entity : leaving)
        if (MirrorEffectCpt* mirror = entity->getComponent<MirrorEffectCpt>()) mirror->stopObjects();
}

void MirrorEffectSystem::stopAll() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities())
        if (MirrorEffectCpt* mirror = entity->getComponent<MirrorEffectCpt>()) mirror->stopObjects();
}

void MirrorEffectSystem::execute(float seconds) {
    KESTO_PROFILE_SCOPE("MirrorEffectSystem::execute");
    if (!m_filter) return;
    EntityFilterLock lock(m_filter);
    for (Entity* entity : m_filter->getEntities()) {
        MirrorEffectCpt* mirror = entity->getComponent<MirrorEffectCpt>();
        if (!mirror) continue;
        if (Brim3DA* assembly = mirror->getAssembly()) assembly->update(true, seconds);
        if (SkinnedDrawObject* object = mirror->getSingleObject()) object->update(true, seconds);
    }
}

void MirrorEffectSystem::updateRenderingParams(float seconds) {
    (void)seconds;
    KESTO_PROFILE_SCOPE("MirrorEffectSystem::updateRenderingParams");
    if (!m_filter) return;
    // Runs before the drawing check, so newcomers get their copies, and the added set is emptied,
    // even in frames where nothing is placed.
    initMirrorEffects();
    // The copies exist to be drawn: while nothing draws the bodies they are not placed.
    const Skinned3DObjectSystem* bodies = getWorld()->find<Skinned3DObjectSystem>();
    // Only a body system that says it is not drawing stops the placement; a world without one
    // carries on.
    if (bodies && !bodies->drawsBodies()) return;
    EntityFilterLock lock(m_filter);
    for (Entity* entity : m_filter->getEntities()) place(entity);
}

void MirrorEffectSystem::place(Entity* entity) {
    MirrorEffectCpt* mirror = entity ? entity->getComponent<MirrorEffectCpt>() : nullptr;
    const Skinned3DObjectCpt* body = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
    const auto* gd = mirror ? static_cast<const MirrorEffectCptGD*>(mirror->getGD()) : nullptr;
    if (!mirror || !body || !gd) return;
    SkinnedDrawObject* object = mirror->getSingleObject();
    Brim3DA* assembly = mirror->getAssembly();
    if (!object && !assembly) return;

    // Read right to left: the tilt about x in the object's own frame, the body's placement, then
    // the reflection. A body at height 0.5 over a plane at -0.81 puts its copy at -1.62 - 0.5 =
    // -2.12.
    const Matrix44 world = gd->getMirrorMatrix() * body->getWorldMatrix() * Matrix44::makeRotationX(gd->angleX);
    if (assembly) assembly->setWorldMatrix(world.m);
    if (object) object->setWorldMatrix(world.m);

    const float* bodyColour = body->getColorAlpha();
    float colour[4];
    // The tint multiplies the body's current colour, so a body red of 0.8 with a tint of 0.5 gives
    // 0.4. Reflection leaves the definition's alpha at 1, so the copy fades along with its body.
    for (int i = 0; i < 4; ++i) colour[i] = bodyColour[i] * gd->color[i];
    if (assembly) assembly->setColorAlpha(colour);
    if (object) object->setColorAlpha(colour);

    RenderPipeLine* pipeline = getPipeline();
    // The matrix and colour are already set by now; without a ready pipeline only the material
    // parameters below are skipped.
    if (!pipeline || !pipeline->isInitialised()) return;
    // The views point into this object, so it has to stay alive until the last pipeline call that
    // uses them.
    const CopyDrawObjects objects(*mirror);
    const RenderPipeLine::Objects all = objects.all();
    const GulperCpt* gulper = entity->getComponent<GulperCpt>();
    const GhostCpt* ghost = entity->getComponent<GhostCpt>();
    const float lower = gulper || ghost ? 1.0f : 0.0f;
    // Elements 3, 7 and 11 are the translation of the mirrored matrix. For a gulper or ghost the
    // reference lies one unit lower, so a copy at height -2.12 gets -3.12.
    pipeline->setFlattenRefPosition(all, world.m[3], world.m[7], world.m[11] - lower);
    if (gulper) {
        pipeline->setGulperHasPowerUp(all, gulper->holdsPowerUp() ? 1.0f : 0.0f);
        pipeline->setGulperHasPowerDown(all, gulper->holdsPowerDown() ? 1.0f : 0.0f);
        pipeline->setGulperEnergizerAlmostFinished(all, gulper->isPowerEnding());
    }
    if (ghost) {
        // Both flags start false, so without a GulperSystem the ghost's copy is set to not scared
        // instead of keeping the last frame's values.
        bool scared = false, ending = false;
        if (const GulperSystem* gulpers = getWorld()->find<GulperSystem>()) gulpers->getScareState(entity, scared, ending);
        pipeline->setCharacterScared(all, scared);
        pipeline->setCharacterScaredAlmostFinished(all, ending);
    }
    // This follows the ghost block, so an entity carrying both components ends up with the scared
    // state off.
    if (gulper) {
        pipeline->setCharacterScared(all, false);
        pipeline->setCharacterScaredAlmostFinished(all, false);
    }
    // Independent of the character branches above: an explosion's copy takes its three phase
    // values from the same component each frame, which keeps it in step with the body's entity.
    if (const StrikeExplosionCpt* explosion = entity->getComponent<StrikeExplosionCpt>()) {
        pipeline->setExplosionAppearProgression(all, explosion->getPhase1Progress());
        pipeline->setExplosionActiveProgression(all, explosion->getPhase2Progress());
        pipeline->setExplosionDisappearProgression(all, explosion->getPhase3Progress());
    }
}
