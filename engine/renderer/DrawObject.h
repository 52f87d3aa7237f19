#pragma once
// One drawable thing of the draw database: a draw resource, the material variants enabled on it,
// a number of instances and their per-instance constant data, written by parameter name.
//
// Constant data: a header of one u32 per entry of the resource's constant-buffer list (rounded up
// to 16 bytes: the offset of block 0, of block 1, then the end of the data), block 0 (instance
// count x the resource's instance block size) and block 1 (instance count x its shared block size).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kesto::BrimCpu {

class DrawResource;

// Kind in bits 0-7 (0 none, 1 block 0, 2 block 1), table position in bits 8-15, byte offset in
// bits 16-31; 0 = no such parameter.
using ParameterHandle = uint32_t;

// FNV-1a 64 of bytes (object-type hashes, per-instance map keys).
inline uint64_t fnv1a64(const uint8_t* bytes, size_t n) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// 1 for buffer index 0, 2 for buffer index 1, 0 otherwise.
inline uint32_t bufferBlockOf(uint32_t bufferIndex) { return bufferIndex < 2 ? bufferIndex + 1 : 0; }

class DrawObject {
public:
    static constexpr uint32_t kMaxVariants = 16;
    static constexpr uint32_t kCountMask = 0x3FFFFFFFu;

    // The first four fields: what the draw database groups objects by.
    struct ObjectType {
        DrawResource* resource = nullptr;
        uint64_t passMask = 0;
        uint64_t variantMask = 0;
        uint32_t variantCount = 0;

        // FNV-1a 64 over the resource's name hash and the variant mask (12 bytes, little-endian).
        uint64_t typeHash() const;
        // The enabled names, lowest registry index first, after skipping the first skip of them.
        uint32_t enabledVariantNames(uint32_t* out, uint32_t max, uint32_t skip) const;
    };

    explicit DrawObject(DrawResource* resource);
    ~DrawObject();
    DrawObject(const DrawObject&) = delete;
    DrawObject& operator=(const DrawObject&) = delete;

    uint64_t getTypeHash() const { return type.typeHash(); }
    // Up to 16 variants; a name the full registry cannot index is not enabled (logged).
    void enableMaterialVariant(uint32_t nameHash);
    uint32_t getEnabledVariantNames(uint32_t* out, uint32_t max, uint32_t skip) const {
        return type.enabledVariantNames(out, max, skip);
    }

    // A new count reallocates the data (values lost, every byte 0) and sets every box to the
    // resource's box.
    void setInstanceCount(uint32_t n);
    uint32_t getInstanceCount() const { return instanceWord & kCountMask; }
    ParameterHandle findParameter(uint32_t nameHash) const;
    // False, writing nothing, for handle 0, no data, an instance past the count, or a length
    // running past the instance's copy of the block.
    bool setParameter(ParameterHandle handle, uint32_t instance, const void* source, uint32_t length);
    // The boxes of the instances from their "WorldMatrix" (left alone without one).
    void updateInstanceBounds(uint32_t first, uint32_t count);
    const float* getInstanceBounds(uint32_t i) const { return m_bounds.get() + 6 * size_t(i); }

    const uint8_t* getConstantData() const { return m_data; }
    uint32_t getHeaderSize() const { return m_headerSize; }
    uint32_t getDataSize() const { return m_dataSize; }
    // Start of a block (0 or 1) in the constant data.
    uint32_t getBlockStart(uint32_t block) const;
    uint32_t getBlockStride(uint32_t block) const;

    ObjectType type;
    uint32_t instanceWord = 0;

private:
    void freeData();

    uint8_t* m_data = nullptr;
    uint32_t m_headerSize = 0;
    uint32_t m_dataSize = 0;
    std::unique_ptr<float[]> m_bounds;
};

} // namespace Kesto::BrimCpu
