/*
 * Runs the save slot screen: three cards, each filled from its slot's records, and the choice of
 * one of them. start() either takes over the slot noted from a crashed run and shows nothing, or
 * starts the drawable and refreshes the cards in order. Each refresh loads its slot into the one
 * shared SaveGame and may switch the language, so start() puts the language back afterwards, while
 * the records left in memory are those of the last card refreshed. A click only records the slot
 * in m_chosenSlot and disables the buttons.
 */
#include "game/meta/SaveSlotsMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/InputMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/time/TimeMgr.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/SaveSlotCardDrawable.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>
#include <climits>
#include <string>

using namespace Kesto;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayout = djb2Hash("MENU_SaveSlot_set");
constexpr const char* kCardNames[SaveSlotsMenuDrawable::kCardCount] = {"slot1", "slot2", "slot3"};
constexpr const char* kCardNumbers[SaveSlotsMenuDrawable::kCardCount] = {"1", "2", "3"};
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;
constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;

uint32_t registered(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

// A stamp counts as unset only when all six fields are -1; with one field set it is treated as a
// saved game and goes through inCalendar().
bool isUnset(const Date& date) {
    return date.year == -1 && date.month == -1 && date.day == -1 && date.hour == -1 && date.minutes == -1 &&
           date.seconds == -1;
}

// A stamp kept inside the calendar, so that a hand-edited one (month 13, day 0, hour 25) is shown
// as some real date and no table is read past its end.
Date inCalendar(const Date& date) {
    // Each field is limited on its own: month 13 becomes 12, day 0 becomes 1 and hour 25 becomes
    // 23.
    return Date(std::clamp(date.year, 1, 9999), std::clamp(date.month, 1, 12), std::clamp(date.day, 1, 31),
                std::clamp(date.hour, 0, 23), std::clamp(date.minutes, 0, 59), std::clamp(date.seconds, 0, 59));
}

// Every right-to-left mark (U+200F) taken out.
std::string withoutRightToLeftMarks(std::string text) {
    static const std::string kMark = "\xE2\x80\x8F";
    // The search resumes at the place of the erased mark, so two marks in a row are both removed.
    for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at)) text.erase(at, kMark.size());
    return text;
}

// Compared while still unsigned and 64 bits wide, so a huge value gives INT32_MAX and not a
// negative number.
int32_t clampedInt(uint64_t value) { return value > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value); }

// Language id under the texts' write lock, then every registered text laid out again.
void setLanguageAndRefresh(int32_t language) {
    TextMgr* texts = TextMgr::getSingleton();
    // An id outside the known languages changes nothing, and the texts are not laid out again
    // either.
    if (!texts || language < 0 || language >= TextMgr::kLanguageCount) return;
    texts->lockTexts();
    texts->setLanguage(language);
    texts->unlockTexts();
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->refreshTexts();
    else TextView::reloadAll();
}

} // namespace

// --- The drawable ---

SaveSlotsMenuDrawable::SaveSlotsMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    // Must come before the links, which need the cards that createElement() makes for the layout.
    buildLayout(kLayout);
    ButtonsNavigator* navigator = getNavigator();
    // Links neighbours both ways, 1 with 2 and 2 with 3; there is no link from the last card round
    // to the first. A missing card or button only loses its own links.
    for (int32_t i = 0; i + 1 < kCardCount; ++i) {
        Button* left = m_cards[i] ? m_cards[i]->getButton() : nullptr;
        Button* right = m_cards[i + 1] ? m_cards[i + 1]->getButton() : nullptr;
        if (!left || !right) continue;
        navigator->addLink(left, NavRight, right);
        navigator->addLink(right, NavLeft, left);
    }
}

void SaveSlotsMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    for (int32_t i = 0; i < kCardCount; ++i) {
        if (elementNameHash != registered(kCardNames[i])) continue;
        if (m_cards[i]) {
            // A repeated element name wraps the existing card, so each slot keeps one card and one
            // button.
            out = new DrawableMultiComponent(m_cards[i]);
            return;
        }
        auto* card = new SaveSlotCardDrawable(drawable ? drawable->getNameHash() : 0, getOwner(), kCardNumbers[i]);
        card->setEffects(kAllEffects);
        m_cards[i] = card;
        if (card->getButton()) addButton(card->getButton(), true);
        out = card;
        return;
    }
    const bool boxed = hasBounds();
    // Without bounds from the layout, the text gets a box 450 wide and 60 high, centred on the
    // origin.
    const AARectangle box = boxed ? getBounds() : AARectangle(-225.0f, -30.0f, 225.0f, 30.0f);
    const bool made = !m_information;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "information", m_information,
                                          MenuUtils::kLightFont, "STR_UI_SAVE_SLOTS_INFO_GAME_CENTER", out) &&
        made && m_information) {
        m_information->setTextLayoutInRect(FitBox, 50, box, 0.0f, 0.0f);
        m_information->setTextFlags(kCentred);
    }
}

// Takes the card texts and the information text out of the global reload. It finds the views
// through the cards, so it has to run after the layout is built. From then on a language change
// reaches these texts only through the explicit reloads in start() and reloadTexts().
void SaveSlotsMenuDrawable::leaveTextRegistry() {
    TextViewRegistry* registry = TextViewRegistry::getInstance();
    if (!registry) return;
    for (SaveSlotCardDrawable* card : m_cards) {
        if (!card) continue;
        for (int32_t i = 0; i < SaveSlotCardDrawable::kTextSlotCount; ++i)
            if (TextView* view = card->getTextView(i)) registry->remove(view);
    }
    if (m_information && m_information->getTextView()) registry->remove(m_information->getTextView());
}

void SaveSlotsMenuDrawable::start() {
    // The label has left the text registry, so it is unloaded and loaded here to follow a language
    // change made since the last start.
    if (m_information) {
        m_information->stopNow();
        m_information->unload();
        m_information->load();
        m_information->setTextKey("STR_UI_SAVE_SLOTS_INFO_GAME_CENTER");
    }
    MenuScreenDrawable::start();
}

void SaveSlotsMenuDrawable::paint(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushState();
    MenuScreenDrawable::paint(graphic);
    graphic->popState();
}

Button* SaveSlotsMenuDrawable::getDefaultButton() { return m_cards[0] ? m_cards[0]->getButton() : nullptr; }

// Slots count from 1 and the array from 0: slot 3 is index 2, while 0 and 4 give null.
SaveSlotCardDrawable* SaveSlotsMenuDrawable::getCard(int32_t slot) const {
    return slot >= 1 && slot <= kCardCount ? m_cards[static_cast<size_t>(slot - 1)] : nullptr;
}

// Gives 0 for a button that belongs to no card, a value chooseSlot() refuses.
int32_t SaveSlotsMenuDrawable::slotOfButton(const Button* button) const {
    if (!button) return 0;
    for (int32_t i = 0; i < kCardCount; ++i)
        if (m_cards[i] && m_cards[i]->getButton() == button) return i + 1;
    return 0;
}

// Fills one card from its slot. The slot's records stay in the shared SaveGame afterwards, so all
// reads for this card must happen before another slot is selected. The language passed in is the
// fallback for a slot that has none of its own.
void SaveSlotsMenuDrawable::refreshCard(int32_t slot, int32_t language) {
    SaveSlotCardDrawable* card = getCard(slot);
    if (!card) return;
    SaveGame& save = SaveGame::get();
    // The slot's records replace the ones in memory; a language it chose is applied.
    save.selectSlot(slot, false);
    const int32_t saved = save.getSettings().m_language;
    // Without this, a slot with no valid language would be shown in the one applied for the card
    // before it.
    if (saved < 0 || saved >= TextMgr::kLanguageCount) setLanguageAndRefresh(language);

    SaveProgressionData& progression = save.getProgression();
    bool stampedNow = false;
    if (isUnset(progression.m_timeStamp) && progression.m_hasTriedOutTutorial) {
        // Played but never saved: stamped now, in memory only.
        TimeMgr* time = TimeMgr::getSingleton();
        progression.m_timeStamp = time ? time->getLocalDate() : Date();
        // The unsaved time moves into the total and is then zeroed, so it cannot be counted twice:
        // 60000 with 5000 unsaved becomes 65000 with 0.
        progression.m_timePlayedInMilliSeconds += progression.m_unsavedTimePlayedInMilliSeconds;
        progression.m_unsavedTimePlayedInMilliSeconds = 0;
        stampedNow = true;
    }

    using Card = SaveSlotCardDrawable;
    // Tested again because the block above may just have set the stamp; what is still unset here
    // is a new game.
    if (isUnset(progression.m_timeStamp)) {
        card->setState(1);
        if (TextView* date = card->getTextView(Card::kDate)) date->setTextKey("STR_UI_SAVE_SLOTS_NEW_GAME");
        card->setBadge(LeagueRanking(LeagueRanking::NONE, 0));
        // Cleared because the card may still hold the texts of an earlier refresh.
        for (int32_t text : {Card::kBadgeName, Card::kPlayTime, Card::kPlayed, Card::kTime}) card->setText(text, "");
        return;
    }

    card->setState(0);
    TextMgr* texts = TextMgr::getSingleton();
    const int32_t current = texts ? texts->getLanguageAt(0) : TextMgr::kNoLanguage;
    TimeMgr* time = TimeMgr::getSingleton();
    // A limited copy is formatted; the stamp in the records keeps its stored fields.
    const Date stamp = inCalendar(progression.m_timeStamp);
    card->setTextString(Card::kDate, time ? time->formatDate(stamp, current) : std::string());
    card->setTextString(Card::kTime, time ? time->formatTime(stamp, current) : std::string());
    // For Arabic the date is set with an explicit direction, read back from the view, stripped of
    // its marks and set again with the same direction.
    if (current == TextMgr::kArabic) {
        if (TextView* date = card->getTextView(Card::kDate)) {
            date->setTextWithDirection(date->getText(), 1);
            const std::string cleaned = withoutRightToLeftMarks(date->getText() ? date->getText() : "");
            date->setTextWithDirection(cleaned.c_str(), 1);
        }
    }
    if (stampedNow) {
        card->setText(Card::kPlayed, "");
    } else {
        card->setTextString(Card::kPlayed, texts ? texts->getStringAt(0, "STR_UI_SAVE_SLOTS_TIME_PLAYED") : std::string());
        std::string playTime = texts ? texts->getStringAt(0, "STR_UI_SAVESLOT_PLAYED_TIME") : std::string();
        const uint64_t ms = progression.m_timePlayedInMilliSeconds;
        // Beyond 2^31 hours the count is shown at its largest, never wrapped.
        playTime = replacePlaceholderInt(playTime, 1, clampedInt(ms / kMsPerHour));
        // The minutes left over after whole hours: 5430000 ms is 90 full minutes, so placeholder 1
        // gets 1 and placeholder 2 gets 30.
        playTime = replacePlaceholderInt(playTime, 2, static_cast<int32_t>((ms / kMsPerMinute) % 60));
        card->setTextString(Card::kPlayTime, playTime);
    }
    // Read from the records selected at the top, so this is the ranking of this slot and not of
    // the one in play.
    const LeagueRanking ranking = save.getLeagueMgr().getCurrentRanking();
    card->setBadge(ranking);
    card->setTextString(Card::kBadgeName, ranking.getDisplayText());
}

// --- The menu ---

SaveSlotsMenu::SaveSlotsMenu() : MetaMenu("SaveSlotsMenu") {
    // The cards' texts switch language card by card: the global reload leaves them alone.
    m_drawable = std::make_unique<SaveSlotsMenuDrawable>(this);
    m_drawable->leaveTextRegistry();
}

// Released here, while the menu that the drawable holds as its owner is still whole.
SaveSlotsMenu::~SaveSlotsMenu() { m_drawable.reset(); }

void SaveSlotsMenu::load() {
    MetaMenu::load();
    if (m_loadState.beginLoad()) m_drawable->load();
}

void SaveSlotsMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
    MetaMenu::unload();
}

void SaveSlotsMenu::start() {
    // A deferred load is made up for now, before the cards are needed.
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_showing = false;
    SaveGame& save = SaveGame::get();
    // Must come before the crash slot is read, since the merge can bring in its value.
    save.getExtra().loadAndMerge();
    const int32_t crashSlot = save.getExtra().m_lastSaveSlotUsedBeforeACrash;
    if (crashSlot >= 1 && crashSlot <= SaveGame::kSlotCount) {
        // The slot of the last run is taken again; nothing is shown.
        m_chosenSlot = crashSlot;
        // m_showing stays false on this path, so execute() and paint() leave the drawable alone.
        m_drawable->stopNow();
        return;
    }
    // 0 means that no slot was noted and passes silently; another value outside the slots is
    // logged, and the screen is shown as usual.
    if (crashSlot != 0)
        printText("[saveslots] saveExtra.xml names save slot %d, which does not exist; the slots are shown\n", crashSlot);

    m_showing = true;
    m_drawable->start();
    TextMgr* texts = TextMgr::getSingleton();
    // Remembered before the loop, because selecting a slot can switch the language.
    const int32_t language = texts ? texts->getLanguageAt(0) : TextMgr::kNoLanguage;
    for (int32_t slot = 1; slot <= SaveSlotsMenuDrawable::kCardCount; ++slot) {
        SaveSlotCardDrawable* card = m_drawable->getCard(slot);
        if (!card) continue;
        // The order matters: the card is restarted, filled in its slot's language, and only then
        // are its texts laid out again, before the next slot can change the language.
        // reloadTexts() keeps the state that refreshCard() chose.
        card->stop();
        card->start();
        m_drawable->refreshCard(slot, language);
        card->reloadTexts();
    }
    // The game goes on in the language it had; only the chosen slot's own language changes it.
    if (texts && texts->getLanguageAt(0) != language) setLanguageAndRefresh(language);
    updateFocus(isAnyDeviceConnected());
}

void SaveSlotsMenu::stop() {
    MetaMenu::stop();
    m_showing = false;
    m_drawable->stop();
}

bool SaveSlotsMenu::isStopped() { return m_drawable->isStopped(); }

int32_t SaveSlotsMenu::execute(int64_t dt) {
    // Nothing advances after a stop or when a crash slot was taken.
    if (m_showing) m_drawable->execute(dt);
    return -1;
}

void SaveSlotsMenu::paint(Graphic* graphic) {
    if (m_showing && isVisible()) m_drawable->paint(graphic);
}

void SaveSlotsMenu::buttonClickFinished(Button* button) { chooseSlot(m_drawable->slotOfButton(button)); }

// Only the first choice counts: while m_chosenSlot is not 0, including when start() filled it from
// a crash slot, later clicks are ignored. The records are not loaded here; the menu just keeps the
// number.
void SaveSlotsMenu::chooseSlot(int32_t slot) {
    if (slot < 1 || slot > SaveGame::kSlotCount || m_chosenSlot != 0) return;
    m_chosenSlot = slot;
    m_drawable->setButtonsEnabled(false);
}

void SaveSlotsMenu::updateFocus(bool connected) {
    // With no input device connected, no card stays focused.
    if (!connected) {
        m_drawable->clearFocus();
        return;
    }
    // A focus that still works is kept, so a repeated call does not throw the player back to the
    // first card.
    if (m_drawable->isFocusedButtonUsable()) return;
    if (Button* first = m_drawable->getDefaultButton()) m_drawable->setFocus(first);
}
