/*
 * A two-state button that owns both of its looks and shows one of them as its drawable, chosen by
 * the ticked flag at construction and on each toggle.
 */
#include "game/widgets/CheckBoxButton.h"

#include "engine/sprites/Drawable.h"
#include "game/fonts/GameFonts.h"

using namespace Kesto;

CheckBoxButton::CheckBoxButton(ButtonListener* listener, uint32_t onHash, uint32_t offHash, bool ticked)
    : MyButton(listener, 0, GameFonts::LUCKIEST_GUY_FONT, nullptr), m_ticked(ticked),
      m_offView(createDrawableView(offHash, nullptr)), m_onView(createDrawableView(onHash, nullptr)) {
    setDrawable(m_ticked ? m_onView : m_offView);
    setEffects(0xFF);
}

CheckBoxButton::~CheckBoxButton() {
    setDrawable(nullptr);
    delete m_onView;
    // Both pointers may name the same view, which must then be deleted only once.
    if (m_offView != m_onView) delete m_offView;
    m_onView = m_offView = nullptr;
}

void CheckBoxButton::load() {
    if (GameElement* shown = getDrawable()) shown->load();
    if (m_offView) m_offView->load();
    if (m_onView) m_onView->load();
    MyButton::load();
}

void CheckBoxButton::unload() {
    MyButton::unload();
    if (m_offView) m_offView->unload();
    if (m_onView) m_onView->unload();
    if (GameElement* shown = getDrawable()) shown->unload();
}

// Only the drawable pointer changes hands; both views stay owned and alive, so toggling back needs
// no rebuilding.
void CheckBoxButton::toggle() {
    m_ticked = !m_ticked;
    setDrawable(m_ticked ? m_onView : m_offView);
}
