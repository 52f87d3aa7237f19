#include "game/hud/WinScreenMenu.h"

#include "game/hud/GameUIHost.h"
#include "game/world/MatchServices.h"

WinScreenMenu::WinScreenMenu(ComMgr* transport) : m_transport(transport) {}

void WinScreenMenu::start() {
    GameElement::start();
    m_shownMs = 0;
    m_homeMs = -1;
    m_wentHome = false;
    m_outroMs = -1;
}

void WinScreenMenu::stop() { GameElement::stop(); }

bool WinScreenMenu::isReady() { return !isStopped() && m_shownMs >= kReadyMs; }

void WinScreenMenu::onNextGame() { m_outroMs = 0; }

int32_t WinScreenMenu::execute(int64_t dt) {
    if (m_outroMs >= 0) m_outroMs += dt;
    if (isStopped()) return -1;
    m_shownMs += dt;
    if (!isReady() || m_wentHome) return -1;
    // Ready: the home button answered as confirmed, the game left after the launch delay.
    m_homeMs = m_homeMs < 0 ? 0 : m_homeMs + dt;
    if (m_homeMs < kHomeDelayMs) return -1;
    m_wentHome = true;
    if (MatchServices::get().getGameMode() == MatchServices::kModeLearn) GameUIHost::get().showLearnEndPopup();
    else GameUIHost::get().leaveGame();
    return -1;
}
