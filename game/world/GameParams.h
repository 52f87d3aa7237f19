#pragma once
// The game's start-up configuration and its parameter files: small reflected records, each read
// once from a Lua file of the resource tree into one global instance. A key missing from its
// file keeps the record's default; a missing or unreadable file keeps every default.

#include "engine/reflection/Reflective.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The application configuration: server endpoints and debug switches ("Config/base.lua",
// table "Config"). No endpoint is built in: the file supplies them.
struct Config : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    void reflect(Kesto::ReflectiveFunctor& f);
    // Reads the base path followed by ".lua"; true when the file was loaded.
    bool load();
    // Whether the options and privacy menus show their optional buttons.
    static bool alwaysEnabled() { return true; }

    std::string MainServerAddress;
    int32_t MainServerPort = 0;
    std::string LogServerAddress;
    int32_t LogServerPort = 0;
    bool ignoreAssert = false;
    std::string debugLogin;
    std::string reservedText;
    int32_t reservedValue = 0;
    bool useDevMenu = false;
    // The web pages the menus open (terms of use, privacy policy, support, and the support page
    // for Traditional Chinese, Korean and Japanese); https addresses only.
    std::string TermsLink;
    std::string PrivacyLink;
    std::string SupportLink;
    std::string SupportLinkAsia;
    std::string basePath = "Config/base";
};

// Global gameplay and presentation tuning ("Config/Game/BrovaGlobalParams.lua", table "params").
struct BrovaGlobalParams : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    void reflect(Kesto::ReflectiveFunctor& f);

    int32_t winScreenApparitionDelay = 1500;
    float deadZoneSizeCm = 1.0f;
    float deadZoneSizeCmSwipe = 0.1f;
    float deadZoneSizePixels = 100.0f;
    float deadZoneSizePixelsSwipe = 10.0f;
    int32_t deadZoneFramesDelay = 30;
    float gulperAISearchRadius = 15.0f;
    float gulperAIUTurnDistThreshold = 5.0f;
    int32_t roselTilesPrediction = 4;
    int32_t cyraTilesPrediction = 2;
    float zoomedCamDeltaY = 2.0f;
    float zoomedCamDist = 5.0f;
    float zoomedCamAngle = 15.0f;
    int32_t zoomCamDuration = 1000;
    uint8_t reserved = 0;
    float multiSmoothLerpValue = 1.0f;
    float multiSmoothTeleportThresholdMin = 0.05f;
    float multiSmoothTeleportThresholdMax = 4.5f;
    int32_t multiSmoothMaxLatencyPrediction = 100;
};

// Versus tuning ("Config/Game/VersusParams.lua", table "params").
struct VersusParams : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    void reflect(Kesto::ReflectiveFunctor& f);

    int32_t ghostRespawnTime = 2000;
    int32_t dotValue = 5;
    int32_t maxDots = 100;
    float dotDecreaseSpeed = 0.005f;
};

// The battle configuration ("Config/Game/BattleConfig.lua", table "params"): the tuning values of
// a battle, in the file's visiting order. Times are in milliseconds, radii in tiles. A key that
// is missing keeps its default; one of the wrong type keeps it too, with a warning. The arrays
// of three are one value per speed level and take at most three values from the file.
struct BattleConfig : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    void reflect(Kesto::ReflectiveFunctor& f);
    // The match duration of a game-setup index; -1 (logged) for an index outside the list.
    int32_t getGameDuration(int32_t index) const;

    int32_t gulpGhostRespawnTime = 2000;
    bool ghostRespawnOnlyWhenSafe = true;
    float ghostRespawnSafetyRadius = 5.0f;
    float invicibilityTime = 2000.0f;
    int32_t maxGulpDots = 10;
    int32_t initialPowerUpTime = 10000;
    int32_t initialPowerDownTime = 10000;
    int32_t respawnPowerUpTime = 10000;
    int32_t respawnPowerDownTime = 10000;
    int32_t powerUpBeepingSoundPeriod = 750;
    float energizedSpeedFactor = 1.1f;
    float maxTimeSpeedFactor = 1.5f;
    int32_t timeToMaxTimeSpeedFactor = 120000;
    float maxGulpdotSpeedFactor = 1.5f;
    float percentageGulpDotLostOnDeath = 100.0f;
    float energizerAISearchRadius = 15.0f;
    float energizerAIPanicSearchRadius = 7.0f;
    float energizerUTurnCooldown = 1000.0f;
    float energizerPanicThreshold = 5.0f;
    float energizerThreatInSightDangerosity = 20.0f;
    float energizerNemesisDangerosity = 30.0f;
    float energizerHumanPreference = 25.0f;
    float energizerWinnersHatred = 50.0f;
    float energizerAIPathThreatTolerence = 0.01f;
    float energizerPanicHysteresisValue = 0.05f;
    float energizerPanicSpeedBonus = 1.0f;
    int32_t energizerShockwaveStopDuration = 500;
    float energizerSpawnGlitchBuffer = 5.0f;
    float powerDownSpawnGlitchBuffer = 5.0f;
    float powerDownNoSpawnRadiusAroundDanger = 1.0f;
    float powerUpScaringRadius = 2.0f;
    float glitchwavePowerUpFearBuffer = 0.5f;
    float glitchwaveInitialRadius = 30.0f;
    float glitchwaveSpeed = 0.5f;
    float glitchwaveApparitionRadius = 45.0f;
    float glitchwaveApparitionSpeed = 7.0f;
    bool comeBackEnabled = false;
    bool glitchEnabled = false;
    bool glitchKillsGhosts = true;
    float hurryUpSpeedMultiplierDivider = 2.0f;
    float hurryUpSpeedMultiplierFixValue = 0.9f;
    float boostDecreaseSpeed = 0.3f;
    float boostDecreaseMinValue = 0.05f;
    float speedBoostOnBump = 1.5f;
    float speedBoostOnHurry = 1.5f;
    float speedBoostAfterStop = 1.5f;
    int32_t gulpBotForcedDecisionFrequency = 1000;
    float gulpBotUTurnCost = 2.0f;
    std::array<int32_t, 3> gulpBotuTurnAICooldown{2500, 2000, 1000};
    std::array<float, 3> gulpBotAIBadPathTolerances{1.0f, 1.0f, 0.5f};
    std::array<int32_t, 3> gulpBotMinDecisionFrequencies{750, 675, 600};
    std::array<int32_t, 3> gulpBotDecisionBlockerCooldowns{620, 610, 600};
    std::array<float, 3> globalSpeedMultipliers{0.9f, 1.0f, 1.1f};
    // Never empty after a read: an empty list becomes the one duration 120000.
    std::vector<int32_t> gameDurationTimes{120000};
    // Not in the file.
    bool m_lastStandingEnabled = true;
    bool m_dotRefillEnabled = true;
    bool fruitEnabled = true;
};

// The tutorial configuration ("Config/Game/LearnConfig.lua", table "params").
struct LearnConfig : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    void reflect(Kesto::ReflectiveFunctor& f);

    // Ms left below which the lesson timer is in its warning state.
    int32_t timeLeftWarning = 10000;
    // The tutorial's dot speed factor and the carried dots that give it.
    float maxGulpdotSpeedFactor = 1.5f;
    int32_t maxGulpDotsForMaxSpeedFactor = 50;
};

Config& getConfig();
BrovaGlobalParams& getBrovaGlobalParams();
VersusParams& getVersusParams();
BattleConfig& getBattleConfig();
LearnConfig& getLearnConfig();

// Each reads its file into its global record; false (with a warning naming the file) when the
// file is missing or cannot be run, the record keeping its values.
bool loadBrovaGlobalParams();
bool loadVersusParams();
bool loadBattleConfig();
bool loadLearnConfig();

// Reads the table of a Lua file of the resource tree into a record with its reflect operation.
template <class Record>
bool loadParamsFile(Record& record, const char* path, const char* table);
