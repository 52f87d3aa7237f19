#pragma once
// The bot's controller: the decision parameters of its six modes, its current mode, its player
// number, and the timers that pace its decisions (forced re-decision on one tile, the U-turn
// cool-down and the decision blocker). GulperAIControllerSystem does the deciding.

#include "engine/core/math/Vector2.h"
#include "game/level/LevelPath.h"
#include "game/world/GameComponent.h"

#include <array>
#include <cfloat>
#include <cstdint>

// The bot's modes; their names are those of the debug view.
enum BotAIMode : int32_t {
    kBotAggressive = 0,
    kBotDefensive = 1,
    kBotNeutral = 2,
    kBotKill = 3,
    kBotFear = 4,
    kBotBait = 5,
};
constexpr int32_t kBotAIModeCount = 6;
// "Aggressive" ... "Bait"; "UNKNOWN" for any other value.
const char* botAIModeName(int32_t mode);

// The decision parameters of one mode: the reach of the influences (tiles) and one weight per kind
// of influence source. Positive weights repel, negative ones attract.
struct BotAIProfile {
    float influenceRadius = 0.0f;
    float energizedOther = 0.0f;
    float poweredOther = 0.0f;
    float plainOther = 0.0f;
    float lethalGhost = 0.0f;
    float pickable = 0.0f;
    float powerUpPellet = 0.0f;
    float glitch = 0.0f;
    float laser = 0.0f;
    float electricField = 0.0f;
    float airStrike = 0.0f;
    float powerDownPellet = 0.0f;
    float baitedOther = 0.0f;
    float muzzledOther = 0.0f;
    bool operator==(const BotAIProfile&) const = default;
};

// The built-in profiles, indexed by BotAIMode.
const std::array<BotAIProfile, kBotAIModeCount>& builtInBotAIProfiles();

struct GulperAIControllerState {
    // A debug score slot that holds no score.
    static constexpr float kNoScore = FLT_MAX;

    // Percent chance, by difficulty (easy, medium, hard), that a new choice is reversed under the
    // inverted-controls power-down.
    std::array<float, 3> flipChanceByDifficulty{75.0f, 50.0f, 25.0f};
    std::array<BotAIProfile, kBotAIModeCount> profiles = builtInBotAIProfiles();
    int32_t mode = kBotNeutral;
    // The bot's player number (1 to 4); -1 when none.
    int32_t playerIndex = -1;
    // The last decision's cost per direction (LEFT, RIGHT, UP, DOWN), kept while the debug view is on.
    std::array<float, 4> debugScores{kNoScore, kNoScore, kNoScore, kNoScore};
    // Percent, the chance in use.
    float flipChance = 0.1f;
    Vector2i lastDecisionTile{0, 0};
    // Game time (ms) of the last decision and of the last change of wish that counts for the blocker.
    int64_t lastDecisionTime = 0;
    int64_t lastChangeTime = 0;
    // Ms left before the reverse may be chosen again / during which no decision is taken.
    int64_t uTurnCooldown = 0;
    int64_t decisionBlockerCooldown = 0;
};

class GulperAIControllerCptGD;

class GulperAIControllerCpt : public GameComponent<GulperAIControllerCpt, GulperAIControllerState> {
public:
    GulperAIControllerCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "GulperAIControllerCpt"; }

    // Mode Neutral, no decision yet (tile (-1, -1)), timers 0, the flip chance of the difficulty
    // (battle: the setup's, learn: easy's, any other mode: kept) and the definition's player number.
    void reset() override;
    // The definition, or null.
    const GulperAIControllerCptGD* getGD() const;
};

class GulperAIControllerCptGD : public Kesto::ComponentGD<GulperAIControllerCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "controllerNum": the bot's player number (1 to 4).
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    int32_t controllerNum = -1;
};
