#include "platform/IPTextMgr.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Kesto {

IPTextMgr::IPTextMgr() {
    m_language = detectLanguage();
    setString("Error Title", "Error");
    setString("STR_CONNECTION_FAILED_TITLE", "Connection failed");
    setString("STR_CONNECTION_FAILED_TEXT", "The download could not be completed. Check the connection and try again.");
}

int32_t IPTextMgr::languageOfLocale(const char* locale) {
    if (!locale || !*locale) return kEnglish;
    struct Entry {
        const char* prefix;
        int32_t language;
    };
    // Longer prefixes first: a region picks its own variant before the language's default.
    static const Entry kEntries[] = {
        {"fr_CA", kCanadianFrench}, {"zh_TW", kTraditionalChinese}, {"zh_HK", kTraditionalChinese},
        {"fr", kFrench},            {"en", kEnglish},               {"es", kSpanish},
        {"de", kGerman},            {"it", kItalian},               {"pt", kPortuguese},
        {"ru", kRussian},           {"ar", kArabic},                {"zh", kSimplifiedChinese},
        {"ko", kKorean},            {"ja", kJapanese},              {"tr", kTurkish},
        {"nl", kDutch},
    };
    for (const Entry& e : kEntries) {
        const size_t n = std::strlen(e.prefix);
        if (strncasecmp(locale, e.prefix, n) != 0) continue;
        const char next = locale[n];
        if (next == 0 || next == '_' || next == '-' || next == '.' || next == '@') return e.language;
    }
    return kEnglish;
}

int32_t IPTextMgr::detectLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageOfLocale(value);
    }
    return kEnglish;
}

} // namespace Kesto
