#pragma once
// A hashed byte buffer: the serialised JSON of a cell entity or a palette element (stored as it
// is), or a whole level state for undo (stored LZ4-compressed). The FNV-1a 64 hash of the stored
// bytes is the content key that tells identical contents apart.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EditorSnapshot {
public:
    static constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr uint64_t kFnvPrime = 0x100000001b3ull;

    static uint64_t fnv1a64(const void* bytes, size_t n);
    // Size of the scratch buffer a compression of n bytes uses: n + n/8, at least 100, and never
    // less than the compressor's worst case.
    static size_t compressScratchSize(size_t n);

    // Stores n bytes as they are (rawSize 0). Null bytes or n = 0 empty the snapshot (hash 0);
    // more than INT32_MAX bytes are refused with a log line and empty it too.
    void set(const void* bytes, size_t n);
    // Stores n bytes compressed; rawSize becomes n. Empty when the compressor yields nothing.
    void setCompressed(const void* bytes, size_t n);
    // The original bytes of a compressed snapshot; false (and out emptied) when the snapshot is
    // empty, not compressed, or its bytes do not decompress to rawSize bytes.
    bool decompress(std::string& out) const;
    // Empty: size 0, hash 0, rawSize 0; the buffer stays allocated.
    void clear();

    uint64_t getHash() const { return m_hash; }
    int32_t getSize() const { return m_size; }
    int32_t getRawSize() const { return m_rawSize; }
    bool isEmpty() const { return m_size == 0; }
    bool isCompressed() const { return m_size > 0 && m_rawSize > 0; }
    const char* getData() const { return m_data.data(); }
    size_t getCapacity() const { return m_data.capacity(); }

private:
    std::vector<char> m_data;
    uint64_t m_hash = 0;
    int32_t m_size = 0;
    int32_t m_rawSize = 0;
};
