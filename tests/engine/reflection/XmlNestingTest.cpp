// Documents nested too deep for the parser's recursion are refused before it reads them; what the
// parser takes as text, comments, CDATA or attribute values does not count as nesting, and what it
// takes as nesting always counts.
#include "engine/reflection/ReadXml.h"
#include "engine/reflection/XmlNesting.h"
#include "tests/support/XmlTreeDepth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

using Kesto::ReadXml;

namespace {

std::string repeat(const std::string& piece, int32_t times) {
    std::string text;
    for (int32_t i = 0; i < times; ++i) text += piece;
    return text;
}

// levels elements nested inside "data" (which is level 1), closed or not.
std::string nested(int32_t levels, bool closed) {
    return "<data>" + repeat("<a>", levels - 1) + (closed ? repeat("</a>", levels - 1) + "</data>" : std::string());
}

constexpr int32_t kHostile = 43000; // the unclosed elements of the damaged save of the report

struct NestingCase {
    const char* name;
    std::function<std::string()> text;
    bool parses;
    bool tooDeep;
};

class XmlNesting : public testing::TestWithParam<NestingCase> {};

TEST_P(XmlNesting, DeepDocumentsAreRefusedBeforeTheParserReadsThem) {
    const NestingCase& c = GetParam();
    const std::string text = c.text();
    ReadXml reader;
    EXPECT_EQ(reader.parse(text.data(), text.size()), c.parses);
    EXPECT_EQ(reader.failed(), !c.parses);
    EXPECT_EQ(reader.wasTooDeep(), c.tooDeep);
    if (c.parses) {
        EXPECT_STREQ(reader.getRootName(), "data");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlNesting,
    testing::Values(
        NestingCase{"ThousandsOfUnclosedElements", [] { return nested(kHostile, false); }, false, true},
        NestingCase{"OneLevelTooDeepAndClosed", [] { return nested(ReadXml::kMaxDepth + 1, true); }, false, true},
        NestingCase{"AtTheLimit", [] { return nested(ReadXml::kMaxDepth, true); }, true, false},
        NestingCase{"ThousandsOfSiblings", [] { return "<data>" + repeat("<a/><b></b>", kHostile) + "</data>"; }, true,
                    false},
        NestingCase{"TagsInAComment", [] { return "<data><!--" + repeat("<a>", kHostile) + "--></data>"; }, true, false},
        NestingCase{"TagsInCData", [] { return "<data><![CDATA[" + repeat("<a><!--", kHostile) + "]]></data>"; }, true,
                    false},
        NestingCase{"TagsInQuotedValues",
                    [] { return "<data v=\"" + repeat("<a>", kHostile) + "\" w='" + repeat("<b>", 9) + "' />"; }, true,
                    false},
        // What the parser reads inside a start tag's quotes does not end the tag.
        NestingCase{"EmptyTagEndsInQuotedValues",
                    [] { return "<data>" + repeat("<a v=\"/>\" w='/>'>", ReadXml::kMaxDepth); }, false, true},
        // An entity that runs to a "x;" far on swallows the end tags on its way.
        NestingCase{"EndTagsInsideEntities", [] { return "<data>" + repeat("<a>&#x</a>x;", ReadXml::kMaxDepth); },
                    false, true},
        // Read as UTF-8, a lead byte takes the '<' after it into its character.
        NestingCase{"EndTagsInsideUtf8Sequences",
                    [] {
                        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><data>" +
                               repeat("<a>\xC2</a>", ReadXml::kMaxDepth);
                    },
                    false, true},
        NestingCase{"EndTagsAfterLeadBytesWithoutUtf8",
                    [] { return "<data>" + repeat("<a>\xC2</a>", kHostile) + "</data>"; }, true, false}),
    [](const testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

// Random documents made of the pieces that change how the parser reads what follows them: the
// measure is never below the nesting the parser builds, and equals it for documents it accepts.
TEST(XmlNestingMeasure, NeverBelowWhatTheParserBuilds) {
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b>", "</b>", "<a/>", "<a x=\"1\">", "<b x='", "'", "\"", "/>", ">", "<", "</",
        "<!--", "-->", "<![CDATA[", "]]>", "<!x", "<?xml ?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<?XML encoding='latin1'?>", "<?xml encoding=\"&#x55;TF8\"?>", "&#x", "x;", "&#", "#;", "&amp;", "&", ";",
        "\xC2", "\xE2\x82", "\xF0", "\xEF\xBB\xBF", " ", "\n", "t", std::string(1, '\0'), "=", "a", " y=", "<_c >",
        "</a >", "<?p?>", "<a\xC3\xA9>", "</a\xC3\xA9>", "\t", "\v\f\r", "<a-b.c:d>", "</a-b.c:d>", "<\x7F>",
        "</\x7F>", "<a z=1 >", "<a\v/>"};
    uint32_t seed = 20261217;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int32_t accepted = 0, deep = 0;
    for (int run = 0; run < 20000; ++run) {
        std::string text = next() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        const uint32_t count = 1 + next() % 60;
        for (uint32_t i = 0; i < count; ++i) {
            // Opening tags more often than the rest, so that documents nest.
            text += next() % 3 == 0 ? std::string(next() % 2 ? "<a>" : "<b>") : pieces[next() % pieces.size()];
        }
        text.append(16, '\0'); // as the reader hands it to the parser
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        const int32_t built = KestoTest::xmlTreeDepth(document);
        const int32_t measured = Kesto::XmlNesting::deepestLevel(text.data(), text.size(), 1000);
        ASSERT_GE(measured, built) << testing::PrintToString(text);
        if (!document.Error()) {
            ASSERT_EQ(measured, built) << testing::PrintToString(text);
            ++accepted;
        }
        deep += built >= 5 ? 1 : 0;
    }
    // The mix reaches both outcomes often enough to mean something.
    EXPECT_GT(accepted, 500);
    EXPECT_GT(deep, 500);
}

TEST(XmlNestingMeasure, StopsCountingPastTheLimit) {
    const std::string text = nested(kHostile, false);
    EXPECT_EQ(Kesto::XmlNesting::deepestLevel(text.data(), text.size(), 10), 11);
    EXPECT_EQ(Kesto::XmlNesting::deepestLevel(text.data(), text.size(), kHostile), kHostile);
    EXPECT_EQ(Kesto::XmlNesting::deepestLevel("", 0, 10), 0);
    EXPECT_EQ(Kesto::XmlNesting::deepestLevel(nullptr, 5, 10), 0);
}

} // namespace
