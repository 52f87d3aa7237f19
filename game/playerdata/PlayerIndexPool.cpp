/*
 * Deals player indices to the four slots at a match start. The count fills an ordered pool, which
 * a battle shuffles and then draws from the front, slot by slot. shuffle() works on what the pool
 * still holds, so rebuild() or setCount() has to refill it before another full deal.
 */
#include "game/playerdata/PlayerIndexPool.h"

#include "engine/core/log/Log.h"

#include <utility>

PlayerIndexPool::PlayerIndexPool() { rebuild(); }

bool PlayerIndexPool::setCount(int32_t count, const char* source) {
    if (count < 0 || count > kMaxCount) {
        Kesto::printText("[data] %s: player count %d is not one of 0 to %d; refused\n", source && *source ? source : "player index pool",
                         count, kMaxCount);
        return false;
    }
    m_count = count;
    rebuild();
    return true;
}

void PlayerIndexPool::rebuild() {
    m_pool.clear();
    for (int32_t i = 0; i < m_count; ++i) m_pool.push_back(static_cast<int16_t>(i));
    m_slotIndices.clear();
    for (int32_t slot = 0; slot < kSlotCount; ++slot) m_slotIndices.push_back(static_cast<int16_t>(slot));
}

void PlayerIndexPool::shuffle(const std::array<bool, kSlotCount>& slotsTakingPart) {
    if (mode != kModeBattle) {
        rebuild();
        return;
    }
    // Fisher-Yates: each position takes a uniformly drawn position from itself to the end.
    for (size_t i = 0; i + 1 < m_pool.size(); ++i) {
        std::uniform_int_distribution<size_t> draw(i, m_pool.size() - 1);
        std::swap(m_pool[i], m_pool[draw(m_engine)]);
    }
    m_slotIndices.assign(kSlotCount, -1);
    // With the pool at 2, 0, 3, 1 and slots 0 and 2 taking part, the slot indices become 2, -1, 0,
    // -1 and the pool keeps 3, 1.
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        if (!slotsTakingPart[slot] || m_pool.empty()) continue;
        m_slotIndices[slot] = m_pool.front();
        m_pool.erase(m_pool.begin());
    }
}
