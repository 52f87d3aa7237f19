/*
 * Routes mode-dependent questions to the battle or the learn rules and carries out what has to
 * happen when a game ends or a player leaves. The rules and service objects are looked up through
 * the current GameServices at the time of the call, so an installed replacement answers from the
 * next call on. Some battle answers bypass the battle rules and come from the battle configuration
 * or the mode services. The end-of-game and player-left handlers share the PlayerSlots state with
 * reset, which clears the round results that the end-of-game handler builds up.
 */
#include "game/rules/GameMode.h"
#include "game/world/GameServices.h"

#include "game/characters/CharacterSystem.h"
#include "game/world/RunningWorld.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "game/world/OnlineDevice.h"
#include "game/rules/BattleMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/LearnMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameParams.h"
#include "game/world/GameViewServices.h"
#include "game/world/MatchServices.h"

#include <string>

using Kesto::printText;

namespace {

GameModeServices& services() { return GameModeServices::get(); }
bool isOnline() { return MatchServices::get().isOnlineGame(); }
} // namespace

// --- Rules objects and services ---------------------------------------------------------------

BattleMode& BattleMode::get() { return GameServices::current().serviceOf<BattleMode>(); }
void BattleMode::install(BattleMode* rules) { GameServices::current().install(rules); }

// These three are the answers of rules that do not override them; they read the battle
// configuration on each call and keep no copy.
float BattleMode::getMaxDotSpeedFactor() { return getBattleConfig().maxGulpdotSpeedFactor; }
int32_t BattleMode::getMaxDots() { return getBattleConfig().maxGulpDots; }
bool BattleMode::areDotsRespawning() { return getBattleConfig().m_dotRefillEnabled; }

uint32_t BattleMode::getPlayerActor(int32_t slot, bool isBot, bool nonArena) {
    (void)isBot, (void)nonArena;
    // Slots count from 0 but the layout names from 1, so slot 0 gives "GulperP1" and slot 3 gives
    // "GulperP4". The slot is not range-checked here, so the caller must pass a valid one.
    const std::string name = "GulperP" + std::to_string(slot + 1);
    return Kesto::HashedName(name.c_str()).value;
}

LearnMode& LearnMode::get() { return GameServices::current().serviceOf<LearnMode>(); }
void LearnMode::install(LearnMode* rules) { GameServices::current().install(rules); }

GameModeServices& GameModeServices::get() { return GameServices::current().serviceOf<GameModeServices>(); }
void GameModeServices::install(GameModeServices* services) { GameServices::current().install(services); }
bool GameModeServices::isGlitchActive() { return GlitchwaveSystem::isGlitchActiveInWorld(); }

// --- Dispatch -----------------------------------------------------------------------------------

const char* const GameMode::kBattleName = "battle";
const char* const GameMode::kLearnName = "learn";

int32_t GameMode::getMode() { return MatchServices::get().getGameMode(); }

// Any mode other than learn is named "battle", unknown values included, so the name cannot tell an
// unknown mode apart; isOtherMode can.
const char* GameMode::getModeName() { return getMode() == kLearn ? kLearnName : kBattleName; }

// In any other mode this returns before touching the slots, so earlier round results stay as they
// were.
void GameMode::reset() {
    const int32_t mode = getMode();
    if (mode != kBattle && mode != kLearn) return;
    PlayerSlots& slots = PlayerSlots::get();
    slots.draw = false;
    const bool online = isOnline();
    for (int32_t k = 0; k < PlayerSlots::kSlotCount; ++k) {
        slots[k].roundsWon = 0;
        slots[k].roundWinner = false;
        // The flag is only ever raised here. Offline it keeps the value it had before the reset.
        if (online) slots[k].expected = true;
    }
    slots.resetRoundCounters();
    // The mode's own reset runs last, so it finds the slots already cleared and whatever it sets
    // there is not overwritten.
    if (mode == kBattle) BattleMode::get().reset();
    else LearnMode::get().reset();
}

// Neither the mode nor an upper bound is checked; isLastStage is the separate question of whether
// a further stage exists.
void GameMode::nextLesson() { ++PlayerSlots::get().levelIndex; }

void GameMode::onLevelLoad(RulesEngine& engine, int32_t restart) {
    switch (getMode()) {
    case kBattle: BattleMode::get().onLevelLoad(engine, restart); break;
    case kLearn: LearnMode::get().onLevelLoad(engine, restart); break;
    default: break;
    }
}

void GameMode::createLevelEntity(RulesEngine& engine, bool flag) {
    switch (getMode()) {
    case kBattle: BattleMode::get().createLevelEntity(engine, flag); break;
    case kLearn: LearnMode::get().createLevelEntity(engine, flag); break;
    default: break;
    }
}

bool GameMode::isLastStage() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().isLastStage();
    case kLearn: return LearnMode::get().isLastStage();
    default: return false;
    }
}

bool GameMode::arePowerUpsEnabled() {
    switch (getMode()) {
    case kBattle: return services().hasPowerUpsActivated();
    case kLearn: return LearnMode::get().arePowerUpsEnabled();
    default: return true;
    }
}

bool GameMode::arePowerDownsEnabled() {
    switch (getMode()) {
    // Both conditions must hold: with power-downs activated in the setup, an active glitch still
    // turns them off. The power-up answer above does not look at the glitch.
    case kBattle: return services().hasPowerDownsActivated() && !services().isGlitchActive();
    case kLearn: return false;
    default: return true;
    }
}

bool GameMode::isFruitEnabled() {
    switch (getMode()) {
    // The battle answer comes straight from the configuration, so installing other battle rules
    // does not change it.
    case kBattle: return getBattleConfig().fruitEnabled;
    case kLearn: return LearnMode::get().isFruitEnabled();
    default: return true;
    }
}

bool GameMode::areDotsRespawning() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().areDotsRespawning();
    case kLearn: return LearnMode::get().areDotsRespawning();
    default: return true;
    }
}

bool GameMode::isOtherMode() {
    const int32_t mode = getMode();
    return mode != kBattle && mode != kLearn;
}

bool GameMode::areGhostsAllowed() { return getMode() == kBattle ? services().isGhostEnabled() : true; }

uint32_t GameMode::getPowerUpActor() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getPowerUpActor();
    case kLearn: return LearnMode::get().getPowerUpActor();
    default: return 0;
    }
}

// Learn gets 0, no actor, which matches arePowerDownsEnabled answering false there.
uint32_t GameMode::getPowerDownActor() { return getMode() == kBattle ? BattleMode::get().getPowerDownActor() : 0; }

bool GameMode::isHurryUp() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().isHurryUp();
    case kLearn: return LearnMode::get().isHurryUp();
    default: return false;
    }
}

std::string GameMode::getLevelPath(int32_t index, int32_t variant) {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getLevelPath(index, variant);
    case kLearn: return LearnMode::get().getLevelPath(index, variant);
    default: return std::string();
    }
}

void GameMode::preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) {
    switch (getMode()) {
    case kBattle: BattleMode::get().preloadActors(preloadSet, progress, weight); break;
    case kLearn: LearnMode::get().preloadActors(preloadSet, progress, weight); break;
    default: break;
    }
}

// The flag reaches only the learn rules; the battle index does not depend on it.
int32_t GameMode::getLevelIndex(bool first) {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getLevelIndex();
    case kLearn: return LearnMode::get().getLevelIndex(first);
    default: return 0;
    }
}

int32_t GameMode::getInitialPowerUpTime() { return getMode() == kBattle ? BattleMode::get().getInitialPowerUpTime() : 0; }

int32_t GameMode::getInitialPowerDownTime() { return getMode() == kBattle ? BattleMode::get().getInitialPowerDownTime() : 0; }

int32_t GameMode::getRespawnPowerUpTime() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getRespawnPowerUpTime();
    case kLearn: return 1000;
    default: return 0;
    }
}

int32_t GameMode::getRespawnPowerDownTime() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getRespawnPowerDownTime();
    case kLearn: return 1000;
    default: return 0;
    }
}

float GameMode::getMaxDotSpeedFactor() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getMaxDotSpeedFactor();
    case kLearn: return LearnMode::get().getMaxDotSpeedFactor();
    default: return 0.0f;
    }
}

int32_t GameMode::getMaxDots() {
    switch (getMode()) {
    case kBattle: return BattleMode::get().getMaxDots();
    case kLearn: return LearnMode::get().getMaxDots();
    default: return 0;
    }
}

uint32_t GameMode::getPlayerActor(int32_t slot, bool isBot, bool nonArena) {
    return getMode() == kBattle ? BattleMode::get().getPlayerActor(slot, isBot, nonArena) : 0;
}

void GameMode::pickSkinVariant() {
    switch (getMode()) {
    case kBattle: services().pickNextSkinVariant(); break;
    case kLearn: LearnMode::get().pickSkinVariant(); break;
    default: break;
    }
}

// --- End of a game and leaving players -----------------------------------------------------------

void GameMode::onEndGame(int32_t result, int32_t value, uint16_t winnerSlot) {
    PlayerSlots& slots = PlayerSlots::get();
    // From here on -1 means no winner, and every use of the value as a slot index below is guarded
    // by winner >= 0.
    int32_t winner = winnerSlot == kNoWinner ? -1 : static_cast<int32_t>(winnerSlot);
    if (winnerSlot != kNoWinner && !PlayerSlots::isSlot(winner)) {
        printText("[game] warning: end of game: winner slot %u is not a player slot; taken as no winner\n",
                  static_cast<unsigned>(winnerSlot));
        winner = -1;
    }

    slots.nextGame = false;
    // Stored in every mode, not just learn, and before the result is looked at.
    LearnMode::get().levelValue = value;

    const int32_t mode = getMode();
    GameModeServices& s = services();
    // This bookkeeping comes before the result is branched on, so a battle that ends in a restart
    // or without a winner is also recorded and saved. The progression save stays last so that it
    // follows the counters changed above it.
    if (mode == kBattle) {
        s.setWeeklyGiftMenuSeen();
        if (MatchServices::get().getGameKind() == kGameKindBattleArena) {
            s.countDailyBonusGame();
            // The winner >= 0 test must come before the slot access, since a winning result can
            // still arrive without a valid slot.
            if (result == kResultWinner && winner >= 0 && slots[winner].kind == PlayerSlot::kLocalHuman) {
                s.addVictory();
                s.addGamePlayed();
                s.saveSkins();
            }
            s.saveLeagues();
        }
        s.markMeaningfulGame();
        s.saveProgressionData();
    }

    RulesEngine* engine = RulesEngine::getInstance();
    // A restart ends here: the draw flag, winner flags and round counts stay untouched, and
    // neither the outro nor a round callback runs.
    if (result == kResultRestart) {
        if (engine) engine->endGameForRestart();
        return;
    }
    if (result == kResultNoWinner) {
        slots.draw = true;
        for (int32_t k = 0; k < PlayerSlots::kSlotCount; ++k) slots[k].roundWinner = false;
        s.startOutro(winner);
        s.onRoundNotWon(0);
        return;
    }
    // An unknown result stops here, with the bookkeeping above already done but the slots' round
    // results unchanged.
    if (result != kResultWinner) return;
    slots.draw = false;
    // All flags are cleared before one is set, so at most one slot is marked as round winner, and
    // none when the winner is -1.
    for (int32_t k = 0; k < PlayerSlots::kSlotCount; ++k) slots[k].roundWinner = false;
    // The increment comes first, so the new total is what gets passed on: a slot with 1 round won
    // is stored as 2 and 2 is reported. Without a valid winner the count is 0 and no slot changes.
    const int32_t roundsWon = winner >= 0 ? ++slots[winner].roundsWon : 0;
    if (winner >= 0) slots[winner].roundWinner = true;
    s.startOutro(winner);
    if (mode == kLearn) {
        // Passing a lesson is saved only at its last stage; earlier stages just play the outro.
        // The winner slot plays no part in this.
        if (LearnMode::get().isLastStage()) {
            LearnMode::get().saveLessonPassed();
            s.saveProgressionData();
        }
    } else if (mode == kBattle) {
        // The local player index comes from the engine, so without an engine the round counts as
        // not won. The number given to onRoundNotWon is the winner's total, not the local
        // player's: a rival's second win reports 2.
        if (winner >= 0 && engine && winner == engine->getLocalPlayerIndex()) s.onRoundWon(roundsWon);
        else s.onRoundNotWon(roundsWon);
    }
}

void GameMode::onPlayerLeft(int32_t index, int64_t deathTime) {
    if (!PlayerSlots::isSlot(index)) {
        printText("[game] warning: player left: slot %d is not a player slot; ignored\n", index);
        return;
    }
    RulesEngine* engine = RulesEngine::getInstance();
    // Done before the engine is checked, so the online side forgets the player even when no engine
    // is running.
    removeMatchOnlinePlayer(static_cast<uint16_t>(index));
    if (engine) {
        const uint16_t key = static_cast<uint16_t>(index);
        // The slot number doubles as the actor's guid. The character has to be looked up before
        // the guid is unregistered, because afterwards the guid no longer leads to it.
        Kesto::Entity* character = engine->findActorByGuid(key);
        engine->unregisterActorGuid(key);
        CharacterSystem* characters = runningWorldSystem<CharacterSystem>();
        if (character && characters) {
            // Since 0 stands for the engine's current game time, a caller cannot pass a death time
            // of exactly 0; a value such as 4500 goes through unchanged.
            characters->onPlayerLeft(character, static_cast<int16_t>(index), deathTime != 0 ? deathTime : engine->getGameTime());
        }
    }
    // Reached for every valid slot, even when there was no engine or no character to remove.
    services().onPlayerDisconnected(MatchServices::get().getGameKind(), index);
}

// Counts the request and remembers its position before passing it to the view services, so the
// latest focus can be read back from this object.
void GameModeServices::focusCameraOn(float x, float y) {
    ++counts.cameraFocuses;
    lastFocusX = x;
    lastFocusY = y;
    GameViewServices::get().focusCameraOn(x, y);
}
