/*
 * Paints the list through the base class, then starts a ramp on both axes towards the newly
 * focused button. Focus is polled at each paint, so no focus event is needed.
 */
#include "engine/ui/ButtonsScrollableMenu.h"

#include "engine/ui/Button.h"
#include "engine/ui/ButtonsNavigator.h"

namespace Kesto {

ButtonsScrollableMenu::ButtonsScrollableMenu(const AARectangle& rectangle, GameElement* element,
                                             ButtonsNavigator* navigator, int32_t axes, int32_t alignment)
    : ScrollableMenu(rectangle, element, axes, alignment), m_navigator(navigator) {
    setKeyScrollEnabled(false);
}

void ButtonsScrollableMenu::paint(Graphic* graphic) {
    ScrollableMenu::paint(graphic);
    Button* focus = m_navigator ? m_navigator->getFocus() : nullptr;
    // m_followed limits this to one ramp per change of focus.
    if (!focus || focus == m_followed) return;
    // The button's place in the content, from where both were last painted.
    const Vector2 at = focus->getScreenPosition();
    const Axis& h = horizontal();
    const Axis& v = vertical();
    // With the button at 500, the content origin at 100, contentMin 0 and a view 200 long, the
    // value passed is 500 - 100 - 0 - 100 = 300.
    startAxisRamp(horizontal().motion, at.x - m_contentOrigin.x - h.contentMin - h.viewLength() / 2.0f);
    startAxisRamp(vertical().motion, at.y - m_contentOrigin.y - v.contentMin - v.viewLength() / 2.0f);
    m_followed = focus;
}

} // namespace Kesto
