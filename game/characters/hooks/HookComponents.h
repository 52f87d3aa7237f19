#pragma once
// Hooks: entities that travel with a carrier. A carrier (HookableCpt) lists the cells whose actors
// become its hooks at level start and the hooks attached to it; each hook (HookCpt) points back at
// its carrier. Either side leaving undoes the link on both sides, so no pointer outlives its target.

#include "game/world/EditorComponents.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class JReflect;
}

class HookableCpt;

struct HookState {
    // The carrier this hook follows; null when released.
    HookableCpt* hookable = nullptr;
    // A copy hangs on no carrier until attached.
    void dropEntityLinks() { hookable = nullptr; }
};

class HookCpt : public GameComponent<HookCpt, HookState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "HookCpt"; }

    void reset() override { hookable = nullptr; }
    // A hook that goes away leaves its carrier's list.
    void onDestroy() override { detach(); }

    // With a carrier: follows it and is appended to its hooks. Null does nothing.
    void setHookable(HookableCpt* carrier);
    // Leaves the carrier's hooks (the others keep their order) and follows nothing.
    void detach();
};
GULPER_COMPONENT_GD(HookCpt, ::Kesto::ComponentGD<HookCpt>)

struct HookableState {
    // The cells whose actors become hooks at level start ({"x", "y"} in a layout).
    std::vector<EntityRef> triggersRef;
    // The hooks attached, in the order they were attached.
    InlineArray<HookCpt*, 5> hooks;
    // A copy carries nothing until hooks are attached to it.
    void dropEntityLinks() { hooks.clear(); }
};

class HookableCpt : public GameComponent<HookableCpt, HookableState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "HookableCpt"; }

    // More cell references than a layout may give.
    static constexpr int32_t kMaxTriggers = 4096;

    // Every hook is let go (its carrier pointer cleared), then the list emptied.
    void onDestroy() override;
    // "sizeOfArray" then "Triggers Ref", an array of that many {"x", "y"} objects. A count that is
    // negative, above kMaxTriggers or not the array's length is refused with a warning and the
    // references kept as they were.
    void reflect(Kesto::JReflect& visitor) override;

    void addHook(HookCpt* hook);
    // Erases the first occurrence; false when the hook is not listed.
    bool removeHook(HookCpt* hook);
};
GULPER_COMPONENT_GD(HookableCpt, ::Kesto::ComponentGD<HookableCpt>)
