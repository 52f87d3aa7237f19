#pragma once
// The text manager: the current language and the localized texts looked up by key. One instance
// per process, published by its constructor; the platform builds an IPTextMgr.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Kesto {

class TextMgr {
public:
    // Language codes (the order of the game's language list).
    enum : int32_t { kFrench = 0, kCanadianFrench, kEnglish, kSpanish, kGerman, kItalian, kPortuguese, kRussian,
                     kArabic, kSimplifiedChinese, kTraditionalChinese, kKorean, kJapanese, kTurkish, kDutch,
                     kLanguageCount };

    TextMgr();
    virtual ~TextMgr();
    TextMgr(const TextMgr&) = delete;
    TextMgr& operator=(const TextMgr&) = delete;

    static TextMgr* getSingleton() { return s_singleton; }

    virtual void init() {}
    int32_t getLanguage() const { return m_language; }
    void setLanguage(int32_t language) { m_language = language; }

    // Enters (or replaces) the text of key.
    void setString(const char* key, const char* text);
    // The text of key, or null when none is known.
    const char* findString(const char* key) const;
    // Copies the text of key (the key itself when none is known) into buffer, cut to capacity - 1
    // bytes and always terminated.
    virtual void getString(const char* key, char* buffer, uint32_t capacity) const;

protected:
    int32_t m_language = kEnglish;
    std::unordered_map<std::string, std::string> m_texts;

private:
    static TextMgr* s_singleton;
};

} // namespace Kesto
