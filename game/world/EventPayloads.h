/*
 * Defines the records that carry game events between devices, with each layout pinned by
 * compile-time checks. A payload is built by filling in the defaults, stamping the header and then
 * setting the event's own fields. Filler members are spelled out where the compiler would
 * otherwise pad, so offsets stay visible and those bytes start at a known value. Power events
 * split into a plain layout and a template over the power system, giving each system its own event
 * type without another layout. Changing a member's size or position changes what peers exchange,
 * so both ends have to agree on it.
 */
#pragma once
// Payloads of the game events: fixed little-endian layouts that travel unchanged between peers.
// Every payload starts with the sender slot and the target slot (-1); bytes that a layout does
// not name carry no meaning. The default values are those of a payload built without an online
// manager; the make functions write the header for this device first, then the fields. Network
// ids that a payload carries are reserved by the caller from the actor factory.

#include "game/world/CharacterStateEvent.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// Fields are stored and read with no byte swapping, so a big-endian target is stopped at compile
// time instead of exchanging reversed numbers.
static_assert(std::endian::native == std::endian::little, "event payloads are read in place");

// Declared without definitions because the event templates below use a system merely as a type
// argument that tells events apart; its members are not needed here.
class PowerUpPelletSystem;
class PowerDownPelletSystem;
class EnergizedPowerupSystem;
class ElectricFieldSystem;
class LaserSystem;
class AirStrikeSystem;
class OppositeControlsSystem;
class SlowDownSystem;
class BaitSystem;
class MuzzleSystem;

// Writes the sender slot (the online manager's local player index, 0 without one) and 0xFF in
// bytes 2 to 5.
void initEventHeader(void* payload);
// The same eight bytes in one value: sender, -1, -1, 0.
uint64_t makeEventHeader();
// The local player index as the header writes it.
int16_t localEventSender();

// Fails the build when a layout's size drifts or its alignment exceeds 8. The size check alone
// does not notice two fields swapping places, which is why several payloads add offsetof checks.
// The macro is removed again at the end of the header.
#define GULPER_EVENT_SIZE(T, size)                          \
    static_assert(sizeof(T) == (size), #T " payload size"); \
    static_assert(alignof(T) <= 8, #T " payload alignment")

// Connection and session payloads.

struct RefuseConnection {
    // kSize is the full size of the struct and kPostedSize the length used for posting and direct
    // sending. The two differ for EndGameEvent and PowerEndPayload.
    static constexpr uint32_t kSize = 8, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    // The default 0xFFFF equals what the header stamp writes into bytes 4 and 5, so a
    // default-built payload and one stamped for slot 0 have the same first eight bytes.
    uint16_t field4 = 0xFFFF, unused6 = 0;
};
GULPER_EVENT_SIZE(RefuseConnection, 8);

// One element of a player's costume as the connection event keeps it on this device.
struct SkinElementRecord {
    // 36 bytes of name and a 4-byte part type make a 40-byte record, so the three costume entries
    // of PlayerConnection take 120 bytes.
    char name[36] = {};
    int32_t partType = 0;
};

// Local to the device that posts it: the transport builds it when a player joins.
struct PlayerConnection {
    static constexpr uint32_t kSize = 272, kPostedSize = kSize;
    // Counts the terminator, so the array runs from byte 6 to byte 132.
    static constexpr uint32_t kAliasBytes = 127;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF;
    // At most 126 characters and a terminating zero (byte 132 of the payload).
    char alias[kAliasBytes] = {};
    // Fills bytes 133 to 135, so that the costume starts at 136, a multiple of the 4-byte
    // alignment its integers need.
    uint8_t unused133[3] = {};
    // make leaves these records at their defaults, with empty names and part type 0; whoever knows
    // the costume has to write it afterwards.
    SkinElementRecord costume[3];
    // The costume ends at 136 + 3 * 40 = 256; these eight bytes carry playerValue to offset 264.
    uint8_t unused256[8] = {};
    uint64_t playerValue = 0;

    static PlayerConnection make(uint16_t slot, const char* alias, uint64_t playerValue);
};
GULPER_EVENT_SIZE(PlayerConnection, 272);
static_assert(offsetof(PlayerConnection, alias) == 6 && offsetof(PlayerConnection, playerValue) == 264);

// Here slot names the player concerned and is independent of senderSlot, which identifies the
// posting device.
struct PlayerDisconnection {
    static constexpr uint32_t kSize = 16, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    // 0: the current game time.
    int64_t deathTime = 0;

    static PlayerDisconnection make(uint16_t slot, int64_t deathTime = 0);
};
GULPER_EVENT_SIZE(PlayerDisconnection, 16);

struct CheatChangeSpeedEvent {
    static constexpr uint32_t kSize = 16, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    // The default of 1 is the neutral factor, so an event whose scale was not set does not ask for
    // a speed of zero.
    float timeScale = 1.0f;
    // Brings the struct from 12 to its declared 16 bytes; alignment would not do it, as no member
    // here needs more than 4.
    uint32_t unused12 = 0;

    static CheatChangeSpeedEvent make(float timeScale);
};
GULPER_EVENT_SIZE(CheatChangeSpeedEvent, 16);
static_assert(offsetof(CheatChangeSpeedEvent, timeScale) == 8);

struct SynchroTime {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    int64_t hostClock = 0;
    // make does not set this, so it goes out as 0; it still counts towards the 24 bytes and cannot
    // be dropped.
    uint64_t zero = 0;

    static SynchroTime make(int64_t hostClock);
};
GULPER_EVENT_SIZE(SynchroTime, 24);

struct Ping {
    static constexpr uint32_t kSize = 16, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    // The time-manager clock when the ping left its first sender.
    int64_t time = 0;

    static Ping make(int64_t time);
};
GULPER_EVENT_SIZE(Ping, 16);

struct AliveEvent {
    static constexpr uint32_t kSize = 16, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    // Shares bytes 4 and 5 with field4 of the other payloads. The header stamp writes 0xFFFF here,
    // so the slot has to be assigned after it.
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t time = 0;

    static AliveEvent make(uint16_t slot, int64_t time);
};
GULPER_EVENT_SIZE(AliveEvent, 16);

struct ApplicationStatusEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    // 1: the application became active; 0: it went to the background.
    uint32_t status = 0;
    // The clock's 8-byte alignment would round the 20 bytes of data up to 24 anyway; naming the
    // tail gives it a defined zero.
    uint32_t unused20 = 0;

    static ApplicationStatusEvent make(uint16_t slot, int64_t gameClock, uint32_t status);
};
GULPER_EVENT_SIZE(ApplicationStatusEvent, 24);
static_assert(offsetof(ApplicationStatusEvent, status) == 16);

struct FPSEvent {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    // Three floats from byte 16 end at 28, and the filler after them completes the 32 bytes.
    float average = 0.0f, lowest = 0.0f, highest = 0.0f;
    uint32_t unused28 = 0;

    static FPSEvent make(uint16_t slot, int64_t gameClock, float average, float lowest, float highest);
};
GULPER_EVENT_SIZE(FPSEvent, 32);
static_assert(offsetof(FPSEvent, average) == 16 && offsetof(FPSEvent, highest) == 24);

struct StartSessionEvent {
    static constexpr uint32_t kSize = 16, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    // The event says everything by its type; the body is the header and eight filler bytes that
    // keep the size at 16.
    uint64_t unused8 = 0;
};
GULPER_EVENT_SIZE(StartSessionEvent, 16);

struct QuitGameEvent {
    static constexpr uint32_t kSize = 16, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t deathTime = 0;

    // Leaving out deathTime sends 0, the same default as in PlayerDisconnection.
    static QuitGameEvent make(uint16_t slot, int64_t deathTime = 0);
};
GULPER_EVENT_SIZE(QuitGameEvent, 16);

// Setup and game-flow payloads.

struct PauseEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    uint8_t uiState = 0;
    // Moves argument to offset 20, the next multiple of 4 after the single byte at 16.
    uint8_t unused17[3] = {};
    // Starts at -1, so 0 remains distinguishable from an argument that was not set.
    int32_t argument = -1;

    static PauseEvent make(uint16_t slot, int64_t gameClock, uint8_t uiState, int32_t argument);
};
GULPER_EVENT_SIZE(PauseEvent, 24);
static_assert(offsetof(PauseEvent, uiState) == 16 && offsetof(PauseEvent, argument) == 20);

struct ReadingRulesEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    uint8_t reading = 0;
    // Seven bytes complete the 8-byte group begun by the flag at offset 16, giving 24 in total.
    uint8_t unused17[7] = {};

    static ReadingRulesEvent make(uint16_t slot, int64_t gameClock, uint8_t reading);
};
GULPER_EVENT_SIZE(ReadingRulesEvent, 24);

struct PlayerReadyEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    // Two bytes wide, unlike the one-byte reading and popup fields at the same offset in the
    // neighbouring payloads, so these layouts are not interchangeable despite their equal size.
    uint16_t ready = 0;
    uint8_t unused18[6] = {};

    static PlayerReadyEvent make(uint16_t slot, int64_t gameClock, uint16_t ready);
};
GULPER_EVENT_SIZE(PlayerReadyEvent, 24);

struct GameSetupPopupEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    uint8_t popup = 0;
    uint8_t unused17[7] = {};

    static GameSetupPopupEvent make(int64_t gameClock, uint8_t popup);
};
GULPER_EVENT_SIZE(GameSetupPopupEvent, 24);

// The battle setup of the session as it travels in bytes 24 to 51 of the setup event.
struct BattleGameSetupRecord {
    int32_t version = 0;
    int16_t firstTo = 0;
    uint8_t completeWithBots = 0;
    // Keeps gameDurationTimer on a 4-byte boundary: the fields before it end at 7, and the timer
    // starts at 8.
    uint8_t unused7 = 0;
    int32_t gameDurationTimer = 0;
    uint8_t enableGhost = 0;
    uint8_t unused13[3] = {};
    int32_t difficulty = 0;
    int32_t skinType = 0;
    int32_t skinTypeRandomPool = 0;
};
// The record has to stay at 28 bytes, because GameSetupEvent places powerUps directly behind it at
// 24 + 28 = 52.
static_assert(sizeof(BattleGameSetupRecord) == 28);

struct GameSetupEvent {
    static constexpr uint32_t kSize = 64, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    // Unsigned here, while the other payloads hold their clock as int64_t; both take the same
    // eight bytes, but code that copies between them converts the sign.
    uint64_t gameClock = 0;
    // 0 battle, 1 tutorial.
    int32_t gameMode = 0;
    int16_t playerCount = 0;
    uint16_t unused22 = 0;
    BattleGameSetupRecord battle;
    // Four one-byte entries each for powerUps and powerDowns, at 52 and 56. Widening an entry or
    // adding a fifth would shift what follows and break the size check.
    uint8_t powerUps[4] = {};
    uint8_t powerDowns[4] = {};
    uint8_t unused60[4] = {};

    // Game clock, game mode, player count, battle setup and activated powers of this device's session.
    static GameSetupEvent fromCurrentSetup();
};
GULPER_EVENT_SIZE(GameSetupEvent, 64);
static_assert(offsetof(GameSetupEvent, battle) == 24 && offsetof(GameSetupEvent, powerUps) == 52 &&
              offsetof(GameSetupEvent, powerDowns) == 56);
// Checks the nested fields at their absolute positions in the event, so reordering
// BattleGameSetupRecord fails the build even if its size stays 28. For example, firstTo lies at 4
// within the record and therefore at 24 + 4 = 28 here.
static_assert(offsetof(GameSetupEvent, battle) + offsetof(BattleGameSetupRecord, firstTo) == 28 &&
              offsetof(GameSetupEvent, battle) + offsetof(BattleGameSetupRecord, completeWithBots) == 30 &&
              offsetof(GameSetupEvent, battle) + offsetof(BattleGameSetupRecord, gameDurationTimer) == 32 &&
              offsetof(GameSetupEvent, battle) + offsetof(BattleGameSetupRecord, enableGhost) == 36 &&
              offsetof(GameSetupEvent, battle) + offsetof(BattleGameSetupRecord, difficulty) == 40 &&
              offsetof(GameSetupEvent, battle) + offsetof(BattleGameSetupRecord, skinTypeRandomPool) == 48);

struct ArenaMatchmakingOverEvent {
    static constexpr uint32_t kSize = 80, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    // A complete event with its own header at offset 16, so this payload holds two sender slots.
    // Its 64 bytes after the 16 before it give 80, and any growth of GameSetupEvent shows up here
    // too.
    GameSetupEvent setup;

    static ArenaMatchmakingOverEvent make(int64_t gameClock, const GameSetupEvent& setup);
};
GULPER_EVENT_SIZE(ArenaMatchmakingOverEvent, 80);
static_assert(offsetof(ArenaMatchmakingOverEvent, setup) == 16);

struct NextGameParamsEvent {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF;
    // Begins at byte 6, where most payloads have filler; the stamp ends at byte 5 and so does not
    // disturb it. Four entries end at 14, and two more bytes bring seed to 16.
    uint16_t playerOrder[4] = {};
    uint16_t unused14 = 0;
    int32_t seed = 0;
    int16_t playerCount = 0;
    int16_t levelIndex = 0;
    uint8_t newSetup = 0;
    uint8_t unused25 = 0;
    // Two-byte alignment puts this at 26, after newSetup and one filler byte; it ends at 30.
    uint16_t skinVariant[2] = {};
    uint16_t unused30 = 0;

    static NextGameParamsEvent make(const uint16_t playerOrder[4], int32_t seed, int16_t playerCount, int16_t levelIndex,
                                    bool newSetup, uint16_t skinVariant0, uint16_t skinVariant1);
};
GULPER_EVENT_SIZE(NextGameParamsEvent, 32);
static_assert(offsetof(NextGameParamsEvent, playerOrder) == 6 && offsetof(NextGameParamsEvent, seed) == 16 &&
              offsetof(NextGameParamsEvent, newSetup) == 24 && offsetof(NextGameParamsEvent, skinVariant) == 26);

// Posted and sent with 20 bytes; relayed with 24.
struct EndGameEvent {
    // The posted 20 bytes end right after unused18, so the last four bytes of the struct are not
    // part of a posted event. A new field placed there would be lost on posting unless kPostedSize
    // grows with it.
    static constexpr uint32_t kSize = 24, kPostedSize = 20;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    int32_t endKind = 0;
    // The default -1 keeps an unset time apart from 0, a time that has run out.
    int32_t timeLeft = -1;
    // Kinds 0 and 1 only.
    int16_t slot = -1;
    uint16_t unused18 = 0;
    uint32_t unused20 = 0;

    static EndGameEvent make(int32_t endKind, int32_t timeLeft, int16_t slot);
};
GULPER_EVENT_SIZE(EndGameEvent, 24);
static_assert(offsetof(EndGameEvent, slot) == 16);

// Gameplay payloads.

struct PlayerDeathEvent {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    int32_t victim = -1;
    int32_t killer = -1;
    int32_t cause = 0;
    // The 8-byte clock must start on a multiple of 8, so the data ending at 20 is followed by four
    // bytes of filler.
    uint32_t unused20 = 0;
    int64_t gameClock = 0;

    static PlayerDeathEvent make(int32_t victim, int32_t killer, int32_t cause, int64_t gameClock);
};
GULPER_EVENT_SIZE(PlayerDeathEvent, 32);
static_assert(offsetof(PlayerDeathEvent, cause) == 16 && offsetof(PlayerDeathEvent, gameClock) == 24);

struct GulperPushedEvent {
    static constexpr uint32_t kSize = 40, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    // Eight bytes at offset 8; the two ids, the direction and the factor follow from 16 and end at
    // 36, with filler up to 40.
    int64_t moment = 0;
    int32_t pushed = -1;
    int32_t other = -1;
    float directionX = 0.0f, directionY = 0.0f;
    // Starts at 1, so a payload whose factor was not set leaves a multiplied push unchanged.
    float factor = 1.0f;
    uint32_t unused36 = 0;

    static GulperPushedEvent make(int64_t moment, int32_t pushed, int32_t other, float directionX, float directionY,
                                  float factor);
};
GULPER_EVENT_SIZE(GulperPushedEvent, 40);
static_assert(offsetof(GulperPushedEvent, factor) == 32);

struct PickableEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF;
    // make turns its bool into exactly 0 or 1 here. The byte follows the stamped header directly,
    // and one filler byte then aligns eater to 8.
    uint8_t byNetworkId = 0;
    uint8_t unused7 = 0;
    int32_t eater = -1;
    int32_t pickup = -1;
    int32_t column = 0, row = 0;

    static PickableEvent make(bool byNetworkId, int32_t eater, int32_t pickup, int32_t column, int32_t row);
};
GULPER_EVENT_SIZE(PickableEvent, 24);
static_assert(offsetof(PickableEvent, byNetworkId) == 6 && offsetof(PickableEvent, row) == 20);

struct SpawnGulpDotsEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    // make takes no argument for this, so it stays 0 unless the caller assigns it; the later spawn
    // and explosion payloads have the same field at offset 8.
    uint64_t value = 0;
    // The id must be reserved before make is called, since make just stores it. With -1 as
    // default, a payload that was given no id can be told from one holding id 0.
    int32_t firstGuid = -1;
    int32_t count = 0;

    static SpawnGulpDotsEvent make(int32_t firstGuid, int32_t count);
};
GULPER_EVENT_SIZE(SpawnGulpDotsEvent, 24);

struct SpawnGlitchEvent {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    uint64_t value = 0;
    // The id fills half of the last 8-byte group; unused20 takes the other half to reach 24.
    int32_t guid = -1;
    uint32_t unused20 = 0;

    static SpawnGlitchEvent make(int32_t guid);
};
GULPER_EVENT_SIZE(SpawnGlitchEvent, 24);

struct RespawnGhostEvent {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    uint64_t value = 0;
    // The position occupies 16 to 23, ahead of the id at 24, whereas FruitSpawnEvent puts its id
    // first and the position at 24.
    float x = 0.0f, y = 0.0f;
    int32_t guid = -1;
    uint32_t unused28 = 0;

    static RespawnGhostEvent make(float x, float y, int32_t guid);
};
GULPER_EVENT_SIZE(RespawnGhostEvent, 32);
static_assert(offsetof(RespawnGhostEvent, guid) == 24);

// Posted without a registered type: see EventMgr::postEvent.
struct MissileExplosionEvent {
    static constexpr uint32_t kSize = 56, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    uint64_t value = 0;
    int32_t missileValue = 0;
    int32_t missile = -1;
    // make copies four entries from its array argument and overwrites these -1 defaults, so a
    // caller with fewer ids must fill the remaining entries itself.
    int32_t reserved[4] = {-1, -1, -1, -1};
    float x = 0.0f, y = 0.0f;
    int32_t argument = 0;
    // Covers bytes 52 to 55, bringing the total to 56, a multiple of the alignment of value.
    uint32_t unused52 = 0;

    static MissileExplosionEvent make(int32_t missileValue, int32_t missile, const int32_t reserved[4], float x, float y,
                                      int32_t argument);
};
GULPER_EVENT_SIZE(MissileExplosionEvent, 56);
static_assert(offsetof(MissileExplosionEvent, reserved) == 24 && offsetof(MissileExplosionEvent, x) == 40 &&
              offsetof(MissileExplosionEvent, argument) == 48);

// Posted without a registered type: see EventMgr::postEvent.
struct FruitSpawnEvent {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t field4 = 0xFFFF, unused6 = 0;
    uint64_t value = 0;
    // Choice and id take 16 to 23 and the position 24 to 31, so this layout ends at 32 without
    // filler.
    int32_t choice = 0;
    int32_t guid = -1;
    float x = 0.0f, y = 0.0f;

    static FruitSpawnEvent make(int32_t choice, int32_t guid, float x, float y);
};
GULPER_EVENT_SIZE(FruitSpawnEvent, 32);

// Power payloads: one layout per family, one event type per pellet or power system S.

struct SpawnPowerPelletPayload {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    // Carried as eight raw bytes; make stores the caller's value without interpreting it.
    uint64_t location = 0;
    int32_t guid = -1;
    int32_t actorChoice = 0;
};
GULPER_EVENT_SIZE(SpawnPowerPelletPayload, 32);

struct PowerPelletEatenPayload {
    static constexpr uint32_t kSize = 32, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    uint16_t slot = 0xFFFF, unused6 = 0;
    int64_t moment = 0;
    int32_t pellet = -1;
    int32_t eater = -1;
    int32_t powerType = -1;
    // The flag sits in the last 4-byte group, and three filler bytes after it complete the 32.
    uint8_t taken = 0;
    uint8_t unused29[3] = {};
};
GULPER_EVENT_SIZE(PowerPelletEatenPayload, 32);
static_assert(offsetof(PowerPelletEatenPayload, taken) == 28);

struct PowerPelletPanicPayload {
    static constexpr uint32_t kSize = 24, kPostedSize = kSize;
    int16_t senderSlot = 0, targetSlot = -1;
    // Unlike the spawn and eaten payloads there is no slot here; make leaves these bytes at the
    // stamped 0xFFFF.
    uint16_t field4 = 0xFFFF, unused6 = 0;
    int64_t gameClock = 0;
    uint8_t panic = 0;
    uint8_t unused17[3] = {};
    int32_t guid = -1;
};
GULPER_EVENT_SIZE(PowerPelletPanicPayload, 24);

// Posted and sent with 6 bytes; relayed with 8 (two zero bytes added).
struct PowerEndPayload {
    // Six bytes cover the sender, the target and playerId, which is all the data there is; the
    // filler at byte 6 stays behind when the event is posted.
    static constexpr uint32_t kSize = 8, kPostedSize = 6;
    int16_t senderSlot = 0, targetSlot = -1;
    // The posting device's local player slot again; the end handling does not read it.
    uint16_t playerId = 0xFFFF;
    uint16_t unused6 = 0;
};
GULPER_EVENT_SIZE(PowerEndPayload, 8);

// S appears in no member, so it adds no data; it merely makes a separate C++ type per system.
// Since BaseEvent keeps its id in a static per type, two systems with this same layout still get
// different ids.
template <class S>
struct SpawnPowerPelletEvent : SpawnPowerPelletPayload {
    static SpawnPowerPelletEvent make(int64_t gameClock, uint64_t location, int32_t guid, int32_t actorChoice) {
        SpawnPowerPelletEvent e;
        initEventHeader(&e);
        // Has to follow initEventHeader, which writes 0xFFFF over these bytes. For local slot 2,
        // bytes 0 to 1 and 4 to 5 both hold 2, with the target's 0xFFFF between them.
        e.slot = static_cast<uint16_t>(localEventSender());
        e.gameClock = gameClock;
        e.location = location;
        e.guid = guid;
        e.actorChoice = actorChoice;
        return e;
    }
};
// The eater and the slot are separate: make sets slot to the posting device's own index, while
// eater comes from the caller.
template <class S>
struct PowerPelletEatenEvent : PowerPelletEatenPayload {
    static PowerPelletEatenEvent make(int64_t moment, int32_t pellet, int32_t eater, int32_t powerType, bool taken) {
        PowerPelletEatenEvent e;
        initEventHeader(&e);
        e.slot = static_cast<uint16_t>(localEventSender());
        e.moment = moment;
        e.pellet = pellet;
        e.eater = eater;
        e.powerType = powerType;
        e.taken = taken ? 1 : 0;
        return e;
    }
};
template <class S>
struct PowerPelletPanicEvent : PowerPelletPanicPayload {
    static PowerPelletPanicEvent make(int64_t gameClock, bool panic, int32_t guid) {
        PowerPelletPanicEvent e;
        initEventHeader(&e);
        e.gameClock = gameClock;
        // Both states use the same event: 1 when the panic flag is set and 0 when it is not.
        e.panic = panic ? 1 : 0;
        e.guid = guid;
        return e;
    }
};
template <class S>
struct PowerEndEvent : PowerEndPayload {
    // Takes no arguments, because the type S already tells which power ended and the rest is
    // derived from this device.
    static PowerEndEvent make() {
        PowerEndEvent e;
        initEventHeader(&e);
        e.playerId = static_cast<uint16_t>(localEventSender());
        return e;
    }
};
// One instance per template is enough to check, since the layout does not depend on S. A data
// member added to either derived struct would enlarge it past its payload base and fail here.
static_assert(sizeof(PowerEndEvent<LaserSystem>) == 8 && sizeof(SpawnPowerPelletEvent<PowerUpPelletSystem>) == 32);

#undef GULPER_EVENT_SIZE
