/*
 * Grows each start-of-level wave and makes the cubes its front crosses bounce and fade. The update
 * step advances a wave, bounces the cubes between its previous and current radius, and finishes it
 * once the end radius is reached. It walks a copy of the filter's entities, because finishing a
 * wave removes the very component the filter requires.
 */
#include "game/presentation/JellyStartLevelFXSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/Display.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/JellyStartLevelFXCpt.h"
#include "game/presentation/PresentationComponents.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"

#include <limits>
#include <vector>

using namespace Kesto;

bool JellyStartLevelFXSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Jelly Start Level FX Filter", 0);
    m_filter->addRequiredComponent(JellyStartLevelFXCpt::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool JellyStartLevelFXSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void JellyStartLevelFXSystem::update(int64_t dt) {
    KESTO_PROFILE_SCOPE("JellyStartLevelFXSystem::update");
    if (!m_filter || m_filter->getEntities().empty()) return;
    PresentationEngine* engine = PresentationEngine::getInstance();
    Display3DSystem* scene = getWorld()->find<Display3DSystem>();
    const std::vector<Entity*> waves = m_filter->getEntities();
    std::vector<Entity*> cubes;
    bool cubesRead = false;
    for (Entity* entity : waves) {
        // The background follows the skin variant while the wave lives, its delay included.
        if (scene && engine) scene->setBackgroundDrawResource(engine->getDisplay().getBackgroundVariant());
        auto* wave = entity->getComponent<JellyStartLevelFXCpt>();
        const auto* gd = wave ? dynamic_cast<const JellyStartLevelFXCptGD*>(wave->getGD()) : nullptr;
        if (!gd) continue;
        float previous = 0.0f;
        if (!JellyWave::advance(*wave, gd->head, dt, previous)) continue;
        // The cubes are fetched at most once per call, and only when some wave has outlived its
        // delay; later waves reuse the list.
        if (!cubesRead) cubes = JellyWave::mazeCubes(*getWorld()), cubesRead = true;
        // The end radius leaves the maze's corners outside the circle; on its last frame the front
        // sweeps every cube it has not reached, so each cube rises and takes its colour once.
        const bool last = wave->radius >= wave->endRadius;
        // With a previous radius of 14 and an end radius of 15.5, a cube at distance 18 would fail
        // 324 <= 240.25, but it passes against infinity. Cubes at distance 14 or less stay
        // excluded, so they do not bounce twice.
        const float front = last ? std::numeric_limits<float>::infinity() : wave->radius;
        JellyWave::bounceCubes(cubes, wave->centre, previous, front, gd->head.fxHash, [](Entity* cube, JellyBounceCpt* bounce) {
            const CubeJellyCpt* jelly = cube->getComponent<CubeJellyCpt>();
            if (bounce && jelly) bounce->startColourFade(jelly->baseColour);
        });
        // This comes after the bounce, so the final sweep still uses the wave's centre and radius.
        if (last) JellyWave::finish(entity, JellyStartLevelFXCpt::GetTypeId());
    }
}
