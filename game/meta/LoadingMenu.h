#pragma once
// The loading and connection screens: the overlay with its title key, percentage, progress and
// tips, and the cancel button. Until the overlay's own drawing comes, the screen shows the
// start-up picture and keeps what it was asked in a record. It is finished once stopped; its
// cancel is never pressed.

#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <string>
#include <vector>

class LoadingMenu : public MetaMenu {
public:
    // The layout names the screen ("NEW_MENU_Loading_set" or "MENU_LoadingWifi_set").
    explicit LoadingMenu(const char* layout);

    void start() override;
    void stop() override;
    bool isStopped() override { return m_stopped; }
    bool isFinished() override { return m_stopped; }

    void setCancellable(bool cancellable);
    bool isCancellable() const { return m_cancellable; }
    bool isQuitRequested() const { return m_quitRequested; }
    // The cancel button's controller focus.
    void setQuitFocus(bool focus) { m_quitFocus = focus; }
    bool hasQuitFocus() const { return m_quitFocus; }

    // The overlay.
    void restartOverlay();
    void startOverlay();
    bool isOverlayStopped() const { return !m_overlayRunning; }
    void hidePercentage();
    void setTitleKey(const char* key);
    void setProgress(uint32_t thousandths);
    void rotateTips(int64_t dt);

    const std::string& getLayout() const { return m_layout; }
    const std::string& getTitleKey() const { return m_titleKey; }
    uint32_t getProgress() const { return m_progress; }
    // "restart", "start", "hide percentage", "title <key>", "cancellable <0|1>" in call order
    // (progress and tips are kept as values only).
    const std::vector<std::string>& getOverlayCalls() const { return m_calls; }
    void clearOverlayCalls() { m_calls.clear(); }

private:
    std::string m_layout;
    std::string m_titleKey;
    std::vector<std::string> m_calls;
    uint32_t m_progress = 0;
    int64_t m_tipsTime = 0;
    bool m_cancellable = false;
    bool m_overlayRunning = false;
    bool m_stopped = true;
    bool m_quitFocus = false;
};
