#pragma once
// Settings of the player services, read from an optional text file in the documents folder
// (lines of "key=value"): "online" (0 or 1: whether the network counts as reachable; 1 by
// default, play on the local network needs no internet), "timeServerHost" (none by default, so
// the network clock waits), "timeServerPort" (123) and "notifications" (0 or 1: the answer the
// desktop gives to the game's notification permission request; 1, granted, by default).

#include <cstdint>
#include <string>

namespace Kesto {

struct PlayerServicesSettings {
    static constexpr const char* kFileName = "PlayerServices.txt";

    bool online = true;
    std::string timeServerHost;
    uint16_t timeServerPort = 123;
    bool notificationsGranted = true;

    // Reads the settings text; a bad line is reported and skipped, keeping that setting's default.
    static PlayerServicesSettings parse(const std::string& text);
    // The settings of a documents folder (the defaults without a file).
    static PlayerServicesSettings load(const std::string& folder);
};

} // namespace Kesto
