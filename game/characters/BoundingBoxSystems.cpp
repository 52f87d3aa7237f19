#include "game/characters/BoundingBoxSystems.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "engine/reflection/Reflective.h"
#include "game/world/GameWorld.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

AARectangle getOrientedBox(const AARectangle& local, bool flipped, float degrees) {
    AARectangle box = local;
    if (flipped) box = AARectangle(-local.maxX, local.minY, -local.minX, local.maxY);
    if (degrees == 0.0f) return box;
    if (degrees == 90.0f) return AARectangle(-box.maxY, box.minX, -box.minY, box.maxX);
    if (degrees == 180.0f) return AARectangle(-box.maxX, -box.maxY, -box.minX, -box.minY);
    if (degrees == 270.0f) return AARectangle(box.minY, -box.maxX, box.maxY, -box.minX);
    return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
}

void BoundingBoxCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, start, "boundingBoxStart");
    reflectField(functor, width, "boundingBoxWidth");
    reflectField(functor, height, "boundingBoxHeight");
    if (functor.isReading()) computeLocalBox();
}

void BoundingBoxCptGD::onLoaded(Dependency* library, const uint32_t* gdHash) {
    (void)library;
    (void)gdHash;
    computeLocalBox();
}

void BoundingBoxCptGD::computeLocalBox() {
    const float x = !start.empty() ? start[0] : 0.0f;
    const float y = start.size() > 1 ? start[1] : 0.0f;
    localBox = AARectangle(Vector2(x, y), Vector2(x + width, y + height));
}

void BoundingBoxSystem::computeBox(Entity* entity) {
    auto* cpt = entity ? entity->getComponent<BoundingBoxCpt>() : nullptr;
    if (!cpt) return;
    const auto* gd = dynamic_cast<const BoundingBoxCptGD*>(cpt->getGD());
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
    if (cpt && (force || cpt->isUnset())) computeBox(entity);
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
    m_filter = nullptr;
    m_activeFilter = nullptr;
    return true;
}

void BoundingBoxSystem::update() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getJustAdded()) ensureBox(entity, false);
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
    for (Entity* entity : m_filter->getEntities()) copyBox(entity);
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}
