#pragma once
// A self-contained popup or panel: one layout menu that is its own controller. Its buttons report
// to the popup itself; a finished click of any of them reaches handleButtonClick, and the back
// input (with a back button) reaches onBack. Whoever opens it passes it a handler for the answer.

#include "game/menus/MenuScreenDrawable.h"

class MenuPopup : public MenuScreenDrawable {
public:
    MenuPopup() : MenuScreenDrawable(this) {}

    void buttonClickFinished(Kesto::Button* button) override { handleButtonClick(button); }
    // The popup runs (see DynamicDrawableMenu::execute), then the back input.
    int32_t execute(int64_t dt) override;

protected:
    // A finished click of one of the popup's buttons; the popup compares it with its elements.
    virtual void handleButtonClick(Kesto::Button* button) { (void)button; }
    // What the back input does; nothing by default.
    virtual void onBack() {}
};
