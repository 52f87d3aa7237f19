#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/resources/LoadingThread.h"
#include "game/rules/PlayerSlots.h"

MetaStateMgr* MetaStateMgr::s_instance = nullptr;

MetaStateMgr::MetaStateMgr() { s_instance = this; }

MetaStateMgr::~MetaStateMgr() {
    if (s_instance == this) s_instance = nullptr;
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
}
