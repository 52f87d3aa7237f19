/*
 * Answers the game mode's questions for a battle: which level comes next, which actors stand for
 * powers and characters, and what to preload. Choices come from the session's setup in UserData
 * and tuning values from the battle config. Random draws advance the running engine's random
 * state, so the number and order of calls affect later results. Levels come from a bag kept in
 * this object, while power draws go to the running pellet systems when there are any. Actors are
 * passed on as name hashes, with 0 meaning none.
 */
#include "game/rules/battle/BattleRules.h"
#include "game/world/GameServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityGDPreloader.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleLevelSystem.h"
#include "game/playerdata/UserData.h"
#include "game/world/GameStatistics.h"
#include "game/rules/pellets/PowerDownPelletSystem.h"
#include "game/rules/pellets/PowerPelletSystemBase.h"
#include "game/rules/pellets/PowerUpPelletSystem.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/RunningWorld.h"

#include <cmath>

using Kesto::HashedName;
using Kesto::printText;

namespace {

// The position in this table is the level index that the bag holds and getLevelPath takes, so
// reordering it changes which file an index loads.
const char* const kLevelFiles[BattleRules::kLevelCount] = {"0.lvl", "A.lvl", "B.lvl", "C.lvl", "D.lvl", "E.lvl", "F.lvl", "G.lvl",
                                                           "H.lvl", "I.lvl", "J.lvl", "K.lvl", "L.lvl", "M.lvl", "N.lvl", "O.lvl",
                                                           "P.lvl", "Q.lvl", "R.lvl", "S.lvl", "T.lvl", "U.lvl"};
// The position is the power id of the setup's lists. preloadActors tests the same ids as plain
// numbers, so 2 must stay the laser here and there.
const char* const kPowerUpActors[4] = {"battle_powerup_energizer", "battle_powerup_electroshock", "battle_powerup_laser",
                                       "battle_powerup_airstrike"};
const char* const kPowerDownActors[4] = {"battle_powerdown_oppositeControls", "battle_powerdown_slowDown",
                                         "battle_powerdown_bait", "battle_powerdown_muzzle"};

uint32_t hashOf(const std::string& name) { return HashedName(name.c_str()).value; }

// The name of a per-slot table: prefix + (slot + 1) + suffix.
uint32_t slotName(const char* prefix, int32_t slot, const char* suffix) {
    // Slots count from 0 but the names from 1: slot 0 with "battleplayer" and "ghost" gives
    // "battleplayer1ghost".
    return hashOf(std::string(prefix) + std::to_string(slot + 1) + suffix);
}

void fillBag(std::vector<uint16_t>& bag) {
    bag.clear();
    for (int32_t i = 0; i < BattleRules::kLevelCount; ++i) bag.push_back(static_cast<uint16_t>(i));
}

} // namespace

BattleRules& BattleRules::instance() { return GameServices::current().record<BattleRules>(); }

const char* BattleRules::getLevelFileName(int32_t levelIndex) {
    return levelIndex >= 0 && levelIndex < kLevelCount ? kLevelFiles[levelIndex] : nullptr;
}

uint32_t BattleRules::getPowerUpActorOf(int32_t id) { return id >= 0 && id < 4 ? HashedName(kPowerUpActors[id]).value : 0; }

uint32_t BattleRules::getPowerDownActorOf(int32_t id) {
    return id >= 0 && id < 4 ? HashedName(kPowerDownActors[id]).value : 0;
}

void BattleRules::reset() { fillBag(m_levels); }

void BattleRules::onLevelLoad(RulesEngine& engine, int32_t restart) {
    (void)engine, (void)restart;
    GameStatistics::get().clear();
}

void BattleRules::createLevelEntity(RulesEngine& engine, bool notify) {
    GameViewServices::get().buildMazeWalls(notify);
    Kesto::Entity* level = engine.getActorFactory().createEntity(false, notify);
    if (!level) return;
    // This component is what BattleLevelSystem's filter asks for; without it neither the glitch
    // clock nor the last-standing check would run for the level.
    level->addComponent<BattleLevelCpt>(nullptr, notify);
    level->addTag(kTagActive, notify);
}

bool BattleRules::isLastStage() {
    const int32_t firstTo = UserData::get().currentSetup.rules.firstTo;
    const PlayerSlots& slots = PlayerSlots::get();
    for (int32_t k = 0; k < PlayerSlots::kSlotCount; ++k) {
        if (slots[k].roundsWon == firstTo) return true;
    }
    return false;
}

uint32_t BattleRules::drawActor(const std::vector<int32_t>& ids, uint32_t (*actorOf)(int32_t)) {
    // Leaves before the random state is stepped, and keeps the modulo below from dividing by zero.
    if (ids.empty()) return 0;
    RulesEngine* engine = RulesEngine::getInstance();
    // Without an engine the draw stays 0, which picks the first id of the list.
    uint32_t draw = 0;
    if (engine) draw = RulesEngine::stepRandom(*engine->getRandomState());
    return actorOf(ids[draw % ids.size()]);
}

uint32_t BattleRules::getPowerUpActor() {
    const std::vector<int32_t> ids = UserData::get().currentSetup.getPowerUps();
    PowerPelletSystemBase* pellets = runningWorldSystem<PowerUpPelletSystem>();
    if (pellets) return getPowerUpActorOf(pellets->drawPowerType(ids));
    return drawActor(ids, &getPowerUpActorOf);
}

uint32_t BattleRules::getPowerDownActor() {
    const std::vector<int32_t> ids = UserData::get().currentSetup.getPowerDowns();
    PowerPelletSystemBase* pellets = runningWorldSystem<PowerDownPelletSystem>();
    if (pellets) return getPowerDownActorOf(pellets->drawPowerType(ids));
    return drawActor(ids, &getPowerDownActorOf);
}

bool BattleRules::isHurryUp() {
    const BattleLevelSystem* levels = runningWorldSystem<BattleLevelSystem>();
    const bool posted = levels && levels->isHurryUp();
    // The posted flag is set where the glitch start is decided, offline or on the host, and covers
    // the time until the zone is active. On the other devices the active zone gives the answer.
    // Either one counts only if the config lets the glitch kill ghosts.
    return (posted || isGlitchActiveInWorld()) && getBattleConfig().glitchKillsGhosts;
}

std::string BattleRules::getLevelPath(int32_t players, int32_t levelIndex) {
    const char* file = getLevelFileName(levelIndex);
    if (players < kMinPlayers || players > kMaxPlayers || !file) {
        printText("[game] error: no battle level for %d players and level %d\n", players, levelIndex);
        return std::string();
    }
    return "Levels/GameModes/Battle_Royal/" + std::to_string(players) + "p/" + file;
}

int32_t BattleRules::getLevelIndex() {
    if (m_levels.empty()) fillBag(m_levels);
    RulesEngine* engine = RulesEngine::getInstance();
    // Used when no engine runs; being static, it carries the sequence on from call to call instead
    // of repeating the first draw.
    static uint32_t s_orphanState = 0;
    uint32_t& state = engine ? *engine->getRandomState() : s_orphanState;
    const uint32_t draw = RulesEngine::stepRandom(state);
    // From a full bag a draw of 45 gives position 1 and so level 1, which is then removed. The
    // same draw next time gives 45 % 21 = 3, where level 4 now stands. No level repeats until the
    // bag has run empty or reset refills it.
    const size_t at = draw % m_levels.size();
    const uint16_t index = m_levels[at];
    m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(at));
    return index;
}

int32_t BattleRules::getInitialPowerUpTime() { return getBattleConfig().initialPowerUpTime; }
int32_t BattleRules::getInitialPowerDownTime() { return getBattleConfig().initialPowerDownTime; }
int32_t BattleRules::getRespawnPowerUpTime() { return getBattleConfig().respawnPowerUpTime; }
int32_t BattleRules::getRespawnPowerDownTime() { return getBattleConfig().respawnPowerDownTime; }

uint32_t BattleRules::getPlayerActor(int32_t slot, bool isBot, bool botSkins) {
    if (slot < 0 || slot >= 4) return 0;
    if (!isBot) return slotName("battlegulper", slot, "");
    return botSkins ? slotName("battlegulpbot", slot, "") : slotName("battlegulpbothumanskin", slot, "");
}

void BattleRules::preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) {
    // The cast is unchecked, so the caller must pass an EntityGDPreloader or null. With null
    // nothing is collected, but the progress still moves.
    auto* preloader = static_cast<Kesto::EntityGDPreloader*>(preloadSet);
    const int32_t entry = progress ? progress->load() : 0;
    // Each name moves the progress by a fixed step, however many names the setup calls for. A
    // weight of 0.5 gives steps of 10 and a final value of entry + 500.
    const int32_t step = static_cast<int32_t>(weight * 20.0f);
    const auto add = [&](uint32_t hash) {
        if (preloader) preloader->add(hash);
        if (progress) progress->fetch_add(step);
    };
    const auto addName = [&](const char* name) { add(HashedName(name).value); };
    const BattleGameSetup& setup = UserData::get().currentSetup;
    for (int32_t id = 0; id < 4; ++id) {
        if (setup.isPowerUpActivated(id)) add(getPowerUpActorOf(id));
    }
    for (int32_t id = 0; id < 4; ++id) {
        if (setup.isPowerDownActivated(id)) add(getPowerDownActorOf(id));
    }
    const bool bots = setup.rules.completeWithBots;
    const bool couch = MatchServices::get().getGameKind() == 2;
    for (int32_t slot = 0; slot < 4; ++slot) {
        // These names must match the ones getPlayerActor builds, or a character would be asked for
        // that was not preloaded.
        add(slotName("battlegulper", slot, ""));
        add(slotName("battleplayer", slot, "ghost"));
        add(slotName("charparticles", slot, ""));
        if (bots) {
            add(slotName("battlegulpbot", slot, ""));
            add(slotName("battlebot", slot, "ghost"));
            if (couch) {
                add(slotName("battlegulpbothumanskin", slot, ""));
                add(slotName("battlebothumanskin", slot, "ghost"));
            }
        }
    }
    for (const char* fx : {"fx_powerup_in_behind", "fx_powerup_in_ground", "fx_powerup_in_front", "fx_gulper_dead", "fx_gulpdot_out",
                           "fx_scared", "fx_gulpdot_in", "fx_energized_in_behind", "fx_energized_in_ground",
                           "fx_energized_loop_ground", "fx_energized_halo", "fx_energized_out", "timer", "fx_iconPowerDown",
                           "powerdown1_explosion", "timerdark", "gulper_over_smoke_powerdown1", "powerdown_cloud_rain"}) {
        addName(fx);
    }
    // The pellet actors were added above by id; from here on come the further names that each
    // activated power needs.
    if (setup.isPowerUpActivated(2)) addName("Laser");
    if (setup.isPowerUpActivated(1)) addName("ElectricField"), addName("ElectricPlane");
    if (setup.isPowerUpActivated(0)) addName("Energizer");
    if (setup.isPowerUpActivated(3)) {
        for (const char* name : {"AirStrike", "target", "explosionblob", "smokeplaneback", "smokeplanefront", "fx_explosion_yellow",
                                 "fx_explosion_green", "fx_explosion_pink", "fx_explosion_blue"}) {
            addName(name);
        }
    }
    if (setup.isPowerDownActivated(2)) addName("Bait"), addName("targetbait");
    if (setup.isPowerDownActivated(1)) addName("SlowDown"), addName("ironballlarge"), addName("ironballsmall");
    if (setup.isPowerDownActivated(0)) addName("OppositeControls");
    if (setup.isPowerDownActivated(3)) addName("Muzzle");
    // Sets the exact end of this share, whatever the steps added up to, so that a following stage
    // starts from a known value.
    if (progress) progress->store(entry + static_cast<int32_t>(weight * 1000.0f));
}
