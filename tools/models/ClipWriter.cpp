/*
 * Compresses an authored animation clip into one binary blob. compressClip copies the tracks into
 * four groups (rotations, translations, scales, floats), splits each into constant and animated
 * tracks, picks the number formats, and cuts the timeline into segments. For each segment
 * chooseKeys keeps only the frames that interpolation cannot replace within the tolerance, and
 * encodeKey writes them as bits. Keys are judged on values passed through roundTrip, which uses
 * the engine's own readers, so rounding counts towards the error. encodeKey and those readers must
 * therefore agree bit for bit. The finished blob is checked before the caller gets it.
 */
#include "tools/models/ClipWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/brim/CompressedClip.h"

namespace ModelClips {

namespace {

using namespace Kesto::Brim;
using L = ClipLayout;
using Key = std::array<float, 4>;

// Plain stores whole singles, and Packed stores each component in the bit width its descriptor
// gives. SmallestThree is for rotations only and spends 48 bits on each key.
enum class Form { Plain,
                  SmallestThree,
                  Packed };

// Bits appended most significant first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;

    // Values continue in the middle of a byte, so keys of odd widths lie end to end. Writing 5 in
    // 3 bits to an empty writer gives the byte 0xA0; the unused low bits stay zero until the next
    // put.
    void put(uint64_t value, uint32_t n) {
        for (uint32_t i = n; i-- > 0;) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1u) bytes.back() |= uint8_t(0x80u >> (bits % 8));
            ++bits;
        }
    }
    void raw(const void* p, size_t n) {
        const uint8_t* s = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) put(s[i], 8);
    }
};

// ---- Component formats ----

uint32_t encodeComponent(float v, uint32_t format) {
    // Turns a value into the n-bit field of a format made of sign, exponent and mantissa widths.
    // Without exponent bits it is fixed point, otherwise a small float. A format with neither
    // stands for zero.
    const uint32_t s = L::formatSign(format), e = L::formatExponent(format), m = L::formatMantissa(format);
    const uint32_t n = s + e + m;
    if (e == 0 && m == 0) return 0;
    const uint64_t mask = (uint64_t(1) << n) - 1u;
    if (e == 0) {
        // Fixed point covers -1 to 1 in steps of 1 / range. With a sign and 7 mantissa bits the
        // range is 127: -0.5 gives -63.5, rounds to the even -64 and is masked to 0xC0. Values
        // outside are clamped to the end of the range.
        const double range = double((uint64_t(1) << m) - 1u);
        double r = std::nearbyint(double(v) * range);
        if (!s) return uint32_t(std::clamp(r, 0.0, range));
        r = std::clamp(r, -range - 1.0, range);
        return uint32_t(uint64_t(int64_t(r)) & mask);
    }
    uint32_t sign = 0;
    float a = v;
    if (v < 0.0f) {
        sign = s;
        a = s ? -v : 0.0f;
    }
    const uint32_t maxExponent = (1u << e) - 1u;
    int64_t exponent = 0;
    uint64_t mantissa = 0;
    const uint32_t word = std::bit_cast<uint32_t>(a);
    if (a > 0.0f && (word >> 23) != 0) {
        exponent = int64_t(word >> 23);
        uint64_t mant = word & 0x7FFFFFu;
        if (m < 23) {
            // Adds half of the last kept step before cutting, so the mantissa is rounded. With 2
            // mantissa bits, 1.96875 rounds up to four quarters; the carry clears the mantissa and
            // raises the exponent, giving 2.
            mant = (mant + (uint64_t(1) << (22 - m))) >> (23 - m);
            if (mant >> m) {
                mant = 0;
                ++exponent;
            }
        } else {
            mant <<= (m - 23);
        }
        mantissa = mant;
        exponent -= int64_t(L::exponentBias(e));
        // Too small a value becomes zero rather than a wrapped exponent; too large a one becomes
        // the largest the format can hold. formatFits then decides whether that is near enough.
        if (exponent < 0) {
            exponent = 0;
            mantissa = 0;
        } else if (exponent > int64_t(maxExponent)) {
            exponent = maxExponent;
            mantissa = (uint64_t(1) << m) - 1u;
        }
    }
    const uint64_t field = (uint64_t(sign) << (n - 1)) * s | (uint64_t(exponent) << m) | mantissa;
    return uint32_t(field & mask);
}

float decodeComponent(uint32_t field, uint32_t format) {
    uint8_t bytes[8] = {};
    const uint32_t n = L::formatBits(format);
    const uint64_t shifted = uint64_t(field) << (64 - 8 - n); // top of a 56-bit window
    for (int i = 0; i < 7; ++i) bytes[i] = uint8_t(shifted >> (48 - 8 * i));
    return readPackedValue(ClipBits{bytes, 8}, 0, format);
}

bool formatFits(const std::vector<float>& values, uint32_t format, float tolerance) {
    for (float v : values)
        if (!(std::fabs(decodeComponent(encodeComponent(v, format), format) - v) <= tolerance)) return false;
    return true;
}

// The narrowest format keeping every value within the tolerance (fixed point preferred on ties).
uint32_t chooseFormat(const std::vector<float>& values, float tolerance) {
    // Tries fixed point first, then each exponent width, and takes the first mantissa width that
    // fits. Each later try must be strictly narrower than the best so far, which also ends the
    // inner loops early.
    bool negative = false, zero = true;
    float largest = 0.0f;
    for (float v : values) {
        negative |= v < 0.0f;
        zero &= v == 0.0f;
        largest = std::max(largest, std::fabs(v));
    }
    if (zero) return L::makeFormat(0, 0, 0);
    const uint32_t s = negative ? 1u : 0u;
    uint32_t best = L::makeFormat(s, 8, 23); // a plain single as the fallback
    uint32_t bestBits = 32;
    if (largest <= 1.0f)
        for (uint32_t m = 1; s + m <= L::kMaxComponentBits && s + m < bestBits; ++m)
            if (formatFits(values, L::makeFormat(s, 0, m), tolerance)) {
                best = L::makeFormat(s, 0, m);
                bestBits = s + m;
                break;
            }
    // Widths whose range ends below the largest value are skipped untried: three exponent bits end
    // at 32, so a largest value of 40 starts at four.
    for (uint32_t e = 1; e <= L::kMaxExponentBits; ++e) {
        // Largest value of e exponent bits: below 2^(2^(e - 1) + 1).
        if (e < 8 && std::log2(double(largest)) >= double((1u << (e - 1)) + 1)) continue;
        for (uint32_t m = 0; m <= 23 && s + e + m < bestBits; ++m)
            if (formatFits(values, L::makeFormat(s, e, m), tolerance)) {
                best = L::makeFormat(s, e, m);
                bestBits = s + e + m;
                break;
            }
    }
    return best;
}

// ---- Tracks and groups ----

struct Track {
    uint16_t target = 0;
    std::vector<Key> frames;  // authored
    uint32_t descriptor = 0;  // bit-packed groups: the track's formats
    std::vector<Key> decoded; // every frame as the sampler reads it back
};

// Constant tracks share one descriptor and are stored once per clip; animated ones each have their
// own and are stored per segment.
struct Group {
    uint32_t id = 0;
    Form form = Form::Plain;
    float tolerance = 0.001f;
    uint32_t components = 4;
    std::vector<Track> constants;
    std::vector<Track> animated;
    uint32_t sharedDescriptor = 0;
};

float keyError(uint32_t group, const Key& a, const Key& b) {
    // Gives the largest difference of one component. A quaternion and its negative are the same
    // rotation, so (0, 0, 0, 1) against (0, 0, 0, -1) is an error of 0 for rotations, but 2 for
    // the other groups.
    float same = 0.0f, opposite = 0.0f;
    for (int c = 0; c < 4; ++c) {
        same = std::max(same, std::fabs(a[size_t(c)] - b[size_t(c)]));
        opposite = std::max(opposite, std::fabs(a[size_t(c)] + b[size_t(c)]));
    }
    return group == kClipRotations ? std::min(same, opposite) : same;
}

void encodeKey(BitWriter& w, const Group& g, uint32_t descriptor, const Key& v) {
    if (g.form == Form::Plain) {
        w.raw(v.data(), 4u * g.components);
        return;
    }
    if (g.id == kClipRotations) {
        // A rotation is stored without one component, which the reader rebuilds from the unit
        // length. SmallestThree drops the largest of this key and stores its index; Packed drops
        // the one named in the low two bits of the descriptor, the same for all keys that share
        // it.
        uint32_t k = g.form == Form::Packed ? (descriptor & 3u) : 0u;
        if (g.form == Form::SmallestThree)
            for (uint32_t c = 1; c < 4; ++c)
                if (std::fabs(v[c]) > std::fabs(v[k])) k = c;
        // The sign of the dropped component is not stored, so the whole quaternion is negated when
        // it is negative; that leaves the rotation unchanged.
        const float sign = v[k] < 0.0f ? -1.0f : 1.0f;
        float rest[3];
        for (uint32_t c = 0, r = 0; c < 4; ++c)
            if (c != k) rest[r++] = sign * v[c];
        if (g.form == Form::SmallestThree) {
            uint64_t record = k;
            for (int r = 0; r < 3; ++r) {
                const float q = std::nearbyint(rest[r] * L::kSmallestThreeScale + L::kSmallestThreeMiddle);
                const uint64_t field = uint64_t(std::clamp(q, 0.0f, float(L::kSmallestThreeMax)));
                // The three fields start at bits 32, 17 and 2, with the index of the dropped
                // component in bits 1 and 0.
                record |= field << (32 - 15 * r);
            }
            w.put(record, 48);
            return;
        }
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t f = L::componentFormat(descriptor, c);
            w.put(encodeComponent(rest[c], f), L::formatBits(f));
        }
        return;
    }
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t f = L::componentFormat(descriptor, c);
        w.put(encodeComponent(c < g.components ? v[c] : 0.0f, f), L::formatBits(f));
    }
}

// The key as the sampler decodes it.
Key roundTrip(const Group& g, uint32_t descriptor, const Key& v) {
    BitWriter w;
    encodeKey(w, g, descriptor, v);
    w.put(0, 64); // room for the window loads
    const ClipBits bits{w.bytes.data(), uint32_t(w.bytes.size())};
    Key out = {0, 0, 0, 0};
    if (g.form == Form::Plain) {
        std::memcpy(out.data(), w.bytes.data(), 4u * g.components);
    } else if (g.id == kClipRotations) {
        if (g.form == Form::SmallestThree) readSmallestThree(w.bytes.data(), out.data());
        else readPackedQuaternion(bits, 0, descriptor, out.data());
    } else {
        uint64_t bit = 0;
        for (uint32_t c = 0; c < g.components; ++c) {
            const uint32_t f = L::componentFormat(descriptor, c);
            out[c] = readPackedValue(bits, bit, f);
            bit += L::formatBits(f);
        }
    }
    return out;
}

// Formats of a bit-packed group for a set of keys, each kept within half the tolerance.
uint32_t chooseDescriptor(const Group& g, const std::vector<Key>& keys) {
    // Rounding gets half the tolerance because a constant track may already stray from its first
    // frame by the other half: with 0.001, 0.0005 and 0.0005 add up to the allowed error.
    const float tolerance = 0.5f * g.tolerance;
    if (keys.empty()) return 0;
    if (g.id != kClipRotations) {
        uint32_t formats[3] = {0, 0, 0};
        for (uint32_t c = 0; c < g.components; ++c) {
            std::vector<float> values;
            for (const Key& k : keys) values.push_back(k[c]);
            formats[c] = chooseFormat(values, tolerance);
        }
        return L::makeDescriptor(formats[0], formats[1], formats[2]);
    }
    // The dropped component: the one whose smallest magnitude is largest, made non-negative.
    uint32_t dropped = 0;
    // A component near zero is rebuilt badly from the unit length, since small errors in the
    // others move it far. For keys (0.1, 0, 0, 0.99) and (0.7, 0, 0, 0.71) the lowest magnitudes
    // are 0.1, 0, 0 and 0.71, so the last one is dropped.
    float bestLow = -1.0f;
    for (uint32_t c = 0; c < 4; ++c) {
        float low = 2.0f;
        for (const Key& k : keys) low = std::min(low, std::fabs(k[c]));
        if (low > bestLow) {
            bestLow = low;
            dropped = c;
        }
    }
    std::vector<float> values[3];
    for (const Key& k : keys) {
        const float sign = k[dropped] < 0.0f ? -1.0f : 1.0f;
        for (uint32_t c = 0, r = 0; c < 4; ++c)
            if (c != dropped) values[r++].push_back(sign * k[c]);
    }
    uint32_t descriptor = 0;
    // Begins at a quarter of the group's tolerance. The rebuilt component gathers the errors of
    // the other three, so the formats are tested on whole keys and the allowance is halved until
    // each key fits. After 24 attempts the last descriptor is returned as it is.
    float componentTolerance = 0.5f * tolerance;
    for (int attempt = 0; attempt < 24; ++attempt, componentTolerance *= 0.5f) {
        descriptor = L::makeDescriptor(chooseFormat(values[0], componentTolerance),
                                       chooseFormat(values[1], componentTolerance),
                                       chooseFormat(values[2], componentTolerance), dropped);
        bool fits = true;
        for (const Key& k : keys)
            if (keyError(kClipRotations, roundTrip(g, descriptor, k), k) > tolerance) {
                fits = false;
                break;
            }
        if (fits) break;
    }
    return descriptor;
}

// ---- Segments and keys ----

struct Segment {
    // The first frame of the segment; length counts the frames strictly between its two end
    // frames. Start 9 with length 8 ends at frame 18.
    uint32_t start = 0;
    uint32_t length = 0;
};

// chooseKeys predicts with this what playback shows between two keys, so it has to follow the
// sampler's arithmetic. The components that a group lacks are carried over from a.
Key interpolateKeys(uint32_t group, const Key& a, const Key& b, float t) {
    Key out = a;
    if (group == kClipRotations) {
        interpolateRotation(a.data(), b.data(), t, out.data());
    } else if (group == kClipFloats) {
        out[0] = (1.0f - t) * a[0] + t * b[0];
    } else {
        for (int c = 0; c < 3; ++c) out[size_t(c)] = a[size_t(c)] + t * (b[size_t(c)] - a[size_t(c)]);
    }
    return out;
}

// The segment frames (1 .. L) that get keys, in increasing order. From each key the next one goes
// as far on as the frames between them all interpolate within the tolerance.
std::vector<uint32_t> chooseKeys(const Group& g, const Track& track, const Segment& s) {
    // Frame last is the end of the segment, which is stored separately and so never listed as a
    // key.
    const uint32_t last = s.length + 1;
    // Compares interpolated decoded keys with the authored frames, so rounding and interpolation
    // share one tolerance. Neighbouring frames have nothing between them and always hold.
    const auto holds = [&](uint32_t from, uint32_t to) {
        const Key& a = track.decoded[s.start + from];
        const Key& b = track.decoded[s.start + to];
        for (uint32_t j = from + 1; j < to; ++j) {
            const float t = (float(j) - float(from)) / float(to - from);
            if (keyError(g.id, interpolateKeys(g.id, a, b, t), track.frames[s.start + j]) > g.tolerance) return false;
        }
        return true;
    };
    std::vector<uint32_t> keys;
    for (uint32_t p = 0; p < last;) {
        // Each span grows until the first failure. With a length of 7, a track that is linear
        // within the tolerance reaches last = 8 and gets no keys; if the span from 0 holds up to 5
        // but not 6, frame 5 becomes a key and the search restarts there.
        uint32_t q = p + 1;
        while (q < last && holds(p, q + 1)) ++q;
        if (q < last) keys.push_back(q);
        p = q;
    }
    return keys;
}

// ---- Blob assembly ----

struct Blob {
    std::vector<uint8_t> b;

    void align(uint32_t to) { b.resize((b.size() + to - 1) / to * to, 0); }
    uint32_t here() const { return uint32_t(b.size()); }
    void put16(uint32_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
    void put32(uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
    void putF(uint32_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
    void append(const std::vector<uint8_t>& bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }
    void append32(uint32_t v) {
        b.resize(b.size() + 4);
        put32(here() - 4, v);
    }
    // A relative offset in field to the current end.
    void pointHere(uint32_t field) { put32(field, here() - field); }
};

bool fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

} // namespace

bool compressClip(const AuthoredClip& clip, const ClipWriteOptions& options, std::vector<uint8_t>& out,
                  std::string& error) {
    ClipWriteStats stats;
    return compressClip(clip, options, out, error, stats);
}

bool compressClip(const AuthoredClip& clip, const ClipWriteOptions& options, std::vector<uint8_t>& out,
                  std::string& error, ClipWriteStats& stats) {
    // Cleared before the checks, so a failed call leaves out empty.
    stats = {};
    out.clear();
    const uint32_t frames = clip.frameCount;
    if (frames == 0) return fail(error, "the clip has no frames");
    if (frames > 0xFFFFu) return fail(error, "the clip has more than 65535 frames");
    if (!(clip.sampleRate > 0.0f) || !std::isfinite(clip.sampleRate)) return fail(error, "the sample rate is not positive");
    if (options.segmentLength < 1 || options.segmentLength > L::kMaxSegmentLength)
        return fail(error, "the segment length is not within 1 to 128");
    if (clip.boneCount > 0xFFFFu || clip.floatCount > 0xFFFFu) return fail(error, "the skeleton is too large");

    const std::vector<AuthoredTrack>* sources[4] = {&clip.rotations, &clip.translations, &clip.scales, &clip.floats};
    const uint32_t components[4] = {4, 3, 3, 1};
    const float tolerances[4] = {options.rotationTolerance, options.translationTolerance, options.scaleTolerance,
                                 options.floatTolerance};
    const Form forms[4] = {
        options.rotations == RotationForm::Packed          ? Form::Packed
        : options.rotations == RotationForm::SmallestThree ? Form::SmallestThree
                                                           : Form::Plain,
        options.translations == ValueForm::Packed ? Form::Packed : Form::Plain,
        options.scales == ValueForm::Packed ? Form::Packed : Form::Plain,
        options.floats == ValueForm::Packed ? Form::Packed : Form::Plain,
    };

    Group groups[4];
    for (uint32_t g = 0; g < 4; ++g) {
        Group& group = groups[g];
        group.id = g;
        group.form = forms[g];
        group.components = components[g];
        group.tolerance = tolerances[g];
        if (!(group.tolerance > 0.0f)) return fail(error, "a tolerance is not positive");
        const uint32_t bound = g == kClipFloats ? clip.floatCount : clip.boneCount;
        for (const AuthoredTrack& source : *sources[g]) {
            if (source.target >= bound)
                return fail(error, "a track targets " + std::to_string(source.target) + " of " + std::to_string(bound));
            if (source.values.size() != size_t(frames) * components[g])
                return fail(error, "the track of target " + std::to_string(source.target) + " has " +
                                       std::to_string(source.values.size()) + " values for " + std::to_string(frames) +
                                       " frames");
            Track track;
            track.target = source.target;
            track.frames.resize(frames, Key{0, 0, 0, 0});
            for (uint32_t f = 0; f < frames; ++f)
                for (uint32_t c = 0; c < components[g]; ++c) {
                    const float v = source.values[size_t(f) * components[g] + c];
                    if (!std::isfinite(v)) return fail(error, "a track holds a value that is not finite");
                    track.frames[f][c] = v;
                }
            // Judged against the first frame, which is the one stored. A clip of one frame has
            // only constant tracks, hence no segments, and a duration of 0.
            bool constant = true;
            for (uint32_t f = 1; f < frames && constant; ++f)
                constant = keyError(g, track.frames[f], track.frames[0]) <= 0.5f * group.tolerance;
            (constant ? group.constants : group.animated).push_back(std::move(track));
        }
        if (group.constants.size() > 0xFFFFu || group.animated.size() > 0xFFFFu)
            return fail(error, "a group has more than 65535 tracks");
        // Formats: one shared by the constants, one per animated track; then every frame decoded.
        if (group.form == Form::Packed) {
            std::vector<Key> firsts;
            for (const Track& t : group.constants) firsts.push_back(t.frames[0]);
            group.sharedDescriptor = chooseDescriptor(group, firsts);
            for (Track& t : group.animated) t.descriptor = chooseDescriptor(group, t.frames);
        }
        for (Track& t : group.animated) {
            t.decoded.reserve(frames);
            for (const Key& k : t.frames) t.decoded.push_back(roundTrip(group, t.descriptor, k));
        }
        stats.constantTracks += uint32_t(group.constants.size());
        stats.animatedTracks += uint32_t(group.animated.size());
    }
    uint32_t animatedTotal = 0;
    for (const Group& g : groups) animatedTotal += uint32_t(g.animated.size());

    // Segments: each holds frames start .. start + L + 1, the last frame being the next one's start.
    std::vector<Segment> segments;
    if (animatedTotal) {
        for (uint32_t start = 0; start + 1 < frames;) {
            // With 20 frames and a segment length of 8 this gives {0, 8}, {9, 8} and {18, 0},
            // which end at frames 9, 18 and 19. The last has no frames between its ends. The loop
            // condition keeps frames - start - 2 from going below zero.
            const uint32_t length = std::min(options.segmentLength, frames - start - 2);
            segments.push_back({start, length});
            start += length + 1;
        }
    }
    const uint32_t markers = segments.empty() ? 0 : uint32_t(segments.size()) + 1;
    stats.segments = uint32_t(segments.size());

    // SmallestThree sets no rotation flag, so a reader knows it by the absence of the other two.
    uint32_t flags = 0;
    if (forms[0] == Form::Packed) flags |= L::kRotationsPacked;
    if (forms[0] == Form::Plain) flags |= L::kRotationsPlain;
    if (forms[1] == Form::Packed) flags |= L::kTranslationsPacked;
    if (forms[2] == Form::Packed) flags |= L::kScalesPacked;
    if (forms[3] == Form::Packed) flags |= L::kFloatsPacked;

    const bool weighted = !clip.boneWeights.empty() || !clip.floatWeights.empty();
    // Padded to a multiple of four: 21 bones take 24 bytes. When either list is given both are
    // written, and entries without a weight get 255.
    const uint32_t boneWeightBytes = weighted ? (clip.boneCount + 3u) & ~3u : 0u;
    const uint32_t floatWeightBytes = weighted ? clip.floatCount : 0u;
    if (clip.boneWeights.size() > clip.boneCount || clip.floatWeights.size() > clip.floatCount)
        return fail(error, "more weight bytes than bones or float tracks");
    if (boneWeightBytes + floatWeightBytes > 0xFFFFu) return fail(error, "too many weight bytes");

    Blob blob;
    blob.b.resize(L::kHeaderBytes, 0);
    blob.put32(L::kTagAt, L::kTag);
    blob.putF(L::kDurationAt, float(frames - 1) / clip.sampleRate);
    blob.putF(L::kSampleRateAt, clip.sampleRate);
    blob.put16(L::kFrameCountAt, uint16_t(frames));
    blob.put16(L::kBoneCountAt, uint16_t(clip.boneCount));
    blob.put16(L::kFloatCountAt, uint16_t(clip.floatCount));
    blob.put16(L::kMarkerCountAt, uint16_t(markers));
    blob.put16(L::kSegmentCountAt, uint16_t(segments.size()));
    for (uint32_t g = 0; g < 4; ++g) {
        blob.put16(L::kTrackCountsAt + 2 * g, uint16_t(groups[g].constants.size()));
        blob.put16(L::kTrackCountsAt + 8 + 2 * g, uint16_t(groups[g].animated.size()));
    }
    blob.put16(L::kBoneWeightsAt, uint16_t(boneWeightBytes));
    blob.put16(L::kFloatWeightsAt, uint16_t(floatWeightBytes));
    blob.put32(L::kFlagsAt, flags);

    // Target lists.
    for (int animated = 0; animated < 2; ++animated)
        for (uint32_t g = 0; g < 4; ++g) {
            const std::vector<Track>& tracks = animated ? groups[g].animated : groups[g].constants;
            // The padding entries hold target 0; the counts in the header, not the list, tell
            // which entries are real.
            const uint32_t padded = L::paddedTargets(uint32_t(tracks.size()), g, animated != 0);
            for (uint32_t i = 0; i < padded; ++i) {
                blob.b.resize(blob.b.size() + 2, 0);
                if (i < tracks.size()) blob.put16(blob.here() - 2, tracks[i].target);
            }
        }

    // Marker and segment tables (segment offsets filled in below), descriptors, weights, constants.
    blob.align(4);
    if (markers) {
        blob.pointHere(L::kMarkerTableAt);
        for (const Segment& s : segments) {
            blob.b.resize(blob.b.size() + 4, 0);
            blob.put16(blob.here() - 4, uint16_t(s.start));
            blob.put16(blob.here() - 2, uint16_t(s.length));
        }
        blob.b.resize(blob.b.size() + 4, 0);
        blob.put16(blob.here() - 4, uint16_t(frames - 1));
    }
    blob.align(8);
    const uint32_t segmentTable = blob.here();
    if (!segments.empty()) {
        blob.pointHere(L::kSegmentTableAt);
        blob.b.resize(blob.b.size() + L::kSegmentRecordBytes * segments.size(), 0);
    }
    bool anyPacked = false;
    for (const Group& g : groups) anyPacked |= g.form == Form::Packed;
    if (anyPacked) {
        blob.pointHere(L::kDescriptorsAt);
        // Per packed group the shared descriptor comes first, even when no constants use it, then
        // one per animated track in the order of the target list.
        for (const Group& g : groups) {
            if (g.form != Form::Packed) continue;
            blob.append32(g.sharedDescriptor);
            for (const Track& t : g.animated) blob.append32(t.descriptor);
        }
    }
    if (weighted) {
        blob.align(16);
        // An offset from the start of the blob, unlike the fields set by pointHere, which count
        // from the field itself.
        blob.put32(L::kWeightDataAt, blob.here());
        std::vector<uint8_t> bytes(boneWeightBytes + floatWeightBytes, 0);
        for (uint32_t i = 0; i < clip.boneCount; ++i) bytes[i] = i < clip.boneWeights.size() ? clip.boneWeights[i] : 255;
        for (uint32_t i = 0; i < clip.floatCount; ++i)
            bytes[boneWeightBytes + i] = i < clip.floatWeights.size() ? clip.floatWeights[i] : 255;
        blob.append(bytes);
        blob.align(16);
    }
    for (uint32_t g = 0; g < 4; ++g) {
        if (groups[g].constants.empty()) continue;
        blob.align(4);
        blob.pointHere(L::kConstantDataAt + 4 * g);
        BitWriter w;
        for (const Track& t : groups[g].constants) encodeKey(w, groups[g], groups[g].sharedDescriptor, t.frames[0]);
        blob.append(w.bytes);
    }

    // Segments.
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        blob.align(16);
        const uint32_t seg = blob.here();
        // The second half of the segment's record: its position from the start of the blob. The
        // size goes into the first half at the end of the loop, when it is known.
        blob.put32(uint32_t(segmentTable + 8 * k + 4), seg);
        blob.b.resize(blob.b.size() + L::kSegmentSizesBytes, 0);
        uint32_t sizes[8] = {};
        // Within a segment come the sizes, the start keys, the key bits, the keys, and after
        // alignment the end keys with their own header. The writers are filled together and laid
        // out afterwards.
        BitWriter starts[4], streams[4], ends[4], bitSets;
        for (uint32_t g = 0; g < 4; ++g)
            for (const Track& t : groups[g].animated) {
                const std::vector<uint32_t> keys = chooseKeys(groups[g], t, s);
                encodeKey(starts[g], groups[g], t.descriptor, t.frames[s.start]);
                // The end frame is also the start frame of the next segment; storing it in both
                // lets a segment be decoded without its neighbour.
                encodeKey(ends[g], groups[g], t.descriptor, t.frames[s.start + s.length + 1]);
                size_t next = 0;
                // One bit for each inner frame of each track, set where a key follows in the
                // group's stream. Three tracks over 8 frames take 24 bits, 3 bytes.
                for (uint32_t j = 1; j <= s.length; ++j) {
                    const bool key = next < keys.size() && keys[next] == j;
                    bitSets.put(key ? 1u : 0u, 1);
                    if (!key) continue;
                    ++next;
                    encodeKey(streams[g], groups[g], t.descriptor, t.frames[s.start + j]);
                }
                stats.keys += uint32_t(keys.size());
            }
        for (uint32_t g = 0; g < 4; ++g) {
            sizes[g] = uint32_t(starts[g].bytes.size());
            blob.append(starts[g].bytes);
        }
        blob.append(bitSets.bytes);
        for (uint32_t g = 0; g < 4; ++g) {
            if (g == kClipFloats) blob.align(4);
            sizes[4 + g] = uint32_t(streams[g].bytes.size());
            blob.append(streams[g].bytes);
        }
        std::memcpy(blob.b.data() + seg, sizes, sizeof sizes);
        blob.align(16);
        const uint32_t endHeader = blob.here();
        blob.b.resize(blob.b.size() + L::kEndKeyHeaderBytes, 0);
        for (uint32_t g = 0; g < 4; ++g) {
            if (g < 3) blob.put32(endHeader + 4 * g, uint32_t(ends[g].bytes.size()));
            blob.append(ends[g].bytes);
        }
        blob.put32(uint32_t(segmentTable + 8 * k), blob.here() - seg);
    }
    blob.align(16);
    if (blob.b.size() > 0xFFFFFFFFull) return fail(error, "the clip is larger than 4 GiB");
    blob.put32(L::kBlobSizeAt, blob.here());
    // The stored count stops at 65535, while stats keeps the full number. Start and end keys are
    // not in it.
    blob.put16(L::kKeyCountAt, uint16_t(std::min(stats.keys, 0xFFFFu)));

    // The output is handed over only after this, so a blob that fails is dropped and out stays
    // empty.
    if (std::string reason = checkClipBlob(blob.b.data(), blob.here()); !reason.empty())
        return fail(error, "the written clip fails its check: " + reason);
    out = std::move(blob.b);
    return true;
}

} // namespace ModelClips
