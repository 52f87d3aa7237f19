/*
 * Builds the league history's screen from its layout and lends the scrolling list the container
 * that holds the cards. The constructor makes the container, then builds the layout; createElement
 * answers the layout's named elements and keeps pointers to the ones it makes. start() and the two
 * button getters work on these pointers, which stay null when the layout lacks the element.
 */
#include "game/meta/LeagueHistoryMenuDrawable.h"

#include "engine/text/TextView.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/LeagueHistoryMenuScrollContainer.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr int32_t kTitleSize = 85;

uint32_t registered(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

} // namespace

// The container has to exist before buildLayout, since createElement hands its pointer to the
// list.
LeagueHistoryMenuDrawable::LeagueHistoryMenuDrawable(ButtonListener* listener)
    : MenuScreenDrawable(listener), m_container(std::make_unique<LeagueHistoryMenuScrollContainer>(0)) {
    registered("MENU_LeagueHistory");
    buildLayout(kLayout);
    if (m_back) m_back->setEffects(kAllEffects);
}

// The layout goes with the base class after the container: the list does not own it.
LeagueHistoryMenuDrawable::~LeagueHistoryMenuDrawable() = default;

void LeagueHistoryMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, MenuUtils::kLightFont, nullptr,
                                       getOwner(), out, false))
        return;
    // Read before the factory fills m_title: the text box and flags are set once, when the label
    // is first made.
    const bool made = !m_title;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "Title", m_title, MenuUtils::kTitleFont, nullptr,
                                          out)) {
        if (made && m_title) {
            m_title->setTextLayoutInRect(FitBox, kTitleSize, m_title->getBoundingBox(), 0.0f, 0.0f);
            m_title->setTextFlags(AlignKeepInside);
        }
        return;
    }
    if (elementNameHash != registered("League List")) return;
    // A repeated "League List" gets a wrapper around the one list, so m_list keeps naming a single
    // object.
    if (m_list) {
        out = new DrawableMultiComponent(m_list);
        return;
    }
    // Without bounds from the layout the view is 1200 x 800 units around the origin, from (-600,
    // -400) to (600, 400).
    const AARectangle view = hasBounds() ? getBounds()
                                         : AARectangle(-kListHalfWidth, -kListHalfHeight, kListHalfWidth, kListHalfHeight);
    m_list = new ButtonsScrollableMenu(view, m_container.get(), nullptr, ScrollableMenu::kAxisHorizontal,
                                       ScrollableMenu::kAlignCentreX | ScrollableMenu::kAlignCentreY);
    m_list->setBarImages(registered("scrollbar_center"), registered("scrollbar_left"), registered("scrollbar_right"));
    out = m_list;
}

void LeagueHistoryMenuDrawable::start() {
    MenuScreenDrawable::start();
    if (m_back) m_back->setEnabled(true);
    if (m_title) m_title->setTextKey("STR_UI_LEAGUE_HISTORY_TITLE");
}

Button* LeagueHistoryMenuDrawable::getDefaultButton() { return m_back; }

Button* LeagueHistoryMenuDrawable::getBackButton() { return m_back; }
