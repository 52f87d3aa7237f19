#pragma once
// Compressed animation clips: the blob format, its check and the sampler that writes one local pose
// from it at a time.
//
// A clip blob is little-endian and held at a 16-byte aligned address. An absolute offset counts
// from the blob's first byte; a relative offset counts from the u32 field that holds it (0: absent).
// Bit streams are read most significant bit first (bit 0 is bit 7 of the first byte).
//
// Tracks come in four groups (rotations, translations, scales, floats). A track whose value never
// changes is stored once (constant track); the others (animated tracks) are cut into segments of at
// most 128 frames. Per segment, each animated track has a start key, an end key (the next segment's
// first frame) and the keys it needs in between, marked in an L-bit set (bit j marks segment frame
// j + 1). Each group has one storage form: plain floats, the 48-bit smallest-three rotation record,
// or bit-packed components whose widths come from 32-bit descriptors.
//
// ClipLayout is the one description of the positions; the sampler, the blob check and the clip
// writer of the model tools all read it. The fields the sampler does not read are marked "ours":
// the writer fills them and nothing depends on them.

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/brim/PoseStack.h"

namespace Kesto::Brim {

enum ClipGroup : uint32_t { kClipRotations = 0,
                            kClipTranslations = 1,
                            kClipScales = 2,
                            kClipFloats = 3 };

struct ClipLayout {
    // Header.
    static constexpr uint32_t kTagAt = 0x00;          // ours: kTag
    static constexpr uint32_t kDurationAt = 0x04;     // f32 seconds
    static constexpr uint32_t kSampleRateAt = 0x08;   // f32 frames per second
    static constexpr uint32_t kFrameCountAt = 0x0c;   // ours: u16 frames authored
    static constexpr uint32_t kBoneCountAt = 0x0e;    // ours: u16 bones of the skeleton written for
    static constexpr uint32_t kFloatCountAt = 0x10;   // ours: u16 float tracks of that skeleton
    static constexpr uint32_t kMarkerCountAt = 0x12;  // u16 segments + 1
    static constexpr uint32_t kSegmentCountAt = 0x14; // ours: u16 segments
    static constexpr uint32_t kTrackCountsAt = 0x16;  // 8 u16: Cr Ct Cs Cf (constant), Ar At As Af (animated)
    static constexpr uint32_t kKeyCountAt = 0x26;     // ours: u16 keys stored per segment, the largest
    static constexpr uint32_t kBoneWeightsAt = 0x28;  // u16 Wb
    static constexpr uint32_t kFloatWeightsAt = 0x2a; // u16 Wf
    static constexpr uint32_t kFlagsAt = 0x2c;        // u32 storage flags
    static constexpr uint32_t kWeightDataAt = 0x30;   // u32 absolute offset of the weight bytes
    static constexpr uint32_t kBlobSizeAt = 0x34;     // ours: u32 bytes of the blob
    static constexpr uint32_t kSegmentTableAt = 0x38; // relative offsets from here on
    static constexpr uint32_t kMarkerTableAt = 0x3c;
    static constexpr uint32_t kConstantDataAt = 0x40; // four: rotations, translations, scales, floats
    static constexpr uint32_t kDescriptorsAt = 0x50;
    static constexpr uint32_t kReservedAt = 0x54; // ours: 12 bytes of 0
    static constexpr uint32_t kTargetsAt = 0x60;  // u16 target index lists
    static constexpr uint32_t kHeaderBytes = 0x60;

    static constexpr uint32_t kTag = 0x31504C43u; // "CLP1"

    // Storage flags.
    static constexpr uint32_t kRotationsPacked = 1;
    static constexpr uint32_t kTranslationsPacked = 2;
    static constexpr uint32_t kScalesPacked = 4;
    static constexpr uint32_t kFloatsPacked = 8;
    static constexpr uint32_t kRotationsPlain = 16; // only when kRotationsPacked is clear

    static constexpr uint32_t kMarkerBytes = 4;        // u16 start frame, u16 length L
    static constexpr uint32_t kSegmentRecordBytes = 8; // u32 ours (segment data bytes), u32 absolute offset
    static constexpr uint32_t kMaxSegmentLength = 128;

    // Segment data: eight u32 area sizes S0-S7, then the areas; the end-key header holds E0-E2.
    static constexpr uint32_t kSegmentSizesBytes = 32;
    static constexpr uint32_t kEndKeyHeaderBytes = 32;

    // Record sizes in bits of the unpacked forms.
    static constexpr uint32_t kPlainRotationBits = 128;
    static constexpr uint32_t kSmallestThreeBits = 48;
    static constexpr uint32_t kPlainVectorBits = 96;
    static constexpr uint32_t kPlainFloatBits = 32;

    // 48-bit smallest-three: (v - kSmallestThreeMiddle) / kSmallestThreeScale for a, b and c.
    static constexpr float kSmallestThreeMiddle = 16383.5f;
    static constexpr float kSmallestThreeScale = 23169.767578125f;
    static constexpr uint32_t kSmallestThreeMax = 32767;

    // Target list entries of group g, constant (animated = false) or animated, padded.
    static constexpr uint32_t paddedTargets(uint32_t count, uint32_t group, bool animated) {
        const uint32_t to = (!animated && group == kClipRotations) ? 8u : 4u; // a power of two
        return (count + to - 1) & ~(to - 1);
    }
    static constexpr bool isPacked(uint32_t flags, uint32_t group) { return (flags >> group) & 1u; }
    // Bits of one key of group g in an unpacked form.
    static constexpr uint32_t recordBits(uint32_t flags, uint32_t group) {
        if (group == kClipRotations) return (flags & kRotationsPlain) ? kPlainRotationBits : kSmallestThreeBits;
        return group == kClipFloats ? kPlainFloatBits : kPlainVectorBits;
    }

    // A descriptor: three 10-bit component formats {s:1, e:4, m:5} at bits 31-22, 21-12 and 11-2;
    // bits 1-0 the dropped quaternion component (rotations).
    static constexpr uint32_t componentFormat(uint32_t descriptor, uint32_t c) {
        return (descriptor >> (22u - 10u * c)) & 0x3FFu;
    }
    static constexpr uint32_t formatSign(uint32_t format) { return format >> 9; }
    static constexpr uint32_t formatExponent(uint32_t format) { return (format >> 5) & 15u; }
    static constexpr uint32_t formatMantissa(uint32_t format) { return format & 31u; }
    static constexpr uint32_t formatBits(uint32_t format) {
        return formatSign(format) + formatExponent(format) + formatMantissa(format);
    }
    static constexpr uint32_t makeFormat(uint32_t s, uint32_t e, uint32_t m) {
        return ((s & 1u) << 9) | ((e & 15u) << 5) | (m & 31u);
    }
    static constexpr uint32_t makeDescriptor(uint32_t f1, uint32_t f2, uint32_t f3, uint32_t dropped = 0) {
        return (f1 << 22) | (f2 << 12) | (f3 << 2) | (dropped & 3u);
    }
    static constexpr uint32_t descriptorBits(uint32_t descriptor) {
        return formatBits(componentFormat(descriptor, 0)) + formatBits(componentFormat(descriptor, 1)) +
               formatBits(componentFormat(descriptor, 2));
    }
    // Largest exponent width (B[e] ends at 8) and component width.
    static constexpr uint32_t kMaxExponentBits = 8;
    static constexpr uint32_t kMaxComponentBits = 32;
    // Exponent bias of a small float with e exponent bits: 128 - 2^(e - 1).
    static constexpr uint32_t exponentBias(uint32_t e) { return 128u - (1u << (e - 1u)); }
};

// The bytes of a blob; every bit-stream read stays inside them.
struct ClipBits {
    const uint8_t* data = nullptr;
    uint32_t size = 0;

    // The 40 bits from the byte holding bit, big-endian, in the low 40 bits (zeros past the end).
    uint64_t load40(uint64_t bit) const {
        const uint64_t at = bit >> 3;
        if (at + 8 <= size) {
            uint64_t v;
            std::memcpy(&v, data + at, 8);
            return __builtin_bswap64(v) >> 24;
        }
        uint64_t v = 0;
        for (uint64_t i = 0; i < 5; ++i) v = (v << 8) | (at + i < size ? data[at + i] : 0u);
        return v;
    }
    // n (0 to 32) bits from bit on.
    uint32_t read(uint64_t bit, uint32_t n) const {
        if (n == 0) return 0;
        const uint64_t w = load40(bit) >> (40u - uint32_t(bit & 7u) - n);
        return uint32_t(w & ((uint64_t(1) << n) - 1u));
    }
};

// One component of a 10-bit format at bit (see ClipLayout). Formats wider than the check allows
// read 0.
inline float readPackedValue(const ClipBits& bits, uint64_t bit, uint32_t format);
// A bit-packed rotation: three components by the descriptor's formats, the fourth (bits 1-0 of the
// descriptor) rebuilt as the square root of what the others leave.
void readPackedQuaternion(const ClipBits& bits, uint64_t bit, uint32_t descriptor, float out[4]);
// A 6-byte smallest-three record.
void readSmallestThree(const uint8_t* record, float out[4]);

// Where a track's keys lie around frame index f + u of a segment of length L: the previous key is
// key `previous` of the track's stream (-1: its start key), the next is key `next` (-1: its end
// key); `keys` is the number of keys the track has in the segment, t the fraction between the two.
struct ClipKeys {
    int32_t previous = -1;
    int32_t next = -1;
    uint32_t keys = 0;
    float t = 0.0f;
    uint32_t previousFrame = 0; // segment frames of the two keys
    uint32_t nextFrame = 0;
};
inline ClipKeys findKeys(const ClipBits& bits, uint64_t bitSetBit, uint32_t length, uint32_t f, float u);

// Interpolation as the sampler does it: shortest-path slerp (linear when the keys are within a
// dot product of 0.999), not renormalised; and per-component lerp.
void interpolateRotation(const float q0[4], const float q1[4], float t, float out[4]);

// Why a blob cannot be sampled (empty when it can): every offset, table, area and bit stream must
// lie inside the blob, and segment lengths, start frames, formats and target lists must hold.
std::string checkClipBlob(const uint8_t* blob, uint32_t size);

// What sampling needs of a skeleton: its counts and rest pose (null: identity transforms).
struct ClipSkeleton {
    uint32_t boneCount = 0;
    uint32_t floatCount = 0;
    const AnimTransform* restPose = nullptr;
};

// The keys a playing clip keeps between samples: per animated track, the two keys around the frame
// it sampled last, as decoded, with what their interpolation needs; and the kept segment's key
// steps: for each frame, the tracks that have a key there, each with where its key after that one
// lies and that key's frame. A later sample between the same keys of the same segment only
// interpolates; one a few frames on steps just the tracks listed at the frames it passed, and one
// further on or back finds every track's keys afresh. The pose is the same as without the cache.
// The caller owns the memory (clipKeyCacheUnits units of the blob) and keeps it with the clip;
// sampling another blob through the cache starts it afresh (a caller that replaces the blob's bytes
// or the cache's memory in place sets blob to null). Too little memory: the cache is not used. The
// cache lays its units out group by group, each field of the group's tracks in an array of its
// own, so that a sample between the same keys reads and writes them in order.
struct alignas(16) ClipKeyCacheUnit {
    float storage[16] = {};
};
static_assert(sizeof(ClipKeyCacheUnit) == 64);

struct ClipKeyCache {
    ClipKeyCacheUnit* units = nullptr;
    uint32_t capacity = 0;         // units that fit
    const uint8_t* blob = nullptr; // the blob the kept keys belong to
    uint32_t segment = 0;          // their segment + 1 (0: nothing kept)
    uint32_t checkedBones = 0;     // bone count + 1 of the skeleton last checked against the blob (0: none)
    bool everyBone = false;        // the blob writes each of those bones whole: no rest pose to copy
    // Where the kept segment lies, so that a sample in it reads neither the marker and segment
    // tables nor the segment's area sizes again: its start frame, the next marker's start frame,
    // its length, and the byte positions of its areas (start keys and key streams of the four
    // groups, key bit sets, end keys of the four groups).
    uint32_t segmentStart = 0;
    uint32_t nextStart = 0;
    uint32_t segmentLength = 0;
    uint32_t areas[13] = {};
    // The frame index in that segment sampled last: a sample at the same index finds every kept
    // track between its keys.
    uint32_t frame = 0;
};

// Units of key cache a checked blob needs: room for two keys of each animated track with their
// frames (and angles), and for the key steps of the segment with the most keys (8 bytes a key, and
// about 2 KiB). 0 for a clip of constant tracks only.
uint32_t clipKeyCacheUnits(const uint8_t* blob);

// What a key cache keeps of animated track i of the blob it last sampled (tracks counted group after
// group): the segment frames of the two keys and, for rotations, the angle between them (-1: the
// keys are interpolated linearly). For tests and tools; i must be one of the blob's animated tracks.
struct ClipKeptTrack {
    uint32_t previous = 0;
    uint32_t next = 0;
    float theta = -1.0f;
};
ClipKeptTrack keptTrack(const ClipKeyCache& cache, uint32_t i);

// Writes the local pose of a checked blob at time t (seconds) into pose, a pose of the skeleton's
// layout: its weight bytes (when the clip has any), the rest pose under every bone the clip does
// not drive, float tracks 0 where not driven, then every track at its target. Targets at or past
// the skeleton's counts are skipped. Does not allocate. With a cache, keys found by an earlier
// sample are reused.
void sampleCompressedClip(const uint8_t* blob, uint32_t size, const ClipSkeleton& skeleton, const Pose& pose,
                          float t, ClipKeyCache* cache = nullptr);

// Header values.
inline uint16_t clipU16(const uint8_t* blob, uint32_t at) {
    uint16_t v;
    std::memcpy(&v, blob + at, 2);
    return v;
}
inline uint32_t clipU32(const uint8_t* blob, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, blob + at, 4);
    return v;
}
inline float clipF32(const uint8_t* blob, uint32_t at) {
    float v;
    std::memcpy(&v, blob + at, 4);
    return v;
}

namespace ClipDetail {

// 1 / (2^m - 1) for fixed-point fields of m bits.
struct FixedScales {
    float scale[33] = {};
    constexpr FixedScales() {
        for (uint32_t m = 1; m <= 32; ++m) scale[m] = float(1.0 / double((uint64_t(1) << m) - 1u));
    }
};
inline constexpr FixedScales kFixedScales{};

constexpr uint32_t popcount64(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return uint32_t((v * 0x0101010101010101ull) >> 56);
}

constexpr uint64_t topBits(uint32_t k) { return k == 0 ? 0 : ~uint64_t(0) << (64u - k); }

} // namespace ClipDetail

// Whether a format decodes (others read 0): not empty, at most 32 bits, an exponent B[e] covers.
constexpr bool packedFormatReads(uint32_t format) {
    const uint32_t e = ClipLayout::formatExponent(format);
    const uint32_t m = ClipLayout::formatMantissa(format);
    return !(e == 0 && m == 0) && ClipLayout::formatBits(format) <= ClipLayout::kMaxComponentBits &&
           e <= ClipLayout::kMaxExponentBits;
}

// The value of a field of a format that decodes.
__attribute__((always_inline)) inline float packedFieldValue(uint32_t field, uint32_t format) {
    const uint32_t s = ClipLayout::formatSign(format);
    const uint32_t e = ClipLayout::formatExponent(format);
    const uint32_t m = ClipLayout::formatMantissa(format);
    const uint32_t n = s + e + m;
    if (e > 0) {
        const uint32_t sign = s ? field >> (n - 1) : 0u;
        const uint32_t exponent = (field >> m) & ((1u << e) - 1u);
        uint32_t mantissa = uint32_t(field & ((uint64_t(1) << m) - 1u));
        mantissa = m <= 23 ? mantissa << (23 - m) : mantissa >> (m - 23);
        const uint32_t word = (sign << 31) | ((ClipLayout::exponentBias(e) + exponent) << 23) | mantissa;
        float v;
        std::memcpy(&v, &word, 4);
        return v;
    }
    if (!s) return float(field) * ClipDetail::kFixedScales.scale[m];
    // Two's complement on m + 1 bits.
    const int32_t value = int32_t(field << (32u - n)) >> (32u - n);
    return float(value) * ClipDetail::kFixedScales.scale[m];
}

__attribute__((always_inline)) inline float readPackedValue(const ClipBits& bits, uint64_t bit, uint32_t format) {
    if (!packedFormatReads(format)) return 0.0f;
    return packedFieldValue(bits.read(bit, ClipLayout::formatBits(format)), format);
}

__attribute__((always_inline)) inline ClipKeys findKeys(const ClipBits& bits, uint64_t bitSetBit, uint32_t length, uint32_t f, float u) {
    using ClipDetail::popcount64;
    using ClipDetail::topBits;
    uint64_t hi = 0, lo = 0;
    if (length > 0) hi = uint64_t(bits.read(bitSetBit, 32)) << 32;
    if (length > 32) hi |= bits.read(bitSetBit + 32, 32);
    if (length > 64) lo = uint64_t(bits.read(bitSetBit + 64, 32)) << 32;
    if (length > 96) lo |= bits.read(bitSetBit + 96, 32);
    hi &= topBits(length < 64 ? length : 64u);
    lo &= topBits(length > 64 ? length - 64 : 0u);
    const uint64_t beforeHi = hi & topBits(f < 64 ? f : 64u);
    const uint64_t beforeLo = lo & topBits(f > 64 ? f - 64 : 0u);
    ClipKeys k;
    const uint32_t before = popcount64(beforeHi) + popcount64(beforeLo);
    k.keys = popcount64(hi) + popcount64(lo);
    // Frame of the previous key: the last marked bit before f (bit p marks frame p + 1), else 0.
    uint32_t previousFrame = 0;
    if (beforeLo) previousFrame = 128u - uint32_t(__builtin_ctzll(beforeLo));
    else if (beforeHi) previousFrame = 64u - uint32_t(__builtin_ctzll(beforeHi));
    // Frame of the next key: the first marked bit at or after f, else the end key at L + 1.
    const uint64_t afterHi = hi & ~beforeHi;
    const uint64_t afterLo = lo & ~beforeLo;
    uint32_t nextFrame = length + 1;
    if (afterHi) nextFrame = uint32_t(__builtin_clzll(afterHi)) + 1u;
    else if (afterLo) nextFrame = 65u + uint32_t(__builtin_clzll(afterLo));
    k.previous = int32_t(before) - 1;
    k.next = before < k.keys ? int32_t(before) : -1;
    k.t = (float(f) + u - float(previousFrame)) / float(nextFrame - previousFrame);
    k.previousFrame = previousFrame;
    k.nextFrame = nextFrame;
    return k;
}

} // namespace Kesto::Brim
