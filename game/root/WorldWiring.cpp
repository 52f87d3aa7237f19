/*
 * Fills the world's link functions with lambdas that forward to the systems behind them, so
 * callers need only the links.
 */
#include "game/root/WorldWiring.h"

#include "game/root/GameWorld.h"
#include "game/world/WorldLinks.h"

void wireWorldLinks(GameWorld& world) {
    WorldLinks& links = *world.getOrCreateChild<WorldLinks>();
    // The lambdas copy the system pointers now, so the systems must exist before this runs. A null
    // system is skipped, and with all three null the answer is false.
    links.powerUpDanger = [lasers = world.m_laserSystem, fields = world.m_electricFieldSystem,
                           strikes = world.m_airStrikeSystem](const Kesto::Entity* entity, float margin) {
        if (lasers && lasers->isEntityInAnyBeam(entity)) return true;
        if (fields && fields->isEntityInAnyField(entity, margin)) return true;
        return strikes && strikes->isDangerAtEntity(entity, margin);
    };
    HookSystem* hooks = world.m_hookSystem;
    links.hookChild = [hooks](Kesto::Entity* child, Kesto::Entity* parent) {
        if (hooks) hooks->attach(child, parent);
    };
    links.releaseHook = [hooks](Kesto::Entity* entity) {
        if (hooks) hooks->releaseHook(entity);
    };
    // Unlike releaseHook, this one first checks for a HookCpt, so entities without one never reach
    // the hook system.
    links.releaseDestroyedHook = [hooks](Kesto::Entity* entity) {
        if (hooks && entity->getComponent<HookCpt>()) hooks->releaseHook(entity);
    };
    links.attachPowerDownIcon = [icons = world.m_powerDownOverPlayerSystem](Kesto::Entity* victim, int32_t type) {
        if (icons) icons->create(victim, type);
    };
}
