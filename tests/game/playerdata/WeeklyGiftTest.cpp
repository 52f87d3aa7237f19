// The weekly gift: stamps, the draw and its rhythm, progress, the new week, ownership, the
// notification queries, and the skin manager's two stored copies with their merge.

#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SkinMgr.h"
#include "game/playerdata/SkinServices.h"

#include "platform/AppleTimeMgr.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using Kesto::Date;

namespace {

// Stands in for the date, week end, random state and reporting that SkinMgr asks for. Construction
// installs the object globally and destruction installs null, so two must not overlap: the first
// one destroyed would uninstall the other.
class GiftServices : public SkinServices {
public:
    GiftServices() { install(this); }
    ~GiftServices() override { install(nullptr); }
    Date getNetworkDate() override { return date; }
    int64_t secondsUntilWeekEnd() override { return weekEnd; }
    // Handing out a reference lets a draw write its new state back, so tests can both set the seed
    // and see whether a draw took place.
    uint32_t& randomState() override { return state; }
    void reportWeeklyChallengeClaimed() override { ++reports; }

    Date date{2026, 12, 16, 12, 0, 0}; // a Wednesday
    // -1 means the end of the week is unknown; the queries built on it then answer -1 as well.
    int64_t weekEnd = -1;
    uint32_t state = 1;
    int reports = 0;
};

uint32_t idOf(const char* name, int32_t type) { return SkinElement(name, type).getTextId(); }

// A claimed stamp of 0 means not claimed. Small plain numbers will do for ids and stamps where a
// test only needs identity and order.
SkinPlayer record(uint32_t id, uint64_t start, uint64_t claimed = 0, bool worn = false) {
    SkinPlayer r;
    r.m_id = Kesto::HashedName(id);
    r.m_timestampStartUTC = start;
    r.m_timestampClaimedUTC = claimed;
    r.m_equippedOnce = worn;
    return r;
}

// The argument order differs from record(): the third value here is the progression and the claim
// stamp comes fourth.
SkinPlayerInProgress gift(uint32_t id, uint64_t start, uint32_t progression = 0, uint64_t claimed = 0) {
    SkinPlayerInProgress g;
    g.m_id = Kesto::HashedName(id);
    g.m_timestampStartUTC = start;
    g.m_progression = progression;
    g.m_timestampClaimedUTC = claimed;
    return g;
}

class WeeklyGift : public testing::Test {
protected:
    void SetUp() override {
        // A loaded catalogue: equipped parts it does not list read back as "Default".
        skins.loadCatalogueFromText("{}", 2, "catalogue");
        // Each part gets "Default", one premium element ending in 1 and one ordinary element
        // ending in 2. The draw tests rely on exactly this: three premium and three ordinary
        // gifts, with "Default" never among the candidates.
        for (SkinMgr* m : {&skins}) {
            for (const char* name : {"Default", "a1", "a2"}) m->addArmsToCatalogue(name, std::string(name) == "a1");
            for (const char* name : {"Default", "l1", "l2"}) m->addLegsToCatalogue(name, std::string(name) == "l1");
            for (const char* name : {"Default", "h1", "h2"}) m->addHatToCatalogue(name, std::string(name) == "h1");
        }
    }
    // Looks the id up in the arms, legs and hat catalogues in turn. An id found in none gives
    // false, the same answer as an ordinary element.
    bool premiumOf(uint32_t id) const {
        for (int32_t part = 0; part < 3; ++part) {
            const auto& catalogue = *skins.getCatalogue(part);
            if (auto at = catalogue.find(id); at != catalogue.end()) return at->second.premium;
        }
        return false;
    }
    // Returns the manager's own list by reference, so assigning to it replaces the stored history
    // directly.
    std::vector<SkinPlayer>& past() { return skins.getPastGifts().m_list; }

    Kesto::AppleTimeMgr clock; // the calendar's ISO weeks
    GiftServices services;
    SkinMgr skins;
    // The same instant as services.date, so a start or claim stamped from the network date can be
    // compared with it. The two have to be changed together.
    const uint64_t now = encodeTimestamp(Date(2026, 12, 16, 12, 0, 0));
};

// --- Stamps ---

TEST(GiftStamps, EncodeAndDecode) {
    // The stamp is a leading 2 followed by YYYY MM DD hh mm ss, 15 digits in all. With the year
    // first, comparing two such stamps as numbers also compares them in time, which ordering by
    // start stamp depends on.
    EXPECT_EQ(encodeTimestamp(Date(2024, 3, 5, 7, 8, 9)), 220240305070809ull);
    EXPECT_EQ(decodeTimestamp(220240305070809ull), Date(2024, 3, 5, 7, 8, 9));
    // The leading digit selects the layout: 1 09 08 07 05 03 2024 reads backwards to 2024-03-05
    // 07:08:09. Wrong lengths, other leading digits and fields out of range all give the empty
    // Date, which in turn encodes to 0.
    const std::pair<uint64_t, Date> rows[] = {
        {109080705032024ull, Date(2024, 3, 5, 7, 8, 9)}, // the older form: ss mm hh DD MM YYYY
        {20240305070809ull, Date()},                     // 14 digits
        {0ull, Date()},
        {320240305070809ull, Date()},  // another leading digit
        {220241305070809ull, Date()},  // month 13
        {220240305250809ull, Date()},  // hour 25
        {220240305076009ull, Date()},  // minute 60
        {2202403050708090ull, Date()}, // 16 digits
    };
    for (const auto& [stamp, date] : rows) EXPECT_EQ(decodeTimestamp(stamp), date) << stamp;
    EXPECT_EQ(encodeTimestamp(Date()), 0ull);
}

// --- The draw ---

TEST_F(WeeklyGift, PremiumFollowsTheRhythmOfThePastCount) {
    // Premium falls on counts 0, 3, 5 and 8, and not on 1, 2, 4, 6 and 7.
    for (uint32_t count = 0; count <= 8; ++count) {
        past().clear();
        // 1000000 is one day in stamp digits, so record 1 starts on 7 December and record 8 on 14
        // December, oldest first. The ids 1 to 8 are meant to match no catalogue element: they
        // raise the count without using up a candidate.
        for (uint32_t i = 1; i <= count; ++i) past().push_back(record(i, now - 1000000 * (10 - i)));
        ASSERT_TRUE(skins.pickNextWeeklyGift(false)) << count;
        EXPECT_EQ(premiumOf(skins.getCurrentGift().m_id), count % 5 == 0 || count % 5 == 3) << count;
        EXPECT_EQ(skins.getCurrentGift().m_timestampStartUTC, now);
        EXPECT_EQ(skins.getCurrentGift().m_progression, 0u);
    }
}

TEST_F(WeeklyGift, CandidatesWalkArmsLegsHatsAndSkipPastAndDefault) {
    // The record is unclaimed, yet l2 is left out: having been given once is enough. "Default" was
    // added as not premium and still must not show up in the first list.
    past().push_back(record(idOf("l2", 1), now));
    EXPECT_EQ(skins.collectGiftCandidates(false), (std::vector<uint32_t>{idOf("a2", 0), idOf("h2", 2)}));
    EXPECT_EQ(skins.collectGiftCandidates(true), (std::vector<uint32_t>{idOf("a1", 0), idOf("l1", 1), idOf("h1", 2)}));
}

TEST_F(WeeklyGift, TheFallbacksComeInOrder) {
    const uint32_t a1 = idOf("a1", 0), a2 = idOf("a2", 0), l1 = idOf("l1", 1), l2 = idOf("l2", 1), h1 = idOf("h1", 2),
                   h2 = idOf("h2", 2);
    // The past decides both the flag, through its length, and what is left to give. A set of ids
    // is expected because several candidates leave the choice to the random state.
    struct Row {
        const char* name;
        std::vector<SkinPlayer> past;
        std::set<uint32_t> drawable;
    };
    const uint64_t s = now - 5000000;
    // The order tried is: new elements with the wanted flag, unclaimed past ones with that flag,
    // new ones with the other flag, then any unclaimed one. Six records give 6 % 5 = 1, so not
    // premium; three give 3, so premium. Each row empties the earlier steps to reach the next one.
    const Row rows[] = {
        // Six past records: not premium; nothing new; the unclaimed ones that are not premium.
        {"UnclaimedOfTheFlag", {record(a1, s, 1), record(a2, s), record(l1, s, 1), record(l2, s, 1), record(h1, s), record(h2, s, 1)}, {a2}},
        // Three claimed premium ones: premium; nothing new nor unclaimed premium; the others, new.
        {"NewOfTheOtherFlag", {record(a1, s, 1), record(l1, s, 1), record(h1, s, 1)}, {a2, l2, h2}},
        // Six past records, only a premium one unclaimed: any unclaimed one.
        {"AnyUnclaimed", {record(a1, s, 1), record(a2, s, 1), record(l1, s, 1), record(l2, s, 1), record(h1, s), record(h2, s, 1)}, {h1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        past() = row.past;
        // Any known value other than 0 works here; 0 would be seeded first. If it is still 99
        // afterwards, no random number was used.
        services.state = 99;
        ASSERT_TRUE(skins.pickNextWeeklyGift(false));
        EXPECT_TRUE(row.drawable.count(skins.getCurrentGift().m_id));
        // One candidate is taken without a draw.
        if (row.drawable.size() == 1) {
            EXPECT_EQ(services.state, 99u);
        }
    }
    // Everything given and claimed: nothing is drawn and the gift stays.
    past() = {record(a1, s, 1), record(a2, s, 1), record(l1, s, 1), record(l2, s, 1), record(h1, s, 1), record(h2, s, 1)};
    const SkinPlayerInProgress before = skins.getCurrentGift();
    // Needs a claimed record for each element except "Default". Removing the h2 record breaks it,
    // and so does putting h2 back without a claim.
    EXPECT_TRUE(skins.areAllElementsUnlocked());
    EXPECT_FALSE(skins.pickNextWeeklyGift(true));
    EXPECT_EQ(skins.getCurrentGift(), before);
    past().pop_back();
    EXPECT_FALSE(skins.areAllElementsUnlocked());
    past().push_back(record(h2, s));
    EXPECT_FALSE(skins.areAllElementsUnlocked());
}

TEST_F(WeeklyGift, TwoCandidatesAreEachDrawnForSomeStateAndTheStateSteps) {
    // With an empty past the rhythm asks for premium, but x and y are both ordinary, so the choice
    // is made by the fallback to the other flag.
    SkinMgr two;
    two.addArmsToCatalogue("x", false);
    two.addArmsToCatalogue("y", false);
    std::set<uint32_t> drawn;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        services.state = seed;
        ASSERT_TRUE(two.pickNextWeeklyGift(false));
        // One draw advances the state exactly once: seed 1 becomes 48271 and seed 20 becomes
        // 965420. Products this small stay clear of both the modulus and 32-bit overflow.
        EXPECT_EQ(services.state, (seed * 48271u) % 2147483647u);
        drawn.insert(two.getCurrentGift().m_id);
    }
    EXPECT_EQ(drawn, (std::set<uint32_t>{idOf("x", 0), idOf("y", 0)}));
    // A state of 0 is first seeded from the microseconds x 48259.
    clock.setTimeSource([] { return int64_t(7000); });
    services.state = 0;
    ASSERT_TRUE(two.pickNextWeeklyGift(false));
    // 7000 x 48259 is 337813000, and the next factor takes the product past 32 bits. It wraps to
    // 2875467384 before the remainder leaves 727983737, so the manager has to use the same
    // unsigned 32-bit arithmetic; a 64-bit product would give another state.
    EXPECT_EQ(services.state, (7000u * 48259u * 48271u) % 2147483647u);
    // Takes the fixed time away again, so nothing later in the test runs on 7000 microseconds.
    clock.setTimeSource(nullptr);
}

TEST_F(WeeklyGift, NoNetworkDateOrNoCatalogueDrawsNothing) {
    services.date = Date();
    // With false the draw needs a network date; the refusal leaves the current gift empty with id
    // 0. Passing true, as below, draws without one.
    EXPECT_FALSE(skins.pickNextWeeklyGift(false));
    EXPECT_EQ(skins.getCurrentGift().m_id.value, 0u);
    EXPECT_TRUE(skins.pickNextWeeklyGift(true));
    services.date = Date(2026, 12, 16);
    SkinMgr empty;
    // The date is known again and true is passed, so only the missing catalogue can be the reason
    // for the refusal.
    EXPECT_FALSE(empty.pickNextWeeklyGift(true));
}

// --- Progress and the new week ---

TEST_F(WeeklyGift, TheEighthWonGameLeavesSeven) {
    ASSERT_TRUE(skins.pickNextWeeklyGift(false));
    // Progression stops at 7, the value at which the gift counts as earned. The eighth game shows
    // that further wins neither raise it nor take the waiting state away.
    for (int game = 1; game <= 8; ++game) skins.addGamePlayed();
    EXPECT_EQ(skins.getCurrentGift().m_progression, 7u);
    EXPECT_TRUE(skins.isWeeklyGiftWaiting());
}

TEST_F(WeeklyGift, ANewWeekIsDueAcrossMondayMidnight) {
    const Date sunday(2026, 12, 20, 23, 59, 59), monday(2026, 12, 21, 0, 0, 0), nextSunday(2026, 12, 27, 23, 59, 59);
    struct Row {
        const char* name;
        Date now;
        uint64_t start; // 0: no gift
        bool due;
    };
    // A week runs from Monday 00:00:00 to Sunday 23:59:59, so one second separates the Sunday and
    // Monday rows. An unknown date never makes a week due here, while a missing gift does. The
    // last row crosses New Year: the ISO week number falls from 52 to 1, so comparing week numbers
    // without their year would miss it.
    const Row rows[] = {{"UnknownDate", Date(), encodeTimestamp(sunday), false},
                        {"NoGift", monday, 0, true},
                        {"SameWeek", sunday, encodeTimestamp(Date(2026, 12, 14)), false},
                        {"MondayAfterSunday", monday, encodeTimestamp(sunday), true},
                        {"SameWeekFromMonday", nextSunday, encodeTimestamp(monday), false},
                        {"ALaterWeek", Date(2027, 1, 4), encodeTimestamp(monday), true}};
    for (const Row& row : rows) {
        services.date = row.now;
        skins.getCurrentGift() = row.start ? gift(idOf("a1", 0), row.start) : SkinPlayerInProgress();
        EXPECT_EQ(skins.isNewWeekDue(), row.due) << row.name;
    }
}

TEST_F(WeeklyGift, ANewWeekArchivesDrawsAndClaimsTheEarnedGift) {
    const uint32_t a2 = idOf("a2", 0);
    for (const bool redrawn : {false, true}) {
        SCOPED_TRACE(redrawn);
        // Clears the gift and history of the previous round. The catalogue has to survive it,
        // since nothing adds the elements again before the draw.
        skins.reset();
        services.reports = 0;
        const uint64_t lastWeek = encodeTimestamp(Date(2026, 12, 9, 10, 0, 0));
        // The earned gift was drawn once before and not claimed then; another record follows it.
        if (redrawn) past() = {record(a2, encodeTimestamp(Date(2026, 11, 4))), record(idOf("l2", 1), encodeTimestamp(Date(2026, 11, 11)), 1)};
        skins.getCurrentGift() = gift(a2, lastWeek, 7);
        ASSERT_TRUE(skins.isNewWeekDue());
        // Asked before archiving, because afterwards the current gift is no longer the earned one.
        // The rest follows the order archive, draw, claim.
        const bool waiting = skins.isWeeklyGiftWaiting();
        skins.archiveCurrentGift();
        ASSERT_TRUE(skins.pickNextWeeklyGift(false));
        ASSERT_TRUE(waiting);
        // The new gift is already in place, so the claim must land on the archived a2 record. The
        // checks below confirm that the new gift's claim stamp stays 0.
        ASSERT_TRUE(skins.claimWeeklyGift());
        const SkinPlayer* archived = skins.getPastGifts().find(a2);
        ASSERT_NE(archived, nullptr);
        EXPECT_EQ(archived->m_timestampClaimedUTC, now);
        EXPECT_TRUE(skins.isUnlocked(a2));
        EXPECT_NE(skins.getCurrentGift().m_id.value, a2);
        EXPECT_EQ(skins.getCurrentGift().m_timestampClaimedUTC, 0u);
        EXPECT_EQ(services.reports, 1);
        // One claimed record in the first round; in the second, the earlier l2 claim plus a2. A
        // further claimed entry for a2 would make it three.
        EXPECT_EQ(std::count_if(past().begin(), past().end(), [](const SkinPlayer& r) { return r.isClaimed(); }), redrawn ? 2 : 1);
    }
}

TEST_F(WeeklyGift, OwnershipOfDefaultCurrentAndPastParts) {
    const uint32_t arms = idOf("Default", 0), current = idOf("a1", 0), claimed = idOf("l1", 1), open = idOf("h1", 2);
    skins.getCurrentGift() = gift(current, now, 3);
    past() = {record(claimed, now - 100, now - 50), record(open, now - 200)};
    struct Row {
        uint32_t id;
        bool unlocked, wornBefore, wornAfter;
    };
    // "Default" counts as owned and worn without a record. The current gift and the unclaimed past
    // one are locked, yet setEquippedOnce still marks them: the worn flag does not depend on
    // ownership.
    const Row rows[] = {{arms, true, true, true}, {current, false, false, true}, {claimed, true, false, true}, {open, false, false, true}};
    for (const Row& row : rows) {
        EXPECT_EQ(skins.isUnlocked(row.id), row.unlocked) << row.id;
        EXPECT_EQ(skins.wasEquippedOnce(row.id), row.wornBefore) << row.id;
        skins.setEquippedOnce(row.id);
        EXPECT_EQ(skins.wasEquippedOnce(row.id), row.wornAfter) << row.id;
    }
    // For the current gift the worn flag is kept in the gift itself, not in the past list.
    EXPECT_TRUE(skins.getCurrentGift().m_equippedOnce);
    EXPECT_FALSE(skins.isUnlocked(idOf("a2", 0)));
    // A claim stamp alone unlocks the current gift, even at progression 3; the earlier lock came
    // from the missing claim.
    skins.getCurrentGift().m_timestampClaimedUTC = now;
    EXPECT_TRUE(skins.isUnlocked(current));
}

TEST_F(WeeklyGift, NotificationQueries) {
    EXPECT_EQ(skins.getWeeklyGiftReminderDelay(), -1);
    EXPECT_EQ(skins.getSecondsUntilWeekStart(0), -1);
    // A progression of 7 without a claim makes the gift wait, which turns the reminder delay from
    // -1 into one day, 86400 seconds.
    skins.getCurrentGift() = gift(idOf("a1", 0), now, 7);
    EXPECT_EQ(skins.getWeeklyGiftReminderDelay(), 86400);
    EXPECT_EQ(skins.getSecondsUntilTwoDaysBeforeWeekEnd(), -1);
    // Three days remain. Two days before the end is therefore 259200 - 172800 = 86400 seconds
    // away, and the week start n weeks further on adds n x 604800.
    services.weekEnd = 259200;
    EXPECT_TRUE(skins.isWeeklyGiftWaitingBeforeWeekEnd());
    EXPECT_EQ(skins.getSecondsUntilTwoDaysBeforeWeekEnd(), 86400);
    for (int32_t n = 0; n <= 3; ++n) EXPECT_EQ(skins.getSecondsUntilWeekStart(n), 259200 + n * 604800);
    // Exactly two days remain, which no longer counts as before that moment: the limit is strict.
    services.weekEnd = 172800;
    EXPECT_FALSE(skins.isWeeklyGiftWaitingBeforeWeekEnd());
    services.weekEnd = 259200;
    // The week end is valid again, so the refusals below come from the missing date alone.
    services.date = Date();
    EXPECT_FALSE(skins.isWeeklyGiftWaitingBeforeWeekEnd());
    EXPECT_EQ(skins.getSecondsUntilTwoDaysBeforeWeekEnd(), -1);
}

// --- Storage ---

class SkinStorage : public WeeklyGift {
protected:
    // The base SetUp has to be called here, since this override replaces it and the catalogue
    // would stay empty. Refused names are cleared because they belong to SaveCopies and not to the
    // fixture, so they could carry over from one test to the next.
    void SetUp() override {
        WeeklyGift::SetUp();
        SaveCopies::clearRefusedNames();
        skins.setSaveSlot(1);
    }
    // Run on a temporary manager, this helps later tests only because the slot is not kept per
    // object. It undoes tests that pick another slot.
    void TearDown() override { SkinMgr().setSaveSlot(1); }
    KestoTest::MemorySaveStores stores;
};

TEST_F(SkinStorage, SlotsNameTheFilesOfBothStores) {
    skins.setSaveSlot(3);
    // 7 is not accepted and slot 3 stays in force, as the file names below show. Slot 1 is the one
    // whose name has no number.
    skins.setSaveSlot(7);
    skins.equipElement(SkinElement("h2", 2));
    skins.saveMerged();
    EXPECT_TRUE(stores.local.has("SkinMgr3.xml"));
    EXPECT_TRUE(stores.cloud.values.count("SkinMgr3.xml"));
    EXPECT_FALSE(stores.local.has("SkinMgr.xml"));
    // Nothing changed since: nothing is written.
    const int writes = stores.local.saves["SkinMgr3.xml"];
    // The count of saves is compared rather than the content, because rewriting the same text
    // would otherwise go unnoticed.
    skins.saveMerged();
    EXPECT_EQ(stores.local.saves["SkinMgr3.xml"], writes);
    EXPECT_FALSE(skins.isDirty());
}

TEST_F(SkinStorage, AFailedSaveSaysSoAndLeavesTheRecordsForTheNextSave) {
    skins.getCurrentGift() = gift(idOf("a2", 0), now, 3);
    const struct {
        const char* what;
        bool localFails, cloudOffline;
    } rows[] = {{"local file", true, false}, {"cloud copy", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        stores.local.failAllSaves = row.localFails;
        stores.cloud.offline = row.cloudOffline;
        // Either store failing makes the whole save fail and keeps the manager dirty, even if the
        // other store took its copy. The retry below runs with both stores working.
        EXPECT_FALSE(skins.save());
        EXPECT_TRUE(skins.isDirty());
        stores.local.failAllSaves = false;
        stores.cloud.offline = false;
        EXPECT_TRUE(skins.save());
        EXPECT_FALSE(skins.isDirty());
        SkinMgr back;
        ASSERT_TRUE(back.readLocal("SkinMgr.xml"));
        EXPECT_EQ(back.getCurrentGift(), skins.getCurrentGift());
        // Removes this row's local file, so the next row cannot pass by reading a leftover.
        stores.local.files.clear();
    }
}

TEST_F(SkinStorage, LoadMergesTheCloudGiftsAndKeepsTheLocalCostume) {
    const uint32_t a1 = idOf("a1", 0), l1 = idOf("l1", 1), h1 = idOf("h1", 2);
    SkinMgr local;
    // Offsets such as 300 only order the stamps and do not form clock times: a time part of 120000
    // less 300 is 119700. Storage and merging must carry them as plain numbers.
    local.getPastGifts().m_list = {record(a1, now - 300, now - 200)};
    local.getCurrentGift() = gift(h1, now, 2);
    local.equipElement(SkinElement("a1", 0));
    local.writeLocal("SkinMgr.xml");
    SkinMgr cloud;
    cloud.getPastGifts().m_list = {record(l1, now - 250, now - 100, true)};
    cloud.getCurrentGift() = gift(h1, now, 5, now);
    cloud.equipElement(SkinElement("l1", 1));
    cloud.writeToPlayersData("SkinMgr.xml");

    SkinMgr loaded;
    // The names have to be listed before load(), or the stored a1 would read back as "Default". l1
    // is listed too, so its absence from the costume comes from the merge and not from a missing
    // entry.
    for (const char* name : {"Default", "a1", "a2"}) loaded.addArmsToCatalogue(name, false);
    for (const char* name : {"Default", "l1"}) loaded.addLegsToCatalogue(name, false);
    loaded.addHatToCatalogue("Default", false);
    ASSERT_TRUE(loaded.load());
    ASSERT_EQ(loaded.getPastGifts().m_list.size(), 2u);
    EXPECT_EQ(loaded.getPastGifts().m_list[0].m_id.value, a1);
    EXPECT_EQ(loaded.getPastGifts().m_list[1], record(l1, now - 250, now - 100, true));
    // The two copies hold the same gift with progressions 2 and 5, so 5 and the cloud's claim
    // stamp win.
    EXPECT_EQ(loaded.getCurrentGift(), gift(h1, now, 5, now));
    EXPECT_EQ(loaded.getEquippedCostume().skinElementArms().name, "a1");
    EXPECT_EQ(loaded.getEquippedCostume().skinElementLegs().name, "Default");
    // The merged result matches neither stored copy, so it still has to be written.
    EXPECT_TRUE(loaded.isDirty());
}

TEST_F(SkinStorage, SaveMergedFoldsBothStoredCopiesIntoMemoryAndWritesTheResult) {
    const uint32_t a1 = idOf("a1", 0), a2 = idOf("a2", 0), l1 = idOf("l1", 1), h1 = idOf("h1", 2);
    SkinMgr local;
    local.getPastGifts().m_list = {record(a1, now - 300, now - 100), record(l1, now - 250, now - 200)};
    local.getCurrentGift() = gift(h1, now, 4);
    local.equipElement(SkinElement("l1", 1));
    local.writeLocal("SkinMgr.xml");
    SkinMgr cloud;
    cloud.getPastGifts().m_list = {record(a2, now - 280, 0, true), record(l1, now - 250, 0, true)};
    cloud.getCurrentGift() = gift(h1, now, 3, now);
    cloud.writeToPlayersData("SkinMgr.xml");

    // Each source lacks something: memory has a1 unclaimed, the local copy supplies its claim and
    // that of l1, and the cloud brings a2 and the worn flag of l1. The progressions 2, 4 and 3 end
    // as 4, while the claim comes from the cloud.
    past() = {record(a1, now - 300)};
    skins.getCurrentGift() = gift(h1, now, 2);
    skins.equipElement(SkinElement("a2", 0));
    skins.saveMerged();

    // The cloud copy merged into the local one, and that into memory: each id once, the latest
    // claims, the worn flags of either, the furthest progression; the costume stays memory's.
    const std::vector<SkinPlayer> expected = {record(a1, now - 300, now - 100), record(a2, now - 280, 0, true),
                                              record(l1, now - 250, now - 200, true)};
    EXPECT_EQ(past(), expected);
    EXPECT_EQ(skins.getCurrentGift(), gift(h1, now, 4, now));
    EXPECT_EQ(skins.getEquippedElement(0), SkinElement("a2", 0));
    EXPECT_EQ(skins.getEquippedElement(1), SkinElement("Default", 1));
    EXPECT_FALSE(skins.isDirty());
    // Both stores must hold the complete result, not just the half they were missing.
    for (const bool fromCloud : {false, true}) {
        SkinMgr back;
        ASSERT_TRUE(fromCloud ? back.readFromPlayersData("SkinMgr.xml") : back.readLocal("SkinMgr.xml"));
        EXPECT_EQ(back.getPastGifts().m_list, expected) << fromCloud;
        EXPECT_EQ(back.getCurrentGift(), gift(h1, now, 4, now)) << fromCloud;
    }
}

TEST_F(SkinStorage, ReadingDropsIncompleteRecordsAndUnlistedPartsAndKeepsLongLists) {
    SkinMgr written;
    // Start stamps fall as i rises, so finding the records in the same order shows that reading
    // does not sort. The remainders by 2 and 3 mix claimed, unclaimed, worn and unworn records.
    for (uint32_t i = 1; i <= 150; ++i) written.getPastGifts().m_list.push_back(record(i, now - i, i % 2 ? now : 0, i % 3 == 0));
    // A record needs both an id and a start stamp; this one and the next each lack one and are
    // dropped, leaving 150 of 152.
    written.getPastGifts().m_list.push_back(record(0, now));
    written.getPastGifts().m_list.push_back(record(999, 0));
    written.getCurrentGift() = gift(7, now, 9);
    written.equipElement(SkinElement("chief", 2));
    written.equipElement(SkinElement("a2", 0));
    written.writeLocal("SkinMgr.xml");
    ASSERT_TRUE(skins.readLocal("SkinMgr.xml"));
    ASSERT_EQ(past().size(), 150u);
    for (uint32_t i = 1; i <= 150; ++i) EXPECT_EQ(past()[i - 1], record(i, now - i, i % 2 ? now : 0, i % 3 == 0));
    // The stored 9 is limited to 7 on reading.
    EXPECT_EQ(skins.getCurrentGift().m_progression, 7u);
    EXPECT_EQ(skins.getEquippedElement(2), SkinElement("Default", 2));
    EXPECT_EQ(skins.getEquippedElement(0), SkinElement("a2", 0));
    // There is no part 5, so the answer is an element with an empty name that keeps the type asked
    // for.
    EXPECT_EQ(skins.getEquippedElement(5), SkinElement("", 5));
}

TEST_F(SkinStorage, SaveKeepsThePastGiftsStoredSinceAndADamagedCopyIsSetAside) {
    const uint32_t a1 = idOf("a1", 0), l1 = idOf("l1", 1);
    SkinMgr other;
    other.getPastGifts().m_list = {record(l1, now - 100, now - 50)};
    other.writeToPlayersData("SkinMgr.xml");
    past() = {record(a1, now - 200)};
    // A plain save also takes in past gifts already stored: l1 exists only in the cloud copy, yet
    // the local file read below holds it after a1, in order of start.
    skins.save();
    SkinMgr back;
    ASSERT_TRUE(back.readLocal("SkinMgr.xml"));
    EXPECT_EQ(back.getPastGifts().m_list, (std::vector<SkinPlayer>{record(a1, now - 200), record(l1, now - 100, now - 50)}));

    // A damaged local copy is logged and set aside; the cloud copy stands.
    stores.local.files["SkinMgr.xml"] = "<data><m_skinsPast";
    SkinMgr loaded;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loaded.load());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("SkinMgr.xml"), std::string::npos) << log;
    EXPECT_EQ(stores.local.namesStartingWith("SkinMgr.xml.corrupt").size(), 1u);
    // Both gifts come from the cloud copy that the save above wrote, since the local text is cut
    // off in the middle of a tag.
    EXPECT_EQ(loaded.getPastGifts().m_list.size(), 2u);
}

// --- Merge ---

TEST_F(WeeklyGift, PastListsMergeByStartStampKeepingEachIdOnce) {
    // Id 2 keeps the later claim, 260. Id 3 keeps the earlier start 300, the claim 410 and the
    // worn flag, though each side had only part of that. Id 4 starts at 150 and so moves between 1
    // and 2 rather than to the end.
    past() = {record(1, 100, 0), record(2, 200, 250), record(3, 300, 0, true)};
    SkinsPast other;
    other.m_list = {record(4, 150), record(2, 200, 260), record(3, 400, 410), record(5, 500)};
    skins.mergeWith(other);
    const std::vector<SkinPlayer> expected = {record(1, 100), record(4, 150), record(2, 200, 260), record(3, 300, 410, true),
                                              record(5, 500)};
    EXPECT_EQ(past(), expected);
}

TEST_F(WeeklyGift, CurrentGiftsMerge) {
    const uint64_t monday = encodeTimestamp(Date(2026, 12, 14, 9, 0, 0)), friday = encodeTimestamp(Date(2026, 12, 18, 9, 0, 0));
    const uint64_t lastWeek = encodeTimestamp(Date(2026, 12, 8, 9, 0, 0));
    const uint32_t a1 = idOf("a1", 0), a2 = idOf("a2", 0), l2 = idOf("l2", 1);
    struct Row {
        const char* name;
        SkinPlayerInProgress current, other;
        std::vector<SkinPlayer> past;
        uint32_t expectedId;
        uint32_t expectedProgression;
        size_t expectedPast;
    };
    // For different gifts of the same week, one that is already past here loses first, then one
    // already unlocked; only after that do progression and finally the larger id decide. So a1
    // with 1 beats a2 with 6 when only a2 is past. A gift from an earlier week moves to the past
    // list, which is why those rows expect one record more.
    const Row rows[] = {
        {"SameGiftTakesTheLargerProgressionAndLaterClaim", gift(a1, monday, 3, 0), gift(a1, friday, 5, friday), {}, a1, 5, 0},
        {"NoOtherGiftChangesNothing", gift(a1, monday, 3), SkinPlayerInProgress(), {}, a1, 3, 0},
        {"OneWeekBehindGoesToThePast", gift(a1, lastWeek, 6), gift(a2, monday, 1), {}, a2, 1, 1},
        {"TheOtherWeekBehindGoesToThePast", gift(a1, monday, 1), gift(a2, lastWeek, 6), {}, a1, 1, 1},
        {"NoGiftHereTakesTheOther", SkinPlayerInProgress(), gift(a2, monday, 2), {}, a2, 2, 0},
        {"DifferentIdsTheFurtherOne", gift(a1, monday, 2), gift(a2, friday, 4), {}, a2, 4, 0},
        {"DifferentIdsTieToTheLargerId", gift(a1, monday, 2), gift(a2, friday, 2), {}, std::max(a1, a2), 2, 0},
        {"TheOthersGiftIsPastHere", gift(a1, monday, 1), gift(a2, friday, 6), {record(a2, lastWeek)}, a1, 1, 1},
        {"ThisGiftIsPastHere", gift(a1, monday, 6), gift(a2, friday, 1), {record(a1, lastWeek)}, a2, 1, 1},
        {"BothPastOnlyTheOtherUnlocked", gift(a1, monday, 1), gift(a2, friday, 6), {record(a1, lastWeek), record(a2, lastWeek, 5)}, a1, 1, 2},
        {"BothPastOnlyThisUnlocked", gift(a1, monday, 6), gift(a2, friday, 1), {record(a1, lastWeek, 5), record(a2, lastWeek)}, a2, 1, 2},
        {"BothPastNeitherUnlocked", gift(a1, monday, 1), gift(a2, friday, 6), {record(a1, lastWeek), record(a2, lastWeek), record(l2, lastWeek)}, a2, 6, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The merge can change both the gift and the past list, so each row sets up the two
        // afresh.
        skins.getCurrentGift() = row.current;
        past() = row.past;
        skins.mergeCurrentGift(row.other);
        EXPECT_EQ(skins.getCurrentGift().m_id.value, row.expectedId);
        EXPECT_EQ(skins.getCurrentGift().m_progression, row.expectedProgression);
        EXPECT_EQ(past().size(), row.expectedPast);
    }
    // The same gift keeps the later claim.
    skins.getCurrentGift() = gift(a1, monday, 3, 0);
    past().clear();
    skins.mergeCurrentGift(gift(a1, friday, 5, friday));
    EXPECT_EQ(skins.getCurrentGift().m_timestampClaimedUTC, friday);
    // Both past and unlocked here: a new gift is drawn.
    skins.getCurrentGift() = gift(a1, monday, 1);
    past() = {record(a1, lastWeek, 5), record(a2, lastWeek, 5)};
    // Neither gift can stay, because both records carry a claim. By the rhythm, two past records
    // ask for an ordinary element, and with a2 given l2 and h2 remain; the test only requires that
    // a1 and a2 are gone.
    skins.mergeCurrentGift(gift(a2, friday, 6));
    EXPECT_NE(skins.getCurrentGift().m_id.value, a1);
    EXPECT_NE(skins.getCurrentGift().m_id.value, a2);
}

} // namespace
