#pragma once
// A skeleton pose: one 4x4 float matrix per bone (64 bytes each, column by column, translation in
// elements 12-14), identity by default. Matrices are allocated 16-byte aligned, in groups of four
// bones. Read and written through the engine's two-way stream: a u32 version (1), the bone count,
// then the matrices.

#include <cstdint>
#include <cstring>

#include "engine/files/SerializeStream.h"

namespace Kesto::Brim {

class SkeletonPose {
public:
    static constexpr uint32_t kMatrixFloats = 16;
    static constexpr uint32_t kMatrixBytes = 64;

    SkeletonPose() = default;
    ~SkeletonPose();
    SkeletonPose(const SkeletonPose& other) { *this = other; }
    SkeletonPose& operator=(const SkeletonPose& other);

    // A different count frees the matrices and allocates n identity matrices (0 frees them).
    void setBoneCount(uint32_t n);
    uint32_t getBoneCount() const { return m_boneCount; }
    // Matrices allocated: the bone count rounded up to a multiple of four.
    uint32_t getCapacity() const { return (m_boneCount + 3u) & ~3u; }
    float* getMatrices() { return m_matrices; }
    const float* getMatrices() const { return m_matrices; }
    float* getMatrix(uint32_t bone) { return m_matrices + kMatrixFloats * bone; }

    static const NamedIndex& getVersionTag();

    // Reading refuses, before allocating, a count whose matrices are longer than the bytes left
    // (and more than maxBones bones).
    template <class Stream>
    bool serialize(Stream& stream, uint32_t maxBones = 0xFFFFFFu);

private:
    uint32_t m_boneCount = 0;
    float* m_matrices = nullptr;
};

template <class Stream>
bool SkeletonPose::serialize(Stream& stream, uint32_t maxBones) {
    if (!stream.serializeVersion(getVersionTag())) return false;
    uint32_t count = m_boneCount;
    if (!stream.serializeU32(count)) return false;
    if (stream.isReading()) {
        if (count > maxBones || uint64_t(count) * kMatrixBytes > stream.bytesLeft()) return false;
        setBoneCount(count);
    }
    return count == 0 || stream.serializeBytes(m_matrices, count * kMatrixBytes);
}

} // namespace Kesto::Brim
