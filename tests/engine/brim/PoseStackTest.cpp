// The pose stack and its kernels: pose layouts, push and pop, weighted blending with weight bytes,
// conversions between transforms and matrices, and local-to-model along a joint table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/brim/PoseStack.h"

using namespace Kesto::Brim;

namespace {

// Checks the pose stack by pushing poses into memory the test owns, blending the top ones and
// reading the result back at depth 0, where the latest push sits. The blend tests share one small
// stack type that holds the backing memory, the float flags and the stack itself, so it has to
// outlive any pose taken from it. Blending consumes the given number of poses and leaves a single
// one in their place, with the poses below untouched. The kernel tests at the end need no stack:
// they run on plain arrays of transforms, matrices and joint pairs.
struct LayoutCase {
    uint32_t bones, floats, transformBytes, floatBytes, weightBytes, stride;
};

class PoseLayoutSizes : public testing::TestWithParam<LayoutCase> {};

// The transform area grows in groups of four 48-byte transforms and a full group still gets
// another: 1 bone takes 192 bytes, but 4 bones take 384, room for eight. The weight bytes step the
// same way at 16: 5 bones and 3 floats stay at 16 bytes, while 13 and 3, exactly 16 tracks, take
// 32. The stride is the sum of the areas, for example 768 + 16 + 16 + 32 = 832.
TEST_P(PoseLayoutSizes, AreasAndStride) {
    const LayoutCase& c = GetParam();
    const PoseLayout l = PoseLayout::of(c.bones, c.floats, 0);
    EXPECT_EQ(l.transformBytes, c.transformBytes);
    EXPECT_EQ(l.floatBytes, c.floatBytes);
    EXPECT_EQ(l.headerBytes, 16u);
    EXPECT_EQ(l.weightBytes, c.weightBytes);
    EXPECT_EQ(l.stride, c.stride);
}

INSTANTIATE_TEST_SUITE_P(PoseStack, PoseLayoutSizes,
                         testing::Values(LayoutCase{1, 0, 192, 16, 16, 240}, LayoutCase{4, 0, 384, 16, 16, 432},
                                         LayoutCase{5, 0, 384, 16, 16, 432}, LayoutCase{13, 0, 768, 16, 16, 816},
                                         LayoutCase{1, 3, 192, 16, 16, 240}, LayoutCase{4, 3, 384, 16, 16, 432},
                                         LayoutCase{5, 3, 384, 16, 16, 432}, LayoutCase{13, 3, 768, 16, 32, 832}),
                         [](const testing::TestParamInfo<LayoutCase>& i) {
                             return "Bones" + std::to_string(i.param.bones) + "Floats" + std::to_string(i.param.floats);
                         });

// A stack of poses for four bones and three float tracks (the first and last clamped).
struct Stack {
    // The skeleton keeps a pointer to this object's own flags array, so a copy of a Stack would
    // still point at the flags of the original. The memory is sized to a whole number of strides,
    // which makes the capacity equal to the poses asked for.
    explicit Stack(uint32_t poses = 8, uint32_t bones = 4) {
        skeleton.boneCount = bones;
        skeleton.floatCount = 3;
        skeleton.floatFlags = flags;
        memory.assign(PoseLayout::of(bones, 3, 0).stride * poses / 16, {});
        stack.init(memory.data(), memory.size() * 16, skeleton);
    }
    // Pushes a pose whose bones all have this transform, floats and weight byte (-1: no bytes).
    Pose push(const AnimTransform& t, float value = 0.0f, int byte = -1) {
        EXPECT_TRUE(stack.push(1));
        Pose p = stack.getPose(0);
        for (uint32_t i = 0; i < skeleton.boneCount; ++i) p.transforms[i] = t;
        for (uint32_t i = 0; i < 3; ++i) p.floats[i] = value;
        *p.header = kPoseTransforms | kPoseFloats;
        if (byte >= 0) {
            std::memset(p.boneWeights, byte, skeleton.boneCount);
            *p.header |= kPoseBoneWeights;
        }
        return p;
    }
    // The vector is made of 16-byte aligned chunks so that the block handed to the stack starts on
    // a 16-byte boundary, which a vector of plain bytes would not promise.
    struct alignas(16) Chunk {
        uint8_t b[16];
    };
    uint8_t flags[3] = {1, 0, 1};
    PoseSkeleton skeleton;
    std::vector<Chunk> memory;
    PoseStack stack;
};

AnimTransform rotated(float x, float y, float z, float w) {
    AnimTransform t;
    t.rotation[0] = x;
    t.rotation[1] = y;
    t.rotation[2] = z;
    t.rotation[3] = w;
    return t;
}

AnimTransform moved(float x) {
    AnimTransform t;
    t.translation[0] = x;
    return t;
}

TEST(PoseStack, PushClearsAndTheFirstPoseStartsTheBlock) {
    Stack s;
    // The fill comes after the stack is set up and before the push, so the zeros found below must
    // come from the push. The byte right after the stride still holds the fill, which shows that
    // clearing stops at the end of the pose.
    std::memset(s.memory.data(), 0xAB, s.memory.size() * 16);
    ASSERT_TRUE(s.stack.push(1));
    const Pose p = s.stack.getPose(0);
    EXPECT_EQ(static_cast<void*>(p.transforms), static_cast<void*>(s.memory.data()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.memory.data());
    const uint32_t stride = s.stack.getLayout().stride;
    for (uint32_t i = 0; i < stride; ++i) ASSERT_EQ(bytes[i], 0u) << i;
    EXPECT_EQ(bytes[stride], 0xABu);
}

TEST(PoseStack, APushBeyondTheCapacityIsRefusedAndWritesNothing) {
    Stack s(2);
    ASSERT_EQ(s.stack.getCapacity(), 2u);
    ASSERT_TRUE(s.stack.push(1));
    std::memset(s.memory.data(), 0xAB, s.memory.size() * 16);
    // One pose is in use and the capacity is two, so asking for two more must fail as a whole and
    // not take the one free place. The byte checked below is the first of that free place, and the
    // single push after it succeeds because the refusal left the count at one.
    EXPECT_FALSE(s.stack.push(2));
    EXPECT_EQ(s.stack.getCount(), 1u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.memory.data())[s.stack.getLayout().stride], 0xABu);
    EXPECT_TRUE(s.stack.push(1));
    EXPECT_FALSE(s.stack.push(1));
}

TEST(PoseStack, OppositeRotationsBlendToTheFirstNotToZero) {
    Stack s;
    const float h = std::sqrt(0.5f);
    // A plain weighted sum of these two would be zero in all four components and could not be
    // normalised. The expected signs are those of the pose on top, so it is the pose below that
    // gets flipped before adding.
    s.push(rotated(-h, 0, 0, -h)); // below: the negated rotation
    s.push(rotated(h, 0, 0, h));
    const float w[2] = {0.5f, 0.5f};
    blendPoses(s.stack, 2, kBlendNormalizeAll, w);
    const Pose p = s.stack.getPose(0);
    EXPECT_NEAR(p.transforms[0].rotation[0], h, 1e-6f);
    EXPECT_NEAR(p.transforms[0].rotation[3], h, 1e-6f);
}

TEST(PoseStack, ABoneOutOfEveryPoseBecomesTheIdentityWithByteZero) {
    Stack s;
    AnimTransform t = rotated(0, 1, 0, 0);
    t.translation[0] = 5;
    t.scale[1] = 3;
    s.push(t, 0.0f, 0);
    s.push(t, 0.0f, 0);
    const float w[2] = {1.0f, 1.0f};
    blendPoses(s.stack, 2, kBlendNormalizeAll, w);
    const Pose p = s.stack.getPose(0);
    const AnimTransform identity;
    // The comparison is bitwise over the 48 bytes, so a result that is merely close, or a negative
    // zero, would fail. The input differs from the identity in rotation, translation and scale, so
    // a copied input cannot pass for it.
    EXPECT_EQ(std::memcmp(&p.transforms[2], &identity, 48), 0);
    EXPECT_EQ(p.boneWeights[2], 0u);
    EXPECT_TRUE(*p.header & kPoseBoneWeights);
}

TEST(PoseStack, WeightsOnlyCountRelativeToEachOtherInFullNormalisation) {
    // Returns the 12 floats of bone 0 followed by its weight byte as a thirteenth value, so that
    // one loop can compare everything the blend wrote for that bone.
    auto blend = [](float a, float b) {
        Stack s;
        AnimTransform t = rotated(0, 0, 0.6f, 0.8f);
        t.translation[1] = 4;
        t.scale[2] = 2;
        s.push(t, 0.0f, 200);
        s.push(moved(2), 0.0f, 100);
        const float w[2] = {a, b};
        blendPoses(s.stack, 2, kBlendNormalizeAll, w);
        const Pose p = s.stack.getPose(0);
        std::vector<float> out(12);
        std::memcpy(out.data(), &p.transforms[0], 48);
        out.push_back(p.boneWeights[0]);
        return out;
    };
    const std::vector<float> big = blend(2, 2);
    const std::vector<float> small = blend(0.5f, 0.5f);
    for (size_t i = 0; i < big.size(); ++i) EXPECT_NEAR(big[i], small[i], 1e-5f) << i;
    // Byte: (100 * 100 + 200 * 200) / 300.
    EXPECT_EQ(big.back(), 167.0f);
}

class BlendCount : public testing::TestWithParam<uint32_t> {};

// Depths 0 to k - 1 hold 1 to k, so equal weights give (k + 1) / 2, which is 3 for five poses. The
// inputs carry no weight bytes, yet the result is flagged as having them, even for a single pose.
// The pose at 100 would shift the mean if the blend reached one too deep.
TEST_P(BlendCount, LeavesOnePoseOnTopWithTheWeightedMean) {
    const uint32_t k = GetParam();
    Stack s;
    s.push(moved(100)); // stays below
    std::vector<float> w;
    for (uint32_t i = 0; i < k; ++i) {
        s.push(moved(float(k - i))); // depth i holds i + 1
        w.push_back(1.0f);
    }
    blendPoses(s.stack, k, kBlendNormalizeAll, w.data());
    EXPECT_EQ(s.stack.getCount(), 2u);
    const Pose top = s.stack.getPose(0);
    EXPECT_NEAR(top.transforms[3].translation[0], float(k + 1) / 2.0f, 1e-5f);
    EXPECT_EQ(top.transforms[3].translation[3], 1.0f);
    EXPECT_EQ(*top.header & (kPoseTransforms | kPoseFloats | kPoseBoneWeights),
              uint32_t(kPoseTransforms | kPoseFloats | kPoseBoneWeights));
    EXPECT_EQ(s.stack.getPose(1).transforms[0].translation[0], 100.0f);
}

INSTANTIATE_TEST_SUITE_P(PoseStack, BlendCount, testing::Values(1u, 2u, 3u, 5u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return "K" + std::to_string(i.param); });

TEST(PoseStack, FloatTracksFlaggedToClampEndInTheUnitRange) {
    for (float value : {3.0f, -2.0f}) {
        Stack s;
        s.push(AnimTransform{}, value);
        s.push(AnimTransform{}, value);
        // Both poses hold the same value, so the mean is that value and a difference can come from
        // clamping alone: 3 becomes 1 and -2 becomes 0 in tracks 0 and 2, while track 1 keeps it.
        // Without weight bytes the inputs count fully, hence the 255 below.
        const float w[2] = {1.0f, 1.0f};
        blendPoses(s.stack, 2, kBlendNormalizeFloats, w);
        const Pose p = s.stack.getPose(0);
        EXPECT_EQ(p.floats[0], value > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(p.floats[1], value);
        EXPECT_EQ(p.floats[2], value > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(p.floatWeights[1], 255u);
        EXPECT_TRUE(*p.header & kPoseFloatWeights);
    }
}

// A quaternion and its negation give the same matrix, so comparing components works just because
// the inputs follow the sign the conversion picks. The trace is 4w² - 1: about 2.44 for the first
// input and negative for the other three, which makes each of them take a different branch.
TEST(PoseKernels, MatricesToTransformsUndoesTransformsToMatrices) {
    // Each quaternion's leading component is positive: w, then x, z and y under a negative trace.
    const float n = std::sqrt(0.9925f);
    std::vector<AnimTransform> in = {rotated(0.1f, 0.2f, 0.3f, 0.927362f), rotated(1, 0, 0, 0),
                                     rotated(0.1f, -0.2f, 0.974679f, 0.0f),
                                     rotated(0.2f / n, 0.95f / n, 0.1f / n, -0.2f / n)};
    in[0].translation[0] = 1;
    in[0].translation[2] = -3;
    in[0].scale[0] = 2;
    in[2].scale[1] = 0.5f;
    in[3].scale[2] = 4;
    float matrices[64];
    transformsToMatrices(matrices, in.data(), 4);
    AnimTransform out[4];
    matricesToTransforms(out, matrices, 4);
    for (int i = 0; i < 4; ++i) {
        float got[12], want[12];
        std::memcpy(got, &out[i], 48);
        std::memcpy(want, &in[i], 48);
        for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << "transform " << i << " float " << k;
    }
}

TEST(PoseKernels, AScaleCompensatedJointKeepsItsScaleAndItsPositionDoubles) {
    AnimTransform local[4];
    local[0].scale[0] = local[0].scale[1] = local[0].scale[2] = 2;
    local[1].translation[0] = 1;
    local[1].translation[1] = 2;
    // Pairs of child and parent: 0x4000 marks a parent that is the root, and 0x8000 added to a
    // parent index asks for scale compensation. Bone 1 then keeps unit axes under a parent scaled
    // by 2, while its offset (1, 2, 0) is still scaled to (2, 4, 0).
    const uint16_t joints[] = {0, 0x4000, 1, 0x8000 | 0};
    float out[64] = {};
    localToModel(out, local, AnimTransform{}, joints, 2);
    const float* m = out + 16;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[4 * c + r], c == r ? 1.0f : 0.0f, 1e-6f);
    EXPECT_NEAR(m[12], 2.0f, 1e-6f);
    EXPECT_NEAR(m[13], 4.0f, 1e-6f);
    // Without compensation the parent's scale reaches the child.
    const uint16_t plain[] = {0, 0x4000, 1, 0};
    localToModel(out, local, AnimTransform{}, plain, 2);
    EXPECT_NEAR(m[0], 2.0f, 1e-6f);
}

TEST(PoseKernels, LocalToModelLeavesTheFourthRowAlone) {
    AnimTransform local[4];
    local[0] = rotated(0, 0, 0.6f, 0.8f);
    local[0].translation[2] = 3;
    local[1].translation[0] = 1;
    const uint16_t joints[] = {0, 0x4000, 1, 0};
    float out[64];
    // The kernel writes three rows of each column, so a caller that needs full matrices has to
    // fill in the fourth row beforehand. The last check holds because bone 0 turns about Z: the
    // offset of bone 1 along X stays in the plane and its height remains 3.
    for (float& v : out) v = 7.0f;
    localToModel(out, local, AnimTransform{}, joints, 2);
    for (int bone = 0; bone < 2; ++bone)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(out[16 * bone + 4 * c + 3], 7.0f);
    EXPECT_NEAR(out[16 + 14], 3.0f, 1e-6f);
}

} // namespace
