#pragma once
// A scrollable list navigated with a controller: keys do not scroll it; instead the button the
// navigator focuses is brought to the middle of the view.

#include "engine/ui/ScrollableMenu.h"

namespace Kesto {

class Button;
class ButtonsNavigator;

class ButtonsScrollableMenu : public ScrollableMenu {
public:
    ButtonsScrollableMenu(const AARectangle& rectangle, GameElement* element, ButtonsNavigator* navigator,
                          int32_t axes, int32_t alignment);

    void setNavigator(ButtonsNavigator* navigator) { m_navigator = navigator; }
    ButtonsNavigator* getNavigator() const { return m_navigator; }

    int32_t execute(int64_t dt) override { return ScrollableMenu::execute(dt); }
    void paint(Graphic* graphic) override;

private:
    ButtonsNavigator* m_navigator = nullptr;
    Button* m_followed = nullptr;
};

} // namespace Kesto
