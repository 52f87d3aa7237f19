#pragma once
// The clip names behind the title character's animation states and direction indices, and the
// effects that come and go with the scared and energized state groups. Layer 0 of the model shows
// where the character faces and turns, layer 1 what it does.

#include <cstdint>

namespace GulperAnim {

// Animation states (0 is no state: a new character always starts a clip).
enum State : int32_t {
    kNone = 0,
    kIdle = 1,
    kGnapDot = 2,
    kNoGnap = 3,
    kBump = 4,
    kWallBump = 5,
    kEnergized = 6,
    kEnergizedEat = 7,
    kEnergizedNearEat = 8,
    kEnergizedWallBump = 9,
    kScaredGnapDot = 13,
    kScaredNoGnap = 14,
    kFlee = 15,
    kDead = 16,
    kDeadByLaser = 17,
    kDeadByElectricField = 18,
    kDeadByAirStrike = 19,
    kRespawn = 20,
    kEjected = 21,
    kWin = 22,
    kLose = 23,
    kComeIn = 24,
    kEat = 25,
    kNearEat = 26,
    kConfusedBase = 26, // states 1..5 + 26 with OppositeControls
    kIdleMuzzle = 32,
    kNoGnapMuzzle = 33,
    kBumpMuzzle = 34,
    kWallBumpMuzzle = 35,
    kBaitBase = 35, // states 1..5 + 35 with Bait
    kIdleSlowDown = 41,
    kNoGnapSlowDown = 42,
    kLastState = 42,
};

// Direction indices 12 and 13 go with "Eaten" and "Win".
inline constexpr int32_t kDirectionIdle = 12;
inline constexpr int32_t kDirectionIdleDown = 13;
inline constexpr int32_t kDirectionCount = 14;

inline bool isScared(int32_t state) { return state >= kScaredGnapDot && state <= kFlee; }
inline bool isEnergized(int32_t state) { return state >= kEnergized && state <= kEnergizedWallBump; }

// The layer-1 clip of a state ("Idle", "Gnap Dot" ...); null for a state without one.
const char* getStateClipName(int32_t state);
// Its hashed name (registered); 0 for a state without a clip.
uint32_t getStateClip(int32_t state);
// States whose clip starts at once rather than blended: Respawn, Win, Lose, ComeIn.
bool isPlayedAtOnce(int32_t state);
// The layer-0 clip of a direction index ("Right", "Right To Up" ... "Idle Down"); null outside 0..13.
const char* getDirectionClipName(int32_t index);
uint32_t getDirectionClip(int32_t index);
// Clips whose playback time follows the character's position in its tile while it moves.
bool followsTilePhase(uint32_t clip);

// Hashed names of the clips the animation step tests.
uint32_t clipEaten();
uint32_t clipWin();
uint32_t clipNoGnap();
uint32_t clipIdle();
uint32_t clipIdleDown();

// The effects of the state groups.
inline constexpr const char* kFxScared = "fx_scared";
inline constexpr const char* kFxEnergizedInBehind = "fx_energized_in_behind";
inline constexpr const char* kFxEnergizedInGround = "fx_energized_in_ground";
inline constexpr const char* kFxEnergizedLoopGround = "fx_energized_loop_ground";
inline constexpr const char* kFxEnergizedOut = "fx_energized_out";

} // namespace GulperAnim
