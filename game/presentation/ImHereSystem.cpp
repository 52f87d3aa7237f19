/*
 * Drives the player markers from the presentation engine's game clock and match state. For each
 * filtered marker, updateMarker drops stale view links, has initialise make a view if a live
 * parent is there, notes movement, starts or stops the view and copies the parent's position. What
 * must last between frames (last move time, shown flag, view links) is kept in the marker's
 * ImHereCpt, so the system itself holds only the filter.
 */
#include "game/presentation/ImHereSystem.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/ControllerIcon.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/ImHereCpt.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"

#include <vector>

using namespace Kesto;

bool ImHereSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("ImHere Filter", 0);
    m_filter->addRequiredComponent(Component<ImHereCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool ImHereSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void ImHereSystem::update(int64_t ms) {
    (void)ms;
    KESTO_PROFILE_SCOPE("ImHereSystem::update");
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!m_filter || !engine) return;
    // Clock and match state are read once, so all markers of a frame are judged at the same
    // moment.
    const int64_t now = engine->getGameTime();
    const bool matchStarted = engine->isGameStarted();
    // Starting a view may add or remove entities: the markers are walked from a copy.
    const std::vector<Entity*> markers(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* marker : markers) updateMarker(marker, now, matchStarted);
}

Entity* ImHereSystem::findParent(Entity* marker) const {
    const ParentTransformCpt* link = marker->getComponent<ParentTransformCpt>();
    Entity* parent = link ? link->parent : nullptr;
    // A parent destroyed without unlinking its children is gone: nothing of it is read.
    return parent && m_world->getEntityMgr().isLive(parent) ? parent : nullptr;
}

void ImHereSystem::initialise(Entity* marker, ImHereCpt& cpt, const Entity& parent) {
    const LocalPlayerControllerCpt* controller = parent.getComponent<LocalPlayerControllerCpt>();
    DrawableCpt* drawable = marker->getComponent<DrawableCpt>();
    // Leaves before anything is allocated or linked: the marker stays uninitialised and
    // updateMarker tries again on the next frame.
    if (!controller || !drawable) return;
    auto* view = new ImHereCpt::ImHereFactory();
    view->showLayout();
    // The two links are set as a pair: isInitialised tests drawable, while the stale check in
    // updateMarker compares markerView with the component's current view.
    cpt.markerView = view;
    cpt.drawable = drawable;
    drawable->adoptView(view);
    view->load();
    view->start();
    ControllerIcon* icon = view->getIcon();
    // No "icon" part was built by the layout; the view stays in use, just without player details.
    if (!icon) return;
    icon->setVisible(true);
    const int32_t number = controller->getControllerNum();
    icon->setPlayerNumber(number);
    icon->setControllerKind(PlayerServices::get().getPlayerDevice(number));
}

void ImHereSystem::updateMarker(Entity* marker, int64_t now, bool matchStarted) {
    ImHereCpt* cpt = marker ? marker->getComponent<ImHereCpt>() : nullptr;
    if (!cpt) return;
    Entity* parent = findParent(marker);
    DrawableCpt* drawable = marker->getComponent<DrawableCpt>();
    // A view released with the entity's (its deactivation) takes the marker's links with it: the
    // marker is made again.
    if (cpt->isInitialised() && (!drawable || drawable->view != cpt->markerView)) cpt->dropEntityLinks();
    if (!cpt->isInitialised() && parent) initialise(marker, *cpt, *parent);

    const DirectionCpt* direction = parent ? parent->getComponent<DirectionCpt>() : nullptr;
    // Without a live parent, or with one that has no DirectionCpt, the marker keeps its present
    // visibility and position.
    if (!direction) return;
    // Compared with exactly zero, so the slightest motion restarts the standstill time. This comes
    // before the view test, so movement is recorded even while there is nothing to show.
    if (direction->motion.x != 0.0f || direction->motion.y != 0.0f) cpt->lastMoveTime = now;
    if (!drawable || !drawable->view) return;

    // A character that never moved has stood still since the level began.
    const bool stoodStill = cpt->lastMoveTime < 0 || now - cpt->lastMoveTime > kStillMs;
    // With kStillMs at 1000 and a last move at 5000, the marker is still hidden at 6000
    // (difference 1000) and shows at 6001. Before the match starts, neither death nor movement
    // counts.
    bool show = !matchStarted || (!DeadSystem::isDead(parent) && stoodStill);
    // Applied last, so it overrides the rule above even before the match starts; a parent without
    // a GulperCpt is not affected.
    if (const GulperCpt* gulper = parent->getComponent<GulperCpt>(); gulper && gulper->animState == kHiddenAnimState)
        show = false;
    // start and stop are called only when the wanted state differs from the remembered one, not on
    // every frame.
    if (show && !cpt->shown) drawable->view->start();
    if (!show && cpt->shown) drawable->view->stop();
    cpt->shown = show;

    TransformCpt* transform = marker->getComponent<TransformCpt>();
    const TransformCpt* parentTransform = parent->getComponent<TransformCpt>();
    // Done for hidden markers too, so one that reappears is already on its character.
    if (transform && parentTransform) transform->position = parentTransform->position;
}
