/*
 * Assembles the slideshow screen by answering the layout's element names with a title, a scrolling
 * list, a first dot, a first card and the buttons. The "slideshow" element is nested: its view is
 * played with this object as the factory, so the "helpcard" inside it comes back to
 * createElement() too. The constructor builds the layout and then adjusts whatever was made, and
 * start() writes the title and picks the visible button. Any element may be absent from the
 * layout, so its pointer is checked before use.
 */
#include "game/meta/GhostsHelpMenuDrawable.h"

#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

using Card = GhostsHelpMenuButtonCardDrawable;
using Member = HelpSlideshowMember;
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kKeepInside = AlignKeepInside;
// The weekly gift's page title is fitted into its box.
const AARectangle kGiftPageTitleBox(-700.0f, -60.0f, 700.0f, 60.0f);

} // namespace

GhostsHelpMenuDrawable::GhostsHelpMenuDrawable(const HelpSlideshowMember& member, ButtonListener* owner)
    : MenuScreenDrawable(owner), m_member(member),
      m_container(std::make_unique<GhostsHelpMenuScrollContainer>(member, 0)) {
    // createElement() fills the member pointers while the layout is built, and it needs
    // m_container, so the container is made in the initialiser list and the adjustments below come
    // afterwards.
    buildLayout(MenuUtils::registeredHash(member.layout));
    if (m_pageTitle && m_member.kind != Member::kWeeklyGift) {
        // The weekly gift is left out because its title got its box and size when it was made. The
        // others are laid out at size 95 in the box the label already has.
        const int32_t mode = m_member.kind == Member::kLeague ? FitBox : Block;
        m_pageTitle->setTextLayoutInRect(mode, 95, m_pageTitle->getBoundingBox(), 0.0f, 0.0f);
    }
    if (m_firstCard) {
        m_firstCard->setEffects(Card::kFocusHighlight);
        m_firstCard->setEffects(Card::kIdleShake);
    }
    if (m_firstDot && m_firstDot->getDot()) m_firstDot->getDot()->setEffects(kAllEffects);
    if (m_back) m_back->setEffects(kAllEffects);
    if (m_next) m_next->setEffects(kAllEffects);
}

// The layout goes with the base class, after the container: the list over the container does not
// own it.
GhostsHelpMenuDrawable::~GhostsHelpMenuDrawable() = default;

// Each element is made once and remembered. A second request for the same name gets a wrapper
// around the first, so the getters keep pointing at one object. Unknown names leave out untouched.
void GhostsHelpMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == MenuUtils::registeredHash("pageTitle")) {
        if (m_pageTitle) {
            out = new DrawableMultiComponent(m_pageTitle);
            return;
        }
        m_pageTitle = MenuUtils::createTextLabel(drawable, MenuUtils::kTitleFont, nullptr);
        if (m_member.kind == Member::kWeeklyGift) {
            m_pageTitle->setTextLayoutInRect(FitBox, 1000, kGiftPageTitleBox, 0.0f, 0.0f);
            m_pageTitle->setTextFlags(kKeepInside);
        }
        out = m_pageTitle;
        return;
    }
    if (elementNameHash == MenuUtils::registeredHash("slideshow")) {
        if (m_list) {
            out = new DrawableMultiComponent(m_list);
            return;
        }
        // The element's own view (with the first card inside) heads the container.
        m_container->setFirstChild(drawable ? drawable->createPlayer(this) : nullptr);
        const AARectangle view(-kViewHalfWidth, -kViewHalfHeight, kViewHalfWidth, kViewHalfHeight);
        // The list shows the container through an 800 by 400 window centred on the origin. The
        // container stays owned by this class.
        m_list = new SlideshowList(view, m_container.get());
        m_list->setBarImages(MenuUtils::registeredHash("scrollbar_center"), MenuUtils::registeredHash("scrollbar_left"), MenuUtils::registeredHash("scrollbar_right"));
        out = m_list;
        return;
    }
    if (elementNameHash == MenuUtils::registeredHash("slideshow_dots")) {
        if (m_firstDot) {
            out = new DrawableMultiComponent(m_firstDot);
            return;
        }
        m_firstDot = new GhostsHelpMenuDotDrawable(getOwner(), drawable ? drawable->getNameHash() : 0);
        out = m_firstDot;
        return;
    }
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, MenuUtils::kLightFont,
                                       nullptr, getOwner(), out, false))
        return;
    // Without hasNext the name is not even tried, so m_next stays null for the ghosts and
    // power-ups.
    if (m_member.hasNext && MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT_Next", m_next,
                                                           MenuUtils::kLightFont, nullptr, getOwner(), out, false))
        return;
    if (elementNameHash == MenuUtils::registeredHash("helpcard")) {
        if (m_firstCard) {
            out = new DrawableMultiComponent(m_firstCard);
            return;
        }
        // The first card starts at size 0 by 0 and needs setSize() before it has touch bounds. Its
        // page comes from the member: 1 for the ghosts, 0 for the others.
        m_firstCard = new Card(m_member, getOwner(), drawable ? drawable->getNameHash() : 0, m_member.firstPageIndex,
                               0.0f, 0.0f);
        m_firstCard->setFirst(true);
        out = m_firstCard;
    }
}

void GhostsHelpMenuDrawable::start() {
    MenuScreenDrawable::start();
    // Both buttons are enabled first and the hidden one is disabled further down; the other way
    // round would switch the hidden button on again.
    setButtonsEnabled(true);
    if (m_pageTitle) m_pageTitle->setTextKey(m_member.titleKey);
    if (m_list) m_list->setBarsVisible(ScrollableMenu::kAxisHorizontal, false);
    if (m_list) m_list->setScrollBarInputEnabled(false);
    // A member with only "BT Back" has nothing to swap. Otherwise m_showsBack picks the pair: true
    // shows "BT Back" and hides "BT_Next", false does the reverse.
    if (!m_member.hasNext) return;
    MyButton* shown = m_showsBack ? m_back : m_next;
    MyButton* hidden = m_showsBack ? m_next : m_back;
    if (hidden) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    if (shown) {
        shown->setEnabled(true);
        shown->setVisible(true);
    }
}

void GhostsHelpMenuDrawable::setButtonsEnabled(bool enabled) {
    if (m_back) m_back->setEnabled(enabled);
    if (m_next) m_next->setEnabled(enabled);
}

Button* GhostsHelpMenuDrawable::getDefaultButton() { return m_back; }

Button* GhostsHelpMenuDrawable::getBackButton() { return m_back; }
