#pragma once
// The text manager: turns text keys ("LANG_ID", "COOP_TIMER_BONUS_SECONDS") into UTF-8 strings of
// the current language, keeps the list of chosen language ids (position 0 is the current
// language), tells whether that language is written right to left and fills the placeholders of
// localized strings. One instance per process: the last one constructed is the one every part of
// the game reaches; the platform builds an IPTextMgr.

#include "engine/core/threads/Sync.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

// Guards sequences that switch the language for a while (the language menu reads each
// language's own name in turn); only its write side is used.
extern ReadWriteLock textLock;

class TextMgr {
public:
    // Language ids, the values of the language list; each names its table by its code.
    enum : int32_t {
        kFrench = 0,
        kCanadianFrench,
        kEnglish,
        kSpanish,
        kGerman,
        kItalian,
        kPortuguese,
        kRussian,
        kArabic, // the only language written right to left
        kSimplifiedChinese,
        kTraditionalChinese,
        kKorean,
        kJapanese,
        kTurkish,
        kDutch,
        kLanguageCount,
        kNoLanguage = kLanguageCount // a position that holds no id
    };
    // The string forms are cut to this many bytes, the terminator included.
    static constexpr uint32_t kStringBufferSize = 1000;

    TextMgr();
    virtual ~TextMgr();
    TextMgr(const TextMgr&) = delete;
    TextMgr& operator=(const TextMgr&) = delete;

    static TextMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device's language

    // The code of a language id ("fr", "fr-CA", ..., "nl"), or null outside 0-14.
    static const char* getCodeOfLanguage(int32_t id);
    // The id whose code is exactly code, or kNoLanguage.
    static int32_t getLanguageOfCode(const char* code);

    virtual void init() = 0;
    // New zero-terminated code points of the key's text (delete[] by the caller).
    virtual uint32_t* copyWideString(const char* key) = 0;
    virtual uint32_t* getWideString(const char* key) = 0;
    // The key's text cut to length - 1 bytes and terminated; false when nothing was written.
    virtual bool copyStringAt(int32_t position, const char* key, char* buffer, uint32_t length);
    virtual bool getString(const char* key, char* buffer, uint32_t length);
    // The key's text, at most kStringBufferSize - 1 bytes.
    virtual std::string getStringAt(int32_t position, const char* key);
    virtual std::string getStringValue(const char* key);
    // The text with its last "$1" replaced by the value in decimal.
    virtual std::string getStringWithNumberAt(int32_t position, const char* key, int32_t value);
    virtual std::string getStringWithNumber(const char* key, int32_t value);
    // The text with its last "$1" replaced by text.
    virtual std::string getStringWithTextAt(int32_t position, const char* key, const char* text);
    virtual std::string getStringWithText(const char* key, const char* text);
    // The text with its last '$' replaced by the value in decimal (the character after it stays).
    virtual std::string getStringWithCount(const char* key, int32_t value);
    virtual std::string getStringWithCountAt(int32_t position, const char* key, int32_t value);
    // A new language code (delete[] by the caller), or null.
    virtual char* getLanguageCodeAt(int32_t position);
    virtual char* getLanguageCode();
    // Stores the id at the position, growing the list with zeros up to it.
    virtual void setLanguageAt(int32_t position, int32_t id);
    virtual void setLanguage(int32_t id);
    virtual void lockTexts();
    virtual void unlockTexts();

    // The id at the position, or kNoLanguage past the end of the list.
    int32_t getLanguageAt(int32_t position) const;
    bool isRightToLeft() const;
    // Sets language 0 to the language whose code the "LANG_ID" text is; leaves the list as it is
    // when the text names none.
    void detectLanguage();

private:
    std::vector<int32_t> m_languages;
    static TextMgr* s_singleton;
};

} // namespace Kesto
