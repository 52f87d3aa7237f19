#pragma once
// The whole program played from the keyboard: the real shell, application and meta state run on a
// stepped clock (16 ms a frame for the display link and the time manager, so nothing waits in real
// time and the seeds come out the same), and between frames a script pushes key presses into SDL's
// event queue according to the current meta state. It presses Enter on the title's press-to-play
// button once the title has been shown a little while, chooses card 1 of the save slots with Enter,
// leaves the first lesson through its pause menu, steers player 1 in the quick-play battle, and quits
// once the battle is over and the main menu is back. Header-only: the program's folders each build
// their own test program.

#include "support/GameEngineOf.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/characters/movement/Direction.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/hud/GameUI.h"
#include "game/hud/WinScreenMenu.h"
#include "game/meta/CouchGameSetupMenu.h"
#include "game/meta/GameViewMgr.h"
#include "game/widgets/MyButton.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/ControllerIcon.h"
#include "game/presentation/ImHereCpt.h"
#include "game/playerdata/UserData.h"
#include "game/rules/RulesQueries.h"
#include "game/root/GameEngine.h"
#include "platform/AppleTimeMgr.h"
#include "platform/shell/DisplayLink.h"
#include "tests/support/ScriptedPlayer.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace KestoTest {

// Where the test programs write their data: the build folder CTest names, else /tmp.
inline std::string binaryRoot() {
    const char* root = std::getenv("GULPER_BINARY_ROOT");
    return root ? root : "/tmp";
}

// The program's options for a headless run on the given documents folder.
inline ShellOptions headlessOptions(const std::string& folder) {
    ShellOptions o;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, o, error);
    o.data = folder;
    return o;
}

class PlayedRoad {
public:
    static constexpr int64_t kFrameUs = 16000;
    // 2026-03-02 10:00:00 UTC: every run starts from the same time.
    static constexpr int64_t kStartUs = 1772445600LL * 1000000LL;

    // One arrow key and what the character did after it.
    struct Steer {
        Direction key = NONE;
        Direction wished = NONE; // the key's direction once its controls asked for it (else the last asked)
        Direction motion = NONE; // its moving direction once it turned (NONE: it never did)
        Vector2i from, to;       // its tile when the key went down and when it had turned
    };

    struct Result {
        int status = -1;
        std::vector<std::string> states; // the meta states entered, from the log, in order
        std::vector<std::string> ends;   // the end-of-game lines of the log
        std::vector<Steer> steers;
        bool shotWritten = false;
        bool pausedByFocus = false;        // the battle paused after focus went and came back
        bool resumedByEscape = false;      // and ran again after Escape
        bool pausedByEscape = false;       // Escape then paused it
        bool resumedAgainByEscape = false; // and Escape resumed it
        int titlePresses = 0;              // Enter pressed on the title
        // The couch setup: the players' devices when the launch was asked for (none: never), and the
        // time from the start of its launch (the click on "BT Go") to the level's loading (-1: never).
        std::vector<int32_t> launchDevices;
        int64_t goToLoadingMs = -1;
        // The player marker's controller icon in the battle, once seen: its device code, whether its
        // layout is shown, and its player number (-1: never seen).
        int32_t markerIconKind = -1;
        bool markerIconDrawn = false;
        int32_t markerIconPlayer = -1;
        std::string log;
    };

    // What the script does besides its road; called between frames.
    std::function<void(MetaStateMgr&, uint64_t frame)> extra;
    // Quit at once when the battle has run this long (ms; 0: play it to the end).
    int64_t quitAfterBattleMs = 0;
    // Quit when the main menu comes back after a failed level load.
    bool quitOnMainMenuAfterLoading = false;
    // Move focus away and back in the battle.
    bool loseFocusInBattle = true;
    // Frames before the run gives up.
    uint64_t frameLimit = 20000;
    // The run's first time (microseconds since the epoch).
    int64_t startUs = kStartUs;
    // Frames the main menu stays after the battle before the run quits.
    uint64_t mainMenuFramesAfterBattle = 0;
    // When set: the frame presented this long (ms) into the battle's play state (or into shotState
    // when one is given) is written there as a PNG, and the run quits.
    std::string shotPath;
    int64_t shotAtMs = 5000;
    // When set (with shotPath): the shot is taken instead once this meta state has been shown for
    // shotAtMs, and the run quits.
    int32_t shotState = -1;
    // How long the title is shown before Enter is pressed on it.
    int64_t titlePressMs = 600;
    // The couch setup is left with Escape (and the run quits once the main menu is back) instead
    // of launched.
    bool leaveCouchSetup = false;

    Result play(ShellOptions options) {
        Result result;
        options.verbose = true;
        // Each run starts as a fresh process would: the process-wide save keeps nothing of an
        // earlier run in this process (a slot without files leaves the records as they are).
        SaveGame::get().resetAll();
        std::FILE* log = std::tmpfile();
        // The log (the console is the standard output) goes to the file for the run.
        std::fflush(stdout);
        const int savedOut = dup(1);
        dup2(fileno(log), 1);
        AppDelegate shell;
        shell.didFinishLaunching(options);
        if (!shotPath.empty()) Kesto::VKGraphicContext::get()->setFrameCapture(true);
        auto now = std::make_shared<int64_t>(startUs);
        shell.getTimeMgr()->setTimeSource([now] { return *now; });
        Kesto::DisplayLink* link = shell.getViewController()->getDisplayLink();
        uint64_t frame = 0;
        link->setClock([now] { return Kesto::DisplayLink::Clock::time_point(std::chrono::microseconds(*now)); },
                       [&, now](Kesto::DisplayLink::Clock::time_point) {
                           *now += kFrameUs;
                           betweenFrames(result, ++frame);
                       });
        result.status = shell.run();
        std::fflush(stdout);
        dup2(savedOut, 1);
        close(savedOut);
        std::fflush(log);
        std::rewind(log);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), log)) > 0) result.log.append(buffer, n);
        std::fclose(log);
        std::istringstream lines(result.log);
        for (std::string line; std::getline(lines, line);) {
            if (isStateName(line)) result.states.push_back(line);
            if (line.rfind("[game] end of game:", 0) == 0) result.ends.push_back(line);
        }
        return result;
    }

    static void pushKey(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        SDL_PushEvent(&event);
    }
    static void pushWindowEvent(uint8_t what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
    static void pushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    static SDL_Scancode scancodeOf(Direction d) {
        switch (d) {
        case LEFT: return SDL_SCANCODE_LEFT;
        case RIGHT: return SDL_SCANCODE_RIGHT;
        case UP: return SDL_SCANCODE_UP;
        default: return SDL_SCANCODE_DOWN;
        }
    }

private:
    static bool isStateName(const std::string& line) {
        if (line.empty()) return false;
        for (char c : line)
            if (!(c == '_' || c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
        return line.find('_') != std::string::npos || line == "EULA" || line == "TERMS" || line == "CREDITS" ||
               line == "OPTIONS" || line == "TUTORIAL" || line == "CONTROLS";
    }

    // The frames do not outrun the job thread: a loading state waits (a while at most) for its job.
    static void waitForJob(MetaStateMgr& meta) {
        int32_t job = -1;
        switch (meta.getCurrentState()) {
        case 1: job = MetaStateMgr::kJobLoadMusic; break;
        case 4: job = MetaStateMgr::kJobLoadResources; break;
        case 11: job = MetaStateMgr::kJobLoadLevel; break;
        case 12: job = MetaStateMgr::kJobInstantiateLevel; break;
        default: return;
        }
        for (int wait = 0; wait < 20000 && !MetaStateMgr::isJobDone(job); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void tap(SDL_Scancode key) {
        pushKey(key, true);
        m_release = key;
    }

    void betweenFrames(Result& result, uint64_t frame) {
        if (m_release != SDL_SCANCODE_UNKNOWN) {
            pushKey(m_release, false);
            m_release = SDL_SCANCODE_UNKNOWN;
            return;
        }
        MetaStateMgr* meta = MetaStateMgr::getInstance();
        if (frame > frameLimit) {
            if (!m_quitPushed) pushQuit();
            m_quitPushed = true;
            return;
        }
        if (!meta || m_quitPushed) return;
        waitForJob(*meta);
        if (extra) extra(*meta, frame);
        const uint32_t state = meta->getCurrentState();
        if (shotState >= 0 && !shotPath.empty()) {
            if (state == static_cast<uint32_t>(shotState) && meta->getTimeInState() >= shotAtMs) {
                result.shotWritten = Kesto::VKGraphicContext::get()->saveScreenshot(shotPath.c_str());
                pushQuit();
                m_quitPushed = true;
                return;
            }
        }
        // The title waits for its press; Enter again after a while should one not land.
        if (state == MetaStateMgr::TITLE_SCREEN && shotState != MetaStateMgr::TITLE_SCREEN &&
            meta->getTimeInState() >= titlePressMs && frame >= m_nextTitlePress) {
            m_nextTitlePress = frame + 60;
            ++result.titlePresses;
            tap(SDL_SCANCODE_RETURN);
            return;
        }
        // The save slots: Enter on card 1, which has the keyboard's focus.
        if (state == MetaStateMgr::SAVESLOTS_SCREEN && shotState != MetaStateMgr::SAVESLOTS_SCREEN) {
            if (frame % 20 == 0) tap(SDL_SCANCODE_RETURN);
            return;
        }
        if (state == MetaStateMgr::GAME_SETUP_COUCH && m_launchFrame == 0)
            if (const CouchGameSetupMenu* couch = meta->getCouchGameSetupMenu(); couch && couch->isLaunching())
                m_launchFrame = frame;
        if (state == MetaStateMgr::GAME_SETUP_COUCH && shotState != MetaStateMgr::GAME_SETUP_COUCH) {
            couchSetup(result, *meta, frame);
            return;
        }
        if (state == MetaStateMgr::LEVEL_LOADING && m_readLaunch) {
            m_readLaunch = false;
            if (BrovaInputMapper* mapper = BrovaInputMapper::getInstance())
                for (int32_t p = 1; p <= 4; ++p) result.launchDevices.push_back(static_cast<int32_t>(mapper->getPlayerDevice(p)));
        }
        if (state == MetaStateMgr::LEVEL_LOADING && m_launchFrame > 0 && result.goToLoadingMs < 0) {
            result.goToLoadingMs = static_cast<int64_t>(frame - m_launchFrame) * (kFrameUs / 1000);
            m_goFrame = 0;
        }
        if (state == MetaStateMgr::MAIN_MENU_SCREEN && m_leftCouch) {
            pushQuit();
            m_quitPushed = true;
            return;
        }
        if (state == MetaStateMgr::LEVEL_LOADING && UserData::get().gameKind != UserData::kKindTutorial) m_loadingSeen = true;
        if (state == MetaStateMgr::PLAYING_SOLO) {
            GameEngine& engine = KestoTest::gameEngineOf(meta->getGameViewMgr());
            if (UserData::get().gameKind == UserData::kKindTutorial) {
                leaveLesson(engine, frame);
            } else if (!shotPath.empty() && shotState < 0 && meta->getTimeInState() >= shotAtMs) {
                result.shotWritten = Kesto::VKGraphicContext::get()->saveScreenshot(shotPath.c_str());
                pushQuit();
                m_quitPushed = true;
            } else {
                playBattle(result, *meta, engine, frame);
            }
            return;
        }
        if (state == MetaStateMgr::MAIN_MENU_SCREEN && (m_battleOver || (quitOnMainMenuAfterLoading && m_loadingSeen))) {
            if (m_battleOver && m_mainMenuFrames++ < mainMenuFramesAfterBattle) return;
            pushQuit();
            m_quitPushed = true;
        }
    }

    // The couch setup, once shown a while: the space bar when player 1 has no device yet (the
    // keyboard joins), then Enter on the focused "BT Go" (or Escape to leave).
    void couchSetup(Result& result, MetaStateMgr& meta, uint64_t frame) {
        if (meta.getTimeInState() < 300 || frame < m_nextSetupPress) return;
        if (m_goFrame > 0 && frame < m_goFrame + 120) return;
        m_nextSetupPress = frame + 30;
        BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
        if (leaveCouchSetup) {
            m_leftCouch = true;
            tap(SDL_SCANCODE_ESCAPE);
            return;
        }
        if (mapper && mapper->getPlayerDevice(1) == PlayerDeviceKind::NONE) {
            tap(SDL_SCANCODE_SPACE);
            return;
        }
        tap(SDL_SCANCODE_RETURN);
        m_goFrame = frame;
        // Read once the launch has filled the places (the press lands in the next frames).
        result.launchDevices.clear();
        m_readLaunch = true;
    }

    static void readMarkerIcon(Result& result, GameEngine& engine) {
        engine.getEntityWorld().getEntityMgr().forEachEntity([&result](Kesto::Entity* entity) {
            const ImHereCpt* marker = entity ? entity->getComponent<ImHereCpt>() : nullptr;
            const ControllerIcon* icon = marker ? marker->getIcon() : nullptr;
            if (!icon || result.markerIconKind >= 0) return;
            result.markerIconKind = icon->getControllerKind();
            result.markerIconDrawn = icon->getShownElement() != nullptr && icon->getDeviceBundle() != nullptr;
            result.markerIconPlayer = icon->getPlayerNumber();
        });
    }

    // Escape opens the lesson's pause menu (its focus on resume); Left goes to its quit button,
    // Enter asks the question (its focus on no), Left goes to yes and Enter leaves the lessons. Should
    // the game be running again, the walk starts over with Escape.
    void leaveLesson(GameEngine& engine, uint64_t frame) {
        if (frame % 30 != 0) return;
        static constexpr SDL_Scancode kWalk[] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN, SDL_SCANCODE_LEFT,
                                                 SDL_SCANCODE_RETURN};
        if (engine.getUIState() == GameEngine::kUIRunning) {
            m_lessonStep = 0;
            tap(SDL_SCANCODE_ESCAPE);
            return;
        }
        tap(kWalk[m_lessonStep % 4]);
        ++m_lessonStep;
    }

    void playBattle(Result& result, MetaStateMgr& meta, GameEngine& engine, uint64_t frame) {
        (void)frame;
        m_battleOver = true; // the main menu that follows ends the run
        if (leaveWinScreen(engine)) return;
        if (!engine.isGameStarted()) return;
        m_battleMs += kFrameUs / 1000;
        if (quitAfterBattleMs > 0 && m_battleMs >= quitAfterBattleMs) {
            pushQuit();
            m_quitPushed = true;
            return;
        }
        if (result.markerIconKind < 0) readMarkerIcon(result, engine);
        Kesto::Entity* player = findGulperOfPlayer(0);
        if (m_steering < 4 && player) {
            steer(result, *player);
            return;
        }
        if (!loseFocusInBattle || m_focusStep > 5) return;
        switch (m_focusStep) {
        case 0: // focus goes and comes back between two frames
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            m_focusStep = 1;
            m_focusFrames = 0;
            break;
        case 1: // the posted pause is applied by the next game frames, and stays
            if (++m_focusFrames < 30) break;
            result.pausedByFocus = engine.getUIState() != GameEngine::kUIRunning;
            tap(SDL_SCANCODE_ESCAPE);
            m_focusStep = 2;
            m_focusFrames = 0;
            break;
        case 2:
            if (++m_focusFrames < 10) break;
            result.resumedByEscape = engine.getUIState() == GameEngine::kUIRunning;
            // Then Escape pauses through the pause menu, and Escape resumes.
            tap(SDL_SCANCODE_ESCAPE);
            m_focusStep = 3;
            m_focusFrames = 0;
            break;
        case 3:
            if (++m_focusFrames < 20) break;
            result.pausedByEscape = engine.getUIState() != GameEngine::kUIRunning;
            tap(SDL_SCANCODE_ESCAPE);
            m_focusStep = 5;
            m_focusFrames = 0;
            break;
        case 5:
            if (++m_focusFrames < 10) break;
            result.resumedAgainByEscape = engine.getUIState() == GameEngine::kUIRunning;
            m_focusStep = 6;
            break;
        default: break;
        }
        (void)meta;
    }

    // The win screen, a key a second: Escape asks whether to leave, Left moves from the focused
    // "BT No" to "BT Yes", Enter answers. Should the game not be left a while after the answer, the
    // walk starts over. True while the win screen runs.
    bool leaveWinScreen(GameEngine& engine) {
        WinScreenMenu* screen = engine.getGameUI() ? engine.getGameUI()->getWinScreenMenu() : nullptr;
        if (!screen || screen->isStopped()) return false;
        if (++m_winScreenFrames % 60 != 0 || screen->isLeaveRequested()) return true;
        static constexpr SDL_Scancode kWalk[] = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN};
        if (m_winStep < 3) tap(kWalk[m_winStep]);
        if (++m_winStep > 8) m_winStep = 0;
        return true;
    }

    // Four arrow keys, each to a free way that differs from where the character moves: the key goes
    // down, then the character's moving direction and tile are read until it has turned.
    void steer(Result& result, Kesto::Entity& player) {
        const DirectionCpt* direction = player.getComponent<DirectionCpt>();
        if (!direction) return;
        const Direction moving = vectorToDirection(direction->motion);
        if (m_waitFrames >= 0) {
            Steer& last = result.steers.back();
            ++m_waitFrames;
            if (last.wished != last.key) last.wished = vectorToDirection(direction->wishedDirection);
            if (moving == last.key || m_waitFrames > 90) {
                last.motion = moving;
                last.to = ScriptedPlayer::tileOf(player);
                if (moving == last.key && last.to == last.from && m_waitFrames <= 90) return; // until it leaves its tile
                m_waitFrames = -1;
                ++m_steering;
            }
            return;
        }
        const Vector2i from = ScriptedPlayer::decisionTile(player);
        for (const auto& [d, next] : ScriptedPlayer::moves(from)) {
            (void)next;
            if (d == moving || d == m_lastKey) continue;
            Steer s;
            s.key = d;
            s.from = ScriptedPlayer::tileOf(player);
            result.steers.push_back(s);
            m_lastKey = d;
            m_waitFrames = 0;
            tap(scancodeOf(d));
            return;
        }
    }

    SDL_Scancode m_release = SDL_SCANCODE_UNKNOWN;
    uint64_t m_nextTitlePress = 0;
    bool m_quitPushed = false;
    bool m_battleOver = false;
    bool m_loadingSeen = false;
    int64_t m_battleMs = 0;
    int m_lessonStep = 0;
    int64_t m_winScreenFrames = 0;
    int m_winStep = 0;
    int32_t m_steering = 0;
    int32_t m_waitFrames = -1;
    Direction m_lastKey = NONE;
    int32_t m_focusStep = 0;
    int32_t m_focusFrames = 0;
    uint64_t m_mainMenuFrames = 0;
    uint64_t m_nextSetupPress = 0;
    uint64_t m_goFrame = 0;
    uint64_t m_launchFrame = 0;
    bool m_leftCouch = false;
    bool m_readLaunch = false;
};

} // namespace KestoTest
