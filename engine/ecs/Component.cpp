#include "engine/ecs/Component.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/Entity.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace Kesto {

namespace Private {

uint32_t nextComponentTypeId() {
    static std::atomic<uint32_t> counter{0};
    return counter.fetch_add(1);
}

void reportDoubleDestroy(const char* name, const void* component) {
    printText("[ecs] error: component %s at %p destroyed twice; ignored\n", name ? name : "?", component);
}

namespace {
// Level loading creates layer prototypes on a worker thread while the main thread leaves the world
// alone; the lock keeps the list sound should two worlds work at once.
std::mutex& heapComponentsLock() {
    static auto* lock = new std::mutex();
    return *lock;
}
std::unordered_set<const ComponentBase*>& heapComponents() {
    // Never destroyed, so that a world torn down during static destruction still finds it.
    static auto* live = new std::unordered_set<const ComponentBase*>();
    return *live;
}
} // namespace

void rememberHeapComponent(const ComponentBase* component) {
    std::lock_guard<std::mutex> guard(heapComponentsLock());
    heapComponents().insert(component);
}

bool forgetHeapComponent(const ComponentBase* component) {
    std::lock_guard<std::mutex> guard(heapComponentsLock());
    return heapComponents().erase(component) != 0;
}

} // namespace Private

void ComponentBase::setGD(const ComponentGDBase* gd) {
    m_gd = gd;
    if (gd) gd->initComponent(this);
}

KESTO_DEFINE_CLASS_DESC(ComponentGDBase, "Kesto::ComponentGDBase", nullptr)

ClassesSet* ComponentGDBase::getClassesSet() {
    static ClassesSet set;
    static const bool registered = [] {
        set.registerClass(&ComponentGDBase::classDesc());
        return true;
    }();
    (void)registered;
    return &set;
}

} // namespace Kesto
