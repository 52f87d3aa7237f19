// The online side of the meta state: the heartbeat that keeps the devices' game clocks together and
// shows that each device is alive; the party room's connection, lobby, code, join and set-up; the
// battle arena's matchmaking; the online setup screens; the host's match start reaching the setup
// screens; the session rules that the front-end and game states share (the connection guard, the
// host left, the network error, the party and arena starts, the setup session and its quit); and
// what the peers are told when the application goes to the background and back. A new state of the
// online session goes in enterOnlineState and runOnlineRule.

#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/core/log/Log.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/time/TimeMgr.h"
#include "game/meta/BattleArenaSetupMenu.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MenuFG.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/online/AchievementManager.h"
#include "game/online/ComMgr.h"
#include "game/online/NetworkClock.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/playerdata/UserData.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/meta/MetaEngine.h"
#include "game/world/GameParams.h"

#include <cstdlib>

// What the game events and the transport ask of the meta state.
class MetaStateMgr::OnlineHooks : public MatchEventServices::MetaHost, public OnlineSetupServices {
public:
    // Each hook forwards straight to the manager held by reference, so the object must not outlive
    // it; unbindOnlineHooks ends its life.
    explicit OnlineHooks(MetaStateMgr& meta) : m_meta(meta) {}

    int64_t getGameClock() override { return m_meta.getGameClock(); }
    void setGameClock(int64_t ms) override { m_meta.setGameClock(ms); }
    void setGameClockReference(int64_t ms) override { m_meta.setGameClockReference(ms); }
    void resetAliveTimer() override { m_meta.resetAliveTimer(); }
    void onGameStartReceived() override { m_meta.onGameStartReceived(); }
    void revealBattleArenaRules() override { m_meta.revealBattleArenaRules(); }

    bool isInGameSetup() override { return m_meta.isInGameSetup(); }
    bool isPlaying() override { return m_meta.isPlaying(); }
    void switchToEmergencySolo() override { m_meta.switchToEmergencySolo(); }

private:
    MetaStateMgr& m_meta;
};

namespace {

const char* const kJoinTitle = "STR_ERROR_JOIN_TITLE";

// The text of join results 1 to 4.
const char* joinErrorText(int32_t result) {
    switch (result) {
    case 1: return "STR_ERROR_VERSION_INFERIOR_DESC";
    case 2: return "STR_ERROR_VERSION_SUPERIOR_DESC";
    case 3: return "STR_ERROR_PARTY_FULL_DESC";
    default: return "STR_ERROR_NETWORK";
    }
}

// Codes outside 1 to 4 are no failure: 5 means joined, and any other value, such as the -1 used
// without a transport, leaves the caller waiting.
bool isJoinFailure(int32_t result) { return result >= 1 && result <= 4; }

void setIdleTimer(bool enabled) {
    if (Kesto::Application* app = Kesto::Application::getInstance()) app->setIdleTimerEnabled(enabled);
}

} // namespace

// A repeated call keeps the hooks object it already has and only installs it again. The object is
// created first because bindEventServices copies its pointer.
void MetaStateMgr::bindOnlineHooks() {
    if (!m_onlineHooks) m_onlineHooks = new OnlineHooks(*this);
    bindEventServices(MatchEventServices::get());
    OnlineSetupServices::install(m_onlineHooks);
}

void MetaStateMgr::bindEventServices(MatchEventServices& services) {
    services.levelNameTarget = [this](const std::string& name) { setLevelName(name); };
    services.matchSeedTarget = [this](uint32_t seed) { setMatchSeed(seed); };
    services.metaHost = m_onlineHooks;
}

// Where more than one manager exists, the transport's questions go to the one made current last.
void MetaStateMgr::makeCurrent() {
    s_instance = this;
    OnlineSetupServices::install(m_onlineHooks);
}

// Each service is cleared only if it still points at this manager's hooks, so a manager that is no
// longer current does not unhook its successor. The pointers go before the object they refer to is
// deleted.
void MetaStateMgr::unbindOnlineHooks() {
    MatchEventServices& services = MatchEventServices::get();
    if (services.metaHost == m_onlineHooks) services.metaHost = nullptr;
    if (&OnlineSetupServices::get() == m_onlineHooks) OnlineSetupServices::install(nullptr);
    delete m_onlineHooks;
    // A null pointer lets a later bindOnlineHooks create a fresh object and makes a second unbind
    // delete nothing.
    m_onlineHooks = nullptr;
}

// --- Heartbeat and clocks ---

bool MetaStateMgr::isHeartbeatState(int32_t metaState) {
    // Connecting, the lobby, the code screen and joining are left out: the beat starts with the
    // setup screens and goes on through loading and play.
    switch (metaState) {
    case LEVEL_LOADING:
    case GAME_RESOURCES_LOADING:
    case TUTORIAL:
    case CONTROLS:
    case GAME_SETUP_ONLINE:
    case GAME_SETUP_BATTLE_ARENA:
    case INITIALIZING_LEVEL:
    case PLAYING_SOLO:
    case WAITING_ALLPLAYERSREADY:
    case WAITING_ALLPLAYERSREADY2:
    case WAITING_ALLPLAYERSREADY3:
    case READING_RULES:
    case PLAYING_MULTI:
    case PLAYING_EMERGENCY_SOLO:
    case CHANGING_LEVEL:
        return true;
    default:
        return false;
    }
}

bool MetaStateMgr::isOnlineGameState() {
    // This asks for the transport OnlineMgr was given, not m_comMgr, so handTransportToOnlineMgr
    // or closeOnlineSession must have passed it on before the answer can be true.
    const ComMgr* transport = m_gameViewMgr->getEngine().getOnlineMgr().getComMgr();
    return transport && transport->isJoined() && isHeartbeatState(static_cast<int32_t>(m_currentState));
}

bool MetaStateMgr::isInGameSetup() const {
    switch (m_currentState) {
    case GAME_SETUP_ONLINE:
    case GAME_SETUP_COUCH:
    case GAME_SETUP_BATTLE_ARENA:
        return true;
    case READING_RULES: {
        // The rules count as set-up only when the tutorial is not on its first showing; without
        // the tutorial menu the answer is no.
        const MetaMenu* tutorial = m_menus[kTutorialMenu];
        return tutorial && !tutorial->m_firstTime;
    }
    default:
        return false;
    }
}

// Both clocks advance before the online test, so they run in offline games too; only the messages
// depend on a joined room.
void MetaStateMgr::sendNetworkHeartbeat(int64_t scaledStep) {
    m_gameClockReference += scaledStep;
    m_gameClock += scaledStep;
    m_lastScaledStep = scaledStep;
    if (!isOnlineGameState()) return;
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    // One SynchroTime when the whole second of the clock changed, however many it crossed.
    if (online.isHost() && m_gameClock / 1000 != (m_gameClock - scaledStep) / 1000) {
        // With a step of 20 a clock going from 1990 to 2010 moves from second 1 to second 2 and
        // posts; going from 2010 to 2030 stays in second 2 and posts nothing. The event carries
        // the clock after the step.
        if (EventMgr* events = EventMgr::getInstance()) events->postEvent(SynchroTime::make(m_gameClock));
    }
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    if (!time) return;
    // The alive beat is timed by the time manager, not by the game clock, so setting or scaling
    // the game clock does not shift it.
    const int64_t now = time->getTimeMs();
    // The next beat is counted from the last one sent, so a long frame sends a single event and
    // missed beats are not made up.
    if (now < m_nextAliveTime) return;
    // Only the peers hear that this device is alive.
    online.sendEvent(AliveEvent::make(online.getLocalIndex(), now));
    // Whole milliseconds: a single-precision sum would lose them once the clock is large.
    m_nextAliveTime = time->getTimeMs() + kAliveIntervalMs;
}

// Puts the next alive event a full interval away; without a time manager the interval counts from
// 0.
void MetaStateMgr::resetAliveTimer() {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    m_nextAliveTime = (time ? time->getTimeMs() : 0) + kAliveIntervalMs;
}

// Requests in any state but PLAYING_MULTI are ignored, so a late or repeated call cannot pull the
// player out of a menu or a loading screen.
void MetaStateMgr::switchToEmergencySolo() {
    if (m_currentState == PLAYING_MULTI) setNextState(PLAYING_EMERGENCY_SOLO);
}

bool MetaStateMgr::drawArenaHost() {
    // xorshift32 on the draw's own state; a state of 0 would stay 0.
    uint32_t x = m_hostDrawState != 0 ? m_hostDrawState : 0x9E3779B9u;
    // The shifts never turn a non-zero value into 0, so the substitute is needed only for a state
    // that starts at 0. The order of the three shifts is part of the sequence.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_hostDrawState = x;
    // About one draw in four makes this device the host. From state 1 the shifts give 270369;
    // without its low 8 bits that is 1056, which divides by 4, so the answer is yes.
    return (x >> 8) % 4 == 0;
}

// --- The match start reaching the setup screens ---

void MetaStateMgr::onGameStartReceived() {
    // The online setup screen has no popup of its own to close yet.
    const MetaMenu* tutorial = m_menus[kTutorialMenu];
    const MetaMenu* controls = m_menus[kControlsMenu];
    // Only the rules opened from the setup screen follow the start from here; the setup screens
    // take it through their session checks.
    const bool rulesFromSetup = (m_currentState == TUTORIAL && tutorial && !tutorial->m_firstTime) ||
                                (m_currentState == CONTROLS && controls && !controls->m_firstTime);
    if (!rulesFromSetup) return;
    // The start message alone is not enough: the match must also be marked as started in
    // OnlineMgr, otherwise the player gets the network error and leaves the session.
    if (m_gameViewMgr->getEngine().getOnlineMgr().isMatchStarted()) {
        goTo(LEVEL_LOADING, MenuTransition::kSlideLeft);
        return;
    }
    showError(kJoinTitle, "STR_ERROR_NETWORK");
    leaveSessionAndUnload();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

void MetaStateMgr::revealBattleArenaRules() {
    // The cast gives null when the menu is missing or of another type, and the request is then
    // dropped.
    if (auto* arena = dynamic_cast<BattleArenaSetupMenu*>(m_menus[kBattleArenaSetupMenu])) arena->startRevelation();
}

// --- Entering the online states ---

void MetaStateMgr::enterOnlineState(uint32_t state) {
    // These are the steps done once on entering a state; what has to be polled while the state
    // lasts is in runOnlineRule. States without an entry need no preparation here.
    switch (state) {
    case CONNECTING_TO_SERVER:
        // Only starts the connection: updateConnecting waits for it to succeed or fail.
        if (m_comMgr) m_comMgr->connect();
        restartLoadingTail();
        break;
    case SECRET_CODE_MENU:
        // The player may come back here with the connection still up, so it is opened only when it
        // is down.
        if (m_comMgr && !m_comMgr->isConnected()) m_comMgr->connect();
        break;
    case LOBBY_SELECTION:
        if (LoadingMenu* loading = getLoadingScreen()) loading->setCancellable(false);
        break;
    case JOINING_ROOM:
        // The cancel button has to work here because updateJoiningRoom polls this same screen for
        // a quit request. The unchecked cast relies on kConnectionScreen holding a LoadingMenu or
        // null.
        if (auto* connection = static_cast<LoadingMenu*>(m_menus[kConnectionScreen])) connection->setCancellable(true);
        setIdleTimer(false);
        // The outcome is not known yet; updateJoiningRoom reads it from getJoinResult.
        if (m_comMgr) m_comMgr->joinRoom();
        break;
    case INITIALIZING_ROOM:
        if (LoadingMenu* loading = getLoadingScreen()) loading->setCancellable(false);
        // The slot given by the transport becomes the local index, which the alive and application
        // status events carry as their sender.
        if (m_comMgr) m_gameViewMgr->getEngine().getOnlineMgr().setLocalIndex(m_comMgr->getLocalSlot());
        PlayerSlots::get().resetForOnline();
        restartLoadingTail();
        break;
    case JOINING_BATTLE_ARENA:
        if (LoadingMenu* loading = getLoadingScreen()) loading->setCancellable(true);
        // updateConnecting leads here with the connection open, so this connects only if it has
        // dropped since.
        if (m_comMgr && !m_comMgr->isConnected()) m_comMgr->connect();
        setIdleTimer(false);
        break;
    case GAME_SETUP_ONLINE:
        if (LoadingMenu* loading = getLoadingScreen()) loading->setCancellable(false);
        setIdleTimer(false);
        if (auto* foreground = dynamic_cast<MenuFG*>(m_menuFG.get()); foreground && isOnline()) foreground->setBannersVisible(true, true);
        break;
    case GAME_SETUP_BATTLE_ARENA:
        if (LoadingMenu* loading = getLoadingScreen()) loading->setCancellable(false);
        setIdleTimer(false);
        break;
    default:
        break;
    }
}

// --- The party room ---

void MetaStateMgr::updateConnecting() {
    // While the transport is neither connected nor failed the method just returns and asks again
    // at the next call.
    if (!isTransportConnected()) {
        if (!m_comMgr || !m_comMgr->hasConnectionFailed()) return;
        // Back to the menus would lead a party game straight back here, every frame: the failure
        // ends on the error screen instead.
        if (isOnline() && UserData::get().gameKind == UserData::kKindOnlineParty && !getConfig().useDevMenu) {
            Kesto::logMessage("[meta] the connection failed\n");
            showError(kJoinTitle, "STR_ERROR_NETWORK");
            leaveSessionAndUnload();
            goTo(GENERIC_ERROR, MenuTransition::kSlideRight);
            return;
        }
        // Arena games, offline sessions and builds using the development menu take this way out.
        returnToMenus();
        return;
    }
    // A fast connection still keeps the loading screen up for kLoadingMinimumMs, counted from the
    // entry into the state.
    if (m_timeInState < kLoadingMinimumMs) return;
    LoadingMenu* loading = getLoadingScreen();
    // Stopping only begins the closing; the state changes in the call that finds the screen
    // finished, or at once when there is no loading screen.
    if (loading && !loading->isStopped()) loading->stop();
    if (loading && !loading->isFinished()) return;
    const int32_t kind = UserData::get().gameKind;
    setNextState(kind == UserData::kKindBattleArena   ? JOINING_BATTLE_ARENA
                 : kind == UserData::kKindOnlineParty ? LOBBY_SELECTION
                                                      : MAIN_MENU_SCREEN);
}

void MetaStateMgr::updateLobby() {
    if (guardConnection()) return;
    // With the online flag set, guardConnection has already made this check; here it covers the
    // flag being clear, which the guard lets through.
    if (!isPlayersDataOnline()) {
        onNetworkError();
        return;
    }
    MetaMenu* lobby = m_menus[kLobbyMenu];
    if (!lobby) return;
    auto* code = dynamic_cast<SecretCodeMenu*>(m_menus[kSecretCodeMenu]);
    if (lobby->m_roomRequested) {
        // The party uses player id -1, where the arena sets 0 before it joins.
        if (m_comMgr) m_comMgr->setPlayerId(-1);
        // The host goes straight to joining with its own code, while a guest must first type one
        // on the code screen.
        if (m_comMgr && m_comMgr->isHost()) {
            // The host keeps one code for the whole run; its sixth digit hands the room's number to
            // the transport.
            if (code) {
                if (RoomCodeRecord::isComplete(code->m_hostCode.digits)) {
                    code->showCode(code->m_hostCode);
                } else {
                    code->generateCode();
                    code->readCode(code->m_hostCode);
                }
            }
            goTo(JOINING_ROOM, MenuTransition::kSlideLeft);
        } else {
            // A returning guest finds the digits of the last visit, which updateSecretCode stores
            // in m_enteredCode on both ways out.
            if (code) code->showCode(code->m_enteredCode);
            goTo(SECRET_CODE_MENU, MenuTransition::kSlideLeft);
        }
    }
    if (lobby->m_backRequested) goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
    if (lobby->m_helpRequested) {
        // The help screen can be opened from several places, so it has to be told where to return
        // before it is shown.
        if (MetaMenu* help = m_menus[kPartyHelpMenu]) help->m_returnState = LOBBY_SELECTION;
        goTo(PARTY_HELP_SCREEN, MenuTransition::kSlideLeft);
    }
}

void MetaStateMgr::updateSecretCode() {
    // Only the players' data is checked, not the transport: entering this state may have just
    // called connect, and guardConnection would report a lost host while that is still under way.
    if (!isPlayersDataOnline()) {
        onNetworkError();
        return;
    }
    MetaMenu* menu = m_menus[kSecretCodeMenu];
    if (!menu) return;
    auto* code = dynamic_cast<SecretCodeMenu*>(menu);
    if (menu->m_startRequested) {
        // The code's number went to the transport with the start button.
        if (code) code->readCode(code->m_enteredCode);
        // A transport that is already in the room skips JOINING_ROOM, whose entry would call
        // joinRoom a second time.
        goTo(m_comMgr && m_comMgr->isJoined() ? INITIALIZING_ROOM : JOINING_ROOM, MenuTransition::kSlideLeft);
    }
    if (menu->m_backRequested) {
        if (code) code->readCode(code->m_enteredCode);
        goTo(LOBBY_SELECTION, MenuTransition::kSlideRight);
    }
}

// The one exit for join results 1 to 4, shared by the party and the arena. Callers test with
// isJoinFailure first, since any other value would be shown as a network error.
void MetaStateMgr::joinFailed(int32_t result) {
    Kesto::logMessage("[meta] join result %d\n", result);
    showError(kJoinTitle, joinErrorText(result));
    leaveSessionAndUnload();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideDown);
}

void MetaStateMgr::updateJoiningRoom() {
    // Without a transport the result is -1, neither failed nor joined, and the connection guard
    // below decides.
    const int32_t result = m_comMgr ? m_comMgr->getJoinResult() : -1;
    // Failures are read before the guard, so that a full party or a version mismatch shows its own
    // text even if the connection has dropped too.
    if (isJoinFailure(result)) {
        joinFailed(result);
        return;
    }
    if (result == 5) {
        setNextState(INITIALIZING_ROOM);
        return;
    }
    if (guardConnection()) return;
    auto* connection = static_cast<LoadingMenu*>(m_menus[kConnectionScreen]);
    if (!connection || !connection->isQuitRequested()) return;
    // Leaving forgets the host flag: it is read first.
    const bool host = m_comMgr && m_comMgr->isHost();
    leaveSessionAndUnload();
    setTransitionKind(MenuTransition::kSlideRight);
    // A cancelled join goes back one step: the host to the lobby, a guest to the code screen, and
    // an offline session to the main menu.
    if (!isOnline()) setNextState(MAIN_MENU_SCREEN);
    else setNextState(host ? LOBBY_SELECTION : SECRET_CODE_MENU);
}

// Does in one call what the party spreads over the entry of INITIALIZING_ROOM and
// updateInitializingRoom: local index, player slots, then the clock. The arena has no such state
// between joining and set-up.
void MetaStateMgr::takeJoinedRoom() {
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    if (m_comMgr) online.setLocalIndex(m_comMgr->getLocalSlot());
    PlayerSlots::get().resetForOnline();
    // The host's clock is the match's; the clients start from 0 and follow its SynchroTime.
    if (isOnline() && online.isHost()) {
        setGameClockReference(m_gameClock);
    } else {
        setGameClock(0);
    }
}

void MetaStateMgr::updateInitializingRoom() {
    // Until kRoomInitFrames have passed nothing is set, so the clock is aligned in the same call
    // that moves on to the setup screen.
    if (m_frameCount < kRoomInitFrames) return;
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    if (isOnline() && online.isHost()) setGameClockReference(m_gameClock);
    else setGameClock(0);
    setNextState(GAME_SETUP_ONLINE);
    if (auto* code = dynamic_cast<SecretCodeMenu*>(m_menus[kSecretCodeMenu])) code->resetCode();
}

// --- The battle arena ---

void MetaStateMgr::updateArenaMatchmaking() {
    auto* arena = dynamic_cast<BattleArenaSetupMenu*>(m_menus[kBattleArenaSetupMenu]);
    // canPlayOnline is false without a transport, which is why the code below uses m_comMgr
    // without testing it.
    if (!canPlayOnline()) {
        onNetworkError();
        return;
    }
    if (arena && arena->hasRouletteStarted()) {
        // showCreateMatch at the end of this block keeps it from running again, so the role is
        // drawn and the room joined once per search and not every frame.
        if (!arena->hasShownCreateMatch()) {
            m_comMgr->setPlayerId(0);
            // The role has to be set before joinRoom, which takes no argument for it.
            m_comMgr->setHostClient(drawArenaHost());
            m_comMgr->joinRoom();
            arena->showCreateMatch();
        }
        if (isOnline() && !isTransportConnected()) {
            onHostLeft();
            return;
        }
        const int32_t result = m_comMgr->getJoinResult();
        // Either sign of success will do: the join result or the transport reporting itself
        // joined.
        if (result == 5 || m_comMgr->isJoined()) {
            // The local index, the slots and the clock must be in place before the setup state,
            // whose entry does not set them.
            takeJoinedRoom();
            arena->requestStart();
            setNextState(GAME_SETUP_BATTLE_ARENA);
        } else if (isJoinFailure(result)) {
            joinFailed(result);
            // Only a guest runs out of time. A device already hosting keeps its room open and goes
            // on waiting for players.
            return;
        } else if (!m_comMgr->isHost() && arena->getSearchTimeMs() >= arena->getSearchLimitMs()) {
            // Nobody hosts a match yet: this device opens one.
            Kesto::logMessage("[meta] no arena match found; this device hosts one\n");
            // The search is dropped completely before the role changes: disconnect, forget the
            // players found so far, connect again, and only then join as host. The next call reads
            // the new result.
            m_comMgr->disconnect();
            handTransportToOnlineMgr();
            m_gameViewMgr->getEngine().getOnlineMgr().clearPlayers();
            m_comMgr->connect();
            m_comMgr->setPlayerId(0);
            m_comMgr->setHostClient(true);
            m_comMgr->joinRoom();
            arena->showCreateMatch();
        }
    }
    // Quitting is possible before the roulette starts and during the search, since this test
    // stands outside the roulette block.
    if (arena && arena->m_quitRequested) goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

// --- The setup screens ---

void MetaStateMgr::updateSetupOnline() {
    // A true answer means that the session has been left and another state requested, so nothing
    // else may run in this call.
    if (guardConnection()) return;
    checkPartySession();
    MetaMenu* setup = m_menus[kOnlineGameSetupMenu];
    if (!setup) return;
    if (setup->m_quitRequested) quitSetup(GAME_SETUP_ONLINE);
    if (setup->hasFlag(MetaMenu::kRulesFlag)) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) {
            tutorial->m_returnState = GAME_SETUP_ONLINE;
            // Clearing the first-time mark tells onGameStartReceived that these rules were opened
            // from the setup screen, so a match start arriving meanwhile still takes the player to
            // the loading.
            tutorial->m_firstTime = false;
        }
        goTo(TUTORIAL, MenuTransition::kSlideLeft);
    }
    if (setup->hasFlag(MetaMenu::kSettingsFlag)) goTo(INGAME_SETTINGS, MenuTransition::kSlideUp);
}

// The counterpart of updateSetupOnline for the arena, whose screen is asked for a quit only and
// not for rules or settings.
void MetaStateMgr::updateSetupArena() {
    if (guardConnection()) return;
    checkArenaSession();
    MetaMenu* setup = m_menus[kBattleArenaSetupMenu];
    if (setup && setup->m_quitRequested) quitSetup(GAME_SETUP_BATTLE_ARENA);
}

// Tells which kind of game was chosen, not whether a connection exists: startOnlineParty and
// startBattleArena set the flag before connecting. isTransportConnected answers the other
// question.
bool MetaStateMgr::isOnline() const { return UserData::get().m_online.online != 0; }

bool MetaStateMgr::isPlayersDataOnline() const {
    // No players' data manager counts as offline.
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    return players && players->isOnline();
}

bool MetaStateMgr::isTransportConnected() const { return m_comMgr && m_comMgr->isConnected(); }

bool MetaStateMgr::canPlayOnline() const { return m_comMgr && m_comMgr->canPlayOnline() && isPlayersDataOnline(); }

// OnlineMgr gets a plain pointer while m_comMgr keeps the ownership, so it has to be handed over
// again whenever the transport object is replaced.
void MetaStateMgr::handTransportToOnlineMgr() { m_gameViewMgr->getEngine().getOnlineMgr().setComMgr(m_comMgr.get()); }

// Empties both the queued events and OnlineMgr's buffer, so that messages of a session just left
// do not act on the next one.
void MetaStateMgr::clearEventQueues() {
    if (EventMgr* events = EventMgr::getInstance()) events->clearQueues();
    m_gameViewMgr->getEngine().getOnlineMgr().resetEventBuffer();
}

void MetaStateMgr::dispatchEvents() {
    if (EventMgr* events = EventMgr::getInstance()) events->dispatchEvents();
}

void MetaStateMgr::pullReceivedData() { m_gameViewMgr->getEngine().getOnlineMgr().manageReceivedData(); }

// With exitRoomOnly the connection stays open and only the room is left, so the player can go back
// to the lobby without connecting again. OnlineMgr keeps the transport but forgets the players
// either way.
void MetaStateMgr::closeOnlineSession(bool exitRoomOnly) {
    if (m_comMgr) {
        if (exitRoomOnly) m_comMgr->exitRoom();
        else m_comMgr->disconnect();
    }
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    online.setComMgr(m_comMgr.get());
    online.clearPlayers();
}

// --- The shared session rules ---

bool MetaStateMgr::guardConnection() {
    // An offline session always passes. An online one needs both the players' data service and the
    // transport; losing either is treated as the host having left.
    if (!isOnline() || (isPlayersDataOnline() && isTransportConnected())) return false;
    onHostLeft();
    return true;
}

void MetaStateMgr::onHostLeft() {
    showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
    leaveSessionAndUnload();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

// Lighter than onHostLeft: it leaves the room and empties the queues itself instead of calling
// leaveSessionAndUnload.
void MetaStateMgr::onNetworkError() {
    showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
    if (isOnline()) closeOnlineSession(true);
    clearEventQueues();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

// The online flag and the game kind are set before the state change because updateConnecting picks
// the next state from them: LOBBY_SELECTION for this kind.
void MetaStateMgr::startOnlineParty() {
    UserData& user = UserData::get();
    user.m_online.online = 1;
    user.gameKind = UserData::kKindOnlineParty;
    m_gameViewMgr->getEngine().initPlayersNames();
    goTo(CONNECTING_TO_SERVER, MenuTransition::kSlideLeft);
    handTransportToOnlineMgr();
}

void MetaStateMgr::startBattleArena() {
    UserData& user = UserData::get();
    user.m_online.online = 1;
    user.gameKind = UserData::kKindBattleArena;
    if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton()) {
        const int64_t now = time->getSystemTimeUs();
        std::srand(static_cast<unsigned>(now));
        // Folds the upper half of the 64-bit time into the lower one, so both affect the seed:
        // 0x100000005 gives 5 ^ 1 = 4. The low 32 bits alone repeat about every 72 minutes. The
        // draw keeps its own state, apart from std::rand.
        seedHostDraw(static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32));
    }
    m_gameViewMgr->getEngine().initPlayersNamesAndSkins();
    goTo(CONNECTING_TO_SERVER, MenuTransition::kSlideLeft);
    handTransportToOnlineMgr();
}

// Picks the check by the kind of game, for callers that do not know which setup screen is behind
// them.
void MetaStateMgr::followSetupSession() {
    switch (UserData::get().gameKind) {
    case UserData::kKindBattleArena: checkArenaSession(); break;
    case UserData::kKindOnlineParty: checkPartySession(); break;
    default: {
        // A couch game has no peers: no data is pulled, and the launch flag alone starts the
        // loading, where online games also need OnlineMgr to report the match started.
        dispatchEvents();
        MetaMenu* couch = m_menus[kCouchGameSetupMenu];
        if (couch && couch->hasFlag(MetaMenu::kLaunchFlag)) goTo(LEVEL_LOADING, MenuTransition::kSlideLeft);
        break;
    }
    }
}

void MetaStateMgr::sessionLost() {
    showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
    if (isOnline()) closeOnlineSession(true);
    clearEventQueues();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

void MetaStateMgr::checkPartySession() {
    dispatchEvents();
    pullReceivedData();
    if (!m_comMgr || !m_comMgr->isConnected() || !m_comMgr->canPlayOnline() || !isPlayersDataOnline()) sessionLost();
    MetaMenu* setup = m_menus[kOnlineGameSetupMenu];
    // Both conditions are needed: the setup screen has raised its launch flag and the match start
    // has reached OnlineMgr. Until then each call looks again.
    if (setup && setup->hasFlag(MetaMenu::kLaunchFlag) && m_gameViewMgr->getEngine().getOnlineMgr().isMatchStarted())
        goTo(LEVEL_LOADING, MenuTransition::kSlideLeft);
}

// The same steps as checkPartySession, but the launch flag is read from the arena's setup screen.
void MetaStateMgr::checkArenaSession() {
    dispatchEvents();
    pullReceivedData();
    if (!m_comMgr || !m_comMgr->isConnected() || !m_comMgr->canPlayOnline() || !isPlayersDataOnline()) sessionLost();
    MetaMenu* setup = m_menus[kBattleArenaSetupMenu];
    if (setup && setup->hasFlag(MetaMenu::kLaunchFlag) && m_gameViewMgr->getEngine().getOnlineMgr().isMatchStarted())
        goTo(LEVEL_LOADING, MenuTransition::kSlideLeft);
}

void MetaStateMgr::quitSetup(uint32_t from) {
    // Read before the session is closed, because the destination below depends on how the player
    // came in.
    const bool online = isOnline();
    if (online) closeOnlineSession(true);
    clearEventQueues();
    setTransitionKind(MenuTransition::kSlideRight);
    // A party goes back to the lobby, where another room can be chosen; the arena, the couch and
    // an offline setup end on the main menu.
    setNextState(from == GAME_SETUP_BATTLE_ARENA ? MAIN_MENU_SCREEN : online ? LOBBY_SELECTION
                                                                             : MAIN_MENU_SCREEN);
    if (from == GAME_SETUP_COUCH) return;
    if (ComMgr* transport = m_gameViewMgr->getEngine().getOnlineMgr().getComMgr()) {
        // A pending invitation is withdrawn while the room still exists, before exitRoom leaves
        // it.
        if (transport->isMatchRequested()) transport->cancelPendingInvitation();
        transport->exitRoom();
    }
}


// --- The online states' rules ---

void MetaStateMgr::runOnlineRule(uint32_t state) {
    // At most one rule runs per call, and a state without a rule of its own is left alone.
    switch (state) {
    case CONNECTING_TO_SERVER: updateConnecting(); break;
    case LOBBY_SELECTION: updateLobby(); break;
    case SECRET_CODE_MENU: updateSecretCode(); break;
    case JOINING_ROOM: updateJoiningRoom(); break;
    case INITIALIZING_ROOM: updateInitializingRoom(); break;
    case JOINING_BATTLE_ARENA: updateArenaMatchmaking(); break;
    case GAME_SETUP_ONLINE: updateSetupOnline(); break;
    case GAME_SETUP_BATTLE_ARENA: updateSetupArena(); break;
    default: break;
    }
}

// --- Background and back ---

void MetaStateMgr::postApplicationStatus(uint32_t status) {
    // The status is 0 when the application goes to the background and 1 when it returns. The event
    // also carries the sender's local index and the game clock at that moment.
    if (EventMgr* events = EventMgr::getInstance()) {
        const uint16_t local = m_gameViewMgr->getEngine().getOnlineMgr().getLocalIndex();
        events->postEvent(ApplicationStatusEvent::make(local, m_gameClock, status));
    }
}

void MetaStateMgr::onPauseOnline() {
    MetaEngine& engine = m_gameViewMgr->getEngine();
    // Copied at the start, so the tests below all judge the state in which the player left,
    // whatever the calls in between change.
    const uint32_t state = m_currentState;
    if (UserData::get().gameKind == UserData::kKindBattleArena) {
        // An arena match does not wait: a player who leaves the screen leaves the match.
        const bool loadingOrMatching = state == LEVEL_LOADING || state == GAME_RESOURCES_LOADING ||
                                       state == CONNECTING_TO_SERVER || state == JOINING_BATTLE_ARENA ||
                                       state == GAME_SETUP_BATTLE_ARENA;
        if (loadingOrMatching || (isPlaying() && !engine.isGameOver())) {
            // The departure counts for the achievements from the arena's setup screen onwards,
            // through loading and play; leaving while still connecting or searching does not.
            if (state == LEVEL_LOADING || state == GAME_RESOURCES_LOADING || isPlaying() || state == GAME_SETUP_BATTLE_ARENA) {
                if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
            }
            Kesto::logMessage("[meta] gone to the background during an arena game: the player leaves it\n");
            leaveSessionAndUnload();
            goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
            showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
        }
    } else if (isPlaying()) {
        // Party, couch and solo games can wait, so they are paused by an event instead of being
        // ended.
        if (EventMgr* events = EventMgr::getInstance()) events->postEvent(PauseEvent::make(0, m_gameClock, 1, -1));
    }
    // Sent only if the transport is still in a room and the state is one with a heartbeat; outside
    // these no peer is waiting for news.
    if (isOnlineGameState()) postApplicationStatus(0);
}

void MetaStateMgr::onResume() {
    if (isOnlineGameState()) postApplicationStatus(1);
    // Runs in every state, online or not, because time passed while the application was away.
    m_networkClock->resync();
}
