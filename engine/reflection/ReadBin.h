#pragma once
// Fills reflective objects from the key-less little-endian binary form: the field values in
// reflect order, counts as u32, polymorphic objects preceded by the u32 hash of their class.
//
// The reader never trusts the data: a count or a string length beyond the bytes left, or a class
// hash that the class set does not know, stops the reading with an error (failed() answers true)
// and every later visit reads nothing.

#include "engine/reflection/Reflective.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kesto {

class ReadBin : public ReflectiveFunctor {
public:
    ReadBin();

    void setClassesSet(const ClassesSet* set) { m_set = set ? set : ClassesSet::getDefault(); }
    // The bytes to read (owned by the caller for the duration of the read); clears the failure.
    void setSource(const void* data, size_t size);
    void clearSource() { setSource(nullptr, 0); }
    bool failed() const { return m_failed; }
    const std::string& getErrorText() const { return m_errorText; }
    size_t bytesLeft() const { return m_size - m_position; }

    // The entries with the extra argument stay visible next to the overrides.
    using ReflectiveFunctor::beginObject;
    using ReflectiveFunctor::beginVector;
    using ReflectiveFunctor::endObject;
    KESTO_FUNCTOR_SCALAR_OVERRIDES;
    int32_t beginVector(int32_t count, const char* key, const FieldAttributes* attrs) override;
    bool beginObject(const Reflective::ClassDesc* desc, const char* key, const FieldAttributes* attrs) override;
    Reflective* reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                               const FieldAttributes* attrs) override;

private:
    // Copies up to size bytes (fewer when the data ends: the rest of the field keeps its bytes).
    void read(void* destination, size_t size);
    void fail(const std::string& message);

    const ClassesSet* m_set = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
    bool m_failed = false;
    std::string m_errorText;
};

} // namespace Kesto
