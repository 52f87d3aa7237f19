// The profiler window's panels (debug UI): shortcuts, timeline, menus, dialogs and the
// statistics windows.

#include "engine/profiler/ProfilerGUI.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/graphics/ImGuiBridge.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kesto {

namespace {

const ImVec4 kPalette[5] = {{1.0f, 0.2392f, 0.1922f, 1.0f},
                            {0.2118f, 0.3608f, 0.898f, 1.0f},
                            {0.0588f, 0.6314f, 0.2784f, 1.0f},
                            {0.8588f, 0.6471f, 0.1569f, 1.0f},
                            {0.5961f, 0.2f, 1.0f, 1.0f}};

bool keyPressed(int32_t code) {
    InputMgr* input = InputMgr::getSingleton();
    return code >= 0 && input && input->isButtonDown(InputDevice::kKeyboard, code) &&
           !input->wasButtonDown(InputDevice::kKeyboard, code);
}

bool keyHeld(int32_t code) {
    InputMgr* input = InputMgr::getSingleton();
    return code >= 0 && input && input->isButtonDown(InputDevice::kKeyboard, code);
}

ImVec4 scaled(const ImVec4& c, float f) {
    return ImVec4(std::clamp(c.x * f, 0.0f, 1.0f), std::clamp(c.y * f, 0.0f, 1.0f), std::clamp(c.z * f, 0.0f, 1.0f), c.w);
}

} // namespace

void ProfilerGUI::handleShortcuts() {
    // The pause key acts once per press; the full-screen key also repeats while held.
    if (keyPressed(m_shortcuts[0].keyCode)) setPaused(!m_paused);
    if (keyHeld(m_shortcuts[1].keyCode)) m_fullscreen = !m_fullscreen;
    // Frame navigation with the arrow keys.
    if (m_frameNavigation && !m_history.empty()) {
        int32_t target = m_navigationFrame;
        if (keyPressed(72)) target -= 1;
        if (keyPressed(74)) target += 1;
        if (keyPressed(75)) target = 0;
        if (keyPressed(73)) target = static_cast<int32_t>(m_historyLength) - 1;
        target = std::clamp(target, 0, static_cast<int32_t>(m_historyLength) - 1);
        if (target != m_navigationFrame) {
            m_navigationFrame = target;
            float offset = 0.0f;
            for (int32_t s = 0; s < target; ++s)
                offset += getRecord(1, (m_firstFrame + uint32_t(s)) % m_historyLength).frameDuration;
            m_viewOffset = -offset;
        }
    }
}

void ProfilerGUI::drawMenuBar() {
    if (!ImGui::BeginMenuBar()) return;
    if (m_exporter && m_exporter->isExportRequested()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0, 0, 1));
        if (ImGui::BeginMenu("Profiler is exporting to file...")) ImGui::EndMenu();
        ImGui::PopStyleColor();
        ImGui::EndMenuBar();
        return;
    }
    if (ImGui::BeginMenu("Options")) {
        if (ImGui::MenuItem("Fullscreen", m_shortcuts[1].label.c_str(), m_fullscreen)) m_fullscreen = !m_fullscreen;
        if (ImGui::MenuItem("Pause", m_shortcuts[0].label.c_str(), m_paused)) setPaused(!m_paused);
        if (ImGui::MenuItem("Export to file", m_shortcuts[2].label.c_str(), m_exportToggle)) m_exportToggle = !m_exportToggle;
        if (ImGui::MenuItem("Frame navigation", nullptr, m_frameNavigation)) setFrameNavigation(!m_frameNavigation);
        float frames = static_cast<float>(m_historyLength);
        if (ImGui::DragFloat("Frames Displayed", &frames, 0.1f, 1.0f, 30.0f, "%0.f") && !m_paused)
            setHistoryLength(static_cast<uint32_t>(frames));
        if (m_paused && ImGui::IsItemHovered()) ImGui::SetTooltip("Unpause to edit");
        ImGui::DragFloat("LOD Threshold", &m_lodThreshold, 0.1f, 0.0f, 100.0f, "%0.f pixels");
        ImGui::DragFloat("Marker Min Size", &m_markerMinSize, 0.1f, 0.0f, 100.0f, "%0.f pixels");
        ImGui::DragInt("GPU Max Depth", &m_gpuMaxDepth, 0.1f, 1, 32, "%d");
        ImGui::DragInt("CPU Max Depth", &m_cpuMaxDepth, 0.1f, 1, 32, "%d");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Pause Conditions")) {
        for (size_t i = 0; i < m_pauseConditions.size(); ++i) {
            PauseCondition& condition = m_pauseConditions[i];
            char label[192];
            switch (condition.type) {
            case PauseCondition::kFrameCpu: std::snprintf(label, sizeof label, "CPU: %f##%zu", condition.limit, i); break;
            case PauseCondition::kFrameGpu: std::snprintf(label, sizeof label, "GPU: %f##%zu", condition.limit, i); break;
            case PauseCondition::kMarker:
                std::snprintf(label, sizeof label, "Marker \"%s\": %f##%zu", condition.markerName, condition.limit, i);
                break;
            default: std::snprintf(label, sizeof label, "ERROR##%zu", i);
            }
            if (ImGui::BeginMenu(label)) {
                if (ImGui::MenuItem("Enabled", nullptr, condition.enabled)) condition.enabled = !condition.enabled;
                bool removed = false;
                if (ImGui::MenuItem("Edit")) {
                    m_workingCondition = condition;
                    m_openPauseDialog = true;
                    removed = true;
                }
                if (ImGui::MenuItem("Delete")) removed = true;
                ImGui::EndMenu();
                if (removed) {
                    m_pauseConditions.erase(m_pauseConditions.begin() + static_cast<ptrdiff_t>(i));
                    saveSettings();
                    break;
                }
            }
        }
        if (!m_pauseConditions.empty()) ImGui::Separator();
        if (ImGui::MenuItem("Add Pause Condition")) {
            m_workingCondition = PauseCondition{};
            m_openPauseDialog = true;
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Marker stats")) {
        if (ImGui::MenuItem("Add Marker stats")) m_openStatsDialog = true;
        for (int side = 0; side < 2; ++side) {
            if (ImGui::BeginMenu(side == 0 ? "Show CPU frame stats" : "Show GPU frame stats")) {
                for (uint32_t frames : {100u, 1000u, 10000u}) {
                    char label[32];
                    std::snprintf(label, sizeof label, "%u frames", frames);
                    if (ImGui::MenuItem(label)) {
                        addMarkerStats(side == 0 ? m_cpuStats : m_gpuStats, "Frame", frames);
                        saveSettings();
                    }
                }
                ImGui::EndMenu();
            }
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Highlight")) {
        ImGui::SetNextItemWidth(100.0f);
        ImGui::InputText("##Highlight", m_highlight, sizeof m_highlight);
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
}

void ProfilerGUI::drawTimeline() {
    Profiler* profiler = Profiler::get();
    // Header: the visible range.
    float start = -m_viewOffset;
    float end = start + m_visibleSpan;
    const float speed = 10.0f / std::max(m_pixelsPerMs, 0.001f);
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::DragFloat("Start", &start, speed, -1000.0f, 1000.0f, "%.3fms")) m_viewOffset = -start;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::DragFloat("End", &end, speed, start + 0.1f, start + 1000.0f, "%.3fms")) m_viewOffset = -(end - m_visibleSpan);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    ImGui::DragFloat("Size", &m_visibleSpan, speed, 0.0f, 1000.0f, "%.3fms");
    m_visibleSpan = std::max(m_visibleSpan, 0.001f);

    ImGui::BeginChild("MarkerArea", ImVec2(0, 0), false, ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoMove);
    const float areaWidth = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    m_pixelsPerMs = areaWidth / m_visibleSpan;
    const ImVec2 areaOrigin = ImGui::GetCursorScreenPos();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    ImGuiTextFilter highlight(m_highlight);
    if (!profiler || m_history.empty() || m_rows.empty()) {
        ImGui::TextUnformatted(profiler ? "Waiting for frames..." : "No profiler");
        ImGui::EndChild();
        return;
    }
    for (uint32_t row = 0; row < m_rows.size(); ++row) {
        ProfilerRow& r = m_rows[row];
        bool full = false;
        for (uint32_t s = 0; s < m_historyLength; ++s) full |= getRecord(row, s).markerCount > r.eventsPerFrame;
        char header[64];
        std::snprintf(header, sizeof header, "%s%s##row%u", r.name, full ? " (FULL)" : "", row);
        if (full) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0, 0, 1));
        r.open = ImGui::CollapsingHeader(header, r.open ? ImGuiTreeNodeFlags_DefaultOpen : 0);
        if (full) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s%u markers\nper frame", full ? "At least\n" : "", getRecord(row, m_firstFrame % m_historyLength).markerCount);
        const int32_t maxDepth = r.open ? (row == 0 ? m_gpuMaxDepth : m_cpuMaxDepth) : 1;
        int32_t depth = 1;
        for (uint32_t s = 0; s < m_historyLength; ++s) {
            const ProfilerFrameRecord& record = getRecord(row, s);
            for (int32_t k = maxDepth - 1; k >= depth; --k) {
                if (!record.levels[k].empty()) {
                    depth = k + 1;
                    break;
                }
            }
        }
        const ImVec2 bandOrigin = ImGui::GetCursorScreenPos();
        float frameStart = m_viewOffset;
        for (uint32_t s = 0; s < m_historyLength; ++s) {
            const uint32_t frame = m_firstFrame + s;
            const ProfilerFrameRecord& record = getRecord(row, frame % m_historyLength);
            for (int32_t k = 0; k < depth; ++k) {
                const std::vector<ProfilerMarkerEntry>& level = record.levels[k];
                for (size_t i = 0; i < level.size(); ++i) {
                    const ProfilerMarkerEntry& entry = level[i];
                    const float x0 = bandOrigin.x + (frameStart + entry.start) * m_pixelsPerMs;
                    const float width = entry.duration * m_pixelsPerMs - 1.0f;
                    if (x0 + width < areaOrigin.x) continue;
                    if (x0 > areaOrigin.x + areaWidth) break;
                    if (width < m_markerMinSize) continue;
                    ImVec4 colour = (m_highlight[0] && !highlight.PassFilter(entry.name))
                                        ? ImVec4(0.1176f, 0.1176f, 0.1176f, 1.0f)
                                        : kPalette[entry.group % 5];
                    colour = scaled(colour, 1.0f - 0.15f * static_cast<float>(k % 5));
                    ImGui::SetCursorScreenPos(ImVec2(x0, bandOrigin.y + static_cast<float>(k) * 21.0f));
                    ImGui::PushStyleColor(ImGuiCol_Button, colour);
                    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, scaled(colour, 0.8f));
                    ImGui::PushStyleColor(ImGuiCol_ButtonActive, scaled(colour, 1.2f));
                    ImGui::PushID(static_cast<int>((row * 31 + s) * 4096 + uint32_t(k) * 1024 + i));
                    ImGui::Button(width > 10.0f ? entry.name : "", ImVec2(std::max(width, 1.0f), 20.0f));
                    ImGui::PopID();
                    ImGui::PopStyleColor(3);
                    if (ImGui::IsItemHovered()) {
                        ImGui::BeginTooltip();
                        ImGui::TextColored(colour, "%s", entry.name);
                        ImGui::Text("(%.3fms)", entry.duration);
                        ImGui::Text("%.3fms from frame start", entry.start);
                        if (record.frameDuration > 0.0f)
                            ImGui::Text("%.2f%% of frame time", entry.duration / record.frameDuration * 100.0f);
                        const int children = entry.firstChild == 0xFFFF ? 0 : entry.childEnd - entry.firstChild;
                        ImGui::Text("%d child markers", children);
                        ImGui::EndTooltip();
                        if (ImGui::IsMouseDoubleClicked(0)) r.open = !r.open;
                    }
                    if (m_paused && ImGui::BeginPopupContextItem("marker context menu")) {
                        for (uint32_t frames : {100u, 1000u, 10000u}) {
                            char label[48];
                            std::snprintf(label, sizeof label, "Show stats (%u frames)", frames);
                            if (ImGui::MenuItem(label)) {
                                addMarkerStats(row == 0 ? m_gpuStats : m_cpuStats, entry.name, frames);
                                saveSettings();
                            }
                        }
                        if (ImGui::MenuItem("Add Pause Condition")) {
                            m_workingCondition = PauseCondition{};
                            m_workingCondition.type = PauseCondition::kMarker;
                            m_workingCondition.limit = entry.duration;
                            std::snprintf(m_workingCondition.markerName, sizeof m_workingCondition.markerName, "%s",
                                          entry.name ? entry.name : "");
                            m_openPauseDialog = true;
                        }
                        ImGui::EndPopup();
                    }
                }
            }
            // Frame start line and label.
            const float fx = bandOrigin.x + frameStart * m_pixelsPerMs;
            drawList->AddLine(ImVec2(fx, bandOrigin.y), ImVec2(fx, bandOrigin.y + static_cast<float>(depth) * 21.0f),
                              IM_COL32(255, 255, 255, 80));
            if (row == 0 && record.frameDuration > 0.0f) {
                char label[48];
                std::snprintf(label, sizeof label, "FRAME %.2fms", record.frameDuration);
                drawList->AddText(ImVec2(fx + 4.0f, bandOrigin.y), IM_COL32(255, 255, 255, 200), label);
            }
            frameStart += record.frameDuration;
        }
        ImGui::SetCursorScreenPos(ImVec2(bandOrigin.x, bandOrigin.y + static_cast<float>(depth) * 21.0f + 10.0f));
        ImGui::Dummy(ImVec2(1, 1));
    }
    // Wheel zoom around the cursor and left-drag panning.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        const ImGuiIO& io = ImGui::GetIO();
        const float cursorMs = (io.MousePos.x - areaOrigin.x) / m_pixelsPerMs;
        drawList->AddLine(ImVec2(io.MousePos.x, areaOrigin.y), ImVec2(io.MousePos.x, areaOrigin.y + ImGui::GetWindowHeight()),
                          IM_COL32(255, 255, 255, 204));
        if (io.MouseWheel != 0.0f) {
            const float timeUnder = cursorMs - m_viewOffset;
            m_visibleSpan = std::max(m_visibleSpan * (1.0f - 0.25f * io.MouseWheel), 0.001f);
            m_viewOffset = cursorMs * (m_visibleSpan / (areaWidth / m_pixelsPerMs)) - timeUnder;
        }
        if (ImGui::IsMouseDragging(0)) m_viewOffset += io.MouseDelta.x / m_pixelsPerMs;
    }
    ImGui::EndChild();
}

void ProfilerGUI::drawDialogs() {
    if (m_openStatsDialog) {
        ImGui::OpenPopup("Add Marker stats");
        m_openStatsDialog = false;
    }
    if (m_openPauseDialog) {
        ImGui::OpenPopup("Add Pause Condition");
        m_openPauseDialog = false;
    }
    auto nameList = [&](char* filterText, size_t filterSize, uint32_t sides, auto chosen) {
        updateMarkerNameDataBase();
        ImGui::InputText("MarkerName", filterText, filterSize);
        ImGuiTextFilter filter(filterText);
        if (ImGui::BeginListBox("List", ImVec2(-1, 120))) {
            for (const ProfilerMarkerName& name : m_markerNames) {
                if (!name.name || !(name.seen & sides) || !filter.PassFilter(name.name)) continue;
                if (ImGui::Selectable(name.name)) {
                    std::snprintf(filterText, filterSize, "%s", name.name);
                    chosen(name.name);
                }
            }
            ImGui::EndListBox();
        }
    };
    ImGui::SetNextWindowSize(ImVec2(280, 230));
    if (ImGui::BeginPopupModal("Add Marker stats", nullptr, ImGuiWindowFlags_NoResize)) {
        ImGui::RadioButton("CPU markers", &m_statsSide, 1);
        ImGui::SameLine();
        ImGui::RadioButton("GPU markers", &m_statsSide, 2);
        ImGui::TextUnformatted("Frames number :");
        ImGui::RadioButton("100", &m_statsFrames, 100);
        ImGui::SameLine();
        ImGui::RadioButton("1000", &m_statsFrames, 1000);
        ImGui::SameLine();
        ImGui::RadioButton("10000", &m_statsFrames, 10000);
        nameList(m_statsFilter, sizeof m_statsFilter, static_cast<uint32_t>(m_statsSide),
                 [&](const char* name) { m_statsChosen = name; });
        if (!m_statsChosen.empty() && ImGui::Button("OK")) {
            addMarkerStats(m_statsSide == 2 ? m_gpuStats : m_cpuStats, m_statsChosen.c_str(), static_cast<uint32_t>(m_statsFrames));
            saveSettings();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::SetNextWindowSize(ImVec2(260, 330));
    bool pauseDialogOpen = true;
    if (ImGui::BeginPopupModal("Add Pause Condition", &pauseDialogOpen, ImGuiWindowFlags_NoResize)) {
        const char* types[] = {"Frame (CPU)", "Frame (GPU)", "Marker"};
        int type = std::clamp(m_workingCondition.type, 0, 2);
        if (ImGui::Combo("Type", &type, types, 3)) m_workingCondition.type = type;
        if (m_workingCondition.type == PauseCondition::kMarker) {
            ImGui::RadioButton("CPU markers", &m_pauseSide, 1);
            ImGui::RadioButton("GPU markers", &m_pauseSide, 2);
            ImGui::RadioButton("All markers", &m_pauseSide, 3);
            nameList(m_pauseFilter, sizeof m_pauseFilter, static_cast<uint32_t>(m_pauseSide), [&](const char* name) {
                std::snprintf(m_workingCondition.markerName, sizeof m_workingCondition.markerName, "%s", name);
            });
        }
        ImGui::InputFloat("Limit(ms)", &m_workingCondition.limit, 1.0f, 0.0f, "%.3f");
        ImGui::InputInt("Frame Delay", &m_workingCondition.delay, 1, 100);
        m_workingCondition.delay = std::max(m_workingCondition.delay, 0);
        if (ImGui::Button("Save")) {
            m_pauseConditions.push_back(m_workingCondition);
            saveSettings();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

void ProfilerGUI::MarkerStats::display(const char* listLabel, uint32_t frame) {
    if (!open) return;
    const uint32_t currentBucket = mode == kContinuous ? static_cast<uint32_t>(bucketIndex) % kBuckets : (frame / framesPerBucket) % kBuckets;
    float overallMin = 0, overallMax = 0, meanMax = 0, sumAverage = 0, largestCount = 0, sumMinima = 0;
    uint32_t n = 0;
    bool first = true;
    for (uint32_t b = 0; b < kBuckets; ++b) {
        if (b == currentBucket || buckets[b].minimum == kEmptyBucket) continue;
        const Bucket& bucket = buckets[b];
        overallMin = first ? bucket.minimum : std::min(overallMin, bucket.minimum);
        overallMax = first ? bucket.maximum : std::max(overallMax, bucket.maximum);
        first = false;
        meanMax += bucket.maximum;
        sumAverage += bucket.average;
        sumMinima += bucket.minimum;
        largestCount = std::max(largestCount, bucket.count);
        ++n;
    }
    float deviation = 0.0f;
    if (n > 0) {
        meanMax /= static_cast<float>(n);
        for (uint32_t b = 0; b < kBuckets; ++b) {
            if (b == currentBucket || buckets[b].minimum == kEmptyBucket) continue;
            deviation += (buckets[b].maximum - meanMax) * (buckets[b].maximum - meanMax);
        }
        deviation = std::sqrt(deviation / static_cast<float>(n));
    }
    const float average = n > 0 ? sumAverage / static_cast<float>(n) : 0.0f;
    float ceiling = meanMax + deviation;
    if (plotFloor > 0.0f && plotFloor > ceiling) ceiling = plotFloor * 1.01f;
    float maxima[kBuckets - 1], minima[kBuckets - 1], averages[kBuckets - 1];
    for (uint32_t i = 0; i < kBuckets - 1; ++i) {
        const Bucket& bucket = buckets[(currentBucket + 1 + i) % kBuckets];
        const bool empty = bucket.minimum == kEmptyBucket;
        maxima[i] = bucket.maximum;
        minima[i] = empty ? 0.0f : bucket.minimum;
        averages[i] = bucket.average;
    }
    char title[256];
    std::snprintf(title, sizeof title, "%s - %s (%u frames)", listLabel, name.c_str(), framesPerBucket * 100);
    if (ImGui::Begin(title, &open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize)) {
        const bool single = framesPerBucket == 1 && largestCount > 0.9f && largestCount < 1.1f;
        const ImVec2 plotOrigin = ImGui::GetCursorScreenPos();
        ImGui::PushStyleColor(ImGuiCol_PlotLines, single ? ImVec4(1, 1, 0, 1) : ImVec4(1, 0.2353f, 0.2353f, 1));
        ImGui::PlotLines("##max", maxima, kBuckets - 1, 0, nullptr, plotFloor, ceiling, ImVec2(220, 70));
        ImGui::PopStyleColor();
        if (!single) {
            ImGui::SetCursorScreenPos(plotOrigin);
            ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
            ImGui::PushStyleColor(ImGuiCol_PlotLines, ImVec4(0, 1, 0, 1));
            ImGui::PlotLines("##min", minima, kBuckets - 1, 0, nullptr, plotFloor, ceiling, ImVec2(220, 70));
            ImGui::SetCursorScreenPos(plotOrigin);
            ImGui::PushStyleColor(ImGuiCol_PlotLines, ImVec4(1, 1, 0, 1));
            ImGui::PlotLines("##avg", averages, kBuckets - 1, 0, nullptr, plotFloor, ceiling, ImVec2(220, 70));
            ImGui::PopStyleColor(3);
        }
        if (ImGui::IsItemHovered() && ImGui::GetIO().MouseWheel != 0.0f) {
            plotFloor = std::clamp(plotFloor + 0.1f * average * ImGui::GetIO().MouseWheel, 0.0f,
                                   n > 0 ? sumMinima / static_cast<float>(n) : 0.0f);
        }
        ImGui::SameLine(220);
        ImGui::BeginGroup();
        ImGui::Text("%.3f", ceiling);
        ImGui::Dummy(ImVec2(1, 40));
        ImGui::Text("%.3f", plotFloor);
        ImGui::EndGroup();
        ImGui::SameLine(270);
        ImGui::BeginGroup();
        ImGui::TextUnformatted("Time");
        ImGui::SetNextItemWidth(100);
        const char* modes[] = {"Per Marker", "Per Frame", "Continuous"};
        int chosen = mode;
        if (ImGui::Combo("##Mode", &chosen, modes, 3)) {
            mode = chosen;
            reset();
        }
        if (ImGui::Button("Reset")) reset();
        if (plotFloor != 0.0f && ImGui::Button("Reset Scale")) plotFloor = 0.0f;
        ImGui::EndGroup();
        if (single) {
            ImGui::TextColored(ImVec4(1, 1, 0, 1), "Avg:%.3f ms", meanMax);
        } else {
            ImGui::TextColored(ImVec4(0, 1, 0, 1), "Min:%.3f", overallMin);
            ImGui::SameLine();
            ImGui::TextColored(ImVec4(1, 1, 0, 1), "Avg:%.3f", average);
            ImGui::SameLine();
            ImGui::TextColored(ImVec4(1, 0.2353f, 0.2353f, 1), "Max:%.3f", overallMax);
        }
    }
    ImGui::End();
}

} // namespace Kesto
