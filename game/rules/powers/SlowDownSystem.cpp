/*
 * Starts the slow-down as three entities, the power's own actor and two followers, and removes
 * them again when it ends. The component's two ball pointers link both halves: apply fills them
 * and destroyPowerEntities, called from the base's onEnd, uses and clears them.
 */
#include "game/rules/powers/SlowDownSystem.h"

#include "engine/core/hash/HashedName.h"
#include "game/rules/maze/FollowerSystem.h"

using namespace Kesto;

void SlowDownCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, smallBallDistance, "smallBallDistance");
    reflectField(functor, largeBallDistance, "largeBallDistance");
    reflectPowerTiming(functor);
}

SlowDownCpt* SlowDownSystem::apply(Entity* holder) {
    SlowDownCpt* slowDown = spawnPower(holder, "SlowDown");
    if (!slowDown) return nullptr;
    // The cast gives null for a missing definition or one of another class; the distances are then
    // the defaults, 1.0 and 1.8 tiles.
    const SlowDownCptGD* gd = dynamic_cast<const SlowDownCptGD*>(slowDown->getGD());
    const SlowDownCptGD defaults;
    const SlowDownCptGD& distances = gd ? *gd : defaults;
    FollowerSystem* followers = getWorld()->find<FollowerSystem>();
    // Without a follower system the power still counts as started, only without balls.
    if (!followers) return slowDown;
    static const HashedName kSmall("ironballsmall");
    static const HashedName kLarge("ironballlarge");
    slowDown->smallBall = followers->spawnFollower(kSmall.value, holder);
    // The balls go with the power, not with their holder's death.
    if (slowDown->smallBall) {
        slowDown->smallBall->m_followDistance = distances.smallBallDistance;
        slowDown->smallBall->m_ownerEnds = true;
    }
    slowDown->largeBall = followers->spawnFollower(kLarge.value, holder);
    if (slowDown->largeBall) {
        slowDown->largeBall->m_followDistance = distances.largeBallDistance;
        slowDown->largeBall->m_ownerEnds = true;
    }
    return slowDown;
}

void SlowDownSystem::destroyPowerEntities(SlowDownCpt& power) {
    FollowerSystem* followers = getWorld()->find<FollowerSystem>();
    if (power.smallBall) {
        if (followers) followers->destroyFollower(power.smallBall);
        // Cleared even if no follower system was found, so a repeated end cannot destroy the same
        // ball twice.
        power.smallBall = nullptr;
    }
    if (power.largeBall) {
        if (followers) followers->destroyFollower(power.largeBall);
        power.largeBall = nullptr;
    }
    // Comes last because the component holding the ball pointers belongs to the actor destroyed
    // here.
    PowerDownSystem::destroyPowerEntities(power);
}
