/*
 * Checks how draw call storage grows, resets and is shared between threads. A pool hands out slots
 * whose parts live in five chunked arrays; a reset keeps the chunks, so the same addresses come
 * back in the same order. The dynamic variant puts its reset off from the marking to the next
 * allocation, and the database gives each calling thread a pool of that kind and marks them
 * together. Static constant buffers come from a separate pool with one buffer per allocation.
 */
#include <gtest/gtest.h>

#include <bit>
#include <thread>
#include <vector>

#include "engine/renderer/DrawCallPool.h"
#include "engine/renderer/DrawDatabase.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using Pool = DrawDatabase::DrawCallPool;
using Chunks = Pool::ChunkCounts;

namespace {

TEST(DrawCallPool, ChunksOpenPerArray) {
    Pool pool;
    EXPECT_EQ(pool.count(), 0u);
    EXPECT_EQ(pool.chunkCounts(), (Chunks{0, 0, 0, 0, 0}));
    struct Step {
        uint32_t count;
        Chunks chunks;
    };
    // Four arrays take 64 entries a chunk and the second takes 1024, so entry 65 opens a chunk in
    // four of them and entry 1025 in all five: 1025 / 64 rounds up to 17, 1025 / 1024 to 2.
    const Step steps[] = {
        {1, {1, 1, 1, 1, 1}},
        {64, {1, 1, 1, 1, 1}},
        {65, {2, 1, 2, 2, 2}},
        {1024, {16, 1, 16, 16, 16}},
        {1025, {17, 2, 17, 17, 17}},
    };
    for (const Step& step : steps) {
        while (pool.count() < step.count) pool.allocate(uint8_t(pool.count()));
        EXPECT_EQ(pool.chunkCounts(), step.chunks) << step.count;
    }
    EXPECT_EQ(pool.row(1024), uint8_t(1024 & 0xFF));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&pool.drawCall(64)) % 8, 0u);
}

TEST(DrawCallPool, NewEntryIsUnbounded) {
    Pool pool;
    const DrawCallSlot slot = pool.allocate(3);
    // The extent is finite, 1.6 * 2^124 or about 3.4e37, so the width max - min of such a box,
    // about 6.8e37, still fits in a float.
    EXPECT_EQ(std::bit_cast<uint32_t>(kUnboundedExtent), 0x7dccccccu);
    EXPECT_EQ(*slot.key, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slot.box->min[i], -kUnboundedExtent);
        EXPECT_EQ(slot.box->max[i], kUnboundedExtent);
        EXPECT_EQ(slot.sphere->center[i], 0.0f);
    }
    EXPECT_EQ(slot.sphere->radius, kUnboundedExtent);
    EXPECT_EQ(slot.drawCall->instanceCount, 1);
    EXPECT_EQ(pool.row(0), 3);
    EXPECT_EQ(slot.drawCall, &pool.drawCall(0));
}

TEST(DrawCallPool, ResetReusesTheSameChunksAndAddresses) {
    Pool pool;
    std::vector<DrawCallSlot> before;
    // 130 entries reach into a third chunk of the 64-entry arrays, so the address comparison below
    // crosses two chunk borders.
    for (int i = 0; i < 130; ++i) before.push_back(pool.allocate(0));
    // A heap block is freed when the pool destroys the draw call (the leak checker watches).
    ASSERT_TRUE(before[5].drawCall->allocateBindings(0, 0, 3, 0, 0));
    const Chunks chunks = pool.chunkCounts();
    pool.reset();
    EXPECT_EQ(pool.count(), 0u);
    EXPECT_EQ(pool.chunkCounts(), chunks);
    for (int i = 0; i < 130; ++i) {
        const DrawCallSlot slot = pool.allocate(1);
        ASSERT_EQ(slot.drawCall, before[size_t(i)].drawCall) << i;
        ASSERT_EQ(slot.key, before[size_t(i)].key);
        ASSERT_EQ(slot.box, before[size_t(i)].box);
        ASSERT_EQ(slot.sphere, before[size_t(i)].sphere);
        EXPECT_EQ(slot.drawCall->bindings, nullptr);
    }
    EXPECT_EQ(pool.chunkCounts(), chunks);
}

TEST(DrawCallPool, DynamicPoolResetsOnItsFirstAllocationAfterMarking) {
    DrawDatabase::DynamicDrawCallPool pool;
    DrawCallSlot first = pool.allocate(0);
    pool.allocate(0);
    pool.allocate(0);
    EXPECT_EQ(pool.count(), 3u);
    pool.markForReset();
    EXPECT_EQ(pool.count(), 0u);
    // The previous frame's draw calls stay valid until then.
    EXPECT_EQ(first.drawCall->instanceCount, 1);
    // This allocation does the reset first, so it returns slot 0 again and the count becomes 1,
    // not 4.
    EXPECT_EQ(pool.allocate(0).drawCall, first.drawCall);
    EXPECT_EQ(pool.count(), 1u);
}

TEST(DrawDatabase, MarkDynamicPoolsForResetReachesEveryThreadInUse) {
    DrawDatabase database;
    DrawDatabase::DynamicDrawCallPool* mine = database.getThreadPool();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(database.getThreadPool(), mine);
    DrawDatabase::DynamicDrawCallPool* other = nullptr;
    // The join makes the write to other visible to this thread, and the pool outlives the thread
    // that asked for it because the database holds it.
    std::thread([&] {
        other = database.getThreadPool();
        other->allocate(0);
    }).join();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, mine);
    mine->allocate(0);
    mine->allocate(0);
    EXPECT_EQ(database.threadPools().count(), 2u);
    database.markDynamicPoolsForReset();
    EXPECT_EQ(mine->count(), 0u);
    EXPECT_EQ(other->count(), 0u);
    mine->allocate(0);
    EXPECT_EQ(mine->count(), 1u);
}

TEST(CBufferPool, StaticPoolOwnsOneBufferPerAllocation) {
    DrawDatabase::StaticCBufferPool pool;
    pool.clear(); // empty: nothing happens
    EXPECT_EQ(pool.bufferCount(), 0u);
    const BufferSlice a = pool.allocate(64);
    const BufferSlice b = pool.allocate(256);
    ASSERT_NE(a.buffer, nullptr);
    ASSERT_NE(b.buffer, nullptr);
    EXPECT_NE(a.buffer, b.buffer);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(a.byteSize(), 64u);
    EXPECT_EQ(b.byteSize(), 256u);
    EXPECT_EQ(pool.bufferCount(), 2u);
    pool.clear();
    EXPECT_EQ(pool.bufferCount(), 0u);
    pool.allocate(16); // destroyed with the pool
}

} // namespace
