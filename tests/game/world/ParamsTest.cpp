#include "game/world/GameParams.h"

#include "ResourceRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using GameWorldTest::shippedResources;
using ParamsTest = GameWorldTest::TempResourceRoot;

TEST_F(ParamsTest, OneKeyChangesOnlyThatValue) {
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
    for (const auto& c : cases) {
        if (c.text) write("Config/Game/VersusParams.lua", c.text);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loadVersusParams());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Warning"), std::string::npos);
        EXPECT_NE(out.find("Config/Game/VersusParams.lua"), std::string::npos) << out;
        const VersusParams& params = getVersusParams();
        EXPECT_EQ(params.ghostRespawnTime, 2000);
        EXPECT_EQ(params.dotValue, 5);
        EXPECT_EQ(params.maxDots, 100);
        EXPECT_FLOAT_EQ(params.dotDecreaseSpeed, 0.005f);
    }
}

TEST_F(ParamsTest, VersusKeysKeepTheirSpellingAndWrongTypesAreIgnored) {
    write("Config/Game/VersusParams.lua",
          "params = { gulpDotDecreaseSpeed = 9.0, gulpDotsVal = 'many', maxGulpDots = 40, gulpGhostRespawnTime = 10 }");
    VersusParams params;
    ASSERT_TRUE(loadParamsFile(params, "Config/Game/VersusParams.lua", "params"));
    EXPECT_FLOAT_EQ(params.dotDecreaseSpeed, 0.005f);
    EXPECT_EQ(params.dotValue, 5);
    EXPECT_EQ(params.maxDots, 40);
    EXPECT_EQ(params.ghostRespawnTime, 10);
}

TEST_F(ParamsTest, ConfigurationWithoutItsFileKeepsTheDevMenuOffAndNoEndpoint) {
    Config config;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(config.load());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Config/base.lua"), std::string::npos);
    EXPECT_FALSE(config.useDevMenu);
    EXPECT_TRUE(config.MainServerAddress.empty());
    EXPECT_EQ(config.MainServerPort, 0);
    write("Config/base.lua", "Config = { useDevMenu = true, MainServerAddress = 'host.example', MainServerPort = 4000 }");
    ASSERT_TRUE(config.load());
    EXPECT_TRUE(config.useDevMenu);
    EXPECT_EQ(config.MainServerAddress, "host.example");
    EXPECT_EQ(config.MainServerPort, 4000);
    EXPECT_FALSE(config.ignoreAssert);
    EXPECT_TRUE(Config::alwaysEnabled());
}

TEST_F(ParamsTest, BattleConfigurationReadsItsDurations) {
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

    write("Config/Game/BattleConfig.lua", "params = { gulpBotMinDecisionFrequencies = { 1, 2, 3, 4 },"
                                          " gulpBotAIBadPathTolerances = { 0.25 }, comeBackEnabled = true }");
    ASSERT_TRUE(loadBattleConfig());
    const BattleConfig& read = getBattleConfig();
    EXPECT_EQ(read.gulpBotMinDecisionFrequencies, (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(read.gulpBotAIBadPathTolerances, (std::array<float, 3>{0.25f, 1.0f, 0.5f}));
    EXPECT_TRUE(read.comeBackEnabled);
    EXPECT_EQ(read.gulpBotDecisionBlockerCooldowns, defaults.gulpBotDecisionBlockerCooldowns);
}

// The shipped files hold the defaults.
TEST(ParamsContentTest, ShippedFilesHoldTheDefaults) {
    const std::string saved = Kesto::FileMgr::getRoot();
    Kesto::FileMgr::setRoot(shippedResources().c_str());
    BrovaGlobalParams brova;
    VersusParams versus;
    Config config;
    EXPECT_TRUE(loadParamsFile(brova, "Config/Game/BrovaGlobalParams.lua", "params"));
    EXPECT_TRUE(loadParamsFile(versus, "Config/Game/VersusParams.lua", "params"));
    EXPECT_TRUE(config.load());
    EXPECT_TRUE(loadLearnConfig());
    Kesto::FileMgr::setRoot(saved.c_str());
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
        return std::unique_ptr<Kesto::Reflective, std::function<void(Kesto::Reflective*)>>(
            desc.create(), [&desc](Kesto::Reflective* object) { desc.destroy(object); });
    };
    auto config = created(Config::classDesc());
    auto brova = created(BrovaGlobalParams::classDesc());
    auto versus = created(VersusParams::classDesc());
    ASSERT_TRUE(config && brova && versus);
    EXPECT_STREQ(Config::classDesc().name, "Config");
    EXPECT_STREQ(BrovaGlobalParams::classDesc().name, "BrovaGlobalParams");
    EXPECT_STREQ(VersusParams::classDesc().name, "VersusParams");
    EXPECT_EQ(static_cast<Config*>(config.get())->basePath, "Config/base");
    EXPECT_EQ(static_cast<BrovaGlobalParams*>(brova.get())->zoomCamDuration, 1000);
    EXPECT_EQ(static_cast<VersusParams*>(versus.get())->maxDots, 100);
}

} // namespace
