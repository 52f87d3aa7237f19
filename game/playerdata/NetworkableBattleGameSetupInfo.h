#pragma once
// The rules of a battle as they travel to the other players inside the game-setup event: the
// record version, the round wins that decide the match, bots filling the empty places, the match
// duration preset, ghosts, the maze skin kind and the bots' difficulty.

#include "engine/reflection/Reflective.h"

#include <cstdint>

class NetworkableBattleGameSetupInfo : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kVersion = 9;
    // Skin kinds 0 to 3; 4 rotates through them (the rotating kind is skinTypeRandomPool).
    static constexpr int32_t kSkinKindCount = 4;
    static constexpr int32_t kSkinTypeRotating = 4;
    static constexpr int32_t kDifficultyCount = 3;
    static constexpr int32_t kDefaultDifficulty = 1;

    NetworkableBattleGameSetupInfo();

    // Keys "version", "firstTo", "completeWithBots", "gameDurationTimer", "enableGhost", "difficulty",
    // "skinType", "skinTypeRandomPool"; afterwards the fields are brought into range (checkFields).
    void reflect(Kesto::ReflectiveFunctor& f);
    void reflect(Kesto::ReflectiveFunctor& f, const char* source);

    // Brings damaged values into range, logging the source (a file or a sender) and the field:
    // a skin type outside 0 to 4 becomes 4, a rotating kind outside 0 to 3 is drawn again, a
    // difficulty outside 0 to 2 becomes 1. True when nothing had to change.
    bool checkFields(const char* source);

    bool operator==(const NetworkableBattleGameSetupInfo& o) const {
        return version == o.version && firstTo == o.firstTo && completeWithBots == o.completeWithBots &&
               gameDurationTimer == o.gameDurationTimer && enableGhost == o.enableGhost && skinType == o.skinType &&
               skinTypeRandomPool == o.skinTypeRandomPool && difficulty == o.difficulty;
    }

    int32_t version = kVersion;
    uint16_t firstTo = 3;
    bool completeWithBots = true;
    // Index into the battle configuration's match durations (see BattleGameSetup::getGameDurationIndex).
    int32_t gameDurationTimer = 3;
    bool enableGhost = true;
    int32_t skinType = kSkinTypeRotating;
    int32_t skinTypeRandomPool = 0;
    int32_t difficulty = kDefaultDifficulty;
};

// "STR_EASY", "STR_MEDIUM" or "STR_HARD" for difficulty 0, 1, 2; the medium text for another value.
const char* getDifficultyTextKey(int32_t difficulty);
