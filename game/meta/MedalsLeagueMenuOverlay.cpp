/*
 * Shows the promotion text: the constructor builds the layout, createElement() keeps its label,
 * start() sets the text, and isFinished() tells when the replay may go on.
 */
#include "game/meta/MedalsLeagueMenuOverlay.h"

#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {
constexpr int32_t kTextSize = 120;
} // namespace

MedalsLeagueMenuOverlay::MedalsLeagueMenuOverlay(ButtonListener* listener) : MenuScreenDrawable(listener) {
    registerHashedName(kLayout, "MENU_League_overlay");
    buildLayout(kLayout);
}

void MedalsLeagueMenuOverlay::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    // Taken before the factory fills m_text, so the box and the flags are set only when the label
    // is first made.
    const bool made = !m_text;
    if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "text", m_text, MenuUtils::kTitleFont,
                                           nullptr, out))
        return;
    if (made && m_text) {
        m_text->setTextLayoutInRect(FitBox, kTextSize, m_text->getBoundingBox(), 0.0f, 0.0f);
        m_text->setTextFlags(AlignCentreX | AlignMiddleY);
    }
}

void MedalsLeagueMenuOverlay::start() {
    MenuScreenDrawable::start();
    if (m_text) m_text->setTextKey("STR_UI_LEAGUE_PROMOTED");
}

// A missing layout counts as played out, so a wait for the overlay ends at once.
bool MedalsLeagueMenuOverlay::isFinished() { return !hasLayout() || MenuScreenDrawable::isFinished(); }
