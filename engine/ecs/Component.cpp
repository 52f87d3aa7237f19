#include "engine/ecs/Component.h"

#include "engine/core/log/Log.h"
#include "engine/debugui/ImGuiReflect.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/Entity.h"

#include <imgui.h>

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace Kesto {

namespace Private {

uint32_t nextComponentTypeId() {
    static std::atomic<uint32_t> counter{0};
    return counter.fetch_add(1);
}

bool isOutOfContext(const Entity* entity) { return entity && entity->hasTag(kTagOutOfContext); }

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

int32_t ComponentBase::drawDebugTree(uint32_t options) {
    // A tree node labelled with the component's name around its debug editor, then its
    // reflected fields, editable.
    if (!ImGui::GetCurrentContext()) return 0;
    int32_t changed = 0;
    if (ImGui::TreeNode(getName())) {
        changed = drawDebug(options);
        ImGuiReflect fields;
        reflect(fields);
        if (fields.changed) changed = 1;
        ImGui::TreePop();
    }
    return changed;
}

KESTO_DEFINE_CLASS_DESC(ComponentGDBase, "Kesto::ComponentGDBase", nullptr)

void ComponentGDBase::drawDebugTree() {
    // A tree node labelled with the component's name around the definition's debug view.
    if (!ImGui::GetCurrentContext()) return;
    const char* name = getComponentName();
    if (ImGui::TreeNode(this, "%s", name ? name : "?")) {
        drawDebug();
        ImGui::TreePop();
    }
}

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
