/*
 * Holds vertex and index arrays as raw bytes whose size is derived, not stored. For vertices it is
 * the vertex count times the stride computed from the element list, for indices the count times
 * the size of the type code. Setters therefore update those fields before they ask for the size
 * and allocate. setElements has to precede setVertices, because it drops the vertices held so far.
 */
#include "engine/core/geometry/GeometryBlocks.h"

namespace Kesto {

namespace GeometryDetail {

uint32_t elementTypeSize(uint32_t type) {
    // Signed and unsigned 8, 16, 32-bit integers, 16 and 32-bit floats, normalised 8 and 16-bit
    // integers, and the two packed 4-byte codes.
    static constexpr uint8_t kSizes[14] = {1, 1, 2, 2, 4, 4, 2, 4, 1, 1, 2, 2, 4, 4};
    // 0 doubles as the mark of an unknown code, which setElements and setIndices refuse.
    return type < 14 ? kSizes[type] : 0;
}

} // namespace GeometryDetail

namespace {

// End of the last element in list order, before rounding.
uint32_t elementsEnd(const NamedDataBlock::Element* elements, uint32_t n) {
    if (n == 0) return 0;
    const NamedDataBlock::Element& last = elements[n - 1];
    // An element at offset 12 with two components of type 7 ends at 12 + 2 * 4 = 20.
    return last.offset + last.count * GeometryDetail::elementTypeSize(last.type);
}

// A new array holding size bytes of src (none for an empty or missing source).
std::unique_ptr<uint8_t[]> cloneBytes(const uint8_t* src, uint64_t size) {
    std::unique_ptr<uint8_t[]> copy(src && size ? new uint8_t[size] : nullptr);
    if (copy) std::memcpy(copy.get(), src, size);
    return copy;
}

bool sameBytes(const uint8_t* a, const uint8_t* b, uint64_t size) {
    if (size == 0) return true;
    // A missing array equals only another missing one.
    if (!a || !b) return a == b;
    return std::memcmp(a, b, size) == 0;
}

} // namespace

NamedDataBlock& NamedDataBlock::operator=(const NamedDataBlock& other) {
    if (this == &other) return *this;
    std::memcpy(m_elements, other.m_elements, sizeof(m_elements));
    m_vertexCount = other.m_vertexCount;
    m_data = cloneBytes(other.m_data.get(), other.getDataSize());
    return *this;
}

bool NamedDataBlock::operator==(const NamedDataBlock& other) const {
    const uint32_t n = getElementCount();
    if (n != other.getElementCount() || m_vertexCount != other.m_vertexCount) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!(m_elements[i] == other.m_elements[i])) return false;
    // Stride and vertex count match by now, so one size is right for both arrays.
    return sameBytes(m_data.get(), other.m_data.get(), getDataSize());
}

// The end is rounded up to 4 before the byte limit applies: 252 passes, while 253 becomes 256 and
// is refused.
bool NamedDataBlock::validElements(const Element* elements, uint32_t n) {
    if (n > kMaxElements) return false;
    // An all-zero element is the list's end marker: inside the list it would cut it short.
    for (uint32_t i = 0; i < n; ++i)
        if (GeometryDetail::elementTypeSize(elements[i].type) == 0 || elements[i].isEnd()) return false;
    // The stride is kept in one byte.
    return ((elementsEnd(elements, n) + 3u) & ~3u) <= 255u;
}

bool NamedDataBlock::setElements(const Element* elements, uint32_t n) {
    if (!validElements(elements, n)) return false;
    for (uint32_t i = 0; i < n; ++i) m_elements[i] = elements[i];
    // The array has one slot beyond kMaxElements, so the end marker fits even after 12 elements.
    m_elements[n] = Element();
    m_vertexCount = 0;
    m_data.reset();
    return true;
}

void NamedDataBlock::setVertices(uint32_t count, const void* data) {
    m_vertexCount = count;
    const uint64_t size = getDataSize();
    // The new bytes start zeroed, and they stay so when data is null.
    m_data.reset(size ? new uint8_t[size]() : nullptr);
    if (m_data && data) std::memcpy(m_data.get(), data, size);
}

// Nothing stores the count; it is the position of the first end marker, at most 12.
uint32_t NamedDataBlock::getElementCount() const {
    uint32_t n = 0;
    while (n < kMaxElements && !m_elements[n].isEnd()) ++n;
    return n;
}

uint8_t NamedDataBlock::getStride() const {
    return static_cast<uint8_t>((elementsEnd(m_elements, getElementCount()) + 3u) & ~3u);
}

void NamedDataBlock::clear() {
    for (Element& e : m_elements) e = Element();
    m_vertexCount = 0;
    m_data.reset();
}

IndexData& IndexData::operator=(const IndexData& other) {
    if (this == &other) return *this;
    m_type = other.m_type;
    m_count = other.m_count;
    m_data = cloneBytes(other.m_data.get(), other.getDataSize());
    return *this;
}

bool IndexData::operator==(const IndexData& other) const {
    if (m_type != other.m_type || m_count != other.m_count) return false;
    return sameBytes(m_data.get(), other.m_data.get(), getDataSize());
}

bool IndexData::setIndices(uint8_t type, uint32_t count, const void* data) {
    // Any code with a size is accepted here, but getIndex reads back only 1, 3 and 5.
    if (GeometryDetail::elementTypeSize(type) == 0) return false;
    m_type = type;
    m_count = count;
    const uint64_t size = getDataSize();
    m_data.reset(size ? new uint8_t[size]() : nullptr);
    if (m_data && data) std::memcpy(m_data.get(), data, size);
    return true;
}

uint32_t IndexData::getIndex(uint32_t i) const {
    if (i >= m_count || !m_data) return kAllOnes;
    const uint8_t* p = m_data.get();
    switch (m_type) {
    case 1: return p[i];
    case 3: {
        uint16_t v;
        // memcpy reads the bytes as a wider integer without breaking the aliasing rules.
        std::memcpy(&v, p + 2 * static_cast<size_t>(i), 2);
        return v;
    }
    case 5: {
        uint32_t v;
        std::memcpy(&v, p + 4 * static_cast<size_t>(i), 4);
        return v;
    }
    default: return kAllOnes;
    }
}

void IndexData::clear() {
    m_type = 3;
    m_count = 0;
    m_data.reset();
}

} // namespace Kesto
