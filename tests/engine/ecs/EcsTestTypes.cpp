/*
 * Holds the one Calls record that the counted components write to, registers the four component
 * types a TestWorld accepts, and runs the named scheduler steps in turn, noting which of them ran.
 */
#include "EcsTestTypes.h"

#include "engine/ecs/DebugEntitySystem.h"

namespace EcsTest {

Calls& calls() {
    static Calls c;
    return c;
}

KESTO_DEFINE_CLASS_DESC(PosCptGD, "PosCptGD", &ComponentGDBase::classDesc())

TestWorld::TestWorld() {
    registerComponent<PosCpt>();
    registerComponent<VelCpt>();
    registerComponent<MarkCpt>();
    registerComponent<LaserCpt>();
}

void TestWorld::updateSystems(float) {
    for (const char* name : stepNames) {
        if (getScheduler().beginStep(name, nullptr, 6)) ran.push_back(name);
        getScheduler().endStep();
        if (getDebugEntitySystem()) debugUpdatesSeenByLastStep = getDebugEntitySystem()->getUpdateCount();
    }
}

} // namespace EcsTest
