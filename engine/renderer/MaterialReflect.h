#pragma once
// The material file: the description classes a material is built from, in the field order of
// their reflect operations. The file ("<material path>.bin") is their key-less binary form; text
// readers fill the same classes by key name.
//
// Binding slots (u16) hold the shader stage in their low byte and the binding index within the
// stage in their high byte.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/ShaderDesc.h"
#include "engine/reflection/Reflective.h"
#include "engine/renderer/GraphicStates.h"

namespace Kesto {
class ReadBin;
}

namespace Kesto::BrimCpu {

// Layout of one constant buffer: the members stored once per buffer and those stored once per
// drawn instance.
class BufferDescription : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    class Member : public Reflective {
        KESTO_REFLECTIVE_CLASS();

    public:
        uint32_t name = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t padding = 0;

        void reflect(ReflectiveFunctor& f);
        bool operator==(const Member& o) const {
            return name == o.name && offset == o.offset && size == o.size && padding == o.padding;
        }
        uint32_t end() const { return offset + size + padding; }
    };

    // offset + size + padding of the member with the largest offset (the first on a tie); 0 for none.
    static uint32_t listSize(const std::vector<Member>& members);
    uint32_t getCommonSize() const { return listSize(common); }
    uint32_t getPerInstanceSize() const { return listSize(perInstance); }
    // Same member counts, and every member of this one's lists found with equal fields in the
    // other's matching list (order ignored).
    bool equals(const BufferDescription& other) const;

    void reflect(ReflectiveFunctor& f);

    std::vector<Member> common;
    std::vector<Member> perInstance;
};

// The initial value of one member: "count" (0 or 1 a single value), "dtype" 0-4 and the value's
// 4-byte words (floats for dtypes 0-3, u32 for 4). Other dtypes have no value and no "data".
class BuffDataElt : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr uint32_t kInlineBytes = 64;

    // Bytes of the value for a dtype and count.
    static uint32_t valueSize(int32_t dtype, uint32_t count);

    // Sizes the value for the current dtype and count, zero-filled.
    void resizeValue();
    uint32_t byteSize() const { return m_size; }
    bool isOnHeap() const { return m_size > kInlineBytes; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(words()); }
    uint32_t* words() { return isOnHeap() ? m_heap.data() : m_inline; }
    const uint32_t* words() const { return isOnHeap() ? m_heap.data() : m_inline; }
    uint32_t wordCount() const { return m_size / 4; }

    // Reading sizes and zeroes the value after "dtype"; "data" fills at most size/4 words, the
    // rest of a longer list is read and dropped.
    void reflect(ReflectiveFunctor& f);

    uint32_t count = 0;
    int32_t dtype = 0;

private:
    uint32_t m_size = 0;
    uint32_t m_inline[kInlineBytes / 4] = {};
    std::vector<uint32_t> m_heap;
};

// One compiled pass of a material.
class PassVariantReflect : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Reading fills the program's binding tables from the slot lists. A slot outside the tables
    // or parallel lists of unequal length bind nothing and leave the reason in fault.
    void reflect(ReflectiveFunctor& f);

    ShaderProgramDescription program;
    GraphicStates states;
    int32_t priority = 0;
    int32_t instanceBufferCount = 0;
    int32_t materialBufferCount = 0;
    std::vector<uint16_t> bufferSlots;
    std::vector<uint32_t> bufferNames;
    std::vector<uint32_t> bufferVarNames;
    std::vector<uint16_t> rwBufferSlots;
    std::vector<uint32_t> rwBufferNames;
    std::vector<uint32_t> rwBufferVarNames;
    int32_t materialTextureCount = 0;
    std::vector<uint16_t> textureSlots;
    std::vector<uint32_t> textureNames;
    std::vector<uint32_t> textureVarNames;
    std::vector<uint32_t> samplerVarNames;

    // Set by reading: the "shaders" count of the file (elements past the third are read and
    // dropped) and the first fault of the pass's binding lists (empty when none).
    uint32_t shaderCount = 0;
    std::string fault;
};

class MaterialVariantReflect : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    std::vector<uint32_t> passNames;
    std::vector<int32_t> passVariants;
};

class MaterialReflect : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kVersion = 5;
    // The material layout number plus the shader-description version.
    static int32_t getExpectedBinaryVersion();
    static const NamedIndex& getVersionTag();
    static const NamedIndex& getBinaryVersionTag();

    // A "binaryVersion" read that is neither the expected one nor -1 ends the reading.
    void reflect(ReflectiveFunctor& f);

    int32_t version = -1;
    int32_t binaryVersion = -1;
    std::vector<uint32_t> dynamicFlags;
    std::vector<uint32_t> bufferDescriptorNames;
    std::vector<BufferDescription> bufferDescriptors;
    std::vector<std::vector<BuffDataElt>> bufferData;
    std::vector<uint32_t> textureNames;
    std::vector<std::string> texturePaths;
    std::vector<PassVariantReflect> passVariants;
    std::vector<MaterialVariantReflect> materialVariants;
};

// The stage and index a slot binds.
inline uint32_t slotStage(uint16_t slot) { return slot & 0xFFu; }
inline uint32_t slotIndex(uint16_t slot) { return slot >> 8; }
inline uint16_t makeSlot(uint32_t stage, uint32_t index) { return static_cast<uint16_t>((index << 8) | (stage & 0xFFu)); }

// Reads the file through the file resource manager into description with reader (the class set
// given, or the default one). False when the file could not be obtained or its data end before a
// field or a count (the reason then in error when given).
bool readMaterialReflect(ReadBin& reader, const char* path, MaterialReflect& description, const ClassesSet* set,
                         std::string* error = nullptr);
// The same over bytes in memory.
bool readMaterialReflect(ReadBin& reader, const void* data, size_t size, MaterialReflect& description,
                         std::string* error = nullptr);

} // namespace Kesto::BrimCpu
