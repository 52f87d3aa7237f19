/*
 * Advances the jelly envelopes of the filtered cubes by one frame and turns them into each cube's
 * height and colour. The update step works on a copy of the filter's entities, passes each cube's
 * two components to updateCube, and collects the cubes it reports as done. Their bounce component
 * is removed only after the loop. The filter is the state that ties the methods together: without
 * it, before activation or after deactivation, an update does nothing.
 */
#include "game/presentation/JellyBounceSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "engine/sprites/Easing.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/GameTags.h"

#include <algorithm>
#include <vector>

using namespace Kesto;

bool JellyBounceSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Jelly FX Filter", 0);
    m_filter->addRequiredComponent(JellyBounceCpt::GetTypeId());
    m_filter->addRequiredComponent(CubeJellyCpt::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool JellyBounceSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

bool JellyBounceSystem::updateCube(JellyBounceCpt& bounce, const JellyBounceCptGD* gd, CubeJellyCpt& cube, int32_t dt) {
    const float rest = cube.restHeight;
    const float maxHeight = gd ? gd->maxHeight : 0.0f;
    const int32_t fadeDuration = gd ? gd->colorFadeDuration : 0;

    // While an exclusive envelope plays only the exclusive ones advance and count.
    bool exclusive = false;
    for (size_t i = 0; i < bounce.active.size(); ++i) exclusive = exclusive || bounce.active[i].desc->isExclusive;

    // A cube at rest height 0 has no factor for a relative envelope (its middle factor would be
    // min / 0); such envelopes are evaluated as heights instead.
    const bool zeroRest = rest == 0.0f;
    float factor = 1.0f;
    float zeroRestHeight = 1.0f;
    bool relativeAtZero = false;
    for (size_t i = 0; i < bounce.active.size(); ++i) {
        ActiveJellyBounce& envelope = bounce.active[i];
        if (exclusive && !envelope.desc->isExclusive) continue;
        // Skipped envelopes do not reach this step, so they pause under an exclusive one and later
        // resume where they stopped.
        envelope.elapsed += dt;
        if (zeroRest && envelope.desc->isMiddleValueRelativeToDefault) {
            zeroRestHeight *= envelope.heightAtZeroRest();
            relativeAtZero = true;
        } else {
            factor *= envelope.value(rest);
        }
    }
    // The floor applies to the product of the factors, not to the heights gathered separately for
    // a zero rest height.
    factor = std::max(factor, bounce.minimumFactor);

    if (bounce.fadeActive) {
        // A zero duration jumps straight to the end and avoids the division; otherwise 50 ms of
        // 200 gives 0.25 before easing.
        float t = fadeDuration == 0 ? 1.0f : static_cast<float>(bounce.fadeTime) / static_cast<float>(fadeDuration);
        t = std::clamp(t, 0.0f, 1.0f);
        float* colour = cube.colour;
        for (int c = 0; c < 3; ++c) colour[c] = easeInOutCubicLerp(colour[c], bounce.restColour[c], t);
    }
    bounce.fadeTime += dt;

    // Factors 1.5 and 0.5 on a rest height of 2 give 0.75 * 2 = 1.5. With a zero rest height the
    // relative envelopes supply the height themselves, as factor * rest would be 0.
    const float height = relativeAtZero ? factor * zeroRestHeight : factor * rest;
    // Without a definition the cap is 0, so the height cannot rise above 0.
    cube.height = std::min(height, maxHeight);

    // Envelopes past their whole length go (one exactly at its end stays a frame at its end value).
    InlineArray<ActiveJellyBounce, 3> remaining;
    for (size_t i = 0; i < bounce.active.size(); ++i)
        if (bounce.active[i].elapsed <= bounce.active[i].totalDuration()) remaining.push_back(bounce.active[i]);
    if (remaining.size() != bounce.active.size()) bounce.active = remaining;

    if (!bounce.active.empty()) return false;
    const float* colour = cube.colour;
    return std::equal(colour, colour + 4, bounce.restColour);
}

void JellyBounceSystem::update(int64_t dt) {
    KESTO_PROFILE_SCOPE("JellyBounceSystem::update");
    if (!m_filter) return;
    // Saturates an out-of-range dt instead of letting the narrowing cast wrap it.
    const int32_t step = static_cast<int32_t>(std::clamp<int64_t>(dt, INT32_MIN, INT32_MAX));
    const std::vector<Entity*> cubes = m_filter->getEntities();
    std::vector<Entity*> done;
    for (Entity* entity : cubes) {
        auto* bounce = entity->getComponent<JellyBounceCpt>();
        auto* cube = entity->getComponent<CubeJellyCpt>();
        if (!bounce || !cube) continue;
        if (updateCube(*bounce, dynamic_cast<const JellyBounceCptGD*>(bounce->getGD()), *cube, step)) done.push_back(entity);
    }
    for (Entity* entity : done) entity->removeComponent<JellyBounceCpt>(true);
}
