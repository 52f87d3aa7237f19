#pragma once
// Shows one delivered notification on the desktop: through the session's notification service when
// the program was built with libnotify and a service answers on the session bus, else as a line of
// the log. The service reads its body as markup, so the texts are escaped first.

#include <string>

namespace Kesto::DesktopNotice {

// The summary shown for an empty title: the service wants one.
constexpr const char* kProgramName = "gulper";

// "<", ">", "&", '"' and "'" as the service's markup writes them.
std::string escapeMarkup(const std::string& text);
// At most maxBytes bytes of the text, cut before a UTF-8 sequence that would not fit.
std::string cutUtf8(const std::string& text, size_t maxBytes);

// Shows the notice; true when the notification service took it (false: it went to the log).
bool show(const std::string& identifier, const std::string& title, const std::string& body);

} // namespace Kesto::DesktopNotice
