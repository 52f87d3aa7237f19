#pragma once
// The main menu's league button ("BT_League"): a whole-drawable button whose sub-element "bundle"
// is the flat badge of the current league ranking, set at each start. The menu builds it with the
// plain constructor and attachButton.

#include "game/widgets/MyDynamicDrawableButton.h"

class Badge2DMenuSlot;

class MainMenuButtonLeagueDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    MainMenuButtonLeagueDrawable() = default;

    // "bundle": the badge the first time, a wrapper of it on every later build of the layout.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The button's view starts, then the badge shows the league's current ranking.
    void start() override;

    // Owned by the layout's view; null until the layout has a "bundle".
    Badge2DMenuSlot* getBadge() const { return m_badge; }

private:
    Badge2DMenuSlot* m_badge = nullptr;
};
