/*
 * Copies one profiler frame per pass into a ring of trace events and, on request, writes the ring
 * out as JSON. recordFrames picks the frame and hands each thread's markers to recordThreadFrame,
 * which clips them onto that thread's own timeline and pushes them. The ring and m_frameSizes
 * belong together: the sizes tell push how many events to drop when space runs out. A request only
 * sets a flag, which the next pass that has something to write serves.
 */
#include "engine/profiler/ProfilerExporter.h"

#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <filesystem>

namespace Kesto {

namespace {

// The text as a JSON string body: quotes, backslashes and control characters escaped.
void appendJsonEscaped(std::string& out, const char* text) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

} // namespace

// The ring comes from calloc in push, so it has to go back through free, not delete.
void ProfilerExporter::RingFree::operator()(ProfilerTraceEvent* ring) const { std::free(ring); }

ProfilerExporter::ProfilerExporter() {
    // Id 0 is taken by the GPU from the start. The two vectors grow in step: index i in one
    // belongs to index i in the other.
    m_threadIds.push_back(0);
    m_threads.push_back(ProfilerTraceThread{0, "GPU"});
}

ProfilerExporter::~ProfilerExporter() = default;

void ProfilerExporter::requestExport(const char* fileName) {
    m_fileName = fileName ? fileName : "";
    m_exportRequested = true;
}

void ProfilerExporter::start() { recordFrames(); }

// Finds the entry by id or appends one; a known id keeps its first name. The reference points into
// m_threads, so it holds only until another new id is appended.
ProfilerTraceThread& ProfilerExporter::threadEntry(uint32_t id, const char* name) {
    for (size_t i = 0; i < m_threadIds.size(); ++i) {
        if (m_threadIds[i] == id) return m_threads[i];
    }
    m_threadIds.push_back(id);
    m_threads.push_back(ProfilerTraceThread{0, name ? name : ""});
    return m_threads.back();
}

void ProfilerExporter::push(const ProfilerTraceEvent& event) {
    if (!m_ring) {
        m_ring.reset(static_cast<ProfilerTraceEvent*>(std::calloc(kRingSize, sizeof(ProfilerTraceEvent))));
        if (!m_ring) throw std::bad_alloc();
    }
    m_ring.get()[m_head] = event;
    m_head = (m_head + 1) % kRingSize;
    // Equal head and tail must mean empty, so the ring holds at most kRingSize - 1 events. If the
    // oldest frame has 40 events, the tail jumps 40 slots and its size is removed, which keeps
    // m_frameSizes in line with the ring. The frame being recorded is not listed there yet.
    if (m_head == m_tail) {
        // Full: whole recorded frames leave, oldest first.
        if (!m_frameSizes.empty()) {
            m_tail = (m_tail + m_frameSizes.front()) % kRingSize;
            m_frameSizes.pop_front();
        } else {
            m_tail = (m_tail + 1) % kRingSize;
        }
    }
}

uint64_t ProfilerExporter::recordThreadFrame(Profiling::ThreadInfoBase& buffer, ProfilerTraceThread& entry, uint32_t id,
                                             uint32_t frame, uint64_t budget) {
    // Frames follow one another on the thread's timeline: the frame takes the span from the end
    // of the thread's previous recorded frame to that plus its own duration, and every slice of it
    // stays inside that span and inside its parent slice, so that no two slices of a thread
    // overlap without nesting (a marker closed after the next frame began, or left open, is cut
    // at the end of its frame or of its parent).
    const int64_t frameDuration = buffer.getFrameDuration(frame);
    const uint64_t frameStart = entry.timeline;
    const uint64_t frameEnd = frameStart + (frameDuration > 0 ? uint64_t(frameDuration) / 1000 : 0);
    entry.timeline = frameEnd;
    uint64_t parentEnds[Profiling::kMaxDepth + 1];
    // Until a marker of some depth has been seen, the end of the frame stands in as its limit.
    std::fill(std::begin(parentEnds), std::end(parentEnds), frameEnd);
    uint64_t written = 0;
    for (uint32_t e = buffer.firstEventOfFrame(frame); Profiling::ThreadInfoBase::isValidEvent(e) && written < budget;
         e = buffer.nextEvent(frame, e)) {
        const uint32_t depth = std::min<uint32_t>(buffer.getEventDepth(e), Profiling::kMaxDepth);
        // Example: a parent covers 1100 to 1300 in a frame starting at 1000. A child at offset 250
        // lasting 100 starts at 1250, is cut at 1300 and gets a duration of 50.
        const uint64_t limit = depth == 0 ? frameEnd : parentEnds[depth - 1];
        const int64_t offset = buffer.getMarkerTime(frame, e) / 1000;
        ProfilerTraceEvent event;
        // The pointer is stored, not the text, so the name must outlive the event's stay in the
        // ring.
        event.name = buffer.getEventName(e);
        event.ts = std::min(offset > 0 ? frameStart + uint64_t(offset) : frameStart, limit);
        const int64_t duration = buffer.getMarkerDuration(e);
        const uint64_t end = duration < 0 ? limit : std::min(event.ts + uint64_t(duration) / 1000, limit);
        event.dur = end - event.ts;
        event.tid = id;
        // Deeper slices that follow lie inside this one.
        std::fill(parentEnds + depth, std::end(parentEnds), end);
        push(event);
        ++written;
    }
    return written;
}

void ProfilerExporter::recordFrames() {
    Profiler* profiler = Profiler::get();
    if (profiler && profiler->getFrameCount() != 0) {
        KESTO_PROFILE_SCOPE("ProfilerExporter");
        const uint32_t c = profiler->getFrameCounter();
        const uint32_t frameCount = profiler->getFrameCount();
        if (c > frameCount) {
            // The first of the frameCount frame numbers ending at the counter: counter 100 and
            // count 4 give 97. The test above keeps the unsigned subtraction from wrapping.
            const uint32_t f = c - frameCount + 1;
            // One frame never takes the whole ring: the newest frames always stay readable.
            const uint64_t budget = kRingSize - 1;
            uint64_t total = 0;
            for (uint32_t i = 0; i < profiler->getThreadCount(); ++i) {
                Profiling::CpuThreadInfo* buffer = profiler->getThreadInfo(i);
                if (!buffer || !buffer->hasMarker(f)) continue;
                const uint32_t id = profiler->getThreadId(i);
                ProfilerTraceThread& entry = threadEntry(id, buffer->getName());
                // All threads and the GPU share one budget, so a frame cannot push out its own
                // first events.
                total += recordThreadFrame(*buffer, entry, id, f, budget - total);
            }
            Profiling::GpuThreadInfoBase* gpu = profiler->getGpuThreadInfo();
            if (gpu && gpu->hasMarker(f)) total += recordThreadFrame(*gpu, threadEntry(0, "GPU"), 0, f, budget - total);
            // An empty frame adds no size, since it has no events for push to drop later.
            if (total > 0) m_frameSizes.push_back(total);
        } else {
            return; // nothing recorded yet: a request waits for the first recorded frame
        }
    } else if (!m_exportRequested) {
        return;
    }
    if (m_exportRequested) {
        writeFile();
        // Cleared even if writing failed, so a failing export is not tried again on each pass.
        m_exportRequested = false;
    }
}

bool ProfilerExporter::writeFile() {
    KESTO_PROFILE_SCOPE("ProfilerExporter - Write to file");
    if (!FileMgr::isSafeRelativePath(m_fileName.c_str(), "profiler export file")) {
        logMessage("[profiler] export refused: \"%s\" is not a file name under the documents folder\n",
                   m_fileName.c_str());
        return false;
    }
    const std::string path = FileMgr::getDocumentsPath() + m_fileName;
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code is not examined: if the folder is missing, fopen fails and that is logged.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        logMessage("[profiler] cannot write the export file %s\n", path.c_str());
        return false;
    }
    std::string text = "{\"traceEvents\":[\n";
    // Shared by both loops, so the comma between the last thread entry and the first event comes
    // out right.
    bool first = true;
    char number[96];
    for (size_t i = 0; i < m_threadIds.size(); ++i) {
        if (!first) text += ",\n";
        first = false;
        std::snprintf(number, sizeof number, "{\"pid\":0,\"tid\":%" PRIu32 ",\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",",
                      m_threadIds[i]);
        text += number;
        text += "\"name\":\"thread_name\",\"args\":{\"name\":\"";
        appendJsonEscaped(text, m_threads[i].name.c_str());
        text += "\"}}";
    }
    const uint64_t count = getEventCount();
    for (uint64_t i = 0; i < count; ++i) {
        const ProfilerTraceEvent& event = getEvent(i);
        if (!first) text += ",\n";
        first = false;
        std::snprintf(number, sizeof number, "{\"pid\":0,\"tid\":%" PRIu64 ",\"ts\":%" PRIu64 ",\"ph\":\"X\",", event.tid,
                      event.ts);
        text += number;
        text += "\"cat\":\"Category\",\"name\":\"";
        appendJsonEscaped(text, event.name);
        std::snprintf(number, sizeof number, "\",\"dur\":%" PRIu64 "}", event.dur);
        text += number;
        // Written out in pieces of about 1 MiB, so a full ring never has to sit in memory as text.
        if (text.size() > (1u << 20)) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    text += "]}";
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes what the C library still buffers, so a full disk may show up only here. It
    // runs even after a short write, so the handle is released.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        logMessage("[profiler] writing the export file %s failed\n", path.c_str());
        return false;
    }
    m_writtenPath = path;
    return true;
}

} // namespace Kesto
