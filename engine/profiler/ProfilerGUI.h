#pragma once
// The in-game profiler view: copies the frames the profiler keeps into a longer history, keeps
// marker statistics and pause conditions with their saved settings, drives the trace export and
// draws the timeline window with the debug UI.

#include "engine/profiler/ProfilerExporter.h"
#include "engine/reflection/Reflective.h"

#include <cfloat>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ImVec2;
struct ImDrawList;

namespace Kesto {

namespace Profiling {
class ThreadInfoBase;
class CpuThreadInfo;
} // namespace Profiling

struct ProfilerMarkerEntry {
    const char* name = nullptr;
    uint32_t event = 0;
    float start = 0.0f;    // ms from the frame's start
    float duration = 0.0f; // ms
    uint16_t firstChild = 0xFFFF;
    uint16_t childEnd = 0;
    uint16_t parent = 0xFFFF;
    uint16_t group = 0;
};

struct ProfilerFrameRecord {
    static constexpr uint32_t kLevels = 32;
    float frameDuration = 0.0f; // ms
    uint32_t markerCount = 0;
    uint64_t captureStamp = 0;
    std::vector<ProfilerMarkerEntry> levels[kLevels];
    void clear();
};

struct ProfilerRow {
    bool open = false;
    uint32_t eventsPerFrame = 0;
    char name[32] = {};
    uint32_t threadId = 0;
};

struct ProfilerTaskEntry {
    uint64_t start = 0;    // microseconds
    float duration = 0.0f; // ms
    const char* category = nullptr;
    char name[256] = {};
    uint32_t hash = 0;
};

struct ProfilerMarkerName {
    uint32_t hash = 0;
    const char* name = nullptr;
    uint32_t seen = 0; // 1 a CPU thread, 2 the GPU
};

class ProfilerGUI {
public:
    static constexpr uint32_t kBuckets = 100;
    static constexpr float kEmptyBucket = FLT_MAX;
    static constexpr uint32_t kTaskHistorySize = 256;

    // One followed marker (or the pseudo-marker "Frame") over 100 buckets of frames.
    struct MarkerStats {
        enum Mode : int32_t { kPerMarker = 0,
                              kPerFrame = 1,
                              kContinuous = 2 };
        struct Bucket {
            float minimum = kEmptyBucket;
            float maximum = 0.0f;
            float average = 0.0f;
            float count = 0.0f;
        };
        uint32_t hash = 0;
        std::string name;
        bool open = true;
        uint32_t framesPerBucket = 1;
        int32_t bucketIndex = 0;
        int32_t mode = kPerMarker;
        Bucket buckets[kBuckets];
        float current = 0.0f;
        float plotFloor = 0.0f;

        void advance(uint32_t frame);
        void addSample(float milliseconds, uint32_t frame);
        void emptyBucket(uint32_t index);
        // Empties every bucket and starts again at bucket 0 (mode change, "Reset").
        void reset();
        // Draws the statistics window while open (debug UI).
        void display(const char* listLabel, uint32_t frame);
    };

    struct PauseCondition {
        enum Type : int32_t { kFrameCpu = 0,
                              kFrameGpu = 1,
                              kMarker = 2 };
        float limit = 17.0f; // ms
        bool enabled = true;
        int32_t delay = 0; // frames, at least 0
        int32_t type = kFrameCpu;
        char markerName[128] = {};
    };

    // The saved settings, written with the Lua writer under "save".
    struct ProfilerGuiSaveReflect : Reflective {
        KESTO_REFLECTIVE_CLASS();
        struct Stat : Reflective {
            KESTO_REFLECTIVE_CLASS();
            void reflect(ReflectiveFunctor& f);
            std::string markerName;
            uint32_t numberOfFrames = 100;
            bool gpu = false;
        };
        struct PauseCondition : Reflective {
            KESTO_REFLECTIVE_CLASS();
            void reflect(ReflectiveFunctor& f);
            float limit = 17.0f;
            bool enabled = true;
            int32_t pauseDelay = 0;
            int32_t type = 0;
            std::string markerName;
        };
        struct Options : Reflective {
            KESTO_REFLECTIVE_CLASS();
            void reflect(ReflectiveFunctor& f);
            bool frameNavigation = false;
        };
        void reflect(ReflectiveFunctor& f);
        std::vector<Stat> stats;
        std::vector<PauseCondition> pauseConditions;
        Options options;
    };

    struct TaskHistory {
        ProfilerTaskEntry entries[kTaskHistorySize];
        uint32_t read = 0;
        uint32_t write = 0;
        std::vector<uint64_t> frameTimes; // microseconds, one per history slot
        void push(const ProfilerTaskEntry& entry);
    };

    struct Shortcut {
        int32_t keyCode = -1;
        std::string label;
    };

    // settingsFileName is relative to the documents folder ("LocalConfig/ProfilerSave.cfg").
    ProfilerGUI(bool withExporter, const char* settingsFileName);
    ~ProfilerGUI();
    ProfilerGUI(const ProfilerGUI&) = delete;
    ProfilerGUI& operator=(const ProfilerGUI&) = delete;

    void setShortcut1(int32_t keyCode, const char* label) { m_shortcuts[0] = Shortcut{keyCode, label ? label : ""}; }
    void setShortcut2(int32_t keyCode, const char* label) { m_shortcuts[1] = Shortcut{keyCode, label ? label : ""}; }
    void setShortcut3(int32_t keyCode, const char* label) { m_shortcuts[2] = Shortcut{keyCode, label ? label : ""}; }
    const Shortcut& getShortcut(int index) const { return m_shortcuts[index]; }

    // Copies the newest complete profiler frame into the history, feeds the statistics and
    // evaluates the pause conditions.
    void update();
    // Draws the window (debug UI); runs update first.
    void display(bool* openFlag = nullptr);
    // Export shortcut, modal message and one recording pass of the exporter; every frame.
    void updateExport();
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    void updateMarkerNameDataBase();
    void close();

    static void addMarkerStats(std::vector<MarkerStats>& list, const char* name, uint32_t numberOfFrames);
    bool saveSettings();
    bool loadSettings();

    // State the window and tests read.
    uint32_t getHistoryLength() const { return m_historyLength; }
    void setHistoryLength(uint32_t frames);
    uint32_t getFirstHistoryFrame() const { return m_firstFrame; }
    uint64_t getUpdateCounter() const { return m_updateCounter; }
    uint32_t getRefillCountdown() const { return m_refillCountdown; }
    int32_t getPauseCountdown() const { return m_pauseCountdown; }
    const std::vector<ProfilerRow>& getRows() const { return m_rows; }
    // Row r (0 the GPU, i + 1 profiler thread i), history slot s.
    const ProfilerFrameRecord& getRecord(uint32_t row, uint32_t slot) const { return m_history[row * m_historyLength + slot]; }
    bool hasHistory() const { return !m_history.empty(); }
    const TaskHistory& getTaskHistory(uint32_t thread) const { return m_taskHistories[thread]; }
    std::vector<MarkerStats>& getCpuStats() { return m_cpuStats; }
    std::vector<MarkerStats>& getGpuStats() { return m_gpuStats; }
    std::vector<PauseCondition>& getPauseConditions() { return m_pauseConditions; }
    const std::vector<ProfilerMarkerName>& getMarkerNames() const { return m_markerNames; }
    bool getFrameNavigation() const { return m_frameNavigation; }
    void setFrameNavigation(bool on);
    ProfilerExporter* getExporter() { return m_exporter.get(); }
    const std::string& getSettingsFileName() const { return m_settingsFileName; }
    bool isExportToggled() const { return m_exportToggle; }
    // Whether the export keeps a recording: from the window's first showing or the first export
    // asked for on; until then the recording (and its ring) costs nothing.
    bool isExportRecording() const { return m_exportRecording; }
    void toggleExport() { m_exportToggle = !m_exportToggle; }
    bool isFullscreen() const { return m_fullscreen; }

    // The visible range: offset D (ms; the time at the left edge is -D) and span (ms).
    float getViewOffset() const { return m_viewOffset; }
    float getVisibleSpan() const { return m_visibleSpan; }
    void setView(float offset, float span);
    // Zoom history: the current view is pushed before a zoom; back and forward swap it with the
    // last view of their stack (false when that stack is empty).
    void pushZoom();
    bool zoomBack();
    bool zoomForward();
    size_t getZoomBackSize() const { return m_zoomBack.size(); }
    size_t getZoomForwardSize() const { return m_zoomForward.size(); }
    // Widens (positive) or narrows the span by ms, remembering the view first.
    void widenSpan(float ms);
    // Remembers the view and shows the range between two times relative to the left edge.
    void zoomToMeasure(float fromMs, float toMs);
    // Frame navigation: the view starts at history slot n (0 to H - 1) of the main thread's band.
    void navigateToFrame(int32_t slot);
    int32_t getNavigationFrame() const { return m_navigationFrame; }
    // The "Highlight" text (text-filter syntax).
    void setHighlight(const char* text) { std::snprintf(m_highlight, sizeof m_highlight, "%s", text ? text : ""); }

private:
    void syncRows();
    void clearHistory();
    void recordFrame(Profiling::ThreadInfoBase& buffer, uint32_t row, uint32_t frame, std::vector<MarkerStats>& stats,
                     bool feedsFrame);
    // Pops the thread's task records into its history; the number appended.
    uint32_t popTasks(Profiling::CpuThreadInfo& buffer, uint32_t thread);
    bool evaluate(const ProfilerFrameRecord& record, bool gpu, const TaskHistory* tasks, uint32_t newTasks);
    void pauseCountdownStep();
    void removeClosedStats();
    // Window parts (debug UI).
    void drawMenuBar();
    void drawTimeline();
    void drawHeader();
    void drawFrameLabels(const ImVec2& areaOrigin);
    void handleViewMouse(bool hovered, const ImVec2& areaOrigin, float areaWidth, ImDrawList* drawList);
    void drawMarkerMenu(uint32_t row, const ProfilerMarkerEntry& entry);
    // The total duration of the markers named name (same text pointer) at the depth in the slot's
    // frame, over every band.
    float entireFrameTotal(uint32_t slot, int32_t depth, const char* name) const;
    void drawDialogs();
    void handleShortcuts();

    // View state.
    float m_savedPosition[2] = {0, 0};
    float m_savedSize[2] = {0, 0};
    bool m_fullscreen = false;
    bool m_wasFullscreen = false;
    bool m_paused = false;
    bool m_frameNavigation = false;
    uint64_t m_updateCounter = 0;
    uint32_t m_refillCountdown = 0;
    bool m_exportToggle = false;
    bool m_exportRecording = false;
    int32_t m_pauseCountdown = -1;
    Shortcut m_shortcuts[3];
    std::string m_settingsFileName;
    int32_t m_cpuMaxDepth = 32;
    int32_t m_gpuMaxDepth = 32;
    float m_lodThreshold = 6.0f;
    float m_markerMinSize = 2.0f;
    float m_viewOffset = 0.0f;
    float m_pixelsPerMs = 1.0f;
    float m_visibleSpan = 60.0f;
    uint32_t m_historyLength = 10;
    uint32_t m_firstFrame = 0;
    int32_t m_navigationFrame = 0;
    uint32_t m_lastCaptured = 0;
    std::vector<ProfilerRow> m_rows;
    std::vector<ProfilerFrameRecord> m_history;
    std::vector<TaskHistory> m_taskHistories;
    char m_highlight[256] = {};
    std::vector<std::pair<float, float>> m_zoomBack;
    std::vector<std::pair<float, float>> m_zoomForward;
    float m_measureStart = 0.0f;
    float m_measureEnd = 0.0f;
    bool m_measurePending = false;
    bool m_headerHovered = false;
    bool m_firstOpen = true;
    std::vector<ProfilerMarkerName> m_markerNames;
    std::vector<MarkerStats> m_cpuStats;
    std::vector<MarkerStats> m_gpuStats;
    std::vector<PauseCondition> m_pauseConditions;
    PauseCondition m_workingCondition;
    std::unique_ptr<ProfilerExporter> m_exporter;
    std::function<void(char* buffer, size_t size)> m_fileNameProvider;

    // Dialog state.
    bool m_openStatsDialog = false;
    bool m_openPauseDialog = false;
    int32_t m_statsSide = 1;
    int32_t m_statsFrames = 100;
    char m_statsFilter[256] = {};
    std::string m_statsChosen;
    int32_t m_pauseSide = 3;
    char m_pauseFilter[256] = {};
};

} // namespace Kesto
