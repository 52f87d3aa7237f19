#pragma once
// Component types, definitions, a world with tags and the template and layer libraries, and the
// fixture tree's location, shared by the template and layer tests.

#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "engine/reflection/JReflect.h"

#include <atomic>
#include <string>
#include <vector>

namespace TemplateTest {

using namespace Kesto;

// Tag bits of the test world: 2 "Player", 3 "Solid", 4 "Enemy"; 5 has no name.
constexpr uint32_t kPlayer = 2, kSolid = 3, kEnemy = 4, kUnnamed = 5;

class HealthCpt : public Component<HealthCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "HealthCpt"; }
    void reset() override {
        hp = 0;
        armor = 0.0f;
    }
    void reflect(JReflect& j) override {
        j.reflect(&hp, "hp");
        j.reflect(&armor, "armor");
    }
    void copyFrom(const ComponentBase& s) override {
        hp = static_cast<const HealthCpt&>(s).hp;
        armor = static_cast<const HealthCpt&>(s).armor;
    }
    void applyFrom(const ComponentBase& s) override { copyFrom(s); }
    int32_t hp = -1;
    float armor = -1.0f;
};

class MoveCpt : public Component<MoveCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "MoveCpt"; }
    void reset() override {
        speed = 0.0f;
        mode.clear();
    }
    void reflect(JReflect& j) override {
        j.reflect(&speed, "speed");
        j.reflect(&mode, "mode");
    }
    void copyFrom(const ComponentBase& s) override {
        speed = static_cast<const MoveCpt&>(s).speed;
        mode = static_cast<const MoveCpt&>(s).mode;
    }
    void applyFrom(const ComponentBase& s) override { copyFrom(s); }
    float speed = -1.0f;
    std::string mode;
};

// No instance fields.
class MarkCpt : public Component<MarkCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "MarkCpt"; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}
};

// No instance fields; its definition records the calls made on it.
class ProbeCpt : public Component<ProbeCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "ProbeCpt"; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}
};

class HealthCptGD : public ComponentGD<HealthCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override { reflectField(f, hp, "hp"); }
    void initComponent(ComponentBase* c) const override { static_cast<HealthCpt*>(c)->hp = hp; }
    int32_t hp = 10;
};

class MoveCptGD : public ComponentGD<MoveCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override { reflectField(f, speed, "speed"); }
    void initComponent(ComponentBase* c) const override { static_cast<MoveCpt*>(c)->speed = speed; }
    float speed = 1.0f;
};

// Records "<event>:<template name>[:<mode>]" in probeLog(); loadResources also records the
// progress counter's value when one is watched.
class ProbeCptGD : public ComponentGD<ProbeCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor&) override {}
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;
    void onLoaded(Dependency* library, const uint32_t* gdHash) override;
    void onWorldStart(const uint32_t* gdHash) override;
    void onWorldStop(const uint32_t* gdHash) override;
    uint32_t owner = 0;
};

std::vector<std::string>& probeLog();
// The counter whose values loadResources records in counterSeen(), or null.
std::atomic<uint32_t>*& watchedCounter();
std::vector<uint32_t>& counterSeen();

// Registers the test definitions in the definition class set (once).
void registerDefinitions();

// tests/engine/ecs/templates/data/ of the source tree, with a trailing '/'.
const std::string& dataRoot();
// A fresh empty folder below the build's test-data folder (or the system's temporary folder).
std::string freshFolder(const char* name);

// A world with the four test components, the tags manager and, once libraries() ran, the template
// and layer libraries over a folder below the file manager's root.
class TemplateWorld : public World {
public:
    TemplateWorld();
    // Creates and scans both libraries over folder (relative to the root).
    void libraries(const std::string& folder);
    EntityDataManager<EntityGD>* gds = nullptr;
    EntityDataManager<EntityLD>* lds = nullptr;
    TagsManager* tags = nullptr;
};

// Components, tags, layers and template of an entity as text, for equality checks.
std::string describe(const Entity& entity);

} // namespace TemplateTest
