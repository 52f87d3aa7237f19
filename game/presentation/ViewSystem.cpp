/*
 * Splits the 2D view entities between the grid of off-screen ones and the tagged visible ones,
 * then lists and paints the visible ones. The steps feed each other: updateQuadTree sets the view
 * rectangle that culling tests against, culling moves the tag that fills the visible filter, sort
 * turns that filter into the draw list, and render walks the list. Called out of this order, a
 * step works on what the previous round left behind. The grid has no cells until onLevelStart
 * sizes it, and both addNewEntities and the second pass of culling do nothing before then.
 */
#include "game/presentation/ViewSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "game/presentation/Display.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/FillRectViewCpt.h"
#include "game/presentation/TextLabelCpt.h"
#include "game/presentation/ViewBoundingBoxCpt.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/presentation/ViewOffsetCpt.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/Camera.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/LevelLayout.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

// The two filters play different parts. The just-added and just-removed sets of the layer-view
// filter drive entry to and exit from the grid, while the visible filter selects by the tag that
// culling adds and removes, so tagging an entity is all it takes to make it a candidate for
// drawing.
bool ViewSystem::userActivate() {
    EntityFilterMgr& filters = m_world->getFilterMgr();
    m_layerViewFilter = filters.createFilter("Layerview filter", 12);
    m_layerViewFilter->addRequiredComponent(Component<ViewLayerCpt>::GetTypeId());
    m_layerViewFilter->addRequiredComponent(Component<ViewBoundingBoxCpt>::GetTypeId());
    m_layerViewFilter->addRequiredTag(kTagActive);
    m_layerViewFilter->addRequiredTag(kTagCulled);
    m_layerViewFilter->addExcludedComponent(Component<DestroyEntityCpt>::GetTypeId());
    m_visibleFilter = filters.createFilter("DisplayCulled filter", 0);
    m_visibleFilter->addRequiredTag(kTagActive);
    m_visibleFilter->addRequiredTag(kTagDisplayCulled);
    m_visibleFilter->addExcludedComponent(Component<DestroyEntityCpt>::GetTypeId());
    return true;
}

bool ViewSystem::userDeactivate() {
    if (m_layerViewFilter) m_world->getFilterMgr().destroyFilter(m_layerViewFilter);
    if (m_visibleFilter) m_world->getFilterMgr().destroyFilter(m_visibleFilter);
    // The methods that use the filters test them for null first, so clearing both pointers turns
    // later calls into early returns instead of uses of destroyed filters.
    m_layerViewFilter = m_visibleFilter = nullptr;
    return true;
}

// The three containers are emptied together because they depend on one another's lifetime:
// m_gridIndex holds element indices of m_grid, and the draw list holds raw component pointers from
// the level that is going away.
void ViewSystem::emptyGrid() {
    m_grid.removeAll();
    m_gridIndex.clear();
    m_drawList.clear();
}

void ViewSystem::onLevelStart() {
    emptyGrid();
    int32_t width = 0, height = 0;
    if (PresentationEngine* engine = PresentationEngine::getInstance(); engine && engine->getLevel()) {
        width = engine->getLevel()->getWidth();
        height = engine->getLevel()->getHeight();
    }
    // A level without cells on an axis is gridded as one cell.
    m_worldSize = Vector2(static_cast<float>(std::max(width, 1)) * 1.0f, static_cast<float>(std::max(height, 1)) * 1.0f);
    // Without an engine or a level both sizes stay 0 and the grid is a single 1 by 1 cell; a level
    // of 40 by 0 gives 40 by 1.
    m_grid.reset(m_worldSize, Vector2(1.0f, 1.0f));
    // Entities filed before the start were dropped with the old grid: they are filed again, so
    // that each stays either in the grid or visible.
    if (!m_layerViewFilter) return;
    // Entities still in the just-added set are left to addNewEntities, and tagged ones already
    // belong to the visible set; filing the latter here would put them in both places.
    const EntitySet& pending = m_layerViewFilter->getJustAdded();
    for (Entity* entity : m_layerViewFilter->getEntities()) {
        if (entity->hasTag(kTagDisplayCulled) || pending.contains(entity)) continue;
        addToGrid(entity, computeViewBounds(entity));
    }
}

void ViewSystem::onLevelEnd() { emptyGrid(); }

bool ViewSystem::isInGrid(const Entity* entity) const { return m_gridIndex.count(entity) != 0; }

// The index is recorded only when the grid returns one that is not negative, so an entry in
// m_gridIndex stands for a real grid element that removeFromGrid can take out again.
void ViewSystem::addToGrid(Entity* entity, const AARectangle& bounds) {
    const int32_t index = m_grid.add(bounds, entity);
    if (index >= 0) m_gridIndex[entity] = static_cast<uint16_t>(index);
}

bool ViewSystem::removeFromGrid(Entity* entity) {
    auto it = m_gridIndex.find(entity);
    if (it == m_gridIndex.end()) return false;
    // The grid element goes first: erasing the map entry invalidates the iterator that holds its
    // index.
    m_grid.remove(it->second);
    m_gridIndex.erase(it);
    return true;
}

// A null entity, or one without a view box, gets an empty rectangle at the origin. A missing
// transform counts as position (0, 0) and orientation 0. Only the offset is turned; the box itself
// is just translated.
AARectangle ViewSystem::computeViewBounds(const Entity* entity) {
    const ViewBoundingBoxCpt* view = entity ? entity->getComponent<ViewBoundingBoxCpt>() : nullptr;
    if (!view) return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    Vector2 p = transform ? transform->position : Vector2();
    if (const ViewOffsetCpt* offset = entity->getComponent<ViewOffsetCpt>()) {
        // The orientation is in degrees. At position (10, 5) with offset (2, 0) and orientation
        // 90, c is about 0 and s is 1, the offset becomes (0, 2) and the box moves by (10, 7).
        const float a = (transform ? transform->orientation : 0.0f) * 3.14159265358979f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        p = p + Vector2(offset->offset.x * c - offset->offset.y * s, offset->offset.x * s + offset->offset.y * c);
    }
    return view->box.translated(p);
}

// The leavers are dereferenced here, so they must still exist when this runs. Clearing the set
// makes a second call in the same frame return at once.
void ViewSystem::removeLeavers() {
    if (!m_layerViewFilter) return;
    EntitySet& removed = m_layerViewFilter->getJustRemoved();
    if (removed.empty()) return;
    // The loop walks its own copy, so it stays valid even if removing a tag changes the filter's
    // sets.
    const std::vector<Entity*> leavers(removed.begin(), removed.end());
    removed.clear();
    for (Entity* entity : leavers) {
        if (entity->hasTag(kTagDisplayCulled)) {
            entity->removeTag(kTagDisplayCulled, true);
            removeFromGrid(entity); // never both; nothing happens when it is not there
        } else {
            removeFromGrid(entity);
        }
    }
}

void ViewSystem::cleanup() {
    KESTO_PROFILE_SCOPE("ViewSystem::cleanup");
    removeLeavers();
}

void ViewSystem::addNewEntities() {
    // Before the first level start the grid has no cells: newcomers wait for it.
    if (!m_layerViewFilter || m_grid.getLevelCount() == 0) return;
    EntitySet& added = m_layerViewFilter->getJustAdded();
    if (added.empty()) return;
    const std::vector<Entity*> newcomers(added.begin(), added.end());
    added.clear();
    for (Entity* entity : newcomers) {
        // An entity that came back before its leaving was handled is still filed.
        if (entity->hasTag(kTagDisplayCulled) || isInGrid(entity)) continue;
        addToGrid(entity, computeViewBounds(entity));
    }
}

// Converts two opposite screen corners to world space and takes the minimum and maximum per axis,
// since either corner may hold the smaller value. The result is clamped to the level: corners (-3,
// 12) and (17, 2) in a 15 by 10 world give x from 0 to 15 and y from 2 to 10. Without an engine
// the rectangle collapses to the origin.
void ViewSystem::updateViewRectangle() {
    const Vector2 screen = Game::Camera::currentScreenSize();
    Vector2 a(0.0f, 0.0f), b(0.0f, 0.0f);
    if (PresentationEngine* engine = PresentationEngine::getInstance()) {
        const Game::Camera& camera = engine->getCamera();
        a = camera.screenToWorld({0.0f, 0.0f});
        b = camera.screenToWorld(screen);
    }
    const auto clampTo = [](float v, float size) { return v < 0.0f ? 0.0f : v > size ? size
                                                                                     : v; };
    m_viewRectangle = AARectangle(clampTo(std::min(a.x, b.x), m_worldSize.x), clampTo(std::min(a.y, b.y), m_worldSize.y),
                                  clampTo(std::max(a.x, b.x), m_worldSize.x), clampTo(std::max(a.y, b.y), m_worldSize.y));
}

void ViewSystem::updateGridMembers() {
    {
        KESTO_PROFILE_SCOPE("ViewSystem::addNewEntities");
        addNewEntities();
    }
    {
        KESTO_PROFILE_SCOPE("ViewSystem::cleanup");
        removeLeavers();
    }
}

void ViewSystem::updateQuadTree() {
    updateGridMembers();
    KESTO_PROFILE_SCOPE("ViewSystem::updateQuadTree");
    updateViewRectangle();
    if (!m_layerViewFilter) return;
    for (Entity* entity : m_layerViewFilter->getEntities()) {
        // Visible entities have no grid element to move; culling computes their bounds anew
        // instead.
        if (entity->hasTag(kTagTile) || entity->hasTag(kTagDisplayCulled)) continue;
        const TransformCpt* transform = entity->getComponent<TransformCpt>();
        if (!transform) continue;
        if (transform->position.x == transform->previousPosition.x && transform->position.y == transform->previousPosition.y) continue;
        // Filing depends on the removal having found the entity, so a mover that was not in the
        // grid is not slipped in by this path.
        if (removeFromGrid(entity)) addToGrid(entity, computeViewBounds(entity));
    }
}

// Works in two passes, visible to grid and then grid to visible. Both test computeViewBounds
// against the same rectangle, so an entity filed by the first pass is not brought back by the
// second.
void ViewSystem::culling() {
    if (!m_visibleFilter) return;
    {
        KESTO_PROFILE_SCOPE("ViewSystem::unculling");
        // The loop removes the very tag this filter requires, hence the lock around the iteration.
        m_visibleFilter->lock();
        for (Entity* entity : m_visibleFilter->getEntities()) {
            // Only the view entities are culled; any other entity carrying the tag is left alone.
            if (!m_layerViewFilter || !m_layerViewFilter->contains(entity)) continue;
            const AARectangle bounds = computeViewBounds(entity);
            if (m_viewRectangle.intersects(bounds)) continue;
            addToGrid(entity, bounds);
            entity->removeTag(kTagDisplayCulled, true);
        }
        m_visibleFilter->unlock();
    }
    KESTO_PROFILE_SCOPE("ViewSystem::culling");
    if (m_grid.getLevelCount() == 0) return;
    for (EntityGrid::Iterator it = m_grid.query(m_viewRectangle); !it.isEnd();) {
        Entity* entity = it.value();
        // The query only supplies candidates; bounds computed afresh decide, so an entity whose
        // stored cell meets the rectangle but whose box does not stays in the grid.
        if (m_viewRectangle.intersects(computeViewBounds(entity))) {
            m_gridIndex.erase(entity);
            // Erasing hands back the iterator to go on from, which is why the loop header has no
            // step of its own and only the other branch calls next.
            it = m_grid.erase(it);
            entity->addTag(kTagDisplayCulled, true);
        } else {
            it.next();
        }
    }
}

// Compares layer type, then y for the GPE layer alone, then the template hash. Two GPE entries at
// y 8 and y 3 are drawn in that order, so the lower one is painted over the higher. Equal entries
// give false both ways, as std::sort requires of its comparison.
bool ViewSystem::drawsBefore(const DrawEntry& a, const DrawEntry& b) {
    if (a.layer->layerType != b.layer->layerType) return a.layer->layerType < b.layer->layerType;
    if (a.layer->layerType == GPE && a.transform->position.y != b.transform->position.y) {
        return a.transform->position.y > b.transform->position.y;
    }
    return a.layer->getEntity()->getGDHash() < b.layer->getEntity()->getGDHash();
}

// The entries are raw component pointers, valid only while their entities keep those components,
// so the list has to be rebuilt before painting once visible entities have gone. Entities lacking
// a layer or a transform are left out, which lets drawsBefore dereference both untested.
void ViewSystem::sort() {
    KESTO_PROFILE_SCOPE("ViewSystem::sort");
    m_drawList.clear();
    if (!m_visibleFilter) return;
    for (Entity* entity : m_visibleFilter->getEntities()) {
        ViewLayerCpt* layer = entity->getComponent<ViewLayerCpt>();
        TransformCpt* transform = entity->getComponent<TransformCpt>();
        if (!layer || !transform) continue;
        m_drawList.push_back({layer, transform});
    }
    std::sort(m_drawList.begin(), m_drawList.end(), drawsBefore);
}

void ViewSystem::executeViews(int64_t ms) {
    KESTO_PROFILE_SCOPE("ViewSystem::executeViews");
    if (!m_layerViewFilter) return;
    m_layerViewFilter->lock();
    // A copy, not a reference: running a view may change the filter's membership without
    // disturbing this loop.
    const std::vector<Entity*> entities = m_layerViewFilter->getEntities();
    for (Entity* entity : entities) {
        if (!entity->hasTag(kTagTile)) DrawableCpt::execute(entity, ms);
    }
    m_layerViewFilter->unlock();
}

void ViewSystem::render(Kesto::Graphic* graphic, int32_t layerType) {
    // The list is sorted by layer type: the group's entries sit together.
    for (const DrawEntry& entry : m_drawList) {
        if (entry.layer->layerType < layerType) continue;
        // With entries of types 1, 1, 2, 3 and layerType 2, two are skipped, one is painted and
        // the loop ends at the 3.
        if (entry.layer->layerType > layerType) break;
        paintEntityView(entry.layer->getEntity(), graphic);
    }
}

// The order of the transforms matters, since each works in the frame left by the ones before it.
// The offset follows the rotation and so turns with the entity, in line with computeViewBounds.
void ViewSystem::paintEntityView(Kesto::Entity* entity, Kesto::Graphic* graphic) {
    Kesto::pushDrawTransform(graphic->getMatrix());
    graphic->pushState();
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    if (transform) DisplayPass::translate(transform->position.x, transform->position.y, 0.0f);
    if (const ViewLayerCpt* layer = entity->getComponent<ViewLayerCpt>()) DisplayPass::translate(0.0f, 0.0f, layer->delta);
    if (const ViewTransformCpt* view = entity->getComponent<ViewTransformCpt>()) ViewTransformCpt::apply(graphic, *view);
    if (transform && transform->orientation != 0.0f) DisplayPass::rotate(transform->orientation);
    if (transform && transform->horizontalFlipped) graphic->scale(-1.0f, 1.0f, 1.0f);
    if (const ViewOffsetCpt* offset = entity->getComponent<ViewOffsetCpt>()) {
        DisplayPass::translate(offset->offset.x, offset->offset.y, 0.0f);
    }
    // Switching units comes last, so the position and the offset above are still given in world
    // units and only the painters below work in sprite units.
    DisplayPass::toSpriteUnits();
    if (DrawableCpt* drawable = entity->getComponent<DrawableCpt>()) drawable->paint(graphic);
    if (TextLabelCpt* label = entity->getComponent<TextLabelCpt>()) label->paint(graphic);
    if (FillRectViewCpt* rect = entity->getComponent<FillRectViewCpt>()) rect->paint(graphic);
    graphic->popState();
    Kesto::popDrawTransform();
}
