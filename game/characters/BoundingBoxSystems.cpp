/*
 * Turns an entity's data-defined local box into one that follows its flip and quarter-turn
 * orientation, and hands a copy to culling. BoundingBoxSystem stores the oriented box, still
 * relative to the entity, in BoundingBoxCpt; getWorldBox adds the position on request.
 * CullingSystem copies the stored box into CullingCpt. Both handle entities their tracking filter
 * has just added, or all it holds at level start, so a box must be computed before culling copies
 * it.
 */
#include "game/characters/BoundingBoxSystems.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Graphic.h"
#include "engine/reflection/Reflective.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

using namespace Kesto;

// The flip is applied before the turn, and each case swaps and negates edges so that min stays
// below max. The box (1, 2, 3, 5) becomes (-3, 2, -1, 5) when flipped, or (-5, 1, -2, 3) when
// turned by 90.
AARectangle getOrientedBox(const AARectangle& local, bool flipped, float degrees) {
    AARectangle box = local;
    if (flipped) box = AARectangle(-local.maxX, local.minY, -local.minX, local.maxY);
    if (degrees == 0.0f) return box;
    if (degrees == 90.0f) return AARectangle(-box.maxY, box.minX, -box.minY, box.maxX);
    if (degrees == 180.0f) return AARectangle(-box.maxX, -box.maxY, -box.minX, -box.minY);
    if (degrees == 270.0f) return AARectangle(box.minY, -box.maxX, box.maxY, -box.minX);
    // Angles are compared exactly, so any other value, 360 and -90 included, gives a zero box.
    return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
}

std::array<std::string, 4> boxDebugLines(const AARectangle& box) {
    // With %f a float takes at most 47 characters, so the longest line needs 132 plus its
    // terminator.
    char text[4][160];
    std::snprintf(text[0], sizeof(text[0]), "BoundingBox TopLeft: { x: %f - y: %f }", static_cast<double>(box.minX),
                  static_cast<double>(box.minY));
    std::snprintf(text[1], sizeof(text[1]), "BoundingBox BottomRight: { x: %f - y: %f }", static_cast<double>(box.maxX),
                  static_cast<double>(box.maxY));
    std::snprintf(text[2], sizeof(text[2]), "BoundingBoxWidth: %f", static_cast<double>(std::fabs(box.maxX - box.minX)));
    std::snprintf(text[3], sizeof(text[3]), "BoundingBoxHeight: %f", static_cast<double>(std::fabs(box.maxY - box.minY)));
    return {text[0], text[1], text[2], text[3]};
}

void drawBoxDebugLines(const AARectangle& box) {
    // ImGui text calls need a current context; without one nothing is drawn.
    if (!ImGui::GetCurrentContext()) return;
    for (const std::string& line : boxDebugLines(box)) ImGui::TextUnformatted(line.c_str());
}

void BoundingBoxSystem::computeBox(Entity* entity) {
    auto* cpt = entity ? entity->getComponent<BoundingBoxCpt>() : nullptr;
    if (!cpt) return;
    const auto* gd = dynamic_cast<const BoundingBoxCptGD*>(cpt->getGD());
    // Starting from the data's box rather than cpt->box keeps repeated calls from adding up turns.
    const AARectangle local = gd ? gd->localBox : AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    float angle = 0.0f;
    bool flipped = false;
    if (const auto* transform = entity->getComponent<TransformCpt>()) {
        angle = transform->orientation;
        flipped = transform->horizontalFlipped;
    }
    cpt->box = getOrientedBox(local, flipped, angle);
}

void BoundingBoxSystem::ensureBox(Entity* entity, bool force) {
    auto* cpt = entity ? entity->getComponent<BoundingBoxCpt>() : nullptr;
    // A box already set is kept unless forced, so a later turn or flip needs force to show.
    if (cpt && (force || cpt->isUnset())) computeBox(entity);
}

AARectangle BoundingBoxSystem::getWorldBox(Entity* entity) {
    const AARectangle empty(0.0f, 0.0f, 0.0f, 0.0f);
    if (!entity) return empty;
    const auto* cpt = entity->getComponent<BoundingBoxCpt>();
    const auto* transform = entity->getComponent<TransformCpt>();
    if (!cpt || !transform || cpt->isUnset()) return empty;
    const Vector2 p = transform->position;
    // Orientation is already in the stored box, so adding the position is enough: (-1, -1, 1, 1)
    // at (3, 4) gives (2, 3, 4, 5).
    return AARectangle(cpt->box.minX + p.x, cpt->box.minY + p.y, cpt->box.maxX + p.x, cpt->box.maxY + p.y);
}

void BoundingBoxSystem::drawDebugBox(Graphic& graphic, Entity* entity) {
    const AARectangle box = getWorldBox(entity);
    const bool tile = entity && entity->hasTag(kTagTile);
    graphic.pushState();
    if (tile) {
        graphic.setColor(0.0f, 1.0f, 0.0f);
    } else {
        graphic.setColor(1.0f, 0.0f, 0.0f);
    }
    graphic.setAlpha(0.8f);
    // Drawn with y negated, the box's top left corner is (min x, -max y).
    graphic.translate(box.minX, -box.maxY, 0.0f);
    graphic.drawRect(0.0f, 0.0f, box.getWidth(), box.getHeight(), 0.0f);
    graphic.popState();

    const auto* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    if (!transform) return;
    graphic.pushState();
    // Centres a 0.2 square on the position: at (3, 4) it spans 2.9 to 3.1 in x and -4.1 to -3.9 in
    // drawn y.
    graphic.translate(transform->position.x - 0.1f, -(transform->position.y + 0.1f), 0.0f);
    graphic.drawRect(0.0f, 0.0f, 0.2f, 0.2f, 0.0f);
    graphic.popState();
}

bool BoundingBoxSystem::userActivate() {
    EntityFilterMgr& filters = getWorld()->getFilterMgr();
    m_filter = filters.createTrackingFilter("bounding box Filter");
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<BoundingBoxCpt>::GetTypeId());
    m_activeFilter = filters.createFilter("Active bounding box Filter", 0);
    m_activeFilter->addRequiredComponent(Component<BoundingBoxCpt>::GetTypeId());
    m_activeFilter->addRequiredTag(kTagActive);
    m_activeFilter->addRequiredTag(kTagCulled);
    return true;
}

bool BoundingBoxSystem::userDeactivate() {
    EntityFilterMgr& filters = getWorld()->getFilterMgr();
    if (m_filter) filters.destroyFilter(m_filter);
    if (m_activeFilter) filters.destroyFilter(m_activeFilter);
    // A null m_filter makes update() and onLevelStart() return early until the next activation.
    m_filter = nullptr;
    m_activeFilter = nullptr;
    return true;
}

void BoundingBoxSystem::update() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getJustAdded()) ensureBox(entity, false);
    // Without clearing, the same entities would be visited again on the next update.
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}

void BoundingBoxSystem::onLevelStart() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities()) ensureBox(entity, false);
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}

void CullingSystem::copyBox(Entity* entity) {
    if (!entity) return;
    auto* culling = entity->getComponent<CullingCpt>();
    const auto* bounds = entity->getComponent<BoundingBoxCpt>();
    // The copy is a snapshot: later changes to the bounding box do not reach culling until this
    // runs again.
    if (culling && bounds) culling->box = bounds->box;
}

bool CullingSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createTrackingFilter("Culling Filter");
    m_filter->addRequiredComponent(Component<CullingCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<BoundingBoxCpt>::GetTypeId());
    return true;
}

bool CullingSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void CullingSystem::update() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getJustAdded()) copyBox(entity);
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}

void CullingSystem::onLevelStart() {
    if (!m_filter) return;
    // Unlike ensureBox without force, this overwrites boxes copied earlier, so level start picks
    // up recomputed bounds.
    for (Entity* entity : m_filter->getEntities()) copyBox(entity);
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}
