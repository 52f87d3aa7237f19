/*
 * Keeps the list of chosen languages and builds localized strings from text keys. The base class
 * holds no texts: the std::string getters all end in getStringAt, which asks the virtual
 * copyStringAt, so a derived class that overrides that one method feeds them all. The forms
 * without a position use position 0, the current language.
 */
#include "engine/text/TextMgr.h"

#include "engine/core/strings/TextHelpers.h"

#include <cstdio>
#include <cstring>

namespace Kesto {

ReadWriteLock textLock;

TextMgr* TextMgr::s_singleton = nullptr;

namespace {
// Indexed by language id, so the order must match the enum in the header.
const char* const kLanguageCodes[TextMgr::kLanguageCount] = {
    "fr",
    "fr-CA",
    "en",
    "es",
    "de",
    "it",
    "pt-BR",
    "ru",
    "ar",
    "zh-CN",
    "zh-TW",
    "ko",
    "ja",
    "tr",
    "nl",
};
} // namespace

TextMgr::TextMgr() { s_singleton = this; }

// Clears the pointer only if it still names this object; destroying an older manager leaves a
// newer one in place.
TextMgr::~TextMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

const char* TextMgr::getCodeOfLanguage(int32_t id) {
    return id >= 0 && id < kLanguageCount ? kLanguageCodes[id] : nullptr;
}

// The comparison is exact and case-sensitive: "fr-CA" gives 1, "fr-ca" gives kNoLanguage.
int32_t TextMgr::getLanguageOfCode(const char* code) {
    if (!code) return kNoLanguage;
    for (int32_t id = 0; id < kLanguageCount; ++id)
        if (!std::strcmp(code, kLanguageCodes[id])) return id;
    return kNoLanguage;
}

bool TextMgr::copyStringAt(int32_t, const char*, char*, uint32_t) { return false; }

bool TextMgr::getString(const char* key, char* buffer, uint32_t length) { return copyStringAt(0, key, buffer, length); }

// The zeroed buffer makes a key whose copy writes nothing come back as an empty string, and the
// last byte is set to 0 again in case the copy filled the buffer.
std::string TextMgr::getStringAt(int32_t position, const char* key) {
    char buffer[kStringBufferSize] = {};
    copyStringAt(position, key, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string TextMgr::getStringValue(const char* key) { return getStringAt(0, key); }

std::string TextMgr::getStringWithNumberAt(int32_t position, const char* key, int32_t value) {
    std::string text = getStringAt(position, key);
    return replacePlaceholderInt(text, 1, value);
}

std::string TextMgr::getStringWithNumber(const char* key, int32_t value) { return getStringWithNumberAt(0, key, value); }

std::string TextMgr::getStringWithTextAt(int32_t position, const char* key, const char* text) {
    std::string string = getStringAt(position, key);
    return replacePlaceholder(string, 1, text);
}

std::string TextMgr::getStringWithText(const char* key, const char* text) { return getStringWithTextAt(0, key, text); }

std::string TextMgr::getStringWithCount(const char* key, int32_t value) { return getStringWithCountAt(0, key, value); }

// With value 30, "Wait $ s" becomes "Wait 30 s"; a text without '$' comes back unchanged. The 16
// bytes hold the longest value, "-2147483648", with its terminator.
std::string TextMgr::getStringWithCountAt(int32_t position, const char* key, int32_t value) {
    std::string text = getStringAt(position, key);
    const size_t at = text.rfind('$');
    if (at == std::string::npos) return text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    text.replace(at, 1, digits);
    return text;
}

char* TextMgr::getLanguageCodeAt(int32_t) { return nullptr; }

char* TextMgr::getLanguageCode() { return getLanguageCodeAt(0); }

// A negative position is ignored and the id is stored unchecked. On an empty list, position 2 with
// id 4 gives {0, 0, 4}, and the filler zeros read as French.
void TextMgr::setLanguageAt(int32_t position, int32_t id) {
    if (position < 0) return;
    if (static_cast<size_t>(position) >= m_languages.size()) m_languages.resize(static_cast<size_t>(position) + 1, 0);
    m_languages[static_cast<size_t>(position)] = id;
}

void TextMgr::setLanguage(int32_t id) { setLanguageAt(0, id); }

// Holds the write side until unlockTexts, so each call needs its matching unlock.
void TextMgr::lockTexts() { textLock.lockWrite(); }

void TextMgr::unlockTexts() { textLock.unlockWrite(); }

int32_t TextMgr::getLanguageAt(int32_t position) const {
    if (position < 0 || static_cast<size_t>(position) >= m_languages.size()) return kNoLanguage;
    return m_languages[static_cast<size_t>(position)];
}

// Looks at position 0 only; an empty list counts as left to right.
bool TextMgr::isRightToLeft() const { return !m_languages.empty() && m_languages[0] == kArabic; }

// A text of "ar" gives id 8 and makes isRightToLeft true. An empty text matches no code, so a
// failed lookup keeps the earlier choice.
void TextMgr::detectLanguage() {
    const std::string code = getStringValue("LANG_ID");
    const int32_t id = getLanguageOfCode(code.c_str());
    if (id != kNoLanguage) setLanguage(id);
}

} // namespace Kesto
