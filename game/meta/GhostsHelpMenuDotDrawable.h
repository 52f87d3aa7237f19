#pragma once
// The page dot of a help slideshow (see GhostsHelpMenu.h).

#include "game/menus/MenuScreenDrawable.h"

#include <cstdint>

namespace MenuUtils {
class MyButton;
} // namespace MenuUtils

// The dot of one page: a small layout holding the element "dot", a button.
class GhostsHelpMenuDotDrawable : public MenuScreenDrawable {
public:
    GhostsHelpMenuDotDrawable(Kesto::ButtonListener* owner, uint32_t layoutHash);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The dots take no focus: their navigator stays off.
    void refreshNavigation() override;
    virtual void loadLayout() { load(); }
    virtual void unloadLayout() { unload(); }

    MenuUtils::MyButton* getDot() const { return m_dot; }

private:
    MenuUtils::MyButton* m_dot = nullptr; // owned by the layout's view
};
