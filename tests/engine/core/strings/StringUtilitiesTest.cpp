// The string and UTF-8 utilities: fixed buffers, char vectors, the decoder and encoder,
// placeholders and line lists.
#include "engine/core/strings/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

std::vector<uint32_t> decodeAll(const std::string& bytes) {
    // A text never has more characters than bytes, so this is room enough, with one place for the
    // zero the decoder adds. The filler is not zero, so a missing terminator would be noticed.
    std::vector<uint32_t> points(bytes.size() + 1, 0xDEAD);
    const uint32_t count = utf8DecodeAll(bytes.c_str(), points.data());
    EXPECT_EQ(points[count], 0u);
    points.resize(count);
    return points;
}

TEST(StringUtilities, EdgeCases) {
    // Each row carries its own check, and its name goes into the trace, so a failure says which
    // case broke.
    const struct {
        const char* name;
        std::function<void()> check;
    } cases[] = {
        {"safeStrncpy keeps n - 1 bytes and zero-fills",
         [] {
             char buffer[8];
             // The filler makes leftovers visible: the comparison below covers all 8 bytes, not
             // just the text up to the zero.
             std::memset(buffer, 'z', sizeof buffer);
             EXPECT_EQ(safeStrncpy(buffer, "abcdef", 4), buffer);
             EXPECT_STREQ(buffer, "abc");
             safeStrncpy(buffer, "ab", sizeof buffer);
             // The length 8 is given because the zeros inside the literal would otherwise end it
             // after ab.
             EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("ab\0\0\0\0\0\0", 8));
         }},
        {"safeVsnprintf (through safeSnprintf) of 10 characters into 5 bytes keeps 4 and returns 10",
         [] {
             char buffer[5];
             EXPECT_EQ(safeSnprintf(buffer, sizeof buffer, "%s", "0123456789"), 10);
             EXPECT_STREQ(buffer, "0123");
         }},
        {"\"ab\" then 'c' appended to an empty char vector gives size 4 \"abc\"",
         [] {
             CharVector text = makeCharVector();
             charVectorAppend(text, "ab");
             charVectorAppendChar(text, 'c');
             EXPECT_EQ(text.size(), 4u);
             EXPECT_STREQ(text.data(), "abc");
         }},
        {"E2 82 AC 41 decodes to U+20AC U+0041 and encodes back to 5 bytes",
         [] {
             EXPECT_EQ(decodeAll("\xE2\x82\xAC\x41"), (std::vector<uint32_t>{0x20AC, 0x41}));
             const uint32_t points[] = {0x20AC, 0x41, 0};
             char bytes[8];
             // 3 bytes for U+20AC, 1 for U+0041 and 1 for the terminator.
             EXPECT_EQ(utf8Encode(points, bytes), 5u);
             EXPECT_STREQ(bytes, "\xE2\x82\xAC\x41");
         }},
        {"[0x110000, 0x41] encodes to \"A\"",
         [] {
             const uint32_t points[] = {0x110000, 0x41, 0};
             char bytes[8];
             // The value above the last code point is skipped without a substitute, leaving one
             // byte and the terminator.
             EXPECT_EQ(utf8Encode(points, bytes), 2u);
             EXPECT_STREQ(bytes, "A");
         }},
        {"replacePlaceholder replaces only the last of two \"$1\"",
         [] {
             std::string text = "$1 and $1";
             // The text is changed in place and also returned; both are checked.
             EXPECT_EQ(replacePlaceholder(text, 1, "x"), "$1 and x");
             EXPECT_EQ(text, "$1 and x");
             std::string none = "no token $2";
             // Without a matching token the text stays as it is.
             EXPECT_EQ(replacePlaceholderInt(none, 1, 7), "no token $2");
             std::string number = "$12 $1";
             // The whole number belongs to the token: replacing 12 leaves $1 alone, although it is
             // the last placeholder.
             EXPECT_EQ(replacePlaceholderInt(number, 12, -3), "-3 $1");
         }},
        {"splitLineListAt ([\"ab\\ncd\"], 0, 3) gives [\"ab\", \"cd\"]",
         [] {
             LineList lines = {"ab\ncd"};
             // Position 3 is just after the line break (a is 0, b is 1, the break is 2). The break
             // itself ends up in neither line.
             splitLineListAt(lines, 0, 3);
             EXPECT_EQ(lines, (LineList{"ab", "cd"}));
             LineList far;
             makeLineList(far);
             // makeLineList leaves at least one line, so index 0 can be written.
             far[0] = "one\ntwo";
             splitLineListAt(far, 0, 4);
             splitLineListAt(far, 2, 1); // missing lines are added empty
             EXPECT_EQ(far, (LineList{"one", "two", "", ""}));
             resetLineList(far);
             // A reset list holds one empty line and is not empty itself.
             EXPECT_EQ(far, LineList{""});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(StringUtilities, ComparisonAndFormatting) {
    EXPECT_EQ(stringCompareNoCase("Gulper", "gULPER"), 0);
    // By plain byte value B comes before a, so this order holds only when case is ignored.
    EXPECT_LT(stringCompareNoCase("apple", "Banana"), 0);
    // 0 means that the prefix matches, as with strcmp, so the result must not be read as a truth
    // value.
    EXPECT_EQ(stringStartsWith("LOADING_TIPS_001", "LOADING_"), 0);
    // A text shorter than the prefix does not match, even when all of it agrees.
    EXPECT_NE(stringStartsWith("LOAD", "LOADING_"), 0);
    std::string text = "old";
    // The old content is replaced, not extended, and the result is the new length.
    EXPECT_EQ(formatString(text, "%d-%s", 42, "x"), 4);
    EXPECT_EQ(text, "42-x");
    EXPECT_EQ(formatString(text, "%s", ""), 0);
    EXPECT_EQ(text, "");
}

// Bytes that start no character never stall a decoding loop, and a sequence cut by the
// terminator never reads past it.
TEST(StringUtilities, MalformedBytesDecodeToReplacementCharacters) {
    // Each byte that cannot be used gives one U+FFFD, and decoding resumes at the very next byte:
    // E2 82 gives two of them, while E2 followed by A gives one and keeps the A. Some literals are
    // split in two because a hexadecimal escape would otherwise take the following A or b as one
    // of its digits.
    const struct {
        std::string bytes;
        std::vector<uint32_t> points;
    } cases[] = {
        {"\xFF"
         "A",
         {0xFFFD, 'A'}}, // no lead byte at all
        {"\x80\xBF"
         "b",
         {0xFFFD, 0xFFFD, 'b'}},        // stray continuation bytes
        {"\xE2\x82", {0xFFFD, 0xFFFD}}, // cut by the terminator
        {"\xE2"
         "AB",
         {0xFFFD, 'A', 'B'}},                  // cut by a byte that continues nothing
        {"\xF0\x9F\x98\x80!", {0x1F600, '!'}}, // a whole four-byte character
        {"\xC0\x80"
         "a",
         {0xFFFD, 0xFFFD, 'a'}},                    // an overlong zero hides no terminator
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate is no character
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},           // the last code point
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.points) << testing::PrintToString(c.bytes);
    // The terminator inside a cut sequence stops the decoder there; the byte after it is not read.
    const char cut[] = {'\xE2', 0, '\x82', '\xAC', 0};
    // The index is advanced by each call and has to start at the first byte of a character.
    size_t index = 0;
    bool whole = true;
    // The limit of SIZE_MAX leaves the terminator as the only end. The sequence is incomplete, so
    // the flag turns false and the index moves by one byte, onto the zero.
    EXPECT_EQ(utf8DecodeAt(cut, index, SIZE_MAX, &whole), kUtf8Replacement);
    EXPECT_FALSE(whole);
    EXPECT_EQ(index, 1u);
    // At the terminator the decoder gives 0 and does not advance, so a loop has to end on 0 and
    // can repeat the call without running past the text.
    EXPECT_EQ(utf8DecodeAt(cut, index), 0u);
    EXPECT_EQ(index, 1u);
}

TEST(StringUtilities, ValidityAndCutsFollowCharacterBoundaries) {
    // The invalid rows are a lead byte without its continuation, an overlong slash, a surrogate,
    // the value 0x110000 just above the last code point, a byte that UTF-8 never uses, and a lone
    // continuation byte.
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8IsValid(c.bytes.data(), c.bytes.size()), c.valid) << testing::PrintToString(c.bytes);
    // The text has 4 bytes, 1 for a and 3 for the euro sign. A limit of 3 falls inside the sign,
    // so the cut moves back to 1.
    EXPECT_EQ(utf8CutLength("a\xE2\x82\xAC", 4, 3), 1u); // the euro sign does not fit whole
    EXPECT_EQ(utf8CutLength("a\xE2\x82\xAC", 4, 4), 4u);
}

// An append to a vector that lacks its terminator gives it one first.
TEST(StringUtilities, AppendsTerminateAnUnterminatedVector) {
    CharVector empty;
    charVectorAppendChar(empty, 'x');
    EXPECT_EQ(empty.size(), 2u);
    EXPECT_STREQ(empty.data(), "x");
    // The last element is not zero, so a terminator is added before c goes in front of it: three
    // characters and one zero.
    CharVector unterminated = {'a', 'b'};
    charVectorAppendChar(unterminated, 'c');
    EXPECT_EQ(unterminated.size(), 4u);
    EXPECT_STREQ(unterminated.data(), "abc");
    CharVector formatted;
    // Even a format that yields nothing leaves the vector terminated, with the zero as its only
    // element.
    charVectorAppendFormat(formatted, "%s", "");
    EXPECT_EQ(formatted.size(), 1u);
    EXPECT_EQ(formatted.back(), 0);
}

} // namespace
