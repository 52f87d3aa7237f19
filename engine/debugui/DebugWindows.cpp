/*
 * Draws the debug counters window and the texture visualizer into the current Dear ImGui frame.
 * draw() consults one open flag per window, and the close button of the counters window clears its
 * flag through the pointer given to Begin. The filter text is edited in a member buffer, filled
 * from DebugStats at construction and handed back on each edit.
 */
#include "engine/debugui/DebugWindows.h"

#include "engine/core/debug/DebugStats.h"

#include <imgui.h>

#include <cstdio>

namespace Kesto {

DebugWindows::DebugWindows() {
    std::snprintf(m_watchFilter, sizeof m_watchFilter, "%s", DebugStats::getWatchFilter());
}

DebugWindows::~DebugWindows() = default;

void DebugWindows::draw() {
    if (!ImGui::GetCurrentContext()) return;
    if (countersOpen) drawCounters();
    if (texturesOpen) m_textures.draw(&texturesOpen, ImVec2(600, 300), ImGuiWindowFlags_MenuBar);
}

void DebugWindows::drawCounters() {
    ImGui::SetNextWindowSize(ImVec2(360, 240), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Debug counters", &countersOpen)) {
        // InputText returns true only in a frame where the text changed, so the filter is not set
        // again every frame.
        if (ImGui::InputText("Break on loading", m_watchFilter, sizeof m_watchFilter)) DebugStats::setWatchFilter(m_watchFilter);
        ImGui::SameLine();
        helpMarker(
            "Comma-separated parts of file paths; a leading '-' excludes. Loading a matching file stops in "
            "the debugger once.");
        if (ImGui::BeginTable("counters", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
            ImGui::TableSetupColumn("Category");
            ImGui::TableSetupColumn("Name");
            ImGui::TableSetupColumn("Value");
            ImGui::TableSetupColumn("Max");
            ImGui::TableHeadersRow();
            DebugStats::forEachCounter([](const DebugCounter& counter) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(counter.category ? counter.category : "");
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(counter.name ? counter.name : "");
                ImGui::TableNextColumn();
                // Value and maximum are loaded one after the other, so a row may mix two moments
                // while other threads count.
                ImGui::Text("%d", counter.value.load());
                ImGui::TableNextColumn();
                ImGui::Text("%d", counter.maximum.load());
            });
            ImGui::EndTable();
        }
    }
    // End() is due even when Begin() returned false, whereas EndTable() belongs only to a
    // BeginTable() that returned true.
    ImGui::End();
}

} // namespace Kesto
