// The one JSON text reader behind the engine's and the game's JSON files: iterative parsing, a
// nesting limit, the byte-order mark and what may follow the value.
#include "engine/core/log/Log.h"
#include "engine/core/threads/Thread.h"
#include "engine/reflection/JReflect.h"
#include "engine/reflection/JsonText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Kesto;

namespace {

// nestedArrays(3) is [[[]]], so the bracket opening level n is byte n - 1.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// {"a": {"a": ... {} ... }}, depth objects in all.
std::string nestedObjects(size_t depth) {
    // The innermost object is the bare {}, so the loop adds depth - 1 openings of six bytes each;
    // depth 3 gives {"a": {"a": {}}}. The depth must be at least 1, because depth - 1 is unsigned
    // and would wrap at 0.
    std::string text;
    for (size_t i = 1; i < depth; ++i) text += "{\"a\": ";
    return text + "{}" + std::string(depth - 1, '}');
}

struct TextCase {
    const char* name;
    std::string text;
    const char* reason; // null: the text parses
    size_t offset;
};

class JsonText : public testing::TestWithParam<TextCase> {};

TEST_P(JsonText, ParsesOrSaysWhyNot) {
    const TextCase& c = GetParam();
    rapidjson::Document document;
    // Starts with stale values, so a successful parse has to clear the reason itself. The offset
    // is compared only for texts that fail.
    JsonTextError error{"stale", 99};
    EXPECT_EQ(parseJsonText(document, c.text.data(), c.text.size(), &error), c.reason == nullptr);
    if (c.reason) {
        EXPECT_STREQ(error.reason, c.reason);
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_TRUE(document.IsNull());
    } else {
        EXPECT_EQ(error.reason, nullptr);
        EXPECT_FALSE(document.IsNull());
    }
}

// The 128 is written out here and in the offsets below, so both have to follow a change of
// kJsonMaxDepth.
const char* const kTooDeep = "arrays and objects nested more than 128 deep";

// For the nesting limit the offset is that of the bracket that goes too deep: with 129 arrays it
// is byte 128, and with 129 objects 128 openings of six bytes come first, which makes 768.
// Unclosed arrays give the same answer, as the limit is met before the end of the text. Only
// levels open at the same time count, so siblings and brackets inside a string add nothing. The
// zero-byte case gives its length, 3, since the literal alone would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonText,
    testing::Values(TextCase{"arrays_at_the_limit", nestedArrays(kJsonMaxDepth), nullptr, 0},
                    TextCase{"objects_at_the_limit", nestedObjects(kJsonMaxDepth), nullptr, 0},
                    TextCase{"arrays_one_past_the_limit", nestedArrays(kJsonMaxDepth + 1), kTooDeep, 128},
                    TextCase{"objects_one_past_the_limit", nestedObjects(kJsonMaxDepth + 1), kTooDeep, 128 * 6},
                    TextCase{"arrays_4_kb_deep", nestedArrays(2048), kTooDeep, 128},
                    TextCase{"arrays_a_million_deep", nestedArrays(1000000), kTooDeep, 128},
                    TextCase{"unclosed_arrays_a_million_deep", std::string(1000000, '['), kTooDeep, 128},
                    TextCase{"brackets_inside_a_string", "[\"" + std::string(1000, '[') + "\"]", nullptr, 0},
                    TextCase{"siblings_do_not_add_up", "[" + std::string(200, ' ') + "[], [], [[]], {}]", nullptr, 0},
                    TextCase{"byte_order_mark", "\xEF\xBB\xBF{\"a\": 1}", nullptr, 0},
                    TextCase{"part_of_a_byte_order_mark", "\xEF\xBB{\"a\": 1}", "incomplete byte-order mark", 0},
                    TextCase{"white_space_after_the_value", "{}\r\n\t ", nullptr, 0},
                    TextCase{"zero_byte_after_the_value", std::string("{}\0", 3), "bytes after the value", 2},
                    TextCase{"second_value", "{} []", "bytes after the value", 3},
                    TextCase{"empty", "", "The document is empty.", 0}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Everything logged while it lives.
class LogCapture {
public:
    LogCapture() : m_previous(getLogFile()), m_file(std::tmpfile()) { setLogFile(m_file); }
    // Puts the earlier log file back before closing this one, so that nothing is logged to a
    // closed file.
    ~LogCapture() {
        setLogFile(m_previous);
        std::fclose(m_file);
    }
    // Flushes and rewinds the file the log still writes to, then reads up to its end, which leaves
    // the position where the next log line belongs.
    std::string text() const {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string out;
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) out.append(buffer, n);
        return out;
    }

private:
    std::FILE* m_previous;
    std::FILE* m_file;
};

TEST(JsonTextReaders, JReaderRefusesADeepDocumentNamingTheFile) {
    LogCapture log;
    const std::string deep = nestedArrays(1000000);
    JReader reader(deep.c_str(), deep.size(), "Levels/deep.lvl");
    EXPECT_FALSE(reader.parsed());
    EXPECT_EQ(reader.getCurrent(), nullptr);
    EXPECT_NE(log.text().find("JReader: Levels/deep.lvl does not parse: " + std::string(kTooDeep) + " at byte 128"),
              std::string::npos)
        << log.text();
}

// On a worker's 64 KiB stack: the parser's own state lives on the heap, so a deep text is refused
// and one at the limit is read (and its document freed) without the machine stack growing with it.
TEST(JsonTextReaders, DeepTextsOnASmallThreadStack) {
    // Lives on the starting thread's stack and reaches the worker by address, so it must outlast
    // the worker. Both texts are built before the worker starts and take none of its stack.
    struct Work {
        std::string deep = nestedArrays(2048);
        std::string atLimit = nestedObjects(kJsonMaxDepth);
        bool deepRefused = false;
        bool readerRefused = false;
        bool atLimitRead = false;
    } work;
    Thread thread;
    ThreadDesc desc;
    // 65536 bytes over the 2048 levels of the deep text is 32 bytes a level, too little for a
    // parser that calls itself once per level.
    desc.stackSize = 65536;
    desc.name = "json small";
    ASSERT_TRUE(thread.start(
        [](void* data) -> int64_t {
            auto& w = *static_cast<Work*>(data);
            rapidjson::Document document;
            w.deepRefused = !parseJsonText(document, w.deep.data(), w.deep.size());
            JReader reader(w.deep.c_str(), w.deep.size());
            w.readerRefused = !reader.parsed();
            rapidjson::Document limit;
            w.atLimitRead = parseJsonText(limit, w.atLimit.data(), w.atLimit.size()) && limit.IsObject();
            return 0;
        },
        &work, desc));
    // The flags are plain bools, so they are read only after the join.
    thread.join();
    EXPECT_TRUE(work.deepRefused);
    EXPECT_TRUE(work.readerRefused);
    EXPECT_TRUE(work.atLimitRead);
}

} // namespace
