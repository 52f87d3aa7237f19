/*
 * Runs the screen that follows a round. start() copies the outcome into m_results, which the
 * drawable, background and particles read through pointers, and enters step 0 of the podium.
 * Frames that are not frozen add to m_timeShown; advanceSequence() compares it with the times in
 * m_sequence and enterStep() performs each change once: 0 waits, 1 reveals the losers, 2 plays
 * their reactions, 3 reveals the winner, 4 plays the winner's reaction, 5 brings cards and
 * buttons. An answer then moves m_phase to the outro, and executeLeaving() hands over to the host.
 * The parts exist between load() and unload().
 */
#include "game/hud/WinScreenMenu.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/ui/Button.h"
#include "game/characters/CharacterUtils.h"
#include "game/hud/GameUIHost.h"
#include "game/hud/HudEngine.h"
#include "game/hud/WinScreenMenuCards.h"
#include "game/hud/WinScreenMenuDrawable.h"
#include "game/hud/WinScreenMenuDrawableBG.h"
#include "game/hud/WinScreenMenuWinnerParticlesView.h"
#include "game/menus/MenuInput.h"
#include "game/playerdata/UserData.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/MatchServices.h"

#include <algorithm>
#include <string>

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

constexpr int32_t kKindTutorial = 0, kKindParty = 1, kKindCouch = 2, kKindArena = 3;
constexpr int32_t kBotSlotState = 2;
// start() sets the podium phase; onConfirm() and onNextGame() move to the outro. Cancelling the
// question changes neither, as asking it leaves the phase alone.
constexpr int32_t kPhasePodium = 1, kPhaseOutro = 2;
constexpr int64_t kFadeInMs = 1000;

int32_t gameKind() { return MatchServices::get().getGameKind(); }
bool isArena() { return gameKind() == kKindArena; }

bool isUIRunning() {
    HudEngine* engine = HudEngine::getInstance();
    // Without an engine the UI counts as running; with one, any state other than 0 holds the
    // screen.
    return !engine || engine->getUIState() == 0;
}

void stopNowIf(GameElement* element) {
    if (element) element->stopNow();
}

// The count must not be 0. A random value of 13 over ten keys picks index 3, the fourth key.
const char* pickKey(const char* const* keys, size_t count, uint32_t random) { return keys[random % count]; }

} // namespace

WinScreenMenu::WinScreenMenu(ComMgr* transport) : m_transport(transport), m_scene(*this) {
    // The screen's own listener does nothing; it stays on the transport's list until the screen
    // is deleted.
    if (m_transport) m_transport->addListener(this);
    static const HashedName quitPopup("QuitPopup_set");
    // The popup lives as long as the screen, unlike the parts made in load(), so it is used
    // without null checks.
    m_quitPopup = std::make_unique<ConfirmationPopup>(this, quitPopup.value);
    m_quitPopup->stopNow();
    // The qualified call stops just the base menu; this class's own stopNow() would also stop the
    // scene and silence the fireworks.
    Menu::stopNow();
}

WinScreenMenu::~WinScreenMenu() {
    // Both lists hold a plain pointer to this screen, so it has to leave them before it is gone.
    stopListening();
    if (m_transport) m_transport->removeListener(this);
}

void WinScreenMenu::stopListening() {
    // The flag makes repeated calls harmless: stop() and the destructor may both come here.
    if (!m_listening) return;
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    m_listening = false;
}

MyButton* WinScreenMenu::getHomeButton() const { return m_drawable ? m_drawable->getHomeButton() : nullptr; }
MyButton* WinScreenMenu::getGoButton() const { return m_drawable ? m_drawable->getGoButton() : nullptr; }
bool WinScreenMenu::areButtonsShown() const { return m_drawable && m_drawable->buttonsShown; }

// --- Life cycle --------------------------------------------------------------------------------

void WinScreenMenu::load() {
    if (m_loaded) return;
    m_loaded = true;
    Menu::load();
    // The parts get the address of m_results, not a copy, so what start() captures later reaches
    // them without a reload.
    m_drawable = std::make_unique<WinScreenMenuDrawable>(this, &m_results);
    m_drawable->load();
    m_background = std::make_unique<WinScreenMenuDrawableBG>(&m_results);
    m_background->load();
    m_quitPopup->load();
    m_scene.refreshCharacters();
    m_menuBackground = GameUIHost::get().getMenuBackground();
    m_particles = std::make_unique<WinScreenMenuWinnerParticlesView>(&m_results);
    m_particles->load();
    static const HashedName backdrop("winnerBG_set"), marker("WINSCREEN_imhere");
    m_backdrop.reset(createDrawableView(backdrop.value, nullptr));
    if (m_backdrop) m_backdrop->load();
    m_marker.reset(createDrawableView(marker.value, nullptr));
    if (m_marker) m_marker->load();
    // The buttons the screen's navigator drives, by the game kind.
    ButtonsNavigator* navigator = getNavigator();
    // The buttons belong to the drawable, so they can be looked up only after it has been created
    // above.
    MyButton* home = getHomeButton();
    MyButton* go = getGoButton();
    if (isArena()) {
        // In the arena the home button is left out of navigation; Go is the one button a
        // controller can reach there.
        if (go && m_results.showGo) navigator->addButton(go);
        return;
    }
    if (home) navigator->addButton(home);
    if (go && m_results.showGo) {
        navigator->addButton(go);
        if (home) navigator->addLinkPair(home, NavRight, go);
    }
}

void WinScreenMenu::unload() {
    if (!m_loaded) return;
    m_loaded = false;
    for (GameElement* part : {static_cast<GameElement*>(m_particles.get()), m_backdrop.get(), m_marker.get()}) {
        if (!part) continue;
        part->stopNow();
        part->unload();
    }
    m_particles.reset();
    m_backdrop.reset();
    m_marker.reset();
    m_quitPopup->unload();
    m_scene.stop();
    getNavigator()->setFocus(nullptr);
    // The loop walks a copy because removeButton() changes the navigator's own list. This comes
    // before the drawable is destroyed, so that the navigator keeps no pointer to its buttons.
    for (Button* button : std::vector<Button*>(getNavigator()->getButtons())) getNavigator()->removeButton(button);
    if (m_drawable) m_drawable->unload();
    if (m_background) m_background->unload();
    m_drawable.reset();
    m_background.reset();
    // The menu background came from the host and is merely forgotten here, not unloaded or
    // deleted.
    m_menuBackground = nullptr;
    Menu::unload();
}

void WinScreenMenu::start() {
    Menu::start();
    // The capture comes before everything that reads the results: the characters, the caption, the
    // jingle and the podium's layout.
    captureResults();
    m_scene.refreshCharacters();
    m_quitPopup->stopNow();
    m_quitPopup->setDescriptionForGameKind(gameKind());
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->stopPowerLoops();
    m_leaveRequested = false;
    m_goToMenus = false;
    m_running = true;
    m_outroTimer = -1;
    m_phase = kPhasePodium;
    // The clock goes back to 0 before enterStep(), which stamps the step with it; a leftover time
    // would make the first step's age negative.
    m_timeShown = 0;
    enterStep(0);
    // A frame of 0 ms brings the parts up to date without moving the clock.
    execute(0);
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removing first keeps the screen from being on the input list twice when it is started
        // again without a stop.
        input->removeListener(this);
        input->addListener(this);
        m_listening = true;
    }
    if (isArena()) {
        // Each arena start asks for both boards again and clears the flag, so that
        // executeLeaderboards() submits once for this round.
        m_leaderboardsDone = false;
        if (PlayersDataMgr* players = PlayersDataMgr::getSingleton()) {
            players->requestLeaderboardScores(kWeeklyBoard);
            players->requestLeaderboardScores(kAllTimeBoard);
        }
    }
}

void WinScreenMenu::stop() {
    stopListening();
    m_running = false;
    stopNowIf(m_particles.get());
    stopNowIf(m_backdrop.get());
    stopNowIf(m_marker.get());
    m_scene.stop();
    if (m_drawable) m_drawable->stop();
    if (m_background) m_background->stop();
    Menu::stop();
}

void WinScreenMenu::stopNow() {
    // The ordinary stop comes first, then the drawable and background are cut off without their
    // closing. The podium fireworks are silenced here and not in stop().
    stop();
    stopNowIf(m_drawable.get());
    stopNowIf(m_background.get());
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->stopPodiumFireworks();
}

// --- The round's snapshot ----------------------------------------------------------------------

void WinScreenMenu::captureSlots(bool tutorial) {
    const PlayerSlots& slots = PlayerSlots::get();
    for (int32_t i = 0; i < m_results.playerCount; ++i) {
        const auto s = static_cast<size_t>(i);
        // The tutorial takes nothing from the slots: each place gets an empty name, the default
        // costume and one win, which together with firstTo = 1 in captureResults() reads as a
        // finished match.
        if (tutorial) {
            m_results.names[s].clear();
            m_results.slotStates[s] = 0;
            m_results.costumes[s].resetToDefault();
            m_results.roundWins[s] = 1;
            continue;
        }
        m_results.names[s] = slots[i].name;
        m_results.slotStates[s] = slots[i].connectionState;
        m_results.costumes[s] = slots[i].costume;
        m_results.roundWins[s] = slots[i].roundsWon;
    }
}

void WinScreenMenu::captureResults() {
    const PlayerSlots& slots = PlayerSlots::get();
    // At least one player is assumed, so lastIndex is 0 or more even when no slot is taken.
    m_results.playerCount = std::clamp(slots.countPlayers(), 1, WinScreenResults::kSlots);
    m_results.lastIndex = m_results.playerCount - 1;
    const int32_t winner = slots.getRoundWinner();
    // -1 is a valid answer and means a draw. Other values outside the players become -1 too,
    // because the winner is later used as an index: with 3 players, 0 to 2 pass and 3 does not.
    if (winner < -1 || winner >= m_results.playerCount) {
        printText("[hud] the round's winner %d is not one of the %d players; the win screen shows no winner\n", winner,
                  m_results.playerCount);
        m_results.winner = -1;
    } else {
        m_results.winner = winner;
    }
    m_results.snow = isSnowEffectOn();
    const int32_t kind = gameKind();
    HudEngine* engine = HudEngine::getInstance();
    const int32_t firstTo = UserData::get().currentSetup.rules.firstTo;
    if (kind == kKindParty || kind == kKindCouch || kind == kKindArena) {
        const bool arena = kind == kKindArena;
        captureSlots(false);
        if (arena)
            for (int32_t i = 0; i < m_results.playerCount; ++i) m_results.rankings[static_cast<size_t>(i)] = slots[i].ranking;
        m_results.matchOver = GameMode::isLastStage();
        // 0 while the match goes on, 1 for a finished arena match and 2 for a finished party or
        // couch match. reactSlot() gives the cup for any value but 0.
        m_results.matchOverLevel = m_results.matchOver ? (arena ? 1 : 2) : 0;
        m_results.arena = arena;
        m_results.showMarker = true;
        m_results.showCards = true;
        // Go starts the next game, so outside the arena it is offered to the host or an offline
        // game, not to a guest.
        m_results.showGo = arena || !engine || engine->isHostOrOffline();
        m_results.showHome = !arena;
        m_results.confirmHome = true;
        m_results.firstTo = firstTo;
        if (firstTo < 1 || firstTo > WinScreenResults::kMaxFirstTo)
            printText("[hud] first to %d is outside 1 to %d; the cards show %d gems\n", firstTo,
                      WinScreenResults::kMaxFirstTo, m_results.gemCount());
    } else if (kind == kKindTutorial) {
        captureSlots(true);
        m_results.matchOverLevel = 2;
        m_results.arena = false;
        m_results.showMarker = false;
        m_results.showCards = false;
        m_results.showGo = false;
        m_results.showHome = true;
        m_results.confirmHome = false;
        m_results.matchOver = true;
        m_results.firstTo = 1;
    }
}

bool WinScreenMenu::isWinnerLocal() const { return m_results.hasWinner() && isLocalPlayerSlot(m_results.winner); }

bool WinScreenMenu::isWinnerTheLocalPlayer() const {
    HudEngine* engine = HudEngine::getInstance();
    // Compares with the engine's one local index, unlike isWinnerLocal(), which asks about the
    // slot. Without an engine slot 0 stands for the local player. The arena points depend on this
    // answer.
    return m_results.hasWinner() && m_results.winner == (engine ? engine->getLocalPlayerIndex() : 0);
}

// --- Frames --------------------------------------------------------------------------------------

void WinScreenMenu::executeLeaderboards() {
    if (!isArena() || m_leaderboardsDone) return;
    PlayersDataMgr* players = PlayersDataMgr::getSingleton();
    if (!players) return;
    auto fetched = [&] { return players->areLeaderboardScoresFetched(kWeeklyBoard) && players->areLeaderboardScoresFetched(kAllTimeBoard); };
    // Nothing is submitted until both boards have answered; until then each frame tries again.
    if (!fetched()) return;
    const int32_t points = isWinnerTheLocalPlayer() ? kWinnerPoints : kOtherPoints;
    if (!fetched()) return;
    for (const char* board : {kWeeklyBoard, kAllTimeBoard}) {
        // The new score is the old one plus this round's points: 500 becomes 500 + points, and a
        // negative result becomes just the points.
        const int64_t score = players->takeLeaderboardScoresResult(board);
        // A player without a score on the board starts from nothing.
        players->submitLeaderboardScore((score < 0 ? 0 : score) + points, board);
    }
    m_leaderboardsDone = true;
}

void WinScreenMenu::stopButtonsNow() {
    // Cuts the buttons off at once, for a pause or a question; closeButtons() below uses stop()
    // instead so that they can play their closing.
    stopNowIf(getHomeButton());
    stopNowIf(getGoButton());
    if (m_drawable) m_drawable->buttonsShown = false;
}

void WinScreenMenu::closeButtons() {
    if (MyButton* home = getHomeButton()) home->stop();
    if (MyButton* go = getGoButton()) go->stop();
    if (m_drawable) m_drawable->buttonsShown = false;
}

void WinScreenMenu::executeButtons() {
    if (!m_drawable) return;
    if (!isUIRunning()) {
        // The flag is cleared with the buttons, so the code below can start them again once the UI
        // runs.
        if (m_drawable->buttonsShown) stopButtonsNow();
        return;
    }
    // The buttons come back while the pacing element runs (at once in a layout without it).
    GameElement* controller = m_drawable->getButtonsController();
    if (controller && controller->isStopped()) return;
    // Before step 5 m_podiumDone is false, and in the outro the phase differs; both keep the
    // buttons from returning at the wrong time.
    if (m_drawable->buttonsShown || m_phase != kPhasePodium || !m_podiumDone) return;
    if (MyButton* home = getHomeButton(); home && m_results.showHome) home->start();
    if (MyButton* go = getGoButton(); go && m_results.showGo) go->start();
    m_drawable->buttonsShown = true;
}

Button* WinScreenMenu::watchedButton() const {
    // The button that the back input stands for. Either way the input leads to requestHome(), even
    // though the arena watches Go.
    return isArena() ? static_cast<Button*>(getGoButton()) : static_cast<Button*>(getHomeButton());
}

void WinScreenMenu::executeLeaving() {
    // Leaving after a confirmation waits until the outro has lasted longer than kHomeDelayMs. The
    // way to the menus has no such delay and is taken in the next frame that gets this far.
    if (m_leaveRequested && m_outroTimer > kHomeDelayMs) {
        if (MatchServices::get().getGameMode() == MatchServices::kModeLearn) GameUIHost::get().showLearnEndPopup();
        else GameUIHost::get().leaveGame();
    } else if (m_goToMenus) {
        GameUIHost::get().leaveGameToMenus();
    }
}

int32_t WinScreenMenu::execute(int64_t dt) {
    executeLeaderboards();
    m_quitPopup->execute(dt);
    // Frozen while the question waits for its answer; the answer's outro runs from the answer on,
    // while the popup plays its closing.
    if (!isArena() && !m_quitPopup->isStopped()) return -1;
    // Has to run before the pause check below, since hiding the buttons is its task exactly when
    // the UI is not running.
    executeButtons();
    if (!isUIRunning()) return -1;
    // The back input counts only while its button is enabled and the drawable runs, so it cannot
    // ask again once the screen is closing.
    if (Button* watched = watchedButton(); watched && watched->isEnabled() && m_drawable && !m_drawable->isStopped() &&
                                           MenuUtils::isBackInputReleased())
        requestHome();
    for (GameElement* part : {static_cast<GameElement*>(m_particles.get()), m_backdrop.get(), m_marker.get(),
                              static_cast<GameElement*>(m_background.get()), static_cast<GameElement*>(m_drawable.get())})
        if (part) part->execute(dt);
    if (m_phase == kPhasePodium) {
        advanceSequence();
        updateCamera();
    } else if (m_phase == kPhaseOutro) {
        m_outroTimer += dt;
    }
    executeLeaving();
    // The clock moves after the sequence has run, so a step is judged by the time at the start of
    // the frame. A frozen frame returns earlier and adds nothing, which holds the podium where it
    // was.
    m_timeShown += dt;
    Menu::execute(dt);
    return -1;
}

void WinScreenMenu::paint(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushState();
    if (m_menuBackground) {
        // Fades the background in over the first second: 250 ms gives an alpha of 0.25. It is put
        // back to 1 so that the parts drawn after it are opaque.
        graphic->setAlpha(std::clamp(float(m_timeShown) / float(kFadeInMs), 0.0f, 1.0f));
        m_menuBackground->paint(graphic);
        graphic->setAlpha(1.0f);
    }
    if (m_background) m_background->paint(graphic);
    if (m_backdrop && m_winnerPositionKnown) {
        // The inner state confines the shift to the backdrop; the particles and the drawable are
        // painted unshifted.
        graphic->pushState();
        graphic->translate(m_winnerPosition[0], m_winnerPosition[1], 0.0f);
        m_backdrop->paint(graphic);
        graphic->popState();
    }
    if (m_particles) m_particles->paint(graphic);
    if (m_drawable) m_drawable->paint(graphic);
    m_quitPopup->paint(graphic);
    graphic->popState();
}

// --- The podium sequence -------------------------------------------------------------------------

void WinScreenMenu::playResultJingle() {
    MusicManager* music = MusicManager::getInstance();
    if (!music) return;
    // A draw sounds like a loss. With a winner, the end of the match selects the bigger variant of
    // the win or lose jingle.
    if (!m_results.hasWinner()) music->playJingleLose(0);
    else if (isWinnerLocal()) m_results.matchOver ? music->playJingleSuperWin(0) : music->playJingleWin(0);
    else m_results.matchOver ? music->playJingleSuperLose(0) : music->playJingleLose(0);
}

void WinScreenMenu::chooseCaption(uint32_t random) {
    static const char* const draws[] = {"STR_BATTLE_LABELS_DRAW_01", "STR_BATTLE_LABELS_DRAW_02"};
    static const char* const wins[] = {"STR_BATTLE_LABELS_WIN_01", "STR_BATTLE_LABELS_WIN_02", "STR_BATTLE_LABELS_WIN_03",
                                       "STR_BATTLE_LABELS_WIN_04", "STR_BATTLE_LABELS_WIN_05", "STR_BATTLE_LABELS_WIN_06",
                                       "STR_BATTLE_LABELS_WIN_07", "STR_BATTLE_LABELS_WIN_08", "STR_BATTLE_LABELS_WIN_09",
                                       "STR_BATTLE_LABELS_WIN_10"};
    static const char* const losses[] = {"STR_BATTLE_LABELS_LOSE_01", "STR_BATTLE_LABELS_LOSE_02", "STR_BATTLE_LABELS_LOSE_03",
                                         "STR_BATTLE_LABELS_LOSE_04", "STR_BATTLE_LABELS_LOSE_05", "STR_BATTLE_LABELS_LOSE_06"};
    // The counts passed here must match the arrays above, as pickKey() cannot check them.
    if (!m_results.hasWinner()) m_captionKey = pickKey(draws, 2, random);
    else if (isWinnerLocal()) m_captionKey = pickKey(wins, 10, random);
    else m_captionKey = pickKey(losses, 6, random);
}

void WinScreenMenu::revealSlot(int32_t slot) {
    m_scene.reveal(slot);
    // The time of the reveal doubles as the mark that the slot is out; -1 means it is still to
    // come.
    m_sequence.revealTimes[static_cast<size_t>(slot)] = m_timeShown;
}

void WinScreenMenu::reactSlot(int32_t slot) {
    // The cup goes to the winner alone, and only when the match is over.
    const bool cup = slot == m_results.winner && m_results.matchOverLevel != 0 && m_results.hasWinner();
    m_scene.react(slot, cup);
    HudEngine* engine = HudEngine::getInstance();
    const int32_t local = engine ? engine->getLocalPlayerIndex() : 0;
    // The marker starts with the local player's reaction: in step 2 for a loser, in step 4 for the
    // winner.
    if (m_results.showMarker && slot == local && m_marker) m_marker->start();
}

void WinScreenMenu::enterStep(int32_t step) {
    m_sequence.step = step;
    // Stamped before the step's work, so that advanceSequence() measures the wait from here.
    m_sequence.stepTime = m_timeShown;
    LevelSFXMgr* sounds = LevelSFXMgr::getInstance();
    switch (step) {
    case 0: {
        // Holds executeButtons() and the focus for a newly connected controller back until step 5.
        m_podiumDone = false;
        const uint32_t random = static_cast<uint32_t>(m_random());
        chooseCaption(random);
        playResultJingle();
        m_sequence.nextReveal = -1;
        m_sequence.revealTimes.fill(-1);
        const Vector2 screen = DeviceMgr::getSingleton() ? DeviceMgr::getSingleton()->getLogicalSize() : Vector2(4.0f, 3.0f);
        // The layout needs the screen's shape: 1920 by 1080 gives about 1.78. Without a device or
        // with a height of 0 it falls back to 4:3. The second value is a random number from 0 to
        // 65535.
        m_scene.layOut(screen.y > 0.0f ? screen.x / screen.y : 4.0f / 3.0f, static_cast<int32_t>(m_random() & 0xffff));
        stopNowIf(m_marker.get());
        stopNowIf(m_particles.get());
        stopNowIf(m_backdrop.get());
        if (m_drawable) m_drawable->start();
        // The buttons come with the end of the podium.
        stopButtonsNow();
        if (m_results.matchOver && sounds) sounds->playPodiumFireworks(static_cast<uint32_t>(m_results.playerCount));
        if (m_background) m_background->start();
        // Each slot has its own winner background: a winner in slot 2 gives kBackgroundWinner + 2.
        // A draw or an unfinished match gets the neutral one.
        if (m_menuBackground)
            m_menuBackground->setState(m_results.matchOver && m_results.hasWinner() ? kBackgroundWinner + m_results.winner
                                                                                    : kBackgroundNeutral);
        break;
    }
    case 1:
        if (sounds) sounds->playPodiumAppear();
        // Due at once, so the first loser appears in the same frame as this step.
        m_sequence.nextReveal = m_timeShown;
        break;
    case 2:
        if (sounds) sounds->playPodiumGulpersLoser();
        for (int32_t i = 0; i < m_results.playerCount; ++i)
            if (i != m_results.winner) reactSlot(i);
        break;
    case 3:
        // Needs a valid winner, since the slot is an index; step 2 skips to step 5 on a draw.
        revealSlot(m_results.winner);
        if (m_backdrop) m_backdrop->start();
        if (m_results.matchOver && m_particles) m_particles->start();
        break;
    case 4:
        reactSlot(m_results.winner);
        if (sounds) sounds->playPodiumGulperWinner();
        break;
    case 5: {
        static const HashedName cardsDisplay("playercards_display");
        if (m_drawable) m_drawable->setStateByName(cardsDisplay.value);
        if (m_background) m_background->setStateByName(cardsDisplay.value);
        if (MyButton* home = getHomeButton(); home && m_results.showHome) home->start();
        if (MyButton* go = getGoButton(); go && m_results.showGo) go->start();
        if (m_drawable) {
            // Enables both buttons together; the calls below then take back the one that this
            // result does not show, so it cannot be pressed.
            m_drawable->setButtonsEnabled(true);
            m_drawable->buttonsShown = true;
        }
        if (MyButton* home = getHomeButton()) home->setEnabled(m_results.showHome);
        if (MyButton* go = getGoButton()) go->setEnabled(m_results.showGo);
        if (m_results.hasWinner() && sounds) sounds->playPodiumGem();
        m_podiumDone = true;
        // Comes after the buttons have started, because applyFocus() passes over a Go button that
        // is still stopped.
        applyFocus();
        if (m_results.arena) m_scene.showBadges();
        break;
    }
    default: break;
    }
}

void WinScreenMenu::advanceSequence() {
    const int64_t now = m_timeShown;
    const int64_t inStep = now - m_sequence.stepTime;
    switch (m_sequence.step) {
    case 0:
        // Repeated in every frame of step 0, so that none of the three effects shows before the
        // podium does.
        stopNowIf(m_marker.get());
        stopNowIf(m_particles.get());
        stopNowIf(m_backdrop.get());
        if (inStep < kFirstStepMs) break;
        enterStep(1);
        // The first block comes in with the step.
        [[fallthrough]];
    case 1: {
        if (m_sequence.nextReveal >= 0 && now >= m_sequence.nextReveal) {
            int32_t next = -1;
            for (int32_t i = 0; i < m_results.playerCount; ++i) {
                if (i == m_results.winner || m_sequence.revealTimes[static_cast<size_t>(i)] >= 0) continue;
                // The fewest round wins come first, and the strict comparison gives a tie to the
                // lower slot. With wins of 2, 0, 1, 0 and slot 0 the winner, the order is 1, 3, 2.
                if (next < 0 || m_results.roundWins[static_cast<size_t>(i)] < m_results.roundWins[static_cast<size_t>(next)])
                    next = i;
            }
            if (next >= 0) {
                revealSlot(next);
                // Counted from the planned time, not from now, so a late frame does not push the
                // following reveals back.
                m_sequence.nextReveal += kRevealGapMs;
            } else {
                m_sequence.nextReveal = -1;
            }
        }
        // Every loser must be out and have had time to settle. With the winner as the sole player
        // the loop checks nobody, and step 2 follows at once.
        bool settled = true;
        for (int32_t i = 0; i < m_results.playerCount; ++i) {
            if (i == m_results.winner) continue;
            const int64_t revealed = m_sequence.revealTimes[static_cast<size_t>(i)];
            settled = settled && revealed >= 0 && now - revealed >= kRevealSettleMs;
        }
        if (settled) enterStep(2);
        break;
    }
    case 2:
        // A draw jumps straight to the cards, as steps 3 and 4 have no slot to show.
        if (inStep >= kReactionMs) enterStep(m_results.hasWinner() ? 3 : 5);
        break;
    case 3:
        if (now - m_sequence.revealTimes[static_cast<size_t>(m_results.winner)] >= kRevealSettleMs) enterStep(4);
        break;
    case 4:
        if (inStep >= kReactionMs) enterStep(5);
        break;
    default: break;
    }
}

// --- Buttons and answers -------------------------------------------------------------------------

void WinScreenMenu::applyFocus() {
    ButtonsNavigator* navigator = getNavigator();
    // Without a connected controller nothing is highlighted. With one, a running Go button is
    // preferred to Home.
    if (!isAnyDeviceConnected()) {
        navigator->setFocus(nullptr);
        return;
    }
    MyButton* go = getGoButton();
    if (m_results.showGo && go && !go->isStopped()) navigator->setFocus(go);
    else navigator->setFocus(getHomeButton());
}

void WinScreenMenu::clearFocus() { getNavigator()->setFocus(nullptr); }

void WinScreenMenu::setArenaReward() {
    GameUIHost::get().setArenaReward(isWinnerTheLocalPlayer() ? kWinnerPoints : kOtherPoints);
}

void WinScreenMenu::requestHome() {
    // The buttons vanish before the question appears. Arena and tutorial skip the question and
    // confirm directly; if it is asked, onCancel() brings the buttons back.
    stopButtonsNow();
    if (isArena()) {
        onConfirm();
        clearFocus();
        setArenaReward();
        return;
    }
    if (m_results.confirmHome) m_quitPopup->start();
    else onConfirm();
    clearFocus();
}

void WinScreenMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    MyButton* home = getHomeButton();
    MyButton* go = getGoButton();
    if (home && button == home) {
        requestHome();
        // The drawable closes even while the question is open; onCancel() starts it again.
        m_drawable->setButtonsEnabled(false);
        m_drawable->stop();
        return;
    }
    if (!go || button != go) return;
    if (isArena()) {
        // No confirmation is asked and the outro is not entered; executeLeaving() acts on this
        // flag.
        m_goToMenus = true;
        m_drawable->setButtonsEnabled(false);
        m_drawable->stop();
        setArenaReward();
        return;
    }
    // A finished match makes Go begin a new one, with the round counter back at 1 before the start
    // is sent; otherwise the next round of the same match follows.
    const bool newMatch = m_results.matchOver;
    if (newMatch) PlayerSlots::get().roundCounter = 1;
    GameUIHost::get().sendGameStart(newMatch);
    m_drawable->setButtonsEnabled(false);
    m_drawable->stop();
    stopButtonsNow();
    clearFocus();
}

void WinScreenMenu::onConfirm() {
    m_leaveRequested = true;
    m_phase = kPhaseOutro;
    // The delay in executeLeaving() is counted from the answer, not from the moment the question
    // was asked.
    m_outroTimer = 0;
    closeButtons();
}

void WinScreenMenu::onCancel() {
    if (m_drawable) {
        // Restores the state of step 5 without replaying the podium: the phase is still the
        // podium's and the step has not moved.
        m_drawable->start();
        if (MenuUtils::MyTextLabel* caption = m_drawable->getRoundLabel()) caption->start();
        if (WinScreenMenuCards* cards = m_drawable->getCards(); cards && m_results.showCards) cards->start();
        if (MyButton* home = getHomeButton(); home && m_results.showHome) home->start();
        if (MyButton* go = getGoButton(); go && m_results.showGo) go->start();
        m_drawable->buttonsShown = true;
        m_drawable->setButtonsEnabled(true);
        if (MyButton* home = getHomeButton()) home->setEnabled(m_results.showHome);
        if (MyButton* go = getGoButton()) go->setEnabled(m_results.showGo);
    }
    applyFocus();
}

void WinScreenMenu::onNextGame() {
    // Plays the same outro as onConfirm() but without asking to leave, so the timer running out
    // does not call the host.
    m_phase = kPhaseOutro;
    m_outroTimer = 0;
    closeButtons();
}

void WinScreenMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (!connected) {
        // Losing one of several controllers keeps the focus; it goes when the last one is gone.
        if (!isAnyDeviceConnected()) clearFocus();
        return;
    }
    // An existing focus is left where it is, and before the cards are shown there is nothing to
    // focus; step 5 then does it.
    if (!getNavigator()->getFocus() && m_podiumDone) applyFocus();
}

void WinScreenMenu::onPlayerConnection(bool connected, int32_t slot, const char* name) {
    (void)name;
    // Only losses matter here: a player joining, an invalid slot or a screen that is not running
    // is ignored.
    if (!m_running || connected || !PlayerSlots::isSlot(slot)) return;
    HudEngine* engine = HudEngine::getInstance();
    const int32_t local = engine ? engine->getLocalPlayerIndex() : 0;
    // The local player's own character stays as it is when the connection drops.
    if (slot != local) m_scene.refold(slot);
}
