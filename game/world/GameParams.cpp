#include "game/world/GameParams.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"

#include <cmath>

using namespace Kesto;

KESTO_DEFINE_CLASS_DESC(Config, "Config", nullptr)
KESTO_DEFINE_CLASS_DESC(BrovaGlobalParams, "BrovaGlobalParams", nullptr)
KESTO_DEFINE_CLASS_DESC(VersusParams, "VersusParams", nullptr)
KESTO_DEFINE_CLASS_DESC(BattleConfig, "BattleConfig", nullptr)
KESTO_DEFINE_CLASS_DESC(LearnConfig, "LearnConfig", nullptr)

template <class Record>
bool loadParamsFile(Record& record, const char* path, const char* table) {
    ReadLua reader;
    if (!reader.loadFile(path)) {
        printText("Warning: cannot read \"%s\" (%s); its defaults are kept\n", path, reader.errorText.c_str());
        return false;
    }
    reflectTop(reader, record, table);
    reader.close();
    return true;
}

template bool loadParamsFile<Config>(Config&, const char*, const char*);
template bool loadParamsFile<BrovaGlobalParams>(BrovaGlobalParams&, const char*, const char*);
template bool loadParamsFile<VersusParams>(VersusParams&, const char*, const char*);
template bool loadParamsFile<BattleConfig>(BattleConfig&, const char*, const char*);
template bool loadParamsFile<LearnConfig>(LearnConfig&, const char*, const char*);

void Config::reflect(ReflectiveFunctor& f) {
    reflectField(f, MainServerAddress, "MainServerAddress");
    reflectField(f, MainServerPort, "MainServerPort");
    reflectField(f, LogServerAddress, "LogServerAddress");
    reflectField(f, LogServerPort, "LogServerPort");
    reflectField(f, ignoreAssert, "ignoreAssert");
    reflectField(f, debugLogin, "debugLogin");
    reflectField(f, useDevMenu, "useDevMenu");
}

bool Config::load() { return loadParamsFile(*this, (basePath + ".lua").c_str(), "Config"); }

void BrovaGlobalParams::reflect(ReflectiveFunctor& f) {
    reflectField(f, winScreenApparitionDelay, "winScreenApparitionDelay");
    reflectField(f, deadZoneSizeCm, "deadZoneSizeCm");
    reflectField(f, deadZoneSizeCmSwipe, "deadZoneSizeCmSwipe");
    reflectField(f, deadZoneSizePixels, "deadZoneSizePixels");
    reflectField(f, deadZoneSizePixelsSwipe, "deadZoneSizePixelsSwipe");
    reflectField(f, deadZoneFramesDelay, "deadZoneFramesDelay");
    reflectField(f, gulperAISearchRadius, "gulperAISearchRadius");
    reflectField(f, gulperAIUTurnDistThreshold, "gulperAIUTurnDistThreshold");
    reflectField(f, roselTilesPrediction, "roselTilesPrediction");
    reflectField(f, cyraTilesPrediction, "cyraTilesPrediction");
    reflectField(f, zoomedCamDeltaY, "zoomedCamDeltaY");
    reflectField(f, zoomedCamDist, "zoomedCamDist");
    reflectField(f, zoomedCamAngle, "zoomedCamAngle");
    reflectField(f, zoomCamDuration, "zoomCamDuration");
    reflectField(f, multiSmoothLerpValue, "multiSmoothLerpValue");
    reflectField(f, multiSmoothTeleportThresholdMin, "multiSmoothTeleportThresholdMin");
    reflectField(f, multiSmoothTeleportThresholdMax, "multiSmoothTeleportThresholdMax");
    reflectField(f, multiSmoothMaxLatencyPrediction, "multiSmoothMaxLatencyPrediction");
}

void VersusParams::reflect(ReflectiveFunctor& f) {
    reflectField(f, ghostRespawnTime, "gulpGhostRespawnTime");
    reflectField(f, maxDots, "maxGulpDots");
    reflectField(f, dotValue, "gulpDotsVal");
    reflectField(f, dotDecreaseSpeed, "gulpDotDrecreaseSpeed");
}

namespace {

// A fixed array of three through a list: reading takes at most the first three values and
// keeps the defaults of the missing ones.
template <class T>
void reflectTriple(ReflectiveFunctor& f, std::array<T, 3>& values, const char* key) {
    std::vector<T> list(values.begin(), values.end());
    reflectField(f, list, key);
    if (!f.isReading()) return;
    for (size_t i = 0; i < list.size() && i < values.size(); ++i) values[i] = list[i];
}

} // namespace

void BattleConfig::reflect(ReflectiveFunctor& f) {
    reflectField(f, gulpGhostRespawnTime, "gulpGhostRespawnTime");
    reflectField(f, maxGulpDots, "maxGulpDots");
    reflectField(f, percentageGulpDotLostOnDeath, "percentageGulpDotLostOnDeath");
    reflectField(f, comeBackEnabled, "comeBackEnabled");
    reflectField(f, glitchKillsGhosts, "glitchKillsGhosts");
    reflectField(f, ghostRespawnOnlyWhenSafe, "ghostRespawnOnlyWhenSafe");
    reflectField(f, ghostRespawnSafetyRadius, "ghostRespawnSafetyRadius");
    reflectField(f, boostDecreaseSpeed, "boostDecreaseSpeed");
    reflectField(f, boostDecreaseMinValue, "boostDecreaseMinValue");
    reflectField(f, speedBoostOnBump, "speedBoostOnBump");
    reflectField(f, speedBoostOnHurry, "speedBoostOnHurry");
    reflectField(f, speedBoostAfterStop, "speedBoostAfterStop");
    reflectField(f, energizerPanicSpeedBonus, "energizerPanicSpeedBonus");
    reflectField(f, energizerShockwaveStopDuration, "energizerShockwaveStopDuration");
    const float divider = hurryUpSpeedMultiplierDivider;
    reflectField(f, hurryUpSpeedMultiplierDivider, "hurryUpSpeedMultiplierDivider");
    // The hurry-up phase divides the characters' speed sum by it.
    if (f.isReading() && !(std::isfinite(hurryUpSpeedMultiplierDivider) && hurryUpSpeedMultiplierDivider != 0.0f)) {
        printText("Warning: hurryUpSpeedMultiplierDivider %g is refused; %g is kept\n",
                  static_cast<double>(hurryUpSpeedMultiplierDivider), static_cast<double>(divider));
        hurryUpSpeedMultiplierDivider = divider;
    }
    reflectField(f, hurryUpSpeedMultiplierFixValue, "hurryUpSpeedMultiplierFixValue");
    reflectTriple(f, globalSpeedMultipliers, "globalSpeedMultipliers");
    reflectField(f, invicibilityTime, "invicibilityTime");
    reflectField(f, powerUpBeepingSoundPeriod, "powerUpBeepingSoundPeriod");
    reflectField(f, powerUpScaringRadius, "powerUpScaringRadius");
    reflectField(f, gulpBotForcedDecisionFrequency, "gulpBotForcedDecisionFrequency");
    reflectField(f, gulpBotUTurnCost, "gulpBotUTurnCost");
    reflectTriple(f, gulpBotuTurnAICooldown, "gulpBotuTurnAICooldown");
    reflectTriple(f, gulpBotAIBadPathTolerances, "gulpBotAIBadPathTolerances");
    reflectTriple(f, gulpBotMinDecisionFrequencies, "gulpBotMinDecisionFrequencies");
    reflectTriple(f, gulpBotDecisionBlockerCooldowns, "gulpBotDecisionBlockerCooldowns");
    reflectField(f, energizerAISearchRadius, "energizerAISearchRadius");
    reflectField(f, energizerUTurnCooldown, "energizerUTurnCooldown");
    reflectField(f, energizerAIPanicSearchRadius, "energizerAIPanicSearchRadius");
    reflectField(f, energizerAIPathThreatTolerence, "energizerAIPathThreatTolerence");
    reflectField(f, energizerPanicHysteresisValue, "energizerPanicHysteresisValue");
    reflectField(f, energizerPanicThreshold, "energizerPanicThreshold");
    reflectField(f, energizerThreatInSightDangerosity, "energizerThreatInSightDangerosity");
    reflectField(f, energizerNemesisDangerosity, "energizerNemesisDangerosity");
    reflectField(f, energizerHumanPreference, "energizerHumanPreference");
    reflectField(f, energizerWinnersHatred, "energizerWinnersHatred");
    reflectField(f, glitchwavePowerUpFearBuffer, "glitchwavePowerUpFearBuffer");
    reflectField(f, maxGulpdotSpeedFactor, "maxGulpdotSpeedFactor");
    reflectField(f, maxTimeSpeedFactor, "maxTimeSpeedFactor");
    reflectField(f, timeToMaxTimeSpeedFactor, "timeToMaxTimeSpeedFactor");
    reflectField(f, glitchwaveInitialRadius, "glitchwaveInitialRadius");
    reflectField(f, glitchwaveSpeed, "glitchwaveSpeed");
    reflectField(f, glitchwaveApparitionRadius, "glitchwaveApparitionRadius");
    reflectField(f, glitchwaveApparitionSpeed, "glitchwaveApparitionSpeed");
    reflectField(f, gameDurationTimes, "gameDurationTimes");
    reflectField(f, glitchEnabled, "glitchEnabled");
    reflectField(f, initialPowerUpTime, "initialPowerUpTime");
    reflectField(f, initialPowerDownTime, "initialPowerDownTime");
    reflectField(f, respawnPowerUpTime, "respawnPowerUpTime");
    reflectField(f, respawnPowerDownTime, "respawnPowerDownTime");
}

void LearnConfig::reflect(ReflectiveFunctor& f) {
    reflectField(f, timeLeftWarning, "timeLeftWarning");
    reflectField(f, maxGulpdotSpeedFactor, "maxGulpdotSpeedFactor");
    reflectField(f, maxGulpDotsForMaxSpeedFactor, "maxGulpDotsForMaxSpeedFactor");
}

Config& getConfig() {
    static Config config;
    return config;
}

BrovaGlobalParams& getBrovaGlobalParams() {
    static BrovaGlobalParams params;
    return params;
}

VersusParams& getVersusParams() {
    static VersusParams params;
    return params;
}

BattleConfig& getBattleConfig() {
    static BattleConfig config;
    return config;
}

LearnConfig& getLearnConfig() {
    static LearnConfig config;
    return config;
}

bool loadBrovaGlobalParams() {
    return loadParamsFile(getBrovaGlobalParams(), "Config/Game/BrovaGlobalParams.lua", "params");
}

bool loadVersusParams() { return loadParamsFile(getVersusParams(), "Config/Game/VersusParams.lua", "params"); }

bool loadBattleConfig() { return loadParamsFile(getBattleConfig(), "Config/Game/BattleConfig.lua", "params"); }

bool loadLearnConfig() { return loadParamsFile(getLearnConfig(), "Config/Game/LearnConfig.lua", "params"); }
