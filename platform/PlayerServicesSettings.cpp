/*
 * Reads the player services settings line by line over a set of defaults. load fetches the file's
 * text and parse interprets it; a later valid line for the same key replaces the earlier one.
 */
#include "platform/PlayerServicesSettings.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/ReflectionFiles.h"

#include <cstdlib>

namespace Kesto {

PlayerServicesSettings PlayerServicesSettings::parse(const std::string& text) {
    PlayerServicesSettings settings;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        // Without '=' the key is the whole line and ok is false, which sends it to the last
        // branch.
        const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        bool ok = equals != std::string::npos;
        if (ok && key == "online") {
            ok = value == "0" || value == "1";
            if (ok) settings.online = value == "1";
        } else if (ok && key == "timeServerHost") {
            // The bytes are unsigned, so those from 0x80 up pass instead of counting as negative.
            // Spaces and control characters refuse the value, while an empty one is accepted and
            // clears the host.
            for (unsigned char c : value)
                if (c <= 0x20 || c == 0x7f) ok = false;
            if (ok) settings.timeServerHost = value;
        } else if (ok && key == "notifications") {
            ok = value == "0" || value == "1";
            if (ok) settings.notificationsGranted = value == "1";
        } else if (ok && key == "timeServerPort") {
            char* rest = nullptr;
            // An empty value leaves rest null and fails the check below. "123x" stops at the x and
            // fails too, as does 65536 by its range.
            const long port = value.empty() ? 0 : std::strtol(value.c_str(), &rest, 10);
            ok = rest && *rest == '\0' && port >= 1 && port <= 65535;
            if (ok) settings.timeServerPort = static_cast<uint16_t>(port);
        } else {
            ok = false;
        }
        if (!ok) printText("Player services settings: ignored the line \"%s\"\n", line.substr(0, 80).c_str());
    }
    return settings;
}

PlayerServicesSettings PlayerServicesSettings::load(const std::string& folder) {
    std::string text;
    std::string why;
    if (!ReflectionFiles::readWhole(folder + "/" + kFileName, text, &why)) {
        // A failed read that gives no reason is not logged; either way the defaults apply.
        if (!why.empty()) printText("Player services settings: %s\n", why.c_str());
        return PlayerServicesSettings();
    }
    return parse(text);
}

} // namespace Kesto
