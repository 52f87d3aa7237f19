// Malformed UTF-8 through the decoder, the bidi pass and wrapping: every byte of a malformed
// sequence becomes U+FFFD, decoding goes on with the next byte, and every other character of the
// input reaches the output.
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/BidiText.h"
#include "engine/text/FixedAdvanceDrawer.h"
#include "engine/text/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

const std::string R = "\xEF\xBF\xBD"; // U+FFFD

struct Malformed {
    const char* name;
    std::string bytes;
    std::string repaired; // the bytes with every malformed byte replaced by U+FFFD
};

const Malformed kCases[] = {
    {"overlong_zero_mid_text",
     "ab\xC0\x80"
     "cd",
     "ab" + R + R + "cd"},
    {"overlong_slash_three_bytes",
     "a\xE0\x80\xAF"
     "b",
     "a" + R + R + R + "b"},
    {"overlong_two_bytes", "\xC1\xBF", R + R},
    {"overlong_four_bytes",
     "\xF0\x80\x80\x80"
     "x",
     R + R + R + R + "x"},
    {"overlong_four_bytes_below_u10000", "\xF0\x8F\xBF\xBF", R + R + R + R},
    {"high_surrogate",
     "A\xED\xA0\x80"
     "B",
     "A" + R + R + R + "B"},
    {"low_surrogate", "\xED\xBF\xBF", R + R + R},
    {"past_u10ffff",
     "\xF4\x90\x80\x80"
     "!",
     R + R + R + R + "!"},
    {"lead_f7", "\xF7\xBF\xBF\xBF", R + R + R + R},
    {"five_byte_form", "\xF8\x88\x80\x80\x80", R + R + R + R + R},
    {"cut_by_the_end", "ok\xE2\x82", "ok" + R + R},
    {"cut_by_a_letter",
     "\xE2\x82"
     "A",
     R + R + "A"},
    {"stray_continuation_bytes",
     "\x80\xBF"
     "z",
     R + R + "z"},
    {"bytes_ff_fe", "\xFF\xFE", R + R},
    // The neighbours of the refused ranges are characters and pass unchanged.
    {"boundaries_that_are_characters", "\xC2\x80|\xE0\xA0\x80|\xED\x9F\xBF|\xEE\x80\x80|\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF",
     "\xC2\x80|\xE0\xA0\x80|\xED\x9F\xBF|\xEE\x80\x80|\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF"},
};

class MalformedUtf8 : public testing::TestWithParam<Malformed> {};

std::vector<uint32_t> codePointsOf(const std::string& bytes) {
    std::vector<uint32_t> points(bytes.size() + 1, 0xDEAD);
    points.resize(utf8DecodeAll(bytes.c_str(), points.data()));
    return points;
}

TEST_P(MalformedUtf8, DecodesToReplacementsAndKeepsTheRest) {
    const Malformed& c = GetParam();
    // The decoder: the repaired text's characters, one U+FFFD per malformed byte.
    std::vector<uint32_t> expected;
    size_t at = 0;
    while (at < c.repaired.size()) {
        bool whole = false;
        expected.push_back(utf8DecodeAt(c.repaired.c_str(), at, c.repaired.size(), &whole));
        ASSERT_TRUE(whole);
    }
    EXPECT_EQ(codePointsOf(c.bytes), expected);
    // The repaired text is strict UTF-8; the input is not (unless it had nothing to repair).
    EXPECT_TRUE(utf8IsValid(c.repaired.data(), c.repaired.size()));
    EXPECT_EQ(utf8IsValid(c.bytes.data(), c.bytes.size()), c.bytes == c.repaired);
    // The bidi pass of a left-to-right paragraph: the whole text, in order.
    {
        WriteLockGuard guard(bidiLock);
        EXPECT_EQ(bidiProcess(c.bytes.c_str(), 0), c.repaired);
    }
    // Wrapping into a wide box: one page holding the whole text, no zero byte in it.
    FixedAdvanceDrawer drawer;
    LineList pages;
    wrapTextToPages(c.bytes.c_str(), 10000, -1, pages, drawer);
    EXPECT_EQ(pages, LineList{c.repaired});
    // Wrapping one character a line: each character, replacements included, on a line of its own.
    std::string oneALine;
    for (size_t i = 0; i < expected.size(); ++i) {
        char bytes[4];
        if (i > 0) oneALine += '\n';
        oneALine.append(bytes, utf8EncodeOne(expected[i], bytes));
    }
    wrapTextToPages(c.bytes.c_str(), 15, -1, pages, drawer);
    EXPECT_EQ(pages, LineList{oneALine});
}

INSTANTIATE_TEST_SUITE_P(Inputs, MalformedUtf8, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

} // namespace
