#pragma once
// The two-way stream: one routine both writes a byte-level format to a File and reads it back
// from a loaded File. Each format begins with a version tag; values follow byte for byte.

#include "engine/files/File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {

// A version tag {version, class name}, built once per streamed class.
struct NamedIndex {
    uint32_t version;
    const char* name;
};

class SerializeStream {
public:
    SerializeStream() = default;
    ~SerializeStream() { close(); }
    SerializeStream(const SerializeStream&) = delete;
    SerializeStream& operator=(const SerializeStream&) = delete;

    void initWrite(File* file);
    void initRead(File* file, uint32_t startOffset = 0);
    void close();
    bool isReading() const { return m_reading; }
    // Reading: the bytes left after the cursor (0 without a file). Writing: no bound (all ones).
    uint64_t bytesLeft() const;

    // Write mode writes the version and answers true; read mode answers whether the 4 bytes read
    // equal the tag's version.
    bool serializeVersion(const NamedIndex& tag);
    bool serializeU32(uint32_t& value) { return serializeBytes(&value, 4); }
    bool serializeI32(int32_t& value) { return serializeBytes(&value, 4); }
    bool serializeF32(float& value) { return serializeBytes(&value, 4); }
    bool serializeU8(uint8_t& value) { return serializeBytes(&value, 1); }
    // Reads or writes all n bytes; false (a short read or write included) otherwise.
    bool serializeBytes(void* buffer, uint32_t n);
    bool serializeU32Array(uint32_t* values, uint32_t n) { return serializeBytes(values, n * 4); }
    bool serializeString(std::string& text);

private:
    bool m_reading = false;
    File* m_file = nullptr;
    std::unique_ptr<FileReader> m_reader;
};

} // namespace Kesto
