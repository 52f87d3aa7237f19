#include "game/meta/MetaMenu.h"

#include "engine/sprites/Drawable.h"

namespace {
std::vector<std::string>* g_deletionLog = nullptr;
std::vector<std::string>* g_rebuildLog = nullptr;
} // namespace

MetaMenu::MetaMenu(const char* name, uint32_t pictureHash) : m_name(name ? name : "") {
    if (pictureHash != 0) m_picture = Kesto::createDrawableView(pictureHash, nullptr);
}

MetaMenu::~MetaMenu() {
    delete m_picture;
    if (g_deletionLog) g_deletionLog->push_back(m_name);
}

void MetaMenu::setDeletionLog(std::vector<std::string>* log) { g_deletionLog = log; }

void MetaMenu::setRebuildLog(std::vector<std::string>* log) { g_rebuildLog = log; }

void MetaMenu::rebuildDrawable() {
    if (g_rebuildLog) g_rebuildLog->push_back(m_name);
    if (!m_picture || !m_pictureLoaded) return;
    const bool running = m_picture->isActive();
    if (running) m_picture->stop();
    m_picture->unload();
    m_picture->load();
    if (running) m_picture->start();
}

// The picture holds one reference on its drawable: a second load keeps it, and an unload of a
// menu whose picture was already released (the start-up pictures go once loading ends, the menu
// itself only at exit) releases nothing.
void MetaMenu::load() {
    if (!m_picture || m_pictureLoaded) return;
    m_picture->load();
    m_pictureLoaded = true;
}

void MetaMenu::unload() {
    if (!m_picture || !m_pictureLoaded) return;
    m_picture->unload();
    m_pictureLoaded = false;
}

void MetaMenu::clearRequests() {
    m_finished = false;
    m_startRequested = false;
    m_backRequested = false;
    m_action = 0;
    m_chosenSlot = 0;
    m_readyRequested = false;
    m_controlsRequested = false;
    m_helpRequested = false;
    m_customizeRequested = false;
    m_quitRequested = false;
    m_roomRequested = false;
    m_accepted = false;
    m_flags = 0;
}

void MetaMenu::start() {
    GameElement::start();
    clearRequests();
    if (m_picture) m_picture->start();
}

void MetaMenu::stop() {
    GameElement::stop();
    clearRequests();
    if (m_picture) m_picture->stop();
}

int32_t MetaMenu::execute(int64_t dt) {
    if (m_picture) m_picture->execute(dt);
    return -1;
}

void MetaMenu::paint(Kesto::Graphic* graphic) {
    if (m_picture && isVisible()) m_picture->paint(graphic);
}
