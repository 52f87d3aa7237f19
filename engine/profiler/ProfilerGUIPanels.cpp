// The profiler window's panels (debug UI): shortcuts, timeline, menus, dialogs and the
// statistics windows.

#include "engine/profiler/ProfilerGUI.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/graphics/ImGuiBridge.h"
#include "engine/profiler/ProfilerTimeline.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kesto {

namespace {

// Markers pick a colour by group and tasks by name hash, in both cases modulo 5, so that literal
// must follow the size of this array wherever it is indexed.
const ImVec4 kPalette[5] = {{1.0f, 0.2392f, 0.1922f, 1.0f},
                            {0.2118f, 0.3608f, 0.898f, 1.0f},
                            {0.0588f, 0.6314f, 0.2784f, 1.0f},
                            {0.8588f, 0.6471f, 0.1569f, 1.0f},
                            {0.5961f, 0.2f, 1.0f, 1.0f}};

// Reports the press edge: the key is down now and was not down in the previous input state. A
// negative code, the default of an unset Shortcut, fails the first test, so the input manager is
// never asked about it.
bool keyPressed(int32_t code) {
    InputMgr* input = InputMgr::getSingleton();
    return code >= 0 && input && input->isButtonDown(InputDevice::kKeyboard, code) &&
           !input->wasButtonDown(InputDevice::kKeyboard, code);
}

// Unlike keyPressed this looks at the present state alone, so it stays true on every call for as
// long as the key is held.
bool keyHeld(int32_t code) {
    InputMgr* input = InputMgr::getSingleton();
    return code >= 0 && input && input->isButtonDown(InputDevice::kKeyboard, code);
}

// Multiplies the three colour channels and leaves alpha alone. The clamp matters for factors above
// 1: a blue of 0.898 times 1.2 would be 1.078 and is held at 1.
ImVec4 scaled(const ImVec4& c, float f) {
    return ImVec4(std::clamp(c.x * f, 0.0f, 1.0f), std::clamp(c.y * f, 0.0f, 1.0f), std::clamp(c.z * f, 0.0f, 1.0f), c.w);
}

} // namespace

// Polls the first two shortcuts only. The third slot is used in this panel code just for the label
// of the export menu entry.
void ProfilerGUI::handleShortcuts() {
    // The pause key acts once per press; the full-screen key also repeats while held.
    if (keyPressed(m_shortcuts[0].keyCode)) setPaused(!m_paused);
    if (keyHeld(m_shortcuts[1].keyCode)) m_fullscreen = !m_fullscreen;
    // Frame navigation with the arrow keys.
    if (m_frameNavigation && !m_history.empty()) {
        // The step is passed on unclamped: from slot 0 this asks for -1, and the next line can ask
        // for m_historyLength, so navigateToFrame has to cope with values just outside the
        // history.
        if (keyPressed(72)) navigateToFrame(m_navigationFrame - 1);
        if (keyPressed(74)) navigateToFrame(m_navigationFrame + 1);
        if (keyPressed(75)) navigateToFrame(0);
        if (keyPressed(73)) navigateToFrame(static_cast<int32_t>(m_historyLength) - 1);
    }
}

// Builds the menus and applies their choices directly to the members. The two dialogs are not
// opened from here; the entries only raise flags, which drawDialogs turns into popups. EndMenuBar
// may be called only after BeginMenuBar returned true, hence the plain return here and the paired
// call on every later exit.
void ProfilerGUI::drawMenuBar() {
    if (!ImGui::BeginMenuBar()) return;
    // While an export is requested, one red entry with an empty menu replaces all the others, so
    // no option can be changed from the menu bar. The text colour has to be popped before this
    // early return or it would leak into the rest of the window.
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
        // The drag edits a float copy that is rebuilt from m_historyLength on each draw. While
        // paused the changed value is therefore simply dropped, and the history keeps its length.
        float frames = static_cast<float>(m_historyLength);
        if (ImGui::DragFloat("Frames Displayed", &frames, 0.1f, 1.0f, 30.0f, "%0.f") && !m_paused)
            setHistoryLength(static_cast<uint32_t>(frames));
        // IsItemHovered refers to the last submitted item, so this line has to stay directly after
        // the drag it explains.
        if (m_paused && ImGui::IsItemHovered()) ImGui::SetTooltip("Unpause to edit");
        ImGui::DragFloat("LOD Threshold", &m_lodThreshold, 0.1f, 0.0f, 100.0f, "%0.f pixels");
        ImGui::DragFloat("Marker Min Size", &m_markerMinSize, 0.1f, 0.0f, 100.0f, "%0.f pixels");
        // The upper limit of both depth settings equals ProfilerFrameRecord::kLevels. drawTimeline
        // starts its scan at levels[maxDepth - 1], so a value above 32 would index past the array.
        ImGui::DragInt("GPU Max Depth", &m_gpuMaxDepth, 0.1f, 1, 32, "%d");
        ImGui::DragInt("CPU Max Depth", &m_cpuMaxDepth, 0.1f, 1, 32, "%d");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Pause Conditions")) {
        // At most one condition is removed per pass: the loop stops after an erase, and the
        // remaining entries appear again on the next draw.
        for (size_t i = 0; i < m_pauseConditions.size(); ++i) {
            PauseCondition& condition = m_pauseConditions[i];
            char label[192];
            switch (condition.type) {
            // Text after ## is not shown but still counts for the ImGui ID. Without the index, two
            // conditions with the same type and limit would share one menu.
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
                    // Editing moves the condition into the working copy and takes it off the list;
                    // Save in the dialog appends it again, so an edited condition ends up last.
                    // The copy must be made before the erase below, because condition is a
                    // reference into the vector.
                    m_workingCondition = condition;
                    m_openPauseDialog = true;
                    removed = true;
                }
                if (ImGui::MenuItem("Delete")) removed = true;
                ImGui::EndMenu();
                // The erase waits until EndMenu has closed the submenu, which keeps the Begin and
                // End calls paired. Afterwards condition dangles and the indexes have shifted, so
                // nothing may touch either before the break.
                if (removed) {
                    m_pauseConditions.erase(m_pauseConditions.begin() + static_cast<ptrdiff_t>(i));
                    saveSettings();
                    break;
                }
            }
        }
        if (!m_pauseConditions.empty()) ImGui::Separator();
        if (ImGui::MenuItem("Add Pause Condition")) {
            // Starts from the defaults (CPU frame, 17 ms, no delay), so values left from an
            // earlier edit do not show up in the dialog.
            m_workingCondition = PauseCondition{};
            m_openPauseDialog = true;
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Marker stats")) {
        if (ImGui::MenuItem("Add Marker stats")) m_openStatsDialog = true;
        // Side 0 feeds the CPU list and side 1 the GPU list. Both follow the pseudo-marker
        // "Frame", and the settings are saved after each addition.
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
        // The text is edited in place. drawTimeline builds a new filter from it on each draw, so
        // typing takes effect without any further step.
        ImGui::InputText("##Highlight", m_highlight, sizeof m_highlight);
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
}

namespace {

const ImVec4 kDarkGrey(0.1176f, 0.1176f, 0.1176f, 1.0f);

// Marker colour: its group's palette entry, or dark grey when a highlight is set and the name
// does not pass it; darker with depth.
ImVec4 markerColour(const ProfilerMarkerEntry& entry, int32_t depth, bool highlightOn, const ImGuiTextFilter& highlight) {
    // With a highlight set, a marker without a name counts as not matching and turns grey; the
    // name is tested first so that PassFilter never receives null.
    ImVec4 colour = (highlightOn && !(entry.name && highlight.PassFilter(entry.name))) ? kDarkGrey : kPalette[entry.group % 5];
    // Each level loses 15 percent of brightness, in a cycle of five: level 3 is drawn at 0.55,
    // level 4 at 0.4, and level 5 is back at full strength. The modulo keeps the factor from
    // reaching zero on deep levels.
    return scaled(colour, 1.0f - 0.15f * static_cast<float>(depth % 5));
}

// A coloured button; true when hovered.
bool colouredButton(const char* label, const ImVec2& at, const ImVec2& size, const ImVec4& colour, float hovered, float active) {
    ImGui::SetCursorScreenPos(at);
    ImGui::PushStyleColor(ImGuiCol_Button, colour);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, scaled(colour, hovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, scaled(colour, active));
    ImGui::Button(label, size);
    // The count must match the three pushes above; an unpopped colour would tint all widgets that
    // follow.
    ImGui::PopStyleColor(3);
    return ImGui::IsItemHovered();
}

// A label centred over [x0, x1] with arrows out to both edges when there is room.
void spanLabel(ImDrawList* drawList, float x0, float x1, float y, const char* text, ImU32 colour) {
    const ImVec2 size = ImGui::CalcTextSize(text);
    const float centre = (x0 + x1) * 0.5f;
    const float textLeft = centre - size.x * 0.5f, textRight = centre + size.x * 0.5f;
    drawList->AddText(ImVec2(textLeft, y), colour, text);
    const float midY = y + size.y * 0.5f;
    if (textLeft - x0 > 12.0f) {
        drawList->AddLine(ImVec2(x0, midY), ImVec2(textLeft - 4.0f, midY), colour);
        drawList->AddTriangleFilled(ImVec2(x0, midY), ImVec2(x0 + 5.0f, midY - 3.0f), ImVec2(x0 + 5.0f, midY + 3.0f), colour);
    }
    if (x1 - textRight > 12.0f) {
        drawList->AddLine(ImVec2(textRight + 4.0f, midY), ImVec2(x1, midY), colour);
        drawList->AddTriangleFilled(ImVec2(x1, midY), ImVec2(x1 - 5.0f, midY - 3.0f), ImVec2(x1 - 5.0f, midY + 3.0f), colour);
    }
}

} // namespace

// Adds up one level of one slot across the GPU and all thread rows, relying on a slot standing for
// the same frame in each row. Names are compared by address, so equal text stored in two places is
// counted separately. depth must lie below kLevels. The walk covers all entries of that level, and
// drawTimeline asks for it only for the marker under the cursor.
float ProfilerGUI::entireFrameTotal(uint32_t slot, int32_t depth, const char* name) const {
    float total = 0.0f;
    for (uint32_t row = 0; row < m_rows.size(); ++row) {
        for (const ProfilerMarkerEntry& entry : getRecord(row, slot).levels[depth]) {
            if (entry.name == name) total += entry.duration;
        }
    }
    return total;
}

// Attaches the popup to the last submitted item, so it has to be called after the marker's button
// and inside the same PushID, which gives each marker its own popup. When not paused, the ||
// returns before BeginPopupContextItem, so EndPopup is not owed.
void ProfilerGUI::drawMarkerMenu(uint32_t row, const ProfilerMarkerEntry& entry) {
    if (!m_paused || !ImGui::BeginPopupContextItem("marker context menu")) return;
    for (uint32_t frames : {100u, 1000u, 10000u}) {
        char label[48];
        std::snprintf(label, sizeof label, "Show stats (%u frames)", frames);
        if (ImGui::MenuItem(label)) {
            // Row 0 is the GPU; all other rows are CPU threads.
            addMarkerStats(row == 0 ? m_gpuStats : m_cpuStats, entry.name, frames);
            saveSettings();
        }
    }
    if (ImGui::MenuItem("Add Pause Condition")) {
        m_workingCondition = PauseCondition{};
        m_workingCondition.type = PauseCondition::kMarker;
        // The clicked marker's own duration is the suggested limit, which the user can change in
        // the dialog. The name is cut to 127 characters to fit the buffer, and a null name becomes
        // an empty one.
        m_workingCondition.limit = entry.duration;
        std::snprintf(m_workingCondition.markerName, sizeof m_workingCondition.markerName, "%s", entry.name ? entry.name : "");
        m_openPauseDialog = true;
    }
    ImGui::EndPopup();
}

// Edits the visible range and draws the ruler. The left edge shows time -m_viewOffset: an offset
// of -20 with a span of 60 displays 20 to 80 ms. It must run before the bands are drawn, so that a
// drag here already applies to them in the same pass.
void ProfilerGUI::drawHeader() {
    float start = -m_viewOffset;
    float end = start + m_visibleSpan;
    // One pixel of mouse travel changes the value by the time that ten timeline pixels cover: at
    // 20 pixels per ms that is 0.5 ms. Dragging thus gets finer as the view zooms in. The lower
    // bound prevents a division by zero.
    const float speed = 10.0f / std::max(m_pixelsPerMs, 0.001f);
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::DragFloat("Start", &start, speed, -1000.0f, 1000.0f, "%.3fms")) m_viewOffset = -start;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    // Dragging the end moves the whole view and keeps its span. With a span of 60, an end of 100
    // gives an offset of -40, so 40 to 100 ms are shown. Only "Size" below changes the span.
    if (ImGui::DragFloat("End", &end, speed, start + 0.1f, start + 1000.0f, "%.3fms")) m_viewOffset = -(end - m_visibleSpan);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    ImGui::DragFloat("Size", &m_visibleSpan, speed, 0.0f, 1000.0f, "%.3fms");
    // The drag allows 0, but the span is a divisor for the pixel scale below and in drawTimeline,
    // so it is kept just above zero.
    m_visibleSpan = std::max(m_visibleSpan, 0.001f);
    if (m_frameNavigation) {
        // The navigation buttons (text labels: the debug font has no icon glyphs).
        ImGui::SameLine();
        if (ImGui::SmallButton("|<")) navigateToFrame(0);
        ImGui::SameLine();
        if (ImGui::SmallButton("<")) navigateToFrame(m_navigationFrame - 1);
        ImGui::SameLine();
        if (ImGui::SmallButton(m_paused ? "Run" : "||")) setPaused(!m_paused);
        ImGui::SameLine();
        if (ImGui::SmallButton(">")) navigateToFrame(m_navigationFrame + 1);
        ImGui::SameLine();
        if (ImGui::SmallButton(">|")) navigateToFrame(static_cast<int32_t>(m_historyLength) - 1);
        ImGui::SameLine();
        // The signs follow zooming, not the span: "-" zooms out by adding 5 ms, and "+" zooms in
        // by taking 5 ms away.
        if (ImGui::SmallButton("-")) widenSpan(5.0f);
        ImGui::SameLine();
        if (ImGui::SmallButton("+")) widenSpan(-5.0f);
        ImGui::SameLine();
        if (ImGui::SmallButton("Back")) zoomBack();
        ImGui::SameLine();
        if (ImGui::SmallButton("Forward")) zoomForward();
    }
    // The millisecond ruler.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // At least one pixel, so that the scale is never zero; other code divides by it.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    m_pixelsPerMs = width / m_visibleSpan;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The ticks are drawn straight into the draw list, which does not move the layout cursor. The
    // invisible button after the loop is what reserves the 30 pixels for them.
    for (const ProfilerTimeline::RulerTick& tick : ProfilerTimeline::rulerTicks(-m_viewOffset, width, m_pixelsPerMs)) {
        const float x = origin.x + tick.x;
        drawList->AddLine(ImVec2(x, origin.y), ImVec2(x, origin.y + tick.height), IM_COL32(200, 200, 200, 255));
        if (tick.labelled) {
            char label[32];
            std::snprintf(label, sizeof label, "%d.0ms", tick.ms);
            drawList->AddText(ImVec2(x + 2.0f, origin.y + 14.0f), IM_COL32(200, 200, 200, 255), label);
        }
    }
    ImGui::InvisibleButton("Timeline Area", ImVec2(width, 30.0f));
    // Kept for drawTimeline, which treats the ruler as part of the mouse area. The flag keeps it
    // true while another item is held, so that a drag can pass over the ruler without being
    // interrupted.
    m_headerHovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

// Draws one band per row, first the GPU and then the threads, followed by the frame labels, and
// handles the mouse last. Bands and labels therefore share one offset and scale within a pass, and
// panning or zooming shows on the next draw.
void ProfilerGUI::drawTimeline() {
    Profiler* profiler = Profiler::get();
    drawHeader();
    // The child must leave the wheel and dragging alone, because handleViewMouse uses them for
    // zooming and panning.
    ImGui::BeginChild("MarkerArea", ImVec2(0, 0), false, ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoMove);
    const float areaWidth = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The child can be narrower than the header, for instance by its scroll bar, so the scale is
    // computed again from the width the bars really have.
    m_pixelsPerMs = areaWidth / m_visibleSpan;
    const ImVec2 areaOrigin = ImGui::GetCursorScreenPos();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // ImGui filter syntax: terms are separated by commas, and a leading minus excludes.
    ImGuiTextFilter highlight(m_highlight);
    const bool highlightOn = m_highlight[0] != '\0';
    if (!profiler || m_history.empty() || m_rows.empty()) {
        ImGui::TextUnformatted(profiler ? "Waiting for frames..." : "No profiler");
        // EndChild is required on this exit too, whatever BeginChild returned.
        ImGui::EndChild();
        return;
    }
    const float areaRight = areaOrigin.x + areaWidth;
    for (uint32_t row = 0; row < m_rows.size(); ++row) {
        ProfilerRow& r = m_rows[row];
        bool full = false;
        // A row counts as full when any slot holds more markers than its eventsPerFrame. The
        // header then turns red, and the tooltip gives the count as a lower bound.
        for (uint32_t s = 0; s < m_historyLength; ++s) full |= getRecord(row, s).markerCount > r.eventsPerFrame;
        char header[64];
        std::snprintf(header, sizeof header, "%s%s##row%u", r.name, full ? " (FULL)" : "", row);
        if (full) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0, 0, 1));
        // The row's own flag is forced on the header each time, and a click is read back from the
        // return value. This also keeps the state when " (FULL)" appears in the label and thereby
        // changes the header's ImGui ID.
        ImGui::SetNextItemOpen(r.open);
        r.open = ImGui::CollapsingHeader(header);
        if (full) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s%u markers\nper frame", full ? "At least\n" : "", getRecord(row, m_firstFrame % m_historyLength).markerCount);
        // A closed row still shows its top level, so its frames remain readable.
        const int32_t maxDepth = r.open ? (row == 0 ? m_gpuMaxDepth : m_cpuMaxDepth) : 1;
        int32_t depth = 1;
        // Finds the deepest level in use over all slots, limited to maxDepth and never below 1, so
        // the band keeps one height across its frames. With maxDepth 4, a slot using levels 0 and
        // 1 gives 2, and a later one using level 2 raises it to 3. The inner scan stops at the
        // present depth, as shallower levels cannot raise it.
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
        bool toggleRow = false;

        // Task bars under the markers of a thread row.
        if (row > 0 && row - 1 < m_taskHistories.size()) {
            // Task histories exist for threads only, so they are shifted by one against the rows.
            const TaskHistory& tasks = m_taskHistories[row - 1];
            // All task bars are placed relative to the start time of the leftmost frame.
            const uint64_t firstStart = tasks.frameTimes.empty() ? 0 : tasks.frameTimes[m_firstFrame % m_historyLength];
            // Levels are 21 pixels apart, so with three levels the 5 pixel bars lie 65 to 70
            // pixels below the band's top, inside the 73 pixels the band takes up in total.
            const float y = bandOrigin.y + static_cast<float>(depth) * 21.0f + 2.0f;
            // Walks the ring from read to write, wrapping at the end. Equal indexes mean empty.
            for (uint32_t i = tasks.read; i != tasks.write; i = (i + 1) % kTaskHistorySize) {
                const ProfilerTaskEntry& task = tasks.entries[i];
                // A task may begin before the first shown frame. The unsigned difference then
                // wraps, and the signed cast recovers it: 1000 minus 3000 microseconds becomes
                // -2.0 ms. Dividing as double keeps the precision until the value is small.
                const float relative = static_cast<float>(static_cast<double>(static_cast<int64_t>(task.start - firstStart)) / 1000.0);
                const float x0 = bandOrigin.x + (m_viewOffset + relative) * m_pixelsPerMs;
                // One pixel is given up as a gap to the next bar. Tasks that would cover less than
                // two pixels are skipped.
                const float width = task.duration * m_pixelsPerMs - 1.0f;
                if (width < 1.0f || x0 + width < areaOrigin.x || x0 > areaRight) continue;
                ImGui::PushID(static_cast<int>(row * kTaskHistorySize + i));
                const ImVec4 colour = scaled(kPalette[task.hash % 5], 0.8f);
                if (colouredButton("##task", ImVec2(x0, y), ImVec2(width, 5.0f), colour, 0.8f, 1.2f)) {
                    ImGui::BeginTooltip();
                    ImGui::TextColored(kPalette[task.hash % 5], "%s", task.category ? task.category : "");
                    ImGui::Text("(%.3fms)", task.duration);
                    ImGui::TextUnformatted(task.name);
                    ImGui::EndTooltip();
                }
                ImGui::PopID();
            }
        }

        // Frames are laid end to end using this row's own durations: with an offset of -5 and
        // frames of 16 and 17 ms, they start at -5, 11 and 28. Slots are visited from m_firstFrame
        // on with wrap-around, so with ten slots and a first frame of 7 the order is 7, 8, 9, 0
        // and so on.
        float frameStart = m_viewOffset;
        for (uint32_t s = 0; s < m_historyLength; ++s) {
            const uint32_t slot = (m_firstFrame + s) % m_historyLength;
            const ProfilerFrameRecord& record = getRecord(row, slot);
            for (int32_t k = 0; k < depth; ++k) {
                const std::vector<ProfilerMarkerEntry>& level = record.levels[k];
                const float y = bandOrigin.y + static_cast<float>(k) * 21.0f;
                // The starting value must differ from 0xFFFF, which marks entries without a
                // parent; otherwise the top level would be skipped from the start.
                uint16_t skipParent = 0xFFFE; // siblings right of the area are skipped
                for (size_t i = 0; i < level.size();) {
                    const ProfilerMarkerEntry& entry = level[i];
                    if (entry.parent == skipParent) {
                        ++i;
                        continue;
                    }
                    const float x0 = bandOrigin.x + (frameStart + entry.start) * m_pixelsPerMs;
                    // Also short by one pixel for the gap. At 20 pixels per ms a 0.1 ms marker is
                    // 1 pixel wide, which is below the default minimum size of 2 and is not drawn.
                    const float width = entry.duration * m_pixelsPerMs - 1.0f;
                    if (x0 > areaRight) {
                        skipParent = entry.parent;
                        ++i;
                        continue;
                    }
                    // Returns the index one past the run of markers to be merged from i on. A run
                    // of two or more becomes one block; otherwise the marker is drawn by itself.
                    const size_t runEnd = ProfilerTimeline::mergeRun(level, i, m_pixelsPerMs, m_lodThreshold);
                    // Packs row, frame position, level and index into one number. The factor 31
                    // leaves room for the 30 frames the menu offers, 32 for the levels and 65536
                    // for the index. The position s is used and not the slot, so an ID belongs to
                    // a place on screen.
                    ImGui::PushID(static_cast<int>(((row * 31 + s) * 32 + static_cast<uint32_t>(k)) * 65536 + i));
                    if (runEnd - i >= 2) {
                        // Merged: one "..." block over the run.
                        const ProfilerMarkerEntry& last = level[runEnd - 1];
                        // Measured from the first marker's start to the last one's end, gaps
                        // included. The shares listed in the tooltip can therefore add up to less
                        // than 100 percent.
                        const float spanMs = last.start + last.duration - entry.start;
                        const float blockWidth = spanMs * m_pixelsPerMs - 1.0f;
                        const auto names = ProfilerTimeline::summariseRun(level, i, runEnd);
                        // Blocks starting beyond the right edge were dropped above, so only the
                        // left edge and the minimum size are left to test.
                        if (x0 + blockWidth >= areaOrigin.x && blockWidth >= m_markerMinSize) {
                            ImVec4 colour(0.5333f, 0.5333f, 0.5333f, 1.0f);
                            if (highlightOn) {
                                colour = ImVec4(0.1176f, 0.1176f, 0.1176f, 0.502f);
                                // Under a highlight the block is dimmed unless one of its markers
                                // passes. The first match lends its colour, with the highlight
                                // switched off in the call because the name has just been tested.
                                for (size_t m = i; m < runEnd; ++m) {
                                    if (level[m].name && highlight.PassFilter(level[m].name)) {
                                        colour = markerColour(level[m], k, false, highlight);
                                        break;
                                    }
                                }
                            }
                            if (colouredButton("...", ImVec2(x0, y), ImVec2(std::max(blockWidth, 1.0f), 20.0f), colour, 0.8f, 1.2f)) {
                                ImGui::BeginTooltip();
                                ImGui::Text("%u markers", static_cast<uint32_t>(runEnd - i));
                                ImGui::Text("(%.3fms)", spanMs);
                                ImGui::Text("%.3fms from frame start", entry.start);
                                if (record.frameDuration > 0.0f)
                                    ImGui::Text("%.2f%% of frame time", spanMs / record.frameDuration * 100.0f);
                                for (const ProfilerTimeline::MergedName& n : names) {
                                    ImGui::TextColored(kPalette[n.group % 5], "%s", n.name ? n.name : "");
                                    ImGui::SameLine();
                                    ImGui::Text("x%d (%.3fms, %.2f%%)", n.count, n.total, spanMs > 0.0f ? n.total / spanMs * 100.0f : 0.0f);
                                }
                                ImGui::EndTooltip();
                                if (ImGui::IsMouseDoubleClicked(0)) toggleRow = true;
                            }
                        }
                        // Reached for hidden blocks as well, so each PushID has its PopID. The
                        // index then jumps past the whole run.
                        ImGui::PopID();
                        i = runEnd;
                        continue;
                    }
                    // The index always advances below, even when the marker is too small or off to
                    // the left.
                    if (x0 + width >= areaOrigin.x && width >= m_markerMinSize) {
                        const ImVec4 colour = markerColour(entry, k, highlightOn, highlight);
                        // Names need more than 10 pixels. An empty label works here because the
                        // pushed ID already tells the button apart.
                        if (colouredButton(width > 10.0f && entry.name ? entry.name : "", ImVec2(x0, y),
                                           ImVec2(std::max(width, 1.0f), 20.0f), colour, 0.8f, 1.2f)) {
                            ImGui::BeginTooltip();
                            ImGui::TextColored(colour, "%s", entry.name ? entry.name : "");
                            ImGui::Text("(%.3fms)", entry.duration);
                            ImGui::Text("%.3fms from frame start", entry.start);
                            if (record.frameDuration > 0.0f)
                                ImGui::Text("%.2f%% of frame time", entry.duration / record.frameDuration * 100.0f);
                            // Children are the half-open range from firstChild to childEnd, and
                            // 0xFFFF means there are none.
                            const int children = entry.firstChild == 0xFFFF ? 0 : entry.childEnd - entry.firstChild;
                            ImGui::Text("%d child markers", children);
                            ImGui::Text("%.3fms in entire frame", entireFrameTotal(slot, k, entry.name));
                            ImGui::EndTooltip();
                            if (ImGui::IsMouseDoubleClicked(0)) toggleRow = true;
                        }
                        drawMarkerMenu(row, entry);
                    }
                    ImGui::PopID();
                    ++i;
                }
            }
            frameStart += record.frameDuration;
        }
        // Double clicks are gathered in a flag and applied after the loops, so the row flips at
        // most once per pass and shows its new height on the next draw.
        if (toggleRow) r.open = !r.open;
        // The bars were placed at absolute positions and left the cursor at the last one. This
        // puts it below the band, and the dummy item makes the height count towards the scrollable
        // area.
        ImGui::SetCursorScreenPos(ImVec2(bandOrigin.x, bandOrigin.y + static_cast<float>(depth) * 21.0f + 10.0f));
        ImGui::Dummy(ImVec2(1, 1));
    }
    drawFrameLabels(areaOrigin);
    ImGui::SetCursorScreenPos(areaOrigin);
    // Kept at one pixel or more, as ImGui does not accept an invisible button of zero size.
    const float areaHeight = std::max(ImGui::GetContentRegionAvail().y, 1.0f);
    ImGui::SetItemAllowOverlap();
    ImGui::InvisibleButton("Markers Area", ImVec2(areaWidth, areaHeight), ImGuiButtonFlags_MouseButtonMask_);
    ImGui::SetItemAllowOverlap();
    // A press on the invisible button makes it the active item, which would normally end window
    // hovering. With the flag the area still counts as hovered, so a drag continues.
    const bool hovered = m_headerHovered || ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    handleViewMouse(hovered, areaOrigin, areaWidth, drawList);
    ImGui::EndChild();
}

// Draws a line at each frame start, the frame time, and the GPU time below it. It reads row 0
// unchecked, so drawTimeline calls it only once rows and history exist.
void ProfilerGUI::drawFrameLabels(const ImVec2& areaOrigin) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float top = areaOrigin.y;
    const float bottom = top + std::max(ImGui::GetWindowHeight(), 1.0f);
    // The frames follow the GPU band; without GPU frames, the main thread's band.
    uint32_t labelRow = 0;
    bool gpuFrames = false;
    // One slot with a positive duration is enough to choose the GPU row. The frames are then
    // placed as in that band.
    for (uint32_t s = 0; s < m_historyLength; ++s) gpuFrames |= getRecord(0, s).frameDuration > 0.0f;
    if (!gpuFrames && m_rows.size() > 1) labelRow = 1;
    float frameStart = m_viewOffset;
    for (uint32_t s = 0; s < m_historyLength; ++s) {
        const uint32_t slot = (m_firstFrame + s) % m_historyLength;
        const ProfilerFrameRecord& record = getRecord(labelRow, slot);
        const float x0 = areaOrigin.x + frameStart * m_pixelsPerMs;
        const float x1 = areaOrigin.x + (frameStart + record.frameDuration) * m_pixelsPerMs;
        drawList->AddLine(ImVec2(x0, top), ImVec2(x0, bottom), IM_COL32(255, 255, 255, 80));
        // A frame of zero length gets its line but no label, and does not move the next frame.
        if (record.frameDuration > 0.0f) {
            char label[64];
            if (m_frameNavigation)
                std::snprintf(label, sizeof label, "FRAME %.2fms (%lu)", record.frameDuration, static_cast<unsigned long>(record.captureStamp));
            else
                std::snprintf(label, sizeof label, "FRAME %.2fms", record.frameDuration);
            spanLabel(drawList, x0, x1, top + 30.0f, label, IM_COL32(255, 255, 255, 220));
        }
        const std::vector<ProfilerMarkerEntry>& gpu = getRecord(0, slot).levels[0];
        if (!gpu.empty()) {
            // The GPU time runs from the first top-level marker's start to the last one's end,
            // idle gaps included: a start at 1.0 and a last marker at 9.0 lasting 2.5 give 10.50
            // ms.
            const float gpuStart = gpu.front().start, gpuEnd = gpu.back().start + gpu.back().duration;
            char label[48];
            std::snprintf(label, sizeof label, "GPU %.2fms", gpuEnd - gpuStart);
            spanLabel(drawList, areaOrigin.x + (frameStart + gpuStart) * m_pixelsPerMs,
                      areaOrigin.x + (frameStart + gpuEnd) * m_pixelsPerMs, top + 42.0f, label, IM_COL32(255, 255, 160, 220));
        }
        frameStart += record.frameDuration;
    }
}

// Turns mouse input into view changes: the wheel zooms, a left drag pans, a right drag measures,
// and a middle drag measures and zooms to the range on release. The measurement is held in members
// because it spans many calls.
void ProfilerGUI::handleViewMouse(bool hovered, const ImVec2& areaOrigin, float areaWidth, ImDrawList* drawList) {
    const ImGuiIO& io = ImGui::GetIO();
    const float cursorMs = (io.MousePos.x - areaOrigin.x) / m_pixelsPerMs; // from the left edge
    const float top = areaOrigin.y, bottom = top + ImGui::GetWindowHeight();
    if (hovered) {
        drawList->AddLine(ImVec2(io.MousePos.x, top), ImVec2(io.MousePos.x, bottom), IM_COL32(255, 255, 255, 204));
        if (io.MouseWheel != 0.0f) {
            // The time under the cursor stays put.
            const float timeUnder = cursorMs - m_viewOffset;
            // One notch up cuts the span by a quarter. At 900 pixels and 60 ms, with the cursor at
            // pixel 450 over 30 ms, the span becomes 45, the scale 20 pixels per ms and the offset
            // 22.5 - 30 = -7.5; the cursor is still over 30 ms. Four notches at once make the
            // factor zero, which the lower bound catches.
            m_visibleSpan = std::max(m_visibleSpan * (1.0f - 0.25f * io.MouseWheel), 0.001f);
            m_pixelsPerMs = areaWidth / m_visibleSpan;
            m_viewOffset = (io.MousePos.x - areaOrigin.x) / m_pixelsPerMs - timeUnder;
        }
        // Panning is off while the middle button is held, since a left click then means zoom
        // forward.
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
            m_viewOffset += io.MouseDelta.x / m_pixelsPerMs;
            ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
        }
        // Holding the middle button: a right click goes back, a left click forward.
        if (ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) zoomBack();
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) zoomForward();
        }
        for (ImGuiMouseButton button : {ImGuiMouseButton_Right, ImGuiMouseButton_Middle}) {
            if (ImGui::IsMouseClicked(button)) {
                m_measureStart = m_measureEnd = cursorMs;
                // Only the middle button leaves a zoom pending. A right click made while the
                // middle button is held clears it again, so going back is not followed by a zoom
                // on release.
                m_measurePending = button == ImGuiMouseButton_Middle;
            }
        }
    }
    // A measurement runs while the right or middle button drags.
    const bool measuring = ImGui::IsMouseDown(ImGuiMouseButton_Right) || ImGui::IsMouseDown(ImGuiMouseButton_Middle);
    // A pending middle drag keeps following the cursor outside the area, whereas a right drag is
    // updated only while hovered.
    if (measuring && (hovered || m_measurePending)) {
        m_measureEnd = cursorMs;
        const float x0 = areaOrigin.x + std::min(m_measureStart, m_measureEnd) * m_pixelsPerMs;
        const float x1 = areaOrigin.x + std::max(m_measureStart, m_measureEnd) * m_pixelsPerMs;
        if (x1 - x0 >= 1.0f) {
            drawList->AddRectFilled(ImVec2(x0, top), ImVec2(x1, bottom), IM_COL32(90, 160, 255, 60));
            char label[32];
            std::snprintf(label, sizeof label, "%.3fms", std::fabs(m_measureEnd - m_measureStart));
            drawList->AddText(ImVec2(x0 + 4.0f, top + 4.0f), IM_COL32(255, 255, 255, 255), label);
        }
    }
    // Stands outside the hover test so that a release elsewhere still ends the measurement. A
    // range of 0.005 ms or less counts as a plain click and does not zoom. The ends are passed in
    // drag order, so the first is the larger one after a drag to the left.
    if (m_measurePending && ImGui::IsMouseReleased(ImGuiMouseButton_Middle)) {
        m_measurePending = false;
        if (std::fabs(m_measureEnd - m_measureStart) > 0.005f) zoomToMeasure(m_measureStart, m_measureEnd);
    }
}

void ProfilerGUI::drawDialogs() {
    // The menus only set these flags because an ImGui popup ID depends on where it is opened.
    // Opening it here, at the level where BeginPopupModal asks for it, makes the two match, and
    // clearing the flag opens it once.
    if (m_openStatsDialog) {
        ImGui::OpenPopup("Add Marker stats");
        m_openStatsDialog = false;
    }
    if (m_openPauseDialog) {
        ImGui::OpenPopup("Add Pause Condition");
        m_openPauseDialog = false;
    }
    // Shared by both dialogs. sides is a bit mask compared with each name's seen value: 1 for CPU,
    // 2 for GPU, 3 for both. The radio buttons store exactly these numbers.
    auto nameList = [&](char* filterText, size_t filterSize, uint32_t sides, auto chosen) {
        updateMarkerNameDataBase();
        ImGui::InputText("MarkerName", filterText, filterSize);
        ImGuiTextFilter filter(filterText);
        if (ImGui::BeginListBox("List", ImVec2(-1, 120))) {
            for (const ProfilerMarkerName& name : m_markerNames) {
                if (!name.name || !(name.seen & sides) || !filter.PassFilter(name.name)) continue;
                if (ImGui::Selectable(name.name)) {
                    // Picking a name also writes it into the filter, which narrows the list.
                    // Typing alone chooses nothing; only a click in the list calls chosen.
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
        // Without a choice the test stops before the button is submitted, so OK does not appear at
        // all.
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
    // A fresh true on each call is enough: it gives the dialog its close button, and ImGui closes
    // the popup itself when that is pressed.
    bool pauseDialogOpen = true;
    if (ImGui::BeginPopupModal("Add Pause Condition", &pauseDialogOpen, ImGuiWindowFlags_NoResize)) {
        const char* types[] = {"Frame (CPU)", "Frame (GPU)", "Marker"};
        // Keeps the combo index inside the three entries even if the condition carries an unknown
        // type, which the menu would list as ERROR. The condition itself changes only when an
        // entry is picked.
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
        // The input field accepts negative numbers, but a delay has to be at least 0.
        m_workingCondition.delay = std::max(m_workingCondition.delay, 0);
        if (ImGui::Button("Save")) {
            // New and edited conditions take the same path, as the edited one was removed from the
            // list beforehand.
            m_pauseConditions.push_back(m_workingCondition);
            saveSettings();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

// Summarises the finished buckets, then draws the plot, its controls and the figures. The window's
// close button clears open, so later calls return at once.
void ProfilerGUI::MarkerStats::display(const char* listLabel, uint32_t frame) {
    if (!open) return;
    // The bucket still being filled is left out of all figures and curves. Outside continuous mode
    // it follows from the frame number: frame 1234 at 10 frames per bucket gives 123, thus bucket
    // 23. framesPerBucket must not be zero.
    const uint32_t currentBucket = mode == kContinuous ? static_cast<uint32_t>(bucketIndex) % kBuckets : (frame / framesPerBucket) % kBuckets;
    float overallMin = 0, overallMax = 0, meanMax = 0, sumAverage = 0, largestCount = 0, sumMinima = 0;
    uint32_t n = 0;
    bool first = true;
    for (uint32_t b = 0; b < kBuckets; ++b) {
        // An untouched bucket holds FLT_MAX as its minimum and would ruin the sums and extremes.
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
            // The spread is taken over the bucket maxima, not over single samples: maxima of 10
            // and 14 have a mean of 12 and a deviation of 2, so the plot's ceiling is 14. Using
            // mean plus deviation keeps one spike from flattening the whole curve.
            deviation += (buckets[b].maximum - meanMax) * (buckets[b].maximum - meanMax);
        }
        deviation = std::sqrt(deviation / static_cast<float>(n));
    }
    const float average = n > 0 ? sumAverage / static_cast<float>(n) : 0.0f;
    float ceiling = meanMax + deviation;
    // If the user raised the floor above the ceiling, the ceiling moves 1 percent above the floor
    // so that the scale does not turn upside down.
    if (plotFloor > 0.0f && plotFloor > ceiling) ceiling = plotFloor * 1.01f;
    float maxima[kBuckets - 1], minima[kBuckets - 1], averages[kBuckets - 1];
    for (uint32_t i = 0; i < kBuckets - 1; ++i) {
        // Starting right after the current bucket and wrapping puts the 99 others in ring order,
        // ending with the one just before the current bucket.
        const Bucket& bucket = buckets[(currentBucket + 1 + i) % kBuckets];
        const bool empty = bucket.minimum == kEmptyBucket;
        maxima[i] = bucket.maximum;
        minima[i] = empty ? 0.0f : bucket.minimum;
        averages[i] = bucket.average;
    }
    char title[256];
    // ImGui identifies a window by its title, so the list label, name and frame count together
    // keep the statistics windows apart.
    std::snprintf(title, sizeof title, "%s - %s (%u frames)", listLabel, name.c_str(), framesPerBucket * 100);
    if (ImGui::Begin(title, &open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize)) {
        // With one frame per bucket and one sample in it, minimum, average and maximum coincide,
        // so one yellow curve replaces the three. The count is a float, hence the tolerance around
        // 1.
        const bool single = framesPerBucket == 1 && largestCount > 0.9f && largestCount < 1.1f;
        const ImVec2 plotOrigin = ImGui::GetCursorScreenPos();
        const ImVec2 plotSize(220.0f, 70.0f);
        ImGui::InvisibleButton("##plot", plotSize);
        const bool plotHovered = ImGui::IsItemHovered();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        drawList->AddRectFilled(plotOrigin, ImVec2(plotOrigin.x + plotSize.x, plotOrigin.y + plotSize.y),
                                ImGui::GetColorU32(ImGuiCol_FrameBg));
        const ImVec4 maxColour = single ? ImVec4(1, 1, 0, 1) : ImVec4(1, 0.2353f, 0.2353f, 1);
        const auto curve = [&](const float* values, const ImVec4& colour) {
            ImVec2 points[kBuckets - 1];
            for (uint32_t i = 0; i < kBuckets - 1; ++i) {
                const float x = ProfilerTimeline::plotX(i, kBuckets - 1, plotSize.x);
                const float y = ProfilerTimeline::plotY(values[i], plotFloor, ceiling, plotSize.y);
                points[i] = ImVec2(plotOrigin.x + x, plotOrigin.y + y);
            }
            drawList->AddPolyline(points, kBuckets - 1, ImGui::ColorConvertFloat4ToU32(colour), 0, 1.0f);
        };
        curve(maxima, maxColour);
        if (!single) {
            curve(minima, ImVec4(0, 1, 0, 1));
            curve(averages, ImVec4(1, 1, 0, 1));
        }
        if (plotHovered) {
            const uint32_t i = ProfilerTimeline::hoveredIndex(ImGui::GetIO().MousePos.x - plotOrigin.x, plotSize.x, kBuckets - 1);
            ImGui::BeginTooltip();
            if (framesPerBucket == 1 && largestCount <= 1.0f) {
                ImGui::Text("%g", averages[i]);
            } else {
                ImGui::TextColored(ImVec4(0, 1, 0, 1), "Min:%.3f ms", minima[i]);
                ImGui::TextColored(ImVec4(1, 1, 0, 1), "Avg:%.3f ms", averages[i]);
                ImGui::TextColored(ImVec4(1, 0.2353f, 0.2353f, 1), "Max:%.3f ms", maxima[i]);
            }
            ImGui::EndTooltip();
            if (ImGui::GetIO().MouseWheel != 0.0f) {
                // Each notch moves the floor by a tenth of the average, between zero and the mean
                // of the bucket minima: an average of 8 gives steps of 0.8. Without data the upper
                // bound is zero.
                plotFloor = std::clamp(plotFloor + 0.1f * average * ImGui::GetIO().MouseWheel, 0.0f,
                                       n > 0 ? sumMinima / static_cast<float>(n) : 0.0f);
            }
        }
        // Returns to the plot's corner and reserves its area again, so the scale labels land
        // beside the plot. The 220 below is the plot's width.
        ImGui::SetCursorScreenPos(plotOrigin);
        ImGui::Dummy(plotSize);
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
            // Must come after the mode is set. Values gathered under one mode do not compare with
            // those of another, so the buckets start again empty.
            reset();
        }
        if (ImGui::Button("Reset")) reset();
        if (plotFloor != 0.0f && ImGui::Button("Reset Scale")) plotFloor = 0.0f;
        ImGui::EndGroup();
        if (single) {
            // In the single case a bucket's maximum is its only sample, so the mean of the maxima
            // is the average.
            ImGui::TextColored(ImVec4(1, 1, 0, 1), "Avg:%.3f ms", meanMax);
        } else {
            ImGui::TextColored(ImVec4(0, 1, 0, 1), "Min:%.3f", overallMin);
            ImGui::SameLine();
            ImGui::TextColored(ImVec4(1, 1, 0, 1), "Avg:%.3f", average);
            ImGui::SameLine();
            ImGui::TextColored(ImVec4(1, 0.2353f, 0.2353f, 1), "Max:%.3f", overallMax);
        }
    }
    // Called whether or not Begin returned true, as ImGui requires for windows.
    ImGui::End();
}

} // namespace Kesto
