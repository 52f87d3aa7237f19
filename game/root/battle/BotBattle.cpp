/*
 * Plays a whole battle between bots without drawing and records its events, its outcome and some
 * measurements. run() goes through prepare, postMatchStart, loadLevel, startMatch and playToTheEnd
 * in that order, and each stage refuses to work if what it needs is not there. Every frame goes
 * through step(), whose engine call leads to Events and from there to onEventHandled, which
 * notices the end of the game. Much of the called code finds its engine through global accessors,
 * so the methods hold the result of m_engine->run() for as long as they work with it.
 */
#include "game/root/battle/BotBattle.h"

#include "engine/ecs/Entity.h"
#include "engine/time/TimeMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/level/Level.h"
#include "game/level/LevelFile.h"
#include "game/rules/BattleMode.h"
#include "game/rules/GameMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/RulesQueries.h"
#include "game/rules/battle/BattleRules.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/CubeSkinSetting.h"
#include "game/world/ActorFactory.h"
#include "game/root/GameEngine.h"
#include "game/root/GameWorld.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cstring>

using Kesto::Entity;

// What a battle changes of the process and gives back when it goes: the tuning it loads, and
// the player devices of player services the application installed (its game's own services
// take the rest).
struct BotBattleSaved {
    BattleConfig battleConfig;
    BrovaGlobalParams globalParams;
    int32_t devices[PlayerServices::kPlayerCount] = {};
};

// The event manager of the battle: every event it hands to its handlers is logged first.
class BotBattle::Events : public EventMgr {
public:
    Events(BotBattle& battle, EventLink* online) : EventMgr(online), m_battle(battle) {}

    void dispatchEvents() override {
        // The log walks the queue with its own cursor before the base class hands anything out, so
        // each event is recorded with the match clock as it stood before its handlers ran. Only
        // entries queued at the time of the call are logged in this pass.
        const EventQueue& generated = getGeneratedQueue();
        const uint32_t end = generated.size();
        uint32_t cursor = 0;
        EventQueue::Entry entry;
        while (cursor < end && generated.next(cursor, entry)) m_battle.onEventHandled(entry.typeId, entry.payload, entry.length);
        EventMgr::dispatchEvents();
    }

private:
    BotBattle& m_battle;
};

// The process clock while no time manager exists: the game clock of the battle.
class BotBattle::Clock : public Kesto::TimeMgr {
public:
    explicit Clock(BotBattle& battle) : m_battle(battle) {}
    void init() override {}
    void close() override {}
    // prepare() creates the clock before the engine, so the time is 0 until the engine exists.
    int64_t getTimeMs() override { return m_battle.m_engine ? m_battle.m_engine->getGameTime() : 0; }
    int64_t getSystemTimeUs() override { return getTimeMs() * 1000; }

private:
    BotBattle& m_battle;
};

namespace {

// Reads an event from raw bytes whose length need not match T, which must be trivially copyable.
// Short payloads leave the rest zero and long ones are cut: 8 bytes read into a 12-byte type leave
// its last 4 bytes zero.
template <class T>
T payloadAs(const std::vector<uint8_t>& bytes) {
    T value;
    std::memset(static_cast<void*>(&value), 0, sizeof(T));
    std::memcpy(static_cast<void*>(&value), bytes.data(), std::min(bytes.size(), sizeof(T)));
    return value;
}

} // namespace

BotBattle::BotBattle(const BotBattleOptions& options) : m_options(options) {}

BotBattle::~BotBattle() {
    if (m_engine) {
        // The level is stopped and unloaded while it still exists, and the services let go of the
        // event manager before it is destroyed. The devices go back while the engine is running,
        // the same setting in which prepare() read them.
        auto running = m_engine->run();
        m_engine->stop();
        m_engine->unloadLevel();
        if (m_saved) {
            PlayerServices& players = PlayerServices::get();
            for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) players.setPlayerDevice(n, m_saved->devices[n - 1]);
        }
        m_level.reset();
        m_engine->services().setEventMgr(nullptr);
        m_events.reset();
    }
    // The engine goes after the scope of its running guard has closed, and before the clock.
    // Anything that asks this clock for the time meanwhile gets 0, since reset() clears m_engine
    // before it deletes the engine.
    m_engine.reset();
    m_clock.reset();
    // The tuning is restored last, once the engine that used it is gone. A battle refused before
    // anything was saved has nothing to give back.
    if (m_saved) {
        getBattleConfig() = m_saved->battleConfig;
        getBrovaGlobalParams() = m_saved->globalParams;
    }
}

EventMgr& BotBattle::events() { return *m_events; }

int64_t BotBattle::matchClock() const { return m_engine ? m_engine->getPlayTime() : 0; }

// Returns false so that a failing stage can report and leave in one statement. A later error
// replaces an earlier one.
bool BotBattle::fail(const std::string& error) {
    m_result.error = error;
    return false;
}

bool BotBattle::prepare() {
    if (m_engine) return fail("the battle is already prepared");
    // The options are checked before anything is saved or changed, so a refused battle leaves the
    // process's tuning and devices as they were.
    if (m_options.players < BattleRules::kMinPlayers || m_options.players > BattleRules::kMaxPlayers) {
        return fail("a battle needs 1 to 4 players, not " + std::to_string(m_options.players));
    }
    if (m_options.frameMs <= 0) return fail("the frame step must be positive");
    registerEventTypes();
    m_saved = std::make_unique<BotBattleSaved>();
    // These copies must be taken before the two load calls below overwrite the tuning. The devices
    // are saved further down, once the battle's engine runs.
    m_saved->battleConfig = getBattleConfig();
    m_saved->globalParams = getBrovaGlobalParams();

    if (!Kesto::TimeMgr::getSingleton()) m_clock = std::make_unique<Clock>(*this);

    // The shipped tuning, with this battle's glitch switch and its one match duration.
    loadBrovaGlobalParams();
    loadBattleConfig();
    BattleConfig& config = getBattleConfig();
    config.glitchEnabled = m_options.glitchEnabled;
    config.gameDurationTimes = {m_options.durationMs};

    // The battle is a game of its own: what it installs and records belongs to its engine.
    m_engine = std::make_unique<GameEngine>(GameEngine::Services::OwnGame);
    auto running = m_engine->run();
    PlayerServices& players = PlayerServices::get();
    for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) m_saved->devices[n - 1] = players.getPlayerDevice(n);
    *m_engine->getRandomState() = m_options.seed;
    // The guid state is static in ActorFactory and would otherwise carry over from an earlier
    // battle in the same process.
    ActorFactory::resetActorGuids();
    ActorFactory::setGuidAllocForbidden(false);
    if (m_options.online) m_engine->setOnlineMgr(m_options.online);
    m_engine->loadWorldData();
    m_engine->getWorld().setDrawsNothing(m_options.drawsNothing);

    // The process's event manager stays the one it was; the battle's is its game's.
    EventMgr* processEvents = EventMgr::getInstance();
    m_events = std::make_unique<Events>(*this, m_engine->getEventLink());
    EventMgr::setInstance(processEvents);
    m_engine->services().setEventMgr(m_events.get());
    m_events->setServices(&MatchEventServices::get());
    GameEventHooks::install(m_events.get());
    BattleMode::install(&BattleRules::instance());

    MatchEventServices::get().session = MatchEventServices::MatchSession();
    PlayerSlots::get() = PlayerSlots();
    // The players are named as the quick-play menu names them: by their colours' texts.
    m_engine->initPlayersNames();
    // Every player of the battle is a bot; the other slots stay empty.
    for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) {
        // GameEngine::createPlayers reads these devices later: with 2 players, numbers 1 and 2
        // become bots and the rest are marked absent.
        players.setPlayerDevice(n, n <= m_options.players ? PlayerServices::kBotDevice : PlayerServices::kNoDevice);
    }
    return true;
}

bool BotBattle::postMatchStart() {
    if (!m_engine) return fail("the battle is not prepared");
    auto running = m_engine->run();
    GameSetupEvent setup;
    initEventHeader(&setup);
    setup.gameClock = static_cast<uint64_t>(m_engine->getGameTime());
    setup.gameMode = GameMode::kBattle;
    setup.playerCount = static_cast<int16_t>(m_options.players);
    setup.battle.firstTo = m_options.firstTo;
    setup.battle.completeWithBots = 1;
    setup.battle.gameDurationTimer = 0;
    setup.battle.enableGhost = m_options.enableGhost;
    setup.battle.difficulty = m_options.difficulty;
    for (size_t id = 0; id < 4; ++id) {
        setup.powerUps[id] = m_options.powerUps[id] ? 1 : 0;
        setup.powerDowns[id] = m_options.powerDowns[id] ? 1 : 0;
    }
    // Only queued here. This event and the next game's parameters are both handled by the
    // dispatchEvents() at the end, after GameMode::reset() has run.
    m_events->postEvent(setup);

    // The level is drawn from a fresh bag, as a new setup starts one.
    GameMode::reset();
    int32_t levelIndex = m_options.levelIndex;
    // A negative index in the options leaves the choice of level to the battle rules.
    if (levelIndex < 0) levelIndex = BattleRules::instance().getLevelIndex();
    const uint16_t order[4] = {0, 1, 2, 3};
    // The maze skin in force goes with the next game's parameters.
    const CubeSkinSetting skin = currentCubeSkinSetting();
    // The mask clears the seed's top bit so that the signed value is never negative: 0x80000005 is
    // sent as 5. The engine's own random state got the unmasked seed in prepare().
    m_events->postEvent(NextGameParamsEvent::make(order, static_cast<int32_t>(m_options.seed & 0x7FFFFFFFu),
                                                  static_cast<int16_t>(m_options.players), static_cast<int16_t>(levelIndex), true,
                                                  static_cast<uint16_t>(skin.kind), static_cast<uint16_t>(skin.colorVariant)));
    m_events->dispatchEvents();
    return true;
}

bool BotBattle::loadLevel() {
    if (!m_engine) return fail("the battle is not prepared");
    auto running = m_engine->run();
    // The level the battle's own event handling was told (another device's handling tells its own).
    auto* handled = dynamic_cast<MatchEventServices*>(&m_events->services());
    const MatchEventServices& match = handled ? *handled : MatchEventServices::get();
    // A path in the options wins. Otherwise the level is the one that handling the setup events
    // left in the match session, so without a path those events must have been dispatched first.
    const std::string path = m_options.levelPath.empty() ? match.session.nextLevelName : m_options.levelPath;
    m_result.levelPath = path;
    if (path.empty()) return fail("no battle level to play");
    m_level = std::make_unique<Level>(&m_engine->getEntityWorld());
    std::string error;
    if (!LevelFile::load(*m_level, m_engine->getEntityWorld(), path, &error)) return fail("the level " + path + " did not load: " + error);
    // The engine gets a plain pointer while the battle keeps ownership, which is why the
    // destructor unloads the level before resetting m_level.
    m_engine->setLevel(m_level.get());
    m_engine->loadLevel(0, nullptr, 1.0f);
    return true;
}

bool BotBattle::startMatch() {
    if (!m_engine || !m_engine->getLevel()) return fail("no level is loaded");
    auto running = m_engine->run();
    m_engine->start();
    m_engine->startMatch();
    // The meta state's playing rule starts the countdown once the interface has painted; nothing
    // is drawn here, so the countdown starts at once and the game runs from the next frame.
    if (InGameUI* ui = m_engine->getInGameUI(); ui && !ui->isCountdownStarted()) ui->startCountdown();
    // The counter is not cleared here, so its present value is kept; watchOutro() looks for the
    // first rise above it.
    m_interfaceCallsAtEnd = GameModeServices::get().counts.lessonOvers;
    m_result.started = true;
    return true;
}

void BotBattle::step() {
    auto running = m_engine->run();
    const int64_t ms = m_options.frameMs;
    // The frame time and the game clock are moved on before execute(), so everything in the frame
    // already sees its new time.
    m_engine->setFrameTime(ms);
    m_engine->setGameTime(m_engine->getGameTime() + ms);
    const bool endedBefore = m_result.endGameEvents > 0;
    m_engine->execute(ms);
    ++m_result.frames;
    measureWallStands(ms);
    // The end arrives inside execute(), and the frame that brings it counts in full: with 16 ms
    // frames, m_sinceEnd reads 16 after that frame and 32 after the next.
    if (endedBefore) m_sinceEnd += ms;
    else if (m_result.endGameEvents > 0) m_sinceEnd = ms;
    watchOutro();
}

void BotBattle::measureWallStands(int64_t ms) {
    const bool play = m_engine->isGameStarted() && !m_engine->isGameOver() && m_engine->getUIState() == GameEngine::kUIRunning;
    forEachTitleCharacter([&](Entity* e) {
        const CharacterCpt* c = e->getComponent<CharacterCpt>();
        const DirectionCpt* direction = e->getComponent<DirectionCpt>();
        const TransformCpt* t = e->getComponent<TransformCpt>();
        if (!c || !direction || !t || !e->getComponent<GulperAIControllerCpt>()) return;
        // A bot seen for the first time gets a fresh record with seen unset, so its first frame
        // never counts as standing still.
        BotTrack& track = m_botTracks[e];
        const bool moving = play && !e->getComponent<DeadCpt>() && e->hasTag(kTagActive) &&
                            c->stateTypeId == Kesto::Component<MoveStateCpt>::GetTypeId();
        // The comparison is exact: the slightest change of position counts as movement. The
        // position is stored below even in frames that are not measured, so the next comparison is
        // always with the frame before.
        const bool still = track.seen && t->position.x == track.x && t->position.y == track.y;
        track.x = t->position.x, track.y = t->position.y, track.seen = true;
        if (!moving) {
            track.standMs = 0;
            return;
        }
        m_result.botMovingMs += ms;
        const Kesto::Vector2 wish = direction->wishedDirection;
        // A wall stand needs all three: no movement, a wished direction, and a blocked tile that
        // way. Three such frames of 16 ms add 48 to the total and make a stand of 48 ms; one frame
        // that breaks the condition ends the stand but leaves the total and the longest stand
        // alone.
        if (still && (wish.x != 0.0f || wish.y != 0.0f) && isTileBlocked(tileOfPositionPlus(t->position, wish))) {
            track.standMs += ms;
            m_result.botWallStandMs += ms;
            m_result.longestBotWallStandMs = std::max(m_result.longestBotWallStandMs, track.standMs);
        } else {
            track.standMs = 0;
        }
    });
}

void BotBattle::watchOutro() {
    if (m_result.endGameEvents == 0) return;
    if (m_result.outroFreezeMs < 0) {
        // The flag any keeps a world without title characters from passing as one where all are
        // ejected. A negative time means not measured yet, so each outro time is written once.
        bool all = true, any = false;
        forEachTitleCharacter([&](Entity* e) {
            const CharacterCpt* c = e->getComponent<CharacterCpt>();
            any = true;
            all = all && c && c->isEjected;
        });
        if (any && all) m_result.outroFreezeMs = m_sinceEnd;
    }
    if (m_result.outroInterfaceMs < 0 && GameModeServices::get().counts.lessonOvers > m_interfaceCallsAtEnd) {
        m_result.outroInterfaceMs = m_sinceEnd;
    }
}

bool BotBattle::playToTheEnd() {
    if (!m_result.started) return fail("the match has not started");
    auto running = m_engine->run();
    while (m_result.endGameEvents == 0 && matchClock() < m_options.maxMatchMs) step();
    // Without an end event onEventHandled() has not set the match time, so the clock reached at
    // the limit is recorded before failing.
    if (m_result.endGameEvents == 0) {
        m_result.matchMs = matchClock();
        return fail("no end of the game after " + std::to_string(matchClock()) + " ms of play");
    }
    while (m_sinceEnd < m_options.outroMs) step();
    return true;
}

bool BotBattle::run() {
    if (!prepare()) return false;
    // With the setup events switched off, loadLevel() depends on a path in the options or on a
    // session that already names the level.
    if (m_options.postSetupEvents && !postMatchStart()) return false;
    if (!loadLevel() || !startMatch()) return false;
    return playToTheEnd();
}

void BotBattle::onEventHandled(uint16_t type, const uint8_t* payload, uint32_t length) {
    BotBattleEvent event;
    event.type = type;
    const char* name = getEventTypeName(type);
    event.name = name ? name : "";
    event.matchMs = matchClock();
    // The bytes are copied, so the log stays valid after the queue has moved on.
    if (payload && length) event.payload.assign(payload, payload + length);
    if (type == BaseEvent<EndGameEvent>::getTypeId()) {
        const EndGameEvent end = payloadAs<EndGameEvent>(event.payload);
        // Only the first end event sets the outcome; later ones just raise the count and join the
        // log.
        if (++m_result.endGameEvents == 1) {
            m_result.ended = true;
            m_result.endKind = end.endKind;
            m_result.winnerSlot = end.slot;
            m_result.matchMs = event.matchMs;
        }
    }
    m_result.events.push_back(std::move(event));
}

std::vector<int32_t> BotBattle::livingSlots() const {
    std::vector<int32_t> slots;
    if (!m_engine) return slots;
    // forEachTitleCharacter() takes no engine, so the battle's own must be the running one during
    // the walk.
    auto running = m_engine->run();
    forEachTitleCharacter([&](Entity* e) {
        if (!e->getComponent<DeadCpt>()) slots.push_back(getGulperPlayerIndex(e));
    });
    return slots;
}
