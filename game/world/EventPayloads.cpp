/*
 * Builds event payloads on the posting device and packs character state into small integers. The
 * make functions up to FruitSpawnEvent start from withHeader, which default-constructs the payload
 * and stamps this device's sender slot; the event's own values go in afterwards. That order
 * matters where a slot occupies bytes 4 and 5, because the stamp fills them with 0xFF. The
 * character-state part clamps floats before narrowing them and maps the four axis directions to
 * codes and back.
 */
#include "game/world/EventPayloads.h"

#include "game/world/OnlineDevice.h"

#include <cstring>

// The argument is the answer used when there is no online manager, so an offline device sends as
// slot 0.
int16_t localEventSender() { return processLocalOnlineIndex(0); }

// Needs at least six writable bytes. Bytes 6 and 7 stay untouched because some layouts start their
// own data there, such as byNetworkId in PickableEvent and playerOrder in NextGameParamsEvent.
void initEventHeader(void* payload) {
    const int16_t sender = localEventSender();
    auto* bytes = static_cast<uint8_t*>(payload);
    std::memcpy(bytes, &sender, sizeof(sender));
    std::memset(bytes + 2, 0xFF, 4);
}

// For local slot 2 the bytes are 02 00 FF FF FF FF 00 00, which a little-endian machine reads as
// 0x0000FFFFFFFF0002. The last two come from the zeroed array, since initEventHeader does not
// write them.
uint64_t makeEventHeader() {
    uint8_t bytes[8] = {};
    initEventHeader(bytes);
    uint64_t header = 0;
    std::memcpy(&header, bytes, sizeof(header));
    return header;
}

namespace {
// T's member initialisers supply the values of whatever a make function leaves out, such as the
// costume in PlayerConnection or the value field in SpawnGlitchEvent.
template <class T>
T withHeader() {
    T event;
    initEventHeader(&event);
    return event;
}
} // namespace

PlayerConnection PlayerConnection::make(uint16_t slot, const char* alias, uint64_t playerValue) {
    auto e = withHeader<PlayerConnection>();
    e.slot = slot;
    // strncpy zero-fills the rest after a short alias but writes no terminator when the alias has
    // 127 characters or more, so the next line forces one. A 130-character alias keeps its first
    // 126; a null one leaves the array zeroed.
    if (alias) std::strncpy(e.alias, alias, kAliasBytes);
    e.alias[kAliasBytes - 1] = 0;
    e.playerValue = playerValue;
    return e;
}

PlayerDisconnection PlayerDisconnection::make(uint16_t slot, int64_t deathTime) {
    auto e = withHeader<PlayerDisconnection>();
    e.slot = slot;
    e.deathTime = deathTime;
    return e;
}

CheatChangeSpeedEvent CheatChangeSpeedEvent::make(float timeScale) {
    auto e = withHeader<CheatChangeSpeedEvent>();
    e.timeScale = timeScale;
    return e;
}

SynchroTime SynchroTime::make(int64_t hostClock) {
    auto e = withHeader<SynchroTime>();
    e.hostClock = hostClock;
    return e;
}

Ping Ping::make(int64_t time) {
    auto e = withHeader<Ping>();
    e.time = time;
    return e;
}

AliveEvent AliveEvent::make(uint16_t slot, int64_t time) {
    auto e = withHeader<AliveEvent>();
    e.slot = slot;
    e.time = time;
    return e;
}

ApplicationStatusEvent ApplicationStatusEvent::make(uint16_t slot, int64_t gameClock, uint32_t status) {
    auto e = withHeader<ApplicationStatusEvent>();
    e.slot = slot;
    e.gameClock = gameClock;
    e.status = status;
    return e;
}

FPSEvent FPSEvent::make(uint16_t slot, int64_t gameClock, float average, float lowest, float highest) {
    auto e = withHeader<FPSEvent>();
    e.slot = slot;
    e.gameClock = gameClock;
    e.average = average;
    e.lowest = lowest;
    e.highest = highest;
    return e;
}

QuitGameEvent QuitGameEvent::make(uint16_t slot, int64_t deathTime) {
    auto e = withHeader<QuitGameEvent>();
    e.slot = slot;
    e.deathTime = deathTime;
    return e;
}

PauseEvent PauseEvent::make(uint16_t slot, int64_t gameClock, uint8_t uiState, int32_t argument) {
    auto e = withHeader<PauseEvent>();
    e.slot = slot;
    e.gameClock = gameClock;
    e.uiState = uiState;
    e.argument = argument;
    return e;
}

ReadingRulesEvent ReadingRulesEvent::make(uint16_t slot, int64_t gameClock, uint8_t reading) {
    auto e = withHeader<ReadingRulesEvent>();
    e.slot = slot;
    e.gameClock = gameClock;
    e.reading = reading;
    return e;
}

PlayerReadyEvent PlayerReadyEvent::make(uint16_t slot, int64_t gameClock, uint16_t ready) {
    auto e = withHeader<PlayerReadyEvent>();
    e.slot = slot;
    e.gameClock = gameClock;
    e.ready = ready;
    return e;
}

GameSetupPopupEvent GameSetupPopupEvent::make(int64_t gameClock, uint8_t popup) {
    auto e = withHeader<GameSetupPopupEvent>();
    e.gameClock = gameClock;
    e.popup = popup;
    return e;
}

ArenaMatchmakingOverEvent ArenaMatchmakingOverEvent::make(int64_t gameClock, const GameSetupEvent& setup) {
    auto e = withHeader<ArenaMatchmakingOverEvent>();
    e.gameClock = gameClock;
    // The setup is copied whole, including the header it already carries; the fresh stamp goes to
    // the outer event alone.
    e.setup = setup;
    return e;
}

EndGameEvent EndGameEvent::make(int32_t endKind, int32_t timeLeft, int16_t slot) {
    auto e = withHeader<EndGameEvent>();
    e.endKind = endKind;
    e.timeLeft = timeLeft;
    // Stored in the separate field at byte 16, so field4 keeps the 0xFFFF of the stamp.
    e.slot = slot;
    return e;
}

PlayerDeathEvent PlayerDeathEvent::make(int32_t victim, int32_t killer, int32_t cause, int64_t gameClock) {
    auto e = withHeader<PlayerDeathEvent>();
    e.victim = victim;
    e.killer = killer;
    e.cause = cause;
    e.gameClock = gameClock;
    return e;
}

GulperPushedEvent GulperPushedEvent::make(int64_t moment, int32_t pushed, int32_t other, float directionX,
                                          float directionY, float factor) {
    auto e = withHeader<GulperPushedEvent>();
    e.moment = moment;
    e.pushed = pushed;
    e.other = other;
    e.directionX = directionX;
    e.directionY = directionY;
    e.factor = factor;
    return e;
}

PickableEvent PickableEvent::make(bool byNetworkId, int32_t eater, int32_t pickup, int32_t column, int32_t row) {
    auto e = withHeader<PickableEvent>();
    e.byNetworkId = byNetworkId ? 1 : 0;
    e.eater = eater;
    e.pickup = pickup;
    e.column = column;
    e.row = row;
    return e;
}

NextGameParamsEvent NextGameParamsEvent::make(const uint16_t playerOrder[4], int32_t seed, int16_t playerCount,
                                              int16_t levelIndex, bool newSetup, uint16_t skinVariant0,
                                              uint16_t skinVariant1) {
    auto e = withHeader<NextGameParamsEvent>();
    // The array parameter is really a pointer, so the length comes from the member: four uint16_t,
    // 8 bytes. The caller must pass four readable entries even when playerCount is smaller.
    std::memcpy(e.playerOrder, playerOrder, sizeof(e.playerOrder));
    e.seed = seed;
    e.playerCount = playerCount;
    e.levelIndex = levelIndex;
    e.newSetup = newSetup ? 1 : 0;
    e.skinVariant[0] = skinVariant0;
    e.skinVariant[1] = skinVariant1;
    return e;
}

SpawnGulpDotsEvent SpawnGulpDotsEvent::make(int32_t firstGuid, int32_t count) {
    auto e = withHeader<SpawnGulpDotsEvent>();
    e.firstGuid = firstGuid;
    e.count = count;
    return e;
}

SpawnGlitchEvent SpawnGlitchEvent::make(int32_t guid) {
    auto e = withHeader<SpawnGlitchEvent>();
    e.guid = guid;
    return e;
}

RespawnGhostEvent RespawnGhostEvent::make(float x, float y, int32_t guid) {
    auto e = withHeader<RespawnGhostEvent>();
    e.x = x;
    e.y = y;
    e.guid = guid;
    return e;
}

MissileExplosionEvent MissileExplosionEvent::make(int32_t missileValue, int32_t missile, const int32_t reserved[4],
                                                  float x, float y, int32_t argument) {
    auto e = withHeader<MissileExplosionEvent>();
    e.missileValue = missileValue;
    e.missile = missile;
    // Copies 16 bytes by the member's size, so the caller must pass four ids and not null.
    std::memcpy(e.reserved, reserved, sizeof(e.reserved));
    e.x = x;
    e.y = y;
    e.argument = argument;
    return e;
}

FruitSpawnEvent FruitSpawnEvent::make(int32_t choice, int32_t guid, float x, float y) {
    auto e = withHeader<FruitSpawnEvent>();
    e.choice = choice;
    e.guid = guid;
    e.x = x;
    e.y = y;
    return e;
}

// Character state.

CharacterStateEvent CharacterStateEvent::make() {
    CharacterStateEvent e;
    initEventHeader(&e);
    // Falls back to -1 where the header falls back to 0: offline, value becomes 0xFFFF while the
    // sender slot reads 0.
    e.value = static_cast<uint16_t>(processLocalOnlineIndex(-1));
    return e;
}

// The comparisons are exact, so only unit axis vectors get a code. (0.999, 0) and a diagonal both
// become 0, which decodes to the zero vector.
uint8_t CharacterStateEvent::encodeDirection(const Kesto::Vector2& d) {
    if (d.x == 1.0f && d.y == 0.0f) return 1;
    if (d.x == 0.0f && d.y == 1.0f) return 2;
    if (d.x == -1.0f && d.y == 0.0f) return 3;
    if (d.x == 0.0f && d.y == -1.0f) return 4;
    return 0;
}

// Inverse of encodeDirection for codes 1 to 4; for example (0, -1) travels as 4 and comes back
// unchanged. A byte outside that range gives no direction.
Kesto::Vector2 CharacterStateEvent::decodeDirection(uint8_t code) {
    switch (code) {
    case 1: return {1.0f, 0.0f};
    case 2: return {0.0f, 1.0f};
    case 3: return {-1.0f, 0.0f};
    case 4: return {0.0f, -1.0f};
    default: return {0.0f, 0.0f};
    }
}

namespace {
// The whole part of v, clamped to [0, max]; NaN is 0.
uint32_t wholePart(float v, uint32_t max) {
    // Written as a negated test so that NaN, for which every ordered comparison is false, takes
    // this exit together with zero and negatives.
    if (!(v > 0.0f)) return 0;
    // Must precede the cast, because converting a float that does not fit the integer type is
    // undefined behaviour.
    if (v >= static_cast<float>(max)) return max;
    return static_cast<uint32_t>(v);
}
} // namespace

// The fraction is dropped: 3.9 is stored as 3, and 70000 as 65535.
void CharacterStateEvent::setSpeed(float s) { speed = static_cast<uint16_t>(wholePart(s, 0xFFFF)); }

// 8.8 fixed point: a push weaker than 1 keeps its fraction (rounded to 1/256), up to 255 + 255/256.
void CharacterStateEvent::setBumpValue(float v) {
    if (!(v > 0.0f)) {
        bumpValue = 0;
        return;
    }
    // Adding one half before truncation rounds to the nearest step: 1.5 gives 384.5 and is stored
    // as 384, while 0.001 gives 0.756 and is stored as 0. A push of 300 would scale past 16 bits,
    // so it is capped before the cast.
    const float scaled = v * 256.0f + 0.5f;
    bumpValue = scaled >= 65535.0f ? uint16_t(0xFFFF) : static_cast<uint16_t>(scaled);
}
