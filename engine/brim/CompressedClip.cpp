#include "engine/brim/CompressedClip.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Kesto::Brim {

namespace {

using L = ClipLayout;

constexpr const char* kGroupNames[4] = {"rotation", "translation", "scale", "float"};

// The header values the sampler and the check read.
struct ClipHeader {
    uint32_t markers = 0;
    uint32_t constants[4] = {};
    uint32_t animated[4] = {};
    uint32_t weightBytes = 0; // Wb + Wf
    uint32_t flags = 0;
    // First entry of each target list: [group][0 constant, 1 animated].
    uint32_t targets[4][2] = {};
    uint32_t targetEntries = 0;
    // First descriptor of each bit-packed group (its shared one), and how many there are.
    uint32_t descriptorBase[4] = {};
    uint32_t descriptorCount = 0;
    uint32_t animatedTotal = 0;

    explicit ClipHeader(const uint8_t* b) {
        markers = clipU16(b, L::kMarkerCountAt);
        for (uint32_t g = 0; g < 4; ++g) {
            constants[g] = clipU16(b, L::kTrackCountsAt + 2 * g);
            animated[g] = clipU16(b, L::kTrackCountsAt + 8 + 2 * g);
        }
        weightBytes = uint32_t(clipU16(b, L::kBoneWeightsAt)) + clipU16(b, L::kFloatWeightsAt);
        flags = clipU32(b, L::kFlagsAt);
        uint32_t entry = 0;
        for (uint32_t animatedList = 0; animatedList < 2; ++animatedList)
            for (uint32_t g = 0; g < 4; ++g) {
                targets[g][animatedList] = entry;
                entry += L::paddedTargets(animatedList ? animated[g] : constants[g], g, animatedList != 0);
            }
        targetEntries = entry;
        for (uint32_t g = 0; g < 4; ++g) {
            animatedTotal += animated[g];
            if (!L::isPacked(flags, g)) continue;
            descriptorBase[g] = descriptorCount;
            descriptorCount += 1 + animated[g];
        }
    }
};

// Position an offset field points at (0 when absent).
uint64_t relative(const uint8_t* b, uint32_t field) {
    const uint32_t off = clipU32(b, field);
    return off ? uint64_t(field) + off : 0;
}

constexpr uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

// The areas of one segment's data, as byte positions in the blob.
struct SegmentAreas {
    uint64_t start[4] = {};
    uint64_t startBytes[4] = {};
    uint64_t bitSets = 0;
    uint64_t bitSetBytes = 0;
    uint64_t stream[4] = {};
    uint64_t streamBytes[4] = {};
    uint64_t endHeader = 0;
    uint64_t end[4] = {};
    uint64_t endBytes[3] = {};
};

// Areas up to the end-key header; seg + 32 must lie inside the blob.
void areasBeforeEnd(const uint8_t* b, uint64_t seg, uint32_t length, uint32_t animatedTotal, SegmentAreas& a) {
    uint32_t s[8];
    std::memcpy(s, b + seg, sizeof s);
    uint64_t p = seg + L::kSegmentSizesBytes;
    for (uint32_t g = 0; g < 4; ++g) {
        a.start[g] = p;
        a.startBytes[g] = s[g];
        p += s[g];
    }
    a.bitSets = p;
    a.bitSetBytes = (uint64_t(length) * animatedTotal + 7) / 8;
    p += a.bitSetBytes;
    for (uint32_t g = 0; g < 4; ++g) {
        if (g == kClipFloats) p = alignUp(p, 4);
        a.stream[g] = p;
        a.streamBytes[g] = s[4 + g];
        p += s[4 + g];
    }
    a.endHeader = alignUp(p, 16);
}

// The end-key areas; the end-key header must lie inside the blob.
void endAreas(const uint8_t* b, SegmentAreas& a) {
    uint64_t p = a.endHeader + L::kEndKeyHeaderBytes;
    for (uint32_t g = 0; g < 3; ++g) {
        a.end[g] = p;
        a.endBytes[g] = clipU32(b, uint32_t(a.endHeader + 4 * g));
        p += a.endBytes[g];
    }
    a.end[kClipFloats] = p;
}

uint32_t keyBits(const uint8_t* b, const ClipHeader& h, uint64_t descriptors, uint32_t group, int32_t track) {
    if (!L::isPacked(h.flags, group)) return L::recordBits(h.flags, group);
    const uint32_t index = h.descriptorBase[group] + uint32_t(track + 1);
    return L::descriptorBits(clipU32(b, uint32_t(descriptors + 4ull * index)));
}

// ---- Key decoding and interpolation ----

// Four floats operated on together; each lane rounds as the same scalar expression does. A decoded
// key stays in one: written as four floats and read back as a whole, it would wait for the stores.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

__attribute__((always_inline)) inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline Float4 placeDropped(float a, float b, float c, uint32_t k) {
    const float sum = (a * a + b * b) + c * c;
    const float d = std::sqrt(std::min(std::max(1.0f - sum, 0.0f), 1.0f));
    // Lanes before k take a, b, c in turn, lane k takes d, lanes after it take the component before
    // them; chosen lane by lane rather than by a branch: k changes from track to track.
    const Int4 lane = {0, 1, 2, 3};
    const Int4 dropped = Int4{} + int32_t(k & 3u);
    const Float4 before = {a, b, c, c};
    const Float4 after = {a, a, b, c};
    return lane < dropped ? before : lane == dropped ? Float4{} + d
                                                     : after;
}

__attribute__((always_inline)) inline Float4 packedQuaternion(const ClipBits& bits, uint64_t bit, uint32_t descriptor) {
    const uint32_t f0 = L::componentFormat(descriptor, 0);
    const uint32_t f1 = L::componentFormat(descriptor, 1);
    const uint32_t f2 = L::componentFormat(descriptor, 2);
    const float a = readPackedValue(bits, bit, f0);
    bit += L::formatBits(f0);
    const float b = readPackedValue(bits, bit, f1);
    const float c = readPackedValue(bits, bit + L::formatBits(f1), f2);
    return placeDropped(a, b, c, descriptor & 3u);
}

// A record from its 48 bits, big-endian, in the low bits of v.
__attribute__((always_inline)) inline Float4 smallestThreeBits(uint64_t v) {
    const auto component = [](uint64_t field) {
        return (float(uint32_t(field & 0x7FFFu)) - L::kSmallestThreeMiddle) / L::kSmallestThreeScale;
    };
    return placeDropped(component(v >> 32), component(v >> 17), component(v >> 2), uint32_t(v & 3u));
}

__attribute__((always_inline)) inline Float4 smallestThree(const uint8_t* record) {
    uint64_t v = 0;
    for (int i = 0; i < 6; ++i) v = (v << 8) | record[i];
    return smallestThreeBits(v);
}

// Keys whose aligned dot product reaches this are interpolated linearly rather than slerped.
constexpr float kLinearKeysCosine = 0.999f;

// The dot product of two keys, summed in the same order wherever it is taken, so that kept and
// freshly decoded keys give the same angle.
__attribute__((always_inline)) inline float dot4(Float4 a, Float4 b) {
    const Float4 products = a * b;
    return ((products[0] + products[1]) + products[2]) + products[3];
}

// The sines and arc cosines of the slerp, four at a time. Both paths of the sampler take them
// from here, lane by lane the same arithmetic, so that a kept track and a freshly decoded one give
// the same weights.
//
// sin x for 0 <= x <= pi / 2 (the angles the slerp takes): its series up to x^13, whose remainder
// there stays below 1e-9.
__attribute__((always_inline)) inline Float4 slerpSin(Float4 x) {
    const Float4 x2 = x * x;
    Float4 p = Float4{} + 1.6059043836821614e-10f; // 1 / 13!
    p = p * x2 + -2.505210838544172e-8f;           // -1 / 11!
    p = p * x2 + 2.755731922398589e-6f;            // 1 / 9!
    p = p * x2 + -1.984126984126984e-4f;           // -1 / 7!
    p = p * x2 + 8.333333333333333e-3f;            // 1 / 5!
    p = p * x2 + -1.6666666666666666e-1f;          // -1 / 3!
    return x + x * x2 * p;
}

__attribute__((always_inline)) inline Float4 sqrt4(Float4 x) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(x);
#else
    return Float4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

// acos x for 0 <= x <= 1: pi / 2 - asin x below 1 / 2, else 2 asin sqrt((1 - x) / 2), with asin z
// for z up to 1 / 2 as z + z^3 P(z^2) (a minimax fit, within 1 ulp or so).
__attribute__((always_inline)) inline Float4 slerpAcos(Float4 x) {
    const Int4 small = x < 0.5f;
    const Float4 z = small ? x : sqrt4(0.5f * (1.0f - x));
    const Float4 z2 = z * z;
    Float4 p = Float4{} + 4.2163199048e-2f;
    p = p * z2 + 2.4181311049e-2f;
    p = p * z2 + 4.5470025998e-2f;
    p = p * z2 + 7.4953002686e-2f;
    p = p * z2 + 1.6666752422e-1f;
    const Float4 a = z + z * z2 * p;
    return small ? 1.5707963267948966f - a : 2.0f * a;
}

// The angle between two aligned keys from their dot product d (0 <= d), with 1 / sin of it; angle
// -1 and 0 where the keys are close enough to be interpolated linearly.
__attribute__((always_inline)) inline void slerpAngles(Float4 d, Float4& theta, Float4& inverseSin) {
    const Int4 curved = d < kLinearKeysCosine;
    const Float4 angle = slerpAcos(curved ? d : Float4{});
    theta = curved ? angle : Float4{} - 1.0f;
    inverseSin = curved ? 1.0f / slerpSin(angle) : Float4{};
}

// Slerp in two steps, so that a key cache can keep the first: the sign that aligns q0 with q1, and
// the angle between them with 1 / sin of it (angle -1: the keys are close, interpolated linearly).
__attribute__((always_inline)) inline void slerpAngle(float d, float& sign, float& theta, float& inverseSin) {
    sign = 1.0f;
    if (d < 0.0f) {
        sign = -1.0f;
        d = -d;
    }
    if (d < kLinearKeysCosine) {
        Float4 angle, inverse;
        slerpAngles(Float4{} + d, angle, inverse);
        theta = angle[0];
        inverseSin = inverse[0];
    } else {
        theta = -1.0f;
        inverseSin = 0.0f;
    }
}

__attribute__((always_inline)) inline void slerpSetup(const float q0[4], const float q1[4], float& sign, float& theta,
                                                      float& inverseSin) {
    slerpAngle(q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3], sign, theta, inverseSin);
}

__attribute__((always_inline)) inline void slerpWeights(float theta, float inverseSin, float t, float& w0, float& w1) {
    if (theta >= 0.0f) {
        const Float4 w = slerpSin(Float4{(1.0f - t) * theta, t * theta, 0.0f, 0.0f}) * inverseSin;
        w0 = w[0];
        w1 = w[1];
    } else {
        w0 = 1.0f - t;
        w1 = t;
    }
}

__attribute__((always_inline)) inline void slerp(const float q0[4], const float q1[4], float t, float out[4]) {
    float sign, theta, inverseSin, w0, w1;
    slerpSetup(q0, q1, sign, theta, inverseSin);
    slerpWeights(theta, inverseSin, t, w0, w1);
    w0 *= sign;
    for (int c = 0; c < 4; ++c) out[c] = q0[c] * w0 + q1[c] * w1;
}

// ---- Sampling ----

enum class Form { Plain,
                  SmallestThree,
                  Packed };

// The three components of a bit-packed key from one 64-bit load, when the key has at most 56 bits
// and the load stays inside the blob: the same values as reading each component on its own.
// How a component of each 10-bit format is read from the top of a 64-bit window, worked out once:
// fixed point as the window shifted down (arithmetically when signed) times 1 / (2^m - 1), a small
// float as its sign bit and its exponent and mantissa shifted into place with the exponent bias
// added. Each format takes one of the two readings (the other gives the bits 0), so that reading
// a component takes no branch: the formats change from track to track in no order a predictor
// could follow. Formats that do not read take neither.
struct FormatReading {
    uint8_t bits = 0;        // n: the window moves on by this much
    uint8_t fixedShift = 63; // fixed point: 64 - n (63 otherwise: the window's top bit, times 0)
    uint8_t arithmetic = 0;  // fixed point: signed
    uint8_t dropSign = 0;    // small float: the sign bit leads
    uint8_t floatShift = 63; // small float: brings the exponent's lowest bit to bit 23
    uint32_t floatMask = 0;  // small float: the exponent and mantissa bits, in place
    uint32_t bias = 0;       // small float: the exponent bias, in place
    float scale = 0.0f;      // fixed point: 1 / (2^m - 1)
};

struct FormatReadings {
    FormatReading reading[1024];
    constexpr FormatReadings() : reading{} {
        for (uint32_t format = 0; format < 1024; ++format) {
            FormatReading& r = reading[format];
            const uint32_t s = L::formatSign(format), e = L::formatExponent(format), m = L::formatMantissa(format);
            r.bits = uint8_t(s + e + m);
            if (!packedFormatReads(format)) continue;
            if (e == 0) {
                r.fixedShift = uint8_t(64u - r.bits);
                r.arithmetic = uint8_t(s);
                r.scale = ClipDetail::kFixedScales.scale[m];
            } else {
                const uint32_t kept = m < 23 ? m : 23u; // mantissa bits past 23 are cut
                r.dropSign = uint8_t(s);
                r.floatShift = uint8_t(41u - e);
                r.floatMask = ((uint32_t(1) << (e + kept)) - 1u) << (23u - kept);
                r.bias = L::exponentBias(e) << 23;
            }
        }
    }
};
inline constexpr FormatReadings kFormatReadings{};

// packedFieldValue of the component at the top of w.
__attribute__((always_inline)) inline float packedComponent(uint64_t w, const FormatReading& r) {
    // Both shifts, one kept by a mask rather than a branch.
    const uint64_t signedMask = uint64_t(0) - r.arithmetic;
    const int64_t fixed = int64_t((uint64_t(int64_t(w) >> r.fixedShift) & signedMask) |
                                  ((w >> r.fixedShift) & ~signedMask));
    const float fixedValue = float(fixed) * r.scale;
    uint32_t word;
    std::memcpy(&word, &fixedValue, 4);
    const uint32_t sign = uint32_t(w >> 32) & (uint32_t(r.dropSign) << 31);
    word |= sign | ((uint32_t((w << r.dropSign) >> r.floatShift) & r.floatMask) + r.bias);
    float v;
    std::memcpy(&v, &word, 4);
    return v;
}

__attribute__((always_inline)) inline bool packedComponents(const ClipBits& bits, uint64_t bit, uint32_t descriptor,
                                                            float v[3]) {
    const FormatReading& r0 = kFormatReadings.reading[L::componentFormat(descriptor, 0)];
    const FormatReading& r1 = kFormatReadings.reading[L::componentFormat(descriptor, 1)];
    const FormatReading& r2 = kFormatReadings.reading[L::componentFormat(descriptor, 2)];
    const uint64_t at = bit >> 3;
    if (at + 8 > bits.size || uint32_t(r0.bits) + r1.bits + r2.bits > 56) return false;
    uint64_t w;
    std::memcpy(&w, bits.data + at, 8);
    w = __builtin_bswap64(w) << (bit & 7u);
    v[0] = packedComponent(w, r0);
    w <<= r0.bits;
    v[1] = packedComponent(w, r1);
    v[2] = packedComponent(w << r1.bits, r2);
    return true;
}

// One key of group G in form F at bit (the lanes a key does not have: 0).
template <uint32_t G, Form F>
__attribute__((always_inline)) inline Float4 decodeKey(const ClipBits& bits, uint64_t bit, uint32_t descriptor) {
    if constexpr (G == kClipRotations) {
        if constexpr (F == Form::Plain) return load4(reinterpret_cast<const float*>(bits.data + (bit >> 3)));
        else if constexpr (F == Form::SmallestThree) {
            // One 8-byte load where the bytes past the record are still the blob's.
            const uint64_t at = bit >> 3;
            if (at + 8 > bits.size) return smallestThree(bits.data + at);
            uint64_t v;
            std::memcpy(&v, bits.data + at, 8);
            return smallestThreeBits(__builtin_bswap64(v) >> 16);
        } else {
            float abc[3];
            if (packedComponents(bits, bit, descriptor, abc)) return placeDropped(abc[0], abc[1], abc[2], descriptor & 3u);
            return packedQuaternion(bits, bit, descriptor);
        }
    } else if constexpr (G == kClipFloats) {
        float v = 0.0f;
        if constexpr (F == Form::Plain) std::memcpy(&v, bits.data + (bit >> 3), 4);
        else v = readPackedValue(bits, bit, L::componentFormat(descriptor, 0));
        return Float4{v, 0.0f, 0.0f, 0.0f};
    } else {
        float v[3];
        if constexpr (F == Form::Plain) {
            std::memcpy(v, bits.data + (bit >> 3), 12);
        } else if (!packedComponents(bits, bit, descriptor, v)) {
            const uint32_t f0 = L::componentFormat(descriptor, 0);
            const uint32_t f1 = L::componentFormat(descriptor, 1);
            const uint32_t f2 = L::componentFormat(descriptor, 2);
            v[0] = readPackedValue(bits, bit, f0);
            bit += L::formatBits(f0);
            v[1] = readPackedValue(bits, bit, f1);
            v[2] = readPackedValue(bits, bit + L::formatBits(f1), f2);
        }
        return Float4{v[0], v[1], v[2], 0.0f};
    }
}

// Where tracks write: the pose's arrays and the skeleton's counts, read once per group (a store
// into the pose could otherwise alias them).
struct PoseTargets {
    AnimTransform* transforms;
    float* floats;
    uint32_t boneCount;
    uint32_t floatCount;
};

template <uint32_t G>
__attribute__((always_inline)) inline void writeTarget(const PoseTargets& p, uint32_t target, Float4 v) {
    if constexpr (G == kClipFloats) {
        if (target < p.floatCount) p.floats[target] = v[0];
    } else {
        if (target >= p.boneCount) return;
        AnimTransform& x = p.transforms[target];
        if constexpr (G == kClipRotations) {
            std::memcpy(x.rotation, &v, 16);
        } else {
            v[3] = 1.0f;
            std::memcpy(G == kClipTranslations ? x.translation : x.scale, &v, 16);
        }
    }
}

template <uint32_t G>
__attribute__((always_inline)) inline void interpolate(const float a[4], const float b[4], float t, float out[4]) {
    if constexpr (G == kClipRotations) {
        slerp(a, b, t, out);
    } else if constexpr (G == kClipFloats) {
        out[0] = (1.0f - t) * a[0] + t * b[0];
    } else {
        for (int c = 0; c < 3; ++c) out[c] = a[c] + t * (b[c] - a[c]);
    }
}

// What decoding one segment at one frame position needs.
struct SegmentContext {
    const uint8_t* blob;
    ClipBits bits;
    const ClipHeader* header;
    PoseTargets out;
    const uint16_t* targets;
    uint64_t descriptors; // byte position of the descriptor table (0: none)
    bool hasSegment;
    SegmentAreas areas;
    uint32_t length;
    uint32_t frame;
    float fraction;
    ClipKeyCacheUnit* cache; // the key cache's memory, or null
    bool kept;               // the cache holds this segment's tracks
    uint32_t lastFrame;      // kept: the last sample's frame index (at that index every track is between its keys)
};

template <uint32_t G, Form F>
void decodeConstants(const SegmentContext& c) {
    const uint32_t count = c.header->constants[G];
    if (!count) return;
    const uint16_t* targets = c.targets + c.header->targets[G][0];
    uint32_t descriptor = 0;
    uint32_t bitsPerKey = L::recordBits(c.header->flags, G);
    if constexpr (F == Form::Packed) {
        descriptor = clipU32(c.blob, uint32_t(c.descriptors + 4ull * c.header->descriptorBase[G]));
        bitsPerKey = L::descriptorBits(descriptor);
    }
    const uint64_t base = relative(c.blob, L::kConstantDataAt + 4 * G) * 8;
    const PoseTargets out = c.out;
    for (uint32_t i = 0; i < count; ++i)
        writeTarget<G>(out, targets[i], decodeKey<G, F>(c.bits, base + uint64_t(i) * bitsPerKey, descriptor));
}

// ---- Kept keys ----

// Floats of a kept track's two keys: rotations and vectors key0[4] then key1[4], floats key0 then
// key1. Vectors hold 1 in lane 3, so that interpolating them gives the 1 a pose holds there.
template <uint32_t G>
constexpr uint32_t kKeyFloats = G == kClipFloats ? 2u : 8u;

// The kept keys of one group in a cache's memory, each field in an array over the group's tracks.
// A rotation's key0 is negated when the keys' dot product is negative, theta is the angle between
// the keys (-1: interpolated linearly) and inverseSin 1 / sin(theta). The key frames are segment
// frames, held as floats for the fractions.
struct KeptGroup {
    float* keys;
    float* previous;
    float* next;
    float* theta; // rotations
    float* inverseSin;
};

// A cache's memory holds the keys of the four groups, then the key frames of each group and the
// rotations' angles (16-byte keys aligned), then the key steps of the kept segment.
uint32_t keptFloats(const ClipHeader& h) {
    const uint32_t* n = h.animated;
    return 8 * (n[0] + n[1] + n[2]) + 2 * n[3] + 2 * h.animatedTotal + 2 * n[0];
}

KeptGroup keptGroup(ClipKeyCacheUnit* memory, const ClipHeader& h, uint32_t g) {
    const uint32_t* n = h.animated;
    float* base = reinterpret_cast<float*>(memory);
    uint32_t keys = 0, frames = 0;
    for (uint32_t i = 0; i < g; ++i) {
        keys += (i == kClipFloats ? 2u : 8u) * n[i];
        frames += 2 * n[i];
    }
    const uint32_t allKeys = 8 * (n[0] + n[1] + n[2]) + 2 * n[3];
    KeptGroup k;
    k.keys = base + keys;
    k.previous = base + allKeys + frames;
    k.next = k.previous + n[g];
    k.theta = base + allKeys + 2 * h.animatedTotal;
    k.inverseSin = k.theta + n[0];
    return k;
}

// Stores two keys of track i and their segment frames (a vector's with 1 in lane 3).
template <uint32_t G>
__attribute__((always_inline)) inline void storeKeys(const KeptGroup& k, uint32_t i, Float4 v0, Float4 v1,
                                                     float previousFrame, float nextFrame) {
    k.previous[i] = previousFrame;
    k.next[i] = nextFrame;
    float* keys = k.keys + kKeyFloats<G> * i;
    if constexpr (G == kClipFloats) {
        keys[0] = v0[0];
        keys[1] = v1[0];
    } else {
        if constexpr (G != kClipRotations) {
            v0[3] = 1.0f;
            v1[3] = 1.0f;
        }
        std::memcpy(keys, &v0, sizeof v0);
        std::memcpy(keys + 4, &v1, sizeof v1);
    }
}

// Keeps two decoded keys of track i: a rotation's with the sign that aligns key0 with key1 folded
// in, and the angle between them.
template <uint32_t G>
__attribute__((always_inline)) inline void keepKeys(const KeptGroup& k, uint32_t i, Float4 v0, Float4 v1,
                                                    uint32_t previousFrame, uint32_t nextFrame) {
    if constexpr (G == kClipRotations) {
        float sign;
        slerpAngle(dot4(v0, v1), sign, k.theta[i], k.inverseSin[i]);
        v0 *= sign;
    }
    storeKeys<G>(k, i, v0, v1, float(previousFrame), float(nextFrame));
}

// Finds the keys of a track around the frame and decodes them.
template <uint32_t G, Form F>
__attribute__((always_inline)) inline ClipKeys decodeTrack(const SegmentContext& c, uint64_t setBit,
                                                           uint64_t startBit, uint64_t endBit, uint64_t streamBit,
                                                           uint32_t bitsPerKey, uint32_t descriptor, Float4& v0,
                                                           Float4& v1) {
    const ClipKeys k = findKeys(c.bits, setBit, c.length, c.frame, c.fraction);
    v0 = decodeKey<G, F>(c.bits, k.previous < 0 ? startBit : streamBit + uint64_t(k.previous) * bitsPerKey, descriptor);
    v1 = decodeKey<G, F>(c.bits, k.next < 0 ? endBit : streamBit + uint64_t(k.next) * bitsPerKey, descriptor);
    return k;
}

// Kept tracks go through the sampler in batches of at most this many.
constexpr uint32_t kKeyBatch = 64;

// The lanes a four-bit mask sets, as bytes in order, and how many there are.
struct LaneLists {
    uint32_t lanes[16] = {};
    uint32_t count[16] = {};
    constexpr LaneLists() {
        for (uint32_t m = 0; m < 16; ++m)
            for (uint32_t j = 0; j < 4; ++j)
                if (m & (1u << j)) lanes[m] |= j << (8 * count[m]++);
    }
};
inline constexpr LaneLists kLaneLists{};

// One bit per lane of a comparison's result.
__attribute__((always_inline)) inline uint32_t laneBits(Int4 m) {
#if defined(__SSE__)
    return uint32_t(__builtin_ia32_movmskps((Float4)m));
#else
    return uint32_t(m[0] & 1) | uint32_t(m[1] & 2) | uint32_t(m[2] & 4) | uint32_t(m[3] & 8);
#endif
}

// Appends base + j for each lane j set in mask to a list of size entries, without a branch (which
// lanes are set does not repeat); the list has room for three more entries than it takes.
__attribute__((always_inline)) inline uint32_t appendLanes(uint8_t* list, uint32_t size, uint32_t mask,
                                                           uint32_t base) {
    const uint32_t entries = kLaneLists.lanes[mask] + base * 0x01010101u;
    std::memcpy(list + size, &entries, 4);
    return size + kLaneLists.count[mask];
}

// Four floats from p, the lanes from `lanes` on taking fill.
__attribute__((always_inline)) inline Float4 loadLanes(const float* p, uint32_t lanes, float fill) {
    if (lanes == 4) return load4(p);
    Float4 v = Float4{} + fill;
    for (uint32_t j = 0; j < lanes; ++j) v[j] = p[j];
    return v;
}

// The key steps of a segment, built when a cache starts keeping it: for each group and segment
// frame j, one entry per track with a key at j, which says where the track's key after that one
// lies (in its stream, or its end key) and at which frame (L + 1 for the end key). A sample whose
// frame index moved on from the last one steps exactly the tracks listed at the frames passed,
// without looking at the others, at bit sets or at where tracks' streams begin.
struct KeySteps {
    uint32_t* offsets; // entries of group g at frame j: [offsets[g * (L + 2) + j], offsets[... + 1])
    // Two words an entry: the byte of the blob that holds the key's first bit; the track's index in
    // its group | the key's frame << 16 | the bit's place in its byte << 24.
    uint32_t* entries;
};

constexpr uint32_t kStepOffsets = 4 * (L::kMaxSegmentLength + 2) + 1;

KeySteps keySteps(ClipKeyCacheUnit* memory, const ClipHeader& h) {
    uint32_t* base = reinterpret_cast<uint32_t*>(memory) + ((keptFloats(h) + 3) & ~3u);
    return KeySteps{base, base + kStepOffsets};
}

// Calls visit(frame) for each key a track's bit set marks, in order (bit p marks frame p + 1).
template <typename Visit>
__attribute__((always_inline)) inline void forEachKey(const ClipBits& bits, uint64_t setBit, uint32_t length,
                                                      Visit visit) {
    for (uint32_t from = 0; from < length; from += 32) {
        const uint32_t n = std::min(length - from, 32u);
        uint32_t w = bits.read(setBit + from, n) << (32u - n);
        while (w) {
            const uint32_t p = uint32_t(__builtin_clz(w));
            w &= ~(0x80000000u >> p);
            visit(from + p + 1);
        }
    }
}

void buildKeySteps(const SegmentContext& c, const KeySteps& s) {
    const uint32_t stride = c.length + 2;
    const uint32_t slots = 4 * stride + 1;
    std::memset(s.offsets, 0, slots * 4ull);
    const uint64_t setBase = c.areas.bitSets * 8;
    // Count each frame's entries one slot on, add up, then fill each frame from its start.
    for (uint32_t pass = 0; pass < 2; ++pass) {
        uint32_t track = 0;
        for (uint32_t g = 0; g < 4; ++g) {
            uint64_t keyBit = 0, streamBit = 0;
            uint32_t bitsPerKey = L::recordBits(c.header->flags, g);
            for (uint32_t i = 0; i < c.header->animated[g]; ++i, ++track) {
                if (L::isPacked(c.header->flags, g))
                    bitsPerKey = L::descriptorBits(
                        clipU32(c.blob, uint32_t(c.descriptors + 4ull * (c.header->descriptorBase[g] + 1 + i))));
                uint32_t* row = s.offsets + g * stride;
                uint32_t previous = 0;
                // The key at frame next, at bit, is the one after the key at frame previous.
                const auto step = [&](uint32_t next, uint64_t bit) {
                    if (previous) {
                        if (pass == 0) {
                            ++row[previous + 1];
                        } else {
                            uint32_t* e = s.entries + 2ull * row[previous]++;
                            e[0] = uint32_t(bit >> 3);
                            e[1] = i | (next << 16) | (uint32_t(bit & 7u) << 24);
                        }
                    }
                    previous = next;
                };
                const uint64_t stream = c.areas.stream[g] * 8 + streamBit;
                uint32_t keys = 0;
                forEachKey(c.bits, setBase + uint64_t(track) * c.length, c.length,
                           [&](uint32_t frame) { step(frame, stream + uint64_t(keys++) * bitsPerKey); });
                step(c.length + 1, c.areas.end[g] * 8 + keyBit);
                keyBit += bitsPerKey;
                streamBit += uint64_t(bitsPerKey) * keys;
            }
        }
        if (pass == 0)
            for (uint32_t j = 1; j < slots; ++j) s.offsets[j] += s.offsets[j - 1];
    }
    // Filling moved each frame's start on to its end, the next frame's start.
    for (uint32_t j = slots - 1; j > 0; --j) s.offsets[j] = s.offsets[j - 1];
    s.offsets[0] = 0;
}

// The tracks of `count` key-step entries (at most kKeyBatch) move on by one key: the next key
// becomes the previous one, and the entry's key, decoded, the next one. A rotation's keys are kept
// as decoded, their sign and angle left to alignKeys.
template <uint32_t G, Form F>
__attribute__((noinline)) void stepKeys(const SegmentContext& c, const KeptGroup& k, const uint32_t* steps,
                                        uint32_t count, const uint8_t* descriptors) {
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t i = steps[2 * j + 1] & 0xFFFFu;
        const uint32_t next = (steps[2 * j + 1] >> 16) & 0xFFu;
        uint32_t descriptor = 0;
        if constexpr (F == Form::Packed) std::memcpy(&descriptor, descriptors + 4ull * i, 4);
        const uint64_t bit = uint64_t(steps[2 * j]) * 8 + (steps[2 * j + 1] >> 24);
        const float* keys = k.keys + kKeyFloats<G> * i;
        const Float4 v0 = G == kClipFloats ? Float4{keys[1], 0.0f, 0.0f, 0.0f} : load4(keys + 4);
        storeKeys<G>(k, i, v0, decodeKey<G, F>(c.bits, bit, descriptor), k.next[i], float(next));
    }
}

// What keepKeys does for rotations, for the tracks stepKeys moved on: each step in its own loop
// over the tracks, so that the arc cosines and sines of different tracks overlap rather than wait
// for each other.
__attribute__((noinline)) void alignKeys(const KeptGroup& k, const uint32_t* steps, uint32_t count) {
    alignas(16) float cosine[kKeyBatch + 3];
    for (uint32_t j = 0; j < count; ++j) {
        float* keys = k.keys + 8 * (steps[2 * j + 1] & 0xFFFFu);
        const float d = dot4(load4(keys), load4(keys + 4));
        // -1 where d < 0 (not for -0 or a not-a-number, as slerpAngle), else 1, without a branch:
        // the signs follow no pattern. The negative floats' words run from 0x80000001 to 0xFF800000.
        uint32_t word;
        std::memcpy(&word, &d, 4);
        word = (uint32_t(word - 0x80000001u < 0x7F800000u) << 31) | 0x3F800000u;
        float sign;
        std::memcpy(&sign, &word, 4);
        const Float4 key0 = load4(keys) * sign;
        std::memcpy(keys, &key0, sizeof key0);
        cosine[j] = d * sign;
    }
    for (uint32_t j = count; j < count + 3; ++j) cosine[j] = 1.0f;
    for (uint32_t j = 0; j < count; j += 4) {
        Float4 theta, inverseSin;
        slerpAngles(load4(cosine + j), theta, inverseSin);
        const uint32_t lanes = std::min(count - j, 4u);
        for (uint32_t l = 0; l < lanes; ++l) {
            const uint32_t i = steps[2 * (j + l) + 1] & 0xFFFFu;
            k.theta[i] = theta[l];
            k.inverseSin[i] = inverseSin[l];
        }
    }
}
// Writes tracks first .. end - 1 (at most kKeyBatch) from their kept keys at frame `at`: the
// fractions four tracks at a time, then each track into its target; the same arithmetic as
// interpolate and writeTarget.
template <uint32_t G>
__attribute__((always_inline)) inline void interpolateKept(const KeptGroup& k, uint32_t first, uint32_t end,
                                                           float at, const uint16_t* targets, const PoseTargets& out) {
    const Float4 at4 = Float4{} + at;
    const auto fractions = [&](uint32_t b) {
        const uint32_t lanes = std::min(end - b, 4u);
        const Float4 previous = loadLanes(k.previous + b, lanes, 0.0f);
        return (at4 - previous) / (loadLanes(k.next + b, lanes, 1.0f) - previous);
    };
    if constexpr (G != kClipFloats && G != kClipRotations) {
        // Vectors: each four tracks straight from their fractions.
        for (uint32_t b = first; b < end; b += 4) {
            const Float4 f = fractions(b);
            const auto write = [&](uint32_t j) {
                const uint32_t i = b + j;
                const uint32_t target = targets[i];
                if (target >= out.boneCount) return;
                const float* keys = k.keys + 8 * i;
                const Float4 k0 = load4(keys);
                const Float4 r = k0 + f[j] * (load4(keys + 4) - k0);
                AnimTransform& x = out.transforms[target];
                std::memcpy(G == kClipTranslations ? x.translation : x.scale, &r, sizeof r);
            };
            if (end - b >= 4) {
                write(0);
                write(1);
                write(2);
                write(3);
            } else {
                for (uint32_t j = 0; j < end - b; ++j) write(j);
            }
        }
        return;
    }
    if constexpr (G == kClipRotations) {
        // The weights first, then the products: the sine calls stay out of the loop that writes
        // the pose, and only the tracks whose keys are far enough apart for a slerp take them
        // (w1 holds the fraction until then).
        alignas(16) float w0[kKeyBatch], w1[kKeyBatch];
        uint8_t curved[kKeyBatch + 3];
        uint32_t curves = 0;
        for (uint32_t b = first; b < end; b += 4) {
            const uint32_t lanes = std::min(end - b, 4u);
            const Float4 f = fractions(b);
            const Float4 rest = 1.0f - f;
            std::memcpy(w0 + (b - first), &rest, sizeof rest);
            std::memcpy(w1 + (b - first), &f, sizeof f);
            const uint32_t mask = laneBits(loadLanes(k.theta + b, lanes, -1.0f) >= 0.0f);
            curves = appendLanes(curved, curves, mask, b - first);
        }
        // Four curved tracks at a time; the last four repeat the last track for the lanes past it.
        for (uint32_t j = 0; j < curves; j += 4) {
            uint32_t l[4];
            for (uint32_t n = 0; n < 4; ++n) l[n] = curved[std::min(j + n, curves - 1)];
            const Float4 theta = {k.theta[first + l[0]], k.theta[first + l[1]], k.theta[first + l[2]],
                                  k.theta[first + l[3]]};
            const Float4 inverseSin = {k.inverseSin[first + l[0]], k.inverseSin[first + l[1]],
                                       k.inverseSin[first + l[2]], k.inverseSin[first + l[3]]};
            const Float4 t = {w1[l[0]], w1[l[1]], w1[l[2]], w1[l[3]]};
            const Float4 a = slerpSin((1.0f - t) * theta) * inverseSin;
            const Float4 b = slerpSin(t * theta) * inverseSin;
            for (uint32_t n = 0; n < 4; ++n) {
                w0[l[n]] = a[n];
                w1[l[n]] = b[n];
            }
        }
        for (uint32_t i = first; i < end; ++i) {
            const uint32_t target = targets[i];
            if (target >= out.boneCount) continue;
            const float* keys = k.keys + 8 * i;
            const Float4 r = load4(keys) * w0[i - first] + load4(keys + 4) * w1[i - first];
            std::memcpy(out.transforms[target].rotation, &r, sizeof r);
        }
    } else {
        alignas(16) float t[kKeyBatch];
        for (uint32_t b = first; b < end; b += 4) {
            const Float4 f = fractions(b);
            std::memcpy(t + (b - first), &f, sizeof f);
        }
        for (uint32_t i = first; i < end; ++i) {
            const uint32_t target = targets[i];
            if (target >= out.floatCount) continue;
            const float f = t[i - first];
            out.floats[target] = (1.0f - f) * k.keys[2 * i] + f * k.keys[2 * i + 1];
        }
    }
}

template <uint32_t G, Form F>
void decodeAnimated(const SegmentContext& c, uint32_t firstTrack) {
    const uint32_t count = c.header->animated[G];
    if (!count || !c.hasSegment) return;
    const uint16_t* targets = c.targets + c.header->targets[G][1];
    const SegmentAreas& a = c.areas;
    const uint64_t startBase = a.start[G] * 8;
    const uint64_t endBase = a.end[G] * 8;
    const uint64_t streamBase = a.stream[G] * 8;
    const uint32_t length = c.length;
    const uint64_t setBase = a.bitSets * 8 + uint64_t(firstTrack) * length;
    const PoseTargets out = c.out;
    const uint8_t* descriptors = nullptr;
    if constexpr (F == Form::Packed) descriptors = c.blob + c.descriptors + 4ull * (c.header->descriptorBase[G] + 1);
    const auto descriptorOf = [descriptors](uint32_t i) {
        uint32_t d = 0;
        if constexpr (F == Form::Packed) std::memcpy(&d, descriptors + 4ull * i, 4);
        (void)descriptors;
        return d;
    };
    const float at = float(c.frame) + c.fraction;

    if (c.cache) {
        const KeptGroup k = keptGroup(c.cache, *c.header, G);
        // A sample whose frame index moved on steps the tracks listed at the frames passed, unless
        // that is more steps than the group has tracks; otherwise (a segment not kept yet, a frame
        // index that went back) every track finds its keys afresh.
        const KeySteps steps = keySteps(c.cache, *c.header);
        const uint32_t* row = steps.offsets + G * (length + 2);
        const uint32_t* entries = steps.entries;
        const bool forward = c.kept && c.frame > c.lastFrame;
        const uint32_t from = forward ? row[c.lastFrame + 1] : 0;
        const uint32_t to = forward ? row[c.frame + 1] : 0;
        if (!c.kept || c.frame < c.lastFrame || to - from > count) {
            uint64_t keyBit = 0, streamBit = 0;
            uint32_t bitsPerKey = L::recordBits(c.header->flags, G);
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t descriptor = descriptorOf(i);
                if constexpr (F == Form::Packed) bitsPerKey = L::descriptorBits(descriptor);
                Float4 v0, v1;
                const ClipKeys f = decodeTrack<G, F>(c, setBase + uint64_t(i) * length, startBase + keyBit,
                                                     endBase + keyBit, streamBase + streamBit, bitsPerKey,
                                                     descriptor, v0, v1);
                keepKeys<G>(k, i, v0, v1, f.previousFrame, f.nextFrame);
                keyBit += bitsPerKey;
                streamBit += uint64_t(bitsPerKey) * f.keys;
            }
        } else {
            // The bytes of every key the steps decode are asked for before the first step.
            for (uint32_t j = from; j < to; ++j) __builtin_prefetch(c.blob + entries[2 * j]);
            for (uint32_t j = from; j < to; j += kKeyBatch) {
                const uint32_t n = std::min(to - j, kKeyBatch);
                stepKeys<G, F>(c, k, entries + 2 * j, n, descriptors);
                if constexpr (G == kClipRotations) alignKeys(k, entries + 2 * j, n);
            }
        }
        for (uint32_t first = 0; first < count; first += kKeyBatch) {
            const uint32_t end = std::min(count, first + kKeyBatch);
            interpolateKept<G>(k, first, end, at, targets, out);
        }
        return;
    }

    uint64_t keyBit = 0, streamBit = 0;
    uint32_t bitsPerKey = L::recordBits(c.header->flags, G);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t descriptor = descriptorOf(i);
        if constexpr (F == Form::Packed) bitsPerKey = L::descriptorBits(descriptor);
        Float4 v0, v1;
        const ClipKeys f = decodeTrack<G, F>(c, setBase + uint64_t(i) * length, startBase + keyBit, endBase + keyBit,
                                             streamBase + streamBit, bitsPerKey, descriptor, v0, v1);
        float a[4], b[4], v[4] = {};
        std::memcpy(a, &v0, sizeof a);
        std::memcpy(b, &v1, sizeof b);
        interpolate<G>(a, b, f.t, v);
        writeTarget<G>(out, targets[i], load4(v));
        keyBit += bitsPerKey;
        streamBit += uint64_t(bitsPerKey) * f.keys;
    }
}

template <uint32_t G, Form F>
void decodeGroup(const SegmentContext& c, uint32_t firstTrack) {
    decodeConstants<G, F>(c);
    decodeAnimated<G, F>(c, firstTrack);
}

template <uint32_t G>
void decodeGroupByFlags(const SegmentContext& c, uint32_t firstTrack) {
    const uint32_t flags = c.header->flags;
    if (L::isPacked(flags, G)) decodeGroup<G, Form::Packed>(c, firstTrack);
    else if (G == kClipRotations && !(flags & L::kRotationsPlain)) decodeGroup<G, Form::SmallestThree>(c, firstTrack);
    else decodeGroup<G, Form::Plain>(c, firstTrack);
}

// Decodes every track of one segment at frame index f with fraction u (constant tracks only when
// there is no segment), in the order constant then animated rotations, translations, scales, floats.
void decodeClipTracks(const SegmentContext& c) {
    const ClipHeader& h = *c.header;
    decodeGroupByFlags<kClipRotations>(c, 0);
    decodeGroupByFlags<kClipTranslations>(c, h.animated[0]);
    decodeGroupByFlags<kClipScales>(c, h.animated[0] + h.animated[1]);
    decodeGroupByFlags<kClipFloats>(c, h.animated[0] + h.animated[1] + h.animated[2]);
}

} // namespace

void readPackedQuaternion(const ClipBits& bits, uint64_t bit, uint32_t descriptor, float out[4]) {
    const Float4 q = packedQuaternion(bits, bit, descriptor);
    std::memcpy(out, &q, sizeof q);
}

void readSmallestThree(const uint8_t* record, float out[4]) {
    const Float4 q = smallestThree(record);
    std::memcpy(out, &q, sizeof q);
}

void interpolateRotation(const float q0[4], const float q1[4], float t, float out[4]) { slerp(q0, q1, t, out); }

std::string checkClipBlob(const uint8_t* b, uint32_t size) {
    if (!b || size < L::kHeaderBytes) return "the blob is shorter than its 96-byte header";
    const ClipHeader h(b);
    const auto inside = [size](uint64_t at, uint64_t bytes) { return at <= size && bytes <= size - at; };
    const ClipBits bits{b, size};

    // Tables the header points at; the target lists must end before the first of them.
    const uint64_t segmentTable = relative(b, L::kSegmentTableAt);
    const uint64_t markerTable = relative(b, L::kMarkerTableAt);
    const uint64_t descriptors = relative(b, L::kDescriptorsAt);
    uint64_t constantData[4];
    for (uint32_t g = 0; g < 4; ++g) constantData[g] = relative(b, L::kConstantDataAt + 4 * g);
    const uint64_t weights = clipU32(b, L::kWeightDataAt);
    uint64_t headerEnd = size;
    for (uint64_t at : {segmentTable, markerTable, descriptors, constantData[0], constantData[1], constantData[2],
                        constantData[3]})
        if (at) headerEnd = std::min(headerEnd, at);
    if (h.weightBytes) headerEnd = std::min(headerEnd, weights);
    if (uint64_t(L::kTargetsAt) + 2ull * h.targetEntries > headerEnd) return "the target lists run past the header area";

    // Markers and segments.
    if (h.animatedTotal && h.markers < 2)
        return std::to_string(h.animatedTotal) + " animated tracks with " + std::to_string(h.markers) + " markers";
    if (h.markers && (!markerTable || !inside(markerTable, uint64_t(L::kMarkerBytes) * h.markers)))
        return "the marker table lies outside the blob";
    const uint32_t segments = h.markers >= 2 ? h.markers - 1 : 0;
    for (uint32_t k = 0; k < h.markers; ++k) {
        const uint32_t start = clipU16(b, uint32_t(markerTable + 4ull * k));
        const uint32_t length = clipU16(b, uint32_t(markerTable + 4ull * k + 2));
        if (k < segments && length > L::kMaxSegmentLength)
            return "segment " + std::to_string(k) + " is " + std::to_string(length) + " frames long";
        if (k > 0 && start <= clipU16(b, uint32_t(markerTable + 4ull * (k - 1))))
            return "the start frame of marker " + std::to_string(k) + " does not increase";
    }
    if (segments && (!segmentTable || !inside(segmentTable, uint64_t(L::kSegmentRecordBytes) * segments)))
        return "the segment table lies outside the blob";

    // Descriptors and their formats.
    if (h.descriptorCount) {
        if (!descriptors || !inside(descriptors, 4ull * h.descriptorCount))
            return "the descriptor table lies outside the blob";
        for (uint32_t i = 0; i < h.descriptorCount; ++i) {
            const uint32_t d = clipU32(b, uint32_t(descriptors + 4ull * i));
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t f = L::componentFormat(d, c);
                if (L::formatExponent(f) > L::kMaxExponentBits)
                    return "descriptor " + std::to_string(i) + " has a " + std::to_string(L::formatExponent(f)) +
                           "-bit exponent";
                if (L::formatBits(f) > L::kMaxComponentBits)
                    return "descriptor " + std::to_string(i) + " has a " + std::to_string(L::formatBits(f)) +
                           "-bit component";
            }
        }
    }

    if (h.weightBytes && !inside(weights, h.weightBytes)) return "the weight bytes lie outside the blob";

    for (uint32_t g = 0; g < 4; ++g) {
        if (!h.constants[g]) continue;
        const uint64_t need = (uint64_t(h.constants[g]) * keyBits(b, h, descriptors, g, -1) + 7) / 8;
        if (!constantData[g] || !inside(constantData[g], need))
            return std::string("the constant ") + kGroupNames[g] + " data lies outside the blob";
    }

    // Every segment: its areas inside the blob, and each area long enough for what is read from it.
    for (uint32_t k = 0; k < segments; ++k) {
        const std::string name = "segment " + std::to_string(k);
        const uint64_t seg = clipU32(b, uint32_t(segmentTable + 8ull * k + 4));
        const uint32_t length = clipU16(b, uint32_t(markerTable + 4ull * k + 2));
        if (!inside(seg, L::kSegmentSizesBytes)) return name + " lies outside the blob";
        SegmentAreas a;
        areasBeforeEnd(b, seg, length, h.animatedTotal, a);
        uint64_t keyBitsSum[4] = {};
        uint64_t streamBits[4] = {};
        uint32_t track = 0;
        for (uint32_t g = 0; g < 4; ++g)
            if (!inside(a.start[g], a.startBytes[g]))
                return name + ": its " + kGroupNames[g] + " start keys lie outside the blob";
        if (!inside(a.bitSets, a.bitSetBytes)) return name + ": its key bit sets lie outside the blob";
        for (uint32_t g = 0; g < 4; ++g)
            for (uint32_t i = 0; i < h.animated[g]; ++i, ++track) {
                const uint64_t kb = keyBits(b, h, descriptors, g, int32_t(i));
                uint64_t keys = 0;
                const uint64_t first = a.bitSets * 8 + uint64_t(track) * length;
                for (uint32_t j = 0; j < length; j += 32)
                    keys += uint64_t(std::popcount(bits.read(first + j, std::min(32u, length - j))));
                keyBitsSum[g] += kb;
                streamBits[g] += kb * keys;
            }
        for (uint32_t g = 0; g < 4; ++g) {
            if (keyBitsSum[g] > 8 * a.startBytes[g])
                return name + ": the " + kGroupNames[g] + " start keys would be read past their area";
            if (!inside(a.stream[g], a.streamBytes[g]))
                return name + ": its " + kGroupNames[g] + " key stream lies outside the blob";
            if (streamBits[g] > 8 * a.streamBytes[g])
                return name + ": the " + kGroupNames[g] + " key stream would be read past its area";
        }
        if (!inside(a.endHeader, L::kEndKeyHeaderBytes)) return name + ": its end-key header lies outside the blob";
        endAreas(b, a);
        for (uint32_t g = 0; g < 4; ++g) {
            const uint64_t bytes = g < 3 ? a.endBytes[g] : (keyBitsSum[g] + 7) / 8;
            if (!inside(a.end[g], bytes)) return name + ": its " + kGroupNames[g] + " end keys lie outside the blob";
            if (keyBitsSum[g] > 8 * bytes)
                return name + ": the " + kGroupNames[g] + " end keys would be read past their area";
        }
    }
    return {};
}

uint32_t clipKeyCacheUnits(const uint8_t* blob) {
    const ClipHeader h(blob);
    if (!h.animatedTotal || h.markers < 2) return 0; // constant tracks only: nothing to keep
    // The kept keys, and the key steps of the segment with the most keys.
    const uint64_t markers = relative(blob, L::kMarkerTableAt);
    const uint64_t segmentTable = relative(blob, L::kSegmentTableAt);
    uint64_t most = 0;
    for (uint32_t k = 0; k + 1 < h.markers; ++k) {
        const uint32_t length = clipU16(blob, uint32_t(markers + 4ull * k + 2));
        SegmentAreas a;
        areasBeforeEnd(blob, clipU32(blob, uint32_t(segmentTable + 8ull * k + 4)), length, h.animatedTotal, a);
        const uint64_t bits = uint64_t(length) * h.animatedTotal;
        uint64_t keys = 0;
        for (uint64_t i = 0; i < bits / 8; ++i) keys += uint32_t(std::popcount(blob[a.bitSets + i]));
        if (bits % 8) keys += uint32_t(std::popcount(uint32_t(blob[a.bitSets + bits / 8] >> (8 - bits % 8))));
        most = std::max(most, keys);
    }
    const uint64_t bytes = 4 * (((keptFloats(h) + 3) & ~3ull) + kStepOffsets + 2 * most);
    return uint32_t((bytes + sizeof(ClipKeyCacheUnit) - 1) / sizeof(ClipKeyCacheUnit));
}

ClipKeptTrack keptTrack(const ClipKeyCache& cache, uint32_t i) {
    const ClipHeader h(cache.blob);
    uint32_t g = 0;
    while (g < kClipFloats && i >= h.animated[g]) i -= h.animated[g++];
    const KeptGroup k = keptGroup(cache.units, h, g);
    ClipKeptTrack r;
    r.previous = uint32_t(k.previous[i]);
    r.next = uint32_t(k.next[i]);
    if (g == kClipRotations) r.theta = k.theta[i];
    return r;
}

namespace {

// Whether the blob writes a rotation, a translation and a scale to every one of bones 0 .. n - 1,
// so that no bone keeps its rest transform (skeletons up to 1024 bones; larger ones answer no).
bool drivesEveryBone(const uint8_t* blob, const ClipHeader& h, uint32_t n) {
    constexpr uint32_t kWords = 16;
    if (n == 0 || n > 64 * kWords) return false;
    const uint16_t* targets = reinterpret_cast<const uint16_t*>(blob + L::kTargetsAt);
    for (uint32_t g = kClipRotations; g <= kClipScales; ++g) {
        uint64_t seen[kWords] = {};
        for (uint32_t animated = 0; animated < 2; ++animated) {
            const uint32_t count = animated ? h.animated[g] : h.constants[g];
            const uint16_t* list = targets + h.targets[g][animated];
            for (uint32_t i = 0; i < count; ++i)
                if (list[i] < n) seen[list[i] / 64] |= uint64_t(1) << (list[i] % 64);
        }
        for (uint32_t b = 0; b < n; b += 64) {
            const uint32_t bits = std::min(n - b, 64u);
            const uint64_t all = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1u;
            if ((seen[b / 64] & all) != all) return false;
        }
    }
    return true;
}

} // namespace

namespace {

// The frame index and fraction at a frame counted from the segment's start: past its end key's
// frame, index L with fraction 1.
void setFrame(SegmentContext& c, float fromStart) {
    const float local = std::max(fromStart, 0.0f);
    const uint32_t f = uint32_t(local);
    if (f > c.length) {
        c.frame = c.length;
        c.fraction = 1.0f;
    } else {
        c.frame = f;
        c.fraction = local - float(f);
    }
}

} // namespace

void sampleCompressedClip(const uint8_t* blob, uint32_t size, const ClipSkeleton& sk, const Pose& pose, float t,
                          ClipKeyCache* cache) {
    const ClipHeader h(blob);
    const uint32_t n = sk.boneCount;
    const uint32_t m = sk.floatCount;

    if (h.weightBytes) {
        *pose.header |= kPoseBoneWeights | kPoseFloatWeights;
        const uint32_t room = PoseLayout::of(n, m, 0).weightBytes;
        const uint32_t copied = std::min(h.weightBytes, room);
        std::memcpy(pose.boneWeights, blob + clipU32(blob, L::kWeightDataAt), copied);
        const uint32_t cleared = std::min((h.weightBytes + 15u) & ~15u, room);
        if (cleared > copied) std::memset(pose.boneWeights + copied, 0, cleared - copied);
    }
    if (cache && cache->units && cache->blob != blob && cache->capacity >= clipKeyCacheUnits(blob)) {
        cache->blob = blob;
        cache->segment = 0;
        cache->checkedBones = 0;
    }
    const bool cached = cache && cache->units && cache->blob == blob;
    if (cached && cache->checkedBones != n + 1) {
        cache->checkedBones = n + 1;
        cache->everyBone = drivesEveryBone(blob, h, n);
    }
    // The rest pose under the bones the clip does not write whole (none, when it writes every bone).
    if (!(cached && cache->everyBone)) {
        if (sk.restPose) {
            std::memcpy(static_cast<void*>(pose.transforms), sk.restPose, size_t(n) * sizeof(AnimTransform));
        } else {
            for (uint32_t i = 0; i < n; ++i) pose.transforms[i] = AnimTransform{};
        }
    }
    *pose.header |= kPoseTransforms;
    if (m) std::memset(pose.floats, 0, size_t((m + 3) / 4) * 16);
    *pose.header |= kPoseFloats;

    SegmentContext c;
    c.blob = blob;
    c.bits = ClipBits{blob, size};
    c.header = &h;
    c.out = PoseTargets{pose.transforms, pose.floats, n, m};
    c.targets = reinterpret_cast<const uint16_t*>(blob + L::kTargetsAt);
    c.descriptors = relative(blob, L::kDescriptorsAt);
    c.hasSegment = h.markers >= 2;
    c.length = 0;
    c.frame = 0;
    c.fraction = 0.0f;
    c.cache = nullptr;
    c.kept = false;
    c.lastFrame = 0;
    if (cached) c.cache = cache->units;
    if (c.hasSegment) {
        // Times below 0 (and not-a-number) sample frame 0; far past the end stays a small number.
        float frame = t * clipF32(blob, L::kSampleRateAt);
        frame = frame > 0.0f ? std::min(frame, 1048576.0f) : 0.0f;
        const uint32_t whole = uint32_t(frame);
        // The kept segment when the frame still lies in it (the search below would find it again:
        // start frames increase, the first segment takes frames before its start and the last one
        // those after its end), else a search of the markers.
        const uint32_t keptSegment = c.cache ? cache->segment : 0;
        if (keptSegment && (keptSegment == 1 || cache->segmentStart <= whole) &&
            (keptSegment == h.markers - 1 || whole < cache->nextStart)) {
            c.kept = true;
            c.length = cache->segmentLength;
            c.areas = SegmentAreas{};
            for (uint32_t g = 0; g < 4; ++g) {
                c.areas.start[g] = cache->areas[g];
                c.areas.stream[g] = cache->areas[4 + g];
                c.areas.end[g] = cache->areas[9 + g];
            }
            c.areas.bitSets = cache->areas[8];
            setFrame(c, frame - float(cache->segmentStart));
        } else {
            const uint64_t markers = relative(blob, L::kMarkerTableAt);
            const auto startOf = [&](uint32_t k) { return uint32_t(clipU16(blob, uint32_t(markers + 4ull * k))); };
            uint32_t lo = 0, hi = h.markers - 1;
            while (lo + 1 < hi) {
                const uint32_t mid = (lo + hi) / 2;
                if (whole < startOf(mid)) hi = mid;
                else lo = mid;
            }
            c.length = clipU16(blob, uint32_t(markers + 4ull * lo + 2));
            setFrame(c, frame - float(startOf(lo)));
            const uint64_t segmentTable = relative(blob, L::kSegmentTableAt);
            areasBeforeEnd(blob, clipU32(blob, uint32_t(segmentTable + 8ull * lo + 4)), c.length, h.animatedTotal,
                           c.areas);
            endAreas(blob, c.areas);
            if (c.cache) {
                c.kept = cache->segment == lo + 1;
                cache->segment = lo + 1;
                cache->segmentStart = startOf(lo);
                cache->nextStart = startOf(lo + 1);
                cache->segmentLength = c.length;
                for (uint32_t g = 0; g < 4; ++g) {
                    cache->areas[g] = uint32_t(c.areas.start[g]);
                    cache->areas[4 + g] = uint32_t(c.areas.stream[g]);
                    cache->areas[9 + g] = uint32_t(c.areas.end[g]);
                }
                cache->areas[8] = uint32_t(c.areas.bitSets);
            }
        }
    }
    if (c.kept) {
        c.lastFrame = cache->frame;
    } else if (c.cache && c.hasSegment && h.animatedTotal) {
        buildKeySteps(c, keySteps(c.cache, h));
    }
    decodeClipTracks(c);
    if (c.cache) cache->frame = c.frame;
}

} // namespace Kesto::Brim
