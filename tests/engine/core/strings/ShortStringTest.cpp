/*
 * Checks the short string type and a few text helpers. The string formats into its own buffer
 * while the text fits and takes a heap block when it does not; ShortStringN brings such a buffer,
 * while a plain ShortString starts without storage. The tests follow where the text lives through
 * the capacity and the local and heap queries, and they check that a refused operation keeps the
 * previous text. The helper tests cover bounded copies, case folding and UTF-8 conversion.
 */
#include "engine/core/strings/ShortString.h"
#include "engine/core/strings/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Kesto;

TEST(ShortString, LocalBufferToHeapAndBack) {
    ShortStringN<128> s;
    EXPECT_TRUE(s.isLocal());
    EXPECT_EQ(s.capacity(), 128u);
    EXPECT_EQ(s.localSize(), 128u);
    EXPECT_TRUE(s.holdsText());
    EXPECT_STREQ(s.c_str(), "");
    const std::string text(200, 'x');
    // The result is the length without the terminator. 200 characters need 201 bytes, more than
    // the 128 of the buffer, so a heap block of exactly 201 is taken.
    EXPECT_EQ(s.format("%s", text.c_str()), 200);
    EXPECT_TRUE(s.onHeap());
    EXPECT_EQ(s.capacity(), 201u);
    EXPECT_EQ(text, s.c_str());
    s.clear();
    EXPECT_TRUE(s.isLocal());
    EXPECT_EQ(s.capacity(), 128u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.format("%d-%s", 42, "short"), 8);
    EXPECT_TRUE(s.isLocal());
    EXPECT_STREQ(s.c_str(), "42-short");
}

TEST(ShortString, WithoutOwnStorageMeasuresThenTakesAHeapBlock) {
    ShortString s;
    EXPECT_FALSE(s.holdsText());
    EXPECT_EQ(s.capacity(), 0u);
    // c_str gives an empty text even without storage; holdsText tells the two states apart.
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.format("%s", "0123456789"), 10);
    EXPECT_EQ(s.capacity(), 11u);
    EXPECT_TRUE(s.onHeap());
    EXPECT_STREQ(s.c_str(), "0123456789");
    // With no buffer of its own to return to, clearing gives up the storage altogether.
    s.clear();
    EXPECT_FALSE(s.holdsText());
    EXPECT_EQ(s.capacity(), 0u);
}

TEST(ShortString, Reserve) {
    ShortStringN<64> s;
    s.format("hello");
    EXPECT_TRUE(s.reserve(10));
    EXPECT_STREQ(s.c_str(), "hello"); // not above the capacity: nothing changes
    // Growing replaces the storage without carrying the text over, so reserve belongs before
    // writing.
    EXPECT_TRUE(s.reserve(100));
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_STREQ(s.c_str(), ""); // the old text is gone
}

TEST(ShortString, AppendAndInsert) {
    ShortString empty;
    EXPECT_EQ(empty.append("abc"), 3u);
    EXPECT_TRUE(empty.holdsText());
    EXPECT_STREQ(empty.c_str(), "abc");

    ShortStringN<64> s;
    s.append("0123456789");
    const char* range = "XYZ";
    // The insert replaces everything from position 3 on and does not shift it: 012 stays, XY
    // follows, and 3456789 is dropped.
    EXPECT_EQ(s.insert(3, range, range + 2), 2u);
    EXPECT_STREQ(s.c_str(), "012XY");
    EXPECT_EQ(s.length(), 5u);
    // Appending its own text (the range lies in the storage being replaced).
    ShortStringN<8> t;
    t.append("abcdef");
    // 6 + 6 characters and the terminator need 13 bytes, more than the 8 of the buffer, so the
    // storage changes while the source still points into it.
    t.append(t.c_str());
    EXPECT_STREQ(t.c_str(), "abcdefabcdef");
}

TEST(ShortString, BeyondCapacityIsRefused) {
    ShortStringN<64> s;
    s.append("kept");
    const std::string huge(ShortString::kMaxCapacity + 10, 'h');
    // Refusals are reported on stdout; the capture holds the messages for the check further down.
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.append(huge.c_str()), 0u);
    EXPECT_STREQ(s.c_str(), "kept");
    EXPECT_EQ(s.insert(10, "x"), 0u); // past the end of the text
    EXPECT_STREQ(s.c_str(), "kept");
    EXPECT_FALSE(s.reserve(ShortString::kMaxCapacity + 1));
    EXPECT_EQ(s.format("%s", huge.c_str()), -1);
    EXPECT_STREQ(s.c_str(), "kept");
    ShortString onHeap;
    const std::string long1(300, 'l');
    ASSERT_EQ(onHeap.format("%s", long1.c_str()), 300);
    // A refused format must also leave an existing heap block and its text alone.
    EXPECT_EQ(onHeap.format("%s%s", long1.c_str(), huge.c_str()), -1);
    EXPECT_EQ(onHeap.c_str(), long1);
    // Its own text as an argument.
    ShortStringN<16> self;
    self.format("ab");
    // Five times 2 characters and 4 dashes make 14, which fits the buffer of 16. The arguments
    // point into that same buffer, so writing straight into it would destroy them halfway.
    EXPECT_EQ(self.format("%s-%s-%s-%s-%s", self.c_str(), self.c_str(), self.c_str(), self.c_str(), self.c_str()), 14);
    EXPECT_STREQ(self.c_str(), "ab-ab-ab-ab-ab");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ShortString: refused"), std::string::npos);
    // The largest representable text still works.
    ShortString max;
    // The limit counts the terminator, so the longest text is one character shorter.
    const std::string fits(ShortString::kMaxCapacity - 1, 'f');
    EXPECT_EQ(max.append(fits.c_str()), fits.size());
    EXPECT_EQ(max.capacity(), ShortString::kMaxCapacity);
}

TEST(TextHelpers, SafeSnprintf) {
    char buffer[8];
    // The result is the full length of 10 although only 7 characters fit, so a result not below
    // the buffer size tells of a cut.
    EXPECT_EQ(safeSnprintf(buffer, sizeof buffer, "%s", "0123456789"), 10);
    EXPECT_STREQ(buffer, "0123456");
    char small[4];
    safeStrncpy(small, "abcdef", sizeof small);
    EXPECT_STREQ(small, "abc");
    // Only the first 6 characters count, so the differing x and y are not compared.
    EXPECT_EQ(stringCompareNoCaseN("/APP0/x", "/app0/y", 6), 0);
    char lower[] = "MiXeD-09";
    stringToLower(lower);
    EXPECT_STREQ(lower, "mixed-09");
}

TEST(TextHelpers, Utf8RoundTrip) {
    const uint32_t points[] = {0x41, 0xE9, 0x20AC, 0x1F600, 0x110000, 0};
    char bytes[32];
    // 0x110000 lies above the last code point and is left out; the final 1 is the terminator,
    // which the encoder counts.
    EXPECT_EQ(utf8Encode(points, bytes), 1u + 2u + 3u + 4u + 1u);
    uint32_t back[8];
    // Unlike the encoder, the decoder does not count the zero it writes at the end.
    EXPECT_EQ(utf8DecodeAll(bytes, back), 4u);
    EXPECT_EQ(back[0], 0x41u);
    EXPECT_EQ(back[1], 0xE9u);
    EXPECT_EQ(back[2], 0x20ACu);
    EXPECT_EQ(back[3], 0x1F600u);
    EXPECT_EQ(back[4], 0u);
    wchar_t* wide = toWideString("abc");
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(wide[3], 0);
    char* narrow = toMultiByteString(wide);
    EXPECT_STREQ(narrow, "abc");
    // Both conversions return arrays that the caller owns and releases with delete[].
    delete[] wide;
    delete[] narrow;
}
