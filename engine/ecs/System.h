#pragma once
// Systems (per-frame game logic that owns its filters) and the scheduler that lists them,
// broadcasts their life-cycle calls and frames every named step of the world update.

#include <cstdint>
#include <vector>

namespace Kesto {

class World;

class System {
public:
    System(World* world, uint32_t typeHash) : m_world(world), m_typeHash(typeHash) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // True at once when already active; otherwise the result of userActivate.
    virtual bool activate();
    // True at once when not active; otherwise the result of userDeactivate.
    virtual bool deactivate();
    // Concrete systems create their filters here.
    virtual bool userActivate() { return true; }
    virtual void onLevelStart() {}
    virtual void onLevelEnd() {}
    // Concrete systems destroy their filters here.
    virtual bool userDeactivate() { return true; }

    World* getWorld() const { return m_world; }
    bool isActive() const { return m_active; }
    uint32_t getTypeHash() const { return m_typeHash; }

protected:
    World* m_world;
    bool m_active = false;
    uint32_t m_typeHash;
};

class SystemsScheduler {
public:
    struct Step {
        const char* name = "";
        uint32_t hash = 0;
        bool enabled = true;
        float elapsed = 0.0f;
        uint64_t groupMask = 0;
    };

    explicit SystemsScheduler(World* world);
    SystemsScheduler(const SystemsScheduler&) = delete;
    SystemsScheduler& operator=(const SystemsScheduler&) = delete;

    // Appends a system (not owning); the world's owner appends them in creation order.
    void addSystem(System* system) { m_systems.push_back(system); }
    const std::vector<System*>& getSystems() const { return m_systems; }

    void addGroup(const char* name, uint64_t mask);
    void setGroupMask(uint64_t mask);
    uint64_t getGroupMask() const { return m_enabledMask; }
    int32_t getSelectedGroup() const { return m_selectedGroup; }
    const std::vector<char>& getGroupNames() const { return m_groupNames; }
    const std::vector<uint64_t>& getGroupMasks() const { return m_groupMasks; }

    void activateAll();
    void startLevelAll();
    void endLevelAll();
    void deactivateAll();

    // The record of a step name: hashes the name, enters it in the hashed-name database and finds
    // (or appends) its record once, so that a caller that keeps the index pays none of this per frame.
    static constexpr uint32_t kNoStep = ~uint32_t(0);
    uint32_t registerStep(const char* name);
    // Whether the caller may run the step; endStep closes it in every case.
    bool beginStep(const char* name, System* system, uint64_t groupMask) {
        return beginStep(registerStep(name), system, groupMask);
    }
    // The same for a record index from registerStep.
    bool beginStep(uint32_t stepIndex, System* system, uint64_t groupMask);
    void endStep();
    void resetStepTimes();

    // Controls of the "Systems'methods" window.
    // The "Enable" checkbox of a step: turns manual mode on.
    void setStepEnabled(uint64_t index, bool enabled);
    // "||": single-step from this record on.
    void startStepping(uint64_t index);
    // "execute": lets the stepping step run once more.
    void executeStep() { m_stepped = false; }
    // "Next->": the next enabled record, cyclically; it runs once.
    void nextStep();
    // "Reset": both modes off, stepping index 0.
    void resetModes();
    // The window itself; the debug UI fills it in.
    void drawWindow(bool* open);

    const std::vector<Step>& getSteps() const { return m_steps; }
    float getFrameStepTime() const { return m_frameStepTime; }
    // Steps are timed (two clock reads each) only while somebody reads the times: while the
    // profiler records, and in the frame after the scheduler's window was drawn. Otherwise their
    // times stay 0.
    bool isTimingSteps() const { return m_timing; }
    uint64_t getStepCounter() const { return m_stepCounter; }
    bool isManual() const { return m_manual; }
    bool isStepping() const { return m_stepping; }
    uint64_t getSteppingIndex() const { return m_steppingIndex; }

private:
    static int64_t readTimeMarker();

    uint64_t m_enabledMask = ~uint64_t(0);
    World* m_world;
    std::vector<System*> m_systems;
    uint32_t m_currentStep = kNoStep; // index of the step begun and not yet ended
    float m_frameStepTime = 0.0f;
    bool m_timing = false;
    bool m_windowDrawn = false;
    int64_t m_stepStart = 0;
    int64_t m_stepEnd = 0;
    uint64_t m_stepCounter = 0;
    std::vector<Step> m_steps;
    bool m_manual = false;
    bool m_stepping = false;
    uint64_t m_steppingIndex = 0;
    bool m_stepped = false;
    std::vector<char> m_groupNames;
    std::vector<uint64_t> m_groupMasks;
    int32_t m_selectedGroup = 0;
};

} // namespace Kesto
