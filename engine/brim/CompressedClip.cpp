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
    return lane < dropped ? before : lane == dropped ? Float4{} + d : after;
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

__attribute__((always_inline)) inline Float4 smallestThree(const uint8_t* record) {
    uint64_t v = 0;
    for (int i = 0; i < 6; ++i) v = (v << 8) | record[i];
    const auto component = [](uint64_t field) {
        return (float(uint32_t(field & 0x7FFFu)) - L::kSmallestThreeMiddle) / L::kSmallestThreeScale;
    };
    return placeDropped(component(v >> 32), component(v >> 17), component(v >> 2), uint32_t(v & 3u));
}

// Keys whose aligned dot product reaches this are interpolated linearly rather than slerped.
constexpr float kLinearKeysCosine = 0.999f;

// The dot product of two keys, summed in the same order wherever it is taken, so that kept and
// freshly decoded keys give the same angle.
__attribute__((always_inline)) inline float dot4(Float4 a, Float4 b) {
    const Float4 products = a * b;
    return ((products[0] + products[1]) + products[2]) + products[3];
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
        theta = std::acos(d);
        inverseSin = 1.0f / std::sin(theta);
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
        w0 = std::sin((1.0f - t) * theta) * inverseSin;
        w1 = std::sin(t * theta) * inverseSin;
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

enum class Form { Plain, SmallestThree, Packed };

// The three components of a bit-packed key from one 64-bit load, when the key has at most 56 bits
// and the load stays inside the blob: the same values as reading each component on its own.
__attribute__((always_inline)) inline bool packedComponents(const ClipBits& bits, uint64_t bit, uint32_t descriptor,
                                                            float v[3]) {
    const uint64_t at = bit >> 3;
    if (at + 8 > bits.size || L::descriptorBits(descriptor) > 56) return false;
    uint64_t w;
    std::memcpy(&w, bits.data + at, 8);
    w = __builtin_bswap64(w) << (bit & 7u);
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t format = L::componentFormat(descriptor, c);
        const uint32_t n = L::formatBits(format);
        v[c] = packedFormatReads(format) ? packedFieldValue(uint32_t(w >> (64u - n)), format) : 0.0f;
        w = n ? w << n : w;
    }
    return true;
}

// One key of group G in form F at bit (the lanes a key does not have: 0).
template <uint32_t G, Form F>
__attribute__((always_inline)) inline Float4 decodeKey(const ClipBits& bits, uint64_t bit, uint32_t descriptor) {
    if constexpr (G == kClipRotations) {
        if constexpr (F == Form::Plain) return load4(reinterpret_cast<const float*>(bits.data + (bit >> 3)));
        else if constexpr (F == Form::SmallestThree) return smallestThree(bits.data + (bit >> 3));
        else {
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
    ClipTrackKeys* cache; // one entry per animated track, or null
    bool kept;            // the cache holds this segment's tracks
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

// Interpolation from kept keys straight into the track's target; the same arithmetic as
// interpolate and writeTarget, the rotation's sign already in key0.
template <uint32_t G>
__attribute__((always_inline)) inline void interpolateKept(const ClipTrackKeys& k, float t, const PoseTargets& p,
                                                           uint32_t target) {
    if constexpr (G == kClipFloats) {
        if (target < p.floatCount) p.floats[target] = (1.0f - t) * k.key0[0] + t * k.key1[0];
    } else {
        if (target >= p.boneCount) return;
        const Float4 k0 = load4(k.key0), k1 = load4(k.key1);
        Float4 r;
        float* dst;
        if constexpr (G == kClipRotations) {
            float w0, w1;
            slerpWeights(k.theta, k.inverseSin, t, w0, w1);
            r = k0 * w0 + k1 * w1;
            dst = p.transforms[target].rotation;
        } else {
            r = k0 + t * (k1 - k0);
            r[3] = 1.0f;
            dst = G == kClipTranslations ? p.transforms[target].translation : p.transforms[target].scale;
        }
        std::memcpy(dst, &r, sizeof r);
    }
}

// Keeps two decoded keys in an entry: for rotations with the sign that aligns key 0 with key 1
// folded in, and the angle between them.
template <uint32_t G>
__attribute__((always_inline)) inline void keepKeys(ClipTrackKeys& e, Float4 v0, Float4 v1, uint32_t previousFrame,
                                                    uint32_t nextFrame, int32_t nextKey) {
    e.previous = uint16_t(previousFrame);
    e.next = uint16_t(nextFrame);
    e.nextKey = nextKey;
    std::memcpy(e.key1, &v1, sizeof e.key1);
    if constexpr (G == kClipRotations) {
        float sign;
        slerpAngle(dot4(v0, v1), sign, e.theta, e.inverseSin);
        v0 *= sign;
    }
    std::memcpy(e.key0, &v0, sizeof e.key0);
}

// Decodes the keys of a track around the frame. Without an entry, interpolates them into out;
// with one, keeps them there for the caller to interpolate.
template <uint32_t G, Form F>
__attribute__((always_inline)) inline void decodeTrack(const SegmentContext& c, uint64_t setBit, uint64_t startBit,
                                                       uint64_t endBit, uint64_t streamBit, uint32_t bitsPerKey,
                                                       uint32_t descriptor, ClipTrackKeys* e, float out[4],
                                                       uint32_t& keys) {
    const ClipKeys k = findKeys(c.bits, setBit, c.length, c.frame, c.fraction);
    const uint64_t k0 = k.previous < 0 ? startBit : streamBit + uint64_t(k.previous) * bitsPerKey;
    const uint64_t k1 = k.next < 0 ? endBit : streamBit + uint64_t(k.next) * bitsPerKey;
    // Moved on by one pair of keys: the next key becomes the previous one, already decoded.
    const Float4 v0 = e && c.kept && e->next == k.previousFrame && e->nextKey == k.previous
                          ? load4(e->key1)
                          : decodeKey<G, F>(c.bits, k0, descriptor);
    const Float4 v1 = decodeKey<G, F>(c.bits, k1, descriptor);
    keys = k.keys;
    if (e) {
        keepKeys<G>(*e, v0, v1, k.previousFrame, k.nextFrame, k.next);
    } else {
        float a[4], b[4];
        std::memcpy(a, &v0, sizeof a);
        std::memcpy(b, &v1, sizeof b);
        interpolate<G>(a, b, k.t, out);
    }
}

// Kept tracks go through the sampler in batches of at most this many.
constexpr uint32_t kKeyBatch = 64;

// A track that moved on past its next key, when that key is one of its stream: the next key
// becomes the previous one and the marked bits after it give the new next key, the only one
// decoded. A rotation's keys are kept as decoded, its sign and angle left to alignKeys. False when
// the frame is not between those two keys (the caller searches afresh).
template <uint32_t G, Form F>
__attribute__((always_inline)) inline bool stepKeys(const SegmentContext& c, ClipTrackKeys& e, uint64_t setBit,
                                                    uint64_t endBit, uint64_t streamBit, uint32_t descriptor) {
    if (e.nextKey < 0 || c.frame < e.next) return false;
    const uint32_t previous = e.next; // marked by bit previous - 1
    const uint32_t length = c.length;
    uint32_t next = length + 1;
    int32_t nextKey = -1;
    if (previous < length) {
        const uint32_t n = std::min(length - previous, 32u);
        const uint32_t w = c.bits.read(setBit + previous, n); // bits previous .. previous + n - 1
        if (w) {
            next = previous + 1 + (uint32_t(__builtin_clz(w)) - (32u - n));
            nextKey = e.nextKey + 1;
        } else if (length - previous > 32u) {
            return false;
        }
    }
    if (c.frame >= next) return false;
    const Float4 v1 = decodeKey<G, F>(c.bits, nextKey < 0 ? endBit : streamBit + uint64_t(nextKey) * e.bits, descriptor);
    e.previous = uint16_t(previous);
    e.next = uint16_t(next);
    e.nextKey = nextKey;
    std::memcpy(e.key0, e.key1, sizeof e.key0);
    std::memcpy(e.key1, &v1, sizeof e.key1);
    return true;
}

// The fraction (at - previous) / (next - previous) of each of n kept tracks (at most kKeyBatch)
// between its two keys' frames, four tracks at a time.
__attribute__((always_inline)) inline void keyFractions(const ClipTrackKeys* kept, uint32_t n, float at, float* t) {
    alignas(16) float previous[kKeyBatch], span[kKeyBatch];
    for (uint32_t j = 0; j < n; ++j) {
        previous[j] = float(kept[j].previous);
        span[j] = float(kept[j].next - kept[j].previous);
    }
    for (uint32_t j = n; j % 4; ++j) {
        previous[j] = 0.0f;
        span[j] = 1.0f;
    }
    const Float4 at4 = Float4{} + at;
    for (uint32_t j = 0; j < n; j += 4) {
        const Float4 f = (at4 - load4(previous + j)) / load4(span + j);
        std::memcpy(t + j, &f, sizeof f);
    }
}

// What keepKeys does for rotations, for the entries stepKeys moved on: each step in its own loop
// over the tracks, so that the arc cosines and sines of different tracks overlap rather than wait
// for each other.
__attribute__((always_inline)) inline void alignKeys(ClipTrackKeys* kept, const uint8_t* stepped, uint32_t steps) {
    float cosine[kKeyBatch];
    for (uint32_t j = 0; j < steps; ++j) {
        ClipTrackKeys& e = kept[stepped[j]];
        float d = dot4(load4(e.key0), load4(e.key1));
        float sign = 1.0f;
        if (d < 0.0f) {
            sign = -1.0f;
            d = -d;
        }
        const Float4 key0 = load4(e.key0) * sign;
        std::memcpy(e.key0, &key0, sizeof key0);
        cosine[j] = d;
    }
    for (uint32_t j = 0; j < steps; ++j) kept[stepped[j]].theta = cosine[j] < kLinearKeysCosine ? std::acos(cosine[j]) : -1.0f;
    for (uint32_t j = 0; j < steps; ++j) {
        ClipTrackKeys& e = kept[stepped[j]];
        e.inverseSin = e.theta >= 0.0f ? 1.0f / std::sin(e.theta) : 0.0f;
    }
}

// A kept track whose frame left its keys and is not one step on: a fresh search.
template <uint32_t G, Form F>
__attribute__((noinline)) void searchKeys(const SegmentContext& c, ClipTrackKeys& e, uint64_t setBit,
                                          uint64_t startBase, uint64_t endBase, uint64_t streamBase,
                                          uint32_t descriptor) {
    uint32_t keys;
    decodeTrack<G, F>(c, setBit, startBase + e.keyBit, endBase + e.keyBit, streamBase + e.streamBit, e.bits,
                      descriptor, &e, nullptr, keys);
}

// The kept tracks of a batch (entries kept[moving[j]]) whose frame left their keys: one step on,
// else a fresh search. Out of line, so that the interpolating loops keep their registers.
template <uint32_t G, Form F>
__attribute__((noinline)) void moveKeys(const SegmentContext& c, ClipTrackKeys* kept, const uint8_t* moving,
                                        uint32_t moves, uint64_t setBase, uint64_t startBase, uint64_t endBase,
                                        uint64_t streamBase, const uint8_t* descriptors) {
    uint8_t stepped[kKeyBatch];
    uint32_t steps = 0;
    for (uint32_t j = 0; j < moves; ++j) {
        const uint32_t i = moving[j];
        ClipTrackKeys& e = kept[i];
        uint32_t descriptor = 0;
        if constexpr (F == Form::Packed) std::memcpy(&descriptor, descriptors + 4ull * i, 4);
        const uint64_t setBit = setBase + uint64_t(i) * c.length;
        if (stepKeys<G, F>(c, e, setBit, endBase + e.keyBit, streamBase + e.streamBit, descriptor)) {
            stepped[steps++] = uint8_t(i);
        } else {
            searchKeys<G, F>(c, e, setBit, startBase, endBase, streamBase, descriptor);
        }
    }
    if constexpr (G == kClipRotations) alignKeys(kept, stepped, steps);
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

    if (c.kept) {
        // Every track of the segment has its entry: between its keys only interpolate; past its
        // next key step on by one key, else search where the entry says the track lies. Tracks go
        // in batches: first the ones that left their keys are found and the bytes their step reads
        // are asked for, all of them before any is needed, so that their memory loads overlap; then
        // they move; then every track of the batch interpolates.
        ClipTrackKeys* kept = c.cache + firstTrack;
        const uint32_t frame = c.frame;
        const float fraction = c.fraction;
        constexpr uint32_t kBatch = kKeyBatch;
        for (uint32_t first = 0; first < count; first += kBatch) {
            const uint32_t end = std::min(count, first + kBatch);
            uint8_t moving[kBatch];
            uint32_t moves = 0;
            for (uint32_t i = first; i < end; ++i) {
                const ClipTrackKeys& e = kept[i];
                moving[moves] = uint8_t(i - first);
                moves += !((e.previous <= frame) & (frame < e.next)); // no branch: which tracks move is not predictable
            }
            for (uint32_t j = 0; j < moves; ++j) {
                const uint32_t i = first + moving[j];
                const ClipTrackKeys& e = kept[i];
                __builtin_prefetch(c.bits.data + ((setBase + uint64_t(i) * length + e.next) >> 3));
                const uint64_t key = e.nextKey < 0 ? 0 : streamBase + e.streamBit + uint64_t(e.nextKey + 1) * e.bits;
                __builtin_prefetch(c.bits.data + (key >> 3));
            }
            if (moves)
                moveKeys<G, F>(c, kept + first, moving, moves, setBase + uint64_t(first) * length, startBase,
                               endBase, streamBase, descriptors ? descriptors + 4ull * first : nullptr);
            alignas(16) float t[kBatch];
            keyFractions(kept + first, end - first, float(frame) + fraction, t);
            if constexpr (G == kClipRotations) {
                // The weights first, then the products: the sine calls stay out of the loop that
                // writes the pose. Only the tracks whose keys are far enough apart for a slerp
                // (listed first, as the moving ones are) take sines: the loop that computes them
                // has no branch to mispredict.
                float w0[kBatch], w1[kBatch];
                uint8_t curved[kBatch];
                uint32_t curves = 0;
                for (uint32_t j = 0; j < end - first; ++j) {
                    w0[j] = 1.0f - t[j];
                    w1[j] = t[j];
                    curved[curves] = uint8_t(j);
                    curves += kept[first + j].theta >= 0.0f;
                }
                for (uint32_t k = 0; k < curves; ++k) {
                    const uint32_t j = curved[k];
                    const ClipTrackKeys& e = kept[first + j];
                    w0[j] = std::sin((1.0f - t[j]) * e.theta) * e.inverseSin;
                    w1[j] = std::sin(t[j] * e.theta) * e.inverseSin;
                }
                for (uint32_t i = first; i < end; ++i) {
                    const uint32_t target = targets[i];
                    if (target >= out.boneCount) continue;
                    const Float4 r = load4(kept[i].key0) * w0[i - first] + load4(kept[i].key1) * w1[i - first];
                    std::memcpy(out.transforms[target].rotation, &r, sizeof r);
                }
            } else {
                for (uint32_t i = first; i < end; ++i) interpolateKept<G>(kept[i], t[i - first], out, targets[i]);
            }
        }
        return;
    }

    uint64_t keyBit = 0, streamBit = 0;
    uint32_t bitsPerKey = L::recordBits(c.header->flags, G);
    ClipTrackKeys* kept = c.cache ? c.cache + firstTrack : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t descriptor = descriptorOf(i);
        if constexpr (F == Form::Packed) bitsPerKey = L::descriptorBits(descriptor);
        ClipTrackKeys* e = kept ? kept + i : nullptr;
        if (e) {
            e->keyBit = uint32_t(keyBit);
            e->streamBit = uint32_t(streamBit);
            e->bits = bitsPerKey;
        }
        float v[4] = {};
        uint32_t keys;
        decodeTrack<G, F>(c, setBase + uint64_t(i) * length, startBase + keyBit, endBase + keyBit,
                          streamBase + streamBit, bitsPerKey, descriptor, e, v, keys);
        if (e) {
            const float t = (float(c.frame) + c.fraction - float(e->previous)) / float(e->next - e->previous);
            interpolateKept<G>(*e, t, out, targets[i]);
        } else {
            writeTarget<G>(out, targets[i], load4(v));
        }
        keyBit += bitsPerKey;
        streamBit += uint64_t(bitsPerKey) * keys;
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

uint32_t clipKeyCacheTracks(const uint8_t* blob) { return ClipHeader(blob).animatedTotal; }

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
    const bool cached = cache && cache->tracks && cache->capacity >= h.animatedTotal;
    if (cached && cache->blob != blob) {
        cache->blob = blob;
        cache->segment = 0;
        cache->checkedBones = 0;
    }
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
    std::memset(pose.floats, 0, size_t((m + 3) / 4) * 16);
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
    if (cached) c.cache = cache->tracks;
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
        // Every entry is read, in order: ask for all of their lines now rather than one after another.
        for (uint32_t i = 0; i < h.animatedTotal; ++i) __builtin_prefetch(c.cache + i);
    }
    decodeClipTracks(c);
}

} // namespace Kesto::Brim
