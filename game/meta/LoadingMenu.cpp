#include "game/meta/LoadingMenu.h"

#include "engine/core/hash/HashedName.h"

LoadingMenu::LoadingMenu(const char* layout)
    : MetaMenu(layout, Kesto::djb2Hash("logos")), m_layout(layout ? layout : "") {}

void LoadingMenu::start() {
    MetaMenu::start();
    m_stopped = false;
}

void LoadingMenu::stop() {
    MetaMenu::stop();
    m_stopped = true;
    m_overlayRunning = false;
}

void LoadingMenu::setCancellable(bool cancellable) {
    m_cancellable = cancellable;
    m_calls.push_back(cancellable ? "cancellable 1" : "cancellable 0");
}

void LoadingMenu::restartOverlay() {
    m_overlayRunning = true;
    m_progress = 0;
    m_calls.push_back("restart");
}

void LoadingMenu::startOverlay() {
    m_overlayRunning = true;
    m_calls.push_back("start");
}

void LoadingMenu::hidePercentage() { m_calls.push_back("hide percentage"); }

void LoadingMenu::setTitleKey(const char* key) {
    m_titleKey = key ? key : "";
    m_calls.push_back("title " + m_titleKey);
}

void LoadingMenu::setProgress(uint32_t thousandths) { m_progress = thousandths > 1000 ? 1000 : thousandths; }

void LoadingMenu::rotateTips(int64_t dt) { m_tipsTime += dt; }
