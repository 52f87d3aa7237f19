#include "game/meta/GhostsHelpMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GameElementWrapper.h"
#include "engine/graphics/Graphic.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/sprites/BundleView.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/meta/MainMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/online/ComMgr.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

using Card = GhostsHelpMenuButtonCardDrawable;
using Dot = GhostsHelpMenuDotDrawable;

constexpr uint32_t kFocusHighlight = 0x40;
constexpr uint32_t kIdleShake = 8;
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kKeepInside = AlignKeepInside;

uint32_t registered(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

// --- The member table ---

constexpr const char* kGhostCards[] = {"POWERDOWN_helpcard_itchy", "POWERDOWN_helpcard_reddo",
                                       "POWERDOWN_helpcard_inverted", "POWERDOWN_helpcard_slow",
                                       "POWERDOWN_helpcard_bait", "POWERDOWN_helpcard_muzzle"};
constexpr const char* kGhostTitles[] = {"STR_GHOST_ITCHYSTRICKS", "STR_GHOST_REDGHOST", "STR_POWERDOWN_OPPOSITE_CONTROLS",
                                        "STR_POWERDOWN_SLOW", "STR_POWERDOWN_BAIT", "STR_POWERDOWN_MUZZLE"};
constexpr const char* kGhostDescriptions[] = {
    "STR_GHOST_ITCHYSTRICKS_DESC", "STR_GHOST_REDGHOST_DESC", "STR_POWERDOWN_OPPOSITE_CONTROLS_DESCRIPTION",
    "STR_POWERDOWN_SLOW_DESCRIPTION", "STR_POWERDOWN_BAIT_DESCRIPTION", "STR_POWERDOWN_MUZZLE_DESCRIPTION"};

constexpr const char* kPowerCards[] = {"POWERUP_helpcard_powerpellet", "POWERUP_helpcard_energizer",
                                       "POWERUP_helpcard_laser", "POWERUP_helpcard_electricfield",
                                       "POWERUP_helpcard_airstrike"};
constexpr const char* kPowerTitles[] = {"STR_POWERPELLET", "STR_POWERUP_ENERGIZER", "STR_POWERUP_LASER",
                                        "STR_POWERUP_ELECTRIC_FIELD", "STR_POWERUP_AIRSTRIKE"};
constexpr const char* kPowerDescriptions[] = {"STR_POWERPELLET_DESC", "STR_POWERUP_ENERGIZER_DESCRIPTION",
                                              "STR_POWERUP_LASER_DESCRIPTION",
                                              "STR_POWERUP_ELECTRICFIELD_DESCRIPTION",
                                              "STR_POWERUP_AIRSTRIKE_DESCRIPTION"};

constexpr const char* kLeagueCards[] = {"LEAGUE_helpcard_1", "LEAGUE_helpcard_2", "LEAGUE_helpcard_3"};
constexpr const char* kLeagueDescriptions[] = {"STR_UI_LEAGUE_RULES1", "STR_UI_LEAGUE_RULES2", "STR_UI_LEAGUE_RULES3"};

constexpr const char* kGiftCards[] = {"GIFT_helpcard_1", "GIFT_helpcard_2", "GIFT_helpcard_3"};
constexpr const char* kGiftTitles[] = {"STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD1_TITLE",
                                       "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD2_TITLE",
                                       "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD3_TITLE"};
constexpr const char* kGiftDescriptions[] = {"STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD1",
                                             "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD2",
                                             "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD3"};

using Member = HelpSlideshowMember;
const Member kMembers[] = {
    {Member::kGhosts, "GhostsHelpMenu", "MENU__GameSetup_ghosts_help", "STR_GHOST_TITLE", false,
     "POWERDOWN_helpcards_slideshow", 1, kGhostCards, 6, kGhostTitles, kGhostDescriptions, 6, 130, 100, 0.0f, 0.0f,
     0.0f},
    {Member::kPowerUps, "PowersUpHelpMenu", "MENU__GameSetup_powerups_help", "STR_POWERUP_TITLE", false,
     "POWERUP_helpcards_slideshow", 0, kPowerCards, 5, kPowerTitles, kPowerDescriptions, 5, 120, 100, 160.0f, 80.0f,
     0.0f},
    {Member::kLeague, "LeagueHelpMenu", "MENU_league_help", "STR_UI_LEAGUE_RULES_TITLE", true,
     "LEAGUE_helpcards_slideshow", 0, kLeagueCards, 3, nullptr, kLeagueDescriptions, 3, 130, 80, 800.0f, 100.0f,
     0.0f},
    {Member::kWeeklyGift, "SkinPlayerWeeklyGiftHelpMenu", "MENU_gift_help", "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_TITLE",
     true, "GIFT_helpcards_slideshow", 0, kGiftCards, 3, kGiftTitles, kGiftDescriptions, 3, 1000, 75, 350.0f, 520.0f,
     550.0f},
};

// The weekly gift's fitted texts: the card's title and description, the page title.
const AARectangle kGiftTitleBox(-260.0f, -60.0f, 260.0f, 60.0f);
const AARectangle kGiftDescriptionBox(-260.0f, -110.0f, 260.0f, 110.0f);
const AARectangle kGiftPageTitleBox(-700.0f, -60.0f, 700.0f, 60.0f);

// The league's second card lays its description out narrower on both sides.
constexpr int32_t kLeagueNarrowPage = 1;
constexpr float kLeagueNarrowing = 220.0f;

// The bundle view an element shows its picture through: itself, or one of its sub-elements.
BundleView* bundleViewIn(GameElement* element, int32_t depth = 0) {
    if (!element) return nullptr;
    if (auto* bundle = dynamic_cast<BundleView*>(element)) return bundle;
    if (depth >= 2) return nullptr;
    for (int32_t i = 0; i < 4; ++i)
        if (BundleView* found = bundleViewIn(element->getSubElement(i), depth + 1)) return found;
    return nullptr;
}

// The slideshow list: it follows the focus only while a card has it (the buttons below the list
// leave it where it is).
class SlideshowList : public ButtonsScrollableMenu {
public:
    SlideshowList(const AARectangle& rectangle, GameElement* content)
        : ButtonsScrollableMenu(rectangle, content, nullptr, kAxisHorizontal, kAlignCentreX | kAlignCentreY) {}

    void setFollowed(ButtonsNavigator* navigator, std::vector<Button*> buttons) {
        m_owner = navigator;
        m_cards = std::move(buttons);
    }
    void paint(Graphic* graphic) override {
        ButtonsScrollableMenu::paint(graphic);
        Button* focus = m_owner ? m_owner->getFocus() : nullptr;
        if (!focus || focus == m_followed) return;
        m_followed = focus;
        if (std::find(m_cards.begin(), m_cards.end(), focus) == m_cards.end()) return;
        const float at = focus->getScreenPosition().x - getContentOrigin().x;
        scrollAxesTo(kAxisHorizontal, getAxisContentOffset(kAxisHorizontal, at, 0.5f));
    }
    void start() override {
        ButtonsScrollableMenu::start();
        m_followed = nullptr;
    }

private:
    ButtonsNavigator* m_owner = nullptr;
    Button* m_followed = nullptr;
    std::vector<Button*> m_cards;
};

AARectangle boundsOf(Drawable* drawable) { return drawable ? drawable->getBounds() : AARectangle(); }

} // namespace

int32_t HelpSlideshowMember::titleSizeOf(int32_t pageIndex) const {
    if (kind == kPowerUps && (pageIndex == 1 || pageIndex == 3)) return 90;
    return titleSize;
}

int32_t HelpSlideshowMember::pageOfName(uint32_t nameHash) const {
    for (int32_t i = 0; i < cardCount; ++i)
        if (nameHash == registered(cardNames[i])) return i;
    return -1;
}

const HelpSlideshowMember& HelpSlideshowMember::get(Kind kind) {
    for (const Member& member : kMembers)
        if (member.kind == kind) return member;
    return kMembers[0];
}

// --- The card ---

Card::GhostsHelpMenuButtonCardDrawable(const HelpSlideshowMember& member, ButtonListener* owner, uint32_t layoutHash,
                                       int32_t pageIndex, float width, float height)
    : m_member(member), m_width(width), m_height(height), m_pageIndex(pageIndex) {
    const bool labels = member.kind == Member::kWeeklyGift;
    if (!labels) {
        setTextSlotName(0, registered("description_title"));
        setTextSlotName(1, registered("description_txt"));
    }
    attachButton(layoutHash, owner);
    if (!labels) {
        m_title = setTextStyle(0, MenuUtils::kLightFont, static_cast<int32_t>(kKeepInside), WrappedShrink,
                               member.titleSizeOf(pageIndex));
        m_description = setTextStyle(1, MenuUtils::kLargeFont, static_cast<int32_t>(kKeepInside), WrappedShrink,
                                     member.descriptionSize);
    }
}

Card::~GhostsHelpMenuButtonCardDrawable() = default;

void Card::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MyDynamicDrawableButton::createElement(drawable, elementNameHash, out);
    if (out || m_member.kind != Member::kWeeklyGift) return;
    const bool title = elementNameHash == registered("description_title");
    if (!title && elementNameHash != registered("description_txt")) return;
    MyTextLabel*& slot = title ? m_titleLabel : m_descriptionLabel;
    if (slot) {
        out = new DrawableMultiComponent(slot);
        return;
    }
    const uint32_t font = title || !drawable ? MenuUtils::kLightFont : MenuUtils::kLargeFont;
    MyTextLabel* label = MenuUtils::createTextLabel(drawable, font, nullptr);
    label->setText("");
    label->setTextFlags(kKeepInside);
    // The title's size of 1000 is fitted into its box; the layout element's box is not known while
    // the label is made, so the labels take the boxes the weekly gift's cards give them.
    if (title) label->setTextLayoutInRect(FitBox, 1000, kGiftTitleBox, 0.0f, 0.0f);
    else label->setTextLayoutInRect(WrappedShrink, 75, kGiftDescriptionBox, 0.0f, 0.0f);
    slot = label;
    out = label;
}

TextView* Card::getTitleText() const {
    if (m_titleLabel) return m_titleLabel->getTextView();
    return m_title;
}

TextView* Card::getDescriptionText() const {
    if (m_descriptionLabel) return m_descriptionLabel->getTextView();
    return m_description;
}

void Card::start() {
    GameElementWrapper::start();
    const bool known = m_pageIndex >= 0 && m_pageIndex < m_member.textCount;
    const size_t index = known ? static_cast<size_t>(m_pageIndex) : 0;
    if (m_member.kind == Member::kWeeklyGift) {
        // Another index shows the empty key on both labels.
        if (m_titleLabel) m_titleLabel->setTextKey(known ? m_member.titles[index] : "");
        if (m_descriptionLabel) m_descriptionLabel->setTextKey(known ? m_member.descriptions[index] : "");
        return;
    }
    if (!known) return;
    if (m_member.kind == Member::kLeague) {
        if (m_title) m_title->setText("");
        if (m_description) {
            m_description->setTextKey(m_member.descriptions[index]);
            if (m_pageIndex == kLeagueNarrowPage) {
                const TextSlot* slot = getTextSlot(1);
                AARectangle box = slot ? slot->box : AARectangle();
                box.minX += kLeagueNarrowing;
                box.maxX -= kLeagueNarrowing;
                m_description->setLayout(WrappedShrink, m_member.descriptionSize, box);
            }
        }
        return;
    }
    if (m_title) m_title->setTextKey(m_member.titles[index]);
    if (m_description) m_description->setTextKey(m_member.descriptions[index]);
}

void Card::load() { MyDynamicDrawableButton::load(); }

void Card::unload() { MyDynamicDrawableButton::unload(); }

void Card::paint(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushState();
    MyDynamicDrawableButton::paint(graphic);
    graphic->popState();
    const Vector3 scale = graphic->getMatrix().getScale();
    m_paintedScale = {scale.x, scale.y};
}

int32_t Card::execute(int64_t dt) {
    if (Button* button = getButton()) {
        const float x = m_width * m_appliedScale.x / 2.0f, y = m_height * m_appliedScale.y / 2.0f;
        button->setBounds(AARectangle(-x, -y, x, y));
    }
    return MyDynamicDrawableButton::execute(dt);
}

GameElement* Card::picture(int32_t index) {
    GameElement* view = getContent();
    if (!view) return nullptr;
    if (m_first) return view->getSubElement(index);
    GameElement* face = view->getSubElement(0);
    return face ? face->getSubElement(index) : nullptr;
}

void Card::setPictureState(int32_t state) {
    for (int32_t i = 0; i < 2; ++i)
        if (GameElement* element = picture(i)) element->setState(state);
}

int32_t Card::getPictureState() {
    GameElement* element = picture(1);
    return element ? element->getState() : -1;
}

std::vector<BundleView*> Card::getBundleViews() {
    std::vector<BundleView*> views;
    for (int32_t i = 1; i >= 0; --i)
        if (BundleView* view = bundleViewIn(picture(i))) views.push_back(view);
    return views;
}

// --- The dot ---

Dot::GhostsHelpMenuDotDrawable(ButtonListener* owner, uint32_t layoutHash) : MenuScreenDrawable(owner) {
    buildLayout(layoutHash);
    setNavigationActive(false);
}

void Dot::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash != registered("dot")) return;
    if (m_dot) {
        out = new DrawableMultiComponent(m_dot);
        return;
    }
    m_dot = MenuUtils::createButton(getOwner(), drawable, MenuUtils::kLightFont, nullptr);
    addButton(m_dot, true);
    out = m_dot;
}

void Dot::refreshNavigation() {
    setNavigationActive(false);
    clearFocus();
}

// --- The card container ---

GhostsHelpMenuScrollContainer::GhostsHelpMenuScrollContainer(const HelpSlideshowMember& member, uint16_t gap)
    : GameElementAggregate(false), m_member(member), m_gap(gap) {}

GhostsHelpMenuScrollContainer::~GhostsHelpMenuScrollContainer() { clear(); }

void GhostsHelpMenuScrollContainer::setFirstChild(GameElement* view) {
    if (m_first) return;
    m_first = std::make_unique<GameElementWrapper>();
    m_first->setElement(view, GameElementWrapper::kForwardLoad | GameElementWrapper::kOwnsElement);
    insertFront(m_first.get());
}

void GhostsHelpMenuScrollContainer::addCard(Card* card) {
    m_cards.push_back(card);
    add(card);
}

GameElement* GhostsHelpMenuScrollContainer::getFirstChild() const { return m_first.get(); }

void GhostsHelpMenuScrollContainer::load() {
    if (m_first) m_first->load();
}

void GhostsHelpMenuScrollContainer::unload() {
    if (m_first) m_first->unload();
}

void GhostsHelpMenuScrollContainer::start() {
    setActive(true);
    setVisible(true);
    if (m_first) m_first->start();
}

void GhostsHelpMenuScrollContainer::stop() {
    if (m_first) m_first->stop();
}

void GhostsHelpMenuScrollContainer::stopNow() {
    if (m_first) m_first->stopNow();
}

void GhostsHelpMenuScrollContainer::restart() {
    if (m_first) m_first->restart();
}

bool GhostsHelpMenuScrollContainer::isStopped() { return !m_first || m_first->isStopped(); }

int32_t GhostsHelpMenuScrollContainer::execute(int64_t dt) {
    if (m_first) m_first->execute(dt);
    return -1;
}

AARectangle GhostsHelpMenuScrollContainer::getBoundingBox() {
    if (getChildCount() == 0) return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const float firstWidth = m_first ? m_first->getBoundingBox().getWidth() : 0.0f;
    float pages = firstWidth;
    for (Card* card : m_cards) pages += card->getWidth();
    if (getChildCount() > 1) pages += static_cast<float>(getChildCount()) * m_gap;
    // The y range: every child's (the weekly gift's: its cards' only).
    bool any = false;
    float minY = 0.0f, maxY = 0.0f;
    for (uint16_t i = 0; i < getChildCount(); ++i) {
        GameElement* child = getChild(i);
        if (!child || (m_member.kind == Member::kWeeklyGift && child == m_first.get())) continue;
        const AARectangle box = child->getBoundingBox();
        minY = any ? std::min(minY, box.minY) : box.minY;
        maxY = any ? std::max(maxY, box.maxY) : box.maxY;
        any = true;
    }
    // The range is as wide as the pages, the gaps and the member's margins together. The cards are
    // centred on their origins and the first one stands at -W/2 (the weekly gift's further right):
    // the range begins at the first card's left edge, so that the first page fills the view at the
    // start and a page brought to the middle of the view shows whole; the margins are room after
    // the last page.
    const float total = pages + m_member.marginLeft + m_member.marginRight;
    const float left = -total / 2.0f + m_member.firstCardShift - firstWidth / 2.0f;
    return AARectangle(left, minY, left + total, maxY);
}

// --- The drawable ---

GhostsHelpMenuDrawable::GhostsHelpMenuDrawable(const HelpSlideshowMember& member, ButtonListener* owner)
    : MenuScreenDrawable(owner), m_member(member),
      m_container(std::make_unique<GhostsHelpMenuScrollContainer>(member, 0)) {
    buildLayout(registered(member.layout));
    if (m_pageTitle && m_member.kind != Member::kWeeklyGift) {
        const int32_t mode = m_member.kind == Member::kLeague ? FitBox : Block;
        m_pageTitle->setTextLayoutInRect(mode, 95, m_pageTitle->getBoundingBox(), 0.0f, 0.0f);
    }
    if (m_firstCard) {
        m_firstCard->setEffects(kFocusHighlight);
        m_firstCard->setEffects(kIdleShake);
    }
    if (m_firstDot && m_firstDot->getDot()) m_firstDot->getDot()->setEffects(kAllEffects);
    if (m_back) m_back->setEffects(kAllEffects);
    if (m_next) m_next->setEffects(kAllEffects);
}

// The layout goes with the base class, after the container: the list over the container does not
// own it.
GhostsHelpMenuDrawable::~GhostsHelpMenuDrawable() = default;

void GhostsHelpMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == registered("pageTitle")) {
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
    if (elementNameHash == registered("slideshow")) {
        if (m_list) {
            out = new DrawableMultiComponent(m_list);
            return;
        }
        // The element's own view (with the first card inside) heads the container.
        m_container->setFirstChild(drawable ? drawable->createPlayer(this) : nullptr);
        const AARectangle view(-kViewHalfWidth, -kViewHalfHeight, kViewHalfWidth, kViewHalfHeight);
        m_list = new SlideshowList(view, m_container.get());
        m_list->setBarImages(registered("scrollbar_center"), registered("scrollbar_left"), registered("scrollbar_right"));
        out = m_list;
        return;
    }
    if (elementNameHash == registered("slideshow_dots")) {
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
    if (m_member.hasNext && MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT_Next", m_next,
                                                           MenuUtils::kLightFont, nullptr, getOwner(), out, false))
        return;
    if (elementNameHash == registered("helpcard")) {
        if (m_firstCard) {
            out = new DrawableMultiComponent(m_firstCard);
            return;
        }
        m_firstCard = new Card(m_member, getOwner(), drawable ? drawable->getNameHash() : 0, m_member.firstPageIndex,
                               0.0f, 0.0f);
        m_firstCard->setFirst(true);
        out = m_firstCard;
    }
}

void GhostsHelpMenuDrawable::start() {
    MenuScreenDrawable::start();
    setButtonsEnabled(true);
    if (m_pageTitle) m_pageTitle->setTextKey(m_member.titleKey);
    if (m_list) m_list->setBarsVisible(ScrollableMenu::kAxisHorizontal, false);
    if (m_list) m_list->setScrollBarInputEnabled(false);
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

// --- The controller ---

GhostsHelpMenu::GhostsHelpMenu() : GhostsHelpMenu(HelpSlideshowMember::kGhosts) {}

GhostsHelpMenu::GhostsHelpMenu(HelpSlideshowMember::Kind kind)
    : MetaMenu(HelpSlideshowMember::get(kind).menuName), m_member(HelpSlideshowMember::get(kind)) {
    build();
}

GhostsHelpMenu::~GhostsHelpMenu() {
    if (m_listening)
        if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    // The container lets the cards go before they are deleted.
    if (m_drawable && m_drawable->getContainer()) m_drawable->getContainer()->clear();
    m_drawable.reset();
    m_dots.clear();
    m_cards.clear();
}

void GhostsHelpMenu::build() {
    m_drawable = std::make_unique<GhostsHelpMenuDrawable>(m_member, this);
    Card* first = m_drawable->getFirstCard();
    GhostsHelpMenuScrollContainer* container = m_drawable->getContainer();
    BundleView* pictures = first ? bundleViewIn(first->getContent() ? first->getContent()->getSubElement(1) : nullptr)
                                 : nullptr;
    auto* bundle = pictures ? dynamic_cast<DrawableBundle*>(pictures->getDrawable()) : nullptr;
    if (!bundle) {
        if (first)
            printText("[help] \"%s\": the first card shows no picture bundle; the slideshow has no pages\n",
                      m_member.layout);
        m_pageCount = 0;
    } else {
        const AARectangle box = boundsOf(bundle->getElementDrawable(0));
        first->setSize(box.getWidth(), box.getHeight());
        m_pageCount = 1;
        const uint32_t dots = registered("Slideshow_dots");
        const uint32_t cardLayout = registered(m_member.cardLayout);
        for (int32_t k = 1; k < bundle->getElementCount(); ++k) {
            Drawable* element = bundle->getElementDrawable(k);
            int32_t page = m_member.pageOfName(element ? element->getNameHash() : 0);
            if (page < 0) page = m_member.pageOfName(bundle->getElementName(k));
            if (page < 0) {
                // Cards and dots stay paired: the element makes no page.
                const char* name = element ? element->getName().c_str() : "";
                printText("[help] \"%s\": bundle element %d (\"%s\") is none of the screen's cards; it is left out\n",
                          m_member.layout, k, name);
                continue;
            }
            const AARectangle size = boundsOf(element);
            m_dots.push_back(std::make_unique<Dot>(this, dots));
            auto card = std::make_unique<Card>(m_member, this, cardLayout, page, size.getWidth(), size.getHeight());
            for (BundleView* view : card->getBundleViews()) view->setState(k);
            if (container) container->addCard(card.get());
            card->setEffects(kFocusHighlight);
            card->setEffects(kIdleShake);
            m_cards.push_back(std::move(card));
            ++m_pageCount;
        }
    }
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    if (auto* list = dynamic_cast<SlideshowList*>(m_drawable->getList())) {
        std::vector<Button*> followed;
        if (first && first->getButton()) followed.push_back(first->getButton());
        for (const auto& card : m_cards)
            if (card->getButton()) followed.push_back(card->getButton());
        list->setFollowed(navigator, std::move(followed));
    }
    if (m_drawable->getBackButtonOf()) navigator->addButton(m_drawable->getBackButtonOf());
    if (m_drawable->getNextButton()) navigator->addButton(m_drawable->getNextButton());
    if (first && first->getButton()) navigator->addButton(first->getButton());
    for (const auto& card : m_cards)
        if (card->getButton()) navigator->addButton(card->getButton());
}

ButtonsNavigator* GhostsHelpMenu::getNavigator() const { return m_drawable->getNavigator(); }

void GhostsHelpMenu::load() {
    MetaMenu::load();
    if (!m_loadState.beginLoad()) return;
    m_drawable->load();
    for (const auto& dot : m_dots) dot->loadLayout();
    for (const auto& card : m_cards) card->load();
}

void GhostsHelpMenu::unload() {
    if (m_loadState.beginUnload()) {
        m_drawable->unload();
        for (const auto& dot : m_dots) dot->unloadLayout();
        for (const auto& card : m_cards) card->unload();
    }
    MetaMenu::unload();
}

void GhostsHelpMenu::setOpenedFromLeague(bool fromLeague) {
    m_openedFrom = fromLeague;
    m_drawable->setShowsBackButton(fromLeague);
}

void GhostsHelpMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    if (ButtonsScrollableMenu* list = m_drawable->getList()) list->horizontal().motion.maximumSpeed = kStartedMaximumSpeed;
    // The meta state's flags decide which of the two buttons shows.
    if (m_member.kind == Member::kLeague) m_drawable->setShowsBackButton(m_openedFrom);
    if (m_member.kind == Member::kWeeklyGift) m_drawable->setShowsBackButton(m_firstTime);
    const bool league = m_member.kind == Member::kLeague;
    if (!league) m_drawable->start();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        m_dots[i]->start();
        m_cards[i]->start();
    }
    if (league) m_drawable->start();
    if (Card* first = m_drawable->getFirstCard()) first->start();
    Dot* firstDot = m_drawable->getFirstDot();
    m_currentDot = firstDot ? firstDot->getDot() : nullptr;
    m_currentCard = m_drawable->getFirstCard();
    MyButton* back = m_drawable->getBackButtonOf();
    MyButton* next = m_drawable->getNextButton();
    getNavigator()->setFocus(m_member.hasNext && !m_drawable->showsBackButton() ? next : back);
    if (!league) {
        selectPage(m_drawable->getFirstCard(), firstDot, true);
        linkNavigation();
    } else {
        linkNavigation();
    }
    if (isAnyDeviceConnected()) {
        if (!m_drawable->isFocusedButtonUsable()) getNavigator()->setFocus(back);
    } else {
        getNavigator()->setFocus(nullptr);
    }
    if (league) selectPage(m_drawable->getFirstCard(), firstDot, true);
    if (InputMgr* input = InputMgr::getSingleton(); input && !m_listening) {
        input->addListener(this);
        m_listening = true;
    }
}

void GhostsHelpMenu::stop() {
    if (m_listening) {
        if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
        m_listening = false;
    }
    // The requests stay for the meta state until the next start.
    const bool back = m_backRequested, finished = m_finished;
    const uint32_t flags = m_flags;
    MetaMenu::stop();
    m_backRequested = back, m_finished = finished, m_flags = flags;
    m_drawable->stop();
    for (const auto& dot : m_dots) dot->stop();
    for (const auto& card : m_cards) card->stop();
    if (ButtonsScrollableMenu* list = m_drawable->getList()) list->horizontal().motion.maximumSpeed = kStoppedMaximumSpeed;
}

bool GhostsHelpMenu::isStopped() { return m_drawable->isStopped(); }

bool GhostsHelpMenu::isContinueRequested() const {
    if (m_member.kind == Member::kLeague) return hasFlag(kPlayFlag);
    return m_member.kind == Member::kWeeklyGift && m_finished;
}

int32_t GhostsHelpMenu::execute(int64_t dt) {
    MetaMenu::execute(dt);
    m_frameDt = dt;
    Card* first = m_drawable->getFirstCard();
    if (first && first->getButton() && first->getButton()->isStopped() && !m_drawable->isStopped()) {
        first->start();
        first->setVisible(true);
        first->getButton()->setVisible(true);
    }
    // The back input stands for "BT Back" while it is enabled.
    MyButton* back = m_drawable->getBackButtonOf();
    if (!m_drawable->isStopped() && MenuUtils::takeBackInput(back)) {
        m_drawable->setButtonsEnabled(false);
        for (const auto& dot : m_dots)
            if (dot->getDot()) dot->getDot()->setEnabled(false);
        requestBack();
    }
    const bool league = m_member.kind == Member::kLeague;
    if (league) m_drawable->execute(dt);
    if (m_pageCount > 1) {
        layoutPages();
        followScroll();
    }
    if (!league) m_drawable->execute(dt);
    // The first card takes its painted scale once the first transition into the screen is over.
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    const bool transitionDone = meta ? meta->getMenuViewMgr().isTransitionFinished() : true;
    if (first && transitionDone && !m_scaleTaken && first->getPaintedScale().x != 0.0f) {
        m_scaleTaken = true;
        first->setAppliedScale(first->getPaintedScale());
    }
    return -1;
}

void GhostsHelpMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    const Vector4 origin = projectPointToScreen(graphic, {0.0f, 0.0f, 0.0f}, false);
    m_paintOrigin = {origin.x, origin.y};
    graphic->pushState();
    m_drawable->paint(graphic);
    graphic->popState();
    for (const auto& dot : m_dots) dot->paint(graphic);
}

void GhostsHelpMenu::requestBack() {
    m_backRequested = true;
    if (m_member.kind == Member::kLeague) setFlag(kBackToLeagueFlag);
}

void GhostsHelpMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    if (button == m_drawable->getBackButtonOf()) {
        requestBack();
        if (m_member.kind == Member::kWeeklyGift) m_drawable->setButtonsEnabled(false);
        return;
    }
    Card* card = nullptr;
    Dot* dot = nullptr;
    if (findDot(button, card, dot)) {
        if (button != m_currentDot) goToPage(card, dot);
        return;
    }
    if (button == m_drawable->getNextButton()) {
        if (m_member.kind == Member::kWeeklyGift) {
            m_finished = true;
            m_drawable->setButtonsEnabled(false);
        } else if (m_member.kind == Member::kLeague) {
            continueLeague();
        }
    }
}

void GhostsHelpMenu::continueLeague() {
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    ComMgr* transport = m_transport ? m_transport : (meta ? meta->getComMgr() : nullptr);
    PlayersDataMgr* players = PlayersDataMgr::getSingleton();
    const bool online = players && players->isOnline();
    if (transport && transport->canPlayOnline() && online) {
        setFlag(kPlayFlag);
        return;
    }
    MainMenu* main = m_mainMenu ? m_mainMenu : (meta ? meta->getMainMenu() : nullptr);
    if (main) {
        if (transport && transport->isMultiplayerGamingRestricted())
            main->setErrorPopupTexts("STR_ERROR_NETWORK", "STR_ERROR_NETWORK_UNDERAGE");
        if (!online) main->setErrorPopupTexts("STR_ERROR_NETWORK", "STR_ERROR_NO_NETWORK");
        main->clearNavigatorFocus();
        main->requestErrorPopupAtStart();
    }
    setFlag(kBackToMenuFlag);
}

bool GhostsHelpMenu::findDot(Button* button, Card*& card, Dot*& dot) const {
    Dot* firstDot = m_drawable->getFirstDot();
    if (firstDot && firstDot->getDot() == button) {
        card = m_drawable->getFirstCard();
        dot = firstDot;
        return true;
    }
    for (size_t i = 0; i < m_dots.size(); ++i) {
        if (m_dots[i]->getDot() != button) continue;
        card = m_cards[i].get();
        dot = m_dots[i].get();
        return true;
    }
    return false;
}

void GhostsHelpMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        if (!getNavigator()->getFocus()) getNavigator()->setFocus(m_drawable->getBackButtonOf());
    } else if (!isAnyDeviceConnected()) {
        getNavigator()->setFocus(nullptr);
    }
}

Card* GhostsHelpMenu::getCardOfPage(int32_t page) const {
    if (page == 0) return m_drawable->getFirstCard();
    if (page < 1 || page > static_cast<int32_t>(m_cards.size())) return nullptr;
    return m_cards[static_cast<size_t>(page - 1)].get();
}

Dot* GhostsHelpMenu::getDotOfPage(int32_t page) const {
    if (page == 0) return m_drawable->getFirstDot();
    if (page < 1 || page > static_cast<int32_t>(m_dots.size())) return nullptr;
    return m_dots[static_cast<size_t>(page - 1)].get();
}

int32_t GhostsHelpMenu::getCurrentPage() const {
    for (int32_t page = 0; page <= static_cast<int32_t>(m_cards.size()); ++page)
        if (m_currentCard && getCardOfPage(page) == m_currentCard) return page;
    return -1;
}

// --- Paging ---

void GhostsHelpMenu::selectPage(Card* card, Dot* dot, bool force) {
    if (!card || (card == m_currentCard && !force)) return;
    if (m_currentDot) {
        m_currentDot->setEnabled(true);
        m_currentDot->setState(0);
    }
    m_currentDot = dot ? dot->getDot() : nullptr;
    if (m_currentDot) m_currentDot->setState(1);
    if (m_currentCard) m_currentCard->setPictureState(2);
    card->setPictureState(0);
    m_currentCard = card;
    const bool focus = m_member.kind != Member::kLeague || !force;
    if (focus && isAnyDeviceConnected() && card->getButton()) getNavigator()->setFocus(card->getButton());
}

void GhostsHelpMenu::layoutPages() {
    Card* first = m_drawable->getFirstCard();
    GhostsHelpMenuScrollContainer* container = m_drawable->getContainer();
    Dot* firstDot = m_drawable->getFirstDot();
    if (!first || !first->getButton() || !container) return;
    const float g = container->getGap();
    const float w = container->getBoundingBox().getWidth();
    Button* f = first->getButton();
    f->setX(-w / 2.0f + (m_member.kind == Member::kWeeklyGift ? m_member.firstCardShift : 0.0f));
    if (getNavigator()->getFocus() == f) selectPage(first, firstDot, false);
    MyButton* firstDotButton = firstDot ? firstDot->getDot() : nullptr;
    if (firstDotButton) firstDotButton->setX(-(static_cast<float>(m_pageCount) * kDotSpacing) / 2.0f);
    float a = f->getX() + g;
    // The created dots are painted by the controller: their places are the first dot's painted
    // place brought into the controller's space.
    const Vector2 painted = firstDotButton ? firstDotButton->getScreenPosition() : Vector2();
    const float dx = painted.x - m_paintOrigin.x, dy = painted.y - m_paintOrigin.y;
    const Vector2 firstScale = first->getPaintedScale();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        Card& card = *m_cards[i];
        if (MyButton* dot = m_dots[i]->getDot()) {
            dot->setX(dx + static_cast<float>(i + 1) * kDotSpacing);
            dot->setY(dy);
            dot->execute(m_frameDt);
        }
        if (firstScale.x != 0.0f && firstScale.y != 0.0f) card.setAppliedScale(firstScale);
        const float s = card.getAppliedScale().x, wi = card.getWidth();
        float x = 0.0f;
        if (i == 0) {
            if (m_member.kind == Member::kLeague) {
                x = first->getAppliedScale().x * first->getWidth() / 2.0f + s * a + s * wi / 2.0f;
                a = x + s * wi / 2.0f;
            } else {
                x = s * (a + wi);
                a = x + s * wi / 2.0f + g;
            }
        } else {
            x = a + s * wi / 2.0f;
            a = a + s * wi + g;
        }
        if (Button* button = card.getButton()) {
            button->setX(x);
            if (getNavigator()->getFocus() == button) selectPage(&card, m_dots[i].get(), false);
        }
        card.execute(m_frameDt);
    }
}

void GhostsHelpMenu::followScroll() {
    ButtonsScrollableMenu* list = m_drawable->getList();
    if (!list) return;
    ScrollableMenu::Axis& axis = list->horizontal();
    if (axis.motion.velocity == 0.0f || axis.motion.rampActive) return;
    // The content's abscissa under the middle of the view.
    const float probe = axis.contentMin + axis.motion.position + axis.viewLength() / 2.0f;
    const Vector2 origin = list->getContentOrigin();
    for (int32_t page = 0; page < m_pageCount; ++page) {
        Card* card = getCardOfPage(page);
        Button* button = card ? card->getButton() : nullptr;
        if (!button) continue;
        const float at = button->getScreenPosition().x - origin.x;
        const AARectangle box = button->getBoundingBox();
        if (probe >= at + box.minX && probe <= at + box.maxX) {
            selectPage(card, getDotOfPage(page), false);
            return;
        }
    }
}

void GhostsHelpMenu::goToPage(Card* card, Dot* dot) {
    selectPage(card, dot, false);
    ButtonsScrollableMenu* list = m_drawable->getList();
    if (!list || !card || !card->getButton()) return;
    const float at = card->getButton()->getScreenPosition().x - list->getContentOrigin().x;
    const float target = list->getAxisContentOffset(ScrollableMenu::kAxisHorizontal, at, 0.5f);
    list->scrollAxesTo(ScrollableMenu::kAxisHorizontal, target);
}

void GhostsHelpMenu::linkNavigation() {
    ButtonsNavigator* nav = getNavigator();
    nav->clearLinks();
    Button* back = m_drawable->getBackButtonOf();
    Button* next = m_drawable->getNextButton();
    Card* firstCard = m_drawable->getFirstCard();
    Button* first = firstCard ? firstCard->getButton() : nullptr;
    const int32_t cards = static_cast<int32_t>(m_cards.size());
    auto cardButton = [&](int32_t i) -> Button* { return i >= 0 && i < cards ? m_cards[static_cast<size_t>(i)]->getButton() : nullptr; };
    auto link = [nav](Button* from, int32_t direction, Button* to) {
        if (from && to) nav->addLink(from, direction, to);
    };
    const bool leagueNext = m_member.kind == Member::kLeague && !m_drawable->showsBackButton();
    if (!leagueNext) {
        link(back, NavRight, first);
        link(back, NavDown, first);
    }
    // The weekly gift's continue goes to its last card (a single page: none).
    if (m_member.kind == Member::kWeeklyGift) link(next, NavLeft, cardButton(cards - 1));
    if (!leagueNext) {
        link(first, NavUp, back);
        link(first, NavLeft, back);
    } else {
        link(first, NavDown, next);
        if (m_pageCount < 3) {
            link(first, NavRight, next);
            link(next, NavUp, first);
        } else {
            link(next, NavUp, cardButton(cards - 1));
            link(cardButton(cards - 1), NavRight, next);
        }
    }
    for (int32_t i = 0; i < cards; ++i) {
        if (i == 0) link(first, NavRight, cardButton(0));
        link(cardButton(i), NavLeft, i == 0 ? first : cardButton(i - 1));
        if (i < cards - 1) link(cardButton(i), NavRight, cardButton(i + 1));
        if (m_member.kind == Member::kLeague) link(cardButton(i), NavDown, next);
    }
    if (m_member.kind == Member::kWeeklyGift) link(cardButton(cards - 1), NavRight, next);
}
