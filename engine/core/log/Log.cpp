/*
 * Writes engine text to standard output and to the optional log sinks, and ends the program on a
 * failed assertion. A log line passes from logMessage to logMessageV, which adds the clock prefix
 * if enabled and then serves the file and the console in turn. Sinks, switches and clock marks are
 * file-level state shared by all callers. Assertion categories live in two maps, registered and
 * current, and each change to them is mirrored into the mutex-guarded channel registry.
 */
#include "engine/core/log/Log.h"

#include <cstdlib>

namespace Kesto {

namespace {
std::FILE* s_logFile = nullptr;
std::FILE* s_console = nullptr;
bool s_clockPrefix = false;
bool s_verbose = false;
TimeMarkerClock s_timeMarkerClock = nullptr;
// Zero means that no prefix has been printed since the start or the last resetLogClock.
int64_t s_firstPrefixNs = 0;
int64_t s_lastPrefixNs = 0;
AssertCallback s_assertCallback = &printFatalAssert;

// A function-local static is built on first call, so categories can be registered even while other
// static objects are still being initialised.
std::map<uint32_t, AssertConfig::Category>& registeredCategories() {
    static std::map<uint32_t, AssertConfig::Category> map;
    return map;
}
std::map<uint32_t, AssertConfig::Category>& currentCategories() {
    static std::map<uint32_t, AssertConfig::Category> map;
    return map;
}
} // namespace

void printTextV(const char* format, va_list args) {
    std::vprintf(format, args);
}

void printText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printTextV(format, args);
    va_end(args);
}

void setLogFile(std::FILE* file) { s_logFile = file; }
std::FILE* getLogFile() { return s_logFile; }
void setLogConsole(std::FILE* stream) { s_console = stream; }
std::FILE* getLogConsole() { return s_console; }
void setLogClockPrefix(bool on) { s_clockPrefix = on; }
void resetLogClock() { s_firstPrefixNs = s_lastPrefixNs = 0; }
void setVerbose(bool on) { s_verbose = on; }
void setTimeMarkerClock(TimeMarkerClock clock) { s_timeMarkerClock = clock; }
TimeMarkerClock getTimeMarkerClock() { return s_timeMarkerClock; }
bool isVerbose() { return s_verbose; }

void logMessageV(const char* format, va_list args) {
    if (s_clockPrefix) {
        int64_t now = 0;
        if (s_timeMarkerClock) {
            // The clock counts microseconds; the marks are kept in nanoseconds.
            now = s_timeMarkerClock() * 1000;
        } else {
            // Uses printText because logMessage would come back into this branch and recurse. The
            // time then stays 0.
            printText("Warning : calling getTimeMarker before initializing TimeMgr::singleton\n");
        }
        const int64_t previous = s_lastPrefixNs;
        s_lastPrefixNs = now;
        // The first prefix sets the origin of the absolute time. With clock readings of 5000000
        // and then 5016000 microseconds, the second line shows 16 ms absolute and 16 ms since the
        // previous line.
        if (s_firstPrefixNs == 0) s_firstPrefixNs = now;
        char prefix[96];
        std::snprintf(prefix, sizeof prefix, "[clock %-6lld abs, %-5lld ms] ",
                      static_cast<long long>((now - s_firstPrefixNs) / 1000000),
                      static_cast<long long>((now - previous) / 1000000));
        if (s_logFile) std::fputs(prefix, s_logFile);
        if (s_console) printText("%s", prefix);
    }
    if (s_logFile) {
        // Printing consumes a va_list, so each sink works on its own copy and args stays usable
        // for the next one.
        va_list copy;
        va_copy(copy, args);
        std::vfprintf(s_logFile, format, copy);
        va_end(copy);
        // Flushed per message, so the file already holds the last lines if the process aborts.
        std::fflush(s_logFile);
    }
    if (s_console) {
        va_list copy;
        va_copy(copy, args);
        std::vprintf(format, copy);
        va_end(copy);
        std::fflush(stdout);
        if (s_console != stdout) std::fflush(s_console);
        // The reader went away (a closed pipe) or the output is full: the trace stops there
        // instead of failing on every later line.
        if (std::ferror(stdout)) {
            std::clearerr(stdout);
            s_console = nullptr;
        }
    }
}

void logMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logMessageV(format, args);
    va_end(args);
}

void printFatalAssert(const char* expression, const char* file, int line, const char* message) {
    printText("FATAL ASSERT(%s)\n\tMsg: %s\n\tFile: %s\n\tLine: %d\n", expression, message, file, line);
    std::fflush(stdout);
}

AssertCallback getAssertCallback() { return s_assertCallback; }

// The callback only reports: if it returns, or if none is set, the process still aborts. Messages
// are cut to 1023 characters plus the terminator.
void assertFailed(const char* expression, const char* file, int line, const char* format, ...) {
    if (s_assertCallback) {
        char message[1024];
        // Keeps the message a valid empty string when format is null.
        message[0] = '\0';
        if (format) {
            va_list args;
            va_start(args, format);
            std::vsnprintf(message, sizeof message, format, args);
            va_end(args);
        }
        s_assertCallback(expression, file, line, message);
    }
    std::abort();
}

LogChannels::LogChannels() {
    static const char* const names[] = {"Engine", "Engine Important", "Engine Data",
                                        "Engine Memory Leak", "Engine Profiler", "Engine Job Duration"};
    // Fills ids 0 to 5; their levels keep the default 0.
    for (uint32_t i = 0; i < 6; ++i) m_entries[i].name = names[i];
}

LogChannels& LogChannels::get() {
    // Built once and never destroyed, so threads that log during exit still find it.
    static LogChannels* instance = new LogChannels();
    return *instance;
}

// Forces the registry to be built now instead of at its first use.
void LogChannels::initAll() { get(); }

void LogChannels::setName(int32_t id, const char* name) {
    if (id < 0) return;
    LogChannels& channels = get();
    std::lock_guard<std::mutex> lock(channels.m_mutex);
    // Indexing creates the channel if the id is new, so a name may be set before any level, and
    // the reverse.
    channels.m_entries[static_cast<uint32_t>(id)].name = name ? name : "";
}

void LogChannels::setLevel(int32_t id, int32_t level) {
    if (id < 0) return;
    LogChannels& channels = get();
    std::lock_guard<std::mutex> lock(channels.m_mutex);
    channels.m_entries[static_cast<uint32_t>(id)].level = level;
}

// Returns a copy made under the lock, so the caller can read it while other threads rename the
// channel or change its level.
LogChannels::Entry LogChannels::entry(int32_t id) {
    LogChannels& channels = get();
    std::lock_guard<std::mutex> lock(channels.m_mutex);
    return channels.m_entries[static_cast<uint32_t>(id)];
}

// Overwrites both the registered and the current settings, so registering an id again discards an
// earlier setCurrent.
void AssertConfig::registerCategory(int32_t id, const char* name, int32_t enabled) {
    if (id < 0) return;
    const Category category{name ? name : "", enabled};
    registeredCategories()[static_cast<uint32_t>(id)] = category;
    currentCategories()[static_cast<uint32_t>(id)] = category;
    LogChannels::setName(id, name);
    LogChannels::setLevel(id, enabled);
}

void AssertConfig::setCurrent(int32_t id, const char* name, int32_t enabled) {
    if (id < 0) return;
    Category& category = currentCategories()[static_cast<uint32_t>(id)];
    // An empty name marks an entry just created by the indexing above, or one registered without a
    // name. Once a name is held, later calls change only the enabled value and their name argument
    // is ignored.
    if (category.name.empty()) {
        auto registered = registeredCategories().find(static_cast<uint32_t>(id));
        category.name = registered != registeredCategories().end() ? registered->second.name : (name ? name : "");
        LogChannels::setName(id, category.name.c_str());
    }
    category.enabled = enabled;
    LogChannels::setLevel(id, enabled);
}

const std::map<uint32_t, AssertConfig::Category>& AssertConfig::registered() { return registeredCategories(); }
const std::map<uint32_t, AssertConfig::Category>& AssertConfig::current() { return currentCategories(); }

} // namespace Kesto
