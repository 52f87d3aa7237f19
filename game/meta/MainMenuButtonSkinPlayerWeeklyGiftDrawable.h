#pragma once
// The main menu's weekly-gift button ("BT_Gift"): a whole-drawable button whose sub-element
// "WeeklyGift_gauge_bun" is a gauge of nine looks: states 0 to 7 the games won towards this
// week's gift, state 8 the gift claimed. At each start the gauge shows the current gift; a count
// above seven (a hand-edited save) is brought back to seven and the skins are saved again. The
// menu builds it with the plain constructor and attachButton.

#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>

class SkinPlayerInProgress;

class MainMenuButtonSkinPlayerWeeklyGiftDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    static constexpr int32_t kClaimedState = 8;

    MainMenuButtonSkinPlayerWeeklyGiftDrawable() = default;

    // The gauge's state of a gift whose count is at most seven: 8 once the seventh game's gift is
    // claimed, else the count.
    static int32_t gaugeStateOf(const SkinPlayerInProgress& gift);

    // "WeeklyGift_gauge_bun": its own view, kept as the gauge.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The button's view starts, then the gauge shows the current gift.
    void start() override;

    // Owned by the layout's view; null until the layout has the gauge.
    Kesto::GameElement* getGauge() const { return m_gauge; }

private:
    Kesto::GameElement* m_gauge = nullptr;
};
