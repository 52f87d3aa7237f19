#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/Drawable.h"
#include "engine/resources/LoadingThread.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/MenuViewMgr.h"
#include "game/world/GameEngine.h"
#include "game/rules/PlayerSlots.h"

MetaStateMgr* MetaStateMgr::s_instance = nullptr;

namespace {
constexpr uint32_t kStartupDrawable = Kesto::djb2Hash("logos");
}

MetaStateMgr::MetaStateMgr() {
    s_instance = this;
    m_menuViewMgr = std::make_unique<MenuViewMgr>();
    m_gameViewMgr = std::make_unique<GameViewMgr>();
    // None without a repository or without the drawable: the menus then show nothing.
    m_startupView = Kesto::createDrawableView(kStartupDrawable, nullptr);
}

MetaStateMgr::~MetaStateMgr() {
    // The menu view manager first: it owns no view and leaves them alone.
    m_menuViewMgr.reset();
    m_gameViewMgr.reset();
    delete m_startupView;
    m_startupView = nullptr;
    m_menuBackground.reset();
    m_menuFG.reset();
    if (s_instance == this) s_instance = nullptr;
}

void MetaStateMgr::load() {
    GameState::load();
    m_scene3D.load();
    m_menuViewMgr->load();
    if (m_startupView) {
        m_startupView->load();
        m_startupView->start();
    }
    if (!m_menuBackground) m_menuBackground = std::make_unique<Kesto::GameElement>();
    if (!m_menuFG) m_menuFG = std::make_unique<Kesto::GameElement>();
    m_menuBackground->load();
    m_menuBackground->start();
    m_menuFG->load();
    m_menuFG->start();
}

void MetaStateMgr::unload() {
    m_menuViewMgr->setBackgroundElement(nullptr);
    m_menuViewMgr->unload();
    if (m_startupView) m_startupView->unload();
    if (m_menuBackground) m_menuBackground->unload();
    if (m_menuFG) m_menuFG->unload();
    GameState::unload();
    m_gameViewMgr->unload();
    m_scene3D.unload();
}

void MetaStateMgr::setMenuLayers(std::unique_ptr<Kesto::GameElement> background, std::unique_ptr<Kesto::GameElement> foreground) {
    m_menuBackground = std::move(background);
    m_menuFG = std::move(foreground);
}

void MetaStateMgr::start() {
    GameState::start();
    m_menuViewMgr->start();
    m_menuViewMgr->setTransitionKind(MenuViewMgr::kCut);
    m_menuViewMgr->show(m_startupView);
    m_menuViewMgr->setTransitionKind(MenuViewMgr::kDefaultKind);
}

void MetaStateMgr::paintState(Kesto::Graphic* graphic) {
    if (!isVisible() || !graphic) return;
    if (isPlaying()) {
        m_gameViewMgr->paint(graphic);
        return;
    }
    Kesto::Graphic* batcher = graphic->getSpriteBatcher();
    Kesto::Graphic* target = batcher ? batcher : graphic;
    if (batcher) batcher->beginPaint();
    target->pushState();
    if (Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton()) {
        target->translate(static_cast<float>(device->getLogicalWidth()) * 0.5f,
                          static_cast<float>(device->getLogicalHeight()) * 0.5f, 0.0f);
    }
    m_menuViewMgr->paint(target);
    target->popState();
    if (batcher) batcher->endPaint();
}

bool MetaStateMgr::isSafeToSave(int32_t metaState) {
    switch (metaState) {
    case 1: case 3: case 4: case 19: case 20: return false;
    default: return true;
    }
}

int32_t MetaStateMgr::update(int64_t dt) {
    // The players' connection states follow the online game once a frame.
    PlayerSlots::get().refresh();
    m_scene3D.setFrameStepMs(int32_t(dt));
    m_menuViewMgr->execute(dt);
    if (isPlaying()) {
        m_gameViewMgr->execute(dt);
        // Glides and zooms follow the game's clock, so they pause with the game.
        m_cameraAnimator.update(m_gameViewMgr->getEngine().getGameTime());
    }
    m_scene3D.update(dt);
    return GameState::update(dt);
}

void MetaStateMgr::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    if (Kesto::Application* app = Kesto::Application::getInstance()) app->setFrameTimeBounds(16, loading ? 150 : 32);
}

void MetaStateMgr::stop() {
    GameState::stop();
    if (Kesto::LoadingThread* loading = Kesto::LoadingThread::getInstance()) loading->stop();
    m_menuViewMgr->stop();
    m_gameViewMgr->stop();
}
