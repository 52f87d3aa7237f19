/*
 * Turns the argument list into a ShellOptions and checks the two folders it names. Defaults go in
 * first and are overwritten from left to right, so when an option is repeated its last value
 * stands. The rule that ties two options together is tested only after the whole list is read. The
 * folder checks are separate calls, which look at the file system without changing it and report
 * through the same kind of error string.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "engine/files/ResourceRoot.h"


const char* usageText() {
    return "usage: gulper [options]\n"
           "  --headless         run without a window (frames render offscreen)\n"
           "  --frames N         leave after N frames (exit status 0)\n"
           "  --root DIR         resource root (default: the project's resIOS/)\n"
           "  --data DIR         documents folder (default: $XDG_DATA_HOME/gulper)\n"
           "  --screenshot FILE  write the last presented frame as a PNG\n"
           "  --keys FILE        play a key script (headless runs only): one event a line,\n"
           "                     \"<frame> press|release <key name>\", frames from 1 in order,\n"
           "                     key names such as Escape, Return, Left, Up, Space, A; # starts\n"
           "                     a comment. Every frame of such a run is 1/60 s of game time and\n"
           "                     waits for the loading the game waits for\n"
           "  --validation       turn on the graphics validation layer\n"
           "  --verbose          trace start-up, frames and termination; print the frame rate at exit\n"
           "  --help             print this text\n";
}

// An empty variable counts as unset. With XDG_DATA_HOME empty and HOME=/home/a the result is
// /home/a/.local/share/gulper; with neither set it is relative to the working directory.
std::string defaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/gulper";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/gulper";
}

namespace {
// The output is written only on success, so a rejected text leaves the caller's number as it was.
bool parseCount(const char* text, int64_t& value) {
    if (!text || !*text) return false;
    // strtoll reports an out-of-range number through errno but does not clear it on success, so an
    // old error would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // The end test refuses trailing text: for "12x" parsing stops at the x. "0" and "-3" parse but
    // fall below 1.
    if (errno != 0 || *end != '\0' || parsed < 1) return false;
    value = parsed;
    return true;
}
} // namespace

CommandLineResult parseCommandLine(int argc, const char* const* argv, ShellOptions& options, std::string& error) {
    options.root = Kesto::builtResourceRoot();
    options.data = defaultDataFolder();
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Captures i by reference: taking the value also advances the loop, so the value is not
        // read as an option next. It is taken even if it begins with dashes; a missing or empty
        // one gives null with the error already set.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc || !*argv[i + 1]) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (!std::strcmp(arg, "--headless")) {
            options.headless = true;
        } else if (!std::strcmp(arg, "--verbose")) {
            options.verbose = true;
        } else if (!std::strcmp(arg, "--validation")) {
            options.validation = true;
        } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            // Ends the parse at once: later arguments are not looked at, but a mistake before this
            // one has already returned Error.
            return CommandLineResult::Help;
        } else if (!std::strcmp(arg, "--frames")) {
            const char* v = value(arg);
            if (!v) return CommandLineResult::Error;
            if (!parseCount(v, options.frames)) {
                error = std::string("--frames needs a whole number of at least 1, not '") + v + "'";
                return CommandLineResult::Error;
            }
        } else if (!std::strcmp(arg, "--root")) {
            const char* v = value(arg);
            if (!v) return CommandLineResult::Error;
            options.root = v;
        } else if (!std::strcmp(arg, "--data")) {
            const char* v = value(arg);
            if (!v) return CommandLineResult::Error;
            options.data = v;
        } else if (!std::strcmp(arg, "--screenshot")) {
            const char* v = value(arg);
            if (!v) return CommandLineResult::Error;
            options.screenshot = v;
        } else if (!std::strcmp(arg, "--keys")) {
            const char* v = value(arg);
            if (!v) return CommandLineResult::Error;
            options.keys = v;
        } else {
            error = std::string("unknown option '") + arg + "'";
            return CommandLineResult::Error;
        }
    }
    // Tested after the loop so that --keys may stand before or after --headless.
    if (!options.keys.empty() && !options.headless) {
        error = "--keys plays a key script in headless runs only (add --headless)";
        return CommandLineResult::Error;
    }
    // The root always ends in one slash unless it is empty: "res" becomes "res/", and "res/"
    // stays. The documents folder is left as typed.
    if (!options.root.empty() && options.root.back() != '/') options.root += '/';
    return CommandLineResult::Run;
}

bool checkResourceRoot(const ShellOptions& options, std::string& error) {
    std::error_code code;
    // The error_code overload reports failure through code instead of throwing.
    if (std::filesystem::is_directory(options.root, code)) return true;
    error = "the resource root " + options.root + " is not a folder";
    // A plain missing folder needs no more explanation; other causes, such as denied access, add
    // the system's message.
    if (code && code != std::errc::no_such_file_or_directory) error += " (" + code.message() + ")";
    return false;
}

bool checkDataFolder(const ShellOptions& options, std::string& error) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(options.data, code);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return true;
    error = "the documents folder " + options.data + " is not a folder";
    return false;
}
