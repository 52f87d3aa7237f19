/*
 * Builds a save slot card from a dynamic button, six text slots and a badge. The constructor names
 * the slots, attaches the button and then styles the texts; later calls reach a text through its
 * slot number and do nothing where the layout gave that slot no view. The badge keeps a state of
 * its own, apart from the card's, and shows it again whenever it is started while visible.
 */
#include "game/meta/SaveSlotCardDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GameElementWrapper.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"

using namespace Kesto;

namespace {

constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;

struct SlotStyle {
    const char* element;
    int32_t size;
};
// The order must match TextSlot, because the index into this table is also the slot number.
constexpr SlotStyle kSlots[SaveSlotCardDrawable::kTextSlotCount] = {
    {"date", 55},
    {"time", 40},
    {"number", 110},
    {"played", 30},
    {"playtime", 30},
    {"badge_name", 50},
};

uint32_t registered(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

} // namespace

// The badge: a view of the layout element's drawable that paints nothing while hidden.
class SaveSlotCardDrawable::Badge : public GameElementWrapper {
public:
    // The wrapper owns the view, which may be null when the element has no drawable.
    explicit Badge(GameElement* view) { setElement(view, kForwardLoad | kOwnsElement); }

    void show(int32_t state) {
        // Recorded even without a view, so getBadgeState() has to test for the view separately.
        m_shown = state >= 0;
        GameElement* view = getElement();
        if (!view) return;
        if (!m_shown) {
            view->stopNow();
            return;
        }
        m_state = state;
        // A running view only changes state; one stopped by an earlier hide must be started first.
        if (!view->isActive()) view->start();
        view->setState(state);
    }
    bool isShown() const { return m_shown; }

    // A start shows the badge's state again.
    void start() override {
        if (!m_shown) return;
        GameElementWrapper::start();
        if (GameElement* view = getElement()) view->setState(m_state);
    }
    void paint(Graphic* graphic) override {
        if (m_shown) GameElementWrapper::paint(graphic);
    }
    // The card hands its own state (saved or new game) to every part; the badge keeps its ranking.
    void setState(int32_t index) override { (void)index; }

private:
    bool m_shown = false;
    int32_t m_state = 0;
};

SaveSlotCardDrawable::SaveSlotCardDrawable(uint32_t drawableNameHash, ButtonListener* listener, const char* number) {
    for (int32_t i = 0; i < kTextSlotCount; ++i) setTextSlotName(i, registered(kSlots[i].element));
    attachButton(drawableNameHash, listener);
    for (int32_t i = 0; i < kTextSlotCount; ++i)
        setTextStyle(i, MenuUtils::kLightFont, static_cast<int32_t>(kCentred), FitBox, kSlots[i].size);
    // Set last, since setText() drops the text of a slot that has no view yet.
    setText(kNumber, number);
}

SaveSlotCardDrawable::~SaveSlotCardDrawable() = default;

void SaveSlotCardDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MyDynamicDrawableButton::createElement(drawable, elementNameHash, out);
    // An element the base class has already supplied is left as it is.
    if (elementNameHash != registered("badge") || out) return;
    if (m_badge) {
        // A repeated element shares the one badge, so setBadge() still has a single object to
        // update.
        out = new DrawableMultiComponent(m_badge);
        return;
    }
    m_badge = new Badge(drawable ? drawable->createView(nullptr) : nullptr);
    out = m_badge;
}

void SaveSlotCardDrawable::paint(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushState();
    MyDynamicDrawableButton::paint(graphic);
    graphic->popState();
}

// Lays the texts out again so that they pick up the language and strings now in force.
void SaveSlotCardDrawable::reloadTexts() {
    // The card's look (saved or new game) outlives the restart.
    const int32_t state = getState();
    stopNow();
    for (int32_t i = 0; i < kTextSlotCount; ++i) {
        TextView* view = getTextView(i);
        // On a card that is not loaded the pair is skipped, since it would leave the text loaded
        // while the card is not.
        if (!view || !isLoaded()) continue;
        view->unload();
        view->load();
    }
    start();
    setState(state);
}

void SaveSlotCardDrawable::setText(int32_t slot, const char* text) {
    if (TextView* view = getTextView(slot)) view->setText(text);
}

void SaveSlotCardDrawable::setTextString(int32_t slot, const std::string& text) {
    if (TextView* view = getTextView(slot)) view->setTextString(text);
}

std::string SaveSlotCardDrawable::getText(int32_t slot) const {
    const TextView* view = getTextView(slot);
    const char* text = view ? view->getText() : nullptr;
    // A null text must not reach the std::string constructor, so it becomes an empty string.
    return text ? text : "";
}

int32_t SaveSlotCardDrawable::badgeStateOf(const LeagueRanking& ranking) {
    if (ranking.m_material <= LeagueRanking::NONE) return -1;
    if (ranking.m_material >= LeagueRanking::LEGENDARY) return kLegendaryBadgeState;
    // A rank outside 1 to 3 (a hand-edited save) keeps to its material's three states.
    const uint32_t rank = ranking.m_rank < 1 ? 1 : (ranking.m_rank > 3 ? 3 : ranking.m_rank);
    // Each material takes three states in a row: material 2 at rank 3 gives 6 + 3 - 4 = 5, and
    // material 3 at rank 1 gives the next one, 6.
    return 3 * ranking.m_material + static_cast<int32_t>(rank) - 4;
}

// The ranking is stored even when the layout has no badge, so getBadge() still returns it.
void SaveSlotCardDrawable::setBadge(const LeagueRanking& ranking) {
    m_badgeRanking = ranking;
    if (m_badge) m_badge->show(badgeStateOf(ranking));
}

int32_t SaveSlotCardDrawable::getBadgeState() const {
    if (!m_badge || !m_badge->isShown() || !m_badge->getElement()) return -1;
    return m_badge->getElement()->getState();
}
