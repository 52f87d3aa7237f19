/*
 * Provides the timing, distance test and teardown shared by the expanding waves. A wave system
 * calls advance first, passes the radius before and after to bounceCubes, which relies on
 * distanceSquared and play, and calls finish at the end.
 */
#include "game/presentation/JellyWave.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "game/presentation/CubeJellySystem.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/PresentationComponents.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <cmath>

using namespace Kesto;

void JellyWaveHead::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, delay, "delay");
    reflectField(functor, speed, "speed");
    reflectField(functor, fxName, "fxName");
    // Only reading refreshes the hash; code that changes the name directly must use setFxName to
    // keep the two in step.
    if (functor.isReading()) fxHash = fxName.empty() ? 0u : HashedName(fxName.c_str()).value;
}

void JellyWaveHead::setFxName(const char* text) {
    fxName = text ? text : "";
    fxHash = fxName.empty() ? 0u : HashedName(fxName.c_str()).value;
}

bool JellyWave::advance(JellyWaveState& wave, const JellyWaveHead& head, int64_t dt, float& previous) {
    wave.elapsed += dt;
    // A delay that is not a finite number, or beyond any clock, never lets the wave grow.
    const double delay = std::isfinite(head.delay) ? std::trunc(static_cast<double>(head.delay)) : HUGE_VAL;
    if (static_cast<double>(wave.elapsed) < delay) return false;
    previous = wave.radius;
    // The frame that reaches the delay counts in full: with delay 100, elapsed going from 90 to
    // 110 and speed 0.01, the radius grows by 0.2, not 0.1.
    wave.radius = wave.radius + head.speed * static_cast<float>(dt);
    return true;
}

float JellyWave::distanceSquared(const Vector2& centre, const Entity* entity) {
    const TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    // A real squared distance cannot be negative, so bounceCubes can use the sign to skip entities
    // without a position.
    if (!transform) return -1.0f;
    const float dx = transform->position.x - centre.x;
    const float dy = transform->position.y - centre.y;
    return dx * dx + dy * dy;
}

JellyBounceCpt* JellyWave::play(Entity* cube, uint32_t fxHash) { return playJellyBounce(cube, fxHash); }

std::vector<Entity*> JellyWave::mazeCubes(World& world) {
    const CubeJellySystem* cubes = world.find<CubeJellySystem>();
    return cubes ? cubes->getCubes() : std::vector<Entity*>();
}

void JellyWave::finish(Entity* wave, uint32_t componentTypeId) {
    if (!wave) return;
    // The component goes even when no engine is running; in that case the entity itself is left in
    // place.
    wave->removeComponent(componentTypeId, true);
    if (PresentationEngine* engine = PresentationEngine::getInstance()) engine->destroyActor(wave);
}
