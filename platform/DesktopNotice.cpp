#include "platform/DesktopNotice.h"

#include "engine/core/log/Log.h"

#if defined(KESTO_HAVE_LIBNOTIFY)
#include <libnotify/notify.h>
#endif

namespace Kesto::DesktopNotice {

std::string escapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string cutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back over continuation bytes to the lead byte of the sequence the cut falls in: that
    // sequence does not fit and goes whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

#if defined(KESTO_HAVE_LIBNOTIFY)
namespace {
// Whether a notification service answers on the session bus (asked once).
bool serviceAnswers() {
    static const bool answers = [] {
        if (!notify_init(kProgramName)) return false;
        char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
        const bool ok = notify_get_server_info(&name, &vendor, &version, &spec);
        g_free(name);
        g_free(vendor);
        g_free(version);
        g_free(spec);
        return ok;
    }();
    return answers;
}
} // namespace
#endif

bool show(const std::string& identifier, const std::string& title, const std::string& body) {
    const std::string summary = title.empty() ? std::string(kProgramName) : title;
#if defined(KESTO_HAVE_LIBNOTIFY)
    if (serviceAnswers()) {
        // The summary is plain text; the body is markup.
        NotifyNotification* notice = notify_notification_new(summary.c_str(), escapeMarkup(body).c_str(), nullptr);
        GError* error = nullptr;
        const bool shown = notify_notification_show(notice, &error);
        if (error) {
            printText("Notification %s: the notification service refused it (%s)\n", identifier.c_str(), error->message);
            g_error_free(error);
        }
        g_object_unref(G_OBJECT(notice));
        if (shown) {
            printText("Notification %s shown\n", identifier.c_str());
            return true;
        }
    }
#endif
    printText("Notification %s: %s: %s\n", identifier.c_str(), summary.c_str(), body.c_str());
    return false;
}

} // namespace Kesto::DesktopNotice
