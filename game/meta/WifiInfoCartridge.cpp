/*
 * Fills in the banner's one label while the layout is being built, then moves the layout between
 * its states on start and stop; the label and the layout can each be missing, so both are tested
 * before use.
 */
#include "game/meta/WifiInfoCartridge.h"

#include "engine/text/TextView.h"
#include "game/fonts/GameFonts.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr const char* kReminder = "STR_UI_REMINDERS_DESCRIPTION_02";
// Aligned to the reading direction, centred vertically.
constexpr uint32_t kReminderFlags = AlignNatural | AlignMiddleY;

} // namespace

WifiInfoCartridge::WifiInfoCartridge(uint32_t layoutNameHash) { setDrawable(layoutNameHash); }

void WifiInfoCartridge::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    // Taken before the factory call, which sets m_description, so that the text layout and flags
    // below are applied just once, when the label is first made.
    const bool made = !m_description;
    if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "DescTextLabel", m_description,
                                           GameFonts::ARIAL_FONT.value, kReminder, out))
        return;
    if (made && m_description) {
        m_description->setTextLayout(WrappedPages, 32, 610.0f, 140.0f, 0.0f, 0.0f);
        m_description->setTextFlags(kReminderFlags);
    }
}

void WifiInfoCartridge::start() {
    DynamicDrawableMenu::start();
    if (GameElement* layout = getShownElement()) layout->setState(0);
    if (m_description) m_description->setTextKey(kReminder);
}

void WifiInfoCartridge::stop() {
    if (GameElement* layout = getShownElement()) layout->setState(2);
}
