#pragma once
// Local poses of a skeleton and the animation kernels that work on them. A pose is one transform
// per bone (rotation quaternion, translation, scale), optional float tracks, a header of content
// flags and one weight byte per bone and per float track. Every buffer is sized in groups of four
// bones. A PoseStack cuts one caller-owned block into equal poses used last-in first-out; nothing
// here allocates.

#include <cstddef>
#include <cstdint>

namespace Kesto::Brim {

// 48 bytes: rotation (x, y, z, w), translation (x, y, z, 1), scale (x, y, z, 1).
struct AnimTransform {
    float rotation[4] = {0, 0, 0, 1};
    float translation[4] = {0, 0, 0, 1};
    float scale[4] = {1, 1, 1, 1};
};
static_assert(sizeof(AnimTransform) == 48);

// What the kernels need of a skeleton (taken from a checked skeleton block).
struct PoseSkeleton {
    uint32_t boneCount = 0;
    uint32_t floatCount = 0;
    const uint8_t* floatFlags = nullptr; // one per float track, bit 0: clamp to [0, 1]; may be null
};

// Largest skeletons the kernels take (their scratch totals live on the stack).
inline constexpr uint32_t kMaxPoseBones = 1024;
inline constexpr uint32_t kMaxPoseFloats = 256;

enum PoseFlags : uint32_t {
    kPoseBoneWeights = 1,
    kPoseFloatWeights = 2,
    kPoseCarried = 4,
    kPoseTransforms = 8,
    kPoseFloats = 16,
};

// Byte sizes of the areas of one pose, in block order.
struct PoseLayout {
    uint32_t transformBytes = 0;
    uint32_t floatBytes = 0;
    uint32_t headerBytes = 16;
    uint32_t weightBytes = 0;
    uint32_t extraBytes = 0;
    uint32_t stride = 0;

    static PoseLayout of(uint32_t bones, uint32_t floats, uint32_t extraBytes);
};

struct Pose {
    AnimTransform* transforms = nullptr;
    uint8_t* boneWeights = nullptr;
    float* floats = nullptr;
    uint8_t* floatWeights = nullptr;
    uint32_t* header = nullptr;
    uint8_t* extra = nullptr;
};

class PoseStack {
public:
    // The block should be 16-byte aligned. A skeleton larger than the kernels take gives capacity 0.
    void init(void* memory, size_t size, const PoseSkeleton& skeleton, uint32_t extraBytes = 0);
    // Depth 0 is the top pose.
    Pose getPose(uint32_t depth) const;
    // Pushes k cleared poses; false and nothing written when they do not fit.
    [[nodiscard]] bool push(uint32_t k);
    void pop(uint32_t k) { m_count = k > m_count ? 0 : m_count - k; }

    uint32_t getCount() const { return m_count; }
    uint32_t getCapacity() const { return m_capacity; }
    const PoseLayout& getLayout() const { return m_layout; }
    const PoseSkeleton& getSkeleton() const { return m_skeleton; }

private:
    uint8_t* m_memory = nullptr;
    size_t m_size = 0;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    PoseLayout m_layout;
    PoseSkeleton m_skeleton;
};

enum BlendMode : uint32_t {
    kBlendNormalizeRotations = 1,
    kBlendNormalizeAll = 3,
    kBlendNormalizeFloats = 16,
};

// Merges the top k poses (weights[i] for the pose at depth i) into one pose on top. Does nothing
// when k is 0 or more than the poses on the stack.
void blendPoses(PoseStack& stack, uint32_t k, uint32_t mode, const float* weights);

// Model matrices (column by column) along a joint table of {child, parent info} pairs: parent info
// bit 14 the parent is the root, bit 15 scale compensation, bits 0-13 the parent. Writes the upper
// three rows of each child's matrix.
void localToModel(float* out, const AnimTransform* local, const AnimTransform& root, const uint16_t* joints,
                  uint32_t jointCount);

// Both work on count rounded up to a multiple of four.
void transformsToMatrices(float* out, const AnimTransform* in, uint32_t count);
void matricesToTransforms(AnimTransform* out, const float* in, uint32_t count);

} // namespace Kesto::Brim
