/*
 * Carries a battle's rules through the reflection functor, field by field, and keeps the skin
 * type, the rotating kind and the difficulty in range. The same check runs before a write and
 * after a read, so writing a record can also change the object being written.
 */
#include "game/playerdata/NetworkableBattleGameSetupInfo.h"

#include "engine/core/log/Log.h"

#include <cstdlib>

using Kesto::printText;

KESTO_DEFINE_CLASS_DESC(NetworkableBattleGameSetupInfo, "NetworkableBattleGameSetupInfo", nullptr)

namespace {
// A null or empty source still gives the log line a readable name.
const char* sourceName(const char* source) { return source && *source ? source : "a setup record"; }
} // namespace

// The draw gives a kind from 0 to 3 and takes the place of the member's default of 0.
NetworkableBattleGameSetupInfo::NetworkableBattleGameSetupInfo() : skinTypeRandomPool(std::rand() % kSkinKindCount) {}

void NetworkableBattleGameSetupInfo::reflect(Kesto::ReflectiveFunctor& f) { reflect(f, nullptr); }

void NetworkableBattleGameSetupInfo::reflect(Kesto::ReflectiveFunctor& f, const char* source) {
    using Kesto::reflectField;
    // A record is written in range and read back into range.
    if (!f.isReading()) checkFields(source);
    reflectField(f, version, "version");
    reflectField(f, firstTo, "firstTo");
    reflectField(f, completeWithBots, "completeWithBots");
    reflectField(f, gameDurationTimer, "gameDurationTimer");
    reflectField(f, enableGhost, "enableGhost");
    reflectField(f, difficulty, "difficulty");
    reflectField(f, skinType, "skinType");
    reflectField(f, skinTypeRandomPool, "skinTypeRandomPool");
    // Runs once every field has been read, so no value from the record overwrites a repaired one.
    if (f.isReading()) checkFields(source);
}

bool NetworkableBattleGameSetupInfo::checkFields(const char* source) {
    bool clean = true;
    if (skinType < 0 || skinType > kSkinTypeRotating) {
        printText("[data] %s: skinType %d is out of range; the rotating kind %d is used\n", sourceName(source), skinType,
                  kSkinTypeRotating);
        skinType = kSkinTypeRotating;
        clean = false;
    }
    if (skinTypeRandomPool < 0 || skinTypeRandomPool >= kSkinKindCount) {
        // Held in a local so that the log can show the rejected value beside the new one before
        // the field is overwritten.
        const int32_t drawn = std::rand() % kSkinKindCount;
        printText("[data] %s: skinTypeRandomPool %d is out of range; %d is drawn instead\n", sourceName(source),
                  skinTypeRandomPool, drawn);
        skinTypeRandomPool = drawn;
        clean = false;
    }
    if (difficulty < 0 || difficulty >= kDifficultyCount) {
        printText("[data] %s: difficulty %d is out of range; %d is used\n", sourceName(source), difficulty, kDefaultDifficulty);
        difficulty = kDefaultDifficulty;
        clean = false;
    }
    return clean;
}

// The range test comes before the indexing, so 3 or -1 gets the entry at kDefaultDifficulty. The
// keys are string literals, which the caller must not free.
const char* getDifficultyTextKey(int32_t difficulty) {
    static const char* const kKeys[NetworkableBattleGameSetupInfo::kDifficultyCount] = {"STR_EASY", "STR_MEDIUM", "STR_HARD"};
    if (difficulty < 0 || difficulty >= NetworkableBattleGameSetupInfo::kDifficultyCount) {
        return kKeys[NetworkableBattleGameSetupInfo::kDefaultDifficulty];
    }
    return kKeys[difficulty];
}
