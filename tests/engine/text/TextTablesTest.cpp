// The per-language text tables: the reader over broken input, and the shipped tables' content.
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "engine/files/ResourceRoot.h"

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

// Each row gives the raw bytes, the return value, the table and the reported problems. Only input
// that is not one JSON object makes the reader return false; a bad entry is left out and reported,
// and the rest is kept. The nesting limit counts the object too: in the second deep row the arrays
// begin at byte 6, so the 128th of them, at byte 133, is the 129th level.
TEST(TextTable, ReadsStringsAndSkipsBrokenEntries) {
    const struct {
        std::string bytes;
        bool object;
        TextTable table;
        std::vector<std::string> problems; // a part of each message, in order
    } cases[] = {
        {R"({"A": "x", "B": "\u00e9\ud83d\ude00"})", true, {{"A", "x"}, {"B", "\xC3\xA9\xF0\x9F\x98\x80"}}, {}},
        {"", false, {}, {"t.json: not JSON"}},
        {"{\"A\": \"x\"", false, {}, {"t.json: not JSON"}},
        {"{\"A\": \"x\"} trailing", false, {}, {"t.json: not JSON"}},
        {R"({"A": "\ud800"})", false, {}, {"t.json: not JSON"}}, // a lone surrogate escape
        {R"(["A", "x"])", false, {}, {"t.json: not a JSON object"}},
        // Nested a million deep (2 MB), and one level past the limit inside a value.
        {std::string(1000000, '[') + std::string(1000000, ']'), false, {}, {"t.json: not JSON (arrays and objects nested more than 128 deep at byte 128)"}},
        {"{\"A\": " + std::string(128, '[') + std::string(128, ']') + "}", false, {}, {"t.json: not JSON (arrays and objects nested more than 128 deep at byte 133)"}},
        {"\xEF\xBB\xBF{\"A\": \"x\"}", true, {{"A", "x"}}, {}},
        {R"({"A": 1, "B": null, "C": ["x"], "D": "ok"})", true, {{"D", "ok"}}, {"key \"A\": the value is not a string", "key \"B\": the value", "key \"C\": the value"}},
        {"{\"A\": \"a\\u0000b\", \"\xE2\x82\": \"x\", \"C\": \"\xC0\xAF\"}", true, {}, {"key \"A\": the value is not valid UTF-8 text", "key \"\\xE2\\x82\": the key is not valid", "key \"C\": the value is not valid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The old entry must be gone after every call, even one that returns false, since the
        // tables are compared whole.
        TextTable table = {{"STALE", "y"}};
        std::vector<std::string> problems;
        EXPECT_EQ(readTextTable(c.bytes.data(), c.bytes.size(), "t.json", table, problems), c.object);
        EXPECT_EQ(table, c.table);
        ASSERT_EQ(problems.size(), c.problems.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_THAT(problems[i], testing::StartsWith("t.json: "));
            EXPECT_THAT(problems[i], testing::HasSubstr(c.problems[i]));
        }
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the reader refuses as not JSON.
std::string readFile(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The placeholders of a text: "$1", "$2", ... and the lone '$' of counts, sorted.
std::multiset<std::string> placeholders(const std::string& text) {
    // A multiset, so a placeholder used twice must be used twice in each translation, while its
    // place in the sentence is free.
    std::multiset<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') continue;
        // Takes all digits that follow, so "$12" is one placeholder and not "$1" with a 2; "$2 of
        // $1, $" gives "$", "$1" and "$2".
        size_t end = i + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        found.insert(text.substr(i, end - i));
    }
    return found;
}

std::set<std::string> keysOf(const TextTable& table) {
    std::set<std::string> keys;
    for (const auto& entry : table) keys.insert(entry.first);
    return keys;
}

// Works in two passes: first every table is loaded and checked by itself, then each is compared
// with English. The comparison cannot share the first loop, as it needs the English table whatever
// its id.
TEST(ShippedTextTables, EveryLanguageHasTheKeysAndPlaceholdersOfEnglish) {
    const fs::path folder = fs::path(Kesto::builtResourceRoot()) / "Texts";
    TextTable tables[TextMgr::kLanguageCount];
    for (int32_t id = 0; id < TextMgr::kLanguageCount; ++id) {
        const std::string code = TextMgr::getCodeOfLanguage(id);
        const fs::path path = folder / (code + ".json");
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(fs::is_regular_file(path));
        const std::string bytes = readFile(path);
        EXPECT_TRUE(utf8IsValid(bytes.data(), bytes.size()));
        std::vector<std::string> problems;
        EXPECT_TRUE(readTextTable(bytes.data(), bytes.size(), path.c_str(), tables[id], problems));
        EXPECT_EQ(problems, std::vector<std::string>{});
        // Indexing adds an empty entry when the key is missing, so that case fails as a mismatch
        // here instead of throwing.
        EXPECT_EQ(tables[id]["LANG_ID"], code);
    }
    // The shipped folder holds the fifteen tables and nothing else.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_NE(TextMgr::getLanguageOfCode(entry.path().stem().c_str()), TextMgr::kNoLanguage) << entry.path();
    }
    // Each expected table was found above, so an equal count leaves no room for another file, such
    // as one with a known language code as its stem but another extension.
    EXPECT_EQ(files, static_cast<size_t>(TextMgr::kLanguageCount));

    const TextTable& english = tables[TextMgr::kEnglish];
    std::vector<std::string> required = {"LANG_ID", "Error Title", "STR_CONNECTION_FAILED_TITLE",
                                         "STR_CONNECTION_FAILED_TEXT", "COOP_TIMER_BONUS_SECONDS", "STR_INGAME_SECONDS"};
    for (int tip = 1; tip <= 22; ++tip) {
        char key[32];
        safeSnprintf(key, sizeof key, "LOADING_TIPS_%03d", tip);
        required.push_back(key);
    }
    // The four player names stand on every in-game cartridge.
    for (const char* colour : {"YELLOW", "GREEN", "PINK", "BLUE"}) required.push_back(std::string("STR_GULPERPLAYER_") + colour);
    const std::set<std::string> keys = keysOf(english);
    // Checked for English only; the key comparison below carries the requirement to the other
    // languages.
    for (const std::string& key : required) EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(placeholders(english.at("COOP_TIMER_BONUS_SECONDS")), std::multiset<std::string>{"$1"});

    for (int32_t id = 0; id < TextMgr::kLanguageCount; ++id) {
        SCOPED_TRACE(TextMgr::getCodeOfLanguage(id));
        EXPECT_EQ(keysOf(tables[id]), keysOf(english));
        for (const auto& [key, text] : tables[id]) {
            // A key English lacks is already reported by the key comparison, and at() would throw
            // on it.
            if (!english.count(key)) continue;
            EXPECT_EQ(placeholders(text), placeholders(english.at(key))) << key << ": " << text;
            EXPECT_FALSE(text.empty()) << key;
        }
    }
}

// Each table is written in its language's own script.
TEST(ShippedTextTables, TextsAreInTheirLanguagesScript) {
    const struct {
        int32_t id;
        // Both ends belong to the range. The two Chinese tables share one, so this cannot tell
        // them apart; the Japanese range holds hiragana and katakana, which a text in Chinese
        // characters alone would not satisfy.
        uint32_t first;
        uint32_t last;
    } scripts[] = {
        {TextMgr::kRussian, 0x400, 0x4FF},
        {TextMgr::kArabic, 0x600, 0x6FF},
        {TextMgr::kSimplifiedChinese, 0x4E00, 0x9FFF},
        {TextMgr::kTraditionalChinese, 0x4E00, 0x9FFF},
        {TextMgr::kKorean, 0xAC00, 0xD7A3},
        {TextMgr::kJapanese, 0x3040, 0x30FF},
    };
    for (const auto& s : scripts) {
        const std::string code = TextMgr::getCodeOfLanguage(s.id);
        const std::string bytes = readFile(fs::path(Kesto::builtResourceRoot()) / "Texts" / (code + ".json"));
        TextTable table;
        std::vector<std::string> problems;
        ASSERT_TRUE(readTextTable(bytes.data(), bytes.size(), code.c_str(), table, problems));
        std::vector<uint32_t> points(table.at("LOADING_TIPS_001").size() + 1);
        const uint32_t count = utf8DecodeAll(table.at("LOADING_TIPS_001").c_str(), points.data());
        // One character of the script is enough, as a tip may also hold digits, spaces or Latin
        // letters. Only the decoded part of the buffer is searched.
        EXPECT_TRUE(std::any_of(points.begin(), points.begin() + count,
                                [&](uint32_t c) { return c >= s.first && c <= s.last; }))
            << code;
    }
}

} // namespace
