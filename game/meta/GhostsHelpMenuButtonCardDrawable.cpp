/*
 * Builds one page of a help slideshow as a button and fills its title and description by page
 * index. The weekly gift makes its own two labels in createElement(), while the other members use
 * text slots 0 and 1 of the base button. Construction only prepares these texts; start() writes
 * them from the member's tables. After that execute() derives the touch bounds from the size and
 * applied scale, and paint() records the scale the card was drawn under.
 */
#include "game/meta/GhostsHelpMenuButtonCardDrawable.h"

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/BundleView.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyTextLabel;

namespace {

using Card = GhostsHelpMenuButtonCardDrawable;
using Member = HelpSlideshowMember;
constexpr uint32_t kKeepInside = AlignKeepInside;

// The weekly gift's fitted texts: the card's title and description, the page title.
const AARectangle kGiftTitleBox(-260.0f, -60.0f, 260.0f, 60.0f);
const AARectangle kGiftDescriptionBox(-260.0f, -110.0f, 260.0f, 110.0f);
const AARectangle kGiftPageTitleBox(-700.0f, -60.0f, 700.0f, 60.0f);

// The league's second card lays its description out narrower on both sides.
constexpr int32_t kLeagueNarrowPage = 1;
constexpr float kLeagueNarrowing = 220.0f;

} // namespace

// Searches depth first, testing an element before its children. The root is depth 0, so an element
// at depth 2 is still tested but its children are not, and only sub-elements 0 to 3 are tried.
BundleView* Card::bundleViewIn(GameElement* element, int32_t depth) {
    if (!element) return nullptr;
    if (auto* bundle = dynamic_cast<BundleView*>(element)) return bundle;
    if (depth >= 2) return nullptr;
    for (int32_t i = 0; i < 4; ++i)
        if (BundleView* found = bundleViewIn(element->getSubElement(i), depth + 1)) return found;
    return nullptr;
}


// The member is kept by reference, so it must outlive the card. For a weekly gift m_title and
// m_description stay null, which is why later code checks them before use.
Card::GhostsHelpMenuButtonCardDrawable(const HelpSlideshowMember& member, ButtonListener* owner, uint32_t layoutHash,
                                       int32_t pageIndex, float width, float height)
    : m_member(member), m_width(width), m_height(height), m_pageIndex(pageIndex) {
    const bool labels = member.kind == Member::kWeeklyGift;
    if (!labels) {
        setTextSlotName(0, MenuUtils::registeredHash("description_title"));
        setTextSlotName(1, MenuUtils::registeredHash("description_txt"));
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

// The base class goes first, and an element it supplies is kept. A label is made only for the
// weekly gift and only for the two text names.
void Card::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MyDynamicDrawableButton::createElement(drawable, elementNameHash, out);
    if (out || m_member.kind != Member::kWeeklyGift) return;
    const bool title = elementNameHash == MenuUtils::registeredHash("description_title");
    if (!title && elementNameHash != MenuUtils::registeredHash("description_txt")) return;
    MyTextLabel*& slot = title ? m_titleLabel : m_descriptionLabel;
    // A repeated name wraps the label already made, so a single label carries the text and start()
    // has one place to write it.
    if (slot) {
        out = new DrawableMultiComponent(slot);
        return;
    }
    // The test groups as (title || !drawable): the large font is used only for a description that
    // has a drawable.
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
    // Valid pages run from 0 to textCount - 1. Outside that range index falls back to 0 and is not
    // used to read the tables.
    const bool known = m_pageIndex >= 0 && m_pageIndex < m_member.textCount;
    const size_t index = known ? static_cast<size_t>(m_pageIndex) : 0;
    if (m_member.kind == Member::kWeeklyGift) {
        // Another index shows the empty key on both labels.
        if (m_titleLabel) m_titleLabel->setTextKey(known ? m_member.titles[index] : "");
        if (m_descriptionLabel) m_descriptionLabel->setTextKey(known ? m_member.descriptions[index] : "");
        return;
    }
    // Members other than the weekly gift keep whatever text they had when the page is out of
    // range.
    if (!known) return;
    // The league has no title table (titles is null), so this branch must return before the
    // general code below reads titles[index].
    if (m_member.kind == Member::kLeague) {
        if (m_title) m_title->setText("");
        if (m_description) {
            m_description->setTextKey(m_member.descriptions[index]);
            if (m_pageIndex == kLeagueNarrowPage) {
                const TextSlot* slot = getTextSlot(1);
                // The box is a copy, so the slot's own box is not narrowed further at each start.
                // A box from -500 to 500 becomes -280 to 280.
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
    // Read after popState(), so the scale is the one the caller painted with, free of changes made
    // while painting the card.
    const Vector3 scale = graphic->getMatrix().getScale();
    m_paintedScale = {scale.x, scale.y};
}

// Bounds are centred on the origin and set before the base class runs its step. A 600 by 400 card
// at scale 0.5 gets -150 to 150 across and -100 to 100 down. A card of size 0 by 0 has empty
// bounds until setSize() is called.
int32_t Card::execute(int64_t dt) {
    if (Button* button = getButton()) {
        const float x = m_width * m_appliedScale.x / 2.0f, y = m_height * m_appliedScale.y / 2.0f;
        button->setBounds(AARectangle(-x, -y, x, y));
    }
    return MyDynamicDrawableButton::execute(dt);
}

// The first card holds its pictures directly in its content; a created card holds them one level
// deeper, under sub-element 0. setFirst() must therefore match how the card was made.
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

// Reads picture 1 alone, as setPictureState() gives both pictures the same state; -1 means that
// picture is absent.
int32_t Card::getPictureState() {
    GameElement* element = picture(1);
    return element ? element->getState() : -1;
}

// Picture 1 comes before picture 0. A picture without a bundle view is skipped, so a position in
// the result does not identify the picture.
std::vector<BundleView*> Card::getBundleViews() {
    std::vector<BundleView*> views;
    for (int32_t i = 1; i >= 0; --i)
        if (BundleView* view = bundleViewIn(picture(i))) views.push_back(view);
    return views;
}
