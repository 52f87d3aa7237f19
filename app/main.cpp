/*
 * Turns the command line into options, checks what the game needs before any app object exists,
 * then hands control to the app, whose run result becomes the exit code.
 */
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/vulkan/VKGraphicContext.h"

#include <cstdio>

int main(int argc, char** argv) {
    ShellOptions options;
    std::string error;
    switch (parseCommandLine(argc, argv, options, error)) {
    case CommandLineResult::Help:
        std::fputs(usageText(), stdout);
        return 0;
    // Status 2 marks a bad command line; 1 marks a failed check or launch, so callers can tell
    // them apart.
    case CommandLineResult::Error:
        std::fprintf(stderr, "gulper: %s\n%s", error.c_str(), usageText());
        return 2;
    case CommandLineResult::Run:
        break;
    }
    // What the game cannot run without: its resources and a graphics driver.
    if (!checkResourceRoot(options, error) || !checkDataFolder(options, error)) {
        std::fprintf(stderr, "gulper: %s\n", error.c_str());
        return 1;
    }
    if (!Kesto::VKGraphicContext::findDriver(error)) {
        std::fprintf(stderr, "gulper: %s\n", error.c_str());
        return 1;
    }
    AppDelegate::installSignalHandlers();
    AppDelegate app;
    // Returning from main, not calling exit, still destroys app on a failed launch.
    if (!app.didFinishLaunching(options)) return 1;
    return app.run();
}
