/*
 * Sets up, runs and shuts down the game around the engine's IPApplication. The constructor
 * prepares the class set, the frame counter and the sprite batcher; init then runs its numbered
 * steps, and update handles the shortcut keys before passing the frame to the engine. close gives
 * back what init obtained from the start-up services, and the destructor withdraws the global
 * registrations that point at this application's objects. The frame counter and the input mapper
 * are file-level state, so the accessors return null outside the application's lifetime.
 */
#include "game/root/GAMEApplication.h"

#include "engine/audio/SoundClassesSet.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/learn/LearnRules.h"
#include "game/rules/events/EventMgr.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/services/Manager.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMapper.h"
#include "engine/input/InputMgr.h"
#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"
#include "engine/debugui/EntityDebugger.h"
#include "engine/ecs/DebugEntitySystem.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/reflection/Reflective.h"
#include "engine/resources/LoadingThread.h"
#include "engine/text/TextView.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/ReleasedGameState.h"
#include "game/online/ProtoGameCenterState.h"
#include "game/presentation/CubeSkin.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/world/FpsCounter.h"
#include "game/world/GameParams.h"
#include "game/world/MyColor.h"
#include "game/root/GameStartupServices.h"
#include "game/sound/GameSoundServices.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "game/world/Tilesets.h"

#include <cstdlib>
#include <cstring>

using namespace Kesto;

namespace {

// The application's frame counter and input mapper: process-wide by nature, like the one
// application that makes them at its start and drops them at its end (games of their own have
// neither: they count no frames and read no devices).
FpsCounter* s_fpsCounter = nullptr;
std::unique_ptr<InputMapper> s_inputMapper;

// Falls back to 0 without a time manager, so the constructor can read it for the frame counter and
// the random seed in either case.
int64_t nowMs() {
    TimeMgr* time = TimeMgr::getSingleton();
    return time ? time->getTimeMs() : 0;
}

void step(int32_t number, const char* name) { logMessage("[game] init %d: %s\n", number, name); }

} // namespace

// The application's sprite batcher: made before any graphic exists, it is given the current
// graphic to wrap at start-up.
class GameSpriteBatcher : public VertexBufferSpritesGraphic {
public:
    static constexpr int32_t kCapacity = 10000;
    GameSpriteBatcher() : VertexBufferSpritesGraphic(nullptr, kCapacity) {}
    // The batcher is constructed around a null graphic, so a target has to be set here before
    // sprites go through it.
    void wrap(Graphic* graphic) { m_wrapped = graphic; }
};

// Keeps the height at 1080 and derives the width from the screen's aspect ratio, cut to a whole
// number: 3000 by 2000 pixels give 1.5 * 1080 = 1620. A height of 0 or less would spoil the
// division and yields 1920 instead.
void logicalDesignSize(int32_t pixelWidth, int32_t pixelHeight, int32_t& width, int32_t& height) {
    height = 1080;
    width = pixelHeight > 0
                ? static_cast<int32_t>(static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight) * 1080.0f)
                : 1920;
}

ClassesSet& gameClassesSet() { return ClassesSet::staticDefault(); }

GAMEApplication::GAMEApplication() : IPApplication(true), m_textViews(std::make_unique<TextViewRegistry>()) {
    // The game's class set, with the sound classes as its child, becomes the default set. The
    // child is appended once per process, however many applications are built.
    static const bool s_soundChildAdded = [] {
        gameClassesSet().addChild(&getSoundClassesSet());
        return true;
    }();
    (void)s_soundChildAdded;
    MyColor::registerClass(gameClassesSet());
    ClassesSet::setDefault(&gameClassesSet());
    s_fpsCounter = new FpsCounter(nowMs());
    setFrameTimeBounds(16, 32);
    m_spriteBatcher = std::make_unique<GameSpriteBatcher>();
    // Paint scopes batch their sprites through it.
    ScopedGraphicRedirect::setBatchingGraphic(m_spriteBatcher.get(), [](Graphic* batcher, Graphic* output) {
        // The cast holds because the graphic registered in this same call is the GameSpriteBatcher
        // made above.
        static_cast<GameSpriteBatcher*>(batcher)->wrap(output);
    });
    ScopedGraphicRedirect::setBatchingEnabled(true);
    std::srand(static_cast<unsigned>(nowMs()));
}

// Global hooks are withdrawn only where they still point at what this application installed, so a
// replacement set by someone else stays in place.
GAMEApplication::~GAMEApplication() {
    if (&BattleMode::get() == &BattleRules::instance()) BattleMode::install(nullptr);
    if (&LearnMode::get() == &LearnRules::instance()) LearnMode::install(nullptr);
    if (PlayersDataMgr* players = PlayersDataMgr::getSingleton()) {
        players->removeDataListener(this);
        // Mirrors init, which adds the players-data manager to the updated managers only if it is
        // a Manager as well.
        if (auto* updated = dynamic_cast<Manager*>(players)) removeManager(updated);
    }
    // The graphic and the paint scopes hold plain pointers to the batcher. They are cleared here
    // because the batcher, a member, is destroyed right after this body.
    if (Graphic* current = Graphic::getCurrent(); current && current->getSpriteBatcher() == m_spriteBatcher.get()) {
        Graphic::setSpriteBatcher(current, nullptr);
    }
    if (ScopedGraphicRedirect::getBatchingGraphic() == m_spriteBatcher.get()) {
        ScopedGraphicRedirect::setBatchingGraphic(nullptr, nullptr);
        ScopedGraphicRedirect::setBatchingEnabled(false);
    }
    delete s_fpsCounter;
    s_fpsCounter = nullptr;
    s_inputMapper.reset();
    m_soundServices.reset();
    m_loadingThread.reset();
}

FpsCounter* GAMEApplication::getFpsCounter() { return s_fpsCounter; }

InputMapper* GAMEApplication::getInputMapper() { return s_inputMapper.get(); }

Graphic* GAMEApplication::getSpriteBatcher() const { return m_spriteBatcher.get(); }

// The numbers only label the log, but the order counts: the graphics settings go in before the
// engine's own init, the loading thread exists before work is dispatched to it, and the event
// manager exists before its services are set.
void GAMEApplication::init() {
    GameStartupServices& services = GameStartupServices::get();
    // The configuration is read before anything else of the game; the meta state turns the dev
    // menu and the debug tools on from it.
    if (!getConfig().load()) logMessage("[game] no configuration file; the defaults are used\n");

    step(1, "graphics settings");
    services.configureGraphics();
    step(2, "platform");
    IPApplication::init();
    step(3, "game resource manager");
    services.addGameResourceManager();
    step(4, "profiler window hidden");
    m_profilerShown = false;
    step(5, "profiler");
    services.startProfiler();
    step(6, "profiler shortcuts F9, F8, F11");
    step(7, "loading thread");
    // A thread is made only if none exists, so m_loadingThread stays empty, and the destructor
    // frees nothing, when another owner already runs one.
    if (!LoadingThread::getInstance()) m_loadingThread = std::make_unique<LoadingThread>(-1, 0, 3, true);
    services.dispatchToLoadingThread();
    step(8, "game fonts");
    services.registerGameFonts();
    step(9, "event types and user data");
    services.registerEventTypes();
    // The instance is dereferenced just below without a test, so one has to exist by then.
    if (!EventMgr::getInstance()) m_eventMgr = std::make_unique<EventMgr>();
    // The network events keep the player slots and reach the game mode.
    EventMgr::getInstance()->setServices(&MatchEventServices::get());
    // The battle and tutorial rules answer the game mode's questions.
    BattleMode::install(&BattleRules::instance());
    LearnMode::install(&LearnRules::instance());
    services.loadUserData();
    step(10, "level game data");
    Global_GD::get().load();
    CubeSkin::initRemapTables();
    GameStartupServices::checkWallFiles();
    step(11, "save game listener");
    services.registerPlayersDataListener();
    services.loadSkinCatalogue();
    step(12, "parameter files");
    loadBrovaGlobalParams();
    loadLearnConfig();
    loadBattleConfig();
    loadVersusParams();
    step(13, "audio switches");
    // Category 1 follows the music switch and category 2 the effects switch; a disabled one is
    // silenced by volume 0.
    services.setCategoryVolume(1, services.isMusicDisabled() ? 0.0f : 1.0f);
    services.setCategoryVolume(2, services.isSFXDisabled() ? 0.0f : 1.0f);
    // The meta state owns the level sounds and the music and loads their banks on its job thread;
    // the rules' sound hooks find them through their instances.
    m_soundServices = std::make_unique<GameSoundServices>();
    // Paired with the uninstall in close.
    m_soundServices->install();
    step(14, "sprite batcher");
    if (Graphic* current = Graphic::getCurrent()) {
        // The batcher gets its target before the graphic is told to use it; the other way round,
        // it could be reached while still wrapping null.
        m_spriteBatcher->wrap(current);
        Graphic::setSpriteBatcher(current, m_spriteBatcher.get());
    }
    step(15, "basic shader programs");
    for (const BasicShaderProgram& program : kBasicShaderPrograms) {
        // A program that fails to build is only logged, and start-up goes on without it.
        if (!services.buildShaderProgram(program)) logMessage("[game] shader program %d not built\n", program.id);
    }
    if (!services.buildShaderProgram(kAlphaOnlyShaderProgram))
        logMessage("[game] shader program %d not built\n", kAlphaOnlyShaderProgram.id);
    step(16, "input mapper");
    s_inputMapper = services.createInputMapper();
    step(17, "logical screen");
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        int32_t width = 0, height = 0;
        logicalDesignSize(device->getPhysicalWidth(), device->getPhysicalHeight(), width, height);
        device->fitDesignSize(width, height);
        device->setLogicalSize(width, height);
        logMessage("[game] logical screen %dx%d\n", width, height);
    }
    step(18, "skin remap tables");
    services.initSkinRemapTables();
    step(19, "menu text refresher");
    services.setMenuTextRefresher();
    step(20, "players data listener");
    if (PlayersDataMgr* players = PlayersDataMgr::getSingleton()) {
        players->addDataListener(this);
        // A players-data manager that answers on frames is updated with the other managers.
        if (auto* updated = dynamic_cast<Manager*>(players)) addManager(updated);
        // Authentication starts after the listener and the manager are registered, so an answer
        // that comes at once still reaches onDataReady or onPlayerChanged.
        players->authenticate();
    }
}

// True only on the frame where the key goes down: it must be down now and not have been down
// before, so holding a key toggles a switch once. Without an input manager it is false.
bool GAMEApplication::keyPressed(int32_t code) const {
    InputMgr* input = InputMgr::getSingleton();
    return input && input->isButtonDown(InputDevice::kKeyboard, code) &&
           !input->wasButtonDown(InputDevice::kKeyboard, code);
}

// The profiler, debug window and overlay keys work only with the debug tools enabled; F5 works
// regardless.
int32_t GAMEApplication::update(int64_t dt) {
    GameStartupServices& services = GameStartupServices::get();
    const bool debugTools = services.isDebugToolsEnabled();
    if (debugTools) {
        if (keyPressed(kKeyF7)) m_profilerShown = !m_profilerShown;
        if (keyPressed(kKeyF6)) m_debugWindowsShown = !m_debugWindowsShown;
        services.updateProfilerExport();
        if (m_profilerShown) services.displayProfiler();
        if (m_debugWindowsShown) services.displayDebugWindows();
        Kesto::DebugEntitySystem::setWindowsFactory(&Kesto::EntityDebugger::create);
        Kesto::DebugEntitySystem::setWindowsShown(m_debugWindowsShown);
    }
    // Runs ahead of IPApplication::update, so the engine's frame starts from freshly mapped input.
    if (s_inputMapper) s_inputMapper->update();
    if (keyPressed(kKeyF5)) {
        // The flag flips first and then picks the call: true resumes, false pauses.
        m_runningByKey = !m_runningByKey;
        if (m_runningByKey) {
            resume();
        } else {
            pause();
        }
    }
    if (debugTools && s_fpsCounter) {
        if (keyPressed(kKeyF10)) s_fpsCounter->overlayShown = !s_fpsCounter->overlayShown;
        s_fpsCounter->beginFrame(nowMs());
    }
    return IPApplication::update(dt);
}

// Each call makes a new object on the heap. An unknown kind gives null, which the caller has to
// expect.
GameState* GAMEApplication::createState(int32_t kind) {
    switch (kind) {
    case 0: return new MetaStateMgr();
    case 1: return new ReleasedGameState();
    case 2: return new ProtoGameCenterState();
    default: return nullptr;
    }
}

// Music, level sounds and audio take their pauses by push and pop, so each pause needs one
// matching resume; an extra pause would leave them one level deep after a single resume.
void GAMEApplication::pause() {
    IPApplication::pause();
    if (MusicManager* music = MusicManager::getInstance()) music->pushPause();
    if (LevelSFXMgr* sfx = LevelSFXMgr::getInstance()) sfx->pushPause();
    GameStartupServices::get().pushAudioPause();
    GameStartupServices::get().setEnginePaused(true);
}

void GAMEApplication::resume() {
    IPApplication::resume();
    if (MusicManager* music = MusicManager::getInstance()) music->popPause();
    if (LevelSFXMgr* sfx = LevelSFXMgr::getInstance()) sfx->popPause();
    GameStartupServices::get().popAudioPause();
    GameStartupServices::get().setEnginePaused(false);
}

// The engine ends first, then the meta state is stopped if there is one.
void GAMEApplication::terminate() {
    IPApplication::terminate();
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->stop();
}

// Layouts are invalidated before the size changes and the menu texts refreshed after everything
// else, so the texts are redone against the new logical size.
void GAMEApplication::onResolutionChange(int32_t screenIndex) {
    GameStartupServices& services = GameStartupServices::get();
    services.invalidateDrawableLayouts();
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        const int32_t previous = device->getCurrentScreenIndex();
        // The device's size calls work on the current screen, so the changed screen is made
        // current for the time being and the previous one is put back below.
        device->setCurrentScreenIndex(screenIndex);
        int32_t width = 1920, height = 1080;
        device->fitDesignSize(width, height);
        device->setLogicalSize(width, height);
        if (Graphic* graphic = Graphic::getCurrent()) {
            // The projection spans the logical size, so drawing coordinates do not depend on the
            // physical pixels.
            graphic->setProjection(Matrix44::makeOrtho(0.0f, static_cast<float>(width), 0.0f,
                                                       static_cast<float>(height), -1000.0f, 1000.0f));
        }
        device->setCurrentScreenIndex(previous);
    }
    // The engine's part: the screen's viewport and the debug UI's display size.
    IPApplication::onResolutionChange(screenIndex);
    services.refreshMenuTexts();
}

// The sound services are uninstalled while the engine is still open. The shader programs are
// released by id afterwards, whether or not init managed to build them.
void GAMEApplication::close() {
    GameStartupServices& services = GameStartupServices::get();
    services.closeProfiler();
    if (m_soundServices) m_soundServices->uninstall();
    IPApplication::close();
    services.removeGameResourceManager();
    for (const BasicShaderProgram& program : kBasicShaderPrograms) services.releaseShaderProgram(program.id);
    services.releaseShaderProgram(kAlphaOnlyShaderProgram.id);
}

// A null name is logged as an empty string and otherwise ignored; only "Save" leads to loading the
// progression.
void GAMEApplication::onDataReady(const char* name) {
    printText("Data ready: %s\n", name ? name : "");
    if (name && std::strcmp(name, "Save") == 0) GameStartupServices::get().loadProgression();
}

void GAMEApplication::onPlayerChanged() {
    // The reset comes before the load, so nothing of the previous player's saves is left under the
    // new player's progression.
    GameStartupServices::get().resetAllSaves();
    GameStartupServices::get().loadProgression();
}
