/*
 * Holds the shipped resource tree to what the game's code and rules expect of it: templates,
 * layouts, collision sides, sprite names, levels and parameter files. The tests on the
 * ShippedContent fixture read one shared ContentWorld that is built once for the suite, so they
 * treat it as read-only. Level tests pass a path to levelProblems, which returns messages and
 * fills a LevelFacts record, and then compare those facts with the limits of the mode. The
 * remaining tests turn the checks on small inputs made here, thin walls and a deliberately faulty
 * resource tree, to show that the checks do report something.
 */
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/Generator.h"
#include "game/characters/collisions/CollisionComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/rules/powers/LaserSystem.h"
#include "game/world/GameParams.h"
#include "tests/tools/levels/ContentChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

using namespace ContentCheck;
namespace fs = std::filesystem;

namespace {

// Takes the tree from GULPER_SOURCE_ROOT. When the variable is unset the current directory is
// used, so the program then has to be started from the source root.
fs::path sourceRoot() {
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    return fs::path(source ? source : ".");
}

// The paths filesBelow returns are relative to this directory, so they must be joined to it again
// before a file is opened.
fs::path resourceRoot() { return sourceRoot() / "resIOS"; }

// Each name stands for three files, one in each of the 2p, 3p and 4p folders: 22 names give 66
// arenas. Adding a name here without all three files fails the level tests.
const char* const kBattleNames[22] = {"0", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                      "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U"};
// These are file names under Learn and also the keys by which the lesson test looks up its facts,
// so renaming one means changing both places.
const char* const kLessons[5] = {"Controls", "GulpDots", "Energizer", "EatOrEaten", "Glitchwave"};

// One world over the shipped resource tree for the whole program.
class ShippedContent : public testing::Test {
protected:
    // The file manager is created before the world and deleted after it, so it exists for the
    // world's whole life. Keep that order when adding to either method.
    static void SetUpTestSuite() {
        files = new Kesto::IPFileMgr();
        content = new ContentWorld(resourceRoot());
    }
    static void TearDownTestSuite() {
        delete content;
        content = nullptr;
        delete files;
        files = nullptr;
    }
    // Static pointers rather than objects, so that nothing is loaded until the suite starts;
    // outside the suite both are null.
    static Kesto::IPFileMgr* files;
    static ContentWorld* content;
};
Kesto::IPFileMgr* ShippedContent::files = nullptr;
ContentWorld* ShippedContent::content = nullptr;

// Every line gets its own newline, and an empty list gives an empty string. The wall thickness
// test relies on the latter when it compares the result with "".
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST_F(ShippedContent, EveryTemplateAndLayoutLoadsWithRegisteredComponents) {
    // Compares the number of files on disk with the number of loaded records. Two files of the
    // same name in different folders end up as one record, so 10 files with 9 records reveal a
    // clash that no single file shows.
    const std::vector<std::string> gd = filesBelow(resourceRoot(), ".gd");
    const std::vector<std::string> ld = filesBelow(resourceRoot(), ".ld");
    EXPECT_EQ(content->world->m_gdManager->getRecords().size(), gd.size()) << "two templates share a name";
    EXPECT_EQ(content->world->m_ldManager->getRecords().size(), ld.size()) << "two layouts share a name";
    // The problems are collected in one list and printed together, so one run shows all of them
    // instead of the first.
    const std::vector<std::string> problems = content->entityDataProblems();
    EXPECT_TRUE(problems.empty()) << join(problems);
}

// Builds the full list of names first, then looks up each one's template and layout by hash, and
// finally inspects single prototypes for the components, tags and numbers the rules depend on. A
// name the rules spawn at run time belongs in this list, because nothing else would notice its
// absence before the spawn.
TEST_F(ShippedContent, EveryActorTheRulesNameHasATemplateAndALayout) {
    std::vector<std::string> names = {
        "Wall", "GulpDot", "Ground", "InGameBG", "InGameUnderTeleportBG", "teleporterjellyground", "CubeJelly",
        "cubejelly_large", "battle_wormhole_nwe", "battle_wormhole_s", "cherry", "pos_to_reach", "bg", "bg_jelly",
        "bg_totem", "bg_retro", "bg_christmas", "CameraModifier", "Glitchwave", "timer", "timerdark", "KeyA", "Chest",
        "Tomb", "Trap", "Crystal", "learnreddo", "learnplayercomeback1ghost", "battle_powerup_energizer",
        "battle_powerup_electroshock", "battle_powerup_laser", "battle_powerup_airstrike",
        "battle_powerdown_oppositeControls", "battle_powerdown_slowDown", "battle_powerdown_bait",
        "battle_powerdown_muzzle", "Energizer", "ElectricField", "ElectricPlane", "Laser", "AirStrike", "target",
        "explosionblob", "smokeplaneback", "smokeplanefront", "OppositeControls", "SlowDown", "ironballlarge",
        "ironballsmall", "Bait", "targetbait", "Muzzle", "fx_powerup_in_behind", "fx_powerup_in_ground",
        "fx_powerup_in_front", "fx_powerup_out", "fx_gulper_dead", "fx_gulpdot_out", "fx_scared", "fx_gulpdot_in",
        "fx_energized_in_behind", "fx_energized_in_ground", "fx_energized_loop_ground", "fx_energized_halo",
        "fx_energized_out", "fx_iconPowerDown", "powerdown1_explosion", "gulper_over_smoke_powerdown1",
        "powerdown_cloud_rain", "fx_powerup_time_gained", "fx_missile_puff", "fx_player_bump_front", "fx_wall_bump_front"};
    // Three effects in four colours add twelve names, for example fx_explosion_yellow and
    // airStrikeMissile_blue.
    for (const char* colour : {"yellow", "green", "pink", "blue"}) {
        names.push_back(std::string("fx_explosion_") + colour);
        names.push_back(std::string("fx_centerExplosion_") + colour);
        names.push_back(std::string("airStrikeMissile_") + colour);
    }
    // The character names: <mode><kind><n>[ghost].
    for (const char* mode : {"battle", "learn"}) {
        // For mode battle and n = 1 this gives battlegulper1, battlegulpbot1,
        // battlegulpbothumanskin1, battleplayer1ghost, battlebot1ghost and
        // battlebothumanskin1ghost. The digit comes before the ghost suffix, not after it.
        for (int n = 1; n <= 4; ++n) {
            const std::string d = std::to_string(n);
            for (const char* kind : {"gulper", "gulpbot", "gulpbothumanskin"}) names.push_back(mode + std::string(kind) + d);
            for (const char* kind : {"player", "bot", "bothumanskin"}) names.push_back(mode + std::string(kind) + d + "ghost");
            // This name does not depend on the mode, so the outer loop lists it twice; the second
            // lookup only repeats the first.
            names.push_back("charparticles" + d);
        }
    }
    for (const std::string& name : names) {
        // Templates and layouts are found by the same djb2 hash of the bare name, without folder
        // or extension, so one hash serves both lookups.
        const uint32_t hash = Kesto::djb2Hash(name.c_str());
        EXPECT_NE(content->world->m_gdManager->findLoaded(hash), nullptr) << name << ".gd";
        Kesto::EntityLD* layout = content->world->m_ldManager->findLoaded(hash);
        // Fatal, unlike the template check before it, because the next statement dereferences the
        // layout.
        ASSERT_NE(layout, nullptr) << name << ".ld";
        // A layout may load well and still point at another actor's template, for instance after a
        // file was copied. Comparing the hashes ties X.ld to X.gd.
        EXPECT_EQ(layout->m_prototype->getGDHash(), hash) << name << ".ld names another template";
    }
    // A player's title character, a bot and a ghost carry what the rules look for.
    auto prototype = [&](const char* name) {
        // The lookup result is dereferenced at once, so a name given here must have a loaded
        // layout. The fatal check in the loop above ends the test before this point when a listed
        // layout is missing.
        return content->world->m_ldManager->findLoaded(Kesto::djb2Hash(name))->m_prototype;
    };
    // One sample of each kind is looked at: a player's character, a bot, a bot's ghost and a
    // player's ghost. The numbers and modes differ between the samples so that the checks do not
    // all rest on one family of files.
    EXPECT_NE(prototype("battlegulper2")->getComponent<LocalPlayerControllerCpt>(), nullptr);
    EXPECT_NE(prototype("learngulpbot3")->getComponent<GulperAIControllerCpt>(), nullptr);
    EXPECT_NE(prototype("battlebot4ghost")->getComponent<GhostControllerCpt>(), nullptr);
    EXPECT_NE(prototype("battleplayer1ghost")->getComponent<GhostCpt>(), nullptr);
    EXPECT_TRUE(prototype("GulpDot")->hasTag(kTagGulpDot));
    EXPECT_TRUE(prototype("cherry")->hasTag(kTagFruit));
    EXPECT_TRUE(prototype("pos_to_reach")->hasTag(kTagPosToReach));
    EXPECT_TRUE(isWall(prototype("Wall")));
    // Title characters eat dots and the lesson's marked position on contact (type 2, Edible); a
    // ghost a lesson lays out hunts like any spawned ghost (type 3, Ghost).
    const std::pair<const char*, int32_t> sideTypes[] = {{"GulpDot", 2}, {"pos_to_reach", 2}, {"learnreddo", 3}, {"learnplayercomeback1ghost", 3}, {"learnplayer1ghost", 3}, {"learnbot2ghost", 3}};
    for (const auto& [name, type] : sideTypes) {
        const CollisionCpt* collision = prototype(name)->getComponent<CollisionCpt>();
        ASSERT_NE(collision, nullptr) << name;
        // The four entries are compared as a whole, so an actor with the right type on three sides
        // and another on the fourth fails.
        EXPECT_EQ(collision->sideTypes, (std::array<int32_t, 4>{type, type, type, type})) << name;
    }
    EXPECT_NE(prototype("fx_scared")->getComponent<AutoKillCpt>(), nullptr);
    // The air strike has timing patterns to draw from; what its strike targets spawn lives as long
    // as the strike keeps it (no timed removal of its own), and the explosion pieces carry their phases.
    const auto* strike = dynamic_cast<const AirStrikeCptGD*>(prototype("AirStrike")->getComponent<AirStrikeCpt>()->getGD());
    // The cast gives null when the definition has another type, and the lines below read through
    // the pointer, so the check is fatal.
    ASSERT_NE(strike, nullptr);
    EXPECT_FALSE(strike->patterns.empty());
    EXPECT_FALSE(strike->refused);
    EXPECT_NE(prototype("target")->getComponent<StrikeTargetCpt>(), nullptr);
    EXPECT_NE(prototype("fx_missile_puff")->getComponent<ViewTransformCpt>(), nullptr);
    // Gathers 15 names, these three and four colours of three effects, which are then checked
    // together for the absence of AutoKillCpt.
    std::vector<std::string> strikeEffects = {"fx_missile_puff", "smokeplaneback", "smokeplanefront"};
    for (const char* colour : {"yellow", "green", "pink", "blue"}) {
        strikeEffects.push_back(std::string("fx_explosion_") + colour);
        strikeEffects.push_back(std::string("fx_centerExplosion_") + colour);
        strikeEffects.push_back(std::string("airStrikeMissile_") + colour);
        EXPECT_NE(prototype(("airStrikeMissile_" + std::string(colour)).c_str())->getComponent<MissileCpt>(), nullptr) << colour;
        EXPECT_NE(prototype(("fx_explosion_" + std::string(colour)).c_str())->getComponent<StrikeExplosionCpt>(), nullptr) << colour;
    }
    for (const std::string& name : strikeEffects) EXPECT_EQ(prototype(name.c_str())->getComponent<AutoKillCpt>(), nullptr) << name;
    EXPECT_NE(prototype("smokeplanefront")->getComponent<StrikeExplosionCpt>(), nullptr);
    // Effects that their owner keeps and removes (power followers, laser sparks) never remove
    // themselves: their owner would hold a dead entity.
    for (const char* owned : {"laser_particles_generic", "powerdown_cloud_rain", "timer", "timerdark", "ironballlarge", "ironballsmall"}) {
        EXPECT_EQ(prototype(owned)->getComponent<AutoKillCpt>(), nullptr) << owned;
    }
    // Each pellet gives the power its name says.
    const char* const powerUps[] = {"battle_powerup_energizer", "battle_powerup_electroshock", "battle_powerup_laser",
                                    "battle_powerup_airstrike"};
    const char* const powerDowns[] = {"battle_powerdown_oppositeControls", "battle_powerdown_slowDown", "battle_powerdown_bait",
                                      "battle_powerdown_muzzle"};
    // The index is the expected power type, so the order of the two arrays matters:
    // battle_powerup_laser stands at index 2 and must report 2, as must battle_powerdown_bait.
    // Sorting the arrays by name would break the test.
    for (int32_t type = 0; type < 4; ++type) {
        const PowerUpPelletCpt* up = prototype(powerUps[type])->getComponent<PowerUpPelletCpt>();
        ASSERT_NE(up, nullptr) << powerUps[type];
        EXPECT_EQ(up->getPowerType(), type) << powerUps[type];
        const PowerDownPelletCpt* down = prototype(powerDowns[type])->getComponent<PowerDownPelletCpt>();
        ASSERT_NE(down, nullptr) << powerDowns[type];
        EXPECT_EQ(down->getPowerType(), type) << powerDowns[type];
    }
}

// The laser shows a particle generator at each end of its beam in each of its states (aiming,
// charging, firing), named after the holder's colour: the sprites hold every one of them for every
// player's colour, named as the shipped laser's definition names them.
TEST_F(ShippedContent, EveryLaserSparkOfEveryPlayersColourIsADrawable) {
    const Kesto::EntityLD* laser = content->world->m_ldManager->findLoaded(Kesto::djb2Hash("Laser"));
    // Each of these three checks is fatal because the next step reads through the pointer it
    // tested; laserGD() then hands out the definition as a reference, which cannot express a
    // missing one.
    ASSERT_NE(laser, nullptr);
    const LaserCpt* component = laser->m_prototype->getComponent<LaserCpt>();
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->getGD(), nullptr) << "the shipped laser has its definition";
    const LaserCptGD& gd = component->laserGD();
    const Kesto::DrawableRepository sprites("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
    int32_t found = 0;
    for (int32_t player = 0; player < 4; ++player)
        for (const std::string* state : {&gd.pointerId, &gd.beamChargeId, &gd.beamFireId})
            for (const std::string* set : {&gd.startParticlesId, &gd.endParticlesId}) {
                // The name is made by LaserSystem's own function from the definition's strings, so
                // the test follows a change of the naming pattern and does not hold a second copy
                // of it.
                const std::string name = LaserSystem::particleDrawableName(gd, *state, *set, getPlayerColorName(player));
                const int32_t index = sprites.findIndex(Kesto::djb2Hash(name.c_str()));
                EXPECT_GE(index, 0) << name;
                // A name that was not found has no valid index to fetch a drawable with. The loop
                // goes on so that one run lists all missing sprites.
                if (index < 0) continue;
                EXPECT_NE(dynamic_cast<Kesto::Generator*>(sprites.getDrawable(index)), nullptr) << name << " is a particle generator";
                // Counts names that were found, including one whose drawable is not a Generator,
                // since that check does not stop the loop.
                ++found;
            }
    // 4 players x 3 states x 2 ends = 24. The total also fails if a loop bound above is changed
    // and fewer names are tried.
    EXPECT_EQ(found, 24);
}

// A jelly wave's system ends a wave by destroying its actor: a wave component on any other
// template (a pellet, a character) would have that actor destroyed on its first frame.
TEST_F(ShippedContent, OnlyTheWaveActorsCarryAWaveComponent) {
    // Maps the type name of each wave component's definition to the one template file, without its
    // extension, that may contain it.
    const std::map<std::string, std::string> waves = {{"EatPowerUpFXCptGD", "EatPowerUpFX"},
                                                      {"HeartBeatFXCptGD", "HeartBeatFX"},
                                                      {"JellyStartLevelFXCptGD", "JellyStartLevelFX"}};
    std::map<std::string, std::set<std::string>> carriers;
    // Works on the text of the files, not on loaded templates. The type name is searched with its
    // quotation marks, so a longer type name that merely contains it does not count as a match.
    for (const std::string& file : filesBelow(resourceRoot(), ".gd")) {
        const std::string text = readFile(resourceRoot() / file);
        for (const auto& [type, actor] : waves)
            if (text.find("\"" + type + "\"") != std::string::npos) carriers[type].insert(fs::path(file).stem().string());
    }
    // Looking up a type nobody carries creates an empty set, which differs from the expected set
    // of one. So the test fails for a wave actor that lost its component as well as for a second
    // carrier.
    for (const auto& [type, actor] : waves) EXPECT_EQ(carriers[type], std::set<std::string>{actor}) << type;
}

// Runs the level check on all 66 arenas and then holds the facts it gathered to the battle rules:
// one spawn for each player, no ghosts laid out, bounded size, enough dots, symmetry and no
// repeated maze.
TEST_F(ShippedContent, EveryBattleArenaIsAClosedConnectedSymmetricMaze) {
    for (int players = 2; players <= 4; ++players) {
        // Declared inside the player loop, so a maze may return for another number of players;
        // only repeats within the same folder are refused.
        std::map<std::string, std::string> layouts; // wall layout -> name
        for (const char* name : kBattleNames) {
            const std::string path =
                "Levels/GameModes/Battle_Royal/" + std::to_string(players) + "p/" + std::string(name) + ".lvl";
            // Adds the level's path to each failure message below, which otherwise would show only
            // numbers.
            SCOPED_TRACE(path);
            LevelFacts facts;
            const std::vector<std::string> problems = levelProblems(*content->world, path, facts);
            EXPECT_TRUE(problems.empty()) << join(problems);
            EXPECT_EQ(facts.spawns, players);
            EXPECT_EQ(facts.ghosts, 0);
            EXPECT_LE(facts.spawnDistanceSpread, 1);
            // Width 21 to 28 and height 21 to 31 cells, both ends included, and at least 101 dots.
            EXPECT_GE(facts.width, 21);
            EXPECT_LE(facts.width, 28);
            EXPECT_GE(facts.height, 21);
            EXPECT_LE(facts.height, 31);
            EXPECT_GT(facts.dots, 100);
            // Mirror-symmetric about both axes.
            for (int32_t y = 0; y < facts.height; ++y) {
                for (int32_t x = 0; x < facts.width; ++x) {
                    // Each cell is compared with its mirror image in x and in y. In a row 28 cells
                    // wide, x = 0 is paired with 27; with 31 rows, row 0 is paired with row 30 and
                    // row 15 with itself. The checks are fatal, so an asymmetric maze gives one
                    // failure and not hundreds.
                    const char c = facts.walls[static_cast<size_t>(y)][static_cast<size_t>(x)];
                    ASSERT_EQ(c, facts.walls[static_cast<size_t>(y)][static_cast<size_t>(facts.width - 1 - x)]);
                    ASSERT_EQ(c, facts.walls[static_cast<size_t>(facts.height - 1 - y)][static_cast<size_t>(x)]);
                }
            }
            // The newline after each row makes the shape part of the key: two rows "##" and one
            // row "####" hold the same characters but give different keys.
            std::string key;
            for (const std::string& row : facts.walls) key += row + "\n";
            // emplace leaves an existing entry alone and returns false, so layouts[key] in the
            // message names the arena that had this maze first.
            EXPECT_TRUE(layouts.emplace(key, name).second) << name << " repeats " << layouts[key];
        }
    }
}

// Checks all lessons for load problems and for exactly one local player, keeps their facts by
// name, and then asks each lesson for the things its subject needs, such as ghosts and energizers
// for Energizer.
TEST_F(ShippedContent, EveryLessonTeachesItsLesson) {
    std::map<std::string, LevelFacts> lessons;
    for (const char* name : kLessons) {
        const std::string path = "Levels/GameModes/Learn/" + std::string(name) + ".lvl";
        SCOPED_TRACE(path);
        LevelFacts facts;
        const std::vector<std::string> problems = levelProblems(*content->world, path, facts);
        EXPECT_TRUE(problems.empty()) << join(problems);
        EXPECT_EQ(facts.localPlayers, 1);
        lessons[name] = facts;
    }
    // Mostly lower bounds, so a lesson can gain content without touching the test; only
    // EatOrEaten's local ghost is an exact count. A key that is not in kLessons would silently
    // create fresh facts here.
    EXPECT_GE(lessons["Controls"].positionsToReach, 1);
    EXPECT_GE(lessons["GulpDots"].reachableDots, 100);
    EXPECT_GE(lessons["Energizer"].ghosts, 1);
    EXPECT_GE(lessons["Energizer"].energizers, 1);
    EXPECT_EQ(lessons["EatOrEaten"].localGhosts, 1);
    EXPECT_GE(lessons["EatOrEaten"].bots, 1);
    EXPECT_GE(lessons["Glitchwave"].bots, 1);
}

// Every wall cell of every shipped level lies in a 2 x 2 block of walls: the maze is built of wall
// cubes standing on the vertices between four wall cells, and a wall one cell thick gets none.
TEST_F(ShippedContent, EveryWallOfEveryLevelIsTwoCellsThick) {
    const std::vector<std::string> levels = filesBelow(resourceRoot(), ".lvl");
    // 3 x 22 + 5 = 71 levels. Without this count a wrong root would give an empty list, and the
    // loop below would pass without having looked at anything.
    ASSERT_EQ(levels.size(), 3 * std::size(kBattleNames) + std::size(kLessons));
    for (const std::string& path : levels) {
        SCOPED_TRACE(path);
        LevelFacts facts;
        const std::vector<std::string> problems = levelProblems(*content->world, path, facts);
        // Fatal, because the wall rows of a level that did not pass the level check say nothing
        // reliable about its thickness.
        ASSERT_TRUE(problems.empty()) << join(problems);
        ASSERT_EQ(static_cast<int32_t>(facts.walls.size()), facts.height);
        EXPECT_EQ(join(thinWallCells(facts.walls)), "") << "wall cells outside any 2 x 2 block of walls";
    }
}

// The thickness check itself, on small layouts.
TEST(WallThickness, CellsOutsideEveryTwoByTwoBlockAreNamed) {
    // Cells are named "(x, y)", the column first and rows counted from the top, listed row by row.
    // In "###", "##.", "..." the cell (2, 0) is thin: the only 2 x 2 block that could hold it
    // spans columns 1 and 2 of rows 0 and 1, and (2, 1) is open.
    const struct {
        const char* name;
        std::vector<std::string> walls;
        std::vector<std::string> thin;
    } rows[] = {
        {"a 2 x 2 block", {"##", "##"}, {}},
        {"a bar two cells thick", {"####", "####", "...."}, {}},
        {"an L two cells thick", {"##..", "##..", "####", "####"}, {}},
        {"a line one cell thick", {"####", "....", "...."}, {"(0, 0)", "(1, 0)", "(2, 0)", "(3, 0)"}},
        {"a cell sticking out of a block", {"###", "##.", "..."}, {"(2, 0)"}},
        {"a line one cell thick below a block", {"##.", "##.", "#..", "#.."}, {"(0, 2)", "(0, 3)"}},
        {"blocks touching at a corner only", {"##..", "##..", "..##", "..##"}, {}},
        {"a lone cell", {"...", ".#.", "..."}, {"(1, 1)"}},
        {"no walls", {"..", ".."}, {}},
    };
    // Vectors are compared element by element, so the order in which the thin cells are reported
    // is part of the expectation.
    for (const auto& row : rows) EXPECT_EQ(thinWallCells(row.walls), row.thin) << row.name;
}

// Compares whole sets of paths, so a level that is missing and a level nobody listed both fail.
// Each level must also have its palette and its .md file beside it.
TEST_F(ShippedContent, OnlyTheNamedLevelsAreShipped) {
    std::set<std::string> expected;
    for (int players = 2; players <= 4; ++players) {
        for (const char* name : kBattleNames) {
            expected.insert("Levels/GameModes/Battle_Royal/" + std::to_string(players) + "p/" + name + ".lvl");
        }
    }
    for (const char* name : kLessons) expected.insert(std::string("Levels/GameModes/Learn/") + name + ".lvl");
    const std::vector<std::string> shipped = filesBelow(resourceRoot(), ".lvl");
    EXPECT_EQ(std::set<std::string>(shipped.begin(), shipped.end()), expected);
    for (const std::string& level : shipped) {
        // Cuts the three letters of the extension and keeps the dot: ".../2p/S.lvl" becomes
        // ".../2p/S.", to which "pal" or "md" is added.
        const std::string base = level.substr(0, level.size() - 3);
        EXPECT_TRUE(fs::exists(resourceRoot() / (base + "pal"))) << base << "pal";
        EXPECT_TRUE(fs::exists(resourceRoot() / (base + "md"))) << base << "md";
    }
}

// The game's writer gives back the very bytes of every shipped level: the files are what the
// editor would save.
TEST_F(ShippedContent, EveryLevelWritesBackByteIdentical) {
    for (const std::string& path : filesBelow(resourceRoot(), ".lvl")) {
        // A fresh Level for each file, so nothing left from the previous one can reach the written
        // text.
        Level level(content->world.get());
        std::string error, palette, text;
        ASSERT_TRUE(LevelFile::load(level, *content->world, path, &error)) << error;
        // Gives the palette first and the level text second. Both are compared with their files;
        // the .md file is not written here and so is not compared.
        LevelFile::writeTexts(level, *content->world, palette, text);
        const std::string base = path.substr(0, path.size() - 3);
        EXPECT_EQ(palette, readFile(resourceRoot() / (base + "pal"))) << base << "pal";
        EXPECT_EQ(text, readFile(resourceRoot() / path)) << path;
    }
}

// The parameter files load through the game's loaders and set every key of their records.
TEST_F(ShippedContent, ParameterFilesLoadAndListEveryKey) {
    // The loaders run first, because the checks below read the battle configuration through
    // getBattleConfig().
    EXPECT_TRUE(loadBrovaGlobalParams());
    EXPECT_TRUE(loadLearnConfig());
    EXPECT_TRUE(loadBattleConfig());
    // The setup's default preset (index 3) is the two-minute match; the progression records at most 12.
    const std::vector<int32_t>& durations = getBattleConfig().gameDurationTimes;
    // Fatal, since index 3 is read below and needs at least four entries.
    ASSERT_GE(durations.size(), 4u);
    EXPECT_LE(durations.size(), 12u);
    // The durations are in milliseconds: 120000 / 1000 = 120 seconds, the two minutes named above.
    EXPECT_EQ(durations[3], 120000);
    EXPECT_TRUE(std::is_sorted(durations.begin(), durations.end()));
    // A player's ghost that eats a title character comes back: the come-back lesson needs it.
    EXPECT_TRUE(getBattleConfig().comeBackEnabled);
    const std::map<std::string, std::vector<const char*>> keys = {
        {"Config/Game/BattleConfig.lua",
         {"gulpGhostRespawnTime", "ghostRespawnOnlyWhenSafe", "ghostRespawnSafetyRadius", "invicibilityTime",
          "maxGulpDots", "initialPowerUpTime", "initialPowerDownTime", "respawnPowerUpTime", "respawnPowerDownTime",
          "powerUpBeepingSoundPeriod", "energizedSpeedFactor", "maxTimeSpeedFactor", "timeToMaxTimeSpeedFactor",
          "maxGulpdotSpeedFactor", "percentageGulpDotLostOnDeath", "energizerAISearchRadius",
          "energizerAIPanicSearchRadius", "energizerUTurnCooldown", "energizerPanicThreshold",
          "energizerThreatInSightDangerosity", "energizerNemesisDangerosity", "energizerHumanPreference",
          "energizerWinnersHatred", "energizerAIPathThreatTolerence", "energizerPanicHysteresisValue",
          "energizerPanicSpeedBonus", "energizerShockwaveStopDuration", "energizerSpawnGlitchBuffer",
          "powerDownSpawnGlitchBuffer", "powerDownNoSpawnRadiusAroundDanger", "powerUpScaringRadius",
          "glitchwavePowerUpFearBuffer", "glitchwaveInitialRadius", "glitchwaveSpeed", "glitchwaveApparitionRadius",
          "glitchwaveApparitionSpeed", "comeBackEnabled", "glitchEnabled", "glitchKillsGhosts",
          "hurryUpSpeedMultiplierDivider", "hurryUpSpeedMultiplierFixValue", "boostDecreaseSpeed",
          "boostDecreaseMinValue", "speedBoostOnBump", "speedBoostOnHurry", "speedBoostAfterStop",
          "gulpBotForcedDecisionFrequency", "gulpBotUTurnCost", "gulpBotuTurnAICooldown", "gulpBotAIBadPathTolerances",
          "gulpBotMinDecisionFrequencies", "gulpBotDecisionBlockerCooldowns", "globalSpeedMultipliers",
          "gameDurationTimes"}},
        {"Config/Game/LearnConfig.lua", {"timeLeftWarning", "maxGulpdotSpeedFactor", "maxGulpDotsForMaxSpeedFactor"}},
        {"Config/Game/BrovaGlobalParams.lua",
         {"winScreenApparitionDelay", "deadZoneSizeCm", "deadZoneSizeCmSwipe", "deadZoneSizePixels",
          "deadZoneSizePixelsSwipe", "deadZoneFramesDelay", "gulperAISearchRadius", "gulperAIUTurnDistThreshold",
          "roselTilesPrediction", "cyraTilesPrediction", "zoomedCamDeltaY", "zoomedCamDist", "zoomedCamAngle",
          "zoomCamDuration", "multiSmoothLerpValue", "multiSmoothTeleportThresholdMin",
          "multiSmoothTeleportThresholdMax", "multiSmoothMaxLatencyPrediction"}},
    };
    // Looks for the keys in the text of the file, because a record read through the loader does
    // not show whether a value came from the file or was there before.
    for (const auto& [file, names] : keys) {
        const std::string text = readFile(resourceRoot() / file);
        for (const char* key : names) {
            // The tab in front and the " = " behind mark the whole key: "deadZoneSizeCm" is not
            // satisfied by the line for "deadZoneSizeCmSwipe". It also means that a key written
            // with other spacing is reported as lacking, even though Lua would read it.
            EXPECT_NE(text.find(std::string("\t") + key + " = "), std::string::npos) << file << " lacks " << key;
        }
    }
}

// The checks themselves: a broken template, layout and level are reported by file name.
class BrokenContent : public testing::Test {
protected:
    // Writes a small resource tree in which sound files stand beside faulty ones: a template with
    // an unknown type, a layout with an unknown component, and a level whose second entity is
    // missing from its palette.
    void SetUp() override {
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        root = (binary ? fs::path(binary) / "test-data" : fs::temp_directory_path()) / "gulper_broken_content_test";
        // Clears what an interrupted earlier run may have left, since an extra file would change
        // the reported problems.
        fs::remove_all(root);
        write("GD/Good.gd", "GD = { components = { { __type__ = \"TransformCptGD\" } } }\n");
        write("GD/NoSuchType.gd", "GD = { components = { { __type__ = \"NoSuchThingCptGD\" } } }\n");
        write("LD/Good.ld", "{\"GD\": \"Good\"}");
        write("LD/UnknownComponent.ld", "{\"GD\": \"Good\", \"Components\": {\"NoSuchThingCpt\": {}}}");
        write("Levels/Bad.pal",
              "{\"contents\": [{\"type\": 0, \"ldName\": \"\"}, "
              "{\"type\": 1, \"ldName\": \"palette.Good\", \"LDs\": [\"Good\"]}]}");
        // A level of two cells by one. Its entity list names palette.Good and palette.Missing, but
        // Bad.pal defines only the first, which leads to the message the test expects.
        write("Levels/Bad.lvl",
              "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 2, \"cellCountY\": 1, "
              "\"entities\": [{\"LDs\": [\"palette.Good\"]}, {\"LDs\": [\"palette.Missing\"]}], "
              "\"grids\": [{\"layerType\": 1, \"line000\": \"01\"}]}}");
    }
    void TearDown() override { fs::remove_all(root); }
    // Creates the folders on the way and writes in binary mode, so the bytes on disk are the ones
    // given here on every platform.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
    fs::path root;
    // A member of the fixture, so it exists before the test body creates its ContentWorld and is
    // destroyed after it.
    Kesto::IPFileMgr files;
};

// A check that never reported anything would let all the shipped files pass, so this shows that it
// finds the faults and names the files.
TEST_F(BrokenContent, ProblemsNameTheirFiles) {
    ContentWorld content(root);
    const std::string problems = join(content.entityDataProblems());
    EXPECT_NE(problems.find("NoSuchType.gd"), std::string::npos) << problems;
    EXPECT_NE(problems.find("UnknownComponent.ld"), std::string::npos) << problems;
    // The sound files must stay unmentioned. The layout is searched with its colon, as "Good.ld:",
    // the form in which a message would begin with its file.
    EXPECT_EQ(problems.find("Good.gd"), std::string::npos) << problems;
    EXPECT_EQ(problems.find("Good.ld:"), std::string::npos) << problems;

    LevelFacts facts;
    const std::string level = join(levelProblems(*content.world, "Levels/Bad.lvl", facts));
    EXPECT_NE(level.find("Levels/Bad.lvl: layer 0 has a cell whose palette entry is missing"), std::string::npos) << level;
}

} // namespace
