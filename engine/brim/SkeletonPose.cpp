/*
 * Owns a pose's matrix array, where sizing, copying and release all go through setBoneCount.
 */
#include "engine/brim/SkeletonPose.h"

#include "engine/core/memory/Memory.h"

namespace Kesto::Brim {

namespace {
constexpr float kIdentity[SkeletonPose::kMatrixFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

SkeletonPose::~SkeletonPose() { setBoneCount(0); }

const NamedIndex& SkeletonPose::getVersionTag() {
    static const NamedIndex tag{1, "Kesto::Brim::SkeletonPose"};
    return tag;
}

void SkeletonPose::setBoneCount(uint32_t n) {
    if (n == m_boneCount) return;
    memFreeChecked(m_matrices, __FILE__, __LINE__);
    m_matrices = nullptr;
    // Set before allocating because getCapacity derives from it: 5 bones give 8 matrices, 512
    // bytes.
    m_boneCount = n;
    if (n == 0) return;
    m_matrices = static_cast<float*>(memAlignedAlloc(uint64_t(getCapacity()) * kMatrixBytes, 16, __FILE__, __LINE__));
    if (!m_matrices) {
        m_boneCount = 0;
        return;
    }
    for (uint32_t i = 0; i < getCapacity(); ++i) std::memcpy(getMatrix(i), kIdentity, kMatrixBytes);
}

SkeletonPose& SkeletonPose::operator=(const SkeletonPose& other) {
    if (this == &other) return *this;
    setBoneCount(other.m_boneCount);
    // After a failed allocation the count is 0 and nothing is copied. Only the bones' own matrices
    // are copied; the padding up to the capacity keeps what it held.
    if (m_boneCount) std::memcpy(m_matrices, other.m_matrices, size_t(m_boneCount) * kMatrixBytes);
    return *this;
}

} // namespace Kesto::Brim
