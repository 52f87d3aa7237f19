/*
 * Fills reflected fields from a byte buffer in the order they are visited; names and attributes
 * are ignored, so the visiting order alone decides which bytes a field gets. Numbers are copied in
 * the machine's own byte order. The first failure is sticky: later reads consume nothing and leave
 * their targets as they were.
 */
#include "engine/reflection/ReadBin.h"

#include "engine/core/log/Log.h"

#include <cstring>

namespace Kesto {

ReadBin::ReadBin() : ReflectiveFunctor(true), m_set(ClassesSet::getDefault()) {}

void ReadBin::setSource(const void* data, size_t size) {
    // The buffer is borrowed, not copied, so it must outlive the reading.
    m_data = static_cast<const uint8_t*>(data);
    m_size = data ? size : 0;
    m_position = 0;
    m_failed = false;
    m_errorText.clear();
}

void ReadBin::fail(const std::string& message) {
    // Keeps the first message, since later errors would only follow from it.
    if (m_failed) return;
    m_failed = true;
    m_errorText = message + " at byte " + std::to_string(m_position) + ".";
    logMessage("ReadBin: %s", m_errorText.c_str());
}

void ReadBin::read(void* destination, size_t size) {
    if (m_failed) return;
    // A short read still copies what is left: with 2 bytes left of 4, two are overwritten, the
    // position moves to the end, and then the read fails.
    const size_t n = size < bytesLeft() ? size : bytesLeft();
    if (n) std::memcpy(destination, m_data + m_position, n);
    m_position += n;
    if (n < size) fail("Unexpected end of data");
}

void ReadBin::reflect(bool* v, const char*, const FieldAttributes*) {
    // Seeded from the current value so that a failed read leaves it unchanged.
    uint8_t byte = *v ? 1 : 0;
    read(&byte, 1);
    *v = byte != 0;
}

void ReadBin::reflect(uint64_t* v, const char*, const FieldAttributes*) { read(v, 8); }
void ReadBin::reflect(int64_t* v, const char*, const FieldAttributes*) { read(v, 8); }
void ReadBin::reflect(uint32_t* v, const char*, const FieldAttributes*) { read(v, 4); }
void ReadBin::reflect(int32_t* v, const char*, const FieldAttributes*) { read(v, 4); }
void ReadBin::reflect(uint16_t* v, const char*, const FieldAttributes*) { read(v, 2); }
void ReadBin::reflect(int16_t* v, const char*, const FieldAttributes*) { read(v, 2); }
void ReadBin::reflect(uint8_t* v, const char*, const FieldAttributes*) { read(v, 1); }
void ReadBin::reflect(int8_t* v, const char*, const FieldAttributes*) { read(v, 1); }
void ReadBin::reflect(float* v, const char*, const FieldAttributes*) { read(v, 4); }

void ReadBin::reflect(std::string* v, const char*, const FieldAttributes*) {
    uint32_t length = 0;
    read(&length, 4);
    if (m_failed) return;
    // Checked before assigning, so a corrupt length causes no huge allocation.
    if (length > bytesLeft()) {
        fail("String of " + std::to_string(length) + " bytes runs past the end");
        return;
    }
    v->assign(reinterpret_cast<const char*>(m_data + m_position), length);
    m_position += length;
}

int32_t ReadBin::beginVector(int32_t count, const char*, const FieldAttributes*) {
    uint32_t n = static_cast<uint32_t>(count);
    reflect(&n, "VectorSize", nullptr);
    if (m_failed) return -1;
    // Every element takes at least one byte.
    if (n > bytesLeft() || n > 0x7fffffffu) {
        fail("Count " + std::to_string(n) + " exceeds the bytes left");
        return -1;
    }
    return static_cast<int32_t>(n);
}

// Objects have no header in the data; nothing is consumed here.
bool ReadBin::beginObject(const Reflective::ClassDesc*, const char*, const FieldAttributes*) { return !m_failed; }

Reflective* ReadBin::reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char*,
                                    const FieldAttributes*) {
    uint32_t hash = 0;
    // Data ending exactly here yields null without an error, unlike other fields.
    if (m_failed || bytesLeft() == 0) return nullptr;
    read(&hash, 4);
    // The hash is consumed even when an object already exists, which keeps the following fields
    // aligned.
    if (object || hash == 0 || m_failed) return nullptr;
    std::string error;
    Reflective* created = createReflective(m_set, hash, desc, &error);
    if (!created) fail(error);
    return created;
}

} // namespace Kesto
