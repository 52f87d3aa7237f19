/*
 * Keeps a short window of profiler frames for display, gathers statistics on chosen markers and
 * pauses capture when a condition is met. Each update sizes the rows, advances the statistics,
 * turns a frame's markers into a tree per row, drains task records and tests the pause conditions,
 * in that order. Row 0 is the GPU and row i + 1 is thread i; a frame's slot is its number modulo
 * m_historyLength. Statistics, pause conditions and the navigation option persist in a Lua
 * settings file, read at construction and rewritten when navigation is set or closed statistics
 * are removed.
 */
#include "engine/profiler/ProfilerGUI.h"

#include "engine/files/FileMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/core/threads/Thread.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteLua.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(ProfilerGUI::ProfilerGuiSaveReflect, "ProfilerGuiSaveReflect", nullptr)
KESTO_DEFINE_CLASS_DESC(ProfilerGUI::ProfilerGuiSaveReflect::Stat, "ProfilerGuiSaveReflect::Stat", nullptr)
KESTO_DEFINE_CLASS_DESC(ProfilerGUI::ProfilerGuiSaveReflect::PauseCondition, "ProfilerGuiSaveReflect::PauseCondition",
                        nullptr)
KESTO_DEFINE_CLASS_DESC(ProfilerGUI::ProfilerGuiSaveReflect::Options, "ProfilerGuiSaveReflect::Options", nullptr)

namespace {

// The variable exists for its initializer, which registers the four settings classes during static
// initialization.
[[maybe_unused]] const bool s_profilerClassesRegistered = [] {
    ClassesSet& set = ClassesSet::staticDefault();
    set.registerClass(&ProfilerGUI::ProfilerGuiSaveReflect::classDesc());
    set.registerClass(&ProfilerGUI::ProfilerGuiSaveReflect::Stat::classDesc());
    set.registerClass(&ProfilerGUI::ProfilerGuiSaveReflect::PauseCondition::classDesc());
    set.registerClass(&ProfilerGUI::ProfilerGuiSaveReflect::Options::classDesc());
    return true;
}();

// Statistics under this name receive the span of a whole frame, which recordFrame computes, in
// addition to any marker that has the same hash.
constexpr uint32_t kFrameHash = djb2Hash("Frame");

// Cuts the source to size - 1 characters. strncpy writes no terminator when the source fills the
// buffer, so the last byte is set by hand; size must be at least 1.
void copyName(char* destination, const char* source, size_t size) {
    std::strncpy(destination, source ? source : "", size);
    destination[size - 1] = '\0';
}

} // namespace

// The same reflect function serves WriteLua when saving and ReadLua when loading, so both
// directions share one list of names.
void ProfilerGUI::ProfilerGuiSaveReflect::Stat::reflect(ReflectiveFunctor& f) {
    reflectField(f, markerName, "markerName");
    reflectField(f, numberOfFrames, "numberOfFrames");
    reflectField(f, gpu, "gpu");
}

void ProfilerGUI::ProfilerGuiSaveReflect::PauseCondition::reflect(ReflectiveFunctor& f) {
    reflectField(f, limit, "limit");
    reflectField(f, enabled, "enabled");
    reflectField(f, pauseDelay, "pauseDelay");
    reflectField(f, type, "type");
    reflectField(f, markerName, "markerName");
}

void ProfilerGUI::ProfilerGuiSaveReflect::Options::reflect(ReflectiveFunctor& f) {
    reflectField(f, frameNavigation, "frameNavigation");
}

void ProfilerGUI::ProfilerGuiSaveReflect::reflect(ReflectiveFunctor& f) {
    reflectField(f, stats, "stats");
    reflectField(f, pauseConditions, "pauseConditions");
    reflectField(f, options, "options");
}

void ProfilerFrameRecord::clear() {
    frameDuration = 0.0f;
    markerCount = 0;
    captureStamp = 0;
    // Clearing keeps the vectors' memory, so a slot that is refilled frame after frame seldom has
    // to allocate.
    for (std::vector<ProfilerMarkerEntry>& level : levels) level.clear();
}

void ProfilerGUI::TaskHistory::push(const ProfilerTaskEntry& entry) {
    const uint32_t written = write;
    entries[written] = entry;
    write = (written + 1) % kTaskHistorySize;
    // Equal indices mean empty, so a full ring gives up its oldest entry. With size 8, writing
    // slot 4 moves write to 5; if read is also 5, it moves on to 6.
    if (write == read) read = (written + 2) % kTaskHistorySize;
}

// ---- statistics -------------------------------------------------------------------------------

void ProfilerGUI::MarkerStats::emptyBucket(uint32_t index) { buckets[index % kBuckets] = Bucket{}; }

void ProfilerGUI::MarkerStats::reset() {
    for (uint32_t i = 0; i < kBuckets; ++i) emptyBucket(i);
    bucketIndex = 0;
    current = 0.0f;
}

// Moves the statistics on to frame a. It must run before the samples of that frame arrive, because
// it empties the bucket they go into and closes the total of the frame before. In continuous mode
// buckets fill by sample count, so frame numbers do not matter.
void ProfilerGUI::MarkerStats::advance(uint32_t a) {
    if (mode == kContinuous) return;
    const uint32_t d = framesPerBucket;
    const uint32_t last = static_cast<uint32_t>(bucketIndex);
    // Frames were skipped, so their buckets may still hold old values. With d = 3, last = 10 and a
    // = 20, the skipped frames 11 to 19 fall into buckets 3 to 6.
    if (last + 1 < a) {
        const uint32_t from = ((last + 1) / d) % kBuckets;
        const uint32_t to = ((a - 1) / d) % kBuckets;
        if (to >= from) {
            for (uint32_t b = from; b <= to; ++b) emptyBucket(b);
        }
    }
    // Frame a is the first of its bucket, which may hold data from an earlier round of the ring.
    if (a % d == 0) {
        const uint32_t b = (a / d) % kBuckets;
        emptyBucket(b);
        if (mode == kPerMarker) {
            Bucket& previous = buckets[b == 0 ? kBuckets - 1 : b - 1];
            // Both fields were scaled by 1/d, so the quotient is the mean per sample. With d = 4
            // and samples 2, 4 and 6, average is 3 and count is 0.75, which gives 4.
            if (previous.count > 0.0f) previous.average /= previous.count;
        }
    }
    // Here the extremes are those of frame totals: three samples of 2 ms in one frame count as 6
    // ms. The total is complete only once the next frame begins, hence a - 1.
    if (mode == kPerFrame && a > 0) {
        Bucket& bucket = buckets[((a - 1) / d) % kBuckets];
        bucket.minimum = std::min(bucket.minimum, current);
        bucket.maximum = std::max(bucket.maximum, current);
    }
    current = 0.0f;
    bucketIndex = static_cast<int32_t>(a);
}

void ProfilerGUI::MarkerStats::addSample(float t, uint32_t frame) {
    const uint32_t d = framesPerBucket;
    if (mode == kContinuous) {
        // In this mode bucketIndex is a bucket number; in the others it is the last frame passed
        // to advance.
        const uint32_t b = static_cast<uint32_t>(bucketIndex) % kBuckets;
        Bucket& bucket = buckets[b];
        bucket.count += 1.0f;
        bucket.minimum = std::min(bucket.minimum, t);
        bucket.maximum = std::max(bucket.maximum, t);
        bucket.average += t;
        // The bucket closes after d samples, however many frames they took. Until then average
        // holds a plain sum, and the division turns it into the mean.
        if (bucket.count >= static_cast<float>(d)) {
            bucketIndex = static_cast<int32_t>((b + 1) % kBuckets);
            emptyBucket(static_cast<uint32_t>(bucketIndex));
            if (bucket.count > 0.0f) bucket.average /= bucket.count;
        }
        return;
    }
    Bucket& bucket = buckets[(frame / d) % kBuckets];
    // Dividing by d makes a full bucket hold per-frame means: with d = 2 and frame totals of 3 and
    // 5, average ends at 4, and count is the mean number of samples per frame.
    bucket.count += 1.0f / static_cast<float>(d);
    bucket.average += t / static_cast<float>(d);
    current += t;
    if (mode == kPerMarker) {
        bucket.minimum = std::min(bucket.minimum, t);
        bucket.maximum = std::max(bucket.maximum, t);
    }
}

void ProfilerGUI::addMarkerStats(std::vector<MarkerStats>& list, const char* name, uint32_t numberOfFrames) {
    // Fewer than 100 frames would give buckets of no frame: 100 is the least.
    const uint32_t d = std::max<uint32_t>(numberOfFrames / 100, 1);
    const uint32_t hash = djb2Hash(name);
    for (const MarkerStats& stats : list) {
        // The same marker may be listed more than once as long as the bucket lengths differ.
        if (stats.hash == hash && stats.framesPerBucket == d) return;
    }
    MarkerStats stats;
    stats.hash = hash;
    stats.name = name ? name : "";
    stats.framesPerBucket = d;
    list.push_back(std::move(stats));
}

// ---- construction, settings ------------------------------------------------------------------

ProfilerGUI::ProfilerGUI(bool withExporter, const char* settingsFileName)
    : m_settingsFileName(settingsFileName ? settingsFileName : "") {
    if (withExporter) m_exporter = std::make_unique<ProfilerExporter>();
    m_fileNameProvider = [](char* buffer, size_t size) { std::snprintf(buffer, size, "profiler_export.json"); };
    loadSettings();
}

ProfilerGUI::~ProfilerGUI() { close(); }

void ProfilerGUI::close() {
    m_markerNames.clear();
    m_zoomBack.clear();
    m_zoomForward.clear();
    m_pauseConditions.clear();
    m_taskHistories.clear();
    m_cpuStats.clear();
    m_gpuStats.clear();
    m_rows.clear();
    m_history.clear();
    // With the name gone, a later saveSettings returns early and cannot overwrite the file with
    // the lists emptied above.
    m_settingsFileName.clear();
}

void ProfilerGUI::setFrameNavigation(bool on) {
    m_frameNavigation = on;
    saveSettings();
}

// Takes effect at the next capture, when syncRows resizes the history and drops its records. It is
// refused while paused, since the frames on view are indexed by the current length. The lower
// bound of 1 keeps the slot modulo from dividing by zero.
void ProfilerGUI::setHistoryLength(uint32_t frames) {
    if (m_paused) return;
    m_historyLength = std::clamp<uint32_t>(frames, 1, 30);
}

bool ProfilerGUI::saveSettings() {
    if (m_settingsFileName.empty()) return false;
    if (!FileMgr::isSafeRelativePath(m_settingsFileName.c_str(), "profiler settings file")) return false;
    ProfilerGuiSaveReflect save;
    for (int side = 0; side < 2; ++side) {
        for (const MarkerStats& stats : side == 0 ? m_cpuStats : m_gpuStats) {
            ProfilerGuiSaveReflect::Stat stat;
            stat.markerName = stats.name;
            // Reverses the division in addMarkerStats. A request for 250 frames became 2 per
            // bucket, is saved as 200 and loads as 2 again.
            stat.numberOfFrames = stats.framesPerBucket * 100;
            stat.gpu = side == 1;
            save.stats.push_back(stat);
        }
    }
    for (const PauseCondition& condition : m_pauseConditions) {
        ProfilerGuiSaveReflect::PauseCondition saved;
        saved.limit = condition.limit;
        saved.enabled = condition.enabled;
        saved.pauseDelay = condition.delay;
        saved.type = condition.type;
        saved.markerName = condition.markerName;
        save.pauseConditions.push_back(saved);
    }
    save.options.frameNavigation = m_frameNavigation;
    WriteLua writer;
    reflectTop(writer, save, "save");
    const std::string path = FileMgr::getDocumentsPath() + m_settingsFileName;
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here is not examined; the write below then fails and is logged.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (!writer.writeToFile(path)) {
        logMessage("[profiler] cannot write the settings file %s\n", path.c_str());
        return false;
    }
    return true;
}

bool ProfilerGUI::loadSettings() {
    if (m_settingsFileName.empty()) return false;
    if (!FileMgr::isSafeRelativePath(m_settingsFileName.c_str(), "profiler settings file")) return false;
    const std::string path = FileMgr::getDocumentsPath() + m_settingsFileName;
    // Having no file yet is normal, so this is not logged.
    if (!std::filesystem::exists(path)) return false;
    ReadLua reader;
    if (!reader.loadFile(m_settingsFileName.c_str(), FileMgr::getDocumentsPath().c_str())) {
        logMessage("[profiler] settings not read: %s\n", reader.errorText.c_str());
        return false;
    }
    ProfilerGuiSaveReflect save;
    reflectTop(reader, save, "save");
    reader.close();
    for (const ProfilerGuiSaveReflect::Stat& stat : save.stats) {
        if (stat.markerName.empty()) continue;
        // Going through addMarkerStats applies the same rounding and duplicate check as for
        // statistics added at run time.
        addMarkerStats(stat.gpu ? m_gpuStats : m_cpuStats, stat.markerName.c_str(), stat.numberOfFrames);
    }
    for (const ProfilerGuiSaveReflect::PauseCondition& saved : save.pauseConditions) {
        PauseCondition condition;
        condition.limit = saved.limit;
        condition.enabled = saved.enabled;
        // In m_pauseCountdown -1 stands for no countdown, so a negative delay must not get
        // through.
        condition.delay = std::max(saved.pauseDelay, 0);
        condition.type = saved.type;
        copyName(condition.markerName, saved.markerName.c_str(), sizeof condition.markerName);
        m_pauseConditions.push_back(condition);
    }
    m_frameNavigation = save.options.frameNavigation;
    return true;
}

// ---- capture ----------------------------------------------------------------------------------

void ProfilerGUI::setPaused(bool paused) {
    m_paused = paused;
    // Pausing or resuming by hand also cancels a pause that a condition has already scheduled.
    m_pauseCountdown = -1;
    if (paused) return;
    // Resuming leaves a gap in the frame numbers, so the old records and tasks are dropped, and
    // update patches the start of the frame times until the window has refilled.
    m_refillCountdown = m_historyLength;
    for (ProfilerFrameRecord& record : m_history) record.clear();
    for (TaskHistory& tasks : m_taskHistories) tasks.read = tasks.write = 0;
}

void ProfilerGUI::clearHistory() {
    for (ProfilerFrameRecord& record : m_history) record.clear();
}

// Matches rows and history to the profiler's current threads. The history is one flat array,
// indexed by row * m_historyLength + slot: with length 5, row 2 and slot 3 are at 13.
void ProfilerGUI::syncRows() {
    Profiler* profiler = Profiler::get();
    const uint32_t threads = profiler->getThreadCount();
    const uint32_t rows = threads + 1;
    if (m_rows.size() < rows) m_rows.resize(rows);
    m_rows.resize(rows);
    const size_t historySize = size_t(rows) * m_historyLength;
    if (m_history.size() != historySize) {
        // A new row count or length shifts what an index means, so the old records cannot be kept.
        clearHistory();
        m_history.resize(historySize);
        m_taskHistories.resize(threads);
        for (TaskHistory& tasks : m_taskHistories) tasks.frameTimes.assign(m_historyLength, 0);
    }
    auto syncRow = [&](uint32_t row, Profiling::ThreadInfoBase* buffer, uint32_t threadId) {
        ProfilerRow& r = m_rows[row];
        r.eventsPerFrame = buffer ? buffer->getEventsPerFrame() : 0;
        const char* name = buffer ? buffer->getName() : "";
        if (std::strncmp(r.name, name, sizeof r.name) != 0) {
            copyName(r.name, name, sizeof r.name);
            r.threadId = threadId;
            // A different name means the row now shows another thread, and the old records are not
            // its own.
            for (uint32_t s = 0; s < m_historyLength; ++s) m_history[row * m_historyLength + s].clear();
        }
    };
    syncRow(0, profiler->getGpuThreadInfo(), 0);
    for (uint32_t i = 0; i < threads; ++i) syncRow(i + 1, profiler->getThreadInfo(i), profiler->getThreadId(i));
}

// Rebuilds one slot of a row from the profiler's events. It relies on a parent being delivered
// before its children: an entry is attached to the latest one a level above. Entries dropped on
// the way feed no statistics.
void ProfilerGUI::recordFrame(Profiling::ThreadInfoBase& buffer, uint32_t row, uint32_t d,
                              std::vector<MarkerStats>& stats, bool feedsFrame) {
    ProfilerFrameRecord& record = m_history[row * m_historyLength + d % m_historyLength];
    record.clear();
    // The profiler's times are in nanoseconds and are shown in milliseconds: 16,600,000 becomes
    // 16.6.
    record.frameDuration = static_cast<float>(static_cast<double>(buffer.getFrameDuration(d)) / 1e6);
    record.captureStamp = m_updateCounter;
    for (uint32_t e = buffer.firstEventOfFrame(d); Profiling::ThreadInfoBase::isValidEvent(e); e = buffer.nextEvent(d, e)) {
        const uint32_t k = buffer.getEventDepth(e);
        if (k >= ProfilerFrameRecord::kLevels) continue;
        ProfilerMarkerEntry entry;
        entry.name = buffer.getEventName(e);
        entry.event = e;
        entry.start = static_cast<float>(static_cast<double>(buffer.getMarkerTime(d, e)) / 1e6);
        const int64_t duration = buffer.getMarkerDuration(e);
        // A negative duration marks a marker that is still open. The very large value keeps later
        // children inside it.
        entry.duration = duration < 0 ? 100000.0f : static_cast<float>(static_cast<double>(duration) / 1e6);
        std::vector<ProfilerMarkerEntry>& level = record.levels[k];
        // Index 0xFFFF means none in the parent and child fields, so the last usable index is
        // 0xFFFE.
        if (level.size() >= 0xFFFF) continue;
        if (k == 0) {
            entry.parent = 0xFFFF;
            entry.group = static_cast<uint16_t>(buffer.getEventHash(e) & 0xFFFF);
        } else {
            std::vector<ProfilerMarkerEntry>& parents = record.levels[k - 1];
            if (parents.empty()) continue;
            ProfilerMarkerEntry& parent = parents.back();
            // A child that starts at or after its parent's end does not belong to it and is left
            // out.
            if (entry.start >= parent.start + parent.duration) continue;
            entry.parent = static_cast<uint16_t>(parents.size() - 1);
            // The whole subtree shares the group of its depth 0 marker.
            entry.group = parent.group;
            const uint16_t index = static_cast<uint16_t>(level.size());
            // Children of one parent lie side by side, so a half-open range describes them:
            // children 4, 5 and 6 give firstChild 4 and childEnd 7.
            if (parent.firstChild == 0xFFFF) parent.firstChild = index;
            parent.childEnd = static_cast<uint16_t>(index + 1);
        }
        level.push_back(entry);
        const uint32_t hash = buffer.getEventHash(e);
        for (MarkerStats& s : stats) {
            if (s.open && s.hash == hash) s.addSample(entry.duration, d);
        }
    }
    const std::vector<ProfilerMarkerEntry>& top = record.levels[0];
    if (feedsFrame && !top.empty()) {
        // The frame's span runs from the start of the first top marker to the end of the last:
        // starts of 0.5 and 12 with a last duration of 4 give 15.5.
        const float start = top.front().start;
        const float end = top.back().start + top.back().duration;
        for (MarkerStats& s : stats) {
            if (s.open && s.hash == kFrameHash) s.addSample(end - start, d);
        }
    }
    if (row == 0 && !top.empty()) {
        // GPU markers may close out of order: depth 0 sorted by start, children re-pointed.
        std::vector<uint16_t> order(top.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint16_t>(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint16_t a, uint16_t b) { return top[a].start < top[b].start; });
        std::vector<uint16_t> position(top.size());
        std::vector<ProfilerMarkerEntry> sorted(top.size());
        for (size_t i = 0; i < order.size(); ++i) {
            // The inverse of order, from old index to new. Starts of 5, 9 and 2 give the order 2,
            // 0, 1, so a child whose parent was 0 now points to 1.
            position[order[i]] = static_cast<uint16_t>(i);
            sorted[i] = top[order[i]];
        }
        record.levels[0] = std::move(sorted);
        // Only depth 1 refers to depth 0 by parent index. Deeper links stay valid because their
        // levels are not reordered, and the child ranges moved along with their entries.
        for (ProfilerMarkerEntry& child : record.levels[1]) {
            if (child.parent != 0xFFFF && child.parent < position.size()) child.parent = position[child.parent];
        }
    }
    uint32_t count = 0;
    for (const std::vector<ProfilerMarkerEntry>& level : record.levels) count += static_cast<uint32_t>(level.size());
    record.markerCount = count;
}

// Drains the thread's finished tasks into its history and returns how many there were, so that
// evaluate can look at just the new ones.
uint32_t ProfilerGUI::popTasks(Profiling::CpuThreadInfo& buffer, uint32_t thread) {
    TaskHistory& history = m_taskHistories[thread];
    Profiling::TaskRecord record;
    uint32_t count = 0;
    while (buffer.popTaskRecord(record)) {
        ProfilerTaskEntry entry;
        entry.start = record.start;
        // A difference of 2500 between end and start gives 2.5 ms.
        entry.duration = static_cast<float>(static_cast<double>(record.end - record.start) * 1000.0 / 1e6);
        entry.category = record.category;
        // Copied into the entry, because the next pop reuses record.
        copyName(entry.name, record.detail.c_str(), sizeof entry.name);
        entry.hash = djb2Hash(record.category);
        history.push(entry);
        ++count;
    }
    return count;
}

// Tests one row's new frame and schedules a pause on the first match: frame limits first, then
// markers, then tasks. Limits are inclusive. Once a countdown is running, the remaining rows of
// the same update return at once, so the first hit decides the delay.
bool ProfilerGUI::evaluate(const ProfilerFrameRecord& record, bool gpu, const TaskHistory* tasks, uint32_t newTasks) {
    if (m_paused || m_pauseCountdown != -1) return false;
    auto match = [&](const PauseCondition& condition) {
        m_pauseCountdown = std::max(condition.delay, 0);
        return true;
    };
    const int32_t frameType = gpu ? PauseCondition::kFrameGpu : PauseCondition::kFrameCpu;
    for (const PauseCondition& condition : m_pauseConditions) {
        if (condition.enabled && condition.type == frameType && condition.limit <= record.frameDuration)
            return match(condition);
    }
    for (const PauseCondition& condition : m_pauseConditions) {
        if (!condition.enabled || condition.type != PauseCondition::kMarker) continue;
        for (const std::vector<ProfilerMarkerEntry>& level : record.levels) {
            for (const ProfilerMarkerEntry& entry : level) {
                if (entry.name && condition.limit <= entry.duration && std::strcmp(entry.name, condition.markerName) == 0)
                    return match(condition);
            }
        }
    }
    if (!tasks) return false;
    for (const PauseCondition& condition : m_pauseConditions) {
        if (!condition.enabled || condition.type != PauseCondition::kMarker) continue;
        for (uint32_t i = 0; i < newTasks; ++i) {
            const ProfilerTaskEntry& entry =
                tasks->entries[(tasks->write + kTaskHistorySize - newTasks + i) % kTaskHistorySize];
            // Tasks are matched by category, not by the detail text stored as their name.
            if (entry.category && condition.limit <= entry.duration && std::strcmp(entry.category, condition.markerName) == 0)
                return match(condition);
        }
    }
    return false;
}

// Runs at the end of each update, so a delay of 0 pauses in the update that matched and a delay of
// 2 pauses two updates later. Capture goes on meanwhile, which leaves frames after the hit in the
// history.
void ProfilerGUI::pauseCountdownStep() {
    if (m_pauseCountdown == 0) {
        m_paused = true;
        m_pauseCountdown = -1;
    } else if (m_pauseCountdown > 0) {
        --m_pauseCountdown;
    }
}

void ProfilerGUI::removeClosedStats() {
    bool removed = false;
    for (std::vector<MarkerStats>* list : {&m_gpuStats, &m_cpuStats}) {
        for (size_t i = 0; i < list->size();) {
            // The last element takes the freed place, so the order is not kept, and i stays put
            // because the moved element has yet to be checked.
            if (!(*list)[i].open) {
                (*list)[i] = std::move(list->back());
                list->pop_back();
                removed = true;
            } else {
                ++i;
            }
        }
    }
    if (removed) saveSettings();
}

void ProfilerGUI::update() {
    KESTO_PROFILE_SCOPE("ProfilerGUI::update");
    Profiler* profiler = Profiler::get();
    if (!m_paused && profiler && profiler->isStarted()) {
        syncRows();
        const uint32_t c = profiler->getFrameCounter();
        const uint32_t frameCount = profiler->getFrameCount();
        // Capture trails the counter: with counter 100 and frame count 4, frame 97 is read. The
        // test avoids unsigned wrap.
        const uint32_t d = c >= frameCount ? c - frameCount + 1 : 0;
        // A frame is captured once even if update runs several times before the next. Requiring d
        // to reach the history length keeps m_firstFrame at 1 or more.
        if (c >= frameCount && d >= m_historyLength && d != m_lastCaptured) {
            m_lastCaptured = d;
            m_firstFrame = d - m_historyLength + 1;
            const uint32_t threads = static_cast<uint32_t>(m_taskHistories.size());
            for (uint32_t i = 0; i < threads; ++i) {
                Profiling::CpuThreadInfo* buffer = profiler->getThreadInfo(i);
                std::vector<uint64_t>& times = m_taskHistories[i].frameTimes;
                if (buffer) times[d % m_historyLength] = buffer->getFrameTime(d);
                // After a resume, the window start still has a time from before the pause. With
                // length 5 and frame 20 captured first, slot 16 takes the time of 20, and on the
                // next frame 17 + 4 - 1 is 20 again. The first new time therefore stands in until
                // the window has refilled.
                if (m_refillCountdown > 0)
                    times[m_firstFrame % m_historyLength] = times[(m_firstFrame + m_refillCountdown - 1) % m_historyLength];
            }
            // Lowered after the loop, so that all threads patch with the same value.
            if (m_refillCountdown > 0) --m_refillCountdown;
            for (std::vector<MarkerStats>* list : {&m_gpuStats, &m_cpuStats}) {
                for (MarkerStats& stats : *list) {
                    // This has to come before recordFrame, whose samples go into the bucket
                    // emptied here.
                    if (stats.open) stats.advance(d);
                }
            }
            Profiling::GpuThreadInfoBase* gpu = profiler->getGpuThreadInfo();
            if (gpu && gpu->hasMarker(d)) {
                recordFrame(*gpu, 0, d, m_gpuStats, true);
                evaluate(getRecord(0, d % m_historyLength), true, nullptr, 0);
            }
            const uint32_t mainThread = getMainThreadId();
            for (uint32_t i = 0; i < threads; ++i) {
                Profiling::CpuThreadInfo* buffer = profiler->getThreadInfo(i);
                if (!buffer) continue;
                // On the CPU side only the main thread feeds the frame statistics; otherwise each
                // thread would add its own span to the same frame.
                recordFrame(*buffer, i + 1, d, m_cpuStats, profiler->getThreadId(i) == mainThread);
                const uint32_t newTasks = popTasks(*buffer, i);
                evaluate(getRecord(i + 1, d % m_historyLength), false, &m_taskHistories[i], newTasks);
            }
            // Removal waits until recording is over and is the step that saves the shorter lists.
            removeClosedStats();
        }
    }
    // Outside the capture block, so a countdown continues when no new frame was available, and
    // after evaluate, so that a delay of 0 takes effect at once.
    pauseCountdownStep();
    ++m_updateCounter;
}

void ProfilerGUI::updateMarkerNameDataBase() {
    KESTO_PROFILE_SCOPE("updateMarkerNameDataBase");
    if (m_history.empty() || m_historyLength == 0) return;
    // The newest frame's slot: m_firstFrame is d - m_historyLength + 1, so this comes to d modulo
    // the length.
    const uint32_t slot = (m_firstFrame + m_historyLength - 1) % m_historyLength;
    for (uint32_t row = 0; row < m_rows.size(); ++row) {
        const ProfilerFrameRecord& record = getRecord(row, slot);
        for (const std::vector<ProfilerMarkerEntry>& level : record.levels) {
            for (const ProfilerMarkerEntry& entry : level) {
                const uint32_t hash = djb2Hash(entry.name);
                // The list is kept sorted by hash. Inserting at the lower bound preserves that
                // order, on which the next binary search depends.
                auto it = std::lower_bound(m_markerNames.begin(), m_markerNames.end(), hash,
                                           [](const ProfilerMarkerName& n, uint32_t h) { return n.hash < h; });
                if (it == m_markerNames.end() || it->hash != hash) it = m_markerNames.insert(it, ProfilerMarkerName{hash, nullptr, 0});
                it->name = entry.name;
                // Bit 1 stands for a CPU row and bit 2 for the GPU, so a name met on both ends up
                // with 3.
                it->seen |= row == 0 ? 2u : 1u;
            }
        }
    }
}

} // namespace Kesto
