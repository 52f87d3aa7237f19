/*
 * Checks the vertex and index records of a mesh: their layout rules, their serialized form and how
 * they refuse damaged input. One serialize method both writes and reads, depending on the stream,
 * so round trips write a record, turn the stream round and read it into a fresh object. A vertex
 * record holds an element count, the elements, a vertex count and the data; an index record holds
 * a type, a count and the data. Damaged input is built by hand or cut from a good file, and a
 * failed read must leave the record empty.
 */
#include <gtest/gtest.h>

#include "engine/files/File.h"
#include "engine/files/SerializeStream.h"
#include "engine/core/geometry/GeometryBlocks.h"
#include "tests/engine/core/geometry/MemoryStream.h"

using namespace Kesto;
using KestoTest::BlindMemoryStream;
using KestoTest::MemoryStream;
using Element = NamedDataBlock::Element;

namespace {

// The first number is the byte offset in the vertex, the third the component type and the fourth
// the component count. Three floats take 12 bytes, so the colours below start at 12.
constexpr Element kPosition{0, 0, 7, 3}; // 3 floats
constexpr Element kColour{12, 3, 1, 4};  // 4 unsigned bytes
constexpr Element kColour3{12, 3, 1, 3}; // 3 unsigned bytes

TEST(NamedDataBlockTest, StrideIsTheLastElementsEndRoundedToFour) {
    struct Case {
        std::vector<Element> elements;
        uint8_t stride;
    };
    // Three colour bytes end at 12 + 3 = 15, which rounds up to 16, the same stride as with four.
    // No elements at all give a stride of 0.
    const Case cases[] = {
        {{}, 0},
        {{kPosition}, 12},
        {{kPosition, kColour}, 16},
        {{kPosition, kColour3}, 16},
        {{{0, 4, 6, 2}}, 4},
        {{{0, 0, 13, 1}}, 4},
    };
    for (const Case& c : cases) {
        NamedDataBlock block;
        ASSERT_TRUE(block.setElements(c.elements.data(), static_cast<uint32_t>(c.elements.size())));
        EXPECT_EQ(block.getStride(), c.stride);
        EXPECT_EQ(block.getElementCount(), c.elements.size());
    }
}

TEST(NamedDataBlockTest, ElementLimitsAreEnforced) {
    NamedDataBlock block;
    std::vector<Element> many(13, Element{0, 0, 1, 1});
    // Twelve elements are the most a block takes, so 13 fails and 12 passes with the same array.
    EXPECT_FALSE(block.setElements(many.data(), 13));
    EXPECT_TRUE(block.setElements(many.data(), 12));
    const Element unknownType{0, 0, 14, 1};
    EXPECT_FALSE(block.setElements(&unknownType, 1));
    // Four floats from offset 252 end at 268, which does not fit the 8-bit stride.
    const Element tooFar{252, 0, 7, 4}; // would need a stride above 255
    EXPECT_FALSE(block.setElements(&tooFar, 1));
    // Refused calls change nothing: the block still has the twelve elements of the last call that
    // passed.
    EXPECT_EQ(block.getElementCount(), 12u);
}

TEST(NamedDataBlockTest, WriteThenReadGivesAnEqualBlock) {
    const Element elements[] = {kPosition, kColour};
    uint8_t vertices[3 * 16];
    // Multiplying by 7 gives 48 different byte values even after wrapping at 256, so misplaced
    // data cannot compare equal.
    for (int i = 0; i < 48; ++i) vertices[i] = static_cast<uint8_t>(i * 7);
    NamedDataBlock block;
    ASSERT_TRUE(block.setElements(elements, 2));
    block.setVertices(3, vertices);

    MemoryStream stream;
    ASSERT_TRUE(block.serialize(stream));
    // Element count, two elements of 4 bytes, vertex count, then 3 vertices of 16 bytes: 64 in
    // all.
    EXPECT_EQ(stream.m_bytes.size(), 4u + 8u + 4u + 48u);
    stream.startReading();
    NamedDataBlock read;
    ASSERT_TRUE(read.serialize(stream));
    EXPECT_EQ(read, block);
    EXPECT_EQ(read.getStride(), 16);
    EXPECT_EQ(read.getData()[47], vertices[47]);

    NamedDataBlock copy(read);
    EXPECT_EQ(copy, block);
}

TEST(NamedDataBlockTest, EmptyBlockWritesCountsOnly) {
    NamedDataBlock block;
    // Without elements the stride is 0, so five vertices need no data and a null pointer is
    // enough. The count itself still survives the round trip.
    block.setVertices(5, nullptr);
    MemoryStream stream;
    ASSERT_TRUE(block.serialize(stream));
    ASSERT_EQ(stream.m_bytes.size(), 8u);
    stream.startReading();
    NamedDataBlock read;
    ASSERT_TRUE(read.serialize(stream));
    EXPECT_EQ(read.getVertexCount(), 5u);
    EXPECT_EQ(read.getData(), nullptr);
}

// A hand-made block: element count, elements, vertex count, then as many data bytes as given.
template <class Stream>
Stream blockBytes(uint32_t n, Element e, uint32_t vertexCount, uint32_t dataBytes) {
    Stream s;
    s.putU32(n);
    // Writes at most 13 elements whatever the count claims, so the case with a huge count does not
    // build a huge stream.
    for (uint32_t i = 0; i < n && i < 13; ++i) s.serializeBytes(&e, 4);
    s.putU32(vertexCount);
    s.m_bytes.resize(s.m_bytes.size() + dataBytes, 0xab);
    s.startReading();
    return s;
}

TEST(NamedDataBlockTest, BadBlocksAreRefusedAndLeaveTheBlockEmpty) {
    struct Case {
        const char* name;
        uint32_t n;
        Element element;
        uint32_t vertexCount;
        uint32_t dataBytes;
    };
    // Each case breaks one rule. In the last, two vertices of 12 bytes need 24 and only 23 are
    // there. In the one before, the claimed data would be about 3 GB against 12 bytes present.
    const Case cases[] = {
        {"13 elements", 13, kPosition, 1, 12},
        {"huge element count", 0xffffffffu, kPosition, 1, 12},
        {"unknown element type", 1, {0, 0, 200, 1}, 1, 4},
        {"end marker inside the list", 2, {0, 0, 0, 0}, 1, 4},
        {"more vertices than bytes", 1, kPosition, 0x10000000u, 12},
        {"short data", 1, kPosition, 2, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream = blockBytes<MemoryStream>(c.n, c.element, c.vertexCount, c.dataBytes);
        NamedDataBlock block;
        // Gives the block an element beforehand, so the checks below prove that a failed read
        // clears old content.
        block.setElements(&kPosition, 1);
        EXPECT_FALSE(block.serialize(stream));
        EXPECT_EQ(block.getElementCount(), 0u);
        EXPECT_EQ(block.getVertexCount(), 0u);
        EXPECT_EQ(block.getData(), nullptr);
    }
    // A stream that cannot tell its size still never makes the block allocate past the cap.
    BlindMemoryStream blind = blockBytes<BlindMemoryStream>(1, kPosition, 0xffffffffu, 12);
    NamedDataBlock block;
    EXPECT_FALSE(block.serialize(blind));
    EXPECT_EQ(block.getData(), nullptr);
    // With no bytes at all, even the element count cannot be read.
    MemoryStream truncated;
    truncated.startReading();
    EXPECT_FALSE(block.serialize(truncated));
}

// Blocks inside a mesh file read through the engine's own stream: its bytes-left answer bounds
// every size a header claims, and a block cut anywhere is refused and left empty.
TEST(NamedDataBlockTest, TruncatedBlockThroughTheFileStreamIsRefused) {
    // Stops the build if the stream loses its bytes-left answer, on which the refusals below rely.
    static_assert(requires(SerializeStream & s) { s.bytesLeft(); });
    const Element elements[] = {kPosition, kColour};
    uint8_t vertices[4 * 16];
    for (int i = 0; i < 64; ++i) vertices[i] = static_cast<uint8_t>(i);
    NamedDataBlock block;
    ASSERT_TRUE(block.setElements(elements, 2));
    block.setVertices(4, vertices);
    IndexData indices;
    const uint16_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(indices.setIndices(3, 3, triangle));
    MemFile file(64);
    file.open(File::kModeWrite);
    SerializeStream writer;
    writer.initWrite(&file);
    ASSERT_TRUE(block.serialize(writer));
    ASSERT_TRUE(indices.serialize(writer));
    writer.close();
    uint32_t size = 0;
    const uint8_t* bytes = file.getData(&size);
    // The vertex block takes 80 bytes and the index record 14, 94 in all. The offsets used further
    // down follow from this layout.
    ASSERT_EQ(size, 4u + 8u + 4u + 64u + 4u + 4u + 6u);
    std::vector<uint8_t> copy(bytes, bytes + size);

    for (uint32_t cut = 0; cut < size; ++cut) {
        SCOPED_TRACE(cut);
        MemFile truncated(copy.data(), cut);
        SerializeStream reader;
        reader.initRead(&truncated);
        NamedDataBlock readBlock;
        IndexData readIndices;
        const bool blockRead = readBlock.serialize(reader);
        // From 80 bytes on the vertex block is whole and must read back. Every cut is still short
        // of 94, so the index record after it must fail.
        EXPECT_EQ(blockRead, cut >= 80u);
        if (!blockRead) {
            EXPECT_EQ(readBlock.getVertexCount(), 0u);
            EXPECT_EQ(readBlock.getData(), nullptr);
            continue;
        }
        EXPECT_EQ(readBlock, block);
        EXPECT_FALSE(readIndices.serialize(reader));
        EXPECT_EQ(readIndices.getData(), nullptr);
    }
    // A vertex count far beyond the file (well under the cap for blind streams) is refused
    // before anything is allocated; so is an index count.
    std::vector<uint8_t> big = copy;
    const uint32_t manyVertices = 1u << 20;
    // Offset 12 is the vertex count, behind the element count and two elements. 2^20 vertices of
    // 16 bytes claim 16 MiB while 78 bytes are left.
    std::memcpy(&big[12], &manyVertices, 4);
    MemFile bigFile(big.data(), static_cast<uint32_t>(big.size()));
    SerializeStream reader;
    reader.initRead(&bigFile);
    NamedDataBlock readBlock;
    EXPECT_FALSE(readBlock.serialize(reader));
    EXPECT_EQ(readBlock.getData(), nullptr);
    std::vector<uint8_t> manyIndices = copy;
    const uint32_t count = 1u << 24;
    // Offset 84 is the index count: 80 bytes of vertex block and 4 of index type. The block before
    // it is untouched.
    std::memcpy(&manyIndices[84], &count, 4);
    MemFile indexFile(manyIndices.data(), static_cast<uint32_t>(manyIndices.size()));
    reader.initRead(&indexFile);
    // The index record starts where the block ends, so the block has to be read first. It also
    // shows that an object can be used again after a failed read.
    ASSERT_TRUE(readBlock.serialize(reader));
    IndexData readIndices;
    EXPECT_FALSE(readIndices.serialize(reader));
    EXPECT_EQ(readIndices.getCount(), 0u);
    EXPECT_EQ(readIndices.getData(), nullptr);
}

TEST(IndexDataTest, GetIndexByType) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        uint8_t type;
        uint32_t count;
        uint32_t index1;
    };
    // Types 1, 3 and 5 are indices of one, two and four bytes, lowest byte first: index 1 of type
    // 3 is made of bytes 3 and 4, giving 0x0403. Types 2 and 7 are accepted as data but yield no
    // index.
    const Case cases[] = {{1, 8, 2u}, {3, 4, 0x0403u}, {5, 2, 0x08070605u}, {2, 4, IndexData::kAllOnes}, {7, 2, IndexData::kAllOnes}};
    for (const Case& c : cases) {
        IndexData data;
        ASSERT_TRUE(data.setIndices(c.type, c.count, bytes));
        EXPECT_EQ(data.getIndex(1), c.index1) << int(c.type);
        EXPECT_EQ(data.getIndex(c.count), IndexData::kAllOnes); // past the end
    }
    IndexData fresh;
    EXPECT_EQ(fresh.getType(), 3);
    EXPECT_EQ(fresh.getIndex(0), IndexData::kAllOnes);
    EXPECT_FALSE(fresh.setIndices(14, 1, bytes));
}

TEST(IndexDataTest, WriteThenReadGivesEqualRecords) {
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    for (uint8_t type : {uint8_t(1), uint8_t(3), uint8_t(5)}) {
        IndexData data;
        data.setIndices(type, 6, nullptr);
        std::vector<uint8_t> raw(6 * (type == 1 ? 1 : type == 3 ? 2
                                                                : 4));
        // The division gives the width of one index, and the copy takes that many low bytes of
        // each 32-bit value. This relies on a little-endian machine.
        for (size_t i = 0; i < 6; ++i) std::memcpy(raw.data() + i * raw.size() / 6, &indices[i], raw.size() / 6);
        data.setIndices(type, 6, raw.data());

        MemoryStream stream;
        ASSERT_TRUE(data.serialize(stream));
        EXPECT_EQ(stream.m_bytes.size(), 8u + raw.size());
        stream.startReading();
        IndexData read;
        ASSERT_TRUE(read.serialize(stream));
        EXPECT_EQ(read, data);
        EXPECT_EQ(read.getIndex(5), 3u);
    }
}

TEST(IndexDataTest, BadRecordsAreRefused) {
    struct Case {
        const char* name;
        uint32_t type, count, dataBytes;
    };
    // 0x40000000 indices of four bytes are exactly 2^32 bytes, which would wrap to 0 in 32-bit
    // arithmetic and pass a careless size check. In the last case three 2-byte indices need 6
    // bytes and find 5.
    const Case cases[] = {
        {"unknown type", 14, 1, 4},
        {"type far out", 0xffffffffu, 1, 4},
        {"more indices than bytes", 5, 0x40000000u, 16},
        {"short data", 3, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream;
        stream.putU32(c.type);
        stream.putU32(c.count);
        stream.m_bytes.resize(stream.m_bytes.size() + c.dataBytes, 1);
        stream.startReading();
        IndexData data;
        EXPECT_FALSE(data.serialize(stream));
        EXPECT_EQ(data.getCount(), 0u);
        EXPECT_EQ(data.getData(), nullptr);
    }
}

} // namespace
