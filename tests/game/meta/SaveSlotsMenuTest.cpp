// The save slots screen over the shipped layouts: each card filled from its slot's files (a new
// game, a saved game with its date, time, play time and badge, a played slot never stamped, an
// Arabic date), each card written in its slot's language and the game's language kept afterwards,
// the crash record taking a slot without showing anything, clicks, focus and the keyboard, and the
// hand-edited and damaged files.

#include "game/meta/SaveSlotsMenu.h"

#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/time/TimeMgr.h"
#include "engine/ui/Button.h"
#include "game/meta/SaveSlotCardDrawable.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyTextLabel.h"

#include "support/MemorySaveStores.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using Card = SaveSlotCardDrawable;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;
// The UTF-8 bytes of U+200F, the right-to-left mark. The time double puts it on both sides of an
// Arabic date, so a test can tell whether the card has taken it out.
constexpr const char* kRtlMark = "\xE2\x80\x8F";

// Every key reads "<language code>:<key>"; the play time reads "<code>:$1:$2".
class LanguageTexts : public TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    bool copyStringAt(int32_t position, const char* key, char* buffer, uint32_t length) override {
        // The language is looked up at each call, so a text tells which language was set at the
        // moment it was read. With French set, a key reads "fr:" and its name; a language without
        // a code gives "-:".
        const char* code = getCodeOfLanguage(getLanguageAt(position));
        std::string text = std::string(code ? code : "-") + ":";
        // Only the play time key leaves $1 and $2 in its text, for the hours and minutes to be put
        // in. One hour, two minutes and three seconds turn "en:$1:$2" into "en:1:2".
        text += std::strcmp(key, "STR_UI_SAVESLOT_PLAYED_TIME") == 0 ? "$1:$2" : key;
        // strncpy writes no ending zero when the text fills the room it is given, so the last byte
        // is set by hand below.
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// Dates as "<code> <year>-<month>-<day>" (with a right-to-left mark around the Arabic ones) and
// times as "<hour>:<minutes>"; the language of every date is noted. Now is 2026-03-02 10:00:00.
class RecordingTime : public TimeMgr {
public:
    void init() override {}
    void close() override {}
    int64_t getTimeMs() override { return 0; }
    int64_t getSystemTimeUs() override { return 0; }
    // A fixed clock. The PlayedNeverStamped row relies on it: a slot without a stamp shows this
    // date and time.
    Date getLocalDate() override { return Date(2026, 3, 2, 10, 0, 0); }
    std::string formatDate(const Date& date, int32_t language) override {
        // The language is the one the caller passes, noted in call order. With one date per saved
        // card, the list gives the languages of cards 1, 2 and 3 in turn.
        dateLanguages.push_back(language);
        const char* code = TextMgr::getCodeOfLanguage(language);
        // Numbers get no leading zeros, so 14 February 2026 reads "en 2026-2-14" and 10:00 reads
        // "10:0" in the expected texts.
        std::string text = std::string(code ? code : "-") + " " + std::to_string(date.year) + "-" +
                           std::to_string(date.month) + "-" + std::to_string(date.day);
        return language == TextMgr::kArabic ? kRtlMark + text + kRtlMark : text;
    }
    std::string formatTime(const Date& date, int32_t) override {
        return std::to_string(date.hour) + ":" + std::to_string(date.minutes);
    }
    std::vector<int32_t> dateLanguages;
};

// The values a test wants in a slot's files. Left at its defaults, it is a game that was never
// stamped, has no play time and sets no language of its own.
struct SlotFile {
    Date stamp;
    uint64_t playedMs = 0;
    bool triedTutorial = true;
    int32_t language = SaveSettings::kDeviceLanguage;
    LeagueRanking ranking{LeagueRanking::BRONZE, 1};
};

// Runs the real menu against an in-memory store and doubles for text, time, sound and input. A
// test first writes its slots through the save game itself, then calls menu(), which builds and
// loads the screen on first use, and start(), which fills the cards. Nothing hands the doubles to
// the menu; constructing them as members is all the fixture does to put them in place. Slots are
// numbered 1 to 3 throughout.
class SaveSlotsScreen : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        // The refused names and the save game's profiles are held outside the fixture, so they
        // outlive a test. Both are cleared here, or an earlier test could change what this one
        // reads.
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        // The game's own language in these tests. Cards of slots without a usable language are
        // expected in it.
        texts.setLanguage(TextMgr::kEnglish);
    }
    void TearDown() override {
        // Released in the reverse order of their making: the menu goes while the sounds and
        // drawables it was loaded with still exist.
        m_menu.reset();
        SaveGame::get().resetProfiles();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // Writes a slot's files as a game saved with these values would have.
    void writeSlot(int32_t slot, const SlotFile& file) {
        SaveGame& save = SaveGame::get();
        // The slot has to be selected before the values are set and saved, since the save calls
        // below name no slot themselves.
        save.selectSlot(slot, false);
        save.getProgression().m_timeStamp = file.stamp;
        save.getProgression().m_timePlayedInMilliSeconds = file.playedMs;
        save.getProgression().m_hasTriedOutTutorial = file.triedTutorial;
        save.saveProgressionData(false);
        save.getSettings().m_language = file.language;
        save.saveSettings(false);
        // This is a copy, so changing its ranking alone would have no effect; it has to be set as
        // the current league again before the leagues are saved.
        League league = save.getLeagueMgr().getCurrentLeague();
        league.m_ranking = file.ranking;
        save.getLeagueMgr().setCurrentLeague(league);
        save.saveLeagues();
        // Drops the values from memory, so that what the menu shows must come from the stored
        // files.
        save.resetProfiles();
        // Puts the game's language back to English whatever the steps above did to it, because the
        // tests compare against English as the starting language.
        texts.setLanguage(TextMgr::kEnglish);
    }
    // Stores the record that makes the next start() take a slot by itself. The number is written
    // unchecked, so tests can store values outside 1 to 3.
    void writeCrashSlot(int32_t slot) {
        SaveExtra extra;
        extra.m_lastSaveSlotUsedBeforeACrash = slot;
        SaveExtra::writeLocal(extra, SaveExtra::kFileName);
    }

    // Built late on purpose: files written before the first call are in place when the screen
    // loads. Later calls return the same menu until TearDown.
    SaveSlotsMenu& menu() {
        if (!m_menu) {
            m_menu = std::make_unique<SaveSlotsMenu>();
            m_menu->load();
        }
        return *m_menu;
    }
    Card& card(int32_t slot) { return *menu().getDrawable()->getCard(slot); }
    Button* button(int32_t slot) { return card(slot).getButton(); }
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        // Keys not named in this call count as released, since the whole input state is replaced.
        // The input is updated before the menu runs, so the menu sees this frame's keys.
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(kStep);
        menu().execute(kStep);
    }
    void tap(int32_t code) {
        // A press needs both frames: one with the key down and one with it up again.
        frame({{kKeys, code}});
        frame();
    }
    Button* focus() { return menu().getDrawable()->getNavigator()->getFocus(); }

    KestoTest::MemoryPersistentMgr store;
    LanguageTexts texts;
    RecordingTime time;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<SaveSlotsMenu> m_menu;
};

// --- Cards ----------------------------------------------------------------------------------------

struct CardCase {
    const char* name;
    // When false, nothing is written for the slot and the file values are ignored.
    bool written;
    SlotFile file;
    // 0 is the look of a saved game, 1 that of a new game.
    int32_t state;
    // A new-game card has no date and shows its "new game" text in this place.
    const char* date;
    const char* time;
    const char* played;
    const char* playTime;
    // -1 means no badge; otherwise 0 to 15, as BadgeStatesFollowTheRankings lists.
    int32_t badge;
    const char* badgeName;
};

class Cards : public SaveSlotsScreen, public testing::WithParamInterface<CardCase> {};

// Slot 2 is used, with slots 1 and 3 left without files, so a card that read the wrong slot would
// show a new game. The number "2" is expected in every row, for new and saved games alike.
TEST_P(Cards, AreFilledFromTheirSlotsFiles) {
    const CardCase& c = GetParam();
    if (c.written) writeSlot(2, c.file);
    menu().start();
    Card& shown = card(2);
    EXPECT_EQ(shown.getState(), c.state);
    EXPECT_EQ(shown.getText(Card::kDate), c.date);
    EXPECT_EQ(shown.getText(Card::kTime), c.time);
    EXPECT_EQ(shown.getText(Card::kNumber), "2");
    EXPECT_EQ(shown.getText(Card::kPlayed), c.played);
    EXPECT_EQ(shown.getText(Card::kPlayTime), c.playTime);
    EXPECT_EQ(shown.getBadgeState(), c.badge);
    EXPECT_EQ(shown.getText(Card::kBadgeName), c.badgeName);
}

constexpr int64_t kHour = 3600000, kMinute = 60000, kSecond = 1000;

INSTANTIATE_TEST_SUITE_P(
    Slots, Cards,
    testing::Values(
        CardCase{"NoSaveFile", false, {}, 1, "en:STR_UI_SAVE_SLOTS_NEW_GAME", "", "", "", -1, ""},
        CardCase{"SavedGold2", true, {Date(2026, 2, 14, 18, 30, 5), kHour + 2 * kMinute + 3 * kSecond, true, -1, {LeagueRanking::GOLD, 2}}, 0, "en 2026-2-14", "18:30", "en:STR_UI_SAVE_SLOTS_TIME_PLAYED", "en:1:2", 7, "en:STR_BADGE_MATERIAL_GOLD II"},
        CardCase{"SavedGold3", true, {Date(2026, 2, 14, 18, 30, 5), 59 * kSecond, true, -1, {LeagueRanking::GOLD, 3}}, 0, "en 2026-2-14", "18:30", "en:STR_UI_SAVE_SLOTS_TIME_PLAYED", "en:0:0", 8, "en:STR_BADGE_MATERIAL_GOLD III"},
        CardCase{"Legendary7", true, {Date(2025, 12, 31, 23, 59, 0), 0, true, -1, {LeagueRanking::LEGENDARY, 7}}, 0, "en 2025-12-31", "23:59", "en:STR_UI_SAVE_SLOTS_TIME_PLAYED", "en:0:0", 15, "en:STR_BADGE_MATERIAL_LEGENDARY 7"},
        CardCase{"PlayedNeverStamped", true, {Date(), 5 * kHour, true, -1, {LeagueRanking::BRONZE, 1}}, 0, "en 2026-3-2", "10:0", "", "", 0, "en:STR_BADGE_MATERIAL_BRONZE I"},
        CardCase{"NeverPlayed", true, {Date(), 0, false, -1, {LeagueRanking::BRONZE, 1}}, 1, "en:STR_UI_SAVE_SLOTS_NEW_GAME", "", "", "", -1, ""},
        // A hand-edited stamp is shown inside the calendar; an enormous play time at its largest.
        CardCase{"StampOutOfRange", true, {Date(2026, 13, 0, 25, 61, -5), (uint64_t{1} << 62), true, -1, {LeagueRanking::SILVER, 9}}, 0, "en 2026-12-1", "23:59", "en:STR_UI_SAVE_SLOTS_TIME_PLAYED", "en:2147483647:36", 5, "en:STR_BADGE_MATERIAL_SILVER III"}),
    [](const testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

TEST_F(SaveSlotsScreen, AnArabicDateHoldsNoRightToLeftMarkAndIsSetRightToLeft) {
    // Slot 1 alone is Arabic; slot 2 has no file, so its card gives the left-to-right comparison
    // at the end.
    writeSlot(1, {Date(2026, 2, 14, 18, 30, 5), kHour, true, TextMgr::kArabic, {LeagueRanking::BRONZE, 2}});
    menu().start();
    TextView* date = card(1).getTextView(Card::kDate);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(card(1).getText(Card::kDate), "ar 2026-2-14");
    EXPECT_EQ(card(1).getText(Card::kDate).find(kRtlMark), std::string::npos);
    EXPECT_EQ(date->getRightToLeft(), 1);
    EXPECT_EQ(card(2).getTextView(Card::kDate)->getRightToLeft(), 0);
}

// --- Languages -------------------------------------------------------------------------------------

struct LanguageCase {
    const char* name;
    int32_t chosen;
    // The language once the choice has been applied to the save game, not directly after the
    // click.
    int32_t languageAfterChoice;
};

class CardLanguages : public SaveSlotsScreen, public testing::WithParamInterface<LanguageCase> {};

// Slot 2 has no language and stands between a French and a Japanese one. Its card comes out in
// English only if the game's language is put back after card 1 rather than left at French.
TEST_P(CardLanguages, EachCardInItsSlotsLanguageThenTheGamesUntilTheChosenSlotHasItsOwn) {
    writeSlot(1, {Date(2026, 1, 5, 9, 0, 0), kHour, true, TextMgr::kFrench, {LeagueRanking::BRONZE, 1}});
    writeSlot(2, {Date(2026, 1, 6, 9, 0, 0), kHour, true, SaveSettings::kDeviceLanguage, {LeagueRanking::BRONZE, 1}});
    writeSlot(3, {Date(2026, 1, 7, 9, 0, 0), kHour, true, TextMgr::kJapanese, {LeagueRanking::BRONZE, 1}});
    // Forgets dates formatted while the slots were written, so the list holds just what the menu
    // asks for.
    time.dateLanguages.clear();
    menu().start();
    EXPECT_EQ(time.dateLanguages, (std::vector<int32_t>{TextMgr::kFrench, TextMgr::kEnglish, TextMgr::kJapanese}));
    EXPECT_EQ(card(1).getText(Card::kPlayed), "fr:STR_UI_SAVE_SLOTS_TIME_PLAYED");
    EXPECT_EQ(card(2).getText(Card::kPlayed), "en:STR_UI_SAVE_SLOTS_TIME_PLAYED");
    EXPECT_EQ(card(3).getText(Card::kPlayed), "ja:STR_UI_SAVE_SLOTS_TIME_PLAYED");
    // Filling the cards must leave no trace: the last one was Japanese, yet the game is in English
    // again.
    EXPECT_EQ(texts.getLanguageAt(0), TextMgr::kEnglish);
    // The information line follows the game's language.
    EXPECT_STREQ(menu().getDrawable()->getInformation()->getTextView()->getText(), "en:STR_UI_SAVE_SLOTS_INFO_GAME_CENTER");

    menu().chooseSlot(GetParam().chosen);
    EXPECT_EQ(menu().m_chosenSlot, GetParam().chosen);
    // What the meta state then does with the choice.
    SaveGame::get().selectSlot(menu().m_chosenSlot, true);
    // Selecting slot 3 switches the game to Japanese. Slot 2 has no language of its own, so
    // English stays.
    EXPECT_EQ(texts.getLanguageAt(0), GetParam().languageAfterChoice);
}

INSTANTIATE_TEST_SUITE_P(Choices, CardLanguages,
                         testing::Values(LanguageCase{"SlotWithoutLanguage", 2, TextMgr::kEnglish},
                                         LanguageCase{"JapaneseSlot", 3, TextMgr::kJapanese}),
                         [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// 15 and -7 both lie outside the language tables, one on each side. They act like no language at
// all, so cards 2 and 3 follow the game's English and not the French of card 1.
TEST_F(SaveSlotsScreen, ASavedLanguageOutsideTheTablesCountsAsNone) {
    writeSlot(1, {Date(2026, 1, 5, 9, 0, 0), kHour, true, TextMgr::kFrench, {LeagueRanking::BRONZE, 1}});
    writeSlot(2, {Date(2026, 1, 6, 9, 0, 0), kHour, true, 15, {LeagueRanking::BRONZE, 1}});
    writeSlot(3, {Date(2026, 1, 7, 9, 0, 0), kHour, true, -7, {LeagueRanking::BRONZE, 1}});
    time.dateLanguages.clear();
    menu().start();
    EXPECT_EQ(time.dateLanguages, (std::vector<int32_t>{TextMgr::kFrench, TextMgr::kEnglish, TextMgr::kEnglish}));
    EXPECT_EQ(texts.getLanguageAt(0), TextMgr::kEnglish);
}

// --- Damaged and hand-edited files ---------------------------------------------------------------

TEST_F(SaveSlotsScreen, ADamagedSlotFileShowsItsNewGameCardAndLeavesTheOthers) {
    writeSlot(1, {Date(2026, 1, 5, 9, 0, 0), kHour, true, -1, {LeagueRanking::GOLD, 1}});
    writeSlot(2, {Date(2026, 1, 6, 9, 0, 0), kHour, true, -1, {LeagueRanking::GOLD, 1}});
    writeSlot(3, {Date(2026, 1, 7, 9, 0, 0), kHour, true, -1, {LeagueRanking::GOLD, 1}});
    // Replaces the progression file alone; the settings and leagues of slot 2 stay whole. Its gold
    // badge must vanish all the same, as a card without readable progression is a new game.
    store.files[SaveGame::namesOfSlot(2).progression] = std::string("not a save file", 15);
    menu().start();
    EXPECT_EQ(card(1).getState(), 0);
    EXPECT_EQ(card(1).getText(Card::kDate), "en 2026-1-5");
    EXPECT_EQ(card(2).getState(), 1);
    EXPECT_EQ(card(2).getText(Card::kDate), "en:STR_UI_SAVE_SLOTS_NEW_GAME");
    EXPECT_EQ(card(2).getBadgeState(), -1);
    EXPECT_EQ(card(3).getState(), 0);
    EXPECT_EQ(card(3).getText(Card::kDate), "en 2026-1-7");
}

// --- The crash record -----------------------------------------------------------------------------

struct CrashCase {
    const char* name;
    int32_t record;
    int32_t chosen;
    bool shown;
};

class CrashRecord : public SaveSlotsScreen, public testing::WithParamInterface<CrashCase> {};

// With a valid record, start() sets the chosen slot at once and leaves the cards unfilled, which
// the empty date text shows.
TEST_P(CrashRecord, ASlotOfOneToThreeIsTakenWithoutCardsAnyOtherValueShowsThem) {
    writeCrashSlot(GetParam().record);
    menu().start();
    EXPECT_EQ(menu().m_chosenSlot, GetParam().chosen);
    EXPECT_EQ(menu().isShowingCards(), GetParam().shown);
    EXPECT_EQ(card(1).getText(Card::kDate).empty(), !GetParam().shown);
}

// 0 stands for no crash. 257 is 1 in its lowest byte, so it would pass for slot 1 if the number
// were cut to a byte before the range check.
INSTANTIATE_TEST_SUITE_P(Records, CrashRecord,
                         testing::Values(CrashCase{"None", 0, 0, true}, CrashCase{"Slot2", 2, 2, false},
                                         CrashCase{"Slot3", 3, 3, false}, CrashCase{"Slot257", 257, 0, true},
                                         CrashCase{"Minus1", -1, 0, true}),
                         [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// --- Clicks, focus and keys -----------------------------------------------------------------------

TEST_F(SaveSlotsScreen, TheFirstClickChoosesAndDisablesEveryCardUntilTheNextStart) {
    menu().start();
    // Reports a finished click directly, without going through input and frames.
    menu().buttonClickFinished(button(3));
    EXPECT_EQ(menu().m_chosenSlot, 3);
    for (int32_t slot = 1; slot <= 3; ++slot) EXPECT_FALSE(button(slot)->isEnabled()) << slot;
    // The menu is told of further clicks even though the buttons are disabled, so the first choice
    // has to hold in the menu itself as well.
    menu().buttonClickFinished(button(1));
    menu().buttonClickFinished(button(3));
    EXPECT_EQ(menu().m_chosenSlot, 3);
    // stop() forgets the choice, and the next start() enables the cards again.
    menu().stop();
    EXPECT_EQ(menu().m_chosenSlot, 0);
    menu().start();
    for (int32_t slot = 1; slot <= 3; ++slot) EXPECT_TRUE(button(slot)->isEnabled()) << slot;
    EXPECT_EQ(menu().m_chosenSlot, 0);
}

TEST_F(SaveSlotsScreen, TheKeyboardFocusesCardOneMovesWithoutWrappingAndEscapeDoesNothing) {
    menu().start();
    // With no device connected, a frame leaves the focus empty.
    frame();
    EXPECT_EQ(focus(), nullptr);
    // The keyboard connecting focuses card 1; leaving takes the focus away; at a start card 1 has it.
    m_ui.input.connected[kKeys] = true;
    frame();
    EXPECT_EQ(focus(), button(1));
    m_ui.input.connected.erase(kKeys);
    frame();
    EXPECT_EQ(focus(), nullptr);
    m_ui.input.connected[kKeys] = true;
    // The keyboard stays connected over the restart, so this focus comes from start() and not from
    // a device arriving.
    menu().stop();
    menu().start();
    frame();
    EXPECT_EQ(focus(), button(1));
    tap(InputCode::kKeyLeft);
    EXPECT_EQ(focus(), button(1));
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), button(2));
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), button(3));
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), button(3));
    tap(InputCode::kKeyLeft);
    EXPECT_EQ(focus(), button(2));
    // Repeated many times to leave room for any delayed effect; neither the choice nor the focus
    // may change.
    for (int i = 0; i < 30; ++i) tap(InputCode::kKeyEsc);
    EXPECT_EQ(menu().m_chosenSlot, 0);
    EXPECT_EQ(focus(), button(2));
    tap(InputCode::kKeyEnter);
    // The click may need some frames to finish after Enter. The loop ends with the choice and
    // gives up after 30 frames, so a missing choice fails the check instead of hanging.
    for (int i = 0; i < 30 && menu().m_chosenSlot == 0; ++i) frame();
    EXPECT_EQ(menu().m_chosenSlot, 2);
}

TEST(SaveSlotCards, BadgeStatesFollowTheRankings) {
    struct Row {
        LeagueRanking ranking;
        int32_t state;
    };
    // Each material below legendary has three states in a row: bronze 0 to 2, silver 3 to 5, gold
    // 6 to 8, crystal 9 to 11, diamond 12 to 14. Ranks are held within 1 to 3, so silver 0 gives 3
    // and crystal 99 gives 11. Legendary has the one state 15 whatever its rank, and no ranking
    // gives -1.
    for (const Row& row : {Row{{LeagueRanking::NONE, 0}, -1}, Row{{LeagueRanking::BRONZE, 1}, 0},
                           Row{{LeagueRanking::GOLD, 2}, 7}, Row{{LeagueRanking::GOLD, 3}, 8},
                           Row{{LeagueRanking::DIAMOND, 3}, 14}, Row{{LeagueRanking::LEGENDARY, 7}, 15},
                           Row{{LeagueRanking::SILVER, 0}, 3}, Row{{LeagueRanking::CRYSTAL, 99}, 11}})
        EXPECT_EQ(Card::badgeStateOf(row.ranking), row.state) << row.ranking.m_material << " " << row.ranking.m_rank;
}

} // namespace
