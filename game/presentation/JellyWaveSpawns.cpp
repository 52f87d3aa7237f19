/*
 * Creates and activates wave actors, then fills in the centre and other start values on their
 * components. The spawn functions share spawnWave, and an actor that lacks the expected component
 * is still returned, just not configured. The power-up wave also primes the sonar constants in the
 * working skin presets, whose radius and power writeSonarWave can then change.
 */
#include "game/presentation/JellyWaveSpawns.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "game/presentation/EatPowerUpFXCpt.h"
#include "game/presentation/HeartBeatFXCpt.h"
#include "game/presentation/JellyStartLevelFXCpt.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/world/ActorFactory.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/TiledWorld.h"

#include <algorithm>

using namespace Kesto;

namespace {

// A wave actor of the template, activated.
Entity* spawnWave(const char* name, bool notify) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!engine) return nullptr;
    Entity* wave = engine->getActorFactory().createActorNotify(HashedName(name).value, notify);
    if (!wave) return nullptr;
    // Activation happens before the caller sets the centre, so nothing that runs during it can
    // rely on the wave's position.
    engine->activateActor(wave, true);
    return wave;
}

template <class F>
void forEachWorkingPreset(F&& f) {
    // A kind without a working block is skipped, so the callback may run fewer times than there
    // are kinds.
    for (int32_t kind = 0; kind < ScenePresets::kSkinKindCount; ++kind)
        if (SkinCommonBlock* block = ScenePresets::workingSkinCommon(kind)) f(*block);
}

} // namespace

Entity* spawnJellyStartLevelFX(bool notify) {
    Entity* wave = spawnWave("JellyStartLevelFX", notify);
    auto* cpt = wave ? wave->getComponent<JellyStartLevelFXCpt>() : nullptr;
    if (!cpt) return wave;
    // The engine needs no null check here: a wave exists only if spawnWave found one.
    const TiledWorld* tiles = PresentationEngine::getInstance()->getTiledWorld();
    const float x = tiles ? static_cast<float>(tiles->getWidth()) / 2.0f : 0.0f;
    const float y = tiles ? static_cast<float>(tiles->getHeight()) / 2.0f : 0.0f;
    cpt->centre = Vector2(x, y);
    // A 28 by 36 world gives centre (14, 18) and end radius 20, short of the corners at about
    // 22.8. Without a tiled world the centre is the origin and the radius 2.
    cpt->endRadius = std::max(x, y) + 2.0f;
    return wave;
}

Entity* spawnEatPowerUpFX(float x, float y, const float* colour) {
    Entity* wave = spawnWave("EatPowerUpFX", true);
    auto* cpt = wave ? wave->getComponent<EatPowerUpFXCpt>() : nullptr;
    if (!cpt) return wave;
    cpt->centre = Vector2(x, y);
    const auto* gd = dynamic_cast<const EatPowerUpFXCptGD*>(cpt->getGD());
    const float power = gd ? gd->maxPower : 0.0f;
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A colour that is passed in must hold four floats, as all four are read below.
    const float* c = colour ? colour : kWhite;
    forEachWorkingPreset([&](SkinCommonBlock& block) {
        block.sonarWavePosition = Float3Slot{x, y, 0.0f, 0.0f};
        block.sonarWaveColor = Float4{c[0], c[1], c[2], c[3]};
        block.sonarWavePower = power;
    });
    return wave;
}

Entity* spawnHeartBeatFX(float x, float y) {
    Entity* wave = spawnWave("HeartBeatFX", true);
    if (auto* cpt = wave ? wave->getComponent<HeartBeatFXCpt>() : nullptr) cpt->centre = Vector2(x, y);
    return wave;
}

void writeSonarWave(float radius, float power) {
    forEachWorkingPreset([&](SkinCommonBlock& block) {
        block.sonarWaveRadius = radius;
        block.sonarWavePower = power;
    });
}
