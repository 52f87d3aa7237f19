// A world of 10,000, 100,000 or 1,000,000 entities with two components each and one system that
// adds one component's value to the other's every frame, plus the debug system that follows every
// entity. Nanoseconds per entity ("per_entity") for: the frame update walking the filter through
// its component columns and through Entity::getComponent; creating the entities (into grown pools,
// and into a new world whose pools grow); destroying them
// newest first, oldest first and in a random order; and destroyAllEntities.
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/DebugEntitySystem.h"
#include "engine/ecs/SystemT.h"
#include "engine/ecs/World.h"
#include "engine/time/TimeMgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

using namespace Kesto;

namespace {

// The scheduler times each step through the time manager.
class BenchTimeMgr : public TimeMgr {
public:
    void init() override {}
    void close() override {}
    int64_t getTimeMs() override { return getSystemTimeUs() / 1000; }
    int64_t getSystemTimeUs() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
BenchTimeMgr g_time;

class ValueCpt : public Component<ValueCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "ValueCpt"; }
    void copyFrom(const ComponentBase& s) override { value = static_cast<const ValueCpt&>(s).value; }
    void applyFrom(const ComponentBase& s) override { copyFrom(s); }
    float value = 0.0f;
};

class StepCpt : public Component<StepCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "StepCpt"; }
    void copyFrom(const ComponentBase& s) override { step = static_cast<const StepCpt&>(s).step; }
    void applyFrom(const ComponentBase& s) override { copyFrom(s); }
    float step = 1.0f;
};

class AddSystem : public SystemT<AddSystem> {
public:
    explicit AddSystem(World* w) : SystemT<AddSystem>(w, djb2Hash("Add System")) {}
    bool userActivate() override {
        m_filter = m_world->getFilterMgr().createFilter("Add filter", 0);
        m_filter->addRequiredComponent(Component<ValueCpt>::GetTypeId());
        m_filter->addRequiredComponent(Component<StepCpt>::GetTypeId());
        return true;
    }
    bool userDeactivate() override {
        m_world->getFilterMgr().destroyFilter(m_filter);
        return true;
    }
    void update() {
        EntityFilterLock guard(m_filter);
        if (useColumns) {
            const size_t n = m_filter->size();
            const EntityFilter::Column<ValueCpt> values = m_filter->getColumn<ValueCpt>();
            const EntityFilter::Column<StepCpt> steps = m_filter->getColumn<StepCpt>();
            for (size_t i = 0; i < n; ++i) values[i]->value += steps[i]->step;
        } else {
            for (Entity* e : m_filter->getEntities()) {
                e->getComponent<ValueCpt>()->value += e->getComponent<StepCpt>()->step;
            }
        }
    }
    bool useColumns = false;

private:
    EntityFilter* m_filter = nullptr;
};

class BenchWorld : public World {
public:
    BenchWorld() {
        registerComponent<ValueCpt>();
        registerComponent<StepCpt>();
        m_add = new AddSystem(this);
        getScheduler().addSystem(m_add);
        getScheduler().setGroupMask(4);
        createDebugEntitySystem();
    }
    ~BenchWorld() override { clear(); }
    void activateAll() override { getScheduler().activateAll(); }
    void deactivateAll() override { getScheduler().deactivateAll(); }
    void updateSystems(float) override {
        if (getScheduler().beginStep("Add", m_add, 6)) m_add->update();
        getScheduler().endStep();
    }

    void populate(std::vector<Entity*>& out, int64_t count) {
        out.clear();
        for (int64_t i = 0; i < count; ++i) {
            Entity* e = createEntity();
            e->addComponent<ValueCpt>();
            e->addComponent<StepCpt>();
            out.push_back(e);
        }
    }
    // In the order of the list.
    void destroy(const std::vector<Entity*>& entities) {
        for (Entity* e : entities) destroyEntity(e);
    }
    AddSystem* addSystem() const { return m_add; }

private:
    AddSystem* m_add;
};

// Elapsed time over the entities handled (printed in seconds with an SI prefix, e.g. "25ns").
void perEntity(benchmark::State& state) {
    state.counters["per_entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void walk(benchmark::State& state, bool columns) {
    BenchWorld world;
    std::vector<Entity*> entities;
    world.populate(entities, state.range(0));
    world.addSystem()->useColumns = columns;
    world.update(16.0f);
    for (auto _ : state) world.update(16.0f);
    benchmark::DoNotOptimize(entities.front()->getComponent<ValueCpt>()->value);
    perEntity(state);
}
void BM_WalkColumns(benchmark::State& state) { walk(state, true); }
void BM_WalkGetComponent(benchmark::State& state) { walk(state, false); }

// Into pools that already grew to the size (a level loaded after an earlier one).
void BM_Create(benchmark::State& state) {
    BenchWorld world;
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    world.populate(entities, state.range(0));
    world.destroy(entities);
    world.update(16.0f);
    for (auto _ : state) {
        world.populate(entities, state.range(0));
        state.PauseTiming();
        world.destroy(entities);
        world.update(16.0f); // the debug system empties its list, as each frame does
        state.ResumeTiming();
    }
    perEntity(state);
}

// Into a new world whose pools grow as the entities come (the first level of a session).
void BM_CreateGrowingPools(benchmark::State& state) {
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* world = new BenchWorld();
        state.ResumeTiming();
        world->populate(entities, state.range(0));
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    perEntity(state);
}

enum class Order { NewestFirst, OldestFirst, Random };

void destroyIn(benchmark::State& state, Order order) {
    BenchWorld world;
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    std::mt19937 random(1234);
    for (auto _ : state) {
        state.PauseTiming();
        world.populate(entities, state.range(0));
        world.update(16.0f);
        if (order == Order::NewestFirst) std::reverse(entities.begin(), entities.end());
        if (order == Order::Random) std::shuffle(entities.begin(), entities.end(), random);
        state.ResumeTiming();
        world.destroy(entities);
    }
    perEntity(state);
}
void BM_DestroyNewestFirst(benchmark::State& state) { destroyIn(state, Order::NewestFirst); }
void BM_DestroyOldestFirst(benchmark::State& state) { destroyIn(state, Order::OldestFirst); }
void BM_DestroyRandomOrder(benchmark::State& state) { destroyIn(state, Order::Random); }

void BM_DestroyAllEntities(benchmark::State& state) {
    BenchWorld world;
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        world.populate(entities, state.range(0));
        world.update(16.0f);
        state.ResumeTiming();
        world.getEntityMgr().destroyAllEntities();
    }
    perEntity(state);
}

#define ECS_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WalkColumns) ECS_SIZES;
BENCHMARK(BM_WalkGetComponent) ECS_SIZES;
BENCHMARK(BM_Create) ECS_SIZES;
BENCHMARK(BM_CreateGrowingPools) ECS_SIZES;
BENCHMARK(BM_DestroyNewestFirst) ECS_SIZES;
BENCHMARK(BM_DestroyOldestFirst) ECS_SIZES;
BENCHMARK(BM_DestroyRandomOrder) ECS_SIZES;
BENCHMARK(BM_DestroyAllEntities) ECS_SIZES;

} // namespace
