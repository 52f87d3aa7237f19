/*
 * Puts a power-down icon above a struck player and takes it away when its animation ends. create
 * replaces the victim's child and notes the type as pending; the icon's view receives that type
 * later, in update, which also removes icons whose view has stopped. The filter made in
 * userActivate supplies the icons to walk, so update does nothing before activation or after
 * userDeactivate.
 */
#include "game/hud/HudSystems.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "engine/graphics/GameElement.h"
#include "game/presentation/DrawableCpt.h"
#include "game/world/GameTags.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"

#include <vector>

using namespace Kesto;

const uint32_t PowerDownOverPlayerSystem::kIconName = HashedName("fx_iconPowerDown").value;

namespace {

constexpr int32_t kLastPowerDown = 3;

// The child's initialiser: the definition's vertical offset lifts the icon's view.
void liftIcon(Entity* icon) {
    if (!icon) return;
    const PowerDownOverPlayerCpt* marker = icon->getComponent<PowerDownOverPlayerCpt>();
    ViewTransformCpt* view = icon->getComponent<ViewTransformCpt>();
    if (!marker || !view) return;
    const auto* gd = static_cast<const PowerDownOverPlayerCptGD*>(marker->getGD());
    // Added to the offset already there: 0.5 with the default lift becomes 2.5. A marker without a
    // definition falls back to the same default.
    view->z += gd ? gd->verticalOffset : PowerDownOverPlayerCptGD::kDefaultVerticalOffset;
}

} // namespace

bool PowerDownOverPlayerSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("PowerDownOverPlayer Filter", 0);
    m_filter->addRequiredComponent(Component<PowerDownOverPlayerCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    m_pendingPowerDown = -1;
    return true;
}

bool PowerDownOverPlayerSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void PowerDownOverPlayerSystem::create(Entity* victim, int32_t powerDownType) {
    // -1 passes the test and still makes an icon, but as it also means "nothing pending", update
    // then leaves the view's state alone.
    if (!victim || powerDownType < -1 || powerDownType > kLastPowerDown) {
        printText("[hud] power-down icon for type %d refused: %s\n", powerDownType, victim ? "no such type" : "no victim");
        return;
    }
    ChildTransformSystem* children = m_world->find<ChildTransformSystem>();
    if (!children) return;
    // The old icon goes first, since both carry the same name under the victim and a removal by
    // name could not tell them apart.
    children->removeChild(victim, kIconName, true);
    children->createChildWith(victim, kIconName, kIconName, liftIcon);
    m_pendingPowerDown = powerDownType;
}

void PowerDownOverPlayerSystem::removeIcon(Entity* icon) {
    const ParentTransformCpt* link = icon->getComponent<ParentTransformCpt>();
    Entity* parent = link ? link->parent : nullptr;
    ChildTransformSystem* children = m_world->find<ChildTransformSystem>();
    // The parent may have died before its icon, so it is checked alive before its child is
    // removed.
    if (!parent || !children || !m_world->getEntityMgr().isLive(parent)) return;
    children->removeChild(parent, kIconName, true);
}

void PowerDownOverPlayerSystem::update(int64_t ms) {
    (void)ms;
    if (!m_filter) return;
    // Removing an icon changes the filter: the icons are walked from a copy, each checked alive.
    const std::vector<Entity*> icons(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* icon : icons) {
        // An earlier removal in this same loop may have ended an entity that the copy still lists.
        if (!m_world->getEntityMgr().isLive(icon)) continue;
        const DrawableCpt* drawable = icon->getComponent<DrawableCpt>();
        GameElement* view = drawable ? drawable->view : nullptr;
        if (!view) continue;
        // A stopped icon does not use up the pending type, which stays for the next running one.
        if (view->isStopped()) {
            removeIcon(icon);
        } else if (m_pendingPowerDown != -1) {
            if (GameElement* shown = view->getSubElement(0)) shown->setState(m_pendingPowerDown);
            m_pendingPowerDown = -1;
        }
    }
}
