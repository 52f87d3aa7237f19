// The zero-terminated growable text of the engine's writers.
#include "engine/core/strings/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kesto;

namespace {

TEST(CharVector, AppendsKeepTheZeroLastAndCountIt) {
    CharVector text = makeCharVector();
    // The size counts the terminator, so a new text has size 1.
    EXPECT_EQ(text.size(), 1u);
    EXPECT_EQ(text.capacity(), 4u);
    charVectorAppend(text, "ab");
    charVectorAppendChar(text, 'c');
    const char* source = "defgh";
    charVectorAppend(text, source, source + 2); // up to end, not to the zero
    // A null text and an empty format result add nothing and leave the terminator in place.
    charVectorAppend(text, nullptr);
    charVectorAppendFormat(text, "[%d|%s|%5.2f]", -42, "x", 1.5);
    charVectorAppendFormat(text, "%s", "");
    // The width of 5 in %5.2f puts the space before 1.50.
    const std::string expected = "abcde[-42|x| 1.50]";
    EXPECT_EQ(std::string(text.data()), expected);
    EXPECT_EQ(text.size(), expected.size() + 1);
    EXPECT_EQ(text.back(), 0);
}

TEST(CharVector, GrowthIsTheLargerOfDoubleAndNeed) {
    const struct {
        size_t capacity;
        size_t appended;
        size_t expectedCapacity;
    } cases[] = {
        {4, 3, 4},    // fits: no growth
        {4, 4, 8},    // one over: doubled
        {4, 20, 21},  // far over: exactly what is needed
        {16, 17, 32}, // 18 needed, 32 is larger
    };
    for (const auto& c : cases) {
        CharVector text = makeCharVector(c.capacity);
        ASSERT_EQ(text.capacity(), c.capacity);
        charVectorAppend(text, std::string(c.appended, 'x').c_str());
        // The need is the characters plus the terminator. Appending 4 needs 5, and doubling to 8
        // covers it; appending 20 needs 21, which is more than 8 and is taken as it is.
        EXPECT_EQ(text.capacity(), c.expectedCapacity) << c.capacity << " + " << c.appended;
        EXPECT_EQ(text.size(), c.appended + 1);
    }
    CharVector chars = makeCharVector(2);
    // The second character needs 3 places and the fourth needs 5, so these two trigger the growth.
    for (int i = 0; i < 5; ++i) charVectorAppendChar(chars, 'a');
    EXPECT_EQ(chars.capacity(), 8u); // 2 -> 4 -> 8
    EXPECT_STREQ(chars.data(), "aaaaa");
}

TEST(CharVector, AnEmptyVectorGetsItsZeroFirst) {
    // A default-constructed vector has no terminator yet, unlike one from makeCharVector.
    CharVector text;
    charVectorAppendFormat(text, "%03d", 7);
    EXPECT_STREQ(text.data(), "007");
    EXPECT_EQ(text.size(), 4u);
    CharVector other;
    charVectorAppendChar(other, 'z');
    // Comparing the whole vector shows that there is exactly one zero.
    EXPECT_EQ(other, (CharVector{'z', 0}));
}

} // namespace
