/*
 * Checks how tileset tables written in Lua become Tilesets_GD entries, which rules are refused on
 * the way, and how affinity lists are built from entity templates. Most tests write a file under a
 * temporary resource root, capture stdout around the load, then check both the resulting entries
 * and the printed text. Lookups such as getTileset() and getAffinities() insert an absent key, so
 * the order of lookups and size checks matters. Global_GD::get() is used by several tests, and
 * what it holds can outlast one of them.
 */
#include "game/world/Tilesets.h"

#include "engine/core/hash/HashedName.h"
#include "game/root/GameStartupServices.h"
#include "game/presentation/TilesetAffinities.h"
#include "game/root/GameWorld.h"
#include "platform/IPFileMgr.h"
#include "support/FakeManagers.h"

#include "ResourceRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>

using namespace Kesto;

namespace {

using TilesetsTest = GameWorldTest::TempResourceRoot;

// Relative to the resource root. The load messages quote this path, and the level data test spells
// it out again in its expected lines, so the two must change together.
constexpr const char* kPath = "GD/Tilesets/Tilesets_GD.lua";

// Two elements share the ID "Zeta". The later one replaces the earlier one whole; their rules are
// not joined into one list.
TEST_F(TilesetsTest, MergesByIdKeepsTheTableSortedAndFillsDefaults) {
    write(kPath, R"(Tilesets_GD = { tilesetList = {
        { ID = "Zeta", rules = { { top = "xxx", middle = "oxo", bottom = "...", firstDrawableState = 3,
                                   variations = { { rotationAngle = 90, horizontalFlip = true }, {} } } } },
        { ID = "Alpha", rules = { { top = "ooo", middle = "oxo", bottom = "ooo", nbDrawableVariations = 4 } } },
        { ID = "Zeta", rules = { { top = "x x", middle = "xxx", bottom = "x x" } } },
        "not a table",
    } })");
    Tilesets_GD tilesets;
    testing::internal::CaptureStdout();
    // One element that is not a table does not fail the load. The four elements give three
    // entries: the two "Zeta" fall together, "Alpha" is the second, and the string is the third.
    ASSERT_EQ(tilesets.load(), 1);
    testing::internal::GetCapturedStdout();
    const auto& entries = tilesets.getEntries();
    // The entry that does not open as a tileset keeps the defaults: ID 0, no rules.
    ASSERT_EQ(entries.size(), 3u);
    // The order is that of the hashed IDs, not of the names or of the file.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    const Tileset& zeta = tilesets.getTileset(djb2Hash("Zeta"));
    ASSERT_EQ(zeta.rules.size(), 1u);
    // "xxx" comes from the second "Zeta". The first one had "oxo", firstDrawableState 3 and two
    // variations, so the 0 and the empty list below show that nothing of it is left.
    EXPECT_EQ(zeta.rules[0].middle, "xxx");
    EXPECT_EQ(zeta.rules[0].nbDrawableVariations, 1);
    EXPECT_EQ(zeta.rules[0].firstDrawableState, 0);
    EXPECT_TRUE(zeta.rules[0].variations.empty());
    // The entry stores only the hash, so this needs loading to have registered the name for
    // reverse lookup.
    EXPECT_STREQ(lookupHashedName(zeta.ID), "Zeta");
    const Tileset& alpha = tilesets.getTileset(djb2Hash("Alpha"));
    ASSERT_EQ(alpha.rules.size(), 1u);
    EXPECT_EQ(alpha.rules[0].nbDrawableVariations, 4);
    // Since getTileset() inserts what it does not find, an unchanged size proves that both lookups
    // above hit entries made by the load.
    EXPECT_EQ(tilesets.getEntries().size(), 3u);
}

// Letters other than those used in real patterns are accepted, and so is a row of four characters:
// only a row that is too short makes a rule unusable.
TEST_F(TilesetsTest, VariationsAndPatternCharacters) {
    write(kPath, R"(Tilesets_GD = { tilesetList = { { ID = "Wall", rules = {
        { top = "abcd", middle = "def", bottom = "ghi", firstDrawableState = 3,
          variations = { { rotationAngle = 270, horizontalFlip = true }, {} } } } } } })");
    Tilesets_GD tilesets;
    ASSERT_EQ(tilesets.load(), 1);
    const Tileset::Rule& rule = tilesets.getTileset(djb2Hash("Wall")).rules.at(0);
    EXPECT_EQ(rule.firstDrawableState, 3);
    ASSERT_EQ(rule.variations.size(), 2u);
    EXPECT_EQ(rule.variations[0].rotationAngle, 270);
    EXPECT_TRUE(rule.variations[0].horizontalFlip);
    // An empty table still counts as a variation, with angle 0 and no flip.
    EXPECT_EQ(rule.variations[1].rotationAngle, 0);
    EXPECT_FALSE(rule.variations[1].horizontalFlip);
    // The row picks top, middle or bottom and the column picks the character: (1, 1) is the second
    // character of "def", so 'e'. Outside 0 to 2 the answer is 0 on either axis, even for (3, 0),
    // where "abcd" does hold a fourth character.
    const struct {
        int32_t column, row;
        char expected;
    } cases[] = {{0, 0, 'a'}, {2, 0, 'c'}, {1, 1, 'e'}, {2, 2, 'i'}, {0, 3, 0}, {3, 0, 0}, {-1, 1, 0}, {1, -1, 0}};
    for (const auto& c : cases) EXPECT_EQ(rule.getPatternChar(c.column, c.row), c.expected) << c.column << "," << c.row;
}

// A row left out counts as a short one, which is why the third rule, with no rows at all, gets the
// same message as the first.
TEST_F(TilesetsTest, ARuleWithAShortRowIsRejectedWithAMessage) {
    write(kPath, R"(Tilesets_GD = { tilesetList = { { ID = "Wall", rules = {
        { top = "xx", middle = "xxx", bottom = "xxx" },
        { top = "xxx", middle = "xxx", bottom = "xxx", firstDrawableState = 7 },
        { firstDrawableState = 2 } } } } })");
    Tilesets_GD tilesets;
    testing::internal::CaptureStdout();
    ASSERT_EQ(tilesets.load(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // Rules are numbered from 1 by their place in the file, not by their place among the rules
    // kept: the last one is still rule 3 although rule 1 was dropped before it.
    EXPECT_NE(out.find("Wall, rule 1 has a row shorter"), std::string::npos) << out;
    EXPECT_NE(out.find("Wall, rule 3 has a row shorter"), std::string::npos) << out;
    const Tileset& wall = tilesets.getTileset(djb2Hash("Wall"));
    ASSERT_EQ(wall.rules.size(), 1u);
    EXPECT_EQ(wall.rules[0].firstDrawableState, 7);
}

// Rules the tile choice cannot use are refused while the file is read, each with a message that
// names the tileset and the rule; the usable rules around them stay, in order.
TEST_F(TilesetsTest, UnusableRulesAreRefusedNamingTilesetAndRule) {
    // One bad variation refuses the whole rule, as in Angle45, where the first variation is valid.
    // Angles are not brought into range first: -90 and 360 are refused although they turn to the
    // same position as 270 and 0.
    const struct {
        const char* name;
        const char* rule;
        const char* message;
    } cases[] = {
        {"NoVariations", "nbDrawableVariations = 0", "has an \"nbDrawableVariations\" below 1"},
        {"NegativeVariations", "nbDrawableVariations = -2", "has an \"nbDrawableVariations\" below 1"},
        {"Angle45", "variations = { { rotationAngle = 0 }, { rotationAngle = 45 } }", "has a \"rotationAngle\" other than 0, 90, 180 or 270"},
        {"AngleMinus90", "variations = { { rotationAngle = -90 } }", "has a \"rotationAngle\" other than 0, 90, 180 or 270"},
        {"Angle360", "variations = { { rotationAngle = 360 } }", "has a \"rotationAngle\" other than 0, 90, 180 or 270"},
    };
    for (const auto& c : cases) {
        // The text under test is spliced into the second of three rules. The third is a control:
        // it uses the same fields with permitted values, 2 variations and an angle of 270, and
        // must survive.
        const std::string text = std::string(R"(Tilesets_GD = { tilesetList = { { ID = "Wall", rules = {
            { top = "xxx", middle = "xxx", bottom = "xxx", firstDrawableState = 1 },
            { top = "ooo", middle = "oxo", bottom = "ooo", )") +
                                 c.rule + R"( },
            { top = "x?x", middle = "?x?", bottom = "ooo", firstDrawableState = 3, nbDrawableVariations = 2,
              variations = { { rotationAngle = 270, horizontalFlip = true } } } } } } })";
        write(kPath, text.c_str());
        Tilesets_GD tilesets;
        testing::internal::CaptureStdout();
        ASSERT_EQ(tilesets.load(), 1) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string("tileset Wall, rule 2 ") + c.message), std::string::npos) << c.name << ": " << out;
        const Tileset& wall = tilesets.getTileset(djb2Hash("Wall"));
        ASSERT_EQ(wall.rules.size(), 2u) << c.name;
        // The values 1 and 3 identify the first and third rules, so the pair also proves that the
        // refused one left no gap and that the order held.
        EXPECT_EQ(wall.rules[0].firstDrawableState, 1) << c.name;
        EXPECT_EQ(wall.rules[1].firstDrawableState, 3) << c.name;
    }
}

TEST_F(TilesetsTest, MissingFileOrTableReadsNothing) {
    Tilesets_GD tilesets;
    testing::internal::CaptureStdout();
    // Nothing has been written under the root yet, so the file itself is missing; the message must
    // name it.
    EXPECT_EQ(tilesets.load(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(kPath), std::string::npos);
    EXPECT_TRUE(tilesets.getEntries().empty());
    // A file that defines no tileset is a failure, said in a warning, not a success with none.
    write(kPath, "Other = { tilesetList = { { ID = 'Wall' } } }");
    testing::internal::CaptureStdout();
    // The file is valid Lua with a well-formed list, but the list belongs to a global called
    // Other, and the name of the table decides.
    EXPECT_EQ(tilesets.load(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("defines no tileset"), std::string::npos);
    EXPECT_TRUE(tilesets.getEntries().empty());
    // An absent ID is inserted empty.
    EXPECT_TRUE(tilesets.getTileset(42).rules.empty());
    // A lookup is therefore also a write: the size goes from 0 to 1. Code that counts or walks the
    // entries must not use getTileset() to test whether an ID exists.
    EXPECT_EQ(tilesets.getEntries().size(), 1u);
}

// The cases build on each other. The one without a file has to come first, because a file written
// by one case stays in place for the next.
TEST_F(TilesetsTest, LevelDataLoadSaysWhatFailed) {
    struct Case {
        const char* file; // null: no file
        const char* line;
    } cases[] = {
        {nullptr, "\nLoading levelGD files : failed: the tilesets (GD/Tilesets/Tilesets_GD.lua) could not be read\n"},
        {"Tilesets = {}", "\nLoading levelGD files : failed: the tilesets (GD/Tilesets/Tilesets_GD.lua) could not be read\n"},
        {"Tilesets_GD = { tilesetList = { { ID = 'Wall' } } }", "\nLoading levelGD files : success! (1 tilesets)\n"},
    };
    for (const Case& c : cases) {
        // The expected line decides which of the two outcomes is due, and the wording of the other
        // one must then be absent.
        const bool succeeds = std::string(c.line).find("success") != std::string::npos;
        if (c.file) write(kPath, c.file);
        testing::internal::CaptureStdout();
        // The return value is 1 in all three cases, even when the tilesets could not be read; here
        // only the printed line tells failure from success.
        EXPECT_EQ(Global_GD::get().load(), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test. The expected line begins with a newline, so the same phrase must be printed
        // a second time together with the result.
        EXPECT_EQ(out.rfind("Loading levelGD files", 0), 0u);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(out.find(succeeds ? ": failed" : "success!"), std::string::npos) << out;
    }
}

TEST(TilesetsContentTest, ShippedTilesetsLoad) {
    // A copy of the root is kept because it is global state. It is put back before the first
    // assertion, since a failing ASSERT leaves the function at once and later tests would run on
    // the shipped resources.
    const std::string saved = FileMgr::getRoot();
    FileMgr::setRoot(GameWorldTest::shippedResources().c_str());
    Tilesets_GD tilesets;
    testing::internal::CaptureStdout();
    const int32_t loaded = tilesets.load();
    const std::string out = testing::internal::GetCapturedStdout();
    FileMgr::setRoot(saved.c_str());
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    // These numbers pin the shipped data: adding or removing a "Wall" rule means changing this
    // test too.
    EXPECT_EQ(tilesets.getTileset(djb2Hash("Wall")).rules.size(), 6u);
    EXPECT_EQ(tilesets.getTileset(djb2Hash("Ground")).rules.at(0).nbDrawableVariations, 4);
}

TEST(TileAffinitiesTest, BuiltFromTheLoadedTemplates) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    auto* library = world.getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &world.getEntityMgr());
    const uint32_t wall = djb2Hash("wall"), ground = djb2Hash("ground"), unloaded = djb2Hash("unloaded");
    auto* wallGD = new EntityGD(library);
    auto* affinity = new TilesetAffinityCptGD();
    // Given unsorted and with a duplicate, so the result has to be both ordered and unique: three
    // names become two hashes.
    affinity->setAffinities({"wallB", "wallA", "wallB"});
    wallGD->m_definitions.push_back(affinity);
    library->findOrInsertRecord(wall).loaded = wallGD;
    library->findOrInsertRecord(ground).loaded = new EntityGD(library);
    // A record whose template was never loaded; the build has to step over it.
    library->findOrInsertRecord(unloaded);

    Global_GD& data = Global_GD::get();
    // Sizes are compared with this starting value, as the table may already hold entries.
    const size_t before = data.getAffinityTable().size();
    buildTilesetAffinities(data, world);
    std::vector<uint32_t> expected = {djb2Hash("wallA"), djb2Hash("wallB")};
    // Sorted by hash, because the alphabetical order of the names says nothing about the order of
    // their hashes.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(data.getAffinities(wall), expected);
    // Only "wall" gained an entry. "ground" is loaded but has no affinity definition, and
    // "unloaded" has no template.
    EXPECT_EQ(data.getAffinityTable().size(), before + 1);
    EXPECT_TRUE(data.getAffinities(ground).empty());
    // Asking for "ground" just above inserted an empty list, hence one more than before the
    // question.
    EXPECT_EQ(data.getAffinityTable().size(), before + 2);
}

// Templates read by the game world's libraries: a definition of an unregistered class is left
// out with a message, the rest of the template and the other templates load.
TEST_F(TilesetsTest, AffinitiesFromTemplateFilesSkipUnknownDefinitions) {
    IPFileMgr files;
    KestoTest::FakeTimeMgr time;
    std::filesystem::create_directories(m_root / "GD/Maze");
    write("GD/Maze/brick.gd", R"(GD = { components = {
        { __type__ = "NoSuchCptGD" },
        { __type__ = "TilesetAffinityCptGD", affinities = { "stone", "brick", "stone" } } } })");
    write("GD/Maze/stone.gd", R"(GD = { components = { { __type__ = "TransformCptGD" } } })");
    GameWorld world;
    testing::internal::CaptureStdout();
    world.initDataManagers();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(world.m_gdManager, nullptr);
    ASSERT_NE(world.m_ldManager, nullptr);
    EXPECT_NE(out.find("NoSuchCptGD"), std::string::npos) << out;
    // Templates are found by the hash of the file name without folder or extension:
    // GD/Maze/brick.gd is "brick".
    const EntityGD* brick = world.m_gdManager->findLoaded(djb2Hash("brick"));
    ASSERT_NE(brick, nullptr);
    // Two definitions were written; the unknown one leaves no empty slot behind.
    EXPECT_EQ(brick->m_definitions.size(), 1u);
    EXPECT_NE(world.m_gdManager->findLoaded(djb2Hash("stone")), nullptr);

    buildTilesetAffinities(Global_GD::get(), world);
    std::vector<uint32_t> expected = {djb2Hash("stone"), djb2Hash("brick")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Global_GD::get().getAffinities(djb2Hash("brick")), expected);
    EXPECT_TRUE(Global_GD::get().getAffinities(djb2Hash("stone")).empty());
    world.createDebugEntitySystem();
    world.clear();
}

// Without a readable wall template the mazes would have no walls: start-up says the game cannot
// be played, whatever stands in the file's place.
TEST_F(TilesetsTest, AGameWithoutItsWallTemplateSaysItCannotBePlayed) {
    std::filesystem::create_directories(m_root / "GD/Entities/Maze");
    std::filesystem::create_directories(m_root / "LD/Maze");
    // The layer file is written once and stays good, so each result below depends on the template
    // alone.
    write(GameStartupServices::kWallLayerPath, R"({ "GD": "Wall" })");
    const std::filesystem::path wall = m_root / GameStartupServices::kWallTemplatePath;
    // Opening a FIFO for reading normally blocks until a writer appears, so that case would hang
    // the test if the check simply opened the path. The lambdas capture nothing, which lets them
    // convert to plain function pointers.
    const struct {
        const char* what;
        void (*make)(const std::filesystem::path&);
        bool readable;
    } cases[] = {
        {"missing", [](const std::filesystem::path&) {}, false},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, false},
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
        {"a file", [](const std::filesystem::path& p) { std::ofstream(p) << "GD = { components = {} }"; }, true},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, whatever its kind; mkfifo fails on a path that
        // exists, and a file cannot be written over a folder.
        std::filesystem::remove_all(wall);
        c.make(wall);
        testing::internal::CaptureStdout();
        EXPECT_EQ(GameStartupServices::checkWallFiles(), c.readable) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        const bool said = out.find("the game cannot be played: GD/Entities/Maze/Wall.gd") != std::string::npos;
        // The message and the result must agree in both directions: it is printed when the check
        // fails and absent when it passes.
        EXPECT_EQ(said, !c.readable) << c.what << ": " << out;
    }
}

} // namespace

namespace {

TEST(TilesetClassesTest, DescriptionsBearTheirNamesAndCreateDefaults) {
    const struct {
        Reflective::ClassDesc& desc;
        const char* name;
    } rows[] = {{Global_GD::classDesc(), "Global_GD"}, {Tilesets_GD::classDesc(), "Tilesets_GD"}, {Tileset::classDesc(), "Tileset"}, {Tileset::Rule::classDesc(), "Rule"}, {Tileset::Rule::Variation::classDesc(), "Variation"}};
    for (const auto& row : rows) {
        // The nested types carry their bare names, "Rule" and "Variation", without the enclosing
        // class.
        EXPECT_STREQ(row.desc.name, row.name);
        // The object goes back to the description that created it, which pairs each creation with
        // its own way of destroying.
        Reflective* object = row.desc.create();
        EXPECT_NE(object, nullptr) << row.name;
        row.desc.destroy(object);
    }
    const Tileset::Rule rule;
    // The default of 1 is also the lowest value the load accepts, so a rule that leaves the field
    // out is usable.
    EXPECT_EQ(rule.nbDrawableVariations, 1);
    EXPECT_EQ(rule.firstDrawableState, 0);
    EXPECT_EQ(Tileset().ID, 0u);
}

} // namespace
