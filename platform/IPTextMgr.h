#pragma once
// The platform text manager. Texts come from one table per language code under the resource root
// ("Texts/fr-CA.json", a JSON object of key to UTF-8 text), in the run-time language: the code kept
// in the user defaults under "runtimeLanguageStorage" (a small settings file in the documents
// folder, written through the persistence manager), else the user's preferred language from the
// environment. Choosing a language stores its code, so the next run starts in it.

#include "engine/text/TextMgr.h"
#include "engine/text/TextTable.h"

#include <map>
#include <mutex>
#include <string>

namespace Kesto {

class IPTextMgr : public TextMgr {
public:
    // The user defaults file in the documents folder and the key of the run-time language.
    static constexpr const char* kSettingsName = "settings.json";
    static constexpr const char* kLanguageDefault = "runtimeLanguageStorage";
    // The tables' folder below the resource root.
    static constexpr const char* kTablesFolder = "Texts/";

    // Detects the language at once when the documents folder is known, else in init.
    IPTextMgr();
    ~IPTextMgr() override;

    void init() override;
    uint32_t* copyWideString(const char* key) override { return getWideString(key); }
    uint32_t* getWideString(const char* key) override;
    // The position is not used: every position reads the run-time language.
    bool copyStringAt(int32_t position, const char* key, char* buffer, uint32_t length) override;
    // The text, cut before the character that would pass length - 1 bytes; the rest of the buffer
    // is zero-filled.
    bool getString(const char* key, char* buffer, uint32_t length) override;
    char* getLanguageCode() override;
    // Stores the id, then keeps its code ("en" for an id outside 0-14) as the run-time language.
    void setLanguageAt(int32_t position, int32_t id) override;

    // The key's text decoded into at most length code points, the last of them 0.
    bool getWideStringInto(const char* key, uint32_t* buffer, uint32_t length);
    bool getWideStringIntoAt(int32_t position, const char* key, uint32_t* buffer, uint32_t length);

    // The key's text in the run-time language: the key itself when the table lacks it, " " when
    // the key is null or the language has no table.
    std::string localizedStringForKey(const char* key);
    // The code of the tables texts are read from now.
    std::string getRunTimeLanguage();

    // The first entry of LANGUAGE, else LC_ALL, LC_MESSAGES or LANG, written like "fr-CA"
    // (encoding and modifier dropped); "" when none is set.
    static std::string preferredLanguage();
    // The language part of a preferred language ("de-AT" gives "de").
    static std::string languagePart(const std::string& preferred);
    // The language the environment asks for: the preferred language when it is exactly "fr-CA",
    // "pt-BR", "zh-CN" or "zh-TW", else its language part; "en" when that names no table of the
    // game (sv, C, POSIX).
    static std::string environmentLanguage();

private:
    struct Table {
        bool present = false;
        TextTable texts;
    };
    // The stored run-time language of the documents folder in use (read once per folder).
    const std::string& storedLanguage();
    void storeLanguage(const char* code);
    const Table& tableOf(const std::string& code);

    std::mutex m_mutex;
    bool m_detected = false;
    std::string m_environmentLanguage;
    bool m_settingsRead = false;
    std::string m_settingsFolder;
    std::string m_stored;
    std::map<std::string, Table> m_tables; // by path
};

} // namespace Kesto
