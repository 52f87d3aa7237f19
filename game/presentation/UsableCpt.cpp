/*
 * Resets, serialises and edits the zone settings of a usable entity. The two character counts are
 * left out of all three, because they are results that UsableSystem writes.
 */
#include "game/presentation/UsableCpt.h"

#include "engine/reflection/JReflect.h"

#include <imgui.h>

using namespace Kesto;

void UsableCpt::reset() {
    // The values come from a default-constructed state, so the defaults in UsableState remain
    // their single source.
    const UsableState fresh;
    deactivationZoneRadius = fresh.deactivationZoneRadius;
    activationZoneRadius = fresh.activationZoneRadius;
    actionZoneRadius = fresh.actionZoneRadius;
    neutralZoneRadius = fresh.neutralZoneRadius;
}

void UsableCpt::reflect(JReflect& visitor) {
    visitor.reflectFloat2(&offset.x, "offset");
    visitor.reflect(&deactivationZoneRadius, "deactivationZoneRadius");
    visitor.reflect(&activationZoneRadius, "activationZoneRadius");
    visitor.reflect(&actionZoneRadius, "actionZoneRadius");
    visitor.reflect(&neutralZoneRadius, "neutralZoneRadius");
}

int32_t UsableCpt::drawDebug(uint32_t options) {
    (void)options;
    if (!ImGui::GetCurrentContext()) return 0;
    // Equal minimum and maximum mean no limit in ImGui, so a radius can be dragged to negative
    // values. The non-short-circuiting |= matters: with || the fields after a changed one would
    // not be drawn in that frame.
    bool changed = ImGui::DragFloat2("offset", &offset.x, 0.01f, 0.0f, 0.0f, "%.3f");
    changed |= ImGui::DragFloat("deactivationZoneRadius", &deactivationZoneRadius, 0.01f, 0.0f, 0.0f, "%.3f");
    changed |= ImGui::DragFloat("activationZoneRadius", &activationZoneRadius, 0.01f, 0.0f, 0.0f, "%.3f");
    changed |= ImGui::DragFloat("actionZoneRadius", &actionZoneRadius, 0.01f, 0.0f, 0.0f, "%.3f");
    changed |= ImGui::DragFloat("neutralZoneRadius", &neutralZoneRadius, 0.01f, 0.0f, 0.0f, "%.3f");
    return changed ? 1 : 0;
}
