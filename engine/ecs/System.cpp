#include "engine/ecs/System.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/time/TimeMgr.h"

#include <imgui.h>

namespace Kesto {

bool System::activate() {
    if (m_active) return true;
    m_active = true;
    return userActivate();
}

bool System::deactivate() {
    if (!m_active) return true;
    m_active = false;
    return userDeactivate();
}

SystemsScheduler::SystemsScheduler(World* world) : m_world(world) {
    m_stepStart = readTimeMarker();
    addGroup("INGAME", 4);
    addGroup("DEBUG", 2);
    addGroup("DEBUG+INGAME", 6);
    addGroup("DISABLE ALL", 1);
}

void SystemsScheduler::addGroup(const char* name, uint64_t mask) {
    if (!m_groupNames.empty()) m_groupNames.pop_back(); // the list's closing zero
    for (const char* p = name; *p; ++p) m_groupNames.push_back(*p);
    m_groupNames.push_back('\0');
    m_groupNames.push_back('\0');
    m_groupMasks.push_back(mask);
    if (mask == m_enabledMask) m_selectedGroup = static_cast<int32_t>(m_groupMasks.size() - 1);
}

void SystemsScheduler::setGroupMask(uint64_t mask) {
    m_enabledMask = mask;
    for (size_t i = 0; i < m_groupMasks.size(); ++i) {
        if (m_groupMasks[i] == mask) {
            m_selectedGroup = static_cast<int32_t>(i);
            return;
        }
    }
}

void SystemsScheduler::activateAll() {
    for (System* s : m_systems) s->activate();
}
void SystemsScheduler::startLevelAll() {
    for (System* s : m_systems) s->onLevelStart();
}
void SystemsScheduler::endLevelAll() {
    for (System* s : m_systems) s->onLevelEnd();
}
void SystemsScheduler::deactivateAll() {
    for (System* s : m_systems) s->deactivate();
}

int64_t SystemsScheduler::readTimeMarker() {
    if (TimeMgr* time = TimeMgr::getSingleton()) return time->getTimeMarker();
    printText("Warning : calling getTimeMarker before initializing TimeMgr::singleton\n");
    return 0;
}

bool SystemsScheduler::beginStep(const char* name, System* system, uint64_t groupMask) {
    (void)system;
    m_currentStep = nullptr;
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name ? name : "");
    Step* step = nullptr;
    for (Step& s : m_steps) {
        if (s.hash == hash) {
            step = &s;
            break;
        }
    }
    if (!step) {
        m_steps.push_back(Step{name ? name : "", hash, true, 0.0f, 0});
        step = &m_steps.back();
    }
    step->groupMask = groupMask;
    if (!m_manual) step->enabled = (m_enabledMask & groupMask) != 0;
    bool run;
    if (m_stepping) {
        run = m_stepCounter == m_steppingIndex && !m_stepped && step->enabled;
        if (run) m_stepped = true;
    } else {
        run = step->enabled;
    }
    if (!run) return false;
    m_currentStep = step;
    m_stepEnd = 0;
    m_stepStart = readTimeMarker();
    if (Profiler* profiler = Profiler::get()) profiler->beginMarker(step->name, step->hash);
    return true;
}

void SystemsScheduler::endStep() {
    if (m_currentStep) {
        if (Profiler* profiler = Profiler::get()) profiler->endMarker(m_currentStep->name, m_currentStep->hash);
        m_stepEnd = readTimeMarker();
        if (m_stepEnd == 0) m_stepEnd = readTimeMarker();
        const float elapsed = static_cast<float>(static_cast<double>((m_stepEnd - m_stepStart) * 1000) / 1000.0);
        m_currentStep->elapsed = elapsed;
        m_frameStepTime += elapsed;
        m_currentStep = nullptr;
    }
    ++m_stepCounter;
}

void SystemsScheduler::resetStepTimes() {
    m_frameStepTime = 0.0f;
    m_stepCounter = 0;
}

void SystemsScheduler::setStepEnabled(uint64_t index, bool enabled) {
    if (index >= m_steps.size()) return;
    m_steps[index].enabled = enabled;
    m_manual = true;
}

void SystemsScheduler::startStepping(uint64_t index) {
    m_steppingIndex = index;
    m_stepping = true;
}

void SystemsScheduler::nextStep() {
    const uint64_t n = m_steps.size();
    for (uint64_t tries = 0; tries < n; ++tries) {
        m_steppingIndex = m_steppingIndex + 1 >= n ? 0 : m_steppingIndex + 1;
        if (m_steps[m_steppingIndex].enabled) {
            m_stepped = false;
            return;
        }
    }
}

void SystemsScheduler::resetModes() {
    m_manual = false;
    m_stepping = false;
    m_steppingIndex = 0;
}

void SystemsScheduler::drawWindow(bool* open) {
    if (!ImGui::GetCurrentContext()) return;
    if (!ImGui::Begin("Systems'methods", open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    if (m_stepping) {
        if (ImGui::Button("Next->")) nextStep();
        ImGui::SameLine();
    }
    if (m_manual || m_stepping) {
        if (ImGui::Button("Reset")) resetModes();
    } else if (!m_groupNames.empty()) {
        int selected = m_selectedGroup;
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
            const float share = m_frameStepTime > 0.0f ? step.elapsed / m_frameStepTime : 0.0f;
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const int red = static_cast<int>(share * 180.0f + 75.0f);
            ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + share * 30.0f, at.y + 20.0f),
                                                      IM_COL32(red > 255 ? 255 : red, 0x87, 0, 255));
            step.elapsed = 0.0f;
        }
        ImGui::Dummy(ImVec2(30.0f, 20.0f));
        ImGui::NextColumn();
        ImGui::TextUnformatted(step.name);
        ImGui::NextColumn();
        bool enabled = step.enabled;
        if (ImGui::Checkbox("Enable", &enabled)) setStepEnabled(index, enabled);
        ImGui::NextColumn();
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
