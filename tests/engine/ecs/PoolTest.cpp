/*
 * Checks where component records are placed, how they are freed and how they are reused, first
 * through entities and the registry and then on a bare PoolBase. Adding a component takes the head
 * of the pool's free list, and a new chunk is opened when that list is empty; removing one puts
 * its slot back at the head, so reuse is last in, first out. The bitmap and stateOf have to agree
 * with that list. Many expectations rest on shared call counters, which the fixture clears before
 * a test and some tests clear again before the step they measure.
 */
#include "EcsTestTypes.h"

#include "engine/ecs/PoolBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EcsTest;

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { calls().clear(); }
    void TearDown() override {
        // Runs before the world member is destroyed, so the entity manager is still there to take
        // the entities back.
        for (Entity* e : heap) world.getEntityMgr().destroyEntity(e, false);
    }
    Entity* pooledEntity() { return world.createEntity(false); }
    Entity* heapEntity() {
        heap.push_back(world.getEntityMgr().createEmptyEntity(true, false));
        return heap.back();
    }
    // Dereferences without a check, so the type must have a pool at this point: getPool gives null
    // once the world has been cleared.
    PoolBase& pool(uint32_t typeId) { return *world.getComponentRegistry().getPool(typeId); }

    TestWorld world;
    // Entities made by heapEntity, in creation order. TearDown destroys whatever is listed, so a
    // test must not destroy one itself.
    std::vector<Entity*> heap;
};

TEST_F(PoolTest, FirstCreateGrowsOneChunkAndTakesSlotZero) {
    PoolBase& p = pool(Component<PosCpt>::GetTypeId());
    EXPECT_EQ(p.chunkCount(), 0u);
    ComponentBase* c = world.getComponentRegistry().create(Component<PosCpt>::GetTypeId(), pooledEntity(), nullptr);
    ASSERT_NE(c, nullptr);
    // The cast goes through PosCpt because a component's base part need not sit at the start of
    // its record, as LaserCpt shows further down.
    EXPECT_EQ(static_cast<void*>(static_cast<PosCpt*>(c)), p.chunk(0));
    EXPECT_EQ(p.freeCount(), 63u);
    ASSERT_EQ(p.bitmap().size(), 9u);
    // Nine bytes of bitmap go with a 64-slot chunk; the lowest bit of the first byte marks slot 0
    // as live.
    EXPECT_EQ(p.bitmap()[0], 1u);
    world.getComponentRegistry().destroy(c);
}

TEST_F(PoolTest, SixtyFifthLiveComponentOpensSecondChunk) {
    PoolBase& p = pool(Component<PosCpt>::GetTypeId());
    std::vector<Entity*> entities;
    for (int i = 0; i < 65; ++i) {
        entities.push_back(pooledEntity());
        ASSERT_NE(entities.back()->addComponent<PosCpt>(), nullptr);
        // With i = 63 the first chunk is exactly full and no second one exists yet; i = 64 is the
        // 65th component and opens it.
        EXPECT_EQ(p.chunkCount(), i < 64 ? 1u : 2u) << i;
    }
    EXPECT_EQ(p.bitmap().size(), 18u);
    EXPECT_EQ(p.freeCount(), 63u);
    // Slots of a fresh chunk are handed out in address order.
    EXPECT_EQ(static_cast<void*>(entities[1]->getComponent<PosCpt>()),
              static_cast<char*>(p.chunk(0)) + sizeof(PosCpt));
    EXPECT_EQ(static_cast<void*>(entities[64]->getComponent<PosCpt>()), p.chunk(1));
}

TEST_F(PoolTest, DestroyThenCreateReusesTheAddress) {
    Entity* a = pooledEntity();
    Entity* b = pooledEntity();
    a->addComponent<PosCpt>();
    void* slot = b->addComponent<PosCpt>();
    b->removeComponent<PosCpt>();
    EXPECT_EQ(pool(Component<PosCpt>::GetTypeId()).freeHead(), slot);
    EXPECT_EQ(static_cast<void*>(a->addComponent<VelCpt>()) != slot, true);
    EXPECT_EQ(static_cast<void*>(b->addComponent<PosCpt>()), slot);
}

TEST_F(PoolTest, ManyChunksLocateEveryRecordAndReuseLastInFirstOut) {
    const uint32_t id = Component<PosCpt>::GetTypeId();
    PoolBase& p = pool(id);
    std::vector<Entity*> entities;
    // 2565 components: 40 full chunks and a 41st with 5 live slots and 59 free ones.
    const int count = 64 * 40 + 5;
    for (int i = 0; i < count; ++i) {
        entities.push_back(pooledEntity());
        entities.back()->addComponent<PosCpt>(nullptr, false);
    }
    ASSERT_EQ(p.chunkCount(), 41u);
    ASSERT_EQ(p.bitmap().size(), 41u * 9u);
    for (int i = 0; i < count; ++i) {
        PosCpt* c = entities[i]->getComponent<PosCpt>();
        // Slot i % 64 of chunk i / 64, and live.
        ASSERT_EQ(static_cast<void*>(c), static_cast<char*>(p.chunk(i / 64)) + (i % 64) * sizeof(PosCpt)) << i;
        ASSERT_EQ(p.stateOf(c), PoolBase::SlotState::Live) << i;
    }
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = (i * 37) % count; // every index once (37 and count are coprime)
    void* last = nullptr;
    for (int i : order) {
        // Read before the removal, because afterwards the entity no longer leads to the address.
        // After the loop it holds the slot freed last.
        last = entities[i]->getComponent<PosCpt>();
        entities[i]->removeComponent<PosCpt>(false);
        ASSERT_EQ(p.stateOf(last), PoolBase::SlotState::Free) << i;
    }
    EXPECT_EQ(p.freeCount(), 41u * 64u);
    for (uint8_t byte : p.bitmap()) EXPECT_EQ(byte, 0u);
    EXPECT_EQ(static_cast<void*>(entities[0]->addComponent<PosCpt>()), last);
    // Addresses next to the records are not the pool's.
    int outside = 0;
    EXPECT_EQ(p.stateOf(&outside), PoolBase::SlotState::Outside);
}

TEST_F(PoolTest, ClearDestroysInSlotOrderAndFreesEverySlot) {
    const uint32_t id = Component<PosCpt>::GetTypeId();
    PoolBase& p = pool(id);
    std::vector<Entity*> entities;
    // 71 components fill chunk 0 and slots 0 to 6 of chunk 1; index 70 is chunk 1, slot 6.
    for (int i = 0; i < 71; ++i) {
        entities.push_back(pooledEntity());
        entities.back()->addComponent<PosCpt>()->value = i;
    }
    // Keep slots 3 and 70 live.
    for (int i = 0; i < 71; ++i) {
        if (i != 3 && i != 70) entities[i]->removeComponent<PosCpt>(false);
    }
    calls().clear();
    void* slot70 = entities[70]->getComponent<PosCpt>();
    world.getComponentRegistry().getRecord(id)->clear(&p);
    EXPECT_EQ(calls().destroyed, 2);
    // Slot 3 is freed first and slot 70 after it, so 70 ends up at the head of the list. A clear
    // walking the other way would leave slot 3 there.
    EXPECT_EQ(p.freeHead(), slot70);
    EXPECT_EQ(p.freeCount(), 128u);
    for (uint8_t byte : p.bitmap()) EXPECT_EQ(byte, 0u);
    // A second clear finds nothing to do.
    world.getComponentRegistry().getRecord(id)->clear(&p);
    EXPECT_EQ(calls().destroyed, 2);
    EXPECT_EQ(p.freeCount(), 128u);
    // The entities still list the cleared components; the world's teardown drops the records
    // without touching them.
}

TEST_F(PoolTest, ClearOnAPoolThatNeverGrewChangesNothing) {
    const uint32_t id = Component<VelCpt>::GetTypeId();
    world.getComponentRegistry().getRecord(id)->clear(&pool(id));
    EXPECT_EQ(pool(id).chunkCount(), 0u);
    EXPECT_EQ(pool(id).freeCount(), 0u);
}

TEST_F(PoolTest, OutOfContextComponentsLiveOnTheHeap) {
    const uint32_t id = Component<PosCpt>::GetTypeId();
    // One pooled component makes the pool open a chunk first, so the comparisons below are made on
    // a pool in use, with 63 free slots and one live.
    pooledEntity()->addComponent<PosCpt>();
    const uint64_t freeBefore = pool(id).freeCount();
    const std::vector<uint8_t> bitmapBefore = pool(id).bitmap();
    Entity* e = heapEntity();
    PosCpt* c = e->addComponent<PosCpt>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool(id).stateOf(c), PoolBase::SlotState::Outside);
    EXPECT_EQ(pool(id).freeCount(), freeBefore);
    EXPECT_EQ(pool(id).bitmap(), bitmapBefore);
    calls().clear();
    world.getComponentRegistry().getRecord(id)->clear(&pool(id));
    EXPECT_EQ(calls().destroyed, 1); // the pooled one only
    // Clear works through the pool's slots, so the heap component survives it and has to be
    // removed on its own.
    EXPECT_EQ(e->getComponent<PosCpt>(), c);
    e->removeComponent<PosCpt>(false); // freed on the heap (the sanitizer checks it)
    EXPECT_EQ(calls().destroyed, 2);
}

TEST_F(PoolTest, TwoBaseComponentIsCreatedAndDestroyedThroughItsComponentPart) {
    const uint32_t id = Component<LaserCpt>::GetTypeId();
    PoolBase& p = pool(id);
    Entity* e = pooledEntity();
    ComponentBase* part = e->addComponent(id, nullptr, false);
    ASSERT_NE(part, nullptr);
    // The downcast shifts the pointer from the component part back to the start of the record;
    // comparing part itself with the slot address would fail.
    LaserCpt* laser = static_cast<LaserCpt*>(part);
    EXPECT_NE(static_cast<void*>(part), static_cast<void*>(laser));
    EXPECT_EQ(static_cast<void*>(laser), p.chunk(0));
    EXPECT_EQ(laser->payload[2], 3.0);
    e->removeComponent(id, false);
    // Removal starts from the component part, yet the record's start must go on the free list.
    // With the part's address there, the next create would build at a wrong offset.
    EXPECT_EQ(p.freeHead(), static_cast<void*>(laser));
    EXPECT_EQ(p.freeCount(), 64u);
    EXPECT_EQ(static_cast<void*>(static_cast<LaserCpt*>(e->addComponent(id, nullptr, false))), static_cast<void*>(laser));
}

TEST_F(PoolTest, ComponentDestroyedTwiceIsReportedNotDestroyedAgain) {
    Entity* e = pooledEntity();
    PosCpt* c = e->addComponent<PosCpt>();
    const uint32_t id = Component<PosCpt>::GetTypeId();
    // Passing the type id along means the second call need not read the dead component to find its
    // type.
    world.getComponentRegistry().destroy(id, c);
    EXPECT_EQ(calls().destroyed, 1);
    const uint64_t freeCount = pool(Component<PosCpt>::GetTypeId()).freeCount();
    testing::internal::CaptureStdout();
    world.getComponentRegistry().destroy(id, c);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("destroyed twice"), std::string::npos);
    EXPECT_EQ(calls().destroyed, 1);
    // Giving the slot back a second time would list it twice, and two later components could then
    // share one address.
    EXPECT_EQ(pool(Component<PosCpt>::GetTypeId()).freeCount(), freeCount);
}

TEST_F(PoolTest, HeapComponentDestroyedTwiceIsReportedNotReadAgain) {
    const uint32_t id = Component<PosCpt>::GetTypeId();
    ComponentBase* c = world.getComponentRegistry().create(id, heapEntity(), nullptr);
    ASSERT_NE(c, nullptr);
    // The bitmap has no bit for a heap component, so the pool's slot state cannot tell that it is
    // already gone.
    EXPECT_EQ(pool(id).stateOf(c), PoolBase::SlotState::Outside);
    world.getComponentRegistry().destroy(id, c);
    EXPECT_EQ(calls().destroyed, 1);
    testing::internal::CaptureStdout();
    world.getComponentRegistry().destroy(id, c); // the sanitizer checks that nothing is read
    EXPECT_NE(testing::internal::GetCapturedStdout().find("destroyed twice"), std::string::npos);
    EXPECT_EQ(calls().destroyed, 1);
}

// Records given back in any order come back last given first, each taken with its own flat index,
// whether a chunk holds a power of two of records or not.
TEST(PoolBaseTest, TakeGivesEachRecordItsFlatIndexAfterGivesInAnyOrder) {
    // With 3 per chunk, flat index 10 is chunk 3, slot 1, since 3 * 3 + 1 = 10; with 64 it is
    // chunk 0, slot 10.
    for (uint64_t perChunk : {uint64_t(64), uint64_t(3)}) {
        PoolBase p(perChunk, 24);
        const int count = 576; // full chunks of 64 and of 3
        std::vector<void*> records;
        for (int k = 0; k < count; ++k) {
            uint64_t index = ~uint64_t(0);
            records.push_back(p.take(&index));
            ASSERT_EQ(index, uint64_t(k)) << perChunk;
            uint64_t chunk = 0, slot = 0;
            ASSERT_EQ(p.stateOf(records.back(), chunk, slot), PoolBase::SlotState::Live);
            ASSERT_EQ(chunk * perChunk + slot, index);
            ASSERT_EQ(p.recordAtFlat(index), records.back());
        }
        std::vector<int> order;
        for (int k = 0; k < count; ++k) order.push_back((k * 37) % count);
        for (int k : order) ASSERT_TRUE(p.give(records[k]));
        ASSERT_FALSE(p.give(records[order.back()])); // already free
        EXPECT_EQ(p.freeHead(), records[order.back()]);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            uint64_t index = ~uint64_t(0);
            ASSERT_EQ(p.take(&index), records[*it]) << perChunk;
            ASSERT_EQ(index, uint64_t(*it));
        }
        EXPECT_EQ(p.freeHead(), nullptr);
        EXPECT_EQ(p.liveCount(), p.chunkCount() * perChunk);
        // The free list ran dry: a new chunk, taken from its first slot.
        const uint64_t chunks = p.chunkCount();
        uint64_t index = 0;
        void* record = p.take(&index);
        EXPECT_EQ(record, p.chunk(chunks));
        EXPECT_EQ(index, chunks * perChunk);
    }
}

// Many full slabs: every record, and every address inside one, is found in its chunk and slot;
// given back, each reads free.
TEST(PoolBaseTest, EveryAddressOfManySlabsIsLocated) {
    // One 8-byte record per chunk makes the chunk number equal the flat index and the slot 0,
    // while giving the address lookup 20000 chunks to tell apart.
    PoolBase p(1, 8);
    const uint64_t count = 20000;
    std::vector<char*> records;
    for (uint64_t k = 0; k < count; ++k) {
        uint64_t index = 0;
        records.push_back(static_cast<char*>(p.take(&index)));
        ASSERT_EQ(index, k);
    }
    for (uint64_t k = 0; k < count; ++k) {
        uint64_t chunk = ~uint64_t(0), slot = ~uint64_t(0);
        ASSERT_EQ(p.stateOf(records[k], chunk, slot), PoolBase::SlotState::Live) << k;
        ASSERT_EQ(chunk, k);
        ASSERT_EQ(slot, 0u);
        ASSERT_EQ(p.stateOf(records[k] + 5, chunk, slot), PoolBase::SlotState::Live) << k;
        ASSERT_EQ(chunk, k);
    }
    for (char* r : records) ASSERT_TRUE(p.give(r));
    for (uint64_t k = 0; k < count; ++k) ASSERT_EQ(p.stateOf(records[k]), PoolBase::SlotState::Free) << k;
    uint64_t word = 0;
    EXPECT_EQ(p.stateOf(&word), PoolBase::SlotState::Outside);
    p.release();
    EXPECT_EQ(p.stateOf(records[0]), PoolBase::SlotState::Outside);
}

// A type that keeps the base's empty onDestroy is removed without it; an override, even a private
// one or one in an intermediate base, is still called.
class PlainCpt : public Component<PlainCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "PlainCpt"; }
    ~PlainCpt() override { ++calls().destroyed; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}
};
class HiddenCpt : public Component<HiddenCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "HiddenCpt"; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}

private:
    // Private, so outside code cannot name it on HiddenCpt; a virtual call through a base class
    // still reaches it.
    void onDestroy() override { ++calls().onDestroy; }
};

TEST_F(PoolTest, OnDestroyIsCalledForEveryTypeThatOverridesIt) {
    world.registerComponent<PlainCpt>();
    world.registerComponent<HiddenCpt>();
    const ComponentRegistry& registry = world.getComponentRegistry();
    EXPECT_FALSE(registry.callsOnDestroy(Component<PlainCpt>::GetTypeId()));
    EXPECT_TRUE(registry.callsOnDestroy(Component<HiddenCpt>::GetTypeId()));
    EXPECT_TRUE(registry.callsOnDestroy(Component<PosCpt>::GetTypeId()));
    // An id that stands for no type answers yes: the call is left out just for types known to keep
    // the empty version.
    EXPECT_TRUE(registry.callsOnDestroy(kNoComponentType));
    Entity* e = pooledEntity();
    e->addComponent<PlainCpt>();
    e->addComponent<HiddenCpt>();
    e->addComponent<PosCpt>();
    calls().clear();
    world.destroyEntity(e);
    EXPECT_EQ(calls().onDestroy, 2); // HiddenCpt's and PosCpt's
    EXPECT_EQ(calls().destroyed, 2); // PlainCpt's and PosCpt's destructors
    EXPECT_EQ(pool(Component<PlainCpt>::GetTypeId()).liveCount(), 0u);
    EXPECT_EQ(pool(Component<HiddenCpt>::GetTypeId()).liveCount(), 0u);
}

} // namespace
