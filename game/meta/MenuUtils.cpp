/*
 * Supplies menus with checked web links, link captions and resource-relative paths, and holds one
 * shared text refresher pointer. The link getters read the configuration and pass each address
 * through checkedLink, which yields an empty string when it is unset or fails isSecureLink.
 */
#include "game/meta/MenuUtils.h"

#include "engine/core/log/Log.h"
#include "engine/text/TextMgr.h"
#include "game/world/GameParams.h"
#include "platform/IPBrowserMgr.h"

#include <cstring>

namespace {

void* g_menuTextRefresher = nullptr;

// The result points into the address's own buffer, so it lasts only while that string is alive and
// unchanged.
const char* checkedLink(const std::string& address, const char* setting) {
    if (address.empty()) return "";
    if (!MenuUtils::isSecureLink(address)) {
        Kesto::printText("[menus] the web address of \"%s\" is not an https address; not opened\n", setting);
        return "";
    }
    return address.c_str();
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

namespace MenuUtils {

void registerNames() {
    Kesto::registerHashedName(kMenuHash, "Menu");
    Kesto::registerHashedName(kOptionOffHash, "Option_OFF");
    Kesto::registerHashedName(kOptionOnHash, "Option_ON");
}

bool isSecureLink(const std::string& address) {
    static constexpr const char kScheme[] = "https://";
    constexpr size_t kSchemeLength = sizeof(kScheme) - 1;
    // The scheme alone is refused, which also guarantees a character to read after it. The
    // comparison is case-sensitive.
    if (address.size() <= kSchemeLength || address.compare(0, kSchemeLength, kScheme) != 0) return false;
    if (isSeparator(address[kSchemeLength])) return false;
    // Refuses spaces and control characters; the unsigned cast keeps bytes from 0x80 up from
    // counting as negative.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

const char* getTermsLink() { return checkedLink(getConfig().TermsLink, "TermsLink"); }

const char* getPrivacyLink() { return checkedLink(getConfig().PrivacyLink, "PrivacyLink"); }

const char* getSupportLink() {
    const Kesto::TextMgr* text = Kesto::TextMgr::getSingleton();
    const int32_t language = text ? text->getLanguageAt(0) : Kesto::TextMgr::kNoLanguage;
    const bool asia = language == Kesto::TextMgr::kTraditionalChinese || language == Kesto::TextMgr::kKorean ||
                      language == Kesto::TextMgr::kJapanese;
    return asia ? checkedLink(getConfig().SupportLinkAsia, "SupportLinkAsia")
                : checkedLink(getConfig().SupportLink, "SupportLink");
}

void openWebLink(const char* link) {
    Kesto::IPBrowserMgr* browser = Kesto::IPBrowserMgr::getSingleton();
    if (!browser) {
        Kesto::printText("[menus] no browser to open \"%s\"\n", link ? link : "");
        return;
    }
    browser->openURL(link);
}

std::string getLinkLine(const char* key, const char* link) {
    Kesto::TextMgr* texts = Kesto::TextMgr::getSingleton();
    const std::string title = texts ? texts->getStringValue(key) : std::string(key ? key : "");
    return title + " : " + (link ? link : "");
}

// Cuts after the first whole folder named "res": "data/res/ui/a.bin" gives "ui/a.bin", and
// "data/res" gives an empty string. "presets/res2/a" comes back unchanged, since neither match is
// a whole folder name.
std::string getPathAfterResFolder(const char* path) {
    if (!path) return std::string();
    const size_t length = std::strlen(path);
    if (length < 3) return path;
    for (size_t at = 0; at + 3 <= length; ++at) {
        if (std::strncmp(path + at, "res", 3) != 0) continue;
        const bool folderStart = at == 0 || isSeparator(path[at - 1]);
        const size_t end = at + 3;
        if (!folderStart) continue;
        if (end == length) return std::string();
        if (isSeparator(path[end])) return std::string(path + end + 1);
    }
    return path;
}

} // namespace MenuUtils

// Only the pointer is stored; replacing it releases nothing.
void setMenuTextRefresher(void* refresher) { g_menuTextRefresher = refresher; }

void* getMenuTextRefresher() { return g_menuTextRefresher; }
