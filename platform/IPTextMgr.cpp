/*
 * Chooses the game's language and looks up its texts by key. The stored setting wins if it is
 * valid, then the language the environment gave at construction, with English as the fallback.
 * Each lookup asks for the language again, so a change shows at the next one. Tables are read on
 * first use and kept by path, and the byte and wide getters all go through localizedStringForKey.
 * m_mutex guards the stored language and the tables; storedLanguage, storeLanguage and tableOf
 * expect the caller to hold it.
 */
#include "platform/IPTextMgr.h"

#include "engine/core/log/Log.h"
#include "engine/core/paths/DataFolders.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/files/PersistentMgr.h"
#include "engine/reflection/JsonText.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include "engine/files/ResourceRoot.h"

namespace Kesto {

namespace {

// The user defaults as a JSON object (an empty one when the file is missing or no object).
bool readSettings(rapidjson::Document& settings) {
    // Done before anything can fail, so storeLanguage, which ignores the result, still has an
    // object to add its member to.
    settings.SetObject();
    PersistentMgr* persistence = PersistentMgr::getSingleton();
    if (!persistence) return false;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (persistence->load(IPTextMgr::kSettingsName, &data, &size) != PersistentMgr::kOk) return false;
    rapidjson::Document read;
    JsonTextError error;
    const bool parsed = parseJsonText(read, reinterpret_cast<const char*>(data), size, &error);
    delete[] data;
    if (!parsed) {
        printText("Text: the settings file %s%s is not JSON (%s at byte %zu); its values are not used\n",
                  DataFolders::getDocuments().c_str(), IPTextMgr::kSettingsName, error.reason, error.offset);
        return false;
    }
    if (!read.IsObject()) {
        printText("Text: the settings file %s%s is not a JSON object; its values are not used\n",
                  DataFolders::getDocuments().c_str(), IPTextMgr::kSettingsName);
        return false;
    }
    // Swaps the allocators along with the values, so the tree stays valid after the local document
    // is destroyed.
    settings.Swap(read);
    return true;
}

// The environment variable's value, or "" when it is not set.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

IPTextMgr::IPTextMgr() : m_environmentLanguage(environmentLanguage()) {
    // Before the documents folder is set the stored language cannot be read: init detects then.
    if (!DataFolders::getDocuments().empty()) {
        m_detected = true;
        detectLanguage();
    }
}

IPTextMgr::~IPTextMgr() = default;

void IPTextMgr::init() {
    if (m_detected) return;
    m_detected = true;
    detectLanguage();
}

// LANGUAGE may list several languages, of which only the first is used; if that is empty, the
// first non-empty variable of the loop decides. Encoding and modifier are cut off: LANGUAGE
// "fr_CA:fr" gives "fr-CA" and LANG "de_DE.UTF-8" gives "de-DE". The result is empty when nothing
// is set.
std::string IPTextMgr::preferredLanguage() {
    std::string entry = environment("LANGUAGE");
    entry = entry.substr(0, entry.find(':'));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!entry.empty()) break;
        entry = environment(name);
    }
    entry = entry.substr(0, entry.find_first_of(".@"));
    for (char& c : entry)
        if (c == '_') c = '-';
    return entry;
}

std::string IPTextMgr::languagePart(const std::string& preferred) { return preferred.substr(0, preferred.find('-')); }

// Four codes keep their region because they are matched whole; others are reduced to the language,
// so "pt-BR" stays while "pt-PT" becomes "pt". The result is a code getLanguageOfCode knows, or
// "en".
std::string IPTextMgr::environmentLanguage() {
    const std::string preferred = preferredLanguage();
    std::string code = preferred;
    if (code != "fr-CA" && code != "pt-BR" && code != "zh-CN" && code != "zh-TW") code = languagePart(preferred);
    if (getLanguageOfCode(code.c_str()) == kNoLanguage) {
        // "C" and "POSIX" ask for no language in particular.
        if (!code.empty() && code != "C" && code != "POSIX")
            printText("Text: the environment's language \"%s\" has no texts in the game; English is used\n",
                      printableText(code.data(), code.size()).c_str());
        code = "en";
    }
    return code;
}

// Reads the settings file once per documents folder and answers from m_stored until the folder
// changes. An empty result means no usable stored language, and that is remembered too, so a bad
// value is reported once and not at every lookup.
const std::string& IPTextMgr::storedLanguage() {
    const std::string& folder = DataFolders::getDocuments();
    if (m_settingsRead && folder == m_settingsFolder) return m_stored;
    m_settingsRead = true;
    m_settingsFolder = folder;
    m_stored.clear();
    if (folder.empty()) return m_stored;
    rapidjson::Document settings;
    if (!readSettings(settings)) return m_stored;
    const auto member = settings.FindMember(kLanguageDefault);
    if (member == settings.MemberEnd()) return m_stored;
    const rapidjson::Value& value = member->value;
    const std::string code = value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : "";
    // The length comparison rejects a string with a zero byte inside: "fr", a zero and "x" has
    // size 4 but strlen 2, and the lookup would see only "fr".
    if (code.size() == std::strlen(code.c_str()) && getLanguageOfCode(code.c_str()) != kNoLanguage) {
        m_stored = code;
    } else {
        // Never used in a table's path: a hand-edited value could name any file.
        printText("Text: the stored language \"%s\" in %s%s is not a language of the game; ignored\n",
                  value.IsString() ? printableText(code.data(), code.size()).c_str() : "(not a string)",
                  folder.c_str(), kSettingsName);
    }
    return m_stored;
}

void IPTextMgr::storeLanguage(const char* code) {
    // Called for its side effect: it marks the current folder as read. Otherwise the next
    // storedLanguage could read the file again and replace the code set below.
    storedLanguage(); // the folder in use
    m_stored = code;
    PersistentMgr* persistence = PersistentMgr::getSingleton();
    if (m_settingsFolder.empty() || !persistence) return; // kept for this run only
    rapidjson::Document settings;
    readSettings(settings);
    rapidjson::Value value(code, settings.GetAllocator());
    const auto member = settings.FindMember(kLanguageDefault);
    // RapidJSON assignment moves the value, leaving the source null. Other members read from the
    // file are written back unchanged.
    if (member != settings.MemberEnd()) member->value = value;
    else settings.AddMember(rapidjson::StringRef(kLanguageDefault), value, settings.GetAllocator());
    rapidjson::StringBuffer bytes;
    rapidjson::Writer<rapidjson::StringBuffer> writer(bytes);
    settings.Accept(writer);
    if (persistence->save(kSettingsName, bytes.GetString(), static_cast<uint32_t>(bytes.GetSize())) != PersistentMgr::kOk)
        printText("Text: could not save the language in %s%s\n", m_settingsFolder.c_str(), kSettingsName);
}

// Returns a copy, so the caller can use it after the lock is released.
std::string IPTextMgr::getRunTimeLanguage() {
    std::lock_guard<std::mutex> guard(m_mutex);
    const std::string& stored = storedLanguage();
    return stored.empty() ? m_environmentLanguage : stored;
}

// The key is the full path, so another root folder or language gets its own entry.
const IPTextMgr::Table& IPTextMgr::tableOf(const std::string& code) {
    std::string path = DataFolders::getRoot();
    if (path.empty()) path = Kesto::builtResourceRoot();
    path += kTablesFolder + code + ".json";
    auto found = m_tables.find(path);
    if (found != m_tables.end()) return found->second;
    // The entry is made before the file is opened, so a missing table is remembered with present
    // false: it is reported once and not looked for again.
    Table& table = m_tables[path];
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes;
    if (in.is_open()) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        printText("Text: the table %s of the language \"%s\" is missing or unreadable; every text shows as a space\n",
                  path.c_str(), code.c_str());
        return table;
    }
    // Set before parsing, so a table with problems still counts as present and the keys it lacks
    // show as themselves.
    table.present = true;
    std::vector<std::string> problems;
    readTextTable(bytes.data(), bytes.size(), path.c_str(), table.texts, problems);
    for (const std::string& problem : problems) printText("Text: %s\n", problem.c_str());
    return table;
}

// A null key or a missing table gives a space, and a key absent from a present table gives the key
// itself.
std::string IPTextMgr::localizedStringForKey(const char* key) {
    if (!key) return " ";
    // Fetched before the lock below, because getRunTimeLanguage takes the same non-recursive mutex
    // and would otherwise deadlock.
    const std::string code = getRunTimeLanguage();
    std::lock_guard<std::mutex> guard(m_mutex);
    const Table& table = tableOf(code);
    if (!table.present) return " ";
    const auto found = table.texts.find(key);
    return found != table.texts.end() ? found->second : std::string(key);
}

bool IPTextMgr::copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) { return getString(key, buffer, length); }

bool IPTextMgr::getString(const char* key, char* buffer, uint32_t length) {
    if (!buffer || length == 0) return false;
    const std::string text = localizedStringForKey(key);
    // A character that does not fit whole is left out rather than cut.
    const size_t n = utf8CutLength(text.data(), text.size(), length - 1);
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, length - n);
    return true;
}

// The caller owns the returned array and must release it with delete[].
uint32_t* IPTextMgr::getWideString(const char* key) {
    const std::string text = localizedStringForKey(key);
    // A character takes at least one byte in UTF-8, so the byte count plus a terminator is enough
    // room.
    std::vector<uint32_t> decoded(text.size() + 1);
    const uint32_t count = utf8DecodeAll(text.c_str(), decoded.data());
    auto* wide = new uint32_t[count + 1];
    std::memcpy(wide, decoded.data(), (count + 1) * sizeof(uint32_t));
    return wide;
}

bool IPTextMgr::getWideStringInto(const char* key, uint32_t* buffer, uint32_t length) {
    if (!buffer || length == 0) return false;
    const std::string text = localizedStringForKey(key);
    std::vector<uint32_t> decoded(text.size() + 1);
    const uint32_t count = utf8DecodeAll(text.c_str(), decoded.data());
    // For 10 characters and length 4, kept is 3 and one zero follows. kept is below length in
    // every case, so the result is always terminated.
    const uint32_t kept = count < length - 1 ? count : length - 1;
    std::memcpy(buffer, decoded.data(), kept * sizeof(uint32_t));
    std::memset(buffer + kept, 0, (length - kept) * sizeof(uint32_t));
    return true;
}

bool IPTextMgr::getWideStringIntoAt(int32_t, const char* key, uint32_t* buffer, uint32_t length) {
    return getWideStringInto(key, buffer, length);
}

char* IPTextMgr::getLanguageCode() {
    auto* code = new char[3];
    std::memcpy(code, "en", 3);
    return code;
}

void IPTextMgr::setLanguageAt(int32_t position, int32_t id) {
    // Runs before the lock is taken, so what it calls can take m_mutex itself.
    TextMgr::setLanguageAt(position, id);
    // kEnglish and an id without a code both end up stored as "en".
    const char* code = id == kEnglish ? nullptr : getCodeOfLanguage(id);
    std::lock_guard<std::mutex> guard(m_mutex);
    storeLanguage(code ? code : "en");
}

} // namespace Kesto
