/*
 * Flattens reflected values into one growing byte buffer, m_bytes. Each scalar overload passes a
 * fixed byte count to write(), which copies the value as it lies in host memory, so the order of
 * calls is the layout. Keys and attributes are ignored, leaving the reader to visit the same
 * fields in the same order.
 */
#include "engine/reflection/WriteBin.h"

namespace Kesto {

void WriteBin::write(const void* source, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void WriteBin::reflect(bool* v, const char*, const FieldAttributes*) {
    const uint8_t byte = *v ? 1 : 0;
    write(&byte, 1);
}

void WriteBin::reflect(uint64_t* v, const char*, const FieldAttributes*) { write(v, 8); }
void WriteBin::reflect(int64_t* v, const char*, const FieldAttributes*) { write(v, 8); }
void WriteBin::reflect(uint32_t* v, const char*, const FieldAttributes*) { write(v, 4); }
void WriteBin::reflect(int32_t* v, const char*, const FieldAttributes*) { write(v, 4); }
void WriteBin::reflect(uint16_t* v, const char*, const FieldAttributes*) { write(v, 2); }
void WriteBin::reflect(int16_t* v, const char*, const FieldAttributes*) { write(v, 2); }
void WriteBin::reflect(uint8_t* v, const char*, const FieldAttributes*) { write(v, 1); }
void WriteBin::reflect(int8_t* v, const char*, const FieldAttributes*) { write(v, 1); }
void WriteBin::reflect(float* v, const char*, const FieldAttributes*) { write(v, 4); }

// The u32 length goes first and no terminator follows: "ab" becomes 02 00 00 00 61 62 on a
// little-endian host, and an empty string is four zero bytes.
void WriteBin::reflect(std::string* v, const char*, const FieldAttributes*) {
    const uint32_t length = static_cast<uint32_t>(v->size());
    write(&length, 4);
    write(v->data(), v->size());
}

int32_t WriteBin::beginVector(int32_t count, const char*, const FieldAttributes*) {
    uint32_t n = static_cast<uint32_t>(count);
    write(&n, 4);
    return count;
}

bool WriteBin::beginObject(const Reflective::ClassDesc*, const char*, const FieldAttributes*) { return true; }

Reflective* WriteBin::reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char*,
                                     const FieldAttributes*) {
    // Zero stands for no object, and a missing desc gives the same marker as a null object.
    const uint32_t hash = object && desc ? desc->hashedName : 0u;
    write(&hash, 4);
    return object;
}

} // namespace Kesto
