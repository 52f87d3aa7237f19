#pragma once
// The end-of-match win screen. This plain form draws nothing: started at the end of a game, it is
// ready after 1000 ms and then answers as if the player had confirmed going home: 1500 ms later
// the meta state leaves the game (battle) or shows the tutorial's end popup (learn). The notice of
// the next game starts its 1500 ms outro.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class ComMgr;

class WinScreenMenu : public Kesto::GameElement {
public:
    static constexpr int64_t kReadyMs = 1000;
    static constexpr int64_t kHomeDelayMs = 1500;
    static constexpr int64_t kOutroMs = 1500;

    // transport: the peer transport (not owned; may be null).
    explicit WinScreenMenu(ComMgr* transport);

    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

    // Shown for at least 1000 ms and running.
    bool isReady();
    // More than 1500 ms since the notice of the next game.
    bool isOutroOver() const { return m_outroMs > kOutroMs; }
    // The next game begins.
    void onNextGame();

    ComMgr* getTransport() const { return m_transport; }

private:
    ComMgr* m_transport = nullptr;
    int64_t m_shownMs = 0;
    // Ms since the home answer began (-1: not yet), and whether it was given.
    int64_t m_homeMs = -1;
    bool m_wentHome = false;
    // Ms since the notice of the next game (-1: none).
    int64_t m_outroMs = -1;
};
