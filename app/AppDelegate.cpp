#include "app/AppDelegate.h"
#include "editor/BrovaEditor.h"

#include "engine/core/process/QuitRequest.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/input/InputMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/vulkan/PipelineDatabase.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/meta/MetaStateMgr.h"
#include "game/online/GameServices.h"
#include "game/online/NTPDateSynchronizer.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/NotificationsManager.h"
#include "game/playerdata/SaveGame.h"
#include "game/root/GAMEApplication.h"
#include "platform/AppleTimeMgr.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "platform/PlayerServicesSettings.h"
#include "platform/IPInputMgr.h"
#include "platform/TouchState.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

std::atomic<int> AppDelegate::s_quitRequests{0};

namespace {
void onTerminationSignal(int) { AppDelegate::requestQuit(); }
} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    if (!m_terminated) willTerminate();
    m_viewController.reset();
    if (m_sdlStarted) SDL_Quit();
}

void AppDelegate::requestQuit() { s_quitRequests.fetch_add(1); }

int AppDelegate::getQuitRequests() { return s_quitRequests.load(); }

void AppDelegate::installSignalHandlers() {
    Kesto::setQuitRequestSource(&s_quitRequests); // long data-file reads stop on a request
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Every request to end (interrupt, terminate, hang-up, quit) leaves through the termination
    // sequence, so the game is saved.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    // A reader that goes away (gulper --verbose | head) is a failed write, not the end.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool AppDelegate::didFinishLaunching(const ShellOptions& options) {
    m_options = options;
    m_scripted = !options.keys.empty();
    if (m_scripted) {
        std::string error;
        if (!m_keyScript.load(options.keys, error)) {
            std::fprintf(stderr, "gulper: %s\n", error.c_str());
            m_terminated = true; // nothing was started that termination would have to end
            return false;
        }
    }
    // The meta state keeps the game's level editor, which opens the levels the game plays.
    MetaEditor::setFactory(&BrovaEditor::create);
    // A request that arrived before launch (a signal during start-up) is kept: run() leaves at once.
    Kesto::setVerbose(options.verbose);
    if (options.verbose) Kesto::setLogConsole(stdout);
    if (options.validation) setenv("GULPER_VALIDATION", "1", 1);
    // A window's frames are only kept for the screenshot when one is asked for.
    if (!options.screenshot.empty()) Kesto::VKGraphicContext::get()->setFrameCapture(true);

    // Our own handlers end the loop through the termination sequence.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_sdlStarted = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;

    m_viewController = std::make_unique<GameViewController>(options);
    std::string error;
    if (!m_viewController->loadView(error)) {
        std::fprintf(stderr, "gulper: %s\n", error.c_str());
        m_terminated = true; // nothing was started that termination would have to end
        return false;
    }
    Kesto::GraphicFactory::create();
    // The time server and the reachability are settings of the documents folder.
    const Kesto::PlayerServicesSettings services = Kesto::PlayerServicesSettings::load(options.data);
    auto* timeSynchronizer = new NTPDateSynchronizer();
    timeSynchronizer->setServer(services.timeServerHost, services.timeServerPort);
    m_timeMgr = std::make_unique<Kesto::AppleTimeMgr>(timeSynchronizer, true);
    m_achievements = std::make_unique<AchievementManager>();
    m_playersData = std::make_unique<Kesto::GameCenterPlayersDataMgr>();
    m_playersData->setDocumentsFolder(options.data);
    m_playersData->init();
    m_playersData->setPresentingViewController(m_viewController.get());
    m_notifications = std::make_unique<NotificationsManager>();
    m_notifications->init(false);
    m_notifications->setStoreFolder(options.data);
    m_notifications->setPermissionAnswer(services.notificationsGranted);
    m_notifications->refresh();
    if (m_scripted) startSteppedClock();
    Kesto::logMessage("[app] launched %s\n", m_viewController->isHeadless() ? "headless" : "in a window");
    if (m_scripted)
        Kesto::logMessage("[app] key script %s: %zu key events\n", options.keys.c_str(), m_keyScript.getEvents().size());
    return true;
}

void AppDelegate::startSteppedClock() {
    // From the present date on, one refresh period a frame: the display link's sleep moves the
    // clock to the next refresh instead of waiting for it.
    using namespace std::chrono;
    using TimePoint = Kesto::DisplayLink::Clock::time_point;
    const auto date = duration_cast<TimePoint::duration>(system_clock::now().time_since_epoch());
    auto now = std::make_shared<TimePoint>(date);
    m_timeMgr->setTimeSource([now] { return duration_cast<microseconds>(now->time_since_epoch()).count(); });
    m_viewController->getDisplayLink()->setClock([now] { return *now; }, [now](TimePoint next) {
        if (next > *now) *now = next; });
}

void AppDelegate::pushScriptedKeys(uint64_t frame) {
    for (const KeyScript::Event& e : m_keyScript.takeFrame(static_cast<int64_t>(frame))) {
        SDL_Event event{};
        event.type = e.press ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = e.press ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(e.scancode);
        event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
        if (SDL_PushEvent(&event) < 0) {
            Kesto::printText("[app] key script, line %d: the key event could not be queued (%s)\n", e.line, SDL_GetError());
            continue;
        }
        Kesto::logMessage("[app] frame %llu: %s %s\n", static_cast<unsigned long long>(frame), e.press ? "press" : "release",
                          e.key.c_str());
    }
}

void AppDelegate::waitForLoadingJob() {
    const MetaStateMgr* meta = MetaStateMgr::getInstance();
    const int32_t job = meta ? meta->getAwaitedJob() : -1;
    if (job < 0) return;
    // A job that never ends (a fault) holds the run a minute at most.
    for (int waited = 0; waited < 60000 && !MetaStateMgr::isJobDone(job) && s_quitRequests.load() == 0; ++waited) SDL_Delay(1);
}

void AppDelegate::willResignActive() {
    if (!GameViewController::getApplication()) return;
    m_viewController->pause();
    GameViewController::getApplication()->pause();
}

void AppDelegate::didEnterBackground() {
    // Minimised after losing the focus is still the same stay in the background.
    if (m_inBackground) return;
    m_inBackground = true;
    if (NotificationsManager* notifications = NotificationsManager::getInstance()) notifications->onEnterBackground();
}

void AppDelegate::didBecomeActive() {
    m_inBackground = false;
    if (!GameViewController::getApplication()) return;
    m_viewController->resume();
    GameViewController::getApplication()->resume();
}

void AppDelegate::willTerminate() {
    if (m_terminated) return;
    m_terminated = true;
    Kesto::logMessage("[app] applicationWillTerminate\n");
    if (Kesto::PipelineDatabase* database = Kesto::PipelineDatabase::get())
        Kesto::PipelineDatabase::save(database, Kesto::PipelineDatabase::kSavedName);
    if (GAMEApplication* app = GameViewController::getApplication()) {
        Kesto::logMessage("[app] - application terminate\n");
        app->terminate();
    }
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    if (meta && meta->isSafeToSave()) {
        Kesto::logMessage("[app] - save game\n");
        SaveGame::get().saveAll(true);
    } else if (meta) {
        Kesto::logMessage("[app] - no save in meta state %d\n", meta->getMetaState());
    }
    if (OnlineMgr* online = OnlineMgr::getInstance()) {
        Kesto::logMessage("[app] - online close\n");
        online->closeSession();
    }
    // On the desktop the process ends here: take the engine down in order.
    if (GAMEApplication* app = GameViewController::getApplication()) {
        app->close();
        GameViewController::destroyApplication();
    }
    Kesto::VKGraphicContext::get()->shutdown();
}

void AppDelegate::touchesBegan(float x, float y) {
    Kesto::SharedTouchState& touch = Kesto::sharedTouch();
    Kesto::toLogicalTouch(x, y, touch.x, touch.y);
    touch.down = 1;
    touch.tapped = 1;
    m_lastTouchX = x;
    m_lastTouchY = y;
}

void AppDelegate::touchesMoved(float x, float y) {
    Kesto::SharedTouchState& touch = Kesto::sharedTouch();
    Kesto::toLogicalTouch(x, y, touch.x, touch.y);
    m_lastTouchX = x;
    m_lastTouchY = y;
}

void AppDelegate::touchesEnded(float x, float y) {
    touchesMoved(x, y);
    Kesto::sharedTouch().down = 0;
}

void AppDelegate::touchesCancelled(float previousX, float previousY) {
    // Converted like every other touch, so listeners see one coordinate system.
    int32_t x = 0, y = 0;
    Kesto::toLogicalTouch(previousX, previousY, x, y);
    if (Kesto::InputMgr* input = Kesto::InputMgr::getSingleton()) input->onTouchUp(x, y);
    Kesto::sharedTouch().down = 0;
    Kesto::sharedTouch().tapped = 0; // a cancelled touch is no tap
}

void AppDelegate::pumpEvents() {
    if (!m_sdlStarted) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (auto* input = dynamic_cast<Kesto::IPInputMgr*>(Kesto::InputMgr::getSingleton())) input->handleEvent(event);
        switch (event.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (Kesto::sharedTouch().down) touchesCancelled(m_lastTouchX, m_lastTouchY);
                willResignActive();
                // An unfocused window is in the background for the player: the reminders are set.
                didEnterBackground();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                didBecomeActive();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                didEnterBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
                willEnterForeground();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                onViewResized();
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) touchesBegan(float(event.button.x), float(event.button.y));
            break;
        case SDL_MOUSEMOTION:
            // The position follows the pointer with or without the button held (the debug UI hovers);
            // only a held button makes it a touch, and touch-move events come only while touching.
            touchesMoved(float(event.motion.x), float(event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) touchesEnded(float(event.button.x), float(event.button.y));
            break;
        default:
            break;
        }
    }
}

void AppDelegate::onViewResized() {
    SDL_Window* view = m_viewController->getView();
    if (!view) return;
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(view, &width, &height);
    Kesto::VKGraphicContext::get()->recreateSwapchainIfNeeded(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton()) device->setPhysicalSize(0, width, height);
    if (GAMEApplication* app = GameViewController::getApplication()) app->refreshResolution();
}

int AppDelegate::run() {
    using Clock = std::chrono::steady_clock;
    Kesto::DisplayLink* link = m_viewController->getDisplayLink();
    Clock::time_point firstTick;
    Clock::time_point lastTick;
    int status = 0;
    while (!m_quit && s_quitRequests.load() == 0) {
        if (m_scripted) pushScriptedKeys(m_ticks + 1);
        pumpEvents();
        if (m_quit || s_quitRequests.load() != 0) break;
        if (link->isPaused()) {
            SDL_Delay(10);
            continue;
        }
        link->waitForNextRefresh();
        if (m_scripted) waitForLoadingJob();
        m_viewController->renderLoop();
        // Due notifications at the first frame and once a minute; a permission answer.
        if (m_notifications) m_notifications->update();
        lastTick = Clock::now();
        if (m_ticks++ == 0) {
            // The first tick starts the engine: the beat (and the measured rate) starts after it.
            firstTick = lastTick;
            link->restartClock();
        }
        if (m_options.frames > 0 && static_cast<int64_t>(m_ticks) >= m_options.frames) break;
    }
    if (m_ticks > 1) {
        const double seconds = std::chrono::duration<double>(lastTick - firstTick).count();
        m_measuredFps = seconds > 0.0 ? static_cast<double>(m_ticks - 1) / seconds : 0.0;
    }
    if (!m_options.screenshot.empty() && !Kesto::VKGraphicContext::get()->saveScreenshot(m_options.screenshot.c_str())) {
        std::fprintf(stderr, "gulper: could not write the screenshot %s\n", m_options.screenshot.c_str());
        status = 1;
    }
    willTerminate();
    // The requests this run answered (and any that came during termination) are used up.
    s_quitRequests.store(0);
    Kesto::logMessage("[app] frames: %llu, %.1f frames per second\n", static_cast<unsigned long long>(m_ticks),
                      m_measuredFps);
    return status;
}
