// The match layer's test messages: their sizes, their letters and the reading of short or
// unterminated messages.
#include "platform/ProtoMessage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kesto;

namespace {

// Builds messages with ProtoMessage, then checks their bytes and reads them back, so writer and
// reader are held to one layout. A header of 24 bytes comes first; a text adds its letters and a
// terminator, a pong the 8 bytes of the ping's time. The readers take the received length and must
// not go beyond it.
TEST(ProtoMessage, TextOfThreeLettersIsAbcAfterTheHeader) {
    const std::vector<uint8_t> bytes = ProtoMessage::makeText(3);
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(std::memcmp(bytes.data() + 24, "abc", 4), 0);
    ProtoMessage header;
    ASSERT_TRUE(ProtoMessage::read(bytes.data(), bytes.size(), header));
    EXPECT_EQ(header.type, ProtoMessage::Text);
    EXPECT_EQ(ProtoMessage::readText(bytes.data(), bytes.size()), "abc");
}

TEST(ProtoMessage, LettersRepeatFromAAfterZ) {
    const std::vector<uint8_t> bytes = ProtoMessage::makeText(28);
    EXPECT_EQ(ProtoMessage::readText(bytes.data(), bytes.size()), "abcdefghijklmnopqrstuvwxyzab");
    // No letters still leave the header and the terminator: 24 + 1.
    EXPECT_EQ(ProtoMessage::makeText(0).size(), 25u);
}

TEST(ProtoMessage, HeaderFieldsAreLittleEndian) {
    std::vector<uint8_t> bytes = ProtoMessage::makePong(0x0102030405060708ll);
    ASSERT_EQ(bytes.size(), 32u);
    ProtoMessage header;
    header.sequence = 7;
    header.type = ProtoMessage::Pong;
    header.timeMs = 0x1122;
    header.write(bytes.data());
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[8], 0x22);
    EXPECT_EQ(bytes[9], 0x11);
    // The ping's time starts right after the header, and rewriting the header has left it
    // untouched.
    EXPECT_EQ(bytes[24], 0x08);
    int64_t pingTime = 0;
    ASSERT_TRUE(ProtoMessage::readPongTime(bytes.data(), bytes.size(), pingTime));
    EXPECT_EQ(pingTime, 0x0102030405060708ll);
}

TEST(ProtoMessage, ShortMessagesAreRefused) {
    const std::vector<uint8_t> pong = ProtoMessage::makePong(5);
    ProtoMessage header;
    // One byte short of a header; the 31 below are one short of a whole pong.
    EXPECT_FALSE(ProtoMessage::read(pong.data(), 23, header));
    int64_t pingTime = 0;
    EXPECT_FALSE(ProtoMessage::readPongTime(pong.data(), 31, pingTime));
    const std::vector<uint8_t> ping = ProtoMessage::makePing();
    EXPECT_FALSE(ProtoMessage::readPongTime(ping.data(), ping.size(), pingTime));
}

TEST(ProtoMessage, UnterminatedTextIsCutAtTheReceivedLength) {
    std::vector<uint8_t> bytes = ProtoMessage::makeText(5);
    bytes.pop_back(); // no terminator
    EXPECT_EQ(ProtoMessage::readText(bytes.data(), bytes.size()), "abcde");
    // 26 bytes hold two letters after the 24 of the header, and 24 hold none, which reads as an
    // empty text.
    EXPECT_EQ(ProtoMessage::readText(bytes.data(), 26), "ab");
    EXPECT_EQ(ProtoMessage::readText(bytes.data(), 24), "");
}

} // namespace
