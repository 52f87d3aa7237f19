#pragma once
// Pools of fixed-size nodes that grow by blocks and return memory only when destroyed.
// FastPool is used under its owner's lock; ThreadSafeFastPool may be used from any thread.

#include "engine/core/threads/Sync.h"

#include <cstddef>
#include <cstdint>

namespace Kesto {

// A growable array of block pointers on the C heap (first 4 entries, then doubling).
class BlockList {
public:
    ~BlockList();
    void push(void* block);
    uint64_t count() const { return m_count; }
    void* at(uint64_t i) const { return m_items[i]; }
    void freeAll();

private:
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    void** m_items = nullptr;
};

class FastPool {
public:
    FastPool(uint64_t nodesPerBlock, uint64_t nodeSize);
    ~FastPool();
    FastPool(const FastPool&) = delete;
    FastPool& operator=(const FastPool&) = delete;

    void* allocate();
    void free(void* node);
    void grow();

    uint64_t getFreeCount() const { return m_freeCount; }
    uint32_t getBlockCount() const { return m_blockCounter & 0x7FFFFFFFu; }
    uint64_t getNodeSize() const { return m_nodeSize; }

private:
    uint64_t m_nodesPerBlock;
    uint64_t m_nodeSize;
    void* m_head = nullptr;
    uint64_t m_freeCount = 0;
    BlockList m_blocks;
    uint32_t m_blockCounter = 0;
};

class ThreadSafeFastPool {
public:
    ThreadSafeFastPool(uint64_t nodeSize, uint64_t nodesPerBlock);
    ~ThreadSafeFastPool();
    ThreadSafeFastPool(const ThreadSafeFastPool&) = delete;
    ThreadSafeFastPool& operator=(const ThreadSafeFastPool&) = delete;

    void* allocate();
    void free(void* node);
    void grow();

    uint64_t getNodeSize() const { return m_nodeSize; }
    uint64_t getFreeCount();
    uint32_t getBlockCount();

private:
    uint64_t m_nodesPerBlock;
    uint64_t m_nodeSize; // rounded up to a multiple of 8, at least 8
    void* m_head = nullptr;
    uint64_t m_freeCount = 0;
    CountingLock m_freeLock;
    BlockList m_blocks;
    uint32_t m_blockCounter = 0x80000000u;
    CountingLock m_blocksLock;
};

} // namespace Kesto
