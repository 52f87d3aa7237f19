/*
 * Passes life-cycle calls on to the listed systems in list order and decides which named steps of
 * a frame may run. A frame starts with resetStepTimes; each step is then bracketed by beginStep
 * and endStep. They share m_currentStep, which holds a single index, so steps cannot nest. endStep
 * must follow beginStep even when that returned false, since it advances the counter that
 * single-stepping compares with a record index.
 */
#include "engine/ecs/System.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/time/TimeMgr.h"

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

// Names are packed end to end, each with its own zero, and one more zero closes the list: INGAME
// and DEBUG are stored as INGAME 0 DEBUG 0 0. The old closing zero has to go first, or it would
// end the list early.
void SystemsScheduler::addGroup(const char* name, uint64_t mask) {
    if (!m_groupNames.empty()) m_groupNames.pop_back(); // the list's closing zero
    for (const char* p = name; *p; ++p) m_groupNames.push_back(*p);
    m_groupNames.push_back('\0');
    m_groupNames.push_back('\0');
    m_groupMasks.push_back(mask);
    if (mask == m_enabledMask) m_selectedGroup = static_cast<int32_t>(m_groupMasks.size() - 1);
}

// With duplicate masks the first group wins; a mask that belongs to no group takes effect but
// leaves the selected group as it was.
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

// Two names with equal hashes share one record. The name pointer is stored as given, so the text
// must stay valid as long as the record is used.
uint32_t SystemsScheduler::registerStep(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name ? name : "");
    for (size_t i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].hash == hash) return static_cast<uint32_t>(i);
    }
    m_steps.push_back(Step{name ? name : "", hash, true, 0.0f, 0});
    return static_cast<uint32_t>(m_steps.size() - 1);
}

bool SystemsScheduler::beginStep(uint32_t stepIndex, System* system, uint64_t groupMask) {
    (void)system;
    m_currentStep = kNoStep;
    if (stepIndex >= m_steps.size()) return false;
    Step& step = m_steps[stepIndex];
    step.groupMask = groupMask;
    // A step is enabled if its groups share a bit with the enabled mask: 4 against 6 leaves 4 and
    // runs, 4 against 2 leaves 0. In manual mode the flag from setStepEnabled stands instead.
    if (!m_manual) step.enabled = (m_enabledMask & groupMask) != 0;
    bool run;
    if (m_stepping) {
        // Only the step at this position in the frame runs, and only once until executeStep or
        // nextStep clears m_stepped.
        run = m_stepCounter == m_steppingIndex && !m_stepped && step.enabled;
        if (run) m_stepped = true;
    } else {
        run = step.enabled;
    }
    if (!run) return false;
    m_currentStep = stepIndex;
    m_stepEnd = 0;
    m_stepStart = m_timing ? readTimeMarker() : 0;
    if (Profiler* profiler = Profiler::get()) profiler->beginMarker(step.name, step.hash);
    return true;
}

void SystemsScheduler::endStep() {
    if (m_currentStep != kNoStep) {
        Step& step = m_steps[m_currentStep];
        if (Profiler* profiler = Profiler::get()) profiler->endMarker(step.name, step.hash);
        if (m_timing) {
            m_stepEnd = readTimeMarker();
            if (m_stepEnd == 0) m_stepEnd = readTimeMarker();
            const float elapsed = static_cast<float>(static_cast<double>((m_stepEnd - m_stepStart) * 1000) / 1000.0);
            step.elapsed = elapsed;
            m_frameStepTime += elapsed;
        }
        m_currentStep = kNoStep;
    }
    ++m_stepCounter;
}

void SystemsScheduler::resetStepTimes() {
    m_frameStepTime = 0.0f;
    const Profiler* profiler = Profiler::get();
    // Decided once per frame so that both clock reads of a step agree; if timing came on in
    // between, the end would be measured from a start of 0.
    m_timing = m_windowDrawn || (profiler && profiler->isStarted());
    m_windowDrawn = false;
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
    // At most one full round: the last record wraps to 0, and with none enabled the search ends
    // without releasing a step.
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

} // namespace Kesto
