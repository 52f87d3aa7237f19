/*
 * Grows each active heart-beat wave once a frame and bounces the cubes its front has crossed since
 * the frame before. The filter made on activation supplies the waves. JellyWave does the
 * advancing, bouncing and finishing, and the loop carries the radius before and after the step
 * from one call to the next.
 */
#include "game/presentation/HeartBeatFXSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/HeartBeatFXCpt.h"
#include "game/world/GameTags.h"

#include <vector>

using namespace Kesto;

bool HeartBeatFXSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Jelly HeartBeat FX Filter", 0);
    m_filter->addRequiredComponent(HeartBeatFXCpt::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool HeartBeatFXSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void HeartBeatFXSystem::update(int64_t dt) {
    KESTO_PROFILE_SCOPE("HeartBeatFXSystem::update");
    if (!m_filter || m_filter->getEntities().empty()) return;
    // Copied because finishing a wave takes its component away, which can change the filter's own
    // list during the walk.
    const std::vector<Entity*> waves = m_filter->getEntities();
    std::vector<Entity*> cubes;
    bool cubesRead = false;
    for (Entity* entity : waves) {
        auto* wave = entity->getComponent<HeartBeatFXCpt>();
        const auto* gd = wave ? dynamic_cast<const HeartBeatFXCptGD*>(wave->getGD()) : nullptr;
        if (!gd) continue;
        float previous = 0.0f;
        if (!JellyWave::advance(*wave, gd->head, dt, previous)) continue;
        // The maze cubes are gathered at most once a frame, when the first wave advances; later
        // waves reuse the list.
        if (!cubesRead) cubes = JellyWave::mazeCubes(*getWorld()), cubesRead = true;
        JellyWave::bounceCubes(cubes, wave->centre, previous, wave->radius, gd->head.fxHash, [](Entity*, JellyBounceCpt*) {});
        // Tested after the bounce, so the cubes crossed in the final step still bounce before the
        // wave ends.
        if (wave->radius >= gd->radius) JellyWave::finish(entity, HeartBeatFXCpt::GetTypeId());
    }
}
