#pragma once
// The platform text manager: takes the language from the user's locale settings and knows the
// texts the platform layer itself shows (connection alerts).

#include "engine/text/TextMgr.h"

namespace Kesto {

class IPTextMgr : public TextMgr {
public:
    // Detects the language from the environment (LC_ALL, LC_MESSAGES, then LANG).
    IPTextMgr();

    // The language of a locale name such as "fr_CA.UTF-8" or "de"; English for anything unknown.
    static int32_t languageOfLocale(const char* locale);
    static int32_t detectLanguage();
};

} // namespace Kesto
