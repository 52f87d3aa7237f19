// Components that keep their values apart, and the filter's walk over those values in runs.
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kesto;

namespace {

// The default of 2.0 differs from the results of the walks below (2.5 and 100), so a fresh value
// can be told from one already changed.
struct Heat {
    float value = 2.0f;
};
struct Rate {
    float step = 0.5f;
};
class HeatCpt : public ValueComponent<HeatCpt, Heat> {
public:
    using ValueComponent::ValueComponent;
    static const char* GetName() { return "HeatCpt"; }
};
class RateCpt : public ValueComponent<RateCpt, Rate> {
public:
    using ValueComponent::ValueComponent;
    static const char* GetName() { return "RateCpt"; }
};

// A world whose filter takes the entities with both components.
class RunWorld : public World {
public:
    RunWorld() {
        registerComponent<HeatCpt>();
        registerComponent<RateCpt>();
        filter = getFilterMgr().createFilter("heated", 0);
        filter->addRequiredComponent(Component<HeatCpt>::GetTypeId());
        filter->addRequiredComponent(Component<RateCpt>::GetTypeId());
    }
    // Empties the world while RunWorld is still whole; after this body just the World part is
    // left.
    ~RunWorld() override { clear(); }
    // Without a rate the entity still takes a value from the heat store but stays out of the
    // filter, which shifts heat values against rate values from there on.
    Entity* make(bool withRate = true) {
        Entity* e = createEntity();
        e->addComponent<HeatCpt>();
        if (withRate) e->addComponent<RateCpt>();
        return e;
    }
    ValueStore& heats() { return *getComponentRegistry().getValueStore(Component<HeatCpt>::GetTypeId()); }

    // A stretch of members whose values lie side by side in both stores: heat[i] and rate[i]
    // belong to the same member for i below count.
    struct Run {
        size_t count;
        Heat* heat;
        Rate* rate;
    };
    // The pointers outlast the lock, so a list must be compared before the world is changed again.
    std::vector<Run> runs() {
        std::vector<Run> out;
        EntityFilterLock guard(filter);
        filter->forEachRun<HeatCpt, RateCpt>([&](size_t n, Heat* h, Rate* r) { out.push_back({n, h, r}); });
        return out;
    }
    // The runs hand out each member once, in the filter's order, with its own values.
    void expectRunsFollowTheMembers(const std::vector<Run>& list) {
        const std::vector<Entity*>& members = filter->getEntities();
        size_t position = 0;
        for (const Run& run : list) {
            for (size_t i = 0; i < run.count; ++i, ++position) {
                ASSERT_LT(position, members.size());
                // Compares addresses, not contents, since many members hold equal values.
                ASSERT_EQ(&members[position]->getComponent<HeatCpt>()->values(), run.heat + i) << position;
                ASSERT_EQ(&members[position]->getComponent<RateCpt>()->values(), run.rate + i) << position;
            }
        }
        EXPECT_EQ(position, members.size());
    }

    EntityFilter* filter = nullptr;
};

TEST(ValueRuns, RunsFollowTheMembersAndTheirValuesThroughChanges) {
    RunWorld world;
    std::vector<Entity*> members;
    for (int i = 0; i < 5000; ++i) {
        members.push_back(world.make());
        if (i == 1000) world.make(false); // takes the next heat value, outside the filter
    }
    // Member k above 1000 has heat value k + 1, so member 4095 already needs heat value 4096. The
    // four runs hold 1001, 3094, 1 and 904 members, 5000 together.
    std::vector<RunWorld::Run> runs = world.runs();
    world.expectRunsFollowTheMembers(runs);
    // Split after member 1000 (the lone heat value), at member 4095 (the heat store's next chunk)
    // and at member 4096 (the rate store's).
    EXPECT_EQ(runs.size(), 4u);

    {
        EntityFilterLock guard(world.filter);
        world.filter->forEachRun<HeatCpt, RateCpt>([](size_t n, Heat* h, const Rate* r) {
            for (size_t i = 0; i < n; ++i) h[i].value += r[i].step;
        });
    }
    EXPECT_FLOAT_EQ(members[0]->getComponent<HeatCpt>()->values().value, 2.5f);
    EXPECT_FLOAT_EQ(members[4999]->getComponent<HeatCpt>()->values().value, 2.5f);

    // Members leaving, coming back and losing a component are seen by the next walk.
    world.destroyEntity(members[10]);
    world.destroyEntity(members[20]);
    members[30]->removeComponent<RateCpt>();
    world.expectRunsFollowTheMembers(world.runs());
    EXPECT_EQ(world.filter->size(), 4997u);
    // The new entity may take freed values, so the order of members need not match the order of
    // values any more.
    world.make();
    members[30]->addComponent<RateCpt>();
    world.expectRunsFollowTheMembers(world.runs());
    EXPECT_EQ(world.filter->size(), 4999u);
}

TEST(ValueRuns, ValuesFreedDuringAWalkGoToNoNewcomerBeforeItEnds) {
    RunWorld world;
    world.make();
    Entity* leaving = world.make();
    world.make();
    Heat* leavingHeat = &leaving->getComponent<HeatCpt>()->values();
    Entity* newcomer = nullptr;
    {
        EntityFilterLock guard(world.filter);
        world.filter->forEachRun<HeatCpt, RateCpt>([&](size_t n, Heat* h, Rate*) {
            // Three entities with both values in a row form a single run; a further run for the
            // newcomer would fail here too.
            ASSERT_EQ(n, 3u);
            world.destroyEntity(leaving);
            EXPECT_EQ(world.heats().deferredCount(), 1u);
            newcomer = world.make();
            // If the newcomer had been given the leaver's value, this write would turn its 2.0
            // into 100.
            for (size_t i = 0; i < n; ++i) h[i].value = 100.0f; // the leaver's value too
        });
    }
    ASSERT_NE(newcomer, nullptr);
    EXPECT_NE(&newcomer->getComponent<HeatCpt>()->values(), leavingHeat);
    EXPECT_FLOAT_EQ(newcomer->getComponent<HeatCpt>()->values().value, 2.0f);
    // Once the walk has ended the value is reused as usual.
    EXPECT_EQ(world.heats().deferredCount(), 0u);
    EXPECT_EQ(&world.make()->getComponent<HeatCpt>()->values(), leavingHeat);
}

TEST(ValueRuns, HeapComponentsHaveValuesAndATypeTheFilterDoesNotRequireIsNotWalked) {
    RunWorld world;
    Entity* heap = world.getEntityMgr().createEmptyEntity(true, false);
    HeatCpt* heat = heap->addComponent<HeatCpt>();
    ASSERT_NE(heat, nullptr);
    EXPECT_FLOAT_EQ(heat->values().value, 2.0f);
    // A heap component's value comes from the same store as a pooled one's, so it counts as live
    // there.
    EXPECT_EQ(world.heats().liveCount(), 1u);
    heap->removeComponent<HeatCpt>(false);
    EXPECT_EQ(world.heats().liveCount(), 0u);
    world.getEntityMgr().destroyEntity(heap, false);

    EntityFilter* rated = world.getFilterMgr().createFilter("rated", 0);
    rated->addRequiredComponent(Component<RateCpt>::GetTypeId());
    world.make();
    int calls = 0;
    {
        EntityFilterLock guard(rated);
        // The member has a HeatCpt, but the filter does not require one, so the callback is not
        // run.
        rated->forEachRun<HeatCpt>([&](size_t, Heat*) { ++calls; });
        // Adds ten per member, so a total of 10 means one rate and no heat call; 11 would betray a
        // heat call.
        rated->forEachRun<RateCpt>([&](size_t n, Rate*) { calls += static_cast<int>(n) * 10; });
    }
    EXPECT_EQ(calls, 10);
    world.getFilterMgr().destroyFilter(rated);
}

} // namespace
