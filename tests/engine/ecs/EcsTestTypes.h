#pragma once
// Component types, definitions, systems and a world shared by the entity-component tests.

#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/SystemT.h"
#include "engine/ecs/World.h"

#include <string>
#include <vector>

namespace EcsTest {

using namespace Kesto;

// Counts of life-cycle calls made on the test components.
struct Calls {
    int constructed = 0;
    int destroyed = 0;
    int onDestroy = 0;
    int reset = 0;
    int copied = 0;
    int applied = 0;
    std::vector<std::string> order; // "<name>:<event>"
    void clear() { *this = Calls(); }
};
Calls& calls();

// A component with a value, a counter of life-cycle calls and a definition that initialises it.
template <class T>
class CountedCpt : public Component<T> {
public:
    CountedCpt(Entity* e, const ComponentGDBase* gd) : Component<T>(e, gd) { ++calls().constructed; }
    ~CountedCpt() override {
        ++calls().destroyed;
        calls().order.push_back(std::string(T::GetName()) + ":dtor");
    }
    void onDestroy() override {
        ++calls().onDestroy;
        calls().order.push_back(std::string(T::GetName()) + ":onDestroy");
    }
    void reset() override {
        ++calls().reset;
        value = 0;
    }
    void copyFrom(const ComponentBase& source) override {
        ++calls().copied;
        value = static_cast<const T&>(source).value;
    }
    void applyFrom(const ComponentBase& source) override {
        ++calls().applied;
        value = static_cast<const T&>(source).value + 1000;
    }
    int value = -1;
};

class PosCpt : public CountedCpt<PosCpt> {
public:
    using CountedCpt::CountedCpt;
    static const char* GetName() { return "PosCpt"; }
};
class VelCpt : public CountedCpt<VelCpt> {
public:
    using CountedCpt::CountedCpt;
    static const char* GetName() { return "VelCpt"; }
};
class MarkCpt : public CountedCpt<MarkCpt> {
public:
    using CountedCpt::CountedCpt;
    static const char* GetName() { return "MarkCpt"; }
};
// Never registered in any world.
class StrayCpt : public CountedCpt<StrayCpt> {
public:
    using CountedCpt::CountedCpt;
    static const char* GetName() { return "StrayCpt"; }
};

// A component with two bases, the component part second.
class PowerCptBase {
public:
    virtual ~PowerCptBase() = default;
    void* m_owner = nullptr;
};
template <class T>
class PowerCpt : public PowerCptBase, public CountedCpt<T> {
public:
    using CountedCpt<T>::CountedCpt;
};
class LaserCpt : public PowerCpt<LaserCpt> {
public:
    using PowerCpt::PowerCpt;
    static const char* GetName() { return "LaserCpt"; }
    double payload[3] = {1, 2, 3};
};

class PosCptGD : public ComponentGD<PosCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override { reflectField(f, start, "start"); }
    void initComponent(ComponentBase* c) const override { static_cast<PosCpt*>(c)->value = start; }
    int32_t start = 7;
};

// Records what it is asked to do.
class ProbeSystem : public SystemT<ProbeSystem> {
public:
    explicit ProbeSystem(World* w) : SystemT<ProbeSystem>(w, djb2Hash("Probe System")) {}
    bool userActivate() override {
        ++activations;
        return true;
    }
    bool userDeactivate() override {
        ++deactivations;
        return true;
    }
    void onLevelStart() override { ++levelStarts; }
    void onLevelEnd() override { ++levelEnds; }
    int activations = 0, deactivations = 0, levelStarts = 0, levelEnds = 0;
};

// A world with the test component types, broadcasting the life-cycle calls to its systems and
// running the steps it is given.
class TestWorld : public World {
public:
    TestWorld();
    void activateAll() override { getScheduler().activateAll(); }
    void startLevel() override { getScheduler().startLevelAll(); }
    void endLevel() override { getScheduler().endLevelAll(); }
    void deactivateAll() override { getScheduler().deactivateAll(); }
    void updateSystems(float elapsedMs) override;

    std::vector<const char*> stepNames;
    std::vector<std::string> ran;
    uint64_t debugUpdatesSeenByLastStep = 0;
};

} // namespace EcsTest
