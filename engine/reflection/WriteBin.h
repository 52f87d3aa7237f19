#pragma once
// Writes reflective objects in the key-less little-endian binary form that ReadBin reads: the
// field values in reflect order, counts as u32, strings as a u32 length and their bytes, and
// polymorphic objects preceded by the u32 hash of their class name (0 for none).

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class WriteBin : public ReflectiveFunctor {
public:
    WriteBin() : ReflectiveFunctor(false) {}

    const std::vector<uint8_t>& getBytes() const { return m_bytes; }

    using ReflectiveFunctor::beginObject;
    using ReflectiveFunctor::beginVector;
    using ReflectiveFunctor::endObject;
    KESTO_FUNCTOR_SCALAR_OVERRIDES;
    int32_t beginVector(int32_t count, const char* key, const FieldAttributes* attrs) override;
    bool beginObject(const Reflective::ClassDesc* desc, const char* key, const FieldAttributes* attrs) override;
    Reflective* reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                               const FieldAttributes* attrs) override;

private:
    void write(const void* source, size_t size);

    std::vector<uint8_t> m_bytes;
};

} // namespace Kesto
