/*
 * Answers the character code's questions about powers, deaths, bots and ghosts by passing them to
 * the running game. The links are fetched again on each call instead of being kept, so an answer
 * follows the game that is running now. Questions about one character's powers read its GulperCpt
 * directly, while game-wide ones go through the title-character or ghost system. Where a system,
 * link or component is absent, the method does nothing or returns a neutral value such as -1, 0,
 * false or null.
 */
#include "game/characters/CharacterServices.h"
#include "game/world/GameServices.h"

#include "engine/time/TimeMgr.h"
#include "game/characters/AchievementHooks.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ai/GhostAIComponents.h"
#include "game/world/ActorFactory.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameStatistics.h"

namespace {

GulperSystem* runningGulperSystem() { return runningCharacterLinks().gulpers; }

GulperCpt* gulperOf(Kesto::Entity* entity) { return entity ? entity->getComponent<GulperCpt>() : nullptr; }
} // namespace

CharacterServices& CharacterServices::get() { return GameServices::current().serviceOf<CharacterServices>(); }

void CharacterServices::install(CharacterServices* services) { GameServices::current().install(services); }

void CharacterServices::countDeathAchievements(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) {
    AchievementHooks& hooks = AchievementHooks::get();
    // The victim is checked first, so a local player eaten by another local player counts only as
    // a death and adds to no kill series.
    if (isLocalPlayerCharacter(victim)) {
        hooks.setDiedThisRound();
        return;
    }
    // A range test on the enumerators: it relies on their order in DeathCause, and a cause placed
    // between these two would count as eaten.
    const bool eaten = cause >= DeathCause::EatenByGhost && cause <= DeathCause::EatenByEnergizer;
    if (eaten && isLocalPlayerCharacter(killer)) {
        const GhostControllerCpt* ghost = victim ? victim->getComponent<GhostControllerCpt>() : nullptr;
        // Only a victim whose ghost controller is of the kChaser type counts for the ghost buster
        // series; other ghost types, and victims without a ghost controller, count for the chomper
        // series.
        if (!ghost || ghost->getGhostType() != GhostControllerCptGD::kChaser) hooks.countChomperSeries();
        else hooks.countGhostBusterSeries();
        return;
    }
    // Set to true or false on each death that gets this far, so a later death by another cause
    // clears it. The two early returns above leave it as it was.
    hooks.setGlitchKill(cause == DeathCause::Glitch);
    const CharacterCpt* character = victim ? victim->getComponent<CharacterCpt>() : nullptr;
    // Both fields start at -1, meaning that nobody has bumped this character yet.
    if (!character || character->lastBumperId == -1 || character->lastBumpTime < 0) return;
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    const int64_t now = time ? time->getTimeMs() : 0;
    // The end of the window still counts: with a bump at 10000 and a window of 2000, a death at
    // 12000 passes and one at 12001 returns. The killer plays no part in this check.
    if (static_cast<float>(character->lastBumpTime) + hooks.getBumpKillWindowMs() < static_cast<float>(now)) return;
    // lastBumperId is signed because -1 marks none, hence the cast of the guid before comparing.
    for (Kesto::Entity* local : getLocalPlayerCharacters())
        if (static_cast<int32_t>(getEntityGuid(local)) == character->lastBumperId) hooks.countBumperSeries();
}

void CharacterServices::countHunger(bool fedUp) {
    AchievementHooks& hooks = AchievementHooks::get();
    // Counted for each dot eaten; the full load is reported in addition to it, not in its place.
    hooks.countHungerSeries();
    if (fedUp) hooks.reportFedUp();
}

bool CharacterServices::completeWithBots() {
    const CharacterLinks& links = runningCharacterLinks();
    // The link is tested first because calling an empty std::function throws
    // std::bad_function_call.
    return links.completeWithBots && links.completeWithBots();
}

float CharacterServices::getElectricFieldRadius() {
    const CharacterLinks& links = runningCharacterLinks();
    return links.electricFieldRadius ? links.electricFieldRadius() : 0.0f;
}

int32_t CharacterServices::getPowerUpType(Kesto::Entity* gulper) {
    const GulperCpt* g = gulperOf(gulper);
    return g ? g->powerUpType : -1;
}

int32_t CharacterServices::getPowerDownType(Kesto::Entity* gulper) {
    const GulperCpt* g = gulperOf(gulper);
    return g ? g->powerDownType : -1;
}

float CharacterServices::getInvincibility(Kesto::Entity* gulper) {
    const GulperCpt* g = gulperOf(gulper);
    return g ? g->invincibility : 0.0f;
}

Kesto::Entity* CharacterServices::findPoweredUpGulper() {
    GulperSystem* gulpers = runningGulperSystem();
    GulperCpt* g = gulpers ? gulpers->findPoweredUpGulper() : nullptr;
    return g ? g->getEntity() : nullptr;
}

void CharacterServices::endAllPowerUps() {
    if (GulperSystem* gulpers = runningGulperSystem()) gulpers->endAllPowerUps();
}

void CharacterServices::endAllPowerDowns() {
    if (GulperSystem* gulpers = runningGulperSystem()) gulpers->endAllPowerDowns();
}

PowerCptBase* CharacterServices::applyPowerUp(Kesto::Entity* gulper, int32_t type) {
    GulperCpt* g = gulperOf(gulper);
    if (!g) return nullptr;
    // This works on the component itself, so unlike the endAll methods it needs no lookup of the
    // running system.
    GulperSystem::applyPowerUp(*g, type);
    // Success is read back from the component: if type 5 is asked for and ignored while type 2
    // runs, 2 differs from 5 and the result is null. Ending with -1 also gives null, even though
    // powerUpType may then equal -1.
    return type != -1 && g->powerUpType == type ? g->power : nullptr;
}

PowerCptBase* CharacterServices::applyPowerDown(Kesto::Entity* gulper, int32_t type) {
    GulperCpt* g = gulperOf(gulper);
    if (!g) return nullptr;
    GulperSystem::applyPowerDown(*g, type);
    // The same read-back against powerDownType; power-ups and power-downs share the one power
    // field, so the type check tells which kind the pointer belongs to.
    return type != -1 && g->powerDownType == type ? g->power : nullptr;
}

void CharacterServices::refreshPowerUpTimer(Kesto::Entity* killer, Kesto::Entity* victim, DeathCause cause) {
    if (GulperSystem* gulpers = runningGulperSystem()) gulpers->refreshPowerUpTimer(killer, victim, cause);
}

void CharacterServices::onGulperKilled(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) {
    if (GulperSystem* gulpers = runningGulperSystem()) gulpers->onGulperKilled(victim, killer, cause);
}

void CharacterServices::comeBackAsGulper(Kesto::Entity* gulper) {
    if (GulperSystem* gulpers = runningGulperSystem()) gulpers->comeBackAsGulper(gulper);
}

std::vector<Kesto::Entity*> CharacterServices::getBotCharacters() {
    std::vector<Kesto::Entity*> bots;
    GulperSystem* gulpers = runningGulperSystem();
    if (!gulpers || !gulpers->getFilter()) return bots;
    for (Kesto::Entity* entity : gulpers->getFilter()->getEntities()) {
        // The bot controller component is what marks a bot, so the list is built afresh from the
        // title characters' filter and reflects controllers added or removed since the last call.
        if (entity->getComponent<GulperAIControllerCpt>()) bots.push_back(entity);
    }
    return bots;
}

namespace {
GhostSystem* runningGhostSystem() { return runningCharacterLinks().ghosts; }
} // namespace

void CharacterServices::onGhostCharacterDeath(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) {
    if (GhostSystem* ghosts = runningGhostSystem()) ghosts->onCharacterDeath(victim, killer, cause);
}

void CharacterServices::markGhostWillComeBack(Kesto::Entity* ghost) {
    if (GhostCpt* g = ghost ? ghost->getComponent<GhostCpt>() : nullptr) g->willComeBack = true;
}

int32_t CharacterServices::countComeBackGhosts() {
    GhostSystem* ghosts = runningGhostSystem();
    return ghosts ? ghosts->countComeBackGhosts() : 0;
}

Kesto::Entity* CharacterServices::spawnSuccessorGhost(Kesto::Entity* ghost, const Kesto::Vector2& position) {
    GhostSystem* ghosts = runningGhostSystem();
    // Null means that no successor was made, so callers must check the result before using it.
    return ghosts ? ghosts->spawnSuccessorGhost(ghost, position) : nullptr;
}

bool CharacterServices::isGlitchActive() {
    const CharacterLinks& links = runningCharacterLinks();
    return links.glitchActive && links.glitchActive();
}

void CharacterServices::countTutorialGhostKill() { ++GameStatistics::get().ghostsEaten; }
void CharacterServices::countTutorialDot() { ++GameStatistics::get().gulpDotsEaten; }

void CharacterServices::hidePowerDownDescription() {
    if (InGameUI* ui = CharacterEngine::getRunningUI()) ui->hidePowerDownDescription();
}
