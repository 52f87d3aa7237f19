// The platform text manager over a tables folder of its own and a fresh documents folder: the
// run-time language from the stored setting or the environment, lookups, placeholders, language
// ids and the handling of broken tables and settings.
#include "platform/IPTextMgr.h"

#include "engine/core/paths/DataFolders.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/files/PersistentMgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;
namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

using Variables = std::vector<std::pair<const char*, const char*>>;
// These names are saved, cleared and restored together. A locale variable missing from this list
// would leak from the developer's shell into the cases.
const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for one case (the rest unset) and restores them afterwards.
class LocaleEnvironment {
public:
    // Clearing comes before setting, in two separate loops, so the listed variables end up holding
    // exactly the given values. A name outside kLocaleVariables would be set here but not restored
    // by the destructor.
    explicit LocaleEnvironment(const Variables& values) {
        for (const char* name : kLocaleVariables) {
            const char* old = std::getenv(name);
            // The old value is copied because the pointer from getenv may not survive the unsetenv
            // that follows. A null pointer records "was unset", which differs from "was set to an
            // empty string".
            m_saved.emplace_back(name, old ? std::make_unique<std::string>(old) : nullptr);
            unsetenv(name);
        }
        for (const auto& [name, value] : values) setenv(name, value, 1);
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> m_saved;
};

// A file that is missing or cannot be opened reads as an empty string, which storedLanguage relies
// on.
std::string readFile(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next line runs. An existing file is replaced.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// "a", 399 euro signs and "bc": 1,200 bytes.
std::string longText() {
    // The single leading byte shifts the three-byte euro signs, so they end at 1 + 3k. A cut at
    // 999 bytes therefore falls inside a character: 1 + 3 * 332 = 997 and 1 + 3 * 333 = 1000.
    std::string text = "a";
    for (int i = 0; i < 399; ++i) text += "\xE2\x82\xAC";
    return text + "bc";
}

// Each case gets a new temporary folder with root/Texts for the language tables and docs for the
// settings file. The data folders are process-wide, so SetUp keeps the old ones and TearDown puts
// them back. The cases create the text manager themselves, after choosing the environment and the
// stored setting.
class TextManager : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gulper-text-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array,
        // and m_folder may be taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "root/Texts");
        fs::create_directories(m_folder / "docs");
        // The entries shared by the six good tables. Only LANG_ID and NAME differ between those
        // files, so these two show which table was loaded.
        const std::string common =
            "\"NUMBER\": \"$1 et $1\", \"COUNT\": \"a $ b\", \"LEFT\": \"$1 left\", "
            "\"PERCENT\": \"100% $1 %s\", \"WIDE\": \"\xC3\xA9\xE2\x82\xAC!\", \"LONG\": \"" +
            longText() + "\"";
        // There is deliberately no table for "sv" or "nl"; the cases on languages without texts
        // depend on that.
        for (const char* code : {"fr-CA", "en", "de", "it", "ja", "ar"})
            writeFile(tables() / (std::string(code) + ".json"),
                      std::string("{\"LANG_ID\": \"") + code + "\", \"NAME\": \"name-" + code + "\", " + common + "}");
        // Korean: one good entry among broken ones; Turkish: not JSON at all.
        writeFile(tables() / "ko.json",
                  "{\"LANG_ID\": \"ko\", \"GOOD\": \"\xEC\xA2\x8B\xEC\x9D\x8C\", \"NUMERIC\": 5, "
                  "\"BAD_TEXT\": \"\xFF\xFE\", \"\xC3\x28\": \"bad key\", \"NESTED\": {\"a\": \"b\"}}");
        writeFile(tables() / "tr.json", "LANG_ID = tr");
        m_savedRoot = DataFolders::getRoot();
        m_savedDocuments = DataFolders::getDocuments();
        DataFolders::setRoot((m_folder / "root").c_str());
        DataFolders::setDocuments((m_folder / "docs").c_str());
        // Created after the folders are redirected and destroyed before they are restored, so the
        // persistent manager lives only while the test's folders are in force.
        m_persistence = std::make_unique<IPPersistentMgr>();
    }
    void TearDown() override {
        m_persistence.reset();
        DataFolders::setRoot(m_savedRoot.c_str());
        DataFolders::setDocuments(m_savedDocuments.c_str());
        fs::remove_all(m_folder);
    }
    fs::path tables() const { return m_folder / "root/Texts"; }
    fs::path settings() const { return m_folder / "docs" / IPTextMgr::kSettingsName; }
    void storeSetting(const std::string& json) { writeFile(settings(), json); }
    // Searches the raw text instead of parsing it, so it expects the compact form without a space
    // after the colon. {"runtimeLanguageStorage":"it"} gives "it"; a missing file, a missing key
    // or a value that is a number gives "".
    std::string storedLanguage() const {
        const std::string text = readFile(settings());
        const std::string key = std::string("\"") + IPTextMgr::kLanguageDefault + "\":\"";
        const size_t at = text.find(key);
        if (at == std::string::npos) return "";
        return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
    }

    fs::path m_folder;
    std::string m_savedRoot;
    std::string m_savedDocuments;
    std::unique_ptr<IPPersistentMgr> m_persistence;
};

// Each case builds a new manager and checks three results together: the table that was loaded, the
// numeric id at position 0 and the code written to the settings. With LANGUAGE "ja_JP:de" and
// LC_ALL "it_IT", the first entry wins, its region is dropped, and the results are "ja", 12 and
// "ja".
TEST_F(TextManager, TheRunTimeLanguageComesFromTheSettingElseTheEnvironment) {
    // 2 MB of arrays nested a million deep: read at every start.
    const std::string deepSettings = std::string(1000000, '[') + std::string(1000000, ']');
    // The last case keeps a pointer into deepSettings, so that string must outlive this table.
    const struct {
        const char* name;
        Variables environment;
        const char* setting; // the settings file's text, or null for none
        const char* langId;
        int32_t language;
        // The code found in the settings file once the manager is built. The cases with an
        // unusable setting expect it to be replaced by the detected language.
        const char* stored;
        const char* message; // part of what is printed, or null
    } cases[] = {
        {"fr_CA read as fr-CA", {{"LANGUAGE", "fr_CA"}}, nullptr, "fr-CA", 1, "fr-CA", nullptr},
        {"the locale's language part", {{"LANG", "de_AT.UTF-8"}}, nullptr, "de", 4, "de", nullptr},
        {"the first entry of LANGUAGE", {{"LANGUAGE", "ja_JP:de"}, {"LC_ALL", "it_IT"}}, nullptr, "ja", 12, "ja", nullptr},
        {"LC_ALL before LC_MESSAGES and LANG", {{"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ja_JP"}}, nullptr, "it", 5, "it", nullptr},
        {"an empty LANGUAGE passes on", {{"LANGUAGE", ""}, {"LC_MESSAGES", "ar_EG.UTF-8@latin"}}, nullptr, "ar", 8, "ar", nullptr},
        {"a stored language wins", {{"LANGUAGE", "fr_CA"}}, R"({"runtimeLanguageStorage":"it"})", "it", 5, "it", nullptr},
        {"Swedish has no table: English", {{"LANGUAGE", "sv_SE"}}, nullptr, "en", 2, "en", "\"sv\" has no texts"},
        {"C: English", {{"LANG", "C"}}, nullptr, "en", 2, "en", nullptr},
        {"POSIX: English", {{"LC_ALL", "POSIX"}}, nullptr, "en", 2, "en", nullptr},
        {"nothing set: English", {}, nullptr, "en", 2, "en", nullptr},
        {"a stored path is never used", {{"LANG", "de_AT.UTF-8"}}, R"({"runtimeLanguageStorage":"../x"})", "de", 4, "de", "stored language \"../x\""},
        {"a stored unknown code", {{"LANG", "de_AT.UTF-8"}}, R"({"runtimeLanguageStorage":"sv"})", "de", 4, "de", "is not a language of the game"},
        {"a stored number", {{"LANG", "de_AT.UTF-8"}}, R"({"runtimeLanguageStorage":4})", "de", 4, "de", "(not a string)"},
        {"settings that are not JSON", {{"LANG", "de_AT.UTF-8"}}, "[1, 2", "de", 4, "de", "is not JSON (Missing a comma"},
        {"settings that are no object", {{"LANG", "de_AT.UTF-8"}}, "[1, 2]", "de", 4, "de", "is not a JSON object"},
        {"settings nested a million deep", {{"LANG", "de_AT.UTF-8"}}, deepSettings.c_str(), "de", 4, "de", "settings.json is not JSON (arrays and objects nested more than 128 deep at byte 128)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a stored language, which would win over this case's environment.
        // Removing a file that does not exist is no error.
        fs::remove(settings());
        if (c.setting) storeSetting(c.setting);
        LocaleEnvironment environment(c.environment);
        // Only the constructor runs under the capture, so the printed text is what choosing and
        // loading the language reports.
        testing::internal::CaptureStdout();
        IPTextMgr text;
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TextMgr::getSingleton(), &text);
        EXPECT_EQ(text.getStringValue("LANG_ID"), c.langId);
        EXPECT_EQ(text.getLanguageAt(0), c.language);
        EXPECT_EQ(storedLanguage(), c.stored);
        // A null message demands complete silence, so an unexpected warning fails the case too.
        if (c.message) EXPECT_THAT(printed, HasSubstr(c.message));
        else EXPECT_EQ(printed, "");
    }
}

TEST_F(TextManager, PlaceholdersAndLookups) {
    LocaleEnvironment environment(Variables{{"LANG", "de_DE.UTF-8"}});
    IPTextMgr text;
    // Only the last "$1" is replaced; the first stays as text.
    EXPECT_EQ(text.getStringWithNumberAt(0, "NUMBER", 3), "$1 et 3");
    EXPECT_EQ(text.getStringWithNumber("NUMBER", -12), "$1 et -12");
    EXPECT_EQ(text.getStringWithCountAt(0, "COUNT", 10), "a 10 b");
    // The count replaces the "$" alone, not "$1": in "$1 left" the 10 takes the place of "$" and
    // the "1" stays, giving "101 left". The number and text variants replace the whole "$1".
    EXPECT_EQ(text.getStringWithCountAt(0, "LEFT", 10), "101 left");
    EXPECT_EQ(text.getStringWithCount("NAME", 10), "name-de"); // nothing to replace
    EXPECT_EQ(text.getStringWithTextAt(0, "LEFT", "two"), "two left");
    EXPECT_EQ(text.getStringWithText("NUMBER", "%n%s"), "$1 et %n%s");
    EXPECT_EQ(text.getStringWithNumber("PERCENT", 7), "100% 7 %s"); // a '%' is text, never a format
    // An unknown key reads as the key itself, while a null key reads as a single space.
    EXPECT_EQ(text.getStringValue("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(text.localizedStringForKey(nullptr), " ");

    // A 1,200-byte text: cut to at most 999 bytes, before the euro sign that does not fit whole.
    const std::string cut = text.getStringAt(0, "LONG");
    // One byte for "a" and 332 whole euro signs make 997; one more sign would end at byte 1,000.
    EXPECT_EQ(cut.size(), 997u);
    EXPECT_EQ(cut, longText().substr(0, 997));
    EXPECT_TRUE(utf8IsValid(cut.data(), cut.size()));

    char small[8];
    // The filler makes a missing terminator visible, since the comparison below covers the full
    // eight bytes: seven of text and the zero.
    std::memset(small, 'z', sizeof small);
    EXPECT_TRUE(text.getString("NAME", small, sizeof small));
    EXPECT_EQ(std::string(small, sizeof small), std::string("name-de", 7) + '\0');
    // Five bytes leave four for text. The first character takes two and the euro sign needs three,
    // so it is left out whole. The bytes behind the text, which held part of "name-de", must read
    // as zero.
    EXPECT_TRUE(text.copyStringAt(3, "WIDE", small, 5)); // the position is not used
    EXPECT_EQ(std::string(small, 5), std::string("\xC3\xA9\0\0\0", 5));

    // The caller owns the returned array and frees it with delete[]. It holds one code point per
    // element and ends with a zero.
    std::unique_ptr<uint32_t[]> wide(text.getWideString("WIDE"));
    EXPECT_EQ(std::vector<uint32_t>(wide.get(), wide.get() + 4), (std::vector<uint32_t>{0xE9, 0x20AC, '!', 0}));
    uint32_t into[3] = {9, 9, 9};
    // Three elements hold two code points and the terminator, so the "!" is dropped and the call
    // still returns true.
    EXPECT_TRUE(text.getWideStringIntoAt(0, "WIDE", into, 3));
    EXPECT_EQ(std::vector<uint32_t>(into, into + 3), (std::vector<uint32_t>{0xE9, 0x20AC, 0}));
    std::unique_ptr<char[]> code(text.getLanguageCode());
    EXPECT_STREQ(code.get(), "en");
}

// Starts from a language whose table file is missing, then chooses languages by id and checks that
// the settings file receives the matching code.
TEST_F(TextManager, LanguageIdsAreStoredAsCodes) {
    LocaleEnvironment environment(Variables{{"LANG", "nl_NL.UTF-8"}}); // a listed language without a table
    testing::internal::CaptureStdout();
    IPTextMgr text;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr((tables() / "nl.json").string() + " of the language \"nl\" is missing"));
    // With the table file missing, this lookup gives a space, not the key that an unknown entry in
    // a loaded table gives.
    EXPECT_EQ(text.getStringValue("NAME"), " ");
    EXPECT_EQ(text.getLanguageAt(0), TextMgr::kNoLanguage);
    EXPECT_FALSE(text.isRightToLeft());
    // A start that loaded no language leaves the settings file unwritten.
    EXPECT_FALSE(fs::exists(settings()));

    // Choosing a language at position 3 fills the positions before it with 0, and position 4
    // beyond it still reports kNoLanguage.
    text.setLanguageAt(3, 5);
    EXPECT_EQ((std::vector<int32_t>{text.getLanguageAt(0), text.getLanguageAt(1), text.getLanguageAt(2),
                                    text.getLanguageAt(3), text.getLanguageAt(4)}),
              (std::vector<int32_t>{0, 0, 0, 5, TextMgr::kNoLanguage}));
    EXPECT_EQ(storedLanguage(), "it");
    EXPECT_EQ(text.getStringValue("NAME"), "name-it"); // every position reads the chosen language

    // Ids outside the known range, here 99 and -1, select and store English.
    const struct {
        int32_t id;
        const char* stored;
        bool rightToLeft;
    } cases[] = {{8, "ar", true}, {1, "fr-CA", false}, {2, "en", false}, {99, "en", false}, {-1, "en", false}};
    for (const auto& c : cases) {
        text.setLanguage(c.id);
        EXPECT_EQ(storedLanguage(), c.stored) << c.id;
        EXPECT_EQ(text.isRightToLeft(), c.rightToLeft) << c.id;
    }
    // The stored code carries over to the next manager.
    text.setLanguage(TextMgr::kJapanese);
    // Built while the first manager still exists and with the environment still naming Dutch, so
    // Japanese can only come from the settings file.
    IPTextMgr next;
    EXPECT_EQ(next.getLanguageAt(0), TextMgr::kJapanese);
}

TEST_F(TextManager, BrokenTablesAreReportedAndTheRestLoads) {
    {
        LocaleEnvironment environment(Variables{{"LANG", "ko_KR.UTF-8"}});
        // This capture stays open across the lookups, so the text checked below holds what loading
        // and reading print.
        testing::internal::CaptureStdout();
        IPTextMgr text;
        EXPECT_EQ(text.getStringValue("GOOD"), "\xEC\xA2\x8B\xEC\x9D\x8C");
        EXPECT_EQ(text.getStringValue("NUMERIC"), "NUMERIC"); // skipped entries read as their key
        EXPECT_EQ(text.getStringValue("BAD_TEXT"), "BAD_TEXT");
        EXPECT_EQ(text.getStringValue("NESTED"), "NESTED");
        EXPECT_EQ(text.getLanguageAt(0), TextMgr::kKorean);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string file = (tables() / "ko.json").string();
        EXPECT_THAT(printed, HasSubstr(file + ": key \"NUMERIC\": the value is not a string"));
        EXPECT_THAT(printed, HasSubstr(file + ": key \"BAD_TEXT\": the value is not valid UTF-8"));
        // 0xC3 opens a two-byte character, but 0x28 is "(" and cannot continue one. The message
        // escapes the bad byte and prints the bracket as it is.
        EXPECT_THAT(printed, HasSubstr(file + ": key \"\\xC3(\": the key is not valid UTF-8"));
        EXPECT_THAT(printed, HasSubstr(file + ": key \"NESTED\": the value is not a string"));
    }
    fs::remove(settings()); // the environment decides again
    {
        LocaleEnvironment environment(Variables{{"LANG", "tr_TR.UTF-8"}});
        testing::internal::CaptureStdout();
        IPTextMgr text;
        // A table that exists but does not parse makes lookups return their key, unlike the
        // missing table above, which gives a space.
        EXPECT_EQ(text.getStringValue("NAME"), "NAME");
        EXPECT_EQ(text.getLanguageAt(0), TextMgr::kNoLanguage);
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr((tables() / "tr.json").string() + ": not JSON"));
    }
}

// Before the documents folder is set the stored language cannot be read: init detects then.
TEST_F(TextManager, WithoutDocumentsFolderInitDetects) {
    storeSetting(R"({"runtimeLanguageStorage":"ja","other":[1,2]})");
    LocaleEnvironment environment(Variables{{"LANG", "de_DE.UTF-8"}});
    const std::string documents = DataFolders::getDocuments();
    DataFolders::setDocuments("");
    IPTextMgr text;
    // Constructing the manager without a documents folder leaves no language chosen, although both
    // a stored code and a usable locale exist.
    EXPECT_EQ(text.getLanguageAt(0), TextMgr::kNoLanguage);
    DataFolders::setDocuments(documents.c_str());
    text.init();
    // Once the folder is back, init reads the stored "ja", which wins over the German locale.
    EXPECT_EQ(text.getLanguageAt(0), TextMgr::kJapanese);
    text.setLanguage(TextMgr::kGerman);
    // Comparing the whole file shows that the setting is changed in place, with the unrelated
    // entry and the order kept.
    EXPECT_EQ(readFile(settings()), R"({"runtimeLanguageStorage":"de","other":[1,2]})"); // other settings stay
}

TEST(TextManagerEnvironment, LocaleNamesGiveTheirLanguage) {
    const struct {
        const char* locale;
        // The locale without its encoding and modifier, with "_" turned into "-": "nl_BE@euro"
        // gives "nl-BE". A name that looks like a path gives an empty string.
        const char* preferred;
        // The full code is used if it is known, then its language part, then English. So "fr-CA"
        // stays, "fr-FR" becomes "fr", and "pt-PT" becomes "en" even though "pt-BR" is known.
        // "frisian" must not match "fr" by its first letters.
        const char* language;
    } cases[] = {
        {"fr_FR.UTF-8", "fr-FR", "fr"},
        {"fr_CA.UTF-8", "fr-CA", "fr-CA"},
        {"de", "de", "de"},
        {"zh_TW", "zh-TW", "zh-TW"},
        {"zh_CN.UTF-8", "zh-CN", "zh-CN"},
        {"nl_BE@euro", "nl-BE", "nl"},
        {"pt_BR", "pt-BR", "pt-BR"},
        {"pt_PT", "pt-PT", "en"},
        {"C.UTF-8", "C", "en"},
        {"POSIX", "POSIX", "en"},
        {"frisian", "frisian", "en"},
        {"", "", "en"},
        {"../../x", "", "en"},
    };
    for (const auto& c : cases) {
        LocaleEnvironment environment(Variables{{"LANG", c.locale}});
        EXPECT_EQ(IPTextMgr::preferredLanguage(), c.preferred) << c.locale;
        // Captured only to keep messages out of the test output; the text is discarded.
        testing::internal::CaptureStdout();
        const std::string language = IPTextMgr::environmentLanguage();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(language, c.language) << c.locale;
    }
}

TEST(TextLock, WritersExcludeEachOther) {
    LocaleEnvironment environment(Variables{});
    IPTextMgr text;
    text.lockTexts();
    // The lock's status is a packed value, and writers() extracts the writer count from it.
    EXPECT_EQ(ReadWriteLock::writers(textLock.getStatus()), 1u);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        text.lockTexts();
        entered = true;
        text.unlockTexts();
    });
    while (ReadWriteLock::writers(textLock.getStatus()) < 2) std::this_thread::yield();
    // The loop above ends once the second writer is counted, which happens while it is still
    // waiting. The first lock is still held here, so the check does not depend on timing.
    EXPECT_FALSE(entered);
    text.unlockTexts();
    other.join();
    EXPECT_TRUE(entered);
    // Back to zero means neither writer left a count behind.
    EXPECT_EQ(textLock.getStatus(), 0u);
}

} // namespace
