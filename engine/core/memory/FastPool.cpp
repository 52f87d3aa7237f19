/*
 * Hands out fixed-size nodes from a singly linked free list whose links are stored inside the free
 * nodes themselves. When the list is empty, grow() takes one large block, remembers it in a
 * BlockList and threads its nodes onto the list. Freed nodes go back to the head of the list, and
 * blocks are released when the pool is destroyed, so no node may be used after that. The
 * thread-safe variant guards the list and the block records with separate locks.
 */
#include "engine/core/memory/FastPool.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <mutex>

namespace Kesto {

BlockList::~BlockList() { freeAll(); }

void BlockList::push(void* block) {
    // Capacity runs 4, 8, 16 and so on, so the fifth push moves four pointers into an array of
    // eight.
    if (m_count == m_capacity) {
        const uint64_t capacity = m_capacity ? m_capacity * 2 : 4;
        void** items = static_cast<void**>(memAlloc(capacity * sizeof(void*), __FILE__, __LINE__));
        KESTO_ASSERT(items, "FastPool: out of memory for the block list");
        for (uint64_t i = 0; i < m_count; ++i) items[i] = m_items[i];
        memFree(m_items, __FILE__, __LINE__);
        m_items = items;
        m_capacity = capacity;
    }
    m_items[m_count++] = block;
}

// Resetting the fields makes a second call harmless; the pools call this in their destructors and
// ~BlockList then calls it again.
void BlockList::freeAll() {
    for (uint64_t i = 0; i < m_count; ++i) memFree(m_items[i], __FILE__, __LINE__);
    memFree(m_items, __FILE__, __LINE__);
    m_items = nullptr;
    m_count = m_capacity = 0;
}

// A free node must hold a pointer, hence at least 8 bytes; larger sizes round up to a multiple of
// 8, for example 20 becomes 24. ThreadSafeFastPool takes these two arguments in the opposite
// order.
FastPool::FastPool(uint64_t nodesPerBlock, uint64_t nodeSize)
    : m_nodesPerBlock(nodesPerBlock ? nodesPerBlock : 1), m_nodeSize(nodeSize <= 8 ? 8 : (nodeSize + 7) & ~uint64_t(7)) {}

FastPool::~FastPool() { m_blocks.freeAll(); }

void* FastPool::allocate() {
    if (!m_head) grow();
    void* node = m_head;
    m_head = *static_cast<void**>(node);
    --m_freeCount;
    return node;
}

void FastPool::free(void* node) {
    if (!node) return;
    *static_cast<void**>(node) = m_head;
    m_head = node;
    ++m_freeCount;
}

void FastPool::grow() {
    char* block = static_cast<char*>(memAlloc(m_nodesPerBlock * m_nodeSize, __FILE__, __LINE__));
    KESTO_ASSERT(block, "FastPool: out of memory for a block of %llu bytes",
                 static_cast<unsigned long long>(m_nodesPerBlock * m_nodeSize));
    // A block is added only when the list is empty; otherwise the new one goes straight back.
    if (m_head) {
        memFree(block, __FILE__, __LINE__);
        return;
    }
    m_blocks.push(block);
    // The low 31 bits count blocks and the top bit is carried over unchanged.
    m_blockCounter = (m_blockCounter & 0x80000000u) | ((m_blockCounter + 1) & 0x7FFFFFFFu);
    for (uint64_t i = 0; i < m_nodesPerBlock; ++i) {
        void* node = block + i * m_nodeSize;
        *static_cast<void**>(node) = m_head;
        m_head = node;
    }
    m_freeCount += m_nodesPerBlock;
}

ThreadSafeFastPool::ThreadSafeFastPool(uint64_t nodeSize, uint64_t nodesPerBlock)
    : m_nodesPerBlock(nodesPerBlock ? nodesPerBlock : 1), m_nodeSize(nodeSize <= 8 ? 8 : (nodeSize + 7) & ~uint64_t(7)) {}

ThreadSafeFastPool::~ThreadSafeFastPool() { m_blocks.freeAll(); }

void* ThreadSafeFastPool::allocate() {
    // Another thread can take the new nodes between grow() and the second lock, so the attempt
    // repeats until a node is obtained.
    for (;;) {
        m_freeLock.lock();
        const bool empty = m_head == nullptr;
        m_freeLock.unlock();
        if (empty) grow();
        m_freeLock.lock();
        void* node = m_head;
        if (node) {
            m_head = *static_cast<void**>(node);
            --m_freeCount;
        }
        m_freeLock.unlock();
        if (node) return node;
    }
}

void ThreadSafeFastPool::free(void* node) {
    if (!node) return;
    std::lock_guard<CountingLock> lock(m_freeLock);
    *static_cast<void**>(node) = m_head;
    m_head = node;
    ++m_freeCount;
}

void ThreadSafeFastPool::grow() {
    char* block = static_cast<char*>(memAlloc(m_nodesPerBlock * m_nodeSize, __FILE__, __LINE__));
    KESTO_ASSERT(block, "ThreadSafeFastPool: out of memory for a block of %llu bytes",
                 static_cast<unsigned long long>(m_nodesPerBlock * m_nodeSize));
    // Lock order is m_blocksLock, then m_freeLock. If nodes turned up while this thread was
    // allocating, its block is given back.
    m_blocksLock.lock();
    m_freeLock.lock();
    const bool refilled = m_head != nullptr;
    m_freeLock.unlock();
    if (refilled) {
        m_blocksLock.unlock();
        memFree(block, __FILE__, __LINE__);
        return;
    }
    m_blocks.push(block);
    m_blockCounter = (m_blockCounter & 0x80000000u) | ((m_blockCounter + 1) & 0x7FFFFFFFu);
    m_blocksLock.unlock();
    // free() takes m_freeLock for each node, so that lock must not be held here.
    for (uint64_t i = 0; i < m_nodesPerBlock; ++i) free(block + i * m_nodeSize);
}

uint64_t ThreadSafeFastPool::getFreeCount() {
    std::lock_guard<CountingLock> lock(m_freeLock);
    return m_freeCount;
}

uint32_t ThreadSafeFastPool::getBlockCount() {
    std::lock_guard<CountingLock> lock(m_blocksLock);
    return m_blockCounter & 0x7FFFFFFFu;
}

} // namespace Kesto
