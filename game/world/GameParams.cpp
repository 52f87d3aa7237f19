/*
 * Fills the game's parameter records from Lua files. Each record has one shared instance behind a
 * getter, and its load function passes that instance to loadParamsFile, which reads the file and
 * hands its table to the record's reflect method. BattleConfig is stricter than the others: it
 * compares the type of each value with that of its field before reading it, and it repairs two
 * settings afterwards. A file that cannot be read leaves the record as it was.
 */
#include "game/world/GameParams.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"

#include <cmath>
#include <string>
#include <type_traits>

using namespace Kesto;

// The null last argument stands where a component definition passes the description of its base
// class; these records have none.
KESTO_DEFINE_CLASS_DESC(Config, "Config", nullptr)
KESTO_DEFINE_CLASS_DESC(BrovaGlobalParams, "BrovaGlobalParams", nullptr)
KESTO_DEFINE_CLASS_DESC(VersusParams, "VersusParams", nullptr)
KESTO_DEFINE_CLASS_DESC(BattleConfig, "BattleConfig", nullptr)
KESTO_DEFINE_CLASS_DESC(LearnConfig, "LearnConfig", nullptr)

template <class Record>
bool loadParamsFile(Record& record, const char* path, const char* table) {
    // The file is opened before the record is touched, so a failed load returns false with the
    // record's present values intact. Those are the defaults on a first load, but the earlier
    // values on a repeated one.
    ReadLua reader;
    if (!reader.loadFile(path)) {
        printText("Warning: cannot read \"%s\" (%s); its defaults are kept\n", path, reader.errorLine().c_str());
        return false;
    }
    reflectTop(reader, record, table);
    reader.close();
    return true;
}

// The template's body is in this source file, so other files can link only against the record
// types instantiated here. A new record type needs its own line.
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
    reflectField(f, TermsLink, "TermsLink");
    reflectField(f, PrivacyLink, "PrivacyLink");
    reflectField(f, SupportLink, "SupportLink");
    reflectField(f, SupportLinkAsia, "SupportLinkAsia");
}

// The path is basePath with the extension added, so basePath has to be set without one.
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

// The keys differ from the member names here. They are matched against the file as spelled, so a
// changed key no longer finds its value, while a member can be renamed freely.
void VersusParams::reflect(ReflectiveFunctor& f) {
    reflectField(f, ghostRespawnTime, "gulpGhostRespawnTime");
    reflectField(f, maxDots, "maxGulpDots");
    reflectField(f, dotValue, "gulpDotsVal");
    reflectField(f, dotDecreaseSpeed, "gulpDotDrecreaseSpeed");
}

namespace {

// What a key of the table being read holds.
enum class LuaKind { Missing,
                     Number,
                     Bool,
                     String,
                     Table };

// Probes the key as number, bool, string and table in that order, and the first probe that
// succeeds decides. A value that fits none of them counts as Missing, just like an absent key.
LuaKind luaKindOf(ReadLua& reader, const char* key) {
    LuaScript& script = reader.getScript();
    double number = 0;
    // Each probe pushes the value afresh, so none depends on what the one before left behind.
    script.pushValue(key, 0);
    const bool isNumber = script.getNumber(number);
    script.pop();
    if (isNumber) return LuaKind::Number;
    bool flag = false;
    script.pushValue(key, 0);
    if (script.getBool(flag)) return LuaKind::Bool;
    std::string text;
    script.pushValue(key, 0);
    if (script.getString(text)) return LuaKind::String;
    if (script.pushField(key)) {
        // The table is entered only to learn that it is one, then left again, so the reader stays
        // at the level where the next key is looked up.
        script.popTable();
        return LuaKind::Table;
    }
    return LuaKind::Missing;
}

template <class T>
constexpr LuaKind expectedKind() {
    // The bool test must come first, because bool is an arithmetic type too and would otherwise be
    // expected as a number.
    if constexpr (std::is_same_v<T, bool>) {
        return LuaKind::Bool;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return LuaKind::Number;
    } else {
        // Whatever is not arithmetic is expected as a table, which suits the arrays of three and
        // the list of durations.
        return LuaKind::Table;
    }
}

// True (with a warning) when the file gives the key a value of another type than the field's;
// the field then keeps its value.
template <class T>
bool isWrongTyped(ReflectiveFunctor& f, const char* key) {
    // Only reading can meet a wrong type; when writing, the field itself is the source.
    if (!f.isReading()) return false;
    ReadLua* reader = dynamic_cast<ReadLua*>(&f);
    // The check needs the Lua script behind the reader, so another kind of reader passes
    // unchecked.
    if (!reader) return false;
    const LuaKind kind = luaKindOf(*reader, key);
    // A missing key is no error and brings no warning. For a float field, a number passes, while a
    // bool, a string or a table is reported and refused.
    if (kind == LuaKind::Missing || kind == expectedKind<T>()) return false;
    printText("Warning: BattleConfig key \"%s\" has a value of the wrong type; its default is kept\n", key);
    return true;
}

template <class T>
void reflectChecked(ReflectiveFunctor& f, T& field, const char* key) {
    // Returning before reflectField is what keeps the field's value: the reader never gets to
    // touch it.
    if (isWrongTyped<T>(f, key)) return;
    reflectField(f, field, key);
}

// A fixed array of three through a list: reading takes at most the first three values and
// keeps the defaults of the missing ones.
template <class T>
void reflectTriple(ReflectiveFunctor& f, std::array<T, 3>& values, const char* key) {
    if (isWrongTyped<std::array<T, 3>>(f, key)) return;
    // Works on a vector copy, so the fixed array changes only through the bounded loop below, and
    // writing sends out its present values.
    std::vector<T> list(values.begin(), values.end());
    reflectField(f, list, key);
    if (!f.isReading()) return;
    // Both bounds matter: a list of two leaves values[2] alone, and of a list of five the last two
    // are ignored.
    for (size_t i = 0; i < list.size() && i < values.size(); ++i) values[i] = list[i];
}

} // namespace

// Reads or writes the fields in a fixed order, one key each. A wrong type costs only its own
// field, and reading goes on with the next. The speed divider and the list of durations get extra
// care, since other code relies on a usable value in them.
void BattleConfig::reflect(ReflectiveFunctor& f) {
    reflectChecked(f, gulpGhostRespawnTime, "gulpGhostRespawnTime");
    reflectChecked(f, ghostRespawnOnlyWhenSafe, "ghostRespawnOnlyWhenSafe");
    reflectChecked(f, ghostRespawnSafetyRadius, "ghostRespawnSafetyRadius");
    reflectChecked(f, invicibilityTime, "invicibilityTime");
    reflectChecked(f, maxGulpDots, "maxGulpDots");
    reflectChecked(f, initialPowerUpTime, "initialPowerUpTime");
    reflectChecked(f, initialPowerDownTime, "initialPowerDownTime");
    reflectChecked(f, respawnPowerUpTime, "respawnPowerUpTime");
    reflectChecked(f, respawnPowerDownTime, "respawnPowerDownTime");
    reflectChecked(f, powerUpBeepingSoundPeriod, "powerUpBeepingSoundPeriod");
    reflectChecked(f, energizedSpeedFactor, "energizedSpeedFactor");
    reflectChecked(f, maxTimeSpeedFactor, "maxTimeSpeedFactor");
    reflectChecked(f, timeToMaxTimeSpeedFactor, "timeToMaxTimeSpeedFactor");
    reflectChecked(f, maxGulpdotSpeedFactor, "maxGulpdotSpeedFactor");
    reflectChecked(f, percentageGulpDotLostOnDeath, "percentageGulpDotLostOnDeath");
    reflectChecked(f, energizerAISearchRadius, "energizerAISearchRadius");
    reflectChecked(f, energizerAIPanicSearchRadius, "energizerAIPanicSearchRadius");
    reflectChecked(f, energizerUTurnCooldown, "energizerUTurnCooldown");
    reflectChecked(f, energizerPanicThreshold, "energizerPanicThreshold");
    reflectChecked(f, energizerThreatInSightDangerosity, "energizerThreatInSightDangerosity");
    reflectChecked(f, energizerNemesisDangerosity, "energizerNemesisDangerosity");
    reflectChecked(f, energizerHumanPreference, "energizerHumanPreference");
    reflectChecked(f, energizerWinnersHatred, "energizerWinnersHatred");
    reflectChecked(f, energizerAIPathThreatTolerence, "energizerAIPathThreatTolerence");
    reflectChecked(f, energizerPanicHysteresisValue, "energizerPanicHysteresisValue");
    reflectChecked(f, energizerPanicSpeedBonus, "energizerPanicSpeedBonus");
    reflectChecked(f, energizerShockwaveStopDuration, "energizerShockwaveStopDuration");
    reflectChecked(f, energizerSpawnGlitchBuffer, "energizerSpawnGlitchBuffer");
    reflectChecked(f, powerDownSpawnGlitchBuffer, "powerDownSpawnGlitchBuffer");
    reflectChecked(f, powerDownNoSpawnRadiusAroundDanger, "powerDownNoSpawnRadiusAroundDanger");
    reflectChecked(f, powerUpScaringRadius, "powerUpScaringRadius");
    reflectChecked(f, glitchwavePowerUpFearBuffer, "glitchwavePowerUpFearBuffer");
    reflectChecked(f, glitchwaveInitialRadius, "glitchwaveInitialRadius");
    reflectChecked(f, glitchwaveSpeed, "glitchwaveSpeed");
    reflectChecked(f, glitchwaveApparitionRadius, "glitchwaveApparitionRadius");
    reflectChecked(f, glitchwaveApparitionSpeed, "glitchwaveApparitionSpeed");
    reflectChecked(f, comeBackEnabled, "comeBackEnabled");
    reflectChecked(f, glitchEnabled, "glitchEnabled");
    reflectChecked(f, glitchKillsGhosts, "glitchKillsGhosts");
    // Kept from before the read, because the read overwrites the field and a refused value must be
    // replaced by the earlier one.
    const float divider = hurryUpSpeedMultiplierDivider;
    reflectChecked(f, hurryUpSpeedMultiplierDivider, "hurryUpSpeedMultiplierDivider");
    // The hurry-up phase divides the characters' speed sum by it.
    if (f.isReading() && !(std::isfinite(hurryUpSpeedMultiplierDivider) && hurryUpSpeedMultiplierDivider != 0.0f)) {
        printText("Warning: hurryUpSpeedMultiplierDivider %g is refused; %g is kept\n",
                  static_cast<double>(hurryUpSpeedMultiplierDivider), static_cast<double>(divider));
        // Zero, infinity and NaN end up here. With a field at 2 and a file that says 0, the
        // warning names both numbers and the field returns to 2.
        hurryUpSpeedMultiplierDivider = divider;
    }
    reflectChecked(f, hurryUpSpeedMultiplierFixValue, "hurryUpSpeedMultiplierFixValue");
    reflectChecked(f, boostDecreaseSpeed, "boostDecreaseSpeed");
    reflectChecked(f, boostDecreaseMinValue, "boostDecreaseMinValue");
    reflectChecked(f, speedBoostOnBump, "speedBoostOnBump");
    reflectChecked(f, speedBoostOnHurry, "speedBoostOnHurry");
    reflectChecked(f, speedBoostAfterStop, "speedBoostAfterStop");
    reflectChecked(f, gulpBotForcedDecisionFrequency, "gulpBotForcedDecisionFrequency");
    reflectChecked(f, gulpBotUTurnCost, "gulpBotUTurnCost");
    // The settings from here on hold three values each and are read from a list.
    reflectTriple(f, gulpBotuTurnAICooldown, "gulpBotuTurnAICooldown");
    reflectTriple(f, gulpBotAIBadPathTolerances, "gulpBotAIBadPathTolerances");
    reflectTriple(f, gulpBotMinDecisionFrequencies, "gulpBotMinDecisionFrequencies");
    reflectTriple(f, gulpBotDecisionBlockerCooldowns, "gulpBotDecisionBlockerCooldowns");
    reflectTriple(f, globalSpeedMultipliers, "globalSpeedMultipliers");
    // This return leaves the whole method, so a field added below would be skipped whenever this
    // key has the wrong type. The list then keeps its earlier entries.
    if (isWrongTyped<std::vector<int32_t>>(f, "gameDurationTimes")) return;
    // Emptied first, so the durations from the file do not mix with the defaults or with those of
    // an earlier load.
    if (f.isReading()) gameDurationTimes.clear();
    reflectField(f, gameDurationTimes, "gameDurationTimes");
    // A missing key or an empty list ends up here, because the list was cleared above. The single
    // entry keeps index 0 valid after reading.
    if (f.isReading() && gameDurationTimes.empty()) gameDurationTimes.push_back(120000);
}

// The negative test comes before the cast to size_t, which would turn -1 into a huge number. With
// the one entry 120000, index 0 gives 120000, while index 1 logs an error and gives -1, so callers
// have to check for a negative result.
int32_t BattleConfig::getGameDuration(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= gameDurationTimes.size()) {
        printText("[game] error: game duration %d is not one of the %zu battle durations\n", index, gameDurationTimes.size());
        return -1;
    }
    return gameDurationTimes[static_cast<size_t>(index)];
}

// These keys go straight to reflectField, without the type check that BattleConfig makes.
void LearnConfig::reflect(ReflectiveFunctor& f) {
    reflectField(f, timeLeftWarning, "timeLeftWarning");
    reflectField(f, maxGulpdotSpeedFactor, "maxGulpdotSpeedFactor");
    reflectField(f, maxGulpDotsForMaxSpeedFactor, "maxGulpDotsForMaxSpeedFactor");
}

// The record is built with its defaults on the first call, and every later call returns the same
// object. The getters below work the same way, so a record can be used before its file is loaded,
// or without it.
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

// Loads into the shared record in place, so references taken earlier see the new values. False
// means that the file could not be read, not that a value in it was refused.
bool loadBrovaGlobalParams() {
    return loadParamsFile(getBrovaGlobalParams(), "Config/Game/BrovaGlobalParams.lua", "params");
}

bool loadVersusParams() { return loadParamsFile(getVersusParams(), "Config/Game/VersusParams.lua", "params"); }

bool loadBattleConfig() { return loadParamsFile(getBattleConfig(), "Config/Game/BattleConfig.lua", "params"); }

bool loadLearnConfig() { return loadParamsFile(getLearnConfig(), "Config/Game/LearnConfig.lua", "params"); }
