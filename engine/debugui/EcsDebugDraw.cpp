// The drawing of the entity-component system's debug views: component trees, template
// definitions, the "Filters debug" window and the "Systems'methods" window. The ECS itself knows
// nothing of Dear ImGui; these members are defined here, beside the rest of the debug UI.
#include "engine/core/log/Log.h"
#include "engine/debugui/EntityInspector.h"
#include "engine/debugui/ImGuiReflect.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/System.h"

#include <imgui.h>

namespace Kesto {

// The result is drawDebug()'s own answer, replaced by 1 when a reflected field was edited. A
// closed node draws no fields and gives 0, as does a missing ImGui context.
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

void ComponentGDBase::drawDebugTree() {
    // A tree node labelled with the component's name around the definition's debug view.
    if (!ImGui::GetCurrentContext()) return;
    const char* name = getComponentName();
    // The definition's address is the node's id, so two definitions with the same component name
    // open and close independently. The name goes through "%s", so a percent sign in it is not
    // read as a format.
    if (ImGui::TreeNode(this, "%s", name ? name : "?")) {
        drawDebug();
        ImGui::TreePop();
    }
}

void EntityGD::drawDebug() {
    // Without the debug UI the name goes to the log.
    if (!ImGui::GetCurrentContext()) {
        printText("GD : %s\n", m_name.c_str());
        return;
    }
    ImGui::Text("GD : %s", m_name.c_str());
    for (ComponentGDBase* d : m_definitions) d->drawDebugTree();
}

void EntityFilterMgr::drawDebugWindow(bool* open) {
    if (!ImGui::GetCurrentContext()) return;
    // False means collapsed or clipped; End() must still be called to balance Begin().
    if (!ImGui::Begin("Filters debug", open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    forEachFilter([](EntityFilter* filter) {
        // The filter's address scopes the ids below, which keeps filters of the same name apart.
        ImGui::PushID(filter);
        if (ImGui::CollapsingHeader(filter->getName() ? filter->getName() : "?")) {
            const std::vector<Entity*>& entities = filter->getEntities();
            for (size_t i = 0; i < entities.size(); ++i) {
                // The entity's address is the id and the index only the label, so a node stays
                // open when its entity moves to another place in the list.
                if (ImGui::TreeNode(entities[i], "%i", static_cast<int>(i))) {
                    EntityInspector::drawInspector(entities[i], EntityInspector::kFiltersWindowOptions);
                    ImGui::TreePop();
                }
            }
        }
        // The three counts are drawn even while the header is closed. Columns(1) below ends the
        // layout before the next filter.
        ImGui::Columns(3, nullptr, false);
        ImGui::Text("%i entities", static_cast<int>(filter->getEntities().size()));
        ImGui::NextColumn();
        ImGui::Text("%i just added", static_cast<int>(filter->getJustAdded().size()));
        ImGui::NextColumn();
        ImGui::Text("%i just removed", static_cast<int>(filter->getJustRemoved().size()));
        ImGui::Columns(1);
        ImGui::PopID();
    });
    ImGui::End();
}

void SystemsScheduler::drawWindow(bool* open) {
    if (!ImGui::GetCurrentContext()) return;
    // Set before Begin(), so a collapsed window counts as drawn too.
    m_windowDrawn = true;
    if (!ImGui::Begin("Systems'methods", open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    if (m_stepping) {
        if (ImGui::Button("Next->")) nextStep();
        ImGui::SameLine();
    }
    // Reset is offered in either special mode; the group choice appears only when neither is
    // active and there are group names.
    if (m_manual || m_stepping) {
        if (ImGui::Button("Reset")) resetModes();
    } else if (!m_groupNames.empty()) {
        int selected = m_selectedGroup;
        // Combo reads the names as one block of zero-separated strings. It edits a local copy, and
        // the choice is stored only after the check against the masks, which are a separate list.
        if (ImGui::Combo("Config", &selected, m_groupNames.data()) && selected >= 0 &&
            static_cast<size_t>(selected) < m_groupMasks.size()) {
            m_selectedGroup = selected;
            setGroupMask(m_groupMasks[static_cast<size_t>(selected)]);
        }
    }
    ImGui::Columns(4, "steps");
    for (uint64_t index = 0; index < m_steps.size(); ++index) {
        Step& step = m_steps[index];
        ImGui::PushID(&step);
        if (step.enabled) {
            // The step's part of the frame's step time, or 0 when no time was measured. A share of
            // 0.5 draws a bar 15 pixels wide with red at 0.5 * 180 + 75 = 165; a share of 1 gives
            // 30 pixels and 255.
            const float share = m_frameStepTime > 0.0f ? step.elapsed / m_frameStepTime : 0.0f;
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const int red = static_cast<int>(share * 180.0f + 75.0f);
            ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + share * 30.0f, at.y + 20.0f),
                                                      IM_COL32(red > 255 ? 255 : red, 0x87, 0, 255));
            // Cleared once drawn, so the next bar shows only time recorded after this point. A
            // disabled step or a collapsed window clears nothing.
            step.elapsed = 0.0f;
        }
        // Draw-list rectangles take no room in the layout; the dummy reserves the bar's cell, for
        // disabled steps as well, so the columns stay aligned.
        ImGui::Dummy(ImVec2(30.0f, 20.0f));
        ImGui::NextColumn();
        ImGui::TextUnformatted(step.name);
        ImGui::NextColumn();
        bool enabled = step.enabled;
        // The checkbox works on a copy, so the change goes through setStepEnabled() and not
        // straight into the step.
        if (ImGui::Checkbox("Enable", &enabled)) setStepEnabled(index, enabled);
        ImGui::NextColumn();
        // Before stepping begins, every row offers to start at its step; afterwards only the row
        // of the current step has controls.
        if (!m_stepping) {
            if (ImGui::Button("||")) startStepping(index);
        } else if (index == m_steppingIndex) {
            ImGui::TextColored(ImVec4(232 / 255.0f, 210 / 255.0f, 11 / 255.0f, 1.0f), "Stepping");
            ImGui::SameLine();
            if (ImGui::Button("execute")) executeStep();
        }
        ImGui::NextColumn();
        ImGui::PopID();
    }
    ImGui::Columns(1);
    ImGui::End();
}

} // namespace Kesto
