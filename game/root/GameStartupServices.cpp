/*
 * Provides the separate steps a game start-up runs: input map, data file check, graphics settings,
 * basic shader programs, saves, fonts, audio volumes and the debug tools. Most steps forward to a
 * manager or singleton that holds the real state, and several quietly do nothing when that object
 * does not exist. The instance comes from the current GameServices, so an installed replacement
 * receives the calls made through get(). The file's own state is the profiler, its window and the
 * debug windows, made on demand and dropped by closeProfiler. Each shader program built here is
 * held by the default program table until it is released by the same id.
 */
#include "game/root/GameStartupServices.h"
#include "game/world/GameServices.h"

#include "engine/input/InputMapper.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReflectionFiles.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/profiler/ProfilerGUI.h"
#include "engine/debugui/DebugWindows.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/world/GameParams.h"
#include "game/fonts/GameFonts.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "engine/audio/AudioMgr.h"
#include "engine/app/Application.h"

#include <algorithm>
#include <string>
#include <unistd.h>

// Each id is the sum of its defines' bits: 1 for VERTEX_COLOR, 2 for UNIFORM_COLOR, 4 for TEXTURE,
// 8 for PREMUL_ALPHA. The fifth entry is 8 + 4 + 1 = 13, for example. The id is also the table
// position the program is installed at, so an id and its defines must change together.
const BasicShaderProgram kBasicShaderPrograms[7] = {
    {0, {}, {}},
    {2, {}, {"UNIFORM_COLOR"}},
    {1, {"VERTEX_COLOR"}, {"VERTEX_COLOR"}},
    {4, {"TEXTURE"}, {"TEXTURE"}},
    {13, {"PREMUL_ALPHA", "VERTEX_COLOR", "TEXTURE"}, {"VERTEX_COLOR", "TEXTURE"}},
    {6, {"TEXTURE"}, {"TEXTURE", "UNIFORM_COLOR"}},
    {5, {"TEXTURE", "VERTEX_COLOR"}, {"TEXTURE", "VERTEX_COLOR"}},
};

const BasicShaderProgram kAlphaOnlyShaderProgram = {
    Kesto::DefaultProgram::kTexture | Kesto::DefaultProgram::kUniformColor | Kesto::DefaultProgram::kAlphaOnly,
    {"TEXTURE"},
    {"TEXTURE", "UNIFORM_ALPHA"}};

namespace {
// The debug tools the start-up makes for the one application window: process-wide by nature.
std::unique_ptr<Kesto::Profiler> s_profiler;
std::unique_ptr<Kesto::ProfilerGUI> s_profilerWindow;
// Statics are destroyed in reverse order of declaration, so even without closeProfiler the windows
// go before the profiler.
std::unique_ptr<Kesto::DebugWindows> s_debugWindows;
} // namespace

GameStartupServices& GameStartupServices::get() { return GameServices::current().serviceOf<GameStartupServices>(); }

void GameStartupServices::install(GameStartupServices* services) { GameServices::current().install(services); }

// The mapper is returned even when its configuration fails to load: the start-up goes on with a
// warning and no bindings. The caller owns it.
std::unique_ptr<Kesto::InputMapper> GameStartupServices::createInputMapper() {
    auto mapper = std::make_unique<BrovaInputMapper>();
    mapper->initActions();
    if (!mapper->loadInputConfig())
        Kesto::printText("Warning: the game cannot be played: no key or button is bound (the input map did not load)\n");
    return mapper;
}

// Opens each wall file and closes it at once, without reading its content. The loop does not stop
// at the first failure, so two bad files give two warnings and a single false.
bool GameStartupServices::checkWallFiles() {
    bool readable = true;
    for (const char* path : {kWallTemplatePath, kWallLayerPath}) {
        size_t size = 0;
        std::string why;
        const int fd = Kesto::ReflectionFiles::openDataFile(Kesto::ReflectionFiles::resolvedPath(path), &size, &why);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        // An empty reason from openDataFile is reported as a missing file, a filled one as a file
        // that cannot be read.
        Kesto::printText("Warning: the game cannot be played: %s %s; mazes would have no walls\n", path,
                         why.empty() ? "is missing" : "cannot be read");
        readable = false;
    }
    return readable;
}

bool GameStartupServices::isDebugToolsEnabled() { return getConfig().useDevMenu; }

void GameStartupServices::configureGraphics() {
    Kesto::GraphicsSettings settings;
    const uint8_t slots[12] = {13, 13, 4, 1, 8, 0, 0, 0, 8, 0, 0, 8};
    // The copy length is written by hand and must stay equal to the size of the slots array.
    std::copy(slots, slots + 12, settings.slotCounts);
    settings.frameCount = 2;
    settings.name.clear();
    settings.validation = 0;
    settings.maxTextureSize = -1;
    Kesto::configureGraphics(settings);
}

void GameStartupServices::addGameResourceManager() {
    if (Kesto::Application* application = Kesto::Application::getInstance())
        application->addManager(&ResourceManager::getInstance());
}

void GameStartupServices::removeGameResourceManager() {
    if (Kesto::Application* application = Kesto::Application::getInstance())
        application->removeManager(&ResourceManager::getInstance());
}

// The leading :: selects the global function; without it the method would call itself without end.
void GameStartupServices::registerGameFonts() { ::registerGameFonts(); }

void GameStartupServices::loadUserData() { UserData::get().load(); }

void GameStartupServices::registerPlayersDataListener() { SaveGame::get().registerPlayersDataListener(); }

void GameStartupServices::loadSkinCatalogue() {
    SkinMgr& skins = SaveGame::get().getSkinMgr();
    // The catalogue is loaded only once, so this step can be repeated.
    if (!skins.isCatalogueLoaded()) skins.loadCatalogue();
}

void GameStartupServices::setCategoryVolume(int32_t category, float volume) {
    if (Kesto::AudioMgr* audio = Kesto::AudioMgr::getSingleton()) audio->setCategoryVolume(category, volume);
}

void GameStartupServices::refreshMenuTexts() {
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->refreshMenuTexts();
}

void GameStartupServices::setMenuTextRefresher() {
    // The callback captures nothing and looks the services up when it runs, so it reaches the
    // instance current at that moment, not the one that registered it.
    SaveGame::get().setTextRefresher([] { GameStartupServices::get().refreshMenuTexts(); });
}

bool GameStartupServices::isMusicDisabled() { return SaveGame::get().getSettings().m_isMusicDisabled; }

bool GameStartupServices::isSFXDisabled() { return SaveGame::get().getSettings().m_isSFXDisabled; }

void GameStartupServices::loadProgression() { SaveGame::get().loadProgression(); }

void GameStartupServices::resetAllSaves() { SaveGame::get().resetAll(); }

void GameStartupServices::dispatchToLoadingThread() {
    // Uses and loads both go to the loading thread.
    Kesto::ShaderProgResMgrHandle::getResourceMgr()->setFlags(3);
}

// Compiles the shared basic shaders with the program's defines set to 1 and installs the result
// under its id. On failure it returns false before touching the table, so what was installed under
// that id stays.
bool GameStartupServices::buildShaderProgram(const BasicShaderProgram& program) {
    Kesto::ShaderProgramDescription description;
    description.vertex.path = "shaders/Basic_vs.shl";
    description.fragment.path = "shaders/Basic_fs.shl";
    for (const char* define : program.vertexDefines) {
        // Null entries in the define lists are skipped.
        if (define) description.vertex.setDefine(define, 1);
    }
    for (const char* define : program.fragmentDefines) {
        if (define) description.fragment.setDefine(define, 1);
    }
    Kesto::ShaderProgram* built = Kesto::ShaderProgResMgr::getProgram(description);
    // From here on this method holds a load and a use of the program, which it must give back
    // after the table has taken its own.
    if (!built) return false;
    Kesto::Graphic::setDefaultShaderProgram(static_cast<uint32_t>(program.id), built);
    // The table keeps its own use and load; ours goes back, so that releasing the table's entry
    // at close lets the program go with the graphics device.
    Kesto::Resource::releaseIfManaged(built);
    Kesto::Resource::unuseIfManaged(built);
    return true;
}

void GameStartupServices::invalidateDrawableLayouts() {
    if (Kesto::DrawableRepository* repository = Kesto::DrawableRepository::getGlobal()) repository->invalidateLayouts();
}

void GameStartupServices::releaseShaderProgram(int32_t id) {
    // Installing null drops the installed program's load and use.
    Kesto::Graphic::setDefaultShaderProgram(static_cast<uint32_t>(id), nullptr);
}

void GameStartupServices::startProfiler() {
    // A profiler that already exists is kept and not owned here, so closeProfiler will not stop
    // it. The window is checked separately and is made in either case; a second call changes
    // nothing.
    if (!Kesto::Profiler::get()) {
        s_profiler = std::make_unique<Kesto::Profiler>();
        // The rings are allocated when the window is first shown or a capture is asked for.
        s_profiler->deferStart(5, 8192, 1024);
    }
    if (!s_profilerWindow) {
        s_profilerWindow = std::make_unique<Kesto::ProfilerGUI>(true, "LocalConfig/ProfilerSave.cfg");
        s_profilerWindow->setShortcut1(100, "F8");
        s_profilerWindow->setShortcut2(101, "F9");
        s_profilerWindow->setShortcut3(103, "F11");
    }
}

void GameStartupServices::updateProfilerExport() {
    if (s_profilerWindow) s_profilerWindow->updateExport();
}

void GameStartupServices::displayProfiler() {
    if (s_profilerWindow) s_profilerWindow->display();
}

void GameStartupServices::displayDebugWindows() {
    // Made at the first draw, so a run that never shows the debug windows never creates them.
    if (!s_debugWindows) s_debugWindows = std::make_unique<Kesto::DebugWindows>();
    s_debugWindows->draw();
}

// Drops the windows first, then stops the profiler before destroying it. Every step accepts a tool
// that was never made, and startProfiler can make them again afterwards.
void GameStartupServices::closeProfiler() {
    s_debugWindows.reset();
    s_profilerWindow.reset();
    if (s_profiler) {
        s_profiler->stop();
        s_profiler.reset();
    }
}
