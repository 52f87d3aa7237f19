/*
 * Checks how parameter records are filled from Lua files found under the resource root. A typical
 * fixture test writes a file into its temporary root, loads it, then compares the record with what
 * the file set and with the built-in defaults. Some tests load a local record through
 * loadParamsFile, while others use loadBattleConfig or loadVersusParams, whose results are read
 * from a shared record through getBattleConfig or getVersusParams. The shared record outlives a
 * test, which is why several tests assign a fresh BattleConfig to it. Warnings are checked by
 * capturing standard output around a load. The last tests read the shipped files and create
 * records through their class descriptions.
 */
#include "game/world/GameParams.h"

#include "ResourceRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using GameWorldTest::shippedResources;
using ParamsTest = GameWorldTest::TempResourceRoot;

TEST_F(ParamsTest, OneKeyChangesOnlyThatValue) {
    // 250 differs from the built-in 1000, so the check on this key cannot pass by way of the
    // default.
    write("Config/Game/BrovaGlobalParams.lua", "params = { zoomCamDuration = 250 }");
    BrovaGlobalParams params;
    ASSERT_TRUE(loadParamsFile(params, "Config/Game/BrovaGlobalParams.lua", "params"));
    EXPECT_EQ(params.zoomCamDuration, 250);
    const BrovaGlobalParams defaults;
    EXPECT_EQ(params.winScreenApparitionDelay, 1500);
    EXPECT_EQ(params.deadZoneFramesDelay, defaults.deadZoneFramesDelay);
    EXPECT_FLOAT_EQ(params.deadZoneSizeCmSwipe, 0.1f);
    EXPECT_FLOAT_EQ(params.multiSmoothTeleportThresholdMax, 4.5f);
    EXPECT_EQ(params.multiSmoothMaxLatencyPrediction, 100);
    EXPECT_EQ(params.roselTilesPrediction, 4);
}

TEST_F(ParamsTest, MissingOrMalformedFilesKeepTheDefaultsAndNameTheFile) {
    const struct {
        const char* text; // null: no file
    } cases[] = {{nullptr}, {"params = { gulpDotsVal = 7 "}, {"error('broken')"}};
    // The fixture starts with an empty folder, so the first case finds no file. The two others
    // write the same path, each replacing the text before it.
    for (const auto& c : cases) {
        if (c.text) write("Config/Game/VersusParams.lua", c.text);
        // GoogleTest allows one capture of standard output at a time, so each pass has to end its
        // own before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loadVersusParams());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Warning"), std::string::npos);
        EXPECT_NE(out.find("Config/Game/VersusParams.lua"), std::string::npos) << out;
        const VersusParams& params = getVersusParams();
        EXPECT_EQ(params.ghostRespawnTime, 2000);
        // The second case sets gulpDotsVal to 7 before its table breaks off. The value stays 5, so
        // nothing from a file that fails to parse reaches the record.
        EXPECT_EQ(params.dotValue, 5);
        EXPECT_EQ(params.maxDots, 100);
        EXPECT_FLOAT_EQ(params.dotDecreaseSpeed, 0.005f);
    }
}

TEST_F(ParamsTest, VersusKeysKeepTheirSpellingAndWrongTypesAreIgnored) {
    // The keys differ from the field names: maxGulpDots fills maxDots and gulpGhostRespawnTime
    // fills ghostRespawnTime. The spelling gulpDotDecreaseSpeed does not reach dotDecreaseSpeed,
    // which stays at 0.005 in spite of the 9.0, and the text 'many' is refused for the number
    // behind gulpDotsVal.
    write("Config/Game/VersusParams.lua",
          "params = { gulpDotDecreaseSpeed = 9.0, gulpDotsVal = 'many', maxGulpDots = 40, gulpGhostRespawnTime = 10 }");
    VersusParams params;
    // One bad value does not fail the load: it still returns true, and the other keys of the file
    // are applied.
    ASSERT_TRUE(loadParamsFile(params, "Config/Game/VersusParams.lua", "params"));
    EXPECT_FLOAT_EQ(params.dotDecreaseSpeed, 0.005f);
    EXPECT_EQ(params.dotValue, 5);
    EXPECT_EQ(params.maxDots, 40);
    EXPECT_EQ(params.ghostRespawnTime, 10);
}

TEST_F(ParamsTest, ConfigurationWithoutItsFileKeepsTheDevMenuOffAndNoEndpoint) {
    // The same object is loaded twice, first with no file and then with one, so a failed load must
    // leave it usable for a later attempt.
    Config config;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(config.load());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Config/base.lua"), std::string::npos);
    EXPECT_FALSE(config.useDevMenu);
    EXPECT_TRUE(config.MainServerAddress.empty());
    EXPECT_EQ(config.MainServerPort, 0);
    // This file names its table Config, whereas the parameter files name theirs params.
    write("Config/base.lua", "Config = { useDevMenu = true, MainServerAddress = 'host.example', MainServerPort = 4000 }");
    ASSERT_TRUE(config.load());
    EXPECT_TRUE(config.useDevMenu);
    EXPECT_EQ(config.MainServerAddress, "host.example");
    EXPECT_EQ(config.MainServerPort, 4000);
    EXPECT_FALSE(config.ignoreAssert);
    EXPECT_TRUE(Config::alwaysEnabled());
}

TEST_F(ParamsTest, BattleConfigurationReadsItsDurations) {
    // Both values differ from the defaults, which are a single duration of 120000 and a speed of
    // 0.5.
    write("Config/Game/BattleConfig.lua", "params = { gameDurationTimes = { 60000, 90000 }, glitchwaveSpeed = 1.0 }");
    ASSERT_TRUE(loadBattleConfig());
    EXPECT_EQ(getBattleConfig().gameDurationTimes, (std::vector<int32_t>{60000, 90000}));
    EXPECT_FLOAT_EQ(getBattleConfig().glitchwaveSpeed, 1.0f);
    EXPECT_FLOAT_EQ(getBattleConfig().maxTimeSpeedFactor, 1.5f);
    EXPECT_TRUE(getBattleConfig().fruitEnabled);
}

// The keys the world and the characters read: built-in defaults, and arrays of three that take at
// most three values, keeping the defaults of those the file leaves out.
TEST_F(ParamsTest, BattleConfigurationKeepsItsDefaultsAndAtMostThreeArrayValues) {
    const BattleConfig defaults;
    EXPECT_EQ(defaults.gulpGhostRespawnTime, 2000);
    EXPECT_FLOAT_EQ(defaults.percentageGulpDotLostOnDeath, 100.0f);
    EXPECT_FALSE(defaults.comeBackEnabled);
    EXPECT_TRUE(defaults.glitchKillsGhosts);
    EXPECT_EQ(defaults.energizerShockwaveStopDuration, 500);
    EXPECT_EQ(defaults.globalSpeedMultipliers, (std::array<float, 3>{0.9f, 1.0f, 1.1f}));
    EXPECT_EQ(defaults.gulpBotuTurnAICooldown, (std::array<int32_t, 3>{2500, 2000, 1000}));
    EXPECT_EQ(defaults.timeToMaxTimeSpeedFactor, 120000);
    EXPECT_FLOAT_EQ(defaults.maxGulpdotSpeedFactor, 1.5f);

    write("Config/Game/BattleConfig.lua",
          "params = { gulpBotMinDecisionFrequencies = { 1, 2, 3, 4 },"
          " gulpBotAIBadPathTolerances = { 0.25 }, comeBackEnabled = true }");
    ASSERT_TRUE(loadBattleConfig());
    const BattleConfig& read = getBattleConfig();
    // The file lists four numbers for an array of three, so 1, 2 and 3 are stored and the 4 is
    // dropped without failing the load.
    EXPECT_EQ(read.gulpBotMinDecisionFrequencies, (std::array<int32_t, 3>{1, 2, 3}));
    // Only the first element comes from the file; 1.0 and 0.5 are the defaults of the second and
    // third.
    EXPECT_EQ(read.gulpBotAIBadPathTolerances, (std::array<float, 3>{0.25f, 1.0f, 0.5f}));
    EXPECT_TRUE(read.comeBackEnabled);
    EXPECT_EQ(read.gulpBotDecisionBlockerCooldowns, defaults.gulpBotDecisionBlockerCooldowns);
}

// A missing file, a file that sets one key, and the two kinds of arrays: the durations list that is
// never left empty and the arrays of three that take at most three values.
TEST_F(ParamsTest, BattleConfigurationFilesChangeOnlyWhatTheySet) {
    const BattleConfig defaults;
    EXPECT_FALSE(defaults.glitchEnabled);
    EXPECT_EQ(defaults.initialPowerUpTime, 10000);
    EXPECT_EQ(defaults.respawnPowerDownTime, 10000);
    EXPECT_FLOAT_EQ(defaults.energizedSpeedFactor, 1.1f);
    EXPECT_FLOAT_EQ(defaults.powerDownNoSpawnRadiusAroundDanger, 1.0f);
    EXPECT_TRUE(defaults.m_lastStandingEnabled);
    EXPECT_TRUE(defaults.m_dotRefillEnabled);
    EXPECT_EQ(defaults.gameDurationTimes, (std::vector<int32_t>{120000}));

    const struct {
        const char* text; // null: no file
        bool loads;
        bool glitch;
        std::vector<int32_t> durations;
        // The cooldowns are the case for fixed arrays: five values in the file give 1, 2, 3, and a
        // file without the key gives the three defaults.
        std::array<int32_t, 3> cooldowns;
    } cases[] = {
        {nullptr, false, false, {120000}, {2500, 2000, 1000}},
        {"params = { glitchEnabled = true }", true, true, {120000}, {2500, 2000, 1000}},
        {"params = { gameDurationTimes = { } }", true, false, {120000}, {2500, 2000, 1000}},
        {"params = { gameDurationTimes = { 30000 }, gulpBotuTurnAICooldown = { 1, 2, 3, 4, 5 } }", true, false, {30000}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // The record is shared by the cases, so each pass starts from defaults and a value set by
        // the previous file cannot leak into the next.
        getBattleConfig() = BattleConfig();
        // These durations stand in neither a file nor the defaults. When a loaded file leaves the
        // key out or gives an empty list, the expected result is 120000, so old contents must not
        // survive a successful load.
        getBattleConfig().gameDurationTimes = {1, 2};
        // The folder lasts for the whole test, so the file of the previous pass is taken away
        // first. Removing a file that is not there is no error for std::filesystem::remove, which
        // covers the first pass.
        std::filesystem::remove(m_root / "Config/Game/BattleConfig.lua");
        if (c.text) write("Config/Game/BattleConfig.lua", c.text);
        // The capture only keeps the warning of the missing file out of the test log; its text is
        // dropped.
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadBattleConfig(), c.loads) << (c.text ? c.text : "no file");
        testing::internal::GetCapturedStdout();
        // This is a copy, so the assignments below do not alter the shared record.
        BattleConfig read = getBattleConfig();
        EXPECT_EQ(read.glitchEnabled, c.glitch);
        EXPECT_EQ(read.gulpBotuTurnAICooldown, c.cooldowns);
        // Without a file the list is not compared, since the load had nothing to replace the 1 and
        // 2 put there above.
        if (c.loads) {
            EXPECT_EQ(read.gameDurationTimes, c.durations) << c.text;
        }
        // Everything else keeps its default.
        read.glitchEnabled = defaults.glitchEnabled;
        read.gulpBotuTurnAICooldown = defaults.gulpBotuTurnAICooldown;
        read.gameDurationTimes = defaults.gameDurationTimes;
        EXPECT_EQ(read.maxGulpDots, defaults.maxGulpDots);
        EXPECT_EQ(read.powerUpBeepingSoundPeriod, defaults.powerUpBeepingSoundPeriod);
        EXPECT_FLOAT_EQ(read.glitchwaveApparitionRadius, defaults.glitchwaveApparitionRadius);
        EXPECT_EQ(read.gulpBotMinDecisionFrequencies, defaults.gulpBotMinDecisionFrequencies);
        EXPECT_FALSE(read.comeBackEnabled);
        EXPECT_TRUE(read.glitchKillsGhosts);
    }
    // Later users of the shared record get the defaults back, not the values of the last case.
    getBattleConfig() = BattleConfig();
}

// A key of the wrong type keeps its default and names itself in a warning; numbers may come as
// numeric text, as everywhere in the data files.
TEST_F(ParamsTest, BattleConfigurationKeysOfTheWrongTypeKeepTheirDefaults) {
    // Conversions are narrow: a number is not taken for a boolean, a boolean not for a number, and
    // a single value not for an array. The text '2500' is taken as 2500, while 'many' is refused
    // because it is not numeric.
    write("Config/Game/BattleConfig.lua",
          "params = { maxGulpDots = 'many', glitchEnabled = 1, glitchwaveSpeed = true, globalSpeedMultipliers = 2,"
          " gameDurationTimes = 'long', comeBackEnabled = { true }, initialPowerUpTime = '2500', glitchKillsGhosts = false }");
    getBattleConfig() = BattleConfig();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadBattleConfig());
    const std::string out = testing::internal::GetCapturedStdout();
    const BattleConfig& read = getBattleConfig();
    for (const char* key : {"maxGulpDots", "glitchEnabled", "glitchwaveSpeed", "globalSpeedMultipliers", "gameDurationTimes",
                            "comeBackEnabled"}) {
        // The key is searched with its double quotes, so a longer name that merely contains it
        // does not count as a match.
        EXPECT_NE(out.find(std::string("\"") + key + "\""), std::string::npos) << key << out;
    }
    EXPECT_EQ(out.find("initialPowerUpTime"), std::string::npos) << out;
    EXPECT_EQ(read.maxGulpDots, 10);
    EXPECT_FALSE(read.glitchEnabled);
    EXPECT_FLOAT_EQ(read.glitchwaveSpeed, 0.5f);
    EXPECT_EQ(read.globalSpeedMultipliers, (std::array<float, 3>{0.9f, 1.0f, 1.1f}));
    EXPECT_EQ(read.gameDurationTimes, (std::vector<int32_t>{120000}));
    EXPECT_FALSE(read.comeBackEnabled);
    EXPECT_EQ(read.initialPowerUpTime, 2500);
    // The default is true, so this false must have come from the file; it shows that a real
    // boolean still loads beside the refused keys.
    EXPECT_FALSE(read.glitchKillsGhosts);
    getBattleConfig() = BattleConfig();
}

// A game-setup index outside the durations is refused, never read past the list.
TEST(BattleDurationTest, AnIndexOutsideTheDurationsIsRefused) {
    BattleConfig config;
    config.gameDurationTimes = {60000, 90000};
    const struct {
        int32_t index;
        // With two durations the valid indexes are 0 and 1. Index 2 is one past the end, -1 is
        // below the start and INT32_MAX is far outside; for these the result is -1.
        int32_t duration;
    } rows[] = {{0, 60000}, {1, 90000}, {2, -1}, {-1, -1}, {INT32_MAX, -1}};
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(config.getGameDuration(row.index), row.duration) << row.index;
        const std::string out = testing::internal::GetCapturedStdout();
        // Output is expected exactly when the index is refused: silence for 0 and 1, a message for
        // the others.
        EXPECT_EQ(out.empty(), row.duration != -1) << row.index;
    }
}

// The shipped files hold the defaults.
TEST(ParamsContentTest, ShippedFilesHoldTheDefaults) {
    // This test does not use the fixture, so it saves and restores the root itself. The checks
    // before the restore are EXPECT, not ASSERT, because an early return there would leave later
    // tests on the shipped tree.
    const std::string saved = Kesto::FileMgr::getRoot();
    Kesto::FileMgr::setRoot(shippedResources().c_str());
    BrovaGlobalParams brova;
    VersusParams versus;
    Config config;
    EXPECT_TRUE(loadParamsFile(brova, "Config/Game/BrovaGlobalParams.lua", "params"));
    EXPECT_TRUE(loadParamsFile(versus, "Config/Game/VersusParams.lua", "params"));
    EXPECT_TRUE(config.load());
    EXPECT_TRUE(loadLearnConfig());
    // A local record is loaded, so the shared one is left untouched.
    BattleConfig battle;
    EXPECT_TRUE(loadParamsFile(battle, "Config/Game/BattleConfig.lua", "params"));
    // The root is restored before the size check below, which ends the test when it fails.
    Kesto::FileMgr::setRoot(saved.c_str());
    const BattleConfig battleDefaults;
    // The shipped battle brings the glitch zone, so that every battle ends within its duration.
    EXPECT_TRUE(battle.glitchEnabled);
    // The shipped file offers several durations; the setup's default preset (index 3) is the default one.
    ASSERT_GT(battle.gameDurationTimes.size(), 3u);
    EXPECT_EQ(battle.gameDurationTimes[3], battleDefaults.gameDurationTimes.front());
    EXPECT_EQ(battle.gulpBotDecisionBlockerCooldowns, battleDefaults.gulpBotDecisionBlockerCooldowns);
    EXPECT_FLOAT_EQ(battle.energizerAIPathThreatTolerence, battleDefaults.energizerAIPathThreatTolerence);
    EXPECT_EQ(battle.respawnPowerDownTime, battleDefaults.respawnPowerDownTime);
    EXPECT_EQ(brova.zoomCamDuration, 1000);
    EXPECT_FLOAT_EQ(brova.multiSmoothTeleportThresholdMin, 0.05f);
    EXPECT_EQ(versus.maxDots, 100);
    EXPECT_FLOAT_EQ(versus.dotDecreaseSpeed, 0.005f);
    EXPECT_FALSE(config.useDevMenu);
    EXPECT_TRUE(config.MainServerAddress.empty());
}

} // namespace

namespace {

// Each record's class description bears its name and creates a record holding the defaults.
TEST(ParamsClassesTest, DescriptionsCreateDefaultRecords) {
    // Each object goes back through its own description.
    const auto created = [](Kesto::Reflective::ClassDesc& desc) {
        // The deleter holds a reference to the description, so the description must outlive the
        // pointer. If create returns null the deleter is not run, as unique_ptr skips it for null.
        return std::unique_ptr<Kesto::Reflective, std::function<void(Kesto::Reflective*)>>(
            desc.create(), [&desc](Kesto::Reflective* object) { desc.destroy(object); });
    };
    auto config = created(Config::classDesc());
    auto brova = created(BrovaGlobalParams::classDesc());
    auto versus = created(VersusParams::classDesc());
    // The casts further down dereference these pointers, so the test has to stop here if one is
    // null.
    ASSERT_TRUE(config && brova && versus);
    EXPECT_STREQ(Config::classDesc().name, "Config");
    EXPECT_STREQ(BrovaGlobalParams::classDesc().name, "BrovaGlobalParams");
    EXPECT_STREQ(VersusParams::classDesc().name, "VersusParams");
    // The path carries no extension; the file that load looks for is Config/base.lua.
    EXPECT_EQ(static_cast<Config*>(config.get())->basePath, "Config/base");
    EXPECT_EQ(static_cast<BrovaGlobalParams*>(brova.get())->zoomCamDuration, 1000);
    EXPECT_EQ(static_cast<VersusParams*>(versus.get())->maxDots, 100);
}

} // namespace
