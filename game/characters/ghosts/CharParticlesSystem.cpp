/*
 * Attaches a particle effect to a character as a child entity and destroys it once its respawn
 * clip has ended. createCharParticles requests the child, startRespawn marks an effect and starts
 * the clip, and update destroys marked effects whose layer 0 has finished. The component's state
 * links the last two, so update leaves unmarked effects alone.
 */
#include "game/characters/ghosts/CharParticlesSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/world/AnimAssembly.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldSystems.h"

#include <vector>

using namespace Kesto;

bool CharParticlesSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("CharParticles Filter", 0);
    m_filter->addRequiredComponent(Component<CharParticlesCpt>::GetTypeId());
    // update visits only effects that carry both tags; a marked effect lacking one stays until it
    // has both.
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool CharParticlesSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    // With the filter null, update returns early and a repeated deactivation destroys nothing
    // twice.
    m_filter = nullptr;
    return true;
}

uint32_t CharParticlesSystem::getChildName() {
    static const HashedName name("CharParticles");
    return name.value;
}

void CharParticlesSystem::createCharParticles(Entity* character, uint32_t templateHash) {
    ChildTransformSystem* children = runningCharacterLinks().childTransforms;
    if (!character || templateHash == 0 || !children) return;
    children->createChildReturn(character, getChildName(), templateHash);
}

void CharParticlesSystem::startRespawn(Entity* particles) {
    if (!particles) return;
    // Set even when there is no anim player; update then counts the effect as finished and
    // destroys it.
    if (CharParticlesCpt* c = particles->getComponent<CharParticlesCpt>()) c->state = CharParticlesCpt::kRespawning;
    if (BrimCpu::AnimPlayer* player = getEntityAnimPlayer(particles)) player->setLayerClip(0, HashedName("Respawn").value);
}

void CharParticlesSystem::update(int64_t ms) {
    (void)ms;
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!m_filter || !engine) return;
    // Iterates over a copy, so the loop stays valid if destroyActor changes the filter's entity
    // list.
    const std::vector<Entity*> effects(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* e : effects) {
        const CharParticlesCpt* c = e->getComponent<CharParticlesCpt>();
        if (!c || c->state != CharParticlesCpt::kRespawning) continue;
        const BrimCpu::AnimPlayer* player = getEntityAnimPlayer(e);
        if (!player || player->isLayerFinished(0)) engine->destroyActor(e);
    }
}
