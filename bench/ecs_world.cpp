// A world of 100,000 entities with two components each and one system that adds one component's
// value to the other's every frame: nanoseconds per entity for the frame update, for creating the
// entities and for destroying them.
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/DebugEntitySystem.h"
#include "engine/ecs/SystemT.h"
#include "engine/ecs/World.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kesto;

namespace {

constexpr int kEntities = 100000;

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
        for (Entity* e : m_filter->getEntities()) {
            e->getComponent<ValueCpt>()->value += e->getComponent<StepCpt>()->step;
        }
    }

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

    void populate(std::vector<Entity*>& out) {
        out.clear();
        for (int i = 0; i < kEntities; ++i) {
            Entity* e = createEntity();
            e->addComponent<ValueCpt>();
            e->addComponent<StepCpt>();
            out.push_back(e);
        }
    }
    // Newest first.
    void destroy(std::vector<Entity*>& entities) {
        for (auto it = entities.rbegin(); it != entities.rend(); ++it) destroyEntity(*it);
        entities.clear();
    }

private:
    AddSystem* m_add;
};

// Elapsed time over the entities handled (printed in seconds with an SI prefix, e.g. "25ns").
void perEntity(benchmark::State& state) {
    state.counters["per_entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntities,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WorldUpdate(benchmark::State& state) {
    BenchWorld world;
    std::vector<Entity*> entities;
    world.populate(entities);
    for (auto _ : state) world.update(16.0f);
    benchmark::DoNotOptimize(entities.front()->getComponent<ValueCpt>()->value);
    perEntity(state);
}
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMillisecond);

void BM_CreateEntities(benchmark::State& state) {
    BenchWorld world;
    std::vector<Entity*> entities;
    entities.reserve(kEntities);
    for (auto _ : state) {
        world.populate(entities);
        state.PauseTiming();
        world.destroy(entities);
        state.ResumeTiming();
    }
    perEntity(state);
}
BENCHMARK(BM_CreateEntities)->Unit(benchmark::kMillisecond);

void BM_DestroyEntities(benchmark::State& state) {
    BenchWorld world;
    std::vector<Entity*> entities;
    entities.reserve(kEntities);
    for (auto _ : state) {
        state.PauseTiming();
        world.populate(entities);
        state.ResumeTiming();
        world.destroy(entities);
    }
    perEntity(state);
}
BENCHMARK(BM_DestroyEntities)->Unit(benchmark::kMillisecond);

} // namespace
