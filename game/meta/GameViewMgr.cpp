/*
 * Drives one engine through a view switcher that has it as background element. Construction
 * publishes this state and the engine's actor factory, and each frame runs the switcher before the
 * base state.
 */
#include "game/meta/GameViewMgr.h"

#include "game/meta/MetaEngine.h"
#include "game/world/ActorFactory.h"
#include "game/world/CameraAnimator.h"

GameViewMgr* GameViewMgr::s_instance = nullptr;

GameViewMgr::GameViewMgr() : GameViewMgr(nullptr) {}

GameViewMgr::GameViewMgr(std::unique_ptr<MetaEngine> engine) {
    s_instance = this;
    m_engine = engine ? std::move(engine) : MetaEngine::make();
    // The engine made itself the current one; another made since may have taken its place.
    WorldEngine::setInstance(m_engine.get());
    // The factory belongs to the engine made current just above, so both globals point into the
    // same engine.
    ActorFactory::setInstance(&m_engine->getActorFactory());
    m_viewSwitcher.setBackgroundElement(m_engine.get());
}

GameViewMgr::~GameViewMgr() {
    // The switcher is a member and outlives this body, so its pointer is cleared before the engine
    // goes.
    m_viewSwitcher.setBackgroundElement(nullptr);
    m_engine.reset();
    // A later instance may hold the pointer by now; it keeps it.
    if (s_instance == this) s_instance = nullptr;
}

void GameViewMgr::load() {
    GameState::load();
    m_viewSwitcher.load();
    m_engine->load();
}

void GameViewMgr::unload() {
    m_engine->unload();
    m_viewSwitcher.unload();
    GameState::unload();
}

void GameViewMgr::loadAndStart() { m_engine->startMatch(); }

int32_t GameViewMgr::execute(int64_t dt) {
    m_viewSwitcher.update(dt);
    return GameState::execute(dt);
}

void GameViewMgr::paint(Kesto::Graphic* graphic) { m_viewSwitcher.paint(graphic); }

void GameViewMgr::startEngine() {
    m_viewSwitcher.start();
    if (CameraAnimator* animator = CameraAnimator::getInstance()) animator->stop();
}

void GameViewMgr::stopEngine() { m_viewSwitcher.stop(); }

void GameViewMgr::initWorldData() { m_engine->initWorldData(); }
