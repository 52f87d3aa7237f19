#pragma once
// Engine printing: plain text, the engine log with its optional clock prefix, and the fatal assertion.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Kesto {

// Formatted print on standard output; warnings and debug traces all over the engine use it.
void printText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printTextV(const char* format, va_list args);

// One line of the engine log. Prints nothing unless a log file or the console stream is set.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessageV(const char* format, va_list args);

// Log sinks and switches (all off by default).
void setLogFile(std::FILE* file);
std::FILE* getLogFile();
void setLogConsole(std::FILE* stream);
std::FILE* getLogConsole();
void setLogClockPrefix(bool on);
void resetLogClock();
void setVerbose(bool on);
bool isVerbose();
// The engine's time-marker clock in microseconds, read by the log's clock prefix and the profiler;
// the time manager installs its time marker while it exists (null: no clock yet).
using TimeMarkerClock = int64_t (*)();
void setTimeMarkerClock(TimeMarkerClock clock);
TimeMarkerClock getTimeMarkerClock();

using AssertCallback = void (*)(const char* expression, const char* file, int line, const char* message);

// Formats the message, hands it to the assertion callback and aborts.
[[noreturn]] void assertFailed(const char* expression, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void printFatalAssert(const char* expression, const char* file, int line, const char* message);
AssertCallback getAssertCallback();

// Numbered log channels with names and levels; one registry per process, never destroyed.
class LogChannels {
public:
    struct Entry {
        std::string name = "????";
        int32_t level = 0;
    };

    static LogChannels& get(); // process-wide by nature: the log
    static void initAll();
    static void setName(int32_t id, const char* name);
    static void setLevel(int32_t id, int32_t level);
    // Copy of one entry (created on demand as "????", level 0).
    static Entry entry(int32_t id);

private:
    LogChannels();
    std::mutex m_mutex;
    std::unordered_map<uint32_t, Entry> m_entries;
};

// Assertion categories: the registered ones and their current settings.
class AssertConfig {
public:
    struct Category {
        std::string name;
        int32_t enabled = 0;
    };
    static constexpr const char* kFileName = "AssertConfig.cfg";

    static void registerCategory(int32_t id, const char* name, int32_t enabled);
    // Changes the current setting of a category (ignored for a negative id); a category that is
    // not current yet takes its registered name, else name. The log channel follows.
    static void setCurrent(int32_t id, const char* name, int32_t enabled);
    static const std::map<uint32_t, Category>& registered();
    static const std::map<uint32_t, Category>& current();
};

} // namespace Kesto

#define KESTO_ASSERT(condition, ...)                                                          \
    do {                                                                                      \
        if (!(condition)) ::Kesto::assertFailed(#condition, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)
