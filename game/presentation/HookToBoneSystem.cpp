/*
 * Places hooked entities on a bone of their parent's 3D body. Each frame update walks a copy of
 * the filter's list, and updateHook takes one entity from its own components to the parent link
 * and on to the parent's body and transform. If one of these is missing, the entity is left as it
 * was. The filter exists from userActivate to userDeactivate, and update does nothing without it.
 */
#include "game/presentation/HookToBoneSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "game/world/HookToBoneCpt.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <vector>

using namespace Kesto;

bool HookToBoneSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("HookToBones Filter", 0);
    m_filter->addRequiredComponent(Component<HookToBoneCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool HookToBoneSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void HookToBoneSystem::update(int64_t ms) {
    (void)ms;
    KESTO_PROFILE_SCOPE("HookToBoneSystem::update");
    if (!m_filter) return;
    const std::vector<Entity*> hooked(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* entity : hooked) updateHook(entity);
}

void HookToBoneSystem::updateHook(Entity* hooked) {
    TransformCpt* transform = hooked ? hooked->getComponent<TransformCpt>() : nullptr;
    const HookToBoneCpt* hook = hooked ? hooked->getComponent<HookToBoneCpt>() : nullptr;
    const ParentTransformCpt* link = hooked ? hooked->getComponent<ParentTransformCpt>() : nullptr;
    if (!transform || !hook || !link || !link->parent) return;
    // A parent destroyed without unlinking its children is gone: nothing of it is read.
    Entity* parent = link->parent;
    if (!m_world->getEntityMgr().isLive(parent)) return;
    const Skinned3DObjectCpt* body = parent->getComponent<Skinned3DObjectCpt>();
    const TransformCpt* parentTransform = parent->getComponent<TransformCpt>();
    if (!body || !parentTransform) return;

    const auto* gd = static_cast<const HookToBoneCptGD*>(hook->getGD());
    // A single object or an assembly is enough; with neither, the entity falls through to the
    // parent's position at the end.
    const bool showsSomething = body->getSingleObject() || body->getAssembly();
    if (showsSomething && gd && gd->boneHash != 0) {
        const Vector3 bone = body->getBoneWorldMatrix(gd->boneHash);
        transform->position = Vector2(bone.x, bone.y);
        // Taken from the parent's transform and not from the bone matrix, so a turn of the bone
        // alone does not reach the entity.
        if (gd->applyRotation) transform->orientation = parentTransform->orientation;
        // The 2D position has no room for depth, so z goes to the view transform; an entity
        // without one gets x and y only.
        if (ViewTransformCpt* view = hooked->getComponent<ViewTransformCpt>()) view->z = bone.z;
        return;
    }
    // This fallback writes the position only: orientation and view depth keep their last values,
    // even when applyRotation is set.
    transform->position = parentTransform->position;
}
