#pragma once
// The state of a character as it travels between peers: the 56-byte payload of the character
// state event (little-endian, read and written in place).

#include "engine/core/math/Vector2.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kInvalidActorGuid = 0xFFFFFFFFu;

struct CharacterStateEvent {
    static constexpr uint32_t kSize = 56;
    static constexpr uint32_t kPostedSize = kSize;

    // State codes of the character's state component.
    enum StateCode : uint8_t { kBump = 0,
                               kStop = 1,
                               kMove = 2 };

    uint16_t senderSlot = 0;
    uint16_t targetSlot = 0xFFFF;
    // The sending device's slot again; 0xFFFF without an online manager.
    uint16_t value = 0xFFFF;
    uint16_t unused6 = 0;
    int64_t timeStamp = 0;
    uint32_t guid = kInvalidActorGuid;
    Kesto::Vector2 position;
    // Direction codes of the second and the first vector of the character's direction.
    uint8_t secondDirection = 0;
    uint8_t firstDirection = 0;
    uint16_t speed = 0;
    uint8_t stateCode = kMove;
    uint8_t unused33[3] = {};
    uint16_t bumpValue = 0;
    uint16_t unused38 = 0;
    Kesto::Vector2 bumpVector;
    int32_t bumpCounter = 0;
    uint32_t unused52 = 0;

    // A payload with its header written for this device (sender slot and the slot at 4).
    static CharacterStateEvent make();

    // Direction codes: 0 none, 1 (+1, 0), 2 (0, +1), 3 (-1, 0), 4 (0, -1); any other vector is 0.
    static uint8_t encodeDirection(const Kesto::Vector2& direction);
    static Kesto::Vector2 decodeDirection(uint8_t code);

    void setTimeStamp(int64_t time) { timeStamp = time; }
    int64_t getTimeStamp() const { return timeStamp; }
    void setGuid(uint32_t id) { guid = id; }
    uint32_t getGuid() const { return guid; }
    void setPosition(const Kesto::Vector2& p) { position = p; }
    Kesto::Vector2 getPosition() const { return position; }
    void setDirections(const Kesto::Vector2& first, const Kesto::Vector2& second) {
        firstDirection = encodeDirection(first);
        secondDirection = encodeDirection(second);
    }
    Kesto::Vector2 getFirstDirection() const { return decodeDirection(firstDirection); }
    Kesto::Vector2 getSecondDirection() const { return decodeDirection(secondDirection); }
    // The whole part of the speed (0 to 65535).
    void setSpeed(float s);
    float getSpeed() const { return static_cast<float>(speed); }
    void setStateCode(uint8_t code) { stateCode = code; }
    uint8_t getStateCode() const { return stateCode; }
    // Unsigned fixed point with 8 fraction bits: the whole part times 256, the fraction dropped
    // (whole parts beyond 0..255 are clamped).
    void setBumpValue(float v);
    float getBumpValue() const { return static_cast<float>(bumpValue) / 256.0f; }
    void setBumpVector(const Kesto::Vector2& v) { bumpVector = v; }
    Kesto::Vector2 getBumpVector() const { return bumpVector; }
    void setBumpCounter(int32_t c) { bumpCounter = c; }
    int32_t getBumpCounter() const { return bumpCounter; }
};

static_assert(sizeof(CharacterStateEvent) == CharacterStateEvent::kSize);
static_assert(offsetof(CharacterStateEvent, timeStamp) == 8);
static_assert(offsetof(CharacterStateEvent, guid) == 16);
static_assert(offsetof(CharacterStateEvent, position) == 20);
static_assert(offsetof(CharacterStateEvent, secondDirection) == 28);
static_assert(offsetof(CharacterStateEvent, firstDirection) == 29);
static_assert(offsetof(CharacterStateEvent, speed) == 30);
static_assert(offsetof(CharacterStateEvent, stateCode) == 32);
static_assert(offsetof(CharacterStateEvent, bumpValue) == 36);
static_assert(offsetof(CharacterStateEvent, bumpVector) == 40);
static_assert(offsetof(CharacterStateEvent, bumpCounter) == 48);
