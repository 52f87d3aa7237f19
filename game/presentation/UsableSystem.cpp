/*
 * Counts the player characters near each usable entity. An update gathers the characters once from
 * the presentation engine and then measures them against every entity the filter holds, storing
 * the results in its UsableCpt. Nothing is accumulated between updates.
 */
#include "game/presentation/UsableSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/UsableCpt.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

bool UsableSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("Usable filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<UsableCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool UsableSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void UsableSystem::update(int64_t gameTime) {
    (void)gameTime;
    KESTO_PROFILE_SCOPE("UsableSystem::update");
    PresentationEngine* engine = PresentationEngine::getInstance();
    // Without a filter or an engine the components keep the counts of the previous update.
    if (!m_filter || !engine) return;
    std::vector<Entity*> characters;
    engine->collectPlayerEntities(characters);
    for (Entity* entity : m_filter->getEntities()) {
        if (UsableCpt* usable = entity->getComponent<UsableCpt>()) countCharactersInZones(*usable, characters);
    }
}

void UsableSystem::countCharactersInZones(UsableCpt& usable, const std::vector<Entity*>& characters) {
    const Entity* owner = usable.getEntity();
    const TransformCpt* transform = owner ? owner->getComponent<TransformCpt>() : nullptr;
    // The old counts stay here too, as they are written only at the end.
    if (!transform) return;
    const float cx = transform->position.x + usable.offset.x;
    const float cy = transform->position.y + usable.offset.y;
    int32_t inActivation = 0;
    int32_t inDeactivation = 0;
    for (const Entity* character : characters) {
        const TransformCpt* at = character ? character->getComponent<TransformCpt>() : nullptr;
        if (!at) continue;
        const float dx = cx - at->position.x;
        const float dy = cy - at->position.y;
        // Squared distances avoid a square root. An entity at (2, 3) with offset (1, 0) has its
        // centre at (3, 3); a character at (3, 5) gives 4, which is inside a radius of 2, border
        // included, but outside 1.5, whose square is 2.25.
        const float d2 = dx * dx + dy * dy;
        // The zones are tested independently, so one character can count in both.
        inActivation += UsableCpt::isInZone(usable.activationZoneRadius, d2) ? 1 : 0;
        inDeactivation += UsableCpt::isInZone(usable.deactivationZoneRadius, d2) ? 1 : 0;
    }
    usable.charactersInActivationZone = inActivation;
    usable.charactersInDeactivationZone = inDeactivation;
}
