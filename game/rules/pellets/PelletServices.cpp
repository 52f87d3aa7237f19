/*
 * Forwards the requests of the pellet systems to the running game: powers go to the character
 * services, hazard questions to the running-hazard queries, the eat effect to the view services
 * and the power-down card to the engine's interface. Ending a power takes the same path as
 * starting one, with -1 as the type. The end-all calls go through the virtual single-character
 * methods, so a subclass that overrides those is reached by them too. GameServices holds the
 * installed object that get hands out.
 */
#include "game/rules/pellets/PelletServices.h"
#include "game/world/GameServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityMgr.h"
#include "game/characters/AchievementHooks.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/rules/RunningHazards.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/RunningWorld.h"
#include "game/world/WorldLinks.h"
#include "engine/ecs/World.h"

namespace {

// Applies op to each entity with a GulperCpt in the running engine's world, and does nothing
// without an engine. op runs while the entity manager is still walking its entities, so take care
// with an op that creates or destroys one.
template <class Op>
void forEachTitleCharacter(Op&& op) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return;
    engine->getEntityWorld().getEntityMgr().forEachEntity([&](Kesto::Entity* entity) {
        if (entity->getComponent<GulperCpt>()) op(entity);
    });
}

} // namespace

PelletServices& PelletServices::get() { return GameServices::current().serviceOf<PelletServices>(); }

void PelletServices::install(PelletServices* services) { GameServices::current().install(services); }

void PelletServices::rearmKillBonuses() {
    if (CharacterSystem* characters = runningWorldSystem<CharacterSystem>()) characters->armPowerUpTimeBonus();
}

bool PelletServices::isInsideGlitchWithMargin(const Kesto::Vector2& position, float margin) { return isInRunningGlitch(position, margin); }

bool PelletServices::isInAnyBeam(const Kesto::Vector2& position) { return isInRunningBeam(position); }

bool PelletServices::isInAnyField(const Kesto::Vector2& position, float margin, float extraMargin) {
    return isInRunningField(position, margin, extraMargin);
}

void PelletServices::applyPowerUp(Kesto::Entity* gulper, int32_t type) { CharacterServices::get().applyPowerUp(gulper, type); }

void PelletServices::applyPowerDown(Kesto::Entity* gulper, int32_t type) { CharacterServices::get().applyPowerDown(gulper, type); }

void PelletServices::endPowerUp(Kesto::Entity* gulper) { CharacterServices::get().applyPowerUp(gulper, -1); }

void PelletServices::endPowerDown(Kesto::Entity* gulper) { CharacterServices::get().applyPowerDown(gulper, -1); }

void PelletServices::endAllPowerUps() {
    // The call goes to each title character without a check whether it holds a power-up at all.
    forEachTitleCharacter([this](Kesto::Entity* gulper) { endPowerUp(gulper); });
}

void PelletServices::endAllPowerDowns() {
    forEachTitleCharacter([this](Kesto::Entity* gulper) { endPowerDown(gulper); });
}

bool PelletServices::isPelletActor(bool powerUp, uint32_t layoutHash) {
    if (layoutHash == 0) return true;
    static const char* const kPowerUps[] = {"battle_powerup_energizer", "battle_powerup_electroshock", "battle_powerup_laser",
                                            "battle_powerup_airstrike"};
    static const char* const kPowerDowns[] = {"battle_powerdown_oppositeControls", "battle_powerdown_slowDown",
                                              "battle_powerdown_bait", "battle_powerdown_muzzle"};
    for (const char* name : powerUp ? kPowerUps : kPowerDowns) {
        // The hash is compared only with the names of the requested kind: the hash of
        // "battle_powerup_laser" passes with powerUp true and is refused with powerUp false. A new
        // pellet layout needs its name in these lists, or canAcceptSpawn turns its spawn event
        // down.
        if (Kesto::HashedName(name).value == layoutHash) return true;
    }
    return false;
}

bool PelletServices::isAirStrikeDangerAt(const Kesto::Vector2& position, float margin) { return isInRunningAirStrikeDanger(position, margin); }

void PelletServices::countEatenPowerUp() { AchievementHooks::get().countEaterSeries(); }

void PelletServices::attachPowerDownIcon(Kesto::Entity* eater, int32_t type) {
    const WorldLinks& links = runningWorldLinks();
    // The link is optional; while it is unset no icon appears and the eating goes on as usual.
    if (links.attachPowerDownIcon) links.attachPowerDownIcon(eater, type);
}

void PelletServices::showPowerDownDescription(int32_t playerIndex, int32_t type, bool bot) {
    // The interface takes the bot flag before the type, the reverse of this method's order. bool
    // and int32_t convert to each other silently, so a swap here could go unnoticed.
    if (InGameUI* ui = RulesEngine::getRunningUI()) ui->showPowerDownDescription(playerIndex, bot, type);
}

void PelletServices::spawnEatPowerUpFX(Kesto::Entity* eater) { GameViewServices::get().spawnEatPowerUpFX(eater); }
