#pragma once
// Raw geometry carried inside mesh files: NamedDataBlock, vertices described by a vertex element
// list, and IndexData, indices of 8, 16 or 32 bits. Both read and write themselves through the
// engine's two-way stream, so one routine serves loading and saving.
//
// The stream type must offer isReading(), serializeU32(uint32_t&) and serializeBytes(void*, size)
// answering whether the value was read or written; when it also offers bytesLeft() in read mode,
// sizes are checked against it before anything is allocated, else against kMaxDataBytes.

#include <cstdint>
#include <cstring>
#include <memory>

namespace Kesto {

namespace GeometryDetail {

// Bytes per component of a vertex element type code (0 to 13); 0 for an unknown code.
uint32_t elementTypeSize(uint32_t type);

template <class Stream>
bool fitsInStream(Stream& stream, uint64_t bytes, uint64_t limit) {
    if constexpr (requires { stream.bytesLeft(); }) {
        if (stream.isReading()) return bytes <= static_cast<uint64_t>(stream.bytesLeft());
    }
    return bytes <= limit;
}

// The raw data array of a record: reading checks the size against the stream and allocates it
// first. False when the size is refused or the bytes could not be read or written.
template <class Stream>
bool serializeData(Stream& stream, std::unique_ptr<uint8_t[]>& data, uint64_t size, uint64_t limit) {
    if (stream.isReading()) {
        if (!fitsInStream(stream, size, limit)) return false;
        data.reset(size ? new uint8_t[size] : nullptr);
    }
    return size == 0 || stream.serializeBytes(data.get(), size);
}

} // namespace GeometryDetail

class NamedDataBlock {
public:
    static constexpr uint32_t kMaxElements = 12;
    // Without a way to know the stream's size, no block claims more than this.
    static constexpr uint64_t kMaxDataBytes = 256ull << 20;

    // Offset in the vertex, semantic, element type, component count; all zero ends a list.
    struct Element {
        uint8_t offset = 0;
        uint8_t semantic = 0;
        uint8_t type = 0;
        uint8_t count = 0;
        bool isEnd() const { return offset == 0 && semantic == 0 && type == 0 && count == 0; }
        bool operator==(const Element&) const = default;
    };

    NamedDataBlock() = default;
    ~NamedDataBlock() = default;
    NamedDataBlock(const NamedDataBlock& other) { *this = other; }
    NamedDataBlock& operator=(const NamedDataBlock& other);
    bool operator==(const NamedDataBlock& other) const;

    // Replaces the element list; false (and nothing changed) for more than 12 elements, an
    // all-zero element (the end marker) or an element of an unknown type or ending past 255 bytes.
    bool setElements(const Element* elements, uint32_t n);
    // Copies count vertices of the current stride.
    void setVertices(uint32_t count, const void* data);

    uint32_t getElementCount() const;
    const Element& getElement(uint32_t i) const { return m_elements[i]; }
    // End of the last element rounded up to 4 bytes (0 without elements).
    uint8_t getStride() const;
    uint32_t getVertexCount() const { return m_vertexCount; }
    const uint8_t* getData() const { return m_data.get(); }
    uint64_t getDataSize() const { return static_cast<uint64_t>(m_vertexCount) * getStride(); }

    // Reading refuses, before allocating, more than 12 elements, an all-zero or unknown-type element
    // and vertex data larger than the bytes left; a refused or short read leaves the block empty.
    template <class Stream>
    bool serialize(Stream& stream);

private:
    static bool validElements(const Element* elements, uint32_t n);
    void clear();

    Element m_elements[kMaxElements + 1];
    uint32_t m_vertexCount = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

class IndexData {
public:
    static constexpr uint64_t kMaxDataBytes = NamedDataBlock::kMaxDataBytes;
    static constexpr uint32_t kAllOnes = 0xffffffffu;

    IndexData() = default;
    ~IndexData() = default;
    IndexData(const IndexData& other) { *this = other; }
    IndexData& operator=(const IndexData& other);
    bool operator==(const IndexData& other) const;

    // Element type code of the indices: 1 = 8-bit, 3 = 16-bit, 5 = 32-bit. False for a code with
    // no size (above 13).
    bool setIndices(uint8_t type, uint32_t count, const void* data);

    uint8_t getType() const { return m_type; }
    uint32_t getCount() const { return m_count; }
    const uint8_t* getData() const { return m_data.get(); }
    uint64_t getDataSize() const {
        return static_cast<uint64_t>(m_count) * GeometryDetail::elementTypeSize(m_type);
    }
    // Index i widened; all ones for a type other than 1, 3 and 5 or an index past the end.
    uint32_t getIndex(uint32_t i) const;

    // Reading refuses, before allocating, a type code above 13 and index data larger than the
    // bytes left; a refused or short read leaves the record empty.
    template <class Stream>
    bool serialize(Stream& stream);

private:
    void clear();

    uint8_t m_type = 3;
    uint32_t m_count = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

template <class Stream>
bool NamedDataBlock::serialize(Stream& stream) {
    const bool reading = stream.isReading();
    uint32_t n = reading ? 0 : getElementCount();
    if (!stream.serializeU32(n)) {
        if (reading) clear();
        return false;
    }
    if (reading) {
        if (n > kMaxElements || !GeometryDetail::fitsInStream(stream, uint64_t(n) * sizeof(Element), kMaxDataBytes)) {
            clear();
            return false;
        }
        m_data.reset();
        m_vertexCount = 0;
    }
    bool ok = n == 0 || stream.serializeBytes(m_elements, n * sizeof(Element));
    m_elements[n] = Element();
    if (ok && reading) ok = validElements(m_elements, n);
    if (ok) ok = stream.serializeU32(m_vertexCount);
    if (!ok) {
        if (reading) clear();
        return false;
    }
    if (!GeometryDetail::serializeData(stream, m_data, getDataSize(), kMaxDataBytes)) {
        if (reading) clear();
        return false;
    }
    return true;
}

template <class Stream>
bool IndexData::serialize(Stream& stream) {
    const bool reading = stream.isReading();
    uint32_t type = m_type;
    uint32_t count = m_count;
    if (!stream.serializeU32(type) || !stream.serializeU32(count) ||
        (reading && GeometryDetail::elementTypeSize(type) == 0)) {
        if (reading) clear();
        return false;
    }
    if (reading) {
        m_type = static_cast<uint8_t>(type);
        m_count = count;
    }
    if (!GeometryDetail::serializeData(stream, m_data, getDataSize(), kMaxDataBytes)) {
        if (reading) clear();
        return false;
    }
    return true;
}

} // namespace Kesto
