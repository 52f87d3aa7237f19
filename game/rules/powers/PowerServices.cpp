/*
 * Routes each request for a power or follower to the matching system of the running world, or, for
 * powers without a world, to a preallocated entry of defaultPowers. The world is looked up anew on
 * each call, so the route can change between calls. Shakes and bounces are recorded here first,
 * then passed to the view services.
 */
#include "game/rules/powers/PowerServices.h"
#include "game/world/GameServices.h"

#include "game/rules/RulesSystems.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/RunningWorld.h"

namespace {

// The running game's system of class S (the world is there whenever a game runs).
template <class S>
S& systemOf(Kesto::World& world) {
    // S must already be registered in the world, because the result of find is dereferenced
    // directly.
    return *world.find<S>();
}
} // namespace

PowerServices& PowerServices::get() { return GameServices::current().serviceOf<PowerServices>(); }

void PowerServices::install(PowerServices* services) { GameServices::current().install(services); }

PowerCptBase* PowerServices::applyDefault(size_t slot, int32_t type, Kesto::Entity* holder) {
    // The range check keeps the index inside its own half of the array: type 4 with slot 0 would
    // reach the first power-down.
    if (!holder || type < 0 || type > 3) return nullptr;
    // Power-down type 2 gives 4 + 2, entry 6. Starting the same type again reuses that entry, so a
    // pointer from the earlier start now shows the new holder.
    DefaultPower& power = defaultPowers[slot + static_cast<size_t>(type)];
    power.holder = holder;
    power.type = type;
    return &power;
}

PowerCptBase* PowerServices::applyPowerUp(int32_t type, Kesto::Entity* holder) {
    Kesto::World* world = runningEntityWorld();
    if (!world) return applyDefault(0, type, holder);
    switch (type) {
    case 0: return systemOf<EnergizedPowerupSystem>(*world).apply(holder);
    case 1: return systemOf<ElectricFieldSystem>(*world).apply(holder);
    case 2: return systemOf<LaserSystem>(*world).apply(holder);
    case 3: return systemOf<AirStrikeSystem>(*world).apply(holder);
    default: return nullptr;
    }
}

PowerCptBase* PowerServices::applyPowerDown(int32_t type, Kesto::Entity* holder) {
    Kesto::World* world = runningEntityWorld();
    if (!world) return applyDefault(4, type, holder);
    // Case numbers must agree with each component's kPowerType, such as 0 for OppositeControlsCpt
    // and 3 for MuzzleCpt.
    switch (type) {
    case 0: return systemOf<OppositeControlsSystem>(*world).apply(holder);
    case 1: return systemOf<SlowDownSystem>(*world).apply(holder);
    case 2: return systemOf<BaitSystem>(*world).apply(holder);
    case 3: return systemOf<MuzzleSystem>(*world).apply(holder);
    default: return nullptr;
    }
}

FollowerCpt* PowerServices::spawnFollower(uint32_t layoutHash, Kesto::Entity* owner) {
    Kesto::World* world = runningEntityWorld();
    return world ? systemOf<FollowerSystem>(*world).spawnFollower(layoutHash, owner) : nullptr;
}

void PowerServices::destroyFollower(FollowerCpt* follower) {
    if (Kesto::World* world = runningEntityWorld()) systemOf<FollowerSystem>(*world).destroyFollower(follower);
}

void PowerServices::onAirStrikePowerUpEnded(Kesto::Entity* holder) {
    (void)holder;
    // The holder is not passed on, so the call addresses the system as a whole.
    if (Kesto::World* world = runningEntityWorld()) systemOf<AirStrikeSystem>(*world).onPowerUpEnded();
}

const std::vector<Kesto::Entity*>& PowerServices::getMazeCubes() {
    return mazeCubes.empty() ? GameViewServices::get().getMazeCubes() : mazeCubes;
}

void PowerServices::playJellyBounce(Kesto::Entity* cube, uint32_t nameHash) {
    jellyBounces.emplace_back(cube, nameHash);
    GameViewServices::get().playJellyBounce(cube, nameHash);
}

void PowerServices::addCameraShake(float amount) {
    // Shakes of 0.5 and 0.25 leave a count of 2 and a total of 0.75.
    ++cameraShakes;
    cameraShakeTotal += amount;
    GameViewServices::get().addCameraShake(amount);
}
