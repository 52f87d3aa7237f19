// A world of 10,000, 100,000 or 1,000,000 entities with two components each and one system that
// adds one component's value to the other's every frame, plus the debug system that follows every
// entity. Nanoseconds per entity ("per_entity") for: the frame update walking the filter through
// its component columns, through Entity::getComponent, and (with components that keep their values
// apart) through the filter's value runs; creating the entities (into grown pools, and into a new
// world whose pools grow); destroying them newest first, oldest first and in a random order, one
// call each, and in a random order through the entity manager's fetching-ahead loop (as the game's
// deferred destruction does); and destroyAllEntities. Each case also runs the same work on a plain
// reference in the same run (packed arrays of the two values indexed by entity, a free list of
// entity numbers) and prints its time ("ref_per_entity") and the ratio of the world's time to it
// ("ratio", both timed by the same clock around the same work). Beside the times, the resident
// bytes per entity of a world holding the entities after a frame, and of the reference holding
// the same values, each measured in a child process of its own ("bytes_per_entity",
// "ref_bytes_per_entity", "ratio").
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/DebugEntitySystem.h"
#include "engine/ecs/SystemT.h"
#include "engine/ecs/World.h"
#include "engine/time/TimeMgr.h"
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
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

// The same two values kept apart from their components, so that a walk reads them as arrays.
struct RunValue {
    float value = 0.0f;
};
struct RunStep {
    float step = 1.0f;
};
class ValueRunCpt : public ValueComponent<ValueRunCpt, RunValue> {
public:
    using ValueComponent::ValueComponent;
    static const char* GetName() { return "ValueRunCpt"; }
};
class StepRunCpt : public ValueComponent<StepRunCpt, RunStep> {
public:
    using ValueComponent::ValueComponent;
    static const char* GetName() { return "StepRunCpt"; }
};

struct PlainPair {
    using Value = ValueCpt;
    using Step = StepCpt;
};
struct ValuePair {
    using Value = ValueRunCpt;
    using Step = StepRunCpt;
};

enum class Walk { GetComponent,
                  Columns,
                  ValueRuns };

template <class Pair>
class AddSystem : public SystemT<AddSystem<Pair>> {
    using V = typename Pair::Value;
    using S = typename Pair::Step;

public:
    explicit AddSystem(World* w) : SystemT<AddSystem<Pair>>(w, djb2Hash("Add System")) {}
    bool userActivate() override {
        m_filter = this->m_world->getFilterMgr().createFilter("Add filter", 0);
        m_filter->addRequiredComponent(Component<V>::GetTypeId());
        m_filter->addRequiredComponent(Component<S>::GetTypeId());
        return true;
    }
    bool userDeactivate() override {
        this->m_world->getFilterMgr().destroyFilter(m_filter);
        return true;
    }
    void update() {
        EntityFilterLock guard(m_filter);
        if constexpr (std::is_same_v<Pair, ValuePair>) {
            m_filter->template forEachRun<V, S>([](size_t n, RunValue* values, const RunStep* steps) {
                for (size_t i = 0; i < n; ++i) values[i].value += steps[i].step;
            });
        } else if (walk == Walk::Columns) {
            const size_t n = m_filter->size();
            const EntityFilter::Column<V> values = m_filter->template getColumn<V>();
            const EntityFilter::Column<S> steps = m_filter->template getColumn<S>();
            for (size_t i = 0; i < n; ++i) values[i]->value += steps[i]->step;
        } else {
            for (Entity* e : m_filter->getEntities()) {
                e->template getComponent<V>()->value += e->template getComponent<S>()->step;
            }
        }
    }
    Walk walk = Walk::GetComponent;

private:
    EntityFilter* m_filter = nullptr;
};

template <class Pair>
class BenchWorld : public World {
public:
    BenchWorld() {
        registerComponent<typename Pair::Value>();
        registerComponent<typename Pair::Step>();
        m_add = new AddSystem<Pair>(this);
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
            e->addComponent<typename Pair::Value>();
            e->addComponent<typename Pair::Step>();
            out.push_back(e);
        }
    }
    // In the order of the list.
    void destroy(const std::vector<Entity*>& entities) {
        for (Entity* e : entities) destroyEntity(e);
    }
    void destroyFetchingAhead(const std::vector<Entity*>& entities) {
        getEntityMgr().forEachFetchingAhead(entities, [this](Entity* e) { destroyEntity(e); });
    }
    AddSystem<Pair>* addSystem() const { return m_add; }

private:
    AddSystem<Pair>* m_add;
};
using PlainWorld = BenchWorld<PlainPair>;

// The reference: what a straightforward program keeps for the same entities. Entity numbers index
// packed arrays of the two values and of which components each entity has; destroyed numbers are
// reused, newest first.
class ReferenceWorld {
public:
    enum : uint8_t { kValue = 1,
                     kStep = 2 };
    uint32_t create() {
        uint32_t id;
        if (!m_free.empty()) {
            id = m_free.back();
            m_free.pop_back();
        } else {
            id = static_cast<uint32_t>(m_has.size());
            m_has.push_back(0);
            m_values.push_back(0.0f);
            m_steps.push_back(0.0f);
        }
        return id;
    }
    void addValue(uint32_t id) {
        m_values[id] = 0.0f;
        m_has[id] |= kValue;
    }
    void addStep(uint32_t id) {
        m_steps[id] = 1.0f;
        m_has[id] |= kStep;
    }
    void destroy(uint32_t id) {
        m_has[id] = 0;
        m_free.push_back(id);
    }
    void destroyAll() {
        for (uint32_t id = 0; id < m_has.size(); ++id) {
            if (m_has[id]) destroy(id);
        }
    }
    void update() {
        const size_t n = m_has.size();
        for (size_t i = 0; i < n; ++i) {
            if (m_has[i] == (kValue | kStep)) m_values[i] += m_steps[i];
        }
    }
    void populate(std::vector<uint32_t>& out, int64_t count) {
        out.clear();
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t id = create();
            addValue(id);
            addStep(id);
            out.push_back(id);
        }
    }
    float value(uint32_t id) const { return m_values[id]; }

private:
    std::vector<uint8_t> m_has;
    std::vector<float> m_values;
    std::vector<float> m_steps;
    std::vector<uint32_t> m_free;
};

// Elapsed time over the entities handled (printed in seconds with an SI prefix, e.g. "25ns"), the
// reference's and their ratio.
void perEntity(benchmark::State& state, const SideBySide& times) {
    state.counters["per_entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    times.report(state, static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)), "ref_per_entity");
}

template <class Pair>
void walk(benchmark::State& state, Walk how) {
    BenchWorld<Pair> world;
    std::vector<Entity*> entities;
    world.populate(entities, state.range(0));
    world.addSystem()->walk = how;
    world.update(16.0f);
    SideBySide times;
    for (auto _ : state) times.world += SideBySide::time([&] { world.update(16.0f); });
    if constexpr (std::is_same_v<Pair, ValuePair>) {
        benchmark::DoNotOptimize(entities.front()->getComponent<ValueRunCpt>()->values().value);
    } else {
        benchmark::DoNotOptimize(entities.front()->getComponent<ValueCpt>()->value);
    }
    ReferenceWorld reference;
    std::vector<uint32_t> ids;
    reference.populate(ids, state.range(0));
    reference.update();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) times.reference += SideBySide::time([&] { reference.update(); });
    benchmark::DoNotOptimize(reference.value(ids.front()));
    perEntity(state, times);
}
void BM_WalkColumns(benchmark::State& state) { walk<PlainPair>(state, Walk::Columns); }
void BM_WalkGetComponent(benchmark::State& state) { walk<PlainPair>(state, Walk::GetComponent); }
void BM_WalkValueRuns(benchmark::State& state) { walk<ValuePair>(state, Walk::ValueRuns); }

// Into pools that already grew to the size (a level loaded after an earlier one).
void BM_Create(benchmark::State& state) {
    PlainWorld world;
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    world.populate(entities, state.range(0));
    world.destroy(entities);
    world.update(16.0f);
    SideBySide times;
    for (auto _ : state) {
        times.world += SideBySide::time([&] { world.populate(entities, state.range(0)); });
        state.PauseTiming();
        world.destroy(entities);
        world.update(16.0f); // the debug system empties its list, as each frame does
        state.ResumeTiming();
    }
    ReferenceWorld reference;
    std::vector<uint32_t> ids;
    ids.reserve(entities.capacity());
    reference.populate(ids, state.range(0));
    reference.destroyAll();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        times.reference += SideBySide::time([&] { reference.populate(ids, state.range(0)); });
        reference.destroyAll();
    }
    perEntity(state, times);
}

// Into a new world whose pools grow as the entities come (the first level of a session).
void BM_CreateGrowingPools(benchmark::State& state) {
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    SideBySide times;
    for (auto _ : state) {
        state.PauseTiming();
        auto* world = new PlainWorld();
        state.ResumeTiming();
        times.world += SideBySide::time([&] { world->populate(entities, state.range(0)); });
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    std::vector<uint32_t> ids;
    ids.reserve(entities.capacity());
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        ReferenceWorld reference;
        times.reference += SideBySide::time([&] { reference.populate(ids, state.range(0)); });
    }
    perEntity(state, times);
}

enum class Order { NewestFirst,
                   OldestFirst,
                   Random };

void destroyIn(benchmark::State& state, Order order, bool fetchingAhead = false) {
    PlainWorld world;
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    std::mt19937 random(1234);
    SideBySide times;
    const auto arrange = [&](auto& list) {
        if (order == Order::NewestFirst) std::reverse(list.begin(), list.end());
        if (order == Order::Random) std::shuffle(list.begin(), list.end(), random);
    };
    for (auto _ : state) {
        state.PauseTiming();
        world.populate(entities, state.range(0));
        world.update(16.0f);
        arrange(entities);
        state.ResumeTiming();
        times.world += SideBySide::time([&] {
            if (fetchingAhead) world.destroyFetchingAhead(entities);
            else world.destroy(entities);
        });
    }
    ReferenceWorld reference;
    std::vector<uint32_t> ids;
    ids.reserve(entities.capacity());
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        reference.populate(ids, state.range(0));
        arrange(ids);
        times.reference += SideBySide::time([&] {
            for (uint32_t id : ids) reference.destroy(id);
        });
    }
    perEntity(state, times);
}
void BM_DestroyNewestFirst(benchmark::State& state) { destroyIn(state, Order::NewestFirst); }
void BM_DestroyOldestFirst(benchmark::State& state) { destroyIn(state, Order::OldestFirst); }
void BM_DestroyRandomOrder(benchmark::State& state) { destroyIn(state, Order::Random); }
void BM_DestroyRandomOrderFetchingAhead(benchmark::State& state) { destroyIn(state, Order::Random, true); }

void BM_DestroyAllEntities(benchmark::State& state) {
    PlainWorld world;
    std::vector<Entity*> entities;
    entities.reserve(static_cast<size_t>(state.range(0)));
    SideBySide times;
    for (auto _ : state) {
        state.PauseTiming();
        world.populate(entities, state.range(0));
        world.update(16.0f);
        state.ResumeTiming();
        times.world += SideBySide::time([&] { world.getEntityMgr().destroyAllEntities(); });
    }
    ReferenceWorld reference;
    std::vector<uint32_t> ids;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        reference.populate(ids, state.range(0));
        times.reference += SideBySide::time([&] { reference.destroyAll(); });
    }
    perEntity(state, times);
}

// Resident memory of the process, MiB.
double residentMiB() {
    long pages = 0, resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident bytes of the process.
double residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Runs build() in a child process and gives the growth of its resident memory: the heap gives its
// free pages back before and after, so that what earlier cases freed is not counted as free room
// (nor the blocks the work freed on its way as resident). -1 when the child failed.
template <class Build>
double residentGrowth(Build&& build) {
    int channel[2];
    if (pipe(channel) != 0) return -1.0;
    const pid_t child = fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        close(channel[0]);
        malloc_trim(0);
        const double before = residentBytes();
        build();
        malloc_trim(0);
        const double growth = residentBytes() - before;
        const bool written = write(channel[1], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    double growth = -1.0;
    if (read(channel[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) growth = -1.0;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1.0;
}

// Resident bytes per entity with two components: a new world holding the entities after one frame
// (its add system's filter and the debug system's filter following them), against the reference
// holding the same values.
void BM_ResidentBytesPerEntity(benchmark::State& state) {
    const int64_t count = state.range(0);
    double world = 0.0, reference = 0.0;
    for (auto _ : state) {
        world = residentGrowth([count] {
            auto* w = new PlainWorld();
            std::vector<Entity*> entities;
            w->populate(entities, count);
            w->update(16.0f);
            std::vector<Entity*>().swap(entities);
            benchmark::DoNotOptimize(w);
        });
        reference = residentGrowth([count] {
            auto* r = new ReferenceWorld();
            std::vector<uint32_t> ids;
            r->populate(ids, count);
            r->update();
            std::vector<uint32_t>().swap(ids);
            benchmark::DoNotOptimize(r);
        });
    }
    const double n = static_cast<double>(count);
    state.counters["bytes_per_entity"] = world / n;
    state.counters["ref_bytes_per_entity"] = reference / n;
    state.counters["ratio"] = reference > 0.0 ? world / reference : 0.0;
}
BENCHMARK(BM_ResidentBytesPerEntity)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100 rounds of creating and destroying 100,000 entities with the debug system's filter, which
// nobody reads, following every one: the resident memory after the first round and after the
// 10th, 50th and last (it stays flat when the filter keeps only what it holds).
void BM_CreateDestroyRoundsMemory(benchmark::State& state) {
    for (auto _ : state) {
        PlainWorld world;
        std::vector<Entity*> entities;
        entities.reserve(100000);
        for (int round = 1; round <= 100; ++round) {
            world.populate(entities, 100000);
            world.update(16.0f);
            world.destroy(entities);
            world.update(16.0f);
            if (round == 1 || round == 10 || round == 50 || round == 100) {
                state.counters["rss_round_" + std::to_string(round) + "_MiB"] = residentMiB();
            }
        }
    }
}
BENCHMARK(BM_CreateDestroyRoundsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

#define ECS_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WalkColumns)
ECS_SIZES;
BENCHMARK(BM_WalkGetComponent)
ECS_SIZES;
BENCHMARK(BM_WalkValueRuns)
ECS_SIZES;
BENCHMARK(BM_Create)
ECS_SIZES;
BENCHMARK(BM_CreateGrowingPools)
ECS_SIZES;
BENCHMARK(BM_DestroyNewestFirst)
ECS_SIZES;
BENCHMARK(BM_DestroyOldestFirst)
ECS_SIZES;
BENCHMARK(BM_DestroyRandomOrder)
ECS_SIZES;
BENCHMARK(BM_DestroyRandomOrderFetchingAhead)
ECS_SIZES;
BENCHMARK(BM_DestroyAllEntities)
ECS_SIZES;

} // namespace
