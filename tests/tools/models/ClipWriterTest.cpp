// The clip writer through the engine's sampler: authored clips come back within their tolerance in
// every storage form, constant tracks are stored once, undriven bones and float tracks keep the rest
// pose and 0, weight bytes travel with their flags; and the blob check refuses spoilt blobs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/brim/CompressedClip.h"
#include "tools/models/ClipWriter.h"

using namespace Kesto::Brim;
using namespace ModelClips;
using L = ClipLayout;

namespace {

// The size of the clip authoredClip makes and the default size of SampledPose. samePose compares
// this many bones and floats, so the three must stay in step.
constexpr uint32_t kBones = 6;
constexpr uint32_t kFloats = 3;
constexpr float kRate = 30.0f;

// Writes the quaternion in the order x, y, z, w. The axis may have any length but zero, because
// its length is divided out: 0.7 about (0, 1, 0) gives about (0, 0.343, 0, 0.939), the sine and
// cosine of 0.35.
void quatAbout(float axisX, float axisY, float axisZ, float angle, float* q) {
    const float len = std::sqrt(axisX * axisX + axisY * axisY + axisZ * axisZ);
    const float s = std::sin(angle / 2) / len;
    q[0] = axisX * s;
    q[1] = axisY * s;
    q[2] = axisZ * s;
    q[3] = std::cos(angle / 2);
}

// Six bones and three float tracks: bone 0 turns and moves (its scale stays 1), bone 1 holds one
// rotation and moves far, bone 2 holds a translation, bone 3 breathes in scale, bone 4 is not
// driven, bone 5 swings through 3 radians; float 0 animates, float 1 is not driven, float 2 holds 0.5.
AuthoredClip authoredClip(uint32_t frames, bool weights) {
    AuthoredClip clip;
    clip.sampleRate = kRate;
    clip.frameCount = frames;
    clip.boneCount = kBones;
    clip.floatCount = kFloats;
    // Each track starts with the bone or float it drives. Its values lie flat, frame after frame:
    // four numbers a frame for a rotation, three for a translation or scale, one for a float.
    AuthoredTrack r0{0, {}}, r1{1, {}}, r5{5, {}}, t0{0, {}}, t1{1, {}}, t2{2, {}}, s0{0, {}}, s3{3, {}};
    AuthoredTrack f0{0, {}}, f2{2, {}};
    for (uint32_t f = 0; f < frames; ++f) {
        const float x = float(f) / kRate;
        float q[4];
        quatAbout(1, 2, 0.5f, 1.2f * std::sin(2.1f * x), q);
        r0.values.insert(r0.values.end(), q, q + 4);
        quatAbout(0, 1, 0, 0.7f, q);
        r1.values.insert(r1.values.end(), q, q + 4);
        // The angle is 3 x f / frames, whatever the rate, so the last of 300 frames stands at 2.99
        // radians.
        quatAbout(0, 0, 1, 3.0f * x / (float(frames) / kRate), q);
        r5.values.insert(r5.values.end(), q, q + 4);
        t0.values.insert(t0.values.end(), {0.3f * std::sin(3 * x), 0.0f, -0.2f + 0.1f * x});
        // x and z sweep over tens of units while y stays at 12.5. The large values are why the
        // comparison below widens its allowance with the size of the translation.
        t1.values.insert(t1.values.end(), {50.0f * std::cos(x), 12.5f, -30.0f * std::sin(1.5f * x)});
        t2.values.insert(t2.values.end(), {1.0f, -2.0f, 0.25f});
        s0.values.insert(s0.values.end(), {1.0f, 1.0f, 1.0f});
        s3.values.insert(s3.values.end(), {1.0f + 0.2f * std::sin(4 * x), 1.0f, 0.8f});
        f0.values.push_back(0.5f + 0.5f * std::sin(5 * x));
        f2.values.push_back(0.5f);
    }
    // Only listed tracks are driven. Bone 4 is in none of the lists and float 1 has no track,
    // which is what lets the tests check the rest pose and the 0.
    clip.rotations = {r0, r1, r5};
    clip.translations = {t0, t1, t2};
    clip.scales = {s0, s3};
    clip.floats = {f0, f2};
    if (weights) {
        // One byte for each bone and each float track, including those the clip does not drive.
        // The values differ enough for a shifted or swapped byte to show.
        clip.boneWeights = {255, 255, 128, 255, 0, 255};
        clip.floatWeights = {255, 0, 200};
    }
    return clip;
}

// A pose of exactly the skeleton's layout in its own allocation, so that a write past it shows.
struct SampledPose {
    // Sizes the memory from the layout, lets the stack place one pose in it and keeps that pose
    // for sampling. The rest pose gets values the identity does not have, so a bone left at rest
    // can be told from one that was merely reset.
    explicit SampledPose(uint32_t bones = kBones, uint32_t floats = kFloats) {
        const PoseLayout l = PoseLayout::of(bones, floats, 0);
        // The stride is counted in 16-byte blocks, so it has to be a multiple of 16 for the memory
        // to cover it.
        memory.resize(l.stride / 16);
        stack.init(memory.data(), l.stride, PoseSkeleton{bones, floats, nullptr});
        // EXPECT and not ASSERT: a constructor cannot use the fatal form, which returns from the
        // function.
        EXPECT_TRUE(stack.push(1));
        pose = stack.getPose(0);
        rest.resize(bones);
        for (uint32_t i = 0; i < bones && i < 6; ++i) {
            // Bone i rests at x = 10 + i with a y scale of 2, so bone 4 reads 14 and bone 5 reads
            // 15 wherever the tests look for untouched bones.
            rest[i].translation[0] = float(10 + i);
            rest[i].scale[1] = 2.0f;
        }
        // The skeleton points into rest, and the stack was given the address of memory. A copy of
        // this struct would still point at the first one's storage, so pass it by reference.
        skeleton = ClipSkeleton{bones, floats, rest.data()};
    }
    // Samples without a key cache, which makes it the reference the cached samples are compared
    // with.
    void sample(const std::vector<uint8_t>& blob, float t) {
        sampleCompressedClip(blob.data(), uint32_t(blob.size()), skeleton, pose, t);
    }
    // Gives the vector's storage the 16-byte alignment that a plain vector of bytes would not
    // promise.
    struct alignas(16) Block {
        uint8_t bytes[16];
    };
    std::vector<Block> memory;
    PoseStack stack;
    Pose pose;
    // One rest transform per bone (the first six set apart from the identity).
    std::vector<AnimTransform> rest;
    ClipSkeleton skeleton;
};

// The largest difference in any component, taken against b and against -b, and the smaller of the
// two. q and -q are the same rotation: (0, 0, 0, 1) against (0, 0, 0, -1) gives 2 one way and 0
// the other, so the error is 0.
float rotationError(const float* a, const float* b) {
    float same = 0, opposite = 0;
    for (int c = 0; c < 4; ++c) {
        same = std::max(same, std::fabs(a[c] - b[c]));
        opposite = std::max(opposite, std::fabs(a[c] + b[c]));
    }
    return std::min(same, opposite);
}

// Scales in place and divides by the length, so the quaternion must not be all zeros.
void normalize(float* q) {
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int c = 0; c < 4; ++c) q[c] /= len;
}

// Looks at x, y and z only. The fourth component of a translation is checked separately where it
// matters.
float vectorError(const float* a, const float* b) {
    float e = 0;
    for (int c = 0; c < 3; ++c) e = std::max(e, std::fabs(a[c] - b[c]));
    return e;
}

// One combination of storage forms, with the clip length and whether weights are written. The name
// becomes the end of the test's name.
struct FormCase {
    const char* name;
    RotationForm rotations;
    ValueForm translations, scales, floats;
    uint32_t frames;
    bool weights;
};

// Compresses the same authored clip in the form under test before each test, so the tests need
// only the clip, the blob and the options with their tolerances.
class RoundTrip : public testing::TestWithParam<FormCase> {
protected:
    void SetUp() override {
        const FormCase& c = GetParam();
        clip = authoredClip(c.frames, c.weights);
        options.rotations = c.rotations;
        options.translations = c.translations;
        options.scales = c.scales;
        options.floats = c.floats;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test reads an empty
        // blob.
        ASSERT_TRUE(compressClip(clip, options, blob, error, stats)) << error;
    }
    AuthoredClip clip;
    ClipWriteOptions options;
    std::vector<uint8_t> blob;
    ClipWriteStats stats;
};

TEST_P(RoundTrip, HeaderCountsAndConstants) {
    const FormCase& c = GetParam();
    // Comes first and is fatal, since the reads below trust the offsets in the header.
    ASSERT_EQ(checkClipBlob(blob.data(), uint32_t(blob.size())), "");
    EXPECT_EQ(blob.size() % 16, 0u);
    // Constant: bone 1's rotation, bone 2's translation, bone 0's scale, float 2.
    const uint16_t expected[8] = {1, 1, 1, 1, 2, 2, 1, 1};
    // Four constant counts and then four animated counts, each in the order rotations,
    // translations, scales, floats. Three rotation tracks, for example, split into 1 constant
    // (bone 1) and 2 animated (bones 0 and 5).
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(clipU16(blob.data(), L::kTrackCountsAt + 2 * i), expected[i]) << i;
    const uint32_t segments = c.frames == 300 ? 3 : 1;
    EXPECT_EQ(stats.segments, segments);
    // One more marker than segments: 60 frames give one segment and two markers, 300 frames give
    // three and four.
    EXPECT_EQ(clipU16(blob.data(), L::kMarkerCountAt), segments + 1);
    EXPECT_FLOAT_EQ(clipF32(blob.data(), L::kSampleRateAt), kRate);
    // The duration runs from the first frame to the last, so it counts the gaps: 60 frames at 30 a
    // second last 59 / 30, about 1.967 seconds.
    EXPECT_FLOAT_EQ(clipF32(blob.data(), L::kDurationAt), float(c.frames - 1) / kRate);
    const uint32_t flags = clipU32(blob.data(), L::kFlagsAt);
    // Two flags tell three rotation forms apart: SmallestThree is the one with neither the packed
    // nor the plain flag set.
    EXPECT_EQ(L::isPacked(flags, kClipRotations), c.rotations == RotationForm::Packed);
    EXPECT_EQ((flags & L::kRotationsPlain) != 0, c.rotations == RotationForm::Plain);
    EXPECT_EQ(L::isPacked(flags, kClipTranslations), c.translations == ValueForm::Packed);
    EXPECT_EQ(L::isPacked(flags, kClipScales), c.scales == ValueForm::Packed);
    EXPECT_EQ(L::isPacked(flags, kClipFloats), c.floats == ValueForm::Packed);
}

TEST_P(RoundTrip, AuthoredValuesComeBackAtEveryFrame) {
    SampledPose p;
    // Room for float rounding on top of the writer's tolerance; without it a key lying exactly at
    // the tolerance could fail.
    const float slack = 1e-5f;
    for (uint32_t f = 0; f < clip.frameCount; ++f) {
        // Samples exactly on a frame, where the authored value is known, and then walks over the
        // authored tracks, using each track's target to find its bone in the pose.
        p.sample(blob, float(f) / kRate);
        for (const AuthoredTrack& t : clip.rotations)
            EXPECT_LE(rotationError(p.pose.transforms[t.target].rotation, &t.values[4 * f]),
                      options.rotationTolerance + slack)
                << "bone " << t.target << " frame " << f;
        for (const AuthoredTrack& t : clip.translations) {
            // Rounding errors grow with the numbers themselves. At frame 0 bone 1 has |50| + |0| =
            // 50, so the slack becomes 5e-4; for small translations the factor stays at 1.
            const float scale = std::max(1.0f, std::fabs(t.values[3 * f]) + std::fabs(t.values[3 * f + 2]));
            EXPECT_LE(vectorError(p.pose.transforms[t.target].translation, &t.values[3 * f]),
                      options.translationTolerance + slack * scale)
                << "bone " << t.target << " frame " << f;
            EXPECT_EQ(p.pose.transforms[t.target].translation[3], 1.0f);
        }
        for (const AuthoredTrack& t : clip.scales)
            EXPECT_LE(vectorError(p.pose.transforms[t.target].scale, &t.values[3 * f]), options.scaleTolerance + slack)
                << "bone " << t.target << " frame " << f;
        for (const AuthoredTrack& t : clip.floats)
            EXPECT_NEAR(p.pose.floats[t.target], t.values[f], options.floatTolerance + slack) << "float " << t.target;
        // Bone 4 and the channels the clip does not drive keep the rest pose; float 1 reads 0.
        EXPECT_EQ(p.pose.transforms[4].translation[0], 14.0f);
        // The second rest value of SampledPose. A sampler that reset undriven bones to the
        // identity would give 1 here.
        EXPECT_EQ(p.pose.transforms[4].scale[1], 2.0f);
        // Bone 5 has only a rotation track and bone 3 only a scale track, so their other channels
        // must come from the rest pose even though the clip drives the bone.
        EXPECT_EQ(p.pose.transforms[5].translation[0], 15.0f);
        EXPECT_EQ(p.pose.transforms[3].rotation[3], 1.0f);
        EXPECT_EQ(p.pose.floats[1], 0.0f);
        // Stops after the first frame with a failure, which otherwise would usually be repeated
        // for the rest of the clip.
        if (HasFailure()) return;
    }
}

TEST_P(RoundTrip, BetweenFramesTheSamplerInterpolates) {
    // Keys lie on whole frames, so halfway between two frames the sample is the interpolation of
    // the samples at both frames.
    SampledPose p;
    // Takes every fifth pair of neighbouring frames: 0 and 1, 5 and 6, and so on. The bound f + 1
    // < frameCount keeps the second one inside the clip.
    for (uint32_t f = 0; f + 1 < clip.frameCount; f += 5) {
        AnimTransform at[2];
        float floats[2];
        for (uint32_t k = 0; k < 2; ++k) {
            p.sample(blob, float(f + k) / kRate);
            at[k] = p.pose.transforms[0];
            // Puts bone 1's x and z into bone 0's transform, so that one record keeps both the
            // rotation and the translation to compare. Bone 1 is used because it moves farthest.
            at[k].translation[0] = p.pose.transforms[1].translation[0];
            at[k].translation[2] = p.pose.transforms[1].translation[2];
            floats[k] = p.pose.floats[0];
        }
        p.sample(blob, (float(f) + 0.5f) / kRate);
        // Keys a frame apart interpolate linearly (not renormalised), keys further apart along
        // their arc: compared in direction.
        float mid[4], got[4];
        // The expected rotation is made with the engine's own interpolation from the two frame
        // samples. Both sides are then brought to unit length, because only the direction is
        // compared.
        interpolateRotation(at[0].rotation, at[1].rotation, 0.5f, mid);
        std::memcpy(got, p.pose.transforms[0].rotation, sizeof got);
        normalize(mid);
        normalize(got);
        EXPECT_LE(rotationError(got, mid), 2e-5f) << f;
        for (int c : {0, 2})
            EXPECT_NEAR(p.pose.transforms[1].translation[c], 0.5f * (at[0].translation[c] + at[1].translation[c]),
                        2e-3f)
                << f;
        // The float track is expected at the plain mean of the two frames, for example 0.55
        // between 0.5 and 0.6.
        EXPECT_NEAR(p.pose.floats[0], 0.5f * (floats[0] + floats[1]), 1e-4f) << f;
    }
}

// Without weights the header counts are 0 and the pose carries neither flag; with weights both
// flags are set and the bytes arrive unchanged. Half of the storage forms take each way.
TEST_P(RoundTrip, WeightBytesAndTheirFlags) {
    SampledPose p;
    p.sample(blob, 0.4f);
    if (!GetParam().weights) {
        EXPECT_EQ(clipU16(blob.data(), L::kBoneWeightsAt) + clipU16(blob.data(), L::kFloatWeightsAt), 0);
        EXPECT_EQ(*p.pose.header & (kPoseBoneWeights | kPoseFloatWeights), 0u);
        return;
    }
    // Six bones take 8 bytes in the blob while three floats take 3, so the bone count in the
    // header is not the clip's bone count.
    EXPECT_EQ(clipU16(blob.data(), L::kBoneWeightsAt), 8);
    EXPECT_EQ(clipU16(blob.data(), L::kFloatWeightsAt), 3);
    EXPECT_EQ(*p.pose.header & (kPoseBoneWeights | kPoseFloatWeights), kPoseBoneWeights | kPoseFloatWeights);
    for (uint32_t i = 0; i < kBones; ++i) EXPECT_EQ(p.pose.boneWeights[i], clip.boneWeights[i]) << i;
    for (uint32_t i = 0; i < kFloats; ++i) EXPECT_EQ(p.pose.floatWeights[i], clip.floatWeights[i]) << i;
}

// Times a player might sample: forward at 60 per second over the whole clip and past its end,
// back to the start, jumps across segments, between frames, before 0.
std::vector<float> playedTimes(uint32_t frames) {
    // Steps of 1/60 second land on a frame and halfway between frames in turn, as the clip has 30
    // a second. The length used here is one frame more than the clip's duration, so with the extra
    // 0.1 the run goes well past the end.
    std::vector<float> times;
    const float length = float(frames) / kRate;
    for (float t = 0.0f; t < length + 0.1f; t += 1.0f / 60.0f) times.push_back(t);
    // The jumps go both ways, so kept keys have to be given up and not only advanced. The 0.004
    // second step stays within one frame, where the kept keys must be used again.
    for (float t : {0.0f, 0.01f, length * 0.9f, length * 0.1f, length * 0.5f, length * 0.5f + 0.004f, -1.0f,
                    length * 0.75f, length * 0.25f, 2.0f * length})
        times.push_back(t);
    return times;
}

// Compares bytes, which is stricter than comparing numbers: 0 and -0 differ. Use it only for poses
// of the default size, since it reads kBones transforms and kFloats floats from each.
bool samePose(const Pose& a, const Pose& b) {
    return std::memcmp(a.transforms, b.transforms, sizeof(AnimTransform) * kBones) == 0 &&
           std::memcmp(a.floats, b.floats, sizeof(float) * kFloats) == 0;
}

// Plays the same times twice, with and without the cache, and demands identical bits. The cache
// may save work but must not change a result.
TEST_P(RoundTrip, KeptKeysGiveTheSamePoses) {
    SampledPose plain, cached;
    // The storage a cache needs depends on the clip, so its size is asked of the blob. The cache
    // starts with a null blob, meaning that it holds no clip's keys yet.
    std::vector<ClipKeyCacheUnit> tracks(clipKeyCacheUnits(blob.data()));
    ClipKeyCache cache{tracks.data(), uint32_t(tracks.size()), nullptr};
    for (float t : playedTimes(clip.frameCount)) {
        plain.sample(blob, t);
        sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached.skeleton, cached.pose, t, &cache);
        ASSERT_TRUE(samePose(plain.pose, cached.pose)) << "time " << t;
    }
    // Shows that the cache was really taken into use; otherwise equal poses would prove nothing
    // about it.
    EXPECT_EQ(cache.blob, blob.data());
}

TEST_P(RoundTrip, AKeyCacheFollowsTheBlobItIsGiven) {
    // One cache for two clips in turn (another blob starts it afresh), and one too small to be used.
    AuthoredClip other = clip;
    // Moving each translation by 0.5 keeps the tracks alike but changes their values, so keys kept
    // from the other clip would give a visibly wrong pose.
    for (AuthoredTrack& t : other.translations)
        for (float& v : t.values) v += 0.5f;
    std::vector<uint8_t> second;
    std::string error;
    ASSERT_TRUE(compressClip(other, options, second, error)) << error;
    const uint32_t needs[2] = {clipKeyCacheUnits(blob.data()), clipKeyCacheUnits(second.data())};
    std::vector<ClipKeyCacheUnit> tracks(std::max(needs[0], needs[1]));
    ClipKeyCache cache{tracks.data(), uint32_t(tracks.size()), nullptr};
    // One unit less than the smaller of the two needs, so neither clip fits. It shares its storage
    // with the other cache, so a sampler that wrote to it anyway would also disturb the keys kept
    // there.
    ClipKeyCache small{tracks.data(), std::min(needs[0], needs[1]) - 1, nullptr};
    SampledPose plain, cached;
    // The blobs alternate at each time, so each sample through the shared cache meets a blob other
    // than the one before. The repeated 0.1 makes sure that an equal time alone does not count as
    // a match.
    for (float t : {0.1f, 0.1f, 0.5f, 0.52f}) {
        for (const std::vector<uint8_t>* b : {&blob, &second}) {
            plain.sample(*b, t);
            sampleCompressedClip(b->data(), uint32_t(b->size()), cached.skeleton, cached.pose, t, &cache);
            ASSERT_TRUE(samePose(plain.pose, cached.pose)) << "time " << t;
            sampleCompressedClip(b->data(), uint32_t(b->size()), cached.skeleton, cached.pose, t, &small);
            ASSERT_TRUE(samePose(plain.pose, cached.pose)) << "time " << t;
        }
    }
    // Still null after all the samples: a cache that is too small is passed over, not partly used.
    EXPECT_EQ(small.blob, nullptr);
}

// A clip writing a rotation, a translation and a scale to each of bones 0-3 (two of them constant).
AuthoredClip everyBoneClip() {
    AuthoredClip clip;
    clip.sampleRate = kRate;
    clip.frameCount = 40;
    clip.boneCount = 4;
    for (uint16_t b = 0; b < 4; ++b) {
        AuthoredTrack r{b, {}}, t{b, {}}, s{b, {}};
        for (uint32_t f = 0; f < clip.frameCount; ++f) {
            float q[4];
            // Bone 2 keeps the angle 0.3 and so becomes a constant track, while the others turn by
            // 0.1 a frame. Constant and animated tracks must both count as writing their bone.
            quatAbout(1, float(b), 0.5f, b == 2 ? 0.3f : 0.1f * float(f) + 0.2f * float(b), q);
            r.values.insert(r.values.end(), q, q + 4);
            t.values.insert(t.values.end(), {0.1f * float(f), float(b), b == 1 ? 0.0f : 0.05f * float(f)});
            s.values.insert(s.values.end(), {1.0f, b == 3 ? 1.0f + 0.01f * float(f) : 1.0f, 1.0f});
        }
        clip.rotations.push_back(r);
        clip.translations.push_back(t);
        clip.scales.push_back(s);
    }
    return clip;
}

// Samples first with a skeleton of exactly the clip's four bones, then with six, through one
// cache. Whether the rest pose can be left out depends on the skeleton as well as the clip, so the
// cache has to decide it again for the second one.
TEST(ClipKeyCache, NoRestPoseUnderAClipThatWritesEveryBone) {
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(compressClip(everyBoneClip(), ClipWriteOptions{}, blob, error)) << error;
    std::vector<ClipKeyCacheUnit> tracks(clipKeyCacheUnits(blob.data()));
    ClipKeyCache cache{tracks.data(), uint32_t(tracks.size()), nullptr};
    // Four bones: every value comes from the clip, whatever the pose held before.
    SampledPose plain4(4, 0), cached4(4, 0);
    for (float t : {0.0f, 0.3f, 0.31f, 0.9f}) {
        // Fills the pose with junk before each sample. Any channel the sampler leaves unwritten
        // would keep the 0x7f bytes and differ from the other pose.
        std::memset(static_cast<void*>(cached4.pose.transforms), 0x7f, 4 * sizeof(AnimTransform));
        plain4.sample(blob, t);
        sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached4.skeleton, cached4.pose, t, &cache);
        ASSERT_EQ(std::memcmp(plain4.pose.transforms, cached4.pose.transforms, 4 * sizeof(AnimTransform)), 0) << t;
    }
    EXPECT_TRUE(cache.everyBone);
    // The same cache with six bones: bones 4 and 5 keep their rest transforms.
    SampledPose plain6(6, 0), cached6(6, 0);
    // The junk now also covers bones 4 and 5, which the clip does not write, so they are right
    // only if the rest pose is laid down first.
    std::memset(static_cast<void*>(cached6.pose.transforms), 0x7f, 6 * sizeof(AnimTransform));
    plain6.sample(blob, 0.5f);
    sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached6.skeleton, cached6.pose, 0.5f, &cache);
    EXPECT_EQ(std::memcmp(plain6.pose.transforms, cached6.pose.transforms, 6 * sizeof(AnimTransform)), 0);
    EXPECT_FALSE(cache.everyBone);
    for (uint32_t b : {4u, 5u}) {
        EXPECT_EQ(cached6.pose.transforms[b].translation[0], float(10 + b)) << b;
        EXPECT_EQ(cached6.pose.transforms[b].scale[1], 2.0f) << b;
        EXPECT_EQ(cached6.pose.transforms[b].rotation[3], 1.0f) << b;
    }
}

// Seventy bones, more than one batch of kept tracks per group: bone b turns about its own axis by
// an angle that grows with b, from keys close enough to blend linearly to turns of several radians
// whose keys lie far apart and change sign; it moves and breathes as well.
AuthoredClip manyBonesClip() {
    AuthoredClip clip;
    clip.sampleRate = kRate;
    clip.frameCount = 90;
    clip.boneCount = 70;
    for (uint16_t b = 0; b < 70; ++b) {
        AuthoredTrack r{b, {}}, t{b, {}}, s{b, {}};
        for (uint32_t f = 0; f < clip.frameCount; ++f) {
            const float x = float(f) / kRate;
            float q[4];
            // The swing of bone b is 0.07 x b radians: bone 0 stays at the angle 0.1 and is
            // constant, while bone 69 swings by 4.83 to either side. The second axis component
            // runs from -3 to 3.
            quatAbout(1.0f, float(b % 7) - 3.0f, 0.5f, 0.07f * float(b) * std::sin(1.5f * x + float(b)) + 0.1f, q);
            r.values.insert(r.values.end(), q, q + 4);
            t.values.insert(t.values.end(), {0.1f * std::sin(2.0f * x + float(b)), float(b) * 0.01f, 0.2f * x});
            // Bones whose number divides by 5 do not grow at all, so the scales mix constant and
            // animated tracks.
            const float grow = 1.0f + 0.01f * float(b % 5) * std::sin(3.0f * x);
            s.values.insert(s.values.end(), {grow, grow, 1.0f});
        }
        clip.rotations.push_back(r);
        clip.translations.push_back(t);
        clip.scales.push_back(s);
    }
    return clip;
}

TEST(ClipKeyCache, ManyTracksPlayedOnGiveTheSamePoses) {
    // Played on by half a frame at a time through the clip's end and round again, as a looping
    // clip is, in each rotation form: the kept keys give the poses sampling without them gives.
    for (const RotationForm form : {RotationForm::Packed, RotationForm::SmallestThree, RotationForm::Plain}) {
        ClipWriteOptions options;
        options.rotations = form;
        // The packed run keeps the default forms for translations and scales; the other two store
        // them plainly, so plain vectors are sampled through the cache too.
        if (form != RotationForm::Packed) options.translations = options.scales = ValueForm::Plain;
        std::vector<uint8_t> blob;
        std::string error;
        ASSERT_TRUE(compressClip(manyBonesClip(), options, blob, error)) << error;
        std::vector<ClipKeyCacheUnit> tracks(clipKeyCacheUnits(blob.data()));
        // Makes sure the clip is large enough for the batches this test is about; a smaller clip
        // would pass without reaching them.
        ASSERT_GT(tracks.size(), 128u);
        ClipKeyCache cache{tracks.data(), uint32_t(tracks.size()), nullptr};
        SampledPose plain(70, 0), cached(70, 0);
        const float length = float(89) / kRate;
        // The four constant counts of two bytes each come first, so 8 bytes further stands the
        // number of animated rotation tracks.
        const uint32_t animatedRotations = clipU16(blob.data(), L::kTrackCountsAt + 8);
        uint32_t slerped = 0, linear = 0;
        for (uint32_t i = 0; i < 400; ++i) {
            // Half a frame at a time, wrapped at 89 / 30, about 2.967 seconds. The 400 samples
            // cover about 6.65 seconds, so the clip starts over twice and the cache has to step
            // back from the end to the start.
            const float t = std::fmod(float(i) / (2.0f * kRate), length);
            plain.sample(blob, t);
            sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached.skeleton, cached.pose, t, &cache);
            ASSERT_EQ(std::memcmp(plain.pose.transforms, cached.pose.transforms, 70 * sizeof(AnimTransform)), 0)
                << "time " << t;
            // Counts, over all samples, the kept rotation tracks with a theta of 0 or more and
            // those below 0. Both counts must be above zero, or one of the two ways to blend was
            // never compared.
            for (uint32_t r = 0; r < animatedRotations; ++r)
                (keptTrack(cache, r).theta >= 0.0f ? slerped : linear) += 1;
        }
        // Both kinds of rotation keys were kept.
        EXPECT_GT(slerped, 0u);
        EXPECT_GT(linear, 0u);
    }
}

TEST(ClipKeyCache, KeysAtRightAnglesKeepTheirSign) {
    // Plain rotation keys at right angles whose products are all -0: their dot product is -0, not
    // below 0, so neither key is negated, with the cache or without it.
    const float h = std::sqrt(0.5f);
    // Multiplied in pairs, each product has one factor that is 0 or -0 and the signs always make
    // it -0, as in h x -0. A test of the sign bit in place of a comparison with 0 would negate a
    // key here.
    const float keys[2][4] = {{h, 0.0f, h, 0.0f}, {-0.0f, -h, -0.0f, -h}};
    AuthoredClip clip;
    clip.sampleRate = kRate;
    clip.frameCount = 8;
    clip.boneCount = 1;
    AuthoredTrack r{0, {}}, t{0, {}}, s{0, {}};
    // The two keys take turns frame by frame, so each gap in the clip joins them, in one order or
    // the other.
    for (uint32_t f = 0; f < clip.frameCount; ++f) {
        r.values.insert(r.values.end(), keys[f % 2], keys[f % 2] + 4);
        t.values.insert(t.values.end(), {0.0f, 0.0f, 0.0f});
        s.values.insert(s.values.end(), {1.0f, 1.0f, 1.0f});
    }
    clip.rotations.push_back(r);
    clip.translations.push_back(t);
    clip.scales.push_back(s);
    ClipWriteOptions options;
    // The plain form stores the components as they are, signs of zero included, which this test
    // depends on.
    options.rotations = RotationForm::Plain;
    options.translations = options.scales = ValueForm::Plain;
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(compressClip(clip, options, blob, error)) << error;
    std::vector<ClipKeyCacheUnit> tracks(clipKeyCacheUnits(blob.data()));
    ClipKeyCache cache{tracks.data(), uint32_t(tracks.size()), nullptr};
    SampledPose plain(1, 0), cached(1, 0);
    // Sixteen half-frame steps reach frame 7.5, just past the last frame, 7. The byte comparison
    // also sees a difference that is only the sign of a zero.
    for (uint32_t i = 0; i < 16; ++i) {
        const float time = float(i) / (2.0f * kRate);
        plain.sample(blob, time);
        sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached.skeleton, cached.pose, time, &cache);
        ASSERT_EQ(std::memcmp(plain.pose.transforms, cached.pose.transforms, sizeof(AnimTransform)), 0) << time;
    }
}

TEST(ClipKeyCache, SamplesFramesApartStepEachKeyTheyPass) {
    // Six bones move in straight lines (start and end keys only); the seventh turns and moves back
    // and forth, a key at every frame. Samples 1.5 and 3.5 frames apart pass several of its keys at
    // once; 20 frames apart, more keys than the group has tracks, so each track finds its keys anew.
    AuthoredClip clip;
    clip.sampleRate = kRate;
    clip.frameCount = 100;
    clip.boneCount = 7;
    for (uint16_t b = 0; b < 7; ++b) {
        AuthoredTrack r{b, {}}, t{b, {}}, s{b, {}};
        for (uint32_t f = 0; f < clip.frameCount; ++f) {
            // Alternates between 0.3 and -0.3, so no key can be dropped: leaving one out would
            // miss it by 0.6.
            const float zigzag = (f % 2) ? 0.3f : -0.3f;
            float q[4];
            quatAbout(0.2f, 1.0f, float(b), b == 6 ? zigzag : 0.01f * float(f), q);
            r.values.insert(r.values.end(), q, q + 4);
            t.values.insert(t.values.end(), {b == 6 ? zigzag : 0.02f * float(f), float(b), 0.0f});
            s.values.insert(s.values.end(), {1.0f, 1.0f + 0.001f * float(f * b), 1.0f});
        }
        clip.rotations.push_back(r);
        clip.translations.push_back(t);
        clip.scales.push_back(s);
    }
    for (const RotationForm form : {RotationForm::Packed, RotationForm::SmallestThree}) {
        ClipWriteOptions options;
        options.rotations = form;
        std::vector<uint8_t> blob;
        std::string error;
        ASSERT_TRUE(compressClip(clip, options, blob, error)) << error;
        for (const float frames : {1.5f, 3.5f, 20.0f}) {
            std::vector<ClipKeyCacheUnit> tracks(clipKeyCacheUnits(blob.data()));
            // A new cache for each step size, so each run starts from nothing and is not helped by
            // keys from the previous one.
            ClipKeyCache cache{tracks.data(), uint32_t(tracks.size()), nullptr};
            SampledPose plain(7, 0), cached(7, 0);
            for (float frame = 0.0f; frame < 2.0f * float(clip.frameCount); frame += frames) {
                // Wraps at 99, the last frame, and not at the 100 frames of the clip: frame 100.5
                // becomes 1.5.
                const float time = std::fmod(frame, float(clip.frameCount - 1)) / kRate;
                plain.sample(blob, time);
                sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached.skeleton, cached.pose, time, &cache);
                ASSERT_EQ(std::memcmp(plain.pose.transforms, cached.pose.transforms, 7 * sizeof(AnimTransform)), 0)
                    << frames << " frames apart, time " << time;
                // The zigzag's keys are the frames around the sample's.
                const ClipKeptTrack zigzag = keptTrack(cache, 6);
                // With time at frame 1.5 the kept keys must be 1 and 2. The limit of frameCount -
                // 2 = 98 keeps the next key at 99, the last one there is.
                const uint32_t at = std::min(uint32_t(time * kRate), clip.frameCount - 2);
                ASSERT_EQ(zigzag.previous, at) << time;
                ASSERT_EQ(zigzag.next, at + 1) << time;
            }
        }
    }
}

// Each pure form comes with 60 and with 300 frames, one of the two with weights, so one and
// several segments are both covered. The mixed rows show that the form of each group is handled on
// its own.
const FormCase kForms[] = {
    {"Plain60", RotationForm::Plain, ValueForm::Plain, ValueForm::Plain, ValueForm::Plain, 60, true},
    {"Plain300", RotationForm::Plain, ValueForm::Plain, ValueForm::Plain, ValueForm::Plain, 300, false},
    {"SmallestThree60", RotationForm::SmallestThree, ValueForm::Plain, ValueForm::Plain, ValueForm::Plain, 60, false},
    {"SmallestThree300", RotationForm::SmallestThree, ValueForm::Plain, ValueForm::Plain, ValueForm::Plain, 300, true},
    {"Packed60", RotationForm::Packed, ValueForm::Packed, ValueForm::Packed, ValueForm::Packed, 60, true},
    {"Packed300", RotationForm::Packed, ValueForm::Packed, ValueForm::Packed, ValueForm::Packed, 300, false},
    {"MixedPackedVectors60", RotationForm::SmallestThree, ValueForm::Packed, ValueForm::Packed, ValueForm::Plain, 60,
     false},
    {"MixedPackedRotations300", RotationForm::Packed, ValueForm::Plain, ValueForm::Packed, ValueForm::Packed, 300,
     true},
};

// The row's name ends the test's name, so names must be unique within the table and use only
// characters gtest accepts there, letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ClipWriter, RoundTrip, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& i) { return std::string(i.param.name); });

// Both blobs use the default tolerances and segment length and differ only in the storage forms.
TEST(ClipWriter, BitPackingIsSmallerThanPlain) {
    const AuthoredClip clip = authoredClip(300, false);
    std::vector<uint8_t> plain, packed;
    std::string error;
    ClipWriteOptions o;
    o.rotations = RotationForm::Plain;
    o.translations = o.scales = o.floats = ValueForm::Plain;
    ASSERT_TRUE(compressClip(clip, o, plain, error)) << error;
    ASSERT_TRUE(compressClip(clip, ClipWriteOptions{}, packed, error)) << error;
    // Asks for less than half the size, not just for a smaller blob.
    EXPECT_LT(packed.size() * 2, plain.size());
}

// Compares key counts, since a clip that comes back within its tolerance may still have been
// written with far too many keys. The rotations and scales are left out, so stats.keys counts the
// one translation track.
TEST(ClipWriter, KeysFollowTheTolerance) {
    AuthoredClip clip;
    clip.frameCount = 120;
    clip.boneCount = 1;
    AuthoredTrack line{0, {}}, curve{0, {}};
    for (uint32_t f = 0; f < 120; ++f) {
        line.values.insert(line.values.end(), {0.01f * float(f), 0.0f, 0.0f});
        curve.values.insert(curve.values.end(), {std::sin(0.1f * float(f)), 0.0f, 0.0f});
    }
    ClipWriteOptions o;
    o.translations = ValueForm::Plain;
    std::vector<uint8_t> blob;
    std::string error;
    ClipWriteStats stats;
    clip.translations = {line};
    ASSERT_TRUE(compressClip(clip, o, blob, error, stats)) << error;
    EXPECT_EQ(stats.keys, 0u); // a straight line needs its start and end keys only
    clip.translations = {curve};
    ASSERT_TRUE(compressClip(clip, o, blob, error, stats)) << error;
    const uint32_t loose = stats.keys;
    // A stricter tolerance on the same curve must cost more keys; if the writer ignored the
    // option, both counts would be equal.
    o.translationTolerance = 1e-5f;
    ASSERT_TRUE(compressClip(clip, o, blob, error, stats)) << error;
    EXPECT_GT(loose, 0u);
    EXPECT_GT(stats.keys, loose);
}

TEST(ClipWriter, KeysAsFarApartAsTheToleranceAllows) {
    // x = a f^2: between keys k frames apart the worst frame is off by a * floor(k/2) * ceil(k/2),
    // within 0.001 up to k = 6. Frames 0 .. 119 need 20 such spans, so 19 keys between the start
    // and end keys.
    AuthoredClip clip;
    clip.frameCount = 120;
    clip.boneCount = 1;
    AuthoredTrack push{0, {}};
    // With a = 1e-4, keys 6 frames apart miss by at most 1e-4 x 3 x 3 = 0.0009, and 7 apart by
    // 1e-4 x 3 x 4 = 0.0012, which is too much. The 119 gaps divided by 6 round up to 20 spans.
    for (uint32_t f = 0; f < 120; ++f) push.values.insert(push.values.end(), {1e-4f * float(f * f), 0.0f, 0.0f});
    clip.translations = {push};
    ClipWriteOptions o;
    o.translations = ValueForm::Plain;
    std::vector<uint8_t> blob;
    std::string error;
    ClipWriteStats stats;
    ASSERT_TRUE(compressClip(clip, o, blob, error, stats)) << error;
    EXPECT_EQ(stats.keys, 19u);
    SampledPose p;
    // The count alone could be met by badly placed keys, so each frame is also sampled and
    // compared with the curve.
    for (uint32_t f = 0; f < 120; ++f) {
        p.sample(blob, float(f) / clip.sampleRate);
        EXPECT_NEAR(p.pose.transforms[0].translation[0], 1e-4f * float(f * f), 1e-3f) << "frame " << f;
    }
}

TEST(ClipWriter, ASingleFrameWritesConstantsWithoutMarkers) {
    // With one frame no track can change, so all of them become constants, even those that move in
    // longer clips.
    AuthoredClip clip = authoredClip(1, false);
    std::vector<uint8_t> blob;
    std::string error;
    ClipWriteStats stats;
    ASSERT_TRUE(compressClip(clip, ClipWriteOptions{}, blob, error, stats)) << error;
    EXPECT_EQ(stats.animatedTracks, 0u);
    EXPECT_EQ(clipU16(blob.data(), L::kMarkerCountAt), 0);
    SampledPose p;
    // Any time gives the same pose when there are only constants, here one far past the single
    // frame. Bone 1 then stands at 50 x cos(0) = 50.
    p.sample(blob, 3.0f);
    EXPECT_NEAR(p.pose.transforms[1].translation[0], 50.0f, 1e-3f);
}

// The clip was written for six bones and three floats but is sampled into a smaller pose. Tracks
// for the missing targets must be read past without being written, while those that fit still
// arrive.
TEST(ClipWriter, TargetsPastASmallerSkeletonAreSkipped) {
    const AuthoredClip clip = authoredClip(60, true);
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(compressClip(clip, ClipWriteOptions{}, blob, error)) << error;
    SampledPose p(2, 1); // the pose ends after two bones and one float track
    p.sample(blob, 0.5f);
    EXPECT_NEAR(p.pose.transforms[1].translation[1], 12.5f, 1e-3f);
    // Float 0 at half a second is 0.5 + 0.5 x sin(5 x 0.5), about 0.8.
    EXPECT_NEAR(p.pose.floats[0], 0.5f + 0.5f * std::sin(2.5f), 2e-3f);
}

// A named way to make one thing wrong in a valid clip or its options. It may change either, so it
// receives both.
struct RefusedWrite {
    const char* name;
    std::function<void(AuthoredClip&, ClipWriteOptions&)> spoil;
};

class WriterRefuses : public testing::TestWithParam<RefusedWrite> {};

TEST_P(WriterRefuses, WithAReason) {
    // Starts from a clip that is valid, so the one change made by the case is the cause of the
    // refusal.
    AuthoredClip clip = authoredClip(10, false);
    ClipWriteOptions o;
    GetParam().spoil(clip, o);
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_FALSE(compressClip(clip, o, blob, error));
    EXPECT_FALSE(error.empty());
    // A refused write must leave no partial blob behind that a caller could take for a result.
    EXPECT_TRUE(blob.empty());
}

// Several cases stand just past a limit: target 6 where the bones end at 5, a segment of 129
// frames where 128 is the most, and a track one number short of its frame count.
const RefusedWrite kRefusedWrites[] = {
    {"NoFrames", [](AuthoredClip& c, ClipWriteOptions&) { c.frameCount = 0; }},
    {"ShortTrack", [](AuthoredClip& c, ClipWriteOptions&) { c.translations[0].values.pop_back(); }},
    {"TargetPastTheSkeleton", [](AuthoredClip& c, ClipWriteOptions&) { c.scales[0].target = kBones; }},
    {"NotFinite", [](AuthoredClip& c, ClipWriteOptions&) { c.floats[0].values[3] = std::nanf(""); }},
    {"SegmentOf129", [](AuthoredClip&, ClipWriteOptions& o) { o.segmentLength = 129; }},
    {"SegmentOf0", [](AuthoredClip&, ClipWriteOptions& o) { o.segmentLength = 0; }},
    {"ZeroTolerance", [](AuthoredClip&, ClipWriteOptions& o) { o.scaleTolerance = 0; }},
    {"ZeroRate", [](AuthoredClip& c, ClipWriteOptions&) { c.sampleRate = 0; }},
};

INSTANTIATE_TEST_SUITE_P(ClipWriter, WriterRefuses, testing::ValuesIn(kRefusedWrites),
                         [](const testing::TestParamInfo<RefusedWrite>& i) { return std::string(i.param.name); });

// ---- The blob check, on spoilt writer blobs ----

void set16(std::vector<uint8_t>& b, uint64_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
// Copies bytes, so the position needs no alignment, but it is not checked against the size: the
// four bytes must lie inside the blob.
void set32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
// Table offsets in the header count from the field itself, not from the start of the blob. A field
// at byte 40 holding 100 would lead to byte 140.
uint64_t relativeAt(const std::vector<uint8_t>& b, uint32_t field) { return field + clipU32(b.data(), field); }
// Entries of the segment table are 8 bytes long with the offset in their second half, so segment 1
// is read at table + 12. This offset counts from the start of the blob, unlike those in the
// header.
uint64_t segmentAt(const std::vector<uint8_t>& b, uint32_t k) {
    return clipU32(b.data(), uint32_t(relativeAt(b, L::kSegmentTableAt) + 8 * k + 4));
}
// Markers are 4 bytes long: the start frame in the first two and the length in frames in the last
// two, which is why the cases below write at + 0 or + 2.
uint64_t markerAt(const std::vector<uint8_t>& b, uint32_t k) { return relativeAt(b, L::kMarkerTableAt) + 4 * k; }
// The format of component c of the first animated rotation's descriptor set to (s, e, m).
void setFormat(std::vector<uint8_t>& b, uint32_t s, uint32_t e, uint32_t m) {
    // The second 32-bit word of the first descriptor. Its top ten bits hold one component's
    // format; the mask clears those and keeps the 22 bits below.
    const uint64_t at = relativeAt(b, L::kDescriptorsAt) + 4;
    const uint32_t d = clipU32(b.data(), uint32_t(at));
    set32(b, at, (d & ~(0x3FFu << 22)) | (L::makeFormat(s, e, m) << 22));
}

// A change to a valid blob and the words the refusal must contain. Keep the words specific, or a
// case could pass by being refused for another reason.
struct Spoilt {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* reason; // a part of the message
};

class BlobCheck : public testing::TestWithParam<Spoilt> {};

TEST_P(BlobCheck, RefusesTheSpoiltBlob) {
    std::vector<uint8_t> blob;
    std::string error;
    // 300 frames and weights, because the cases reach for segment 2, marker 2 and the weight
    // bytes, which a short clip without weights would not have.
    ASSERT_TRUE(compressClip(authoredClip(300, true), ClipWriteOptions{}, blob, error)) << error;
    // Proves that the blob is accepted before it is spoilt, so the refusal below comes from the
    // change.
    ASSERT_EQ(checkClipBlob(blob.data(), uint32_t(blob.size())), "");
    GetParam().spoil(blob);
    const std::string reason = checkClipBlob(blob.data(), uint32_t(blob.size()));
    // An accepted blob gives an empty reason, in which the expected words cannot be found, so a
    // missed fault fails as well as a wrong message.
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

// Most cases alter one offset, size or count. Writing the blob's size into a field that counts
// from itself points past the end by the field's own position; the constant translation case
// subtracts the field's position and 4 bytes more are in the field, so it lands exactly at the
// end. The component case adds up to 1 + 8 + 24 = 33 bits.
const Spoilt kSpoilt[] = {
    {"ShorterThanTheHeader", [](std::vector<uint8_t>& b) { b.resize(95); }, "header"},
    {"Truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 48); }, "outside the blob"},
    {"SegmentTableOutside", [](std::vector<uint8_t>& b) { set32(b, L::kSegmentTableAt, uint32_t(b.size())); },
     "segment table"},
    {"MarkerTableOutside", [](std::vector<uint8_t>& b) { set32(b, L::kMarkerTableAt, uint32_t(b.size())); },
     "marker table"},
    {"MarkerTableAbsent", [](std::vector<uint8_t>& b) { set32(b, L::kMarkerTableAt, 0); }, "marker table"},
    {"ConstantDataOutside",
     [](std::vector<uint8_t>& b) { set32(b, L::kConstantDataAt + 4, uint32_t(b.size()) - L::kConstantDataAt - 4); },
     "constant translation"},
    {"DescriptorTableOutside", [](std::vector<uint8_t>& b) { set32(b, L::kDescriptorsAt, uint32_t(b.size())); },
     "descriptor table"},
    {"WeightBytesOutside", [](std::vector<uint8_t>& b) { set32(b, L::kWeightDataAt, uint32_t(b.size()) - 4); },
     "weight bytes"},
    {"SegmentOutside",
     [](std::vector<uint8_t>& b) { set32(b, relativeAt(b, L::kSegmentTableAt) + 8 + 4, uint32_t(b.size()) - 8); },
     "segment 1 lies outside"},
    {"StartKeyAreaOutside", [](std::vector<uint8_t>& b) { set32(b, segmentAt(b, 2), 0x7FFFFFFFu); },
     "rotation start keys lie outside"},
    {"StartKeyAreaTooSmall", [](std::vector<uint8_t>& b) { set32(b, segmentAt(b, 0) + 4, 1); },
     "translation start keys would be read past"},
    {"KeyStreamOutside", [](std::vector<uint8_t>& b) { set32(b, segmentAt(b, 1) + 20, 0x100000u); },
     "translation key stream lies outside"},
    {"KeyStreamTooSmall", [](std::vector<uint8_t>& b) { set32(b, segmentAt(b, 0) + 16, 0); },
     "rotation key stream would be read past"},
    {"EndKeysOutside",
     [](std::vector<uint8_t>& b) {
         // The last of the three segments. Its first 32 bytes are eight sizes: four start key
         // areas and then four key streams, each in the order rotations, translations, scales,
         // floats.
         const uint64_t seg = segmentAt(b, 2);
         uint32_t s[8];
         std::memcpy(s, b.data() + seg, 32);
         // The end-key header as the layout places it: after the areas, at a multiple of 16.
         uint64_t p = seg + 32;
         // Skips the four start key areas, which follow the sizes directly.
         for (uint32_t g = 0; g < 4; ++g) p += s[g];
         uint32_t animated = 0;
         // Adds up the four animated counts, which stand 8 bytes after the constant ones: 2 + 2 +
         // 1 + 1 = 6 for this clip.
         for (uint32_t g = 0; g < 4; ++g) animated += clipU16(b.data(), L::kTrackCountsAt + 8 + 2 * g);
         // One bit for each animated track and frame, rounded up to whole bytes: 6 x 40 = 240 bits
         // take 30 bytes.
         p += (40ull * animated + 7) / 8; // the last segment is 40 frames long
         for (uint32_t g = 4; g < 7; ++g) p += s[g];
         // The last key stream starts at a multiple of 4, so the position is rounded up before
         // that stream's size is added; the three streams before it follow one another without a
         // gap.
         p = (p + 3) / 4 * 4 + s[7];
         p = (p + 15) / 16 * 16;
         // Overwrites the second word of the header found this way with 16777216, far more than
         // the blob holds. If the position were computed wrongly, the change would hit other data
         // and the expected message would not appear.
         set32(b, p + 4, 0x1000000u);
     },
     "end keys lie outside"},
    {"SegmentLongerThan128", [](std::vector<uint8_t>& b) { set16(b, markerAt(b, 2) + 2, 129); }, "129 frames long"},
    {"StartFramesDoNotIncrease", [](std::vector<uint8_t>& b) { set16(b, markerAt(b, 2), 129); }, "does not increase"},
    {"AnimatedTracksWithOneMarker", [](std::vector<uint8_t>& b) { set16(b, L::kMarkerCountAt, 1); }, "1 markers"},
    {"ExponentOfNineBits", [](std::vector<uint8_t>& b) { setFormat(b, 0, 9, 4); }, "9-bit exponent"},
    {"ComponentOf33Bits", [](std::vector<uint8_t>& b) { setFormat(b, 1, 8, 24); }, "33-bit component"},
    {"TargetListsPastTheHeader",
     [](std::vector<uint8_t>& b) { set16(b, L::kTrackCountsAt, uint16_t(clipU16(b.data(), L::kTrackCountsAt) + 40)); },
     "target lists"},
};

INSTANTIATE_TEST_SUITE_P(ClipWriter, BlobCheck, testing::ValuesIn(kSpoilt),
                         [](const testing::TestParamInfo<Spoilt>& i) { return std::string(i.param.name); });

} // namespace
