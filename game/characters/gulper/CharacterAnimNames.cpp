/*
 * Turns the title character's animation state and direction numbers into clip names and the hashes
 * of those names. Constant tables hold the names; each hash table is built from its name table on
 * the first call that needs it and is only read afterwards. A number outside its table, or a state
 * with no clip, gives null from the name lookups and 0 from the hash lookups.
 */
#include "game/characters/gulper/CharacterAnimNames.h"

#include "engine/core/hash/HashedName.h"

#include <array>

using Kesto::HashedName;

namespace GulperAnim {

namespace {

struct StateClip {
    // Null for a number without a layer-1 clip, such as the gap 10 to 12, so that the array index
    // stays equal to the state.
    const char* clip;
    bool atOnce;
};

// Layer-1 clips by state, 0 to 42.
constexpr std::array<StateClip, kLastState + 1> kStateClips = {{
    {nullptr, false},               // 0
    {"Idle", false},                // 1
    {"Gnap Dot", false},            // 2
    {"No Gnap", false},             // 3
    {"Bump", false},                // 4
    {"Wall Bump", false},           // 5
    {"Energized", false},           // 6
    {"Energized Eat", false},       // 7
    {"Energized Near Eat", false},  // 8
    {"Energized Wall Bump", false}, // 9
    {nullptr, false},               // 10
    {nullptr, false},               // 11
    {nullptr, false},               // 12
    {"Gnap Dot", false},            // 13
    {"No Gnap", false},             // 14
    {"Flee", false},                // 15
    {"Eaten", false},               // 16
    {"Eaten", false},               // 17
    {"Eaten", false},               // 18
    {"Eaten", false},               // 19
    {"Respawn", true},              // 20
    {"Ejected", false},             // 21
    {"Win", true},                  // 22
    {"Lose", true},                 // 23
    {"ComeIn", true},               // 24
    {"Eat", false},                 // 25
    {"Near Eat", false},            // 26
    {"Idle Confused", false},       // 27
    {"Gnap Dot Confused", false},   // 28
    {"No Gnap Confused", false},    // 29
    {"Bump Confused", false},       // 30
    {"Wall Bump Confused", false},  // 31
    {"Idle Muzzle", false},         // 32
    {"No Gnap Muzzle", false},      // 33
    {"Bump Muzzle", false},         // 34
    {"Wall Bump Muzzle", false},    // 35
    {"Idle Bait", false},           // 36
    {"Gnap Dot Bait", false},       // 37
    {"No Gnap Bait", false},        // 38
    {"Bump Bait", false},           // 39
    {"Wall Bump Bait", false},      // 40
    {"Idle Slow Down", false},      // 41
    {"No Gnap Slow Down", false},   // 42
}};

// The order is the index: the straight clips sit at 0, 3, 6 and 9, each followed by its two turns,
// then the idle pair at 12 and 13. Index 4 is thus "Down To Right", the first turn after "Down" at
// 3.
constexpr std::array<const char*, kDirectionCount> kDirectionClips = {
    "Right", "Right To Up", "Right To Down", "Down", "Down To Right", "Down To Left", "Left",
    "Left To Up", "Left To Down", "Up", "Up To Right", "Up To Left", "Idle", "Idle Down"};

constexpr std::array<const char*, 8> kTilePhaseClips = {"Gnap Dot", "Energized Near Eat", "Near Eat", "Energized",
                                                        "Lazer", "Electroshock", "Flee", "AirStrike"};

// A missing name becomes 0, the value that stands for no clip, so HashedName is not given a null.
uint32_t hashOf(const char* name) { return name ? HashedName(name).value : 0u; }

} // namespace

const char* getStateClipName(int32_t state) {
    return state >= 0 && state <= kLastState ? kStateClips[static_cast<size_t>(state)].clip : nullptr;
}

uint32_t getStateClip(int32_t state) {
    // Hashed once per state.
    static const auto hashes = [] {
        std::array<uint32_t, kLastState + 1> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = hashOf(kStateClips[i].clip);
        return out;
    }();
    return state >= 0 && state <= kLastState ? hashes[static_cast<size_t>(state)] : 0u;
}

bool isPlayedAtOnce(int32_t state) { return state >= 0 && state <= kLastState && kStateClips[static_cast<size_t>(state)].atOnce; }

const char* getDirectionClipName(int32_t index) {
    return index >= 0 && index < kDirectionCount ? kDirectionClips[static_cast<size_t>(index)] : nullptr;
}

uint32_t getDirectionClip(int32_t index) {
    static const auto hashes = [] {
        std::array<uint32_t, kDirectionCount> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = hashOf(kDirectionClips[i]);
        return out;
    }();
    return index >= 0 && index < kDirectionCount ? hashes[static_cast<size_t>(index)] : 0u;
}

// Works on names, not states: 2 and 13 both play "Gnap Dot" and so both match, while "Gnap Dot
// Confused" is a different name and does not.
bool followsTilePhase(uint32_t clip) {
    static const auto hashes = [] {
        std::array<uint32_t, kTilePhaseClips.size()> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = hashOf(kTilePhaseClips[i]);
        return out;
    }();
    for (uint32_t h : hashes) {
        // The test against 0 keeps a state without a clip from counting as a match.
        if (h == clip && clip != 0) return true;
    }
    return false;
}

// States 16 to 19 share the clip "Eaten", so this one hash covers all four death states.
uint32_t clipEaten() { return getStateClip(kDead); }
uint32_t clipWin() { return getStateClip(kWin); }
uint32_t clipNoGnap() { return getStateClip(kNoGnap); }
// Taken from the direction table, yet equal to the hash of state 1, since both are named "Idle".
uint32_t clipIdle() { return getDirectionClip(kDirectionIdle); }
uint32_t clipIdleDown() { return getDirectionClip(kDirectionIdleDown); }

} // namespace GulperAnim
