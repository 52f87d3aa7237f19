#pragma once
// The session's player-index record: the game mode, the developer-keys switch, the indices dealt
// to the four player slots at a match start, the count of indices to deal and the protocol-version
// override of the developer panel. Not saved.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

class PlayerIndexPool {
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kMaxCount = 4;
    // Game modes.
    static constexpr int32_t kModeBattle = 0;
    static constexpr int32_t kModeLearn = 1;

    PlayerIndexPool();

    // Stores the count and rebuilds the lists. A count outside 0 to 4 (a damaged or hostile
    // setup) is refused and logged with the source; the pool is left unchanged. True when stored.
    bool setCount(int32_t count, const char* source = nullptr);
    // The pool becomes 0 .. count - 1 and the slot indices 0, 1, 2, 3.
    void rebuild();
    // Deals the indices of a match start. Outside the battle mode the lists are only rebuilt.
    // Otherwise the pool is shuffled and each slot taking part (in slot order) takes the pool's
    // first index, which leaves the pool; the other slots, and a slot finding the pool empty, get -1.
    void shuffle(const std::array<bool, kSlotCount>& slotsTakingPart);
    // Seeds the engine that shuffles (the standard library's default engine, default-seeded).
    void seedShuffle(uint32_t seed) { m_engine.seed(seed); }

    int32_t getCount() const { return m_count; }
    const std::vector<int16_t>& getSlotIndices() const { return m_slotIndices; }
    const std::vector<int16_t>& getPool() const { return m_pool; }
    // The received order of a match start takes the place of the dealt one.
    void setSlotIndices(const std::array<int16_t, kSlotCount>& indices) { m_slotIndices.assign(indices.begin(), indices.end()); }

    // 0 battle, 1 learn (the tutorial: not shuffled, not counted by the achievements).
    int32_t mode = kModeBattle;
    // When set, the application and the game engine react to their debug keys.
    uint8_t developerKeys = 0;
    // The protocol version forced by the developer panel, -1 for none.
    int32_t protocolVersionOverride = -1;

private:
    std::vector<int16_t> m_slotIndices;
    int32_t m_count = kMaxCount;
    std::vector<int16_t> m_pool;
    std::default_random_engine m_engine;
};
