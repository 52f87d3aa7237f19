/*
 * Pins down the base-95 codes that stand for cells in level rows: how many characters a code takes
 * for a given entity count, which character stands for which digit, how values are written and
 * read back, and how row keys are spelled. The expected values are literals, so a changed digit
 * table fails here even when encoder and decoder still agree with each other.
 */
#include "game/level/CellCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CellCodeTest, WidthIsTheBase95DigitCountOfTheEntityCount) {
    const struct {
        uint64_t n;
        uint32_t width;
    } rows[] = {{0, 0}, {1, 1}, {94, 1}, {95, 2}, {9024, 2}, {9025, 3}, {857374, 3}, {857375, 4}, {0xFFFFFFFFull, 5}};
    // The steps lie at powers of 95: 95 * 95 = 9025 is the first count that needs three
    // characters.
    for (const auto& row : rows) EXPECT_EQ(CellCode::width(row.n), row.width) << row.n;
}

TEST(CellCodeTest, DigitTableRunsAndRoundTrip) {
    const struct {
        uint32_t digit;
        char c;
    } rows[] = {{0, ' '}, {1, '0'}, {10, '9'}, {11, 'a'}, {36, 'z'}, {37, 'A'}, {62, 'Z'}, {63, '['}, {66, '^'}, {68, '`'}, {69, '!'}, {70, '"'}, {83, '/'}, {84, ':'}, {90, '@'}, {91, '{'}, {94, '~'}};
    for (const auto& row : rows) {
        EXPECT_EQ(CellCode::digitChar(row.digit), row.c) << row.digit;
        EXPECT_EQ(CellCode::charDigit(static_cast<unsigned char>(row.c)), row.digit) << row.c;
    }
    std::set<char> seen;
    for (uint32_t d = 0; d < 95; ++d) {
        const char c = CellCode::digitChar(d);
        EXPECT_TRUE(seen.insert(c).second) << d;
        EXPECT_EQ(CellCode::charDigit(static_cast<unsigned char>(c)), d);
    }
    // Bytes outside printable ASCII read as digit 0, the same as a space.
    for (unsigned c : {0u, 9u, 31u, 127u, 128u, 200u, 255u}) EXPECT_EQ(CellCode::charDigit(static_cast<unsigned char>(c)), 0u);
}

TEST(CellCodeTest, CodesOfTheFirstAndLastEntities) {
    const struct {
        uint64_t n;
        uint64_t value;
        const char* code;
    } rows[] = {{94, 94, "~"}, {94, 1, "0"}, {95, 1, " 0"}, {95, 95, "0 "}, {95, 0, "  "}, {9025, 9025, "0  "}};
    // For 95 entities the value 95 is 1 * 95 + 0, hence "0 ", high digit first.
    for (const auto& row : rows) {
        std::string text;
        CellCode::append(text, row.value, CellCode::width(row.n));
        EXPECT_EQ(text, row.code);
        EXPECT_EQ(CellCode::decode(text.data(), CellCode::width(row.n)), row.value);
    }
}

TEST(CellCodeTest, RowKeys) {
    EXPECT_EQ(CellCode::rowKey(0), "line000");
    EXPECT_EQ(CellCode::rowKey(99), "line099");
    EXPECT_EQ(CellCode::rowKey(100), "line100");
    EXPECT_EQ(CellCode::rowKey(1000), "line1000");
}

} // namespace
