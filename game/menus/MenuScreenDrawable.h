#pragma once
// The drawable of a menu screen: a layout menu built from one named layout, whose named elements
// the derived class turns into live buttons and labels (through the element factories) with the
// owner as their listener, so that clicks reach the screen's controller. It starts with every
// button enabled and, while a controller is connected, with the focus on its default button; the
// last controller leaving takes the focus away.
//
// A derived class builds its layout from its own constructor (buildLayout), then does the one-time
// set-up of the created elements with the helpers below.

#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class MenuScreenDrawable : public Kesto::DynamicDrawableMenu {
public:
    // The owner is not owned; every button the drawable creates gets it as listener.
    explicit MenuScreenDrawable(Kesto::ButtonListener* owner);
    ~MenuScreenDrawable() override = default;

    Kesto::ButtonListener* getOwner() const { return m_owner; }
    uint32_t getLayoutHash() const { return m_layoutHash; }
    // Whether the layout was found and is shown.
    bool hasLayout() const { return getShownElement() != nullptr; }

    // The button the focus goes to when none usable has it; none by default.
    virtual Kesto::Button* getDefaultButton() { return nullptr; }
    // The button the back input stands for; none by default (no back input then).
    virtual Kesto::Button* getBackButton() { return nullptr; }

    // Every button enabled, the layout started and listened to, then the navigation refreshed.
    void start() override;
    // Navigation on while a controller is connected, the default button focused when no usable
    // button has the focus; with none connected the focus is dropped.
    void refreshNavigation() override;

    // One-time set-up of the standard elements.
    // "BT Go", "BT Setup": fitted text (mode 2, size 100) in the bounds with margins 500, centred,
    // anchored at (50, 0), every effect.
    static void setUpMainButton(MenuUtils::MyButton* button);
    // "BT Back": block text (mode 0, size 100) in the bounds, anchored at (50, 0), every effect,
    // clicking with "onBackPressed".
    static void setUpBackButton(MenuUtils::MyButton* button);
    // "title": the title font, block text (mode 0, size 95) in the bounds.
    static void setUpTitle(MenuUtils::MyTextLabel* label);
    // Any other button: every effect.
    static void setUpButton(MenuUtils::MyButton* button);

protected:
    // Shows the layout of that name, built with this drawable's createElement. A name the
    // repository lacks leaves the screen empty (no elements) and is logged.
    bool buildLayout(uint32_t layoutHash);

private:
    Kesto::ButtonListener* m_owner;
    uint32_t m_layoutHash = 0;
};
