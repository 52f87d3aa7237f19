// The costume parts and their catalogue: element ids, the catalogue file's rules and its bad
// inputs, costumes and their saved form, model paths and the names that may reach them, the bots'
// random parts, the content stage and the theme tables; and the shipped catalogue with its models.

#include "game/playerdata/League.h"
#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SkinMgr.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/threads/Thread.h"
#include "engine/files/FileMgr.h"
#include "platform/IPFileMgr.h"
#include "tests/support/FakeManagers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Kesto::Date;
using Kesto::djb2Hash;

namespace {

// Goes through a real element instead of hashing the text here, so the tests use the same ids as
// the catalogue does.
uint32_t idOf(const char* name, int32_t type) { return SkinElement(name, type).getTextId(); }

// The log of what runs while it is captured.
template <class F>
std::string logOf(F&& f) {
    // GoogleTest allows one capture of standard output at a time, so calls to this helper must not
    // be nested.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Counts line ends, so a last line without one is not counted.
size_t countLines(const std::string& text) {
    size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

// --- Ids ---

TEST(SkinElementIds, ArePartWordAndNameHashedAndRecorded) {
    // Types 0, 1 and 2 put ARMS, LEGS and HAT before the name. Any other type hashes the fixed
    // text "Unknown" and drops the name, so all such elements share one id. The id can also be
    // turned back into its text through the hashed name lookup.
    const struct {
        const char* name;
        int32_t type;
        const char* text;
    } rows[] = {{"chief", 2, "HATchief"}, {"captain", 0, "ARMScaptain"}, {"boots", 1, "LEGSboots"}, {"chief", 5, "Unknown"}, {"chief", -1, "Unknown"}, {"Default", 0, "ARMSDefault"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const uint32_t id = idOf(row.name, row.type);
        EXPECT_EQ(id, djb2Hash(row.text));
        EXPECT_STREQ(Kesto::lookupHashedName(id), row.text);
    }
    EXPECT_NE(idOf("chief", 2), idOf("chief", 0));
}

// --- The catalogue file ---

struct CatalogueCase {
    const char* name;
    std::string text;
    // Expected "name:premium" entries of arms, hats and legs in id order.
    std::vector<std::string> arms, hats, legs;
};

// Lists a catalogue in its own iteration order and checks on the way that each key is the id of
// the element stored under it. The suffix is ":p" for premium and ":-" otherwise.
std::vector<std::string> entries(const SkinMgr::Catalogue& catalogue) {
    std::vector<std::string> out;
    for (const auto& [id, entry] : catalogue) {
        EXPECT_EQ(id, entry.element.getTextId());
        out.push_back(entry.element.name + (entry.premium ? ":p" : ":-"));
    }
    return out;
}

class CatalogueFile : public testing::TestWithParam<CatalogueCase> {};

// Besides the contents, each case expects an empty log: odd entries inside a well-formed object
// are passed over without a word.
TEST_P(CatalogueFile, FillsTheThreeCatalogues) {
    const CatalogueCase& c = GetParam();
    SkinMgr skins;
    const std::string log = logOf([&] { skins.loadCatalogueFromText(c.text.data(), c.text.size(), "SkinsList.json"); });
    EXPECT_TRUE(skins.isCatalogueLoaded());
    EXPECT_EQ(entries(skins.getArmsCatalogue()), c.arms);
    EXPECT_EQ(entries(skins.getHatCatalogue()), c.hats);
    EXPECT_EQ(entries(skins.getLegsCatalogue()), c.legs);
    EXPECT_EQ(log, "") << log;
}

// Sets are applied before the single-part arrays whatever their order in the text: in the second
// case "Hats" stands first, yet its entry still overrides the hat that the set made premium, while
// arms and legs stay premium. Only the JSON value true sets the flag; 1 and "true" do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueFile,
    testing::Values(
        CatalogueCase{"PremiumSetGivesThreePremiumEntries", R"({"Sets": [{"Name": "chief", "Premium": true}]})", {"chief:p"}, {"chief:p"}, {"chief:p"}},
        CatalogueCase{"LaterHatMakesOnlyTheHatNonPremium",
                      R"({"Hats": [{"Name": "chief"}], "Sets": [{"Name": "chief", "Premium": true}]})",
                      {"chief:p"},
                      {"chief:-"},
                      {"chief:p"}},
        CatalogueCase{"OnlyTrueIsPremium",
                      R"({"Arms": [{"Name": "a", "Premium": 1}, {"Name": "b", "Premium": "true"},
                                   {"Name": "c", "Premium": false}, {"Name": "d", "Premium": null}]})",
                      {"a:-", "b:-", "c:-", "d:-"},
                      {},
                      {}},
        CatalogueCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF{\"Legs\": [{\"Name\": \"boots\"}]}", {}, {}, {"boots:-"}},
        CatalogueCase{"EntriesWithoutANameAndMissingArraysAreSkipped",
                      R"({"Hats": [{"Premium": true}, {"Name": "cap"}, {"Name": 7}, 3, "x"], "Arms": 5})",
                      {},
                      {"cap:-"},
                      {}},
        CatalogueCase{"ArraysOfNumbersGiveNothing", R"({"Sets": [1, 2], "Hats": [3]})", {}, {}, {}},
        CatalogueCase{"EmptyObjectGivesNothing", "{}", {}, {}, {}}),
    [](const testing::TestParamInfo<CatalogueCase>& info) { return info.param.name; });

// "Premium": 1 and "true" above leave the flag off; here the order of the ids is checked too.
TEST(CatalogueFile, EntriesRunInIdOrderAndTheLastMentionWins) {
    SkinMgr skins;
    const std::string text = R"({"Arms": [{"Name": "b"}, {"Name": "a", "Premium": true}, {"Name": "b", "Premium": true}, {"Name": "c"}]})";
    skins.loadCatalogueFromText(text.data(), text.size(), "SkinsList.json");
    ASSERT_EQ(skins.getArmsCatalogue().size(), 3u);
    uint32_t last = 0;
    for (const auto& [id, entry] : skins.getArmsCatalogue()) {
        // Strictly greater means sorted and free of duplicates. The four mentions give three
        // entries because the second "b" replaces the first and brings its premium flag with it.
        EXPECT_GT(id, last);
        last = id;
        EXPECT_EQ(entry.premium, entry.element.name != "c") << entry.element.name;
        EXPECT_EQ(entry.element.partType, 0);
    }
}

// Text that is no JSON object gives an empty catalogue, counted as loaded, with one line naming
// the file.
TEST(CatalogueFile, BadTextGivesAnEmptyCatalogueAndOneLine) {
    // Covers empty and blank text, valid JSON whose root is not an object, text cut off in the
    // middle, a byte order mark with nothing after it, and a misspelt literal.
    const std::string texts[] = {"", "   ", "[1, 2]", "\"Sets\"", "{\"Sets\": [{\"Name\": \"chief\"", "\xEF\xBB\xBF", "{\"Sets\": nul}"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        SkinMgr skins;
        const std::string log = logOf([&] { skins.loadCatalogueFromText(text.data(), text.size(), "assets3d/SkinsList.json"); });
        EXPECT_TRUE(skins.isCatalogueLoaded());
        EXPECT_TRUE(skins.getArmsCatalogue().empty() && skins.getHatCatalogue().empty() && skins.getLegsCatalogue().empty());
        EXPECT_EQ(countLines(log), 1u) << log;
        EXPECT_NE(log.find("assets3d/SkinsList.json"), std::string::npos) << log;
    }
}

TEST(CatalogueFile, AMissingFileGivesAnEmptyCatalogueAndOneLine) {
    KestoTest::FakeTimeMgr clock;
    Kesto::IPFileMgr files;
    // The file root is global, so it is copied before being changed and put back at the end for
    // the tests that follow.
    const std::string saved = Kesto::FileMgr::getRoot();
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "gulper-no-skins";
    std::filesystem::create_directories(empty);
    // The root is used as a plain prefix of file names, so it needs its closing slash.
    Kesto::FileMgr::setRoot((empty.string() + "/").c_str());
    SkinMgr skins;
    const std::string log = logOf([&] { skins.load(); });
    EXPECT_TRUE(skins.isCatalogueLoaded());
    EXPECT_TRUE(skins.getArmsCatalogue().empty());
    EXPECT_EQ(countLines(log), 1u) << log;
    EXPECT_NE(log.find("assets3d/SkinsList.json is missing"), std::string::npos) << log;
    // Loaded once: the next load reads nothing and says nothing.
    EXPECT_EQ(logOf([&] { skins.load(); }), "");
    Kesto::FileMgr::setRoot(saved.c_str());
}

TEST(CatalogueLookUps, FindElementSearchesArmsHatLegsAndDefaultIdsAreTheThreeDefaults) {
    SkinMgr skins;
    skins.addLegsToCatalogue("boots", false);
    skins.addHatToCatalogue("chief", true);
    skins.addArmsToCatalogue("chief", false);
    // The same name gives different ids for different parts, so "chief" is found once as a hat and
    // once as arms. "boots" is listed as legs only, and its id as a hat finds nothing. A failed
    // search answers with the name "unknown" and type -1.
    const struct {
        uint32_t id;
        const char* name;
        int32_t type;
    } rows[] = {{idOf("chief", 2), "chief", 2},
                {idOf("chief", 0), "chief", 0},
                {idOf("boots", 1), "boots", 1},
                {idOf("boots", 2), "unknown", -1},
                {0u, "unknown", -1}};
    for (const auto& row : rows) {
        const SkinElement found = skins.findElement(row.id);
        EXPECT_EQ(found.name, row.name);
        EXPECT_EQ(found.partType, row.type);
    }
    // The range goes one step past the valid types at each end. There even the name "Default"
    // hashes as "Unknown", which is no default id.
    for (int32_t type = -1; type <= 3; ++type) {
        EXPECT_EQ(SkinMgr::isDefaultElementId(idOf("Default", type)), type >= 0 && type <= 2) << type;
        EXPECT_FALSE(SkinMgr::isDefaultElementId(idOf("chief", type))) << type;
    }
}

// --- Elements and costumes ---

TEST(SkinCostumes, SlotsKeepTheirTypeAndTheSavedFormHoldsOnlyTheNames) {
    SkinCostume costume;
    const SkinElement hat("chief", 2);
    // A slot that already has a type keeps it and takes only the name: the hat assigned here
    // becomes arms called "chief". The costume therefore contains the arms element but not the
    // hat.
    costume.skinElementArms() = hat;
    EXPECT_EQ(costume.skinElementArms(), SkinElement("chief", 0));
    EXPECT_TRUE(costume.contains(SkinElement("chief", 0)));
    EXPECT_FALSE(costume.contains(hat));
    costume.setElement(hat);
    EXPECT_EQ(costume.skinElementHat(), hat);
    EXPECT_TRUE(costume.contains(hat));
    // setElement picks the slot by the element's own type, and a type outside 0 to 2 leaves the
    // costume unchanged.
    costume.setElement(SkinElement("boots", 7));
    costume.setElement(SkinElement("boots", -1));
    EXPECT_FALSE(costume.contains(SkinElement("boots", 1)));
    costume.setElement(SkinElement("boots", 1));
    EXPECT_EQ(costume.skinElementLegs(), SkinElement("boots", 1));
    // A fresh element takes the type too; the factory makes one with no name and no type.
    SkinElement fresh;
    EXPECT_EQ(fresh, SkinElement("", -1));
    fresh = hat;
    EXPECT_EQ(fresh, hat);
    std::unique_ptr<Kesto::Reflective> made(SkinElement::classDesc().create());
    EXPECT_EQ(*static_cast<SkinElement*>(made.get()), SkinElement("", -1));
    // The class description that created the object must also destroy it, so the pointer is
    // released first; otherwise the unique_ptr would delete it a second time.
    SkinElement::classDesc().destroy(made.release());

    std::string text;
    ASSERT_TRUE(SaveCopies::serialise("costume", SaveCopies::rootWriter(costume), text));
    for (const char* key : {"skinElementArms", "skinElementLegs", "skinElementHat"})
        EXPECT_NE(text.find(key), std::string::npos) << text;
    EXPECT_NE(text.find("skinSet=\"boots\""), std::string::npos) << text;
    // The part type is not written, since the slot's key already implies it. On reading, the slots
    // of a fresh costume supply the types, which is why the result can equal the original.
    EXPECT_EQ(text.find("type"), std::string::npos) << text;
    SkinCostume back;
    ASSERT_EQ(SaveCopies::parse(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), "costume",
                                SaveCopies::rootReader(back)),
              SaveCopies::Status::Read);
    EXPECT_EQ(back, costume);

    costume.resetToDefault();
    EXPECT_EQ(costume, SkinCostume());
    // The elements array is indexed by part type, so entry 0 is arms, 1 legs and 2 the hat.
    for (int32_t type = 0; type < 3; ++type) EXPECT_EQ(costume.elements[size_t(type)], SkinElement("Default", type));
}

// --- Model paths ---

TEST(SkinAssetPaths, FollowThePartAndCheckTheName) {
    // getAssetPath is static and checks names against the shared manager, so that one has to be
    // filled here. It is cleared before and after to keep other tests' entries out and these from
    // staying.
    SkinMgr& skins = SkinMgr::get();
    skins.clearCatalogue();
    skins.addLegsToCatalogue("boots", false);
    skins.addHatToCatalogue("chief", false);
    // The bad names are listed on purpose. Being in the catalogue is then not what stops them, and
    // only the check for a plain file name can.
    for (const char* bad : {"a/b", "a\\b", "..", "x\ny", "x\x7f"}) skins.addHatToCatalogue(bad, false);
    // The ghost flag picks the folder family, the digit the model and the type the part folder. A
    // refused name falls back to the part's Default model with one log line, whereas an invalid
    // type gives an empty path and no log.
    const struct {
        SkinElement element;
        bool ghost;
        int32_t digit;
        const char* path;
        bool logged;
    } rows[] = {
        {SkinElement("boots", 1), false, 2, "assets3d/gulpers/gulper2/Legs/boots.drc", false},
        {SkinElement("chief", 2), true, 0, "assets3d/ghost/ghost0/Hats/chief.drc", false},
        {SkinElement("Default", 0), false, 4, "assets3d/gulpers/gulper4/Arms/Default.drc", false},
        {SkinElement("chief", -1), false, 1, "", false},
        {SkinElement("chief", 3), false, 1, "", false},
        // Not listed for its part, empty, or not one plain file name even when listed.
        {SkinElement("boots", 2), false, 1, "assets3d/gulpers/gulper1/Hats/Default.drc", true},
        {SkinElement("", 1), false, 1, "assets3d/gulpers/gulper1/Legs/Default.drc", true},
        {SkinElement("a/b", 2), false, 1, "assets3d/gulpers/gulper1/Hats/Default.drc", true},
        {SkinElement("a\\b", 2), false, 1, "assets3d/gulpers/gulper1/Hats/Default.drc", true},
        {SkinElement("..", 2), true, 1, "assets3d/ghost/ghost1/Hats/Default.drc", true},
        {SkinElement("x\ny", 2), false, 1, "assets3d/gulpers/gulper1/Hats/Default.drc", true},
        {SkinElement("x\x7f", 2), false, 1, "assets3d/gulpers/gulper1/Hats/Default.drc", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.element.name);
        std::string path;
        const std::string log = logOf([&] { path = SkinMgr::getAssetPath(row.element, row.ghost, row.digit); });
        EXPECT_EQ(path, row.path);
        EXPECT_EQ(countLines(log), row.logged ? 1u : 0u) << log;
        // The refused name must not reach the log raw. The line count above covers the name with a
        // line break in the same way, as it would otherwise add a second line.
        EXPECT_EQ(log.find('\x7f'), std::string::npos);
    }
    // A name forged to the id of a listed one is not that one.
    const SkinElement forged("chifE", 2);
    ASSERT_EQ(forged.getTextId(), idOf("chief", 2));
    EXPECT_EQ(skins.checkedName(forged), "Default");
    EXPECT_EQ(skins.checkedName(SkinElement("chief", 2)), "chief");
    skins.clearCatalogue();
}

// --- Bots' parts ---

TEST(BotParts, EmptyCataloguesGiveTheDefaultOfThePart) {
    SkinMgr skins;
    // A reference to the thread's own seed, so that the test can set the start of a draw and see
    // afterwards whether one took place.
    uint32_t& seed = *Kesto::getRandomSeed();
    seed = 12345;
    EXPECT_EQ(skins.pickRandomArms(3, 0.0f), SkinElement("Default", 0));
    EXPECT_EQ(skins.pickRandomHat(3, 0.0f), SkinElement("Default", 2));
    EXPECT_EQ(skins.pickRandomLegs(3, 0.0f), SkinElement("Default", 1));
    EXPECT_EQ(seed, 12345u); // no draw
}

TEST(BotParts, TheDrawStepsTheThreadSeedAndPicksByIndexInIdOrder) {
    SkinMgr skins;
    for (const char* name : {"w", "x", "y", "z"}) skins.addArmsToCatalogue(name, false);
    std::vector<std::string> inOrder;
    for (const auto& [id, entry] : skins.getArmsCatalogue()) inOrder.push_back(entry.element.name);
    uint32_t& seed = *Kesto::getRandomSeed();
    const uint32_t saved = seed;
    struct Row {
        uint32_t seed;
        float chance;
        const char* expected; // null: the second entry in id order
    };
    // 1 x 48271 = 48271 (about 0.00002 of 2^31); 44488 x 48271 = 2147480248 (about 0.99999).
    const Row rows[] = {{1u, 0.0f, nullptr}, {1u, 0.1f, "Default"}, {44488u, 0.99f, nullptr}, {44488u, 1.0f, "Default"}};
    for (const Row& row : rows) {
        seed = row.seed;
        const SkinElement picked = skins.pickRandomArms(9, row.chance);
        EXPECT_EQ(picked.name, row.expected ? std::string(row.expected) : inOrder[1]) << row.seed << " " << row.chance;
        EXPECT_EQ(picked.partType, 0);
        EXPECT_EQ(seed, uint32_t((uint64_t(row.seed) * 48271u % 4294967296u) % 2147483647u));
    }
    // The product wraps at 32 bits before the modulus.
    seed = 0x80000000u;
    // The product 2^31 x 48271 wraps to 2^31 again because the factor is odd, and the modulus 2^31
    // - 1 then leaves 1. In 64 bits without the wrap the result would be 48271.
    skins.pickRandomArms(0, 0.5f);
    EXPECT_EQ(seed, (0x80000000u * 48271u) % 2147483647u);
    // A seed of 0 is first taken from the time manager's microseconds.
    {
        KestoTest::FakeTimeMgr clock;
        clock.now = 5000; // 5000000 us
        // A seed of 0 would stay 0 under multiplication, so it has to be replaced before the draw.
        // Here 5000000 x 48271 wraps to 836831424, which is below the modulus and becomes the new
        // seed.
        seed = 0;
        skins.pickRandomArms(0, 0.5f);
        EXPECT_EQ(seed, (5000000u * 48271u) % 2147483647u);
    }
    // Puts the thread's seed back, so that later draws don't depend on this test.
    seed = saved;
}

// --- Content stage ---

class DatedServices : public LeagueServices {
public:
    // Answers with whatever date the test has put in the field, so one installed object can serve
    // all the rows.
    Date getNetworkDate() override { return date; }
    Date date;
};

TEST(ContentStage, FollowsTheNetworkDate) {
    DatedServices services;
    LeagueServices::install(&services);
    // Both limits are exclusive: midnight exactly still belongs to the earlier stage, and the next
    // one starts a second later. An unset date or an impossible one such as month 13 gives stage
    // 1, though compared field by field it would lie after both limits.
    const std::pair<Date, int32_t> rows[] = {
        {Date(), 1},
        {Date(2021, 13, 40), 1},
        {Date(2021, 10, 1), 1},
        {Date(2021, 10, 22, 0, 0, 0), 1},
        {Date(2021, 10, 22, 0, 0, 1), 2},
        {Date(2021, 10, 29, 0, 0, 0), 2},
        {Date(2021, 10, 29, 0, 0, 1), 3},
        {Date(2026, 12, 18), 3},
    };
    for (const auto& [date, stage] : rows) {
        services.date = date;
        EXPECT_EQ(getContentStageByDate(), stage) << date.year << "-" << date.month << "-" << date.day << " " << date.seconds;
    }
    // The installed object is a local, so it must be taken out before it goes out of scope. With
    // no services there is no date, and the stage is 1.
    LeagueServices::install(nullptr);
    EXPECT_EQ(getContentStageByDate(), 1);
}

// --- Themes ---

TEST(Themes, TextKeysAndMazeSkinKinds) {
    // The keys stand in the order of the theme ids, 0 to 4, and the maze skin kind has the same
    // number as its theme.
    const char* keys[] = {"STR_THEME_TOY", "STR_THEME_TOTEM", "STR_THEME_RETRO", "STR_THEME_CHRISTMAS", "STR_THEME_RANDOM"};
    for (int32_t theme = 0; theme < 5; ++theme) {
        EXPECT_STREQ(getThemeTextId(theme), keys[theme]);
        EXPECT_EQ(getThemeMazeSkinKind(theme), theme);
    }
    // Unknown ids answer nothing and change no table.
    for (const int32_t unknown : {-1, 5, 1000}) {
        EXPECT_STREQ(getThemeTextId(unknown), "");
        EXPECT_EQ(getThemeMazeSkinKind(unknown), -1);
    }
    EXPECT_STREQ(getThemeTextId(3), "STR_THEME_CHRISTMAS");
    EXPECT_STREQ(getThemeTextId(4), "STR_THEME_RANDOM");
}

// --- The shipped catalogue ---

class ShippedCatalogue : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        // Without the environment variable the resources are looked for below the current
        // directory. The closing slash matters because paths are appended to the root directly.
        m_root = (std::filesystem::path(source ? source : ".") / "resIOS").string() + "/";
        m_saved = Kesto::FileMgr::getRoot();
        Kesto::FileMgr::setRoot(m_root.c_str());
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so the root is restored in
    // that case as well.
    void TearDown() override { Kesto::FileMgr::setRoot(m_saved.c_str()); }

    // As members, the clock and the file manager exist before SetUp and until after TearDown, so
    // they cover both changes of the root.
    KestoTest::FakeTimeMgr clock;
    Kesto::IPFileMgr files;
    std::string m_root, m_saved;
};

TEST_F(ShippedCatalogue, LoadsWithItsCountsAndEveryPartHasItsModels) {
    SkinMgr skins;
    const std::string log = logOf([&] { skins.load(); });
    EXPECT_EQ(log, "[skins] assets3d/SkinsList.json: 5 arms, 5 hats and 5 legs\n");
    const struct {
        const SkinMgr::Catalogue* catalogue;
        size_t premium;
    } parts[] = {{&skins.getArmsCatalogue(), 2}, {&skins.getHatCatalogue(), 2}, {&skins.getLegsCatalogue(), 2}};
    // The counts are read from the local manager, but getAssetPath consults the shared one. Unless
    // that is loaded too, every part would fall back to its Default model.
    SkinMgr& main = SkinMgr::get();
    main.clearCatalogue();
    main.load();
    for (const auto& part : parts) {
        ASSERT_EQ(part.catalogue->size(), 5u);
        size_t premium = 0;
        for (const auto& [id, entry] : *part.catalogue) {
            premium += entry.premium;
            // An entry named Default must carry one of the three default ids; any other entry
            // passes by its name.
            EXPECT_TRUE(SkinMgr::isDefaultElementId(id) || entry.element.name != "Default");
            for (int32_t model = 1; model <= 4; ++model) {
                const std::string path = SkinMgr::getAssetPath(entry.element, false, model);
                // Comparing with a path built from the entry's own name shows that the name was
                // accepted, since a refused one would give the Default path, whose file may well
                // exist.
                EXPECT_EQ(path, "assets3d/gulpers/gulper" + std::to_string(model) + "/" +
                                    (entry.element.partType == 0 ? "Arms" : entry.element.partType == 1 ? "Legs"
                                                                                                        : "Hats") +
                                    "/" +
                                    entry.element.name + ".drc");
                EXPECT_TRUE(std::filesystem::is_regular_file(m_root + path)) << "missing: " << path;
                // Ghost models are looked for only for hats; the other parts are checked in the
                // gulper folders alone.
                if (entry.element.partType == SkinElement::kHat) {
                    const std::string ghost = SkinMgr::getAssetPath(entry.element, true, model);
                    EXPECT_TRUE(std::filesystem::is_regular_file(m_root + ghost)) << "missing: " << ghost;
                }
            }
        }
        EXPECT_EQ(premium, part.premium);
    }
    main.clearCatalogue();
    // No part model is left in the old folder.
    EXPECT_FALSE(std::filesystem::exists(m_root + "assets3d/gulper"));
}

} // namespace
