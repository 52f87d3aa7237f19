// Compressed clips against hand-made bytes: the smallest-three record, packed components, the key
// search and its fractions, clamped times, clips without segments, rotation interpolation, and
// animation data whose blob is refused at load.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/brim/CompressedClip.h"
#include "engine/brim/Skeleton.h"
#include "engine/files/FileResMgr.h"
#include "tests/engine/graphics/TextureTestFiles.h"
#include "tests/engine/renderer/MaterialFixtures.h"

using namespace Kesto;
using namespace Kesto::Brim;
using namespace KestoTest;

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void putF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

TEST(CompressedClip, SmallestThreeWithAAtItsMaximum) {
    // a = 32767, b = c = 16383 (one below the middle 16383.5), k = 3: bits 46-32, 31-17, 16-2, 1-0.
    const uint64_t record = (uint64_t(32767) << 32) | (uint64_t(16383) << 17) | (uint64_t(16383) << 2) | 3u;
    uint8_t bytes[6];
    for (int i = 0; i < 6; ++i) bytes[i] = uint8_t(record >> (40 - 8 * i));
    float q[4];
    readSmallestThree(bytes, q);
    EXPECT_NEAR(q[0], 0.70711f, 1e-5f);
    EXPECT_NEAR(q[1], -0.00002f, 5e-6f);
    EXPECT_NEAR(q[2], -0.00002f, 5e-6f);
    EXPECT_NEAR(q[3], 0.70711f, 1e-5f);
}

TEST(CompressedClip, SignedFixedPointOfEightBits) {
    const uint32_t format = ClipLayout::makeFormat(1, 0, 7);
    EXPECT_EQ(ClipLayout::formatBits(format), 8u);
    // 0x80 then 0x7F then 0x01, read after a 3-bit offset.
    const uint8_t stream[] = {0x10, 0x0F, 0xE0, 0x20, 0, 0, 0, 0, 0, 0};
    const ClipBits bits{stream, sizeof stream};
    EXPECT_FLOAT_EQ(readPackedValue(bits, 3, format), -128.0f / 127.0f);
    EXPECT_FLOAT_EQ(readPackedValue(bits, 11, format), 1.0f);
    EXPECT_FLOAT_EQ(readPackedValue(bits, 19, format), 1.0f / 127.0f);
    // Unsigned fixed point and the zero-width format.
    EXPECT_FLOAT_EQ(readPackedValue(bits, 11, ClipLayout::makeFormat(0, 0, 8)), 127.0f / 255.0f);
    EXPECT_EQ(readPackedValue(bits, 11, ClipLayout::makeFormat(1, 0, 0)), 0.0f);
}

struct SmallFloatCase {
    const char* name;
    uint32_t e, m, field;
    float expected;
};

class SmallFloats : public testing::TestWithParam<SmallFloatCase> {};

TEST_P(SmallFloats, ExponentBias) {
    const SmallFloatCase& c = GetParam();
    const uint32_t format = ClipLayout::makeFormat(1, c.e, c.m);
    const uint32_t n = 1 + c.e + c.m;
    uint8_t stream[8] = {};
    const uint64_t top = uint64_t(c.field) << (64 - n);
    for (int i = 0; i < 8; ++i) stream[i] = uint8_t(top >> (56 - 8 * i));
    EXPECT_FLOAT_EQ(readPackedValue(ClipBits{stream, 8}, 0, format), c.expected);
}

// B[e] = 128 - 2^(e - 1): the exponent field x gives 2^(B[e] + x - 127).
INSTANTIATE_TEST_SUITE_P(CompressedClip, SmallFloats,
                         testing::Values(SmallFloatCase{"E1Field0", 1, 0, 0b0'0, 1.0f},
                                         SmallFloatCase{"E1Field1", 1, 0, 0b0'1, 2.0f},
                                         SmallFloatCase{"E2Field0", 2, 0, 0b0'00, 0.5f},
                                         SmallFloatCase{"E3Negative", 3, 2, 0b1'101'11, -7.0f},
                                         SmallFloatCase{"E4Field0", 4, 0, 0b0'0000, std::ldexp(1.0f, -7)},
                                         SmallFloatCase{"E5Field20", 5, 3, 0b0'10100'100, std::ldexp(1.5f, 5)},
                                         SmallFloatCase{"E6Field0", 6, 0, 0b0'000000, std::ldexp(1.0f, -31)},
                                         SmallFloatCase{"E7Field64", 7, 1, 0b0'1000000'1, 3.0f},
                                         SmallFloatCase{"E8IsTheSingleExponent", 8, 23,
                                                        std::bit_cast<uint32_t>(-3.25f), -3.25f}),
                         [](const testing::TestParamInfo<SmallFloatCase>& i) { return std::string(i.param.name); });

TEST(CompressedClip, MantissaWiderThanTheSingleIsCutFromTheTop) {
    // e = 1, m = 25: the two lowest mantissa bits drop; exponent field 0 gives 2^0.
    const uint32_t format = ClipLayout::makeFormat(0, 1, 25);
    const uint32_t field = (0u << 25) | (1u << 24) | 3u; // mantissa 0.5 plus two dropped bits
    uint8_t stream[8] = {};
    const uint64_t top = uint64_t(field) << (64 - 26);
    for (int i = 0; i < 8; ++i) stream[i] = uint8_t(top >> (56 - 8 * i));
    EXPECT_FLOAT_EQ(readPackedValue(ClipBits{stream, 8}, 0, format), 1.5f);
}

TEST(CompressedClip, WindowLoadsStopAtTheEndOfTheBytes) {
    // A 3-byte stream: a field at its last bits reads zeros past the end, not the bytes beyond.
    std::vector<uint8_t> backing = {0xFF, 0xFF, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const ClipBits bits{backing.data(), 3};
    EXPECT_EQ(bits.read(16, 8), 0x81u);
    EXPECT_EQ(bits.read(20, 8), 0x10u);
    EXPECT_EQ(bits.read(23, 16), 0x8000u);
}

TEST(CompressedClip, RotationInterpolation) {
    const float h = std::sqrt(0.5f);
    const float q0[4] = {0, 0, 0, 1};
    const float q1[4] = {0, 0, h, h}; // 90 degrees about Z
    float out[4];
    interpolateRotation(q0, q1, 0.5f, out);
    const float s = std::sin(float(M_PI) / 8), c = std::cos(float(M_PI) / 8);
    EXPECT_NEAR(out[2], s, 1e-6f);
    EXPECT_NEAR(out[3], c, 1e-6f);
    // A negative dot product negates q0: the same halfway rotation, not the long way round.
    const float negated[4] = {0, 0, 0, -1};
    interpolateRotation(negated, q1, 0.5f, out);
    EXPECT_NEAR(out[2], s, 1e-6f);
    EXPECT_NEAR(out[3], c, 1e-6f);
    // Within a dot product of 0.999 the result is linear and not renormalised.
    const float a[4] = {0, 0, 0.02f, 0.9998f};
    const float b[4] = {0, 0, -0.02f, 0.9998f};
    interpolateRotation(a, b, 0.25f, out);
    EXPECT_FLOAT_EQ(out[2], 0.75f * 0.02f - 0.25f * 0.02f);
    EXPECT_FLOAT_EQ(out[3], 0.9998f);
}

// The slerp against the same rule worked in double precision from the same float keys: the sign
// that aligns q0 with q1, linear from an aligned dot product of 0.999 on, else sin((1 - t) theta) and
// sin(t theta) over sin theta. Angles between the keys from near 0 through both sides of the linear
// threshold (2.5626 degrees) to near 180 (aligned back to near 0); every component within 3e-7.
TEST(CompressedClip, RotationInterpolationAgainstADoubleSlerp) {
    const double degree = M_PI / 180.0;
    const double angles[] = {0.05, 1.0, 2.5, 2.55, 2.58, 2.6, 5.0, 15.0, 30.0, 45.0, 60.0,
                             75.0, 88.0, 89.9, 90.1, 92.0, 120.0, 150.0, 177.0, 177.5, 179.0, 179.95};
    const float fractions[] = {0.0f, 0.03f, 0.25f, 0.5f, 0.7f, 0.97f, 1.0f};
    // q0 and a unit 4-vector at right angles to it: q1 = cos(a) q0 + sin(a) r.
    const double p[4] = {0.3, -0.5, 0.1, 0.8062257748298549};
    const double r[4] = {0.8062257748298549, 0.1, 0.5, -0.3};
    double worst = 0.0;
    for (double angle : angles) {
        float q0[4], q1[4];
        for (int c = 0; c < 4; ++c) {
            q0[c] = float(p[c]);
            q1[c] = float(std::cos(angle * degree) * p[c] + std::sin(angle * degree) * r[c]);
        }
        double d = 0.0;
        for (int c = 0; c < 4; ++c) d += double(q0[c]) * double(q1[c]);
        const double sign = d < 0.0 ? -1.0 : 1.0;
        d *= sign;
        for (float t : fractions) {
            double w0 = 1.0 - t, w1 = t;
            if (d < 0.999) {
                const double theta = std::acos(d);
                w0 = std::sin((1.0 - t) * theta) / std::sin(theta);
                w1 = std::sin(t * theta) / std::sin(theta);
            }
            float out[4];
            interpolateRotation(q0, q1, t, out);
            for (int c = 0; c < 4; ++c) {
                const double expected = sign * w0 * q0[c] + w1 * q1[c];
                worst = std::max(worst, std::fabs(out[c] - expected));
                EXPECT_NEAR(out[c], expected, 3e-7) << angle << " degrees, t " << t << ", component " << c;
            }
        }
    }
    RecordProperty("worst", std::to_string(worst));
}

// Bit sets of L = 10 frames for the key search, read from bit 5 of a stream.
std::vector<uint8_t> bitSet(const std::vector<int>& marked, uint32_t at) {
    std::vector<uint8_t> b(24, 0);
    for (int j : marked) b[(at + uint32_t(j)) / 8] |= uint8_t(0x80u >> ((at + uint32_t(j)) % 8));
    return b;
}

TEST(CompressedClip, KeySearch) {
    // Marked bits 2 and 6: keys at frames 3 and 7.
    const std::vector<uint8_t> b = bitSet({2, 6}, 5);
    const ClipBits bits{b.data(), uint32_t(b.size())};
    ClipKeys k = findKeys(bits, 5, 10, 1, 0.5f); // between the start key (0) and frame 3
    EXPECT_EQ(k.keys, 2u);
    EXPECT_EQ(k.previous, -1);
    EXPECT_EQ(k.next, 0);
    EXPECT_FLOAT_EQ(k.t, 1.5f / 3.0f);
    k = findKeys(bits, 5, 10, 3, 0.25f); // at frame 3: between keys 0 (frame 3) and 1 (frame 7)
    EXPECT_EQ(k.previous, 0);
    EXPECT_EQ(k.next, 1);
    EXPECT_FLOAT_EQ(k.t, 0.25f / 4.0f);
    k = findKeys(bits, 5, 10, 9, 0.5f); // after the last key: up to the end key at frame 11
    EXPECT_EQ(k.previous, 1);
    EXPECT_EQ(k.next, -1);
    EXPECT_FLOAT_EQ(k.t, 2.5f / 4.0f);
    // Bits past L are not keys.
    const std::vector<uint8_t> past = bitSet({10, 11}, 0);
    k = findKeys(ClipBits{past.data(), uint32_t(past.size())}, 0, 10, 4, 0.0f);
    EXPECT_EQ(k.keys, 0u);
}

TEST(CompressedClip, KeySearchOverTheWholeWindow) {
    // L = 128 with every bit marked: consecutive frames in both halves of the window.
    const std::vector<uint8_t> all(24, 0xFF);
    const ClipBits bits{all.data(), uint32_t(all.size())};
    for (uint32_t f : {0u, 1u, 63u, 64u, 65u, 100u, 127u, 128u}) {
        const ClipKeys k = findKeys(bits, 3, 128, f, 0.75f);
        EXPECT_EQ(k.keys, 128u);
        EXPECT_EQ(k.previous, int32_t(f) - 1) << f;
        EXPECT_EQ(k.next, f < 128 ? int32_t(f) : -1) << f;
        EXPECT_FLOAT_EQ(k.t, 0.75f) << f;
    }
}

// A hand-made clip with one animated plain float track (target 1) in one segment of length L, keys
// at the marked segment frames; the value of frame j is j * j. Sample rate 1: a time is a frame.
//   0x60 targets (Af padded to 4)   0x68 markers {0, L} {L + 1, 0}   0x70 segment table {-, 0x80}
//   0x80 segment: sizes S0-S7, start key at 0xa0, bit set at 0xa4, float stream at 0xa8, then
//   the end-key header at the next multiple of 16 and the end key after it.
std::vector<uint8_t> floatClip(uint32_t length, const std::vector<int>& marked) {
    const uint32_t stream = 0xa8;
    const uint32_t keys = uint32_t(marked.size());
    const uint32_t endHeader = (stream + 4 * keys + 15) & ~15u;
    std::vector<uint8_t> b(endHeader + 32 + 4 + 12, 0);
    putF(b, 0x04, float(length + 1));
    putF(b, 0x08, 1.0f);
    put16(b, 0x12, 2);
    put16(b, 0x24, 1); // Af
    put16(b, 0x60 + 0, 1);
    put32(b, 0x3c, 0x68 - 0x3c);
    put16(b, 0x68, 0);
    put16(b, 0x6a, uint16_t(length));
    put16(b, 0x6c, uint16_t(length + 1));
    put32(b, 0x38, 0x70 - 0x38);
    put32(b, 0x74, 0x80);
    put32(b, 0x80 + 12, 4);        // S3
    put32(b, 0x80 + 28, 4 * keys); // S7
    putF(b, 0xa0, 0.0f);
    for (int j : marked) b[0xa4 + uint32_t(j) / 8] |= uint8_t(0x80u >> (uint32_t(j) % 8));
    for (uint32_t i = 0; i < keys; ++i) putF(b, stream + 4 * i, float((marked[i] + 1) * (marked[i] + 1)));
    putF(b, endHeader + 32, float((length + 1) * (length + 1)));
    return b;
}

// A pose of a 2-bone, 2-float skeleton whose rest pose has recognisable translations.
struct PoseFixture {
    PoseFixture() {
        rest[0].translation[0] = 5.0f;
        rest[1].translation[1] = 6.0f;
        skeleton = ClipSkeleton{2, 2, rest};
        const PoseLayout l = PoseLayout::of(2, 2, 0);
        memory.assign(l.stride / 16 + 1, {});
        stack.init(memory.data(), memory.size() * 16, PoseSkeleton{2, 2, nullptr});
        EXPECT_TRUE(stack.push(1));
        pose = stack.getPose(0);
        pose.floats[0] = pose.floats[1] = 99.0f; // cleared by sampling
    }
    float sample(const std::vector<uint8_t>& blob, float t) {
        sampleCompressedClip(blob.data(), uint32_t(blob.size()), skeleton, pose, t);
        return pose.floats[1];
    }
    struct alignas(16) Block {
        uint8_t bytes[16];
    };
    AnimTransform rest[2];
    ClipSkeleton skeleton;
    std::vector<Block> memory;
    PoseStack stack;
    Pose pose;
};

TEST(CompressedClip, HandMadeClipsPassTheCheck) {
    EXPECT_EQ(checkClipBlob(floatClip(6, {}).data(), uint32_t(floatClip(6, {}).size())), "");
    const std::vector<uint8_t> full = floatClip(6, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(checkClipBlob(full.data(), uint32_t(full.size())), "");
}

TEST(CompressedClip, NoMarkedBitInterpolatesStartToEnd) {
    const uint32_t length = 6;
    const std::vector<uint8_t> blob = floatClip(length, {});
    PoseFixture p;
    const float end = float((length + 1) * (length + 1));
    for (float time : {0.0f, 1.0f, 2.5f, 6.0f, 6.75f}) {
        const uint32_t f = uint32_t(time);
        const float u = time - float(f);
        EXPECT_FLOAT_EQ(p.sample(blob, time), end * (float(f) + u) / float(length + 1)) << time;
    }
    EXPECT_EQ(p.pose.floats[0], 0.0f);
    EXPECT_EQ(*p.pose.header & (kPoseTransforms | kPoseFloats), kPoseTransforms | kPoseFloats);
    EXPECT_EQ(*p.pose.header & (kPoseBoneWeights | kPoseFloatWeights), 0u);
    // Bones the clip does not drive keep the rest pose.
    EXPECT_EQ(p.pose.transforms[0].translation[0], 5.0f);
    EXPECT_EQ(p.pose.transforms[1].translation[1], 6.0f);
}

TEST(CompressedClip, EveryFrameMarkedInterpolatesConsecutiveFrames) {
    const uint32_t length = 6;
    const std::vector<uint8_t> blob = floatClip(length, {0, 1, 2, 3, 4, 5});
    PoseFixture p;
    for (float time : {0.0f, 0.5f, 1.25f, 3.0f, 5.5f, 6.5f}) {
        const float f = std::floor(time), u = time - f;
        EXPECT_FLOAT_EQ(p.sample(blob, time), (1.0f - u) * f * f + u * (f + 1) * (f + 1)) << time;
    }
}

TEST(CompressedClip, TimesBeforeTheStartAndPastTheEnd) {
    const std::vector<uint8_t> blob = floatClip(6, {2});
    PoseFixture p;
    EXPECT_EQ(p.sample(blob, -3.0f), 0.0f);
    EXPECT_EQ(p.sample(blob, std::nanf("")), 0.0f);
    // Past the last segment: its end key (index L, fraction 1.0).
    EXPECT_EQ(p.sample(blob, 7.0f), 49.0f);
    EXPECT_EQ(p.sample(blob, 1000.0f), 49.0f);
    EXPECT_EQ(p.sample(blob, 1e30f), 49.0f);
    // A first segment starting after frame 0: earlier frames sample its start key.
    std::vector<uint8_t> late = blob;
    put16(late, 0x68, 2);
    ASSERT_EQ(checkClipBlob(late.data(), uint32_t(late.size())), "");
    EXPECT_EQ(p.sample(late, 0.0f), 0.0f);
    EXPECT_EQ(p.sample(late, 1.5f), 0.0f);
    EXPECT_FLOAT_EQ(p.sample(late, 3.5f), 4.5f); // local 1.5: halfway to the key at segment frame 3
}

TEST(CompressedClip, KeptKeysFollowTheFrames) {
    // Keys at segment frames 3 and 7 of a 10-frame segment; the end key at frame 11.
    const std::vector<uint8_t> blob = floatClip(10, {2, 6});
    std::vector<ClipKeyCacheUnit> kept(clipKeyCacheUnits(blob.data()));
    ASSERT_GT(kept.size(), 0u);
    ClipKeyCache cache{kept.data(), uint32_t(kept.size()), nullptr};
    PoseFixture plain, cached;
    struct Step {
        float time;
        uint16_t previous, next;
    };
    for (const Step& s : {Step{0.0f, 0, 3}, Step{0.5f, 0, 3}, Step{2.9f, 0, 3}, Step{3.0f, 3, 7}, Step{5.0f, 3, 7},
                          Step{7.5f, 7, 11}, Step{10.5f, 7, 11}, Step{30.0f, 7, 11}, Step{1.0f, 0, 3},
                          Step{6.99f, 3, 7}, Step{-2.0f, 0, 3}}) {
        sampleCompressedClip(blob.data(), uint32_t(blob.size()), cached.skeleton, cached.pose, s.time, &cache);
        EXPECT_EQ(cached.pose.floats[1], plain.sample(blob, s.time)) << s.time;
        EXPECT_EQ(keptTrack(cache, 0).previous, s.previous) << s.time;
        EXPECT_EQ(keptTrack(cache, 0).next, s.next) << s.time;
    }
    EXPECT_EQ(cache.segment, 1u);
    EXPECT_EQ(cache.blob, blob.data());
}

// A clip with constant tracks only and the given marker count: a 48-bit rotation of bone 0, a
// plain translation of bone 1, a constant float of track 3 (past the skeleton: skipped) and of track 0.
std::vector<uint8_t> constantClip(uint16_t markers) {
    std::vector<uint8_t> b(0xd0, 0);
    putF(b, 0x08, 30.0f);
    put16(b, 0x12, markers);
    put16(b, 0x16, 1); // Cr
    put16(b, 0x18, 1); // Ct
    put16(b, 0x1c, 2); // Cf
    // Targets: Cr (padded to 8) at 0x60, Ct at 0x70, Cf at 0x78.
    put16(b, 0x60, 0);
    put16(b, 0x70, 1);
    put16(b, 0x78, 3);
    put16(b, 0x7a, 0);
    if (markers) {
        put32(b, 0x3c, 0x80 - 0x3c);
        put16(b, 0x80, 0);
        put16(b, 0x82, 20);
    }
    // Rotation record at 0x90: a = 32767, b = c = 16383, k = 3.
    const uint64_t record = (uint64_t(32767) << 32) | (uint64_t(16383) << 17) | (uint64_t(16383) << 2) | 3u;
    for (int i = 0; i < 6; ++i) b[0x90 + size_t(i)] = uint8_t(record >> (40 - 8 * i));
    put32(b, 0x40, 0x90 - 0x40);
    put32(b, 0x44, 0xa0 - 0x44);
    putF(b, 0xa0, 1.0f);
    putF(b, 0xa4, 2.0f);
    putF(b, 0xa8, 3.0f);
    put32(b, 0x4c, 0xb0 - 0x4c);
    putF(b, 0xb0, 7.0f);
    putF(b, 0xb4, 0.25f);
    return b;
}

class ConstantOnly : public testing::TestWithParam<uint16_t> {};

TEST_P(ConstantOnly, WritesTheConstantsWithoutASegment) {
    const std::vector<uint8_t> blob = constantClip(GetParam());
    ASSERT_EQ(checkClipBlob(blob.data(), uint32_t(blob.size())), "");
    PoseFixture p;
    p.sample(blob, 0.5f);
    EXPECT_NEAR(p.pose.transforms[0].rotation[0], 0.70711f, 1e-5f);
    EXPECT_NEAR(p.pose.transforms[0].rotation[3], 0.70711f, 1e-5f);
    EXPECT_EQ(p.pose.transforms[0].translation[0], 5.0f);
    const float* t = p.pose.transforms[1].translation;
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[1], 2.0f);
    EXPECT_EQ(t[2], 3.0f);
    EXPECT_EQ(t[3], 1.0f);
    EXPECT_EQ(p.pose.floats[0], 0.25f);
    EXPECT_EQ(p.pose.floats[1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(CompressedClip, ConstantOnly, testing::Values(uint16_t(0), uint16_t(1)),
                         [](const testing::TestParamInfo<uint16_t>& i) {
                             return "Markers" + std::to_string(i.param);
                         });

TEST(CompressedClip, AnimatedTracksNeedTwoMarkers) {
    for (uint16_t markers : {0, 1}) {
        std::vector<uint8_t> blob = constantClip(markers);
        put16(blob, 0x24, 1); // one animated float track
        EXPECT_NE(checkClipBlob(blob.data(), uint32_t(blob.size())), "") << markers;
    }
}

TEST(CompressedClip, WeightBytesAreCopiedWithTheContentFlags) {
    std::vector<uint8_t> blob = constantClip(0);
    blob.resize(0xe0, 0);
    put16(blob, 0x28, 4); // Wb: two bones padded to 4
    put16(blob, 0x2a, 2); // Wf
    put32(blob, 0x30, 0xc0);
    const uint8_t weights[6] = {200, 0, 0, 0, 17, 255};
    std::memcpy(blob.data() + 0xc0, weights, 6);
    ASSERT_EQ(checkClipBlob(blob.data(), uint32_t(blob.size())), "");
    PoseFixture p;
    p.sample(blob, 0.0f);
    EXPECT_EQ(*p.pose.header & 3u, 3u);
    EXPECT_EQ(p.pose.boneWeights[0], 200);
    EXPECT_EQ(p.pose.boneWeights[1], 0);
    EXPECT_EQ(p.pose.floatWeights[0], 17);
    EXPECT_EQ(p.pose.floatWeights[1], 255);
}

// Animation data files whose blob is refused: state 2, one message, no data.
class AnimDataBlobs : public testing::Test {
protected:
    void SetUp() override {
        FileResMgrHandle::s_customResMgr = &fileResources;
        fileResources.setFlags(0);
    }
    void TearDown() override { FileResMgrHandle::s_customResMgr = nullptr; }
    static Bytes animFile(const std::vector<uint8_t>& blob) {
        Bytes f;
        f.str("clip").u32(uint32_t(blob.size())).raw(blob.data(), blob.size());
        return f;
    }

    MemoryFileMgr files;
    FileResMgr fileResources;
};

TEST_F(AnimDataBlobs, ACheckedBlobLoadsSixteenByteAligned) {
    files.add("ok.anim", animFile(floatClip(6, {1, 3})).b);
    BrimCpu::AnimData a("ok.anim");
    a.load();
    EXPECT_EQ(a.getState(), 0);
    ASSERT_NE(a.getData(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.getData()) % 16, 0u);
}

TEST_F(AnimDataBlobs, ARefusedBlobGivesStateTwoAndOneMessage) {
    std::vector<uint8_t> blob = floatClip(6, {1, 3});
    put16(blob, 0x6a, 129); // a segment longer than 128 frames
    files.add("long.anim", animFile(blob).b);
    files.add("short.anim", animFile(std::vector<uint8_t>(40, 0)).b);
    for (const char* path : {"long.anim", "short.anim"}) {
        LogCapture log;
        BrimCpu::AnimData a(path);
        a.load();
        EXPECT_EQ(a.getState(), 2) << path;
        EXPECT_EQ(a.getData(), nullptr) << path;
        EXPECT_EQ(log.count("the clip is refused"), 1u) << log.text();
    }
}

} // namespace
