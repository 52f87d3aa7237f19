#pragma once
// The command line of gulper.

#include <cstdint>
#include <string>

struct ShellOptions {
    bool headless = false;
    int64_t frames = -1;    // -1: run until closed
    std::string root;       // resource root
    std::string data;       // documents folder
    std::string screenshot; // PNG written from the last presented frame
    std::string keys;       // key script played by a headless run (see app/KeyScript.h)
    bool verbose = false;
    bool validation = false;
};

enum class CommandLineResult { Run,
                               Help,
                               Error };

// Fills the options from the arguments; on Error, error holds what was wrong.
CommandLineResult parseCommandLine(int argc, const char* const* argv, ShellOptions& options, std::string& error);
const char* usageText();
// $XDG_DATA_HOME/gulper, or ~/.local/share/gulper when it is not set.
std::string defaultDataFolder();
// The resource root must name a folder: a game without its resources cannot run. False, with
// the reason, otherwise.
bool checkResourceRoot(const ShellOptions& options, std::string& error);
// The documents folder may be missing (it is made) but must not name anything else than a folder: the
// saves would go nowhere. False, with the reason, otherwise.
bool checkDataFolder(const ShellOptions& options, std::string& error);
