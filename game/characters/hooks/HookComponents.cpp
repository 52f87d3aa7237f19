/*
 * Keeps the two ends of a hook link in step and reads or writes a carrier's trigger cells.
 * Attaching sets the hook's pointer and appends it to the carrier's list, and detaching undoes
 * both. A carrier being destroyed clears its hooks' pointers itself.
 */
#include "game/characters/hooks/HookComponents.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/JReflect.h"

using namespace Kesto;

// Does not leave a former carrier, so a hook that already has one must be detached first or it
// stays in two lists.
void HookCpt::setHookable(HookableCpt* carrier) {
    if (!carrier) return;
    hookable = carrier;
    carrier->addHook(this);
}

void HookCpt::detach() {
    if (!hookable) return;
    hookable->removeHook(this);
    hookable = nullptr;
}

void HookableCpt::onDestroy() {
    // Pointers are cleared directly, since detach would call removeHook and shrink the list during
    // this walk.
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i]) hooks[i]->hookable = nullptr;
    }
    hooks.clear();
}

void HookableCpt::addHook(HookCpt* hook) { hooks.push_back(hook); }

bool HookableCpt::removeHook(HookCpt* hook) {
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i] != hook) continue;
        // The list is rebuilt without index i, so A, B, C without B becomes A, C.
        InlineArray<HookCpt*, 5> kept;
        for (size_t k = 0; k < hooks.size(); ++k) {
            if (k != i) kept.push_back(hooks[k]);
        }
        hooks = kept;
        return true;
    }
    return false;
}

void HookableCpt::reflect(JReflect& j) {
    int32_t size = j.isReading() ? 0 : static_cast<int32_t>(triggersRef.size());
    j.reflect(&size, "sizeOfArray");
    if (j.isReading()) {
        uint32_t arrayLength = 0;
        const JReflect::Value* current = j.getCurrent();
        if (current && current->IsObject()) {
            auto it = current->FindMember("Triggers Ref");
            if (it != current->MemberEnd() && it->value.IsArray()) arrayLength = it->value.Size();
        }
        // Checked before assign, so a count of 3 over an array of 2 leaves the old references
        // untouched.
        if (size < 0 || size > kMaxTriggers || static_cast<uint32_t>(size) != arrayLength) {
            printText("[hooks] warning: \"sizeOfArray\" %d does not fit \"Triggers Ref\" of %u references; ignored\n", size,
                      arrayLength);
            return;
        }
        triggersRef.assign(static_cast<size_t>(size), EntityRef());
    }
    uint32_t n = static_cast<uint32_t>(triggersRef.size());
    if (j.beginArray("Triggers Ref", &n)) {
        for (uint32_t i = 0; i < triggersRef.size(); ++i) {
            j.beginElement(i);
            j.reflect(&triggersRef[i].column, "x");
            j.reflect(&triggersRef[i].row, "y");
            j.endElement();
        }
    }
    j.endArray("Triggers Ref");
}
