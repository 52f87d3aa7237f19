// The profiler window's drawing: menus, timeline, statistics windows and dialogs (debug UI).

#include "engine/profiler/ProfilerGUI.h"

#include "engine/input/InputMgr.h"
#include "engine/core/profiler/Profiler.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Kesto {

namespace {

bool keyDown(int32_t code) {
    InputMgr* input = InputMgr::getSingleton();
    return code >= 0 && input && input->isButtonDown(InputDevice::kKeyboard, code);
}

bool keyWasDown(int32_t code) {
    InputMgr* input = InputMgr::getSingleton();
    return code >= 0 && input && input->wasButtonDown(InputDevice::kKeyboard, code);
}

} // namespace

void ProfilerGUI::updateExport() {
    const Shortcut& exportKey = m_shortcuts[2];
    // The export shortcut acts when its key is released.
    if (exportKey.keyCode >= 0 && !keyDown(exportKey.keyCode) && keyWasDown(exportKey.keyCode)) m_exportToggle = !m_exportToggle;
    if (ImGui::GetCurrentContext()) {
        if (ImGui::BeginPopupModal("Exporting profiling data.", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextColored(ImVec4(1.0f, 0.1f, 0.1f, 1.0f), "Exporting profiler data to file.");
            if (!m_exportToggle) {
                char fileName[1024] = {};
                m_fileNameProvider(fileName, sizeof fileName);
                if (m_exporter) m_exporter->requestExport(fileName);
                ImGui::CloseCurrentPopup();
            }
            m_exportToggle = false;
            ImGui::EndPopup();
        }
        if (m_exportToggle && m_exporter) ImGui::OpenPopup("Exporting profiling data.");
    } else if (m_exportToggle) {
        // Without the debug UI there is no message to show first: ask at once.
        char fileName[1024] = {};
        m_fileNameProvider(fileName, sizeof fileName);
        if (m_exporter) m_exporter->requestExport(fileName);
        m_exportToggle = false;
    }
    if (m_exportToggle) m_exportRecording = true;
    if (m_exporter && (m_exportRecording || m_exporter->isExportRequested())) {
        m_exportRecording = true;
        // The first capture asked for is when a profiler whose start waited begins recording.
        if (Profiler* profiler = Profiler::get()) profiler->startDeferred();
        m_exporter->start();
    }
}

} // namespace Kesto

namespace Kesto {

void ProfilerGUI::display(bool* openFlag) {
    // A profiler whose start waited for the window starts recording at its first showing.
    if (Profiler* profiler = Profiler::get()) profiler->startDeferred();
    KESTO_PROFILE_SCOPE("ProfilerGUI::display");
    m_exportRecording = true;
    update();
    if (!ImGui::GetCurrentContext()) return;
    handleShortcuts();
    const ImGuiIO& io = ImGui::GetIO();
    ImGuiWindowFlags flags = ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoScrollWithMouse;
    bool restored = false;
    if (m_fullscreen != m_wasFullscreen) {
        // Entering full screen remembers the window; leaving it puts the window back.
        if (ImGuiWindow* window = ImGui::FindWindowByName("Profiler")) {
            if (m_fullscreen) {
                m_savedPosition[0] = window->Pos.x, m_savedPosition[1] = window->Pos.y;
                m_savedSize[0] = window->SizeFull.x, m_savedSize[1] = window->SizeFull.y;
            } else if (m_savedSize[0] > 0.0f) {
                ImGui::SetNextWindowPos(ImVec2(m_savedPosition[0], m_savedPosition[1]));
                ImGui::SetNextWindowSize(ImVec2(m_savedSize[0], m_savedSize[1]));
                restored = true;
            }
        }
        m_wasFullscreen = m_fullscreen;
    }
    if (m_fullscreen) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        flags |= ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                 ImGuiWindowFlags_NoSavedSettings;
    } else if (!restored) {
        ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_FirstUseEver);
    }
    if (ImGui::Begin("Profiler", openFlag, flags)) {
        drawTimeline();
        drawMenuBar();
    }
    ImGui::End();
    const uint32_t newest = m_firstFrame + m_historyLength - 1;
    for (MarkerStats& stats : m_gpuStats) stats.display("GPU", newest);
    for (MarkerStats& stats : m_cpuStats) stats.display("CPU", newest);
    drawDialogs();
}

} // namespace Kesto
