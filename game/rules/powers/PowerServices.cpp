#include "game/rules/powers/PowerServices.h"

#include "game/rules/RulesSystems.h"
#include "game/world/GameEngine.h"
#include "game/world/GameViewServices.h"
#include "game/root/GameWorld.h"

namespace {
PowerServices* g_installed = nullptr;

GameWorld* runningWorld() {
    GameEngine* engine = GameEngine::getInstance();
    return engine ? &engine->getWorld() : nullptr;
}
} // namespace

PowerServices& PowerServices::get() {
    static PowerServices defaults;
    return g_installed ? *g_installed : defaults;
}

void PowerServices::install(PowerServices* services) { g_installed = services; }

PowerCptBase* PowerServices::applyDefault(size_t slot, int32_t type, Kesto::Entity* holder) {
    if (!holder || type < 0 || type > 3) return nullptr;
    DefaultPower& power = defaultPowers[slot + static_cast<size_t>(type)];
    power.holder = holder;
    power.type = type;
    return &power;
}

PowerCptBase* PowerServices::applyPowerUp(int32_t type, Kesto::Entity* holder) {
    GameWorld* world = runningWorld();
    if (!world) return applyDefault(0, type, holder);
    switch (type) {
    case 0: return world->m_energizedPowerupSystem->apply(holder);
    case 1: return world->m_electricFieldSystem->apply(holder);
    case 2: return world->m_laserSystem->apply(holder);
    case 3: return world->m_airStrikeSystem->apply(holder);
    default: return nullptr;
    }
}

PowerCptBase* PowerServices::applyPowerDown(int32_t type, Kesto::Entity* holder) {
    GameWorld* world = runningWorld();
    if (!world) return applyDefault(4, type, holder);
    switch (type) {
    case 0: return world->m_oppositeControlsSystem->apply(holder);
    case 1: return world->m_slowDownSystem->apply(holder);
    case 2: return world->m_baitSystem->apply(holder);
    case 3: return world->m_muzzleSystem->apply(holder);
    default: return nullptr;
    }
}

FollowerCpt* PowerServices::spawnFollower(uint32_t layoutHash, Kesto::Entity* owner) {
    GameWorld* world = runningWorld();
    return world ? world->m_followerSystem->spawnFollower(layoutHash, owner) : nullptr;
}

void PowerServices::destroyFollower(FollowerCpt* follower) {
    if (GameWorld* world = runningWorld()) world->m_followerSystem->destroyFollower(follower);
}

void PowerServices::onAirStrikePowerUpEnded(Kesto::Entity* holder) {
    (void)holder;
    if (GameWorld* world = runningWorld()) world->m_airStrikeSystem->onPowerUpEnded();
}

const std::vector<Kesto::Entity*>& PowerServices::getMazeCubes() {
    return mazeCubes.empty() ? GameViewServices::get().getMazeCubes() : mazeCubes;
}

void PowerServices::playJellyBounce(Kesto::Entity* cube, uint32_t nameHash) {
    jellyBounces.emplace_back(cube, nameHash);
    GameViewServices::get().playJellyBounce(cube, nameHash);
}

void PowerServices::addCameraShake(float amount) {
    ++cameraShakes;
    cameraShakeTotal += amount;
    GameViewServices::get().addCameraShake(amount);
}
