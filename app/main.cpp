#include "app/AppDelegate.h"
#include "app/CommandLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    ShellOptions options;
    std::string error;
    switch (parseCommandLine(argc, argv, options, error)) {
    case CommandLineResult::Help:
        std::fputs(usageText(), stdout);
        return 0;
    case CommandLineResult::Error:
        std::fprintf(stderr, "gulper: %s\n%s", error.c_str(), usageText());
        return 2;
    case CommandLineResult::Run:
        break;
    }
    AppDelegate::installSignalHandlers();
    AppDelegate app;
    app.didFinishLaunching(options);
    return app.run();
}
