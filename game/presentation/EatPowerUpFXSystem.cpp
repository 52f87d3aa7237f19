/*
 * Runs the active eat-power-up waves once per frame. Each wave is advanced first, which yields its
 * radius before and after the step; those two radii then decide which cubes bounce and which
 * characters stop. The sonar power is derived from the new radius, and a wave that has reached its
 * final radius is finished last, after its final step has had its effect.
 */
#include "game/presentation/EatPowerUpFXSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/presentation/EatPowerUpFXCpt.h"
#include "game/presentation/JellyWaveSpawns.h"
#include "game/world/GameTags.h"

#include <algorithm>
#include <vector>

using namespace Kesto;

bool EatPowerUpFXSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Eat PowerUp FX Filter", 0);
    m_filter->addRequiredComponent(EatPowerUpFXCpt::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool EatPowerUpFXSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

float EatPowerUpFXSystem::sonarPower(const EatPowerUpFXCptGD& gd, float radius) {
    // A wave of final radius 0 is at its end at once: its power is the final one.
    const float progress = gd.radius == 0.0f ? 1.0f : radius / gd.radius;
    // With maxPower 8, minPower 2 and a final radius of 10, radius 5 gives 8 - 6 * 0.5 = 5. A
    // radius of 15 would give -1, which the clamp turns into 0.
    const float power = gd.maxPower + (gd.minPower - gd.maxPower) * progress;
    return std::max(power, 0.0f);
}

void EatPowerUpFXSystem::update(int64_t dt) {
    KESTO_PROFILE_SCOPE("EatPowerUpFXSystem::update");
    if (!m_filter || m_filter->getEntities().empty()) return;
    // A copy, because finish takes the component off the entity inside the loop and that can
    // change the filter's own list.
    const std::vector<Entity*> waves = m_filter->getEntities();
    std::vector<Entity*> cubes;
    bool cubesRead = false;
    const CharacterSystem* characterSystem = getWorld()->find<CharacterSystem>();
    for (Entity* entity : waves) {
        auto* wave = entity->getComponent<EatPowerUpFXCpt>();
        const auto* gd = wave ? dynamic_cast<const EatPowerUpFXCptGD*>(wave->getGD()) : nullptr;
        if (!gd) continue;
        float previous = 0.0f;
        if (!JellyWave::advance(*wave, gd->head, dt, previous)) continue;
        writeSonarWave(wave->radius, sonarPower(*gd, wave->radius));
        // The cubes are gathered at most once per frame, by the first wave that advances, and
        // shared by the later ones.
        if (!cubesRead) cubes = JellyWave::mazeCubes(*getWorld()), cubesRead = true;
        JellyWave::bounceCubes(cubes, wave->centre, previous, wave->radius, gd->head.fxHash, [](Entity*, JellyBounceCpt*) {});
        if (EntityFilter* characters = characterSystem ? characterSystem->getCharacterFilter() : nullptr) {
            // Also a copy, so a change to the filter while characters are being stopped cannot
            // upset this loop.
            const std::vector<Entity*> passed = characters->getEntities();
            for (Entity* character : passed) {
                const float d2 = JellyWave::distanceSquared(wave->centre, character);
                // A negative value is no squared distance, so such a character is skipped before
                // the ring test.
                if (d2 < 0.0f || !JellyWave::passes(previous, wave->radius, d2)) continue;
                if (CharacterCpt* state = character->getComponent<CharacterCpt>()) CharacterCpt::switchToStopState(*state);
            }
        }
        if (wave->radius >= gd->radius) JellyWave::finish(entity, EatPowerUpFXCpt::GetTypeId());
    }
}
