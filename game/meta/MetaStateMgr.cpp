#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/Drawable.h"
#include "engine/resources/LoadingThread.h"
#include "game/rules/PlayerSlots.h"

MetaStateMgr* MetaStateMgr::s_instance = nullptr;

namespace {
constexpr uint32_t kStartupDrawable = Kesto::djb2Hash("logos");
}

MetaStateMgr::MetaStateMgr() {
    s_instance = this;
    // None without a repository or without the drawable: the state then paints nothing.
    setRootElement(Kesto::createDrawableView(kStartupDrawable, nullptr));
}

MetaStateMgr::~MetaStateMgr() {
    if (s_instance == this) s_instance = nullptr;
    delete m_root;
    m_root = nullptr;
}

void MetaStateMgr::paintState(Kesto::Graphic* graphic) {
    if (!isVisible() || !m_root || !graphic) return;
    Kesto::Graphic* batcher = graphic->getSpriteBatcher();
    Kesto::Graphic* target = batcher ? batcher : graphic;
    if (batcher) batcher->beginPaint();
    target->pushState();
    if (Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton()) {
        target->translate(static_cast<float>(device->getLogicalWidth()) * 0.5f,
                          static_cast<float>(device->getLogicalHeight()) * 0.5f, 0.0f);
    }
    m_root->paint(target);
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
