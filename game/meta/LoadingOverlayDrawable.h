#pragma once
// The text over a loading screen (the layout "MENU_loading_overlay_set"): a title line, the
// percentage of the load and one loading tip, changed every 10 s. Tips are drawn without
// repetition: every one of the 22 is shown once before any comes again.

#include "engine/ui/DynamicDrawableView.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace MenuUtils {
class MyTextLabel;
}

class LoadingOverlayDrawable : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kTipCount = 22;
    static constexpr uint32_t kTipIntervalMs = 10000;
    // "LOADING_TIPS_001" to "LOADING_TIPS_022".
    static const std::array<std::string, kTipCount>& getTipKeys();

    // Shows the overlay layout and lays its three labels out.
    LoadingOverlayDrawable();
    ~LoadingOverlayDrawable() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // The layout started, the percentage at 0 and hidden; a tip chosen unless one is up (a second
    // start without a stop keeps the tip).
    void start() override;
    // The next start chooses a new tip; the layout stopped at once.
    void stop() override;

    // The progress in thousandths shown as "42.5%", and the percentage made visible.
    void setPercentage(uint32_t thousandths);
    void hidePercentage();
    // The key's text in the current language on the title line.
    void setTitleKey(const char* key);
    // The tip clock advances; another tip once 10 s have passed since the last.
    void updateTips(uint32_t ms);

    MenuUtils::MyTextLabel* getTitleLabel() const { return m_title; }
    MenuUtils::MyTextLabel* getPercentageLabel() const { return m_percentage; }
    MenuUtils::MyTextLabel* getTipLabel() const { return m_tip; }
    const std::string& getTitleKey() const { return m_titleKey; }
    // The key of the tip on show ("" before the first).
    const std::string& getTipKey() const { return m_tipKey; }
    const std::vector<int32_t>& getTipOrder() const { return m_tipOrder; }

private:
    void chooseTip();
    void refillTips();

    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_percentage = nullptr;
    MenuUtils::MyTextLabel* m_tip = nullptr;
    std::vector<int32_t> m_tipOrder;
    bool m_tipChosen = false;
    uint32_t m_tipClock = 0;
    uint32_t m_tipInterval = kTipIntervalMs;
    std::string m_titleKey;
    std::string m_tipKey;
};
