#include "app/GameViewController.h"

#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "engine/vulkan/PipelineDatabase.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/online/GameServices.h"
#include "game/presentation/GAMEDrawableRepository.h"
#include "game/presentation/GAMETextureFactory.h"
#include "game/root/GAMEApplication.h"
#include "platform/IPDeviceMgr.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace {
GAMEApplication* s_application = nullptr;
// Made once on the first frame and kept (installed as the texture manager) for the whole run.
GAMETextureFactory* s_textureFactory = nullptr;
} // namespace

GameViewController::GameViewController(const ShellOptions& options) : m_options(options) {}

GameViewController::~GameViewController() {
    if (m_view) SDL_DestroyWindow(m_view);
}

GAMEApplication* GameViewController::getApplication() { return s_application; }

void GameViewController::destroyApplication() {
    delete s_application;
    s_application = nullptr;
    // After the states and their views, which hold uses of the drawables.
    GAMEDrawableRepository::destroy();
}

bool GameViewController::loadView(std::string& error) {
    if (!m_options.headless) {
        // The frames are presented through Vulkan: a window that cannot take a Vulkan surface (no
        // display, or a video driver without one) is no window to play in.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            error = std::string("no display to open a window on (") + SDL_GetError() + "); --headless runs without one";
            return false;
        }
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_VULKAN;
        m_view = SDL_CreateWindow("Gulper", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
        if (!m_view) {
            error = std::string("no display to open a window on (") + SDL_GetError() + "); --headless runs without one";
            return false;
        }
    }
    m_displayLink = std::make_unique<Kesto::DisplayLink>(60);
    return true;
}

void GameViewController::pause() {
    if (m_displayLink) m_displayLink->setPaused(true);
}

void GameViewController::resume() {
    if (m_displayLink) m_displayLink->setPaused(false);
}

void GameViewController::renderLoop() {
    if (!m_firstTickDone) {
        s_application = m_factory ? m_factory() : new GAMEApplication();
        Kesto::FileMgr::setRoot(m_options.root.c_str());
        std::error_code error;
        std::filesystem::create_directories(m_options.data, error);
        if (error) Kesto::printText("Warning: cannot create the documents folder %s: %s\n", m_options.data.c_str(),
                                    error.message().c_str());
        Kesto::FileMgr::setDocumentsPath(m_options.data.c_str());
        // Every drawable of the game, before anything asks for one.
        GAMEDrawableRepository::create("gfx");
        // Every texture asked for by name from here on goes through the game's factory.
        if (!s_textureFactory) s_textureFactory = new GAMETextureFactory("gfx");
        loadConfigEntry(getConfigEntry());
        Kesto::VKGraphicContext::setGameView(m_view);
        Kesto::IPDeviceMgr::setGameView(m_view);
        // The pipeline list of earlier runs (the one the last run saved, else the shipped one),
        // before any shader program is created; kept for the whole run and written at termination.
        if (!Kesto::PipelineDatabase::get())
            new Kesto::PipelineDatabase(Kesto::PipelineDatabase::kSavedName, Kesto::PipelineDatabase::kShippedPath);
        s_application->init();
        m_firstTickDone = true;
    }
    s_application->execute();
}
