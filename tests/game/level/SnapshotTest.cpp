/*
 * Checks how a snapshot stores bytes, plain or compressed, and what its hash and sizes then
 * report. The JSON tests go one step further: a writer's document is put into a snapshot and read
 * back by a reader with the same keys. Each test builds its own snapshots, so the tests share no
 * state and can run in any order.
 */
#include "game/world/EditorSnapshot.h"
#include "game/level/SnapshotJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EditorSnapshotTest, HashIsFnv1a64OfTheStoredBytes) {
    // Hashing zero bytes leaves the FNV-1a start value untouched.
    EXPECT_EQ(EditorSnapshot::fnv1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(EditorSnapshot::fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(EditorSnapshot::fnv1a64("foobar", 6), 0x85944171f73967e8ull);

    EditorSnapshot plain;
    plain.set("foobar", 6);
    EXPECT_EQ(plain.getHash(), 0x85944171f73967e8ull);
    EXPECT_EQ(plain.getSize(), 6);
    // A raw size of 0 goes with bytes stored as they are; after setCompressed() it holds the
    // unpacked length instead.
    EXPECT_EQ(plain.getRawSize(), 0);
    EXPECT_FALSE(plain.isCompressed());

    const std::string text(2000, 'x');
    EditorSnapshot packed;
    packed.setCompressed(text.data(), text.size());
    ASSERT_TRUE(packed.isCompressed());
    EXPECT_LT(packed.getSize(), 200);
    EXPECT_EQ(packed.getRawSize(), 2000);
    // The hash covers the packed bytes, not the 2000 characters they came from.
    EXPECT_EQ(packed.getHash(), EditorSnapshot::fnv1a64(packed.getData(), static_cast<size_t>(packed.getSize())));
}

TEST(EditorSnapshotTest, CompressedRoundTripEqualsTheInput) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "{\"line" + std::to_string(i % 37) + "\": \"  0a~\"}";
    for (const std::string& input : {text, std::string("z"), std::string("\xEF\xBB\xBF{}")}) {
        EditorSnapshot snapshot;
        snapshot.setCompressed(input.data(), input.size());
        std::string out;
        ASSERT_TRUE(snapshot.decompress(out));
        EXPECT_EQ(out, input);
    }
}

TEST(EditorSnapshotTest, EmptyingKeepsTheBufferAndScratchSizesFollowTheRule) {
    EditorSnapshot snapshot;
    snapshot.set("0123456789", 10);
    const size_t capacity = snapshot.getCapacity();
    // A null pointer counts as empty even with a length of 5, and the hash falls back to 0 rather
    // than to the FNV start value.
    snapshot.set(nullptr, 5);
    EXPECT_TRUE(snapshot.isEmpty());
    EXPECT_EQ(snapshot.getHash(), 0u);
    EXPECT_EQ(snapshot.getCapacity(), capacity);
    snapshot.setCompressed("abc", 0);
    EXPECT_TRUE(snapshot.isEmpty());
    std::string out = "left";
    EXPECT_FALSE(snapshot.decompress(out));
    EXPECT_TRUE(out.empty());

    // An input of 1000 gets an eighth more, 1000 + 125 = 1125, while an input of 10 gets 100.
    EXPECT_EQ(EditorSnapshot::compressScratchSize(10), 100u);
    EXPECT_EQ(EditorSnapshot::compressScratchSize(1000), 1125u);
}

TEST(EditorSnapshotTest, PlainBytesDoNotDecompress) {
    EditorSnapshot snapshot;
    snapshot.set("plain", 5);
    std::string out = "left";
    EXPECT_FALSE(snapshot.decompress(out));
    EXPECT_TRUE(out.empty());
}

TEST(SnapshotJsonTest, WriterDocumentsGoInAndOutCompressedOrPlain) {
    for (bool compressed : {false, true}) {
        Kesto::JWriter writer;
        int32_t count = 7;
        std::string name = "gulp";
        writer.reflect(&count, "count");
        writer.reflect(&name, "name");
        EditorSnapshot snapshot;
        writeToSnapshot(writer, snapshot, compressed);
        EXPECT_EQ(snapshot.isCompressed(), compressed);
        if (!compressed) {
            EXPECT_EQ(std::string(snapshot.getData(), snapshot.getSize()), "{\"count\":7,\"name\":\"gulp\"}");
        }
        auto reader = readFromSnapshot(snapshot);
        ASSERT_TRUE(reader->parsed());
        int32_t readCount = 0;
        std::string readName;
        reader->reflect(&readCount, "count");
        reader->reflect(&readName, "name");
        EXPECT_EQ(readCount, 7);
        EXPECT_EQ(readName, "gulp");
    }
    EditorSnapshot marked;
    const std::string text = "\xEF\xBB\xBF{\"a\":1}";
    marked.set(text.data(), text.size());
    EXPECT_TRUE(readFromSnapshot(marked)->parsed());
    EXPECT_EQ(byteOrderMarkLength("\xEF\xBB", 2), 2u);
    // The result is the length of the matching start of the mark: one byte here, and none below,
    // where the first byte already differs.
    EXPECT_EQ(byteOrderMarkLength("\xEF{", 2), 1u);
    EXPECT_EQ(byteOrderMarkLength("\xBB\xBF", 2), 0u);
}

} // namespace
