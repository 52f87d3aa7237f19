#include "engine/brim/PoseStack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kesto::Brim {

namespace {

constexpr uint32_t roundUp4(uint32_t n) { return (n + 3u) & ~3u; }
constexpr float kTiny = 0.00001f;

struct Totals {
    float* q; // weighted sum of weights times bytes
    float* t; // sum of weights
};

// Four floats operated on together; each lane rounds as the same scalar expression does, so the
// kernels give the same bits as a loop over the components would.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// The upper three rows of a matrix column; the fourth is left as it is.
inline void store3(float* p, Float4 v) {
    std::memcpy(p, &v, 2 * sizeof(float));
    p[2] = v[2];
}

// Lanes 0-2 of v, lane 3 one (the w of a translation or a scale).
inline Float4 withOne(Float4 v) {
    const Int4 lane = {0, 1, 2, 3};
    return lane < 3 ? v : Float4{} + 1.0f;
}

// The dot product summed from x to w, as the scalar expression is.
inline float dot4(Float4 a, Float4 b) {
    const Float4 p = a * b;
    return ((p[0] + p[1]) + p[2]) + p[3];
}

uint8_t byteOf(const Pose& pose, uint32_t i, bool bone) {
    const uint32_t flag = bone ? kPoseBoneWeights : kPoseFloatWeights;
    if (!(*pose.header & flag)) return 255;
    return bone ? pose.boneWeights[i] : pose.floatWeights[i];
}

uint8_t averageByte(float q, float t) {
    const int v = int(q / t + 0.5f);
    return uint8_t(std::clamp(v, 0, 255));
}

// One source pose of a blend step as the bone loop reads it.
struct BoneSource {
    const AnimTransform* transforms;
    const uint8_t* bytes; // null: every bone's byte is 255
    float weight;
};

BoneSource boneSource(const Pose& pose, float weight) {
    return {pose.transforms, (*pose.header & kPoseBoneWeights) ? pose.boneWeights : nullptr, weight};
}

// Normalises one blended bone by the blend mode's lower two bits (transformMode, not 0): the
// rotation to unit length, and in full normalisation the translation and the scale by the sum of
// the bone's weights t (divisor: t, t, t, 1; weighed: t is not about 0). A bone without weight
// becomes the identity. Returns the bone's byte (averaged: the byte its weights average to).
__attribute__((always_inline)) inline uint8_t normalizeBone(Float4& rotation, Float4& translation, Float4& scale,
                                                            Float4 divisor, bool weighed, uint32_t transformMode,
                                                            uint8_t averaged) {
    const Float4 identity = {0.0f, 0.0f, 0.0f, 1.0f};
    const float len = std::sqrt(dot4(rotation, rotation));
    if (len > 0.0f) {
        rotation /= len;
    } else {
        rotation = translation = identity;
        scale = Float4{} + 1.0f;
    }
    if (transformMode != 3) return 255;
    if (weighed) {
        translation /= divisor;
        scale /= divisor;
        return averaged;
    }
    rotation = translation = identity;
    scale = Float4{} + 1.0f;
    return 0;
}

// The bones of one blend step. Accumulating: source 0 is the running result, its totals are those
// in the scratch buffers. The last step normalises each bone as it is made (transformMode: the
// blend mode's lower two bits) and writes its byte to lastBytes instead of keeping the totals.
template <bool kAccumulating, bool kLast>
void blendBones(uint32_t count, AnimTransform* dst, const BoneSource (&src)[3], Totals bones, uint32_t transformMode,
                uint8_t* lastBytes) {
    for (uint32_t i = 0; i < count; ++i) {
        float w[3];
        float beta[3];
        for (int s = 0; s < 3; ++s) {
            beta[s] = src[s].bytes ? float(src[s].bytes[i]) : 255.0f;
            w[s] = src[s].weight * beta[s];
        }
        if (kAccumulating) w[0] = 0.0f;
        float q = kAccumulating ? bones.q[i] : 0.0f;
        float t = kAccumulating ? bones.t[i] : 0.0f;

        // The reference rotation: the one with the largest weight, earlier ones winning ties. A
        // rotation's dot product with itself is never negative, so the reference keeps its sign.
        int refSource = 0;
        float best = kAccumulating ? t : w[0];
        for (int s = 1; s < 3; ++s)
            if (w[s] > best) {
                best = w[s];
                refSource = s;
            }
        const Float4 ref = load4(src[refSource].transforms[i].rotation);
        const auto sign = [&](Float4 r, int s) { return s != refSource && dot4(r, ref) < 0.0f ? -1.0f : 1.0f; };
        Float4 rotation = {};
        Float4 translation = {};
        Float4 scale = {};
        if (kAccumulating) {
            const AnimTransform& run = src[0].transforms[i];
            const Float4 r = load4(run.rotation);
            rotation = sign(r, 0) * r;
            translation += 1.0f * load4(run.translation);
            scale += 1.0f * load4(run.scale);
        }
        for (int s = 0; s < 3; ++s) {
            if (w[s] == 0.0f) continue; // a byte of 0 (or no weight) contributes nothing
            const AnimTransform& x = src[s].transforms[i];
            const Float4 r = load4(x.rotation);
            rotation += (w[s] * sign(r, s)) * r;
            translation += w[s] * load4(x.translation);
            scale += w[s] * load4(x.scale);
            q += w[s] * beta[s];
            t += w[s];
        }
        translation = withOne(translation);
        scale = withOne(scale);
        if (kLast && transformMode) {
            const bool weighed = std::fabs(t) > kTiny;
            lastBytes[i] = normalizeBone(rotation, translation, scale, Float4{t, t, t, 1.0f}, weighed, transformMode,
                                         transformMode == 3 && weighed ? averageByte(q, t) : 0);
        }
        store4(dst[i].rotation, rotation);
        store4(dst[i].translation, translation);
        store4(dst[i].scale, scale);
        if (!kLast) {
            bones.q[i] = q;
            bones.t[i] = t;
        }
    }
}

// What the bone loop of a first step without bytes needs: the sources that count, in order.
struct UniformSources {
    const AnimTransform* active[3];
    const AnimTransform* ref;
    float weight[3];
    bool aligns[3]; // the source's sign follows the reference's
    float q, t;     // the totals of every bone
    uint32_t transformMode;
    uint8_t averaged;
};

template <int kSources, bool kLast>
void uniformBones(uint32_t count, AnimTransform* dst, const UniformSources& u, Totals bones, uint8_t* lastBytes) {
    // Held in locals: the byte stores could otherwise change u as far as the compiler knows.
    const AnimTransform* const active[3] = {u.active[0], u.active[1], u.active[2]};
    const AnimTransform* const ref = u.ref;
    const float weight[3] = {u.weight[0], u.weight[1], u.weight[2]};
    const bool aligns[3] = {u.aligns[0], u.aligns[1], u.aligns[2]};
    const float q = u.q;
    const float t = u.t;
    const Float4 divisor = {t, t, t, 1.0f};
    const bool weighed = std::fabs(t) > kTiny;
    const uint32_t transformMode = u.transformMode;
    const uint8_t averaged = u.averaged;
    for (uint32_t i = 0; i < count; ++i) {
        const Float4 refRotation = load4(ref[i].rotation);
        Float4 rotation = {};
        Float4 translation = {};
        Float4 scale = {};
#pragma GCC unroll 3
        for (int k = 0; k < kSources; ++k) {
            const AnimTransform& x = active[k][i];
            const Float4 r = load4(x.rotation);
            const float ws = weight[k];
            rotation += (aligns[k] && dot4(r, refRotation) < 0.0f ? -ws : ws) * r;
            translation += ws * load4(x.translation);
            scale += ws * load4(x.scale);
        }
        translation = withOne(translation);
        scale = withOne(scale);
        if (kLast && transformMode)
            lastBytes[i] = normalizeBone(rotation, translation, scale, divisor, weighed, transformMode, averaged);
        store4(dst[i].rotation, rotation);
        store4(dst[i].translation, translation);
        store4(dst[i].scale, scale);
        if (!kLast) {
            bones.q[i] = q;
            bones.t[i] = t;
        }
    }
}

// The bones of a first blend step whose sources carry no bytes: every bone then has the same
// weights, the same reference source and the same totals, found once; the bone loop only adds up
// the sources that count, in the order the general loop does.
template <bool kLast>
void blendUniform(uint32_t count, AnimTransform* dst, const BoneSource (&src)[3], Totals bones, uint32_t transformMode,
                  uint8_t* lastBytes) {
    float w[3];
    for (int s = 0; s < 3; ++s) w[s] = src[s].weight * 255.0f;
    int refSource = 0;
    float best = w[0];
    for (int s = 1; s < 3; ++s)
        if (w[s] > best) {
            best = w[s];
            refSource = s;
        }
    UniformSources u{};
    int n = 0;
    for (int s = 0; s < 3; ++s) {
        if (w[s] == 0.0f) continue;
        u.active[n] = src[s].transforms;
        u.weight[n] = w[s];
        u.aligns[n] = s != refSource;
        ++n;
        u.q += w[s] * 255.0f;
        u.t += w[s];
    }
    u.ref = src[refSource].transforms;
    u.transformMode = transformMode;
    u.averaged = transformMode == 3 && std::fabs(u.t) > kTiny ? averageByte(u.q, u.t) : 0;
    if (n == 1)
        uniformBones<1, kLast>(count, dst, u, bones, lastBytes);
    else if (n == 2)
        uniformBones<2, kLast>(count, dst, u, bones, lastBytes);
    else if (n == 3)
        uniformBones<3, kLast>(count, dst, u, bones, lastBytes);
    else
        uniformBones<0, kLast>(count, dst, u, bones, lastBytes);
}

// One blend step of up to three sources into dst. Accumulating: A is the running result, its
// totals are those in the scratch buffers. The last step also normalises the result by mode.
void blendStep(const PoseSkeleton& sk, const Pose& dst, const Pose& a, const Pose& b, const Pose& c, float wa,
               float wb, float wc, bool accumulating, bool last, uint32_t mode, Totals bones, Totals floats) {
    const BoneSource src[3] = {boneSource(a, wa), boneSource(b, wb), boneSource(c, wc)};
    const uint32_t transformMode = mode & 3u;
    const bool uniform = !src[0].bytes && !src[1].bytes && !src[2].bytes;
    if (uniform && !accumulating) {
        if (last)
            blendUniform<true>(sk.boneCount, dst.transforms, src, bones, transformMode, dst.boneWeights);
        else
            blendUniform<false>(sk.boneCount, dst.transforms, src, bones, transformMode, dst.boneWeights);
    } else if (accumulating) {
        if (last)
            blendBones<true, true>(sk.boneCount, dst.transforms, src, bones, transformMode, dst.boneWeights);
        else
            blendBones<true, false>(sk.boneCount, dst.transforms, src, bones, transformMode, dst.boneWeights);
    } else {
        if (last)
            blendBones<false, true>(sk.boneCount, dst.transforms, src, bones, transformMode, dst.boneWeights);
        else
            blendBones<false, false>(sk.boneCount, dst.transforms, src, bones, transformMode, dst.boneWeights);
    }
    const Pose* sources[3] = {&a, &b, &c};
    const float weight[3] = {wa, wb, wc};
    for (uint32_t i = 0; i < sk.floatCount; ++i) {
        float value = accumulating ? a.floats[i] : 0.0f;
        float q = accumulating ? floats.q[i] : 0.0f;
        float t = accumulating ? floats.t[i] : 0.0f;
        for (int s = accumulating ? 1 : 0; s < 3; ++s) {
            const float beta = float(byteOf(*sources[s], i, false));
            const float ws = weight[s] * beta;
            if (ws == 0.0f) continue;
            value += ws * sources[s]->floats[i];
            q += ws * beta;
            t += ws;
        }
        dst.floats[i] = value;
        floats.q[i] = q;
        floats.t[i] = t;
    }
    const uint32_t carried = (*a.header | *b.header | *c.header) & kPoseCarried;
    *dst.header = carried | kPoseTransforms | (sk.floatCount ? kPoseFloats : 0u);
    if (last && transformMode) *dst.header |= kPoseBoneWeights;
}

// The float tracks of the blended pose on top (its bones were normalised by the last step).
void normalizeFloats(const PoseSkeleton& sk, const Pose& top, uint32_t mode, Totals floats) {
    if ((mode & kBlendNormalizeFloats) && sk.floatCount) {
        for (uint32_t i = 0; i < sk.floatCount; ++i) {
            const float t = floats.t[i];
            float v = std::fabs(t) > kTiny ? top.floats[i] / t : 0.0f;
            top.floatWeights[i] = std::fabs(t) > kTiny ? averageByte(floats.q[i], t) : 0;
            if (sk.floatFlags && (sk.floatFlags[i] & 1u)) v = std::clamp(v, 0.0f, 1.0f);
            top.floats[i] = v;
        }
        *top.header |= kPoseFloatWeights;
    }
}

} // namespace

PoseLayout PoseLayout::of(uint32_t bones, uint32_t floats, uint32_t extraBytes) {
    PoseLayout l;
    l.transformBytes = 48u * ((bones + 4u) & ~3u);
    l.floatBytes = (4u * floats + 16u) & ~15u;
    l.weightBytes = (roundUp4(bones) + roundUp4(floats) + 15u) & ~15u;
    l.extraBytes = extraBytes;
    l.stride = l.transformBytes + l.floatBytes + l.headerBytes + l.weightBytes + l.extraBytes;
    return l;
}

void PoseStack::init(void* memory, size_t size, const PoseSkeleton& skeleton, uint32_t extraBytes) {
    m_memory = static_cast<uint8_t*>(memory);
    m_size = size;
    m_skeleton = skeleton;
    m_layout = PoseLayout::of(skeleton.boneCount, skeleton.floatCount, extraBytes);
    const bool fits = skeleton.boneCount <= kMaxPoseBones && skeleton.floatCount <= kMaxPoseFloats;
    m_capacity = fits && memory ? uint32_t(size / m_layout.stride) : 0;
    m_count = 0;
}

Pose PoseStack::getPose(uint32_t depth) const {
    uint8_t* p = m_memory + size_t(m_count - 1 - depth) * m_layout.stride;
    Pose pose;
    pose.transforms = reinterpret_cast<AnimTransform*>(p);
    p += m_layout.transformBytes;
    pose.floats = reinterpret_cast<float*>(p);
    p += m_layout.floatBytes;
    pose.header = reinterpret_cast<uint32_t*>(p);
    p += m_layout.headerBytes;
    pose.boneWeights = p;
    pose.floatWeights = p + roundUp4(m_skeleton.boneCount);
    p += m_layout.weightBytes;
    pose.extra = p;
    return pose;
}

bool PoseStack::push(uint32_t k) {
    if (k > m_capacity - m_count) return false;
    const size_t bytes = size_t(k) * m_layout.stride;
    uint8_t* start = m_memory + size_t(m_count) * m_layout.stride;
    m_count += k;
    if (bytes >= 16) std::memset(start, 0, bytes & ~size_t(15));
    return true;
}

void blendPoses(PoseStack& stack, uint32_t k, uint32_t mode, const float* weights) {
    if (k == 0 || k > stack.getCount()) return;
    const PoseSkeleton& sk = stack.getSkeleton();
    float scratch[4][kMaxPoseBones];
    const Totals bones{scratch[0], scratch[1]};
    const Totals floats{scratch[2], scratch[3]};

    uint32_t left; // source poses of the k not yet merged
    if (k == 1) {
        const Pose top = stack.getPose(0);
        blendStep(sk, top, top, top, top, weights[0], 0.0f, 0.0f, false, true, mode, bones, floats);
        left = 0;
    } else if (k == 2) {
        const Pose a = stack.getPose(0);
        const Pose b = stack.getPose(1);
        blendStep(sk, b, a, b, b, weights[0], weights[1], 0.0f, false, true, mode, bones, floats);
        stack.pop(1);
        left = 0;
    } else {
        left = k - 3;
        const Pose a = stack.getPose(0);
        const Pose b = stack.getPose(1);
        const Pose c = stack.getPose(2);
        blendStep(sk, c, a, b, c, weights[0], weights[1], weights[2], false, left == 0, mode, bones, floats);
        stack.pop(2);
    }
    uint32_t next = k - left; // index into weights of the next source
    while (left > 0) {
        const Pose run = stack.getPose(0);
        if (left == 1) {
            const Pose b = stack.getPose(1);
            blendStep(sk, b, run, b, b, 0.0f, weights[next], 0.0f, true, true, mode, bones, floats);
            stack.pop(1);
            left -= 1;
            next += 1;
        } else {
            const Pose b = stack.getPose(1);
            const Pose c = stack.getPose(2);
            blendStep(sk, c, run, b, c, 0.0f, weights[next], weights[next + 1], true, left == 2, mode, bones, floats);
            stack.pop(2);
            left -= 2;
            next += 2;
        }
    }
    normalizeFloats(sk, stack.getPose(0), mode, floats);
}

namespace {

// Column-by-column matrix of one transform.
void toMatrix(float* m, const AnimTransform& t) {
    const float x = t.rotation[0], y = t.rotation[1], z = t.rotation[2], w = t.rotation[3];
    const float* s = t.scale;
    m[0] = s[0] * (1 - 2 * (y * y + z * z));
    m[1] = s[0] * (2 * (x * y + z * w));
    m[2] = s[0] * (2 * (x * z - y * w));
    m[3] = 0;
    m[4] = s[1] * (2 * (x * y - z * w));
    m[5] = s[1] * (1 - 2 * (x * x + z * z));
    m[6] = s[1] * (2 * (y * z + x * w));
    m[7] = 0;
    m[8] = s[2] * (2 * (x * z + y * w));
    m[9] = s[2] * (2 * (y * z - x * w));
    m[10] = s[2] * (1 - 2 * (x * x + y * y));
    m[11] = 0;
    m[12] = t.translation[0];
    m[13] = t.translation[1];
    m[14] = t.translation[2];
    m[15] = 1;
}

} // namespace

void transformsToMatrices(float* out, const AnimTransform* in, uint32_t count) {
    const uint32_t n = roundUp4(count);
    for (uint32_t i = 0; i < n; ++i) toMatrix(out + 16 * i, in[i]);
}

void matricesToTransforms(AnimTransform* out, const float* in, uint32_t count) {
    const uint32_t n = roundUp4(count);
    for (uint32_t i = 0; i < n; ++i) {
        const float* m = in + 16 * i;
        AnimTransform& t = out[i];
        float r[3][3]; // r[row][column]
        for (int c = 0; c < 3; ++c) {
            const float len = std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
            t.scale[c] = len;
            for (int row = 0; row < 3; ++row) r[row][c] = len > 0.0f ? m[4 * c + row] / len : 0.0f;
        }
        t.scale[3] = 1.0f;
        t.translation[0] = m[12];
        t.translation[1] = m[13];
        t.translation[2] = m[14];
        t.translation[3] = 1.0f;
        const float trace = r[0][0] + r[1][1] + r[2][2];
        float q[4]; // x, y, z, w
        if (trace >= 0.0f) {
            const float lead = 0.5f * std::sqrt(1.0f + trace);
            const float f = 0.25f / lead;
            q[3] = lead;
            q[0] = (r[2][1] - r[1][2]) * f;
            q[1] = (r[0][2] - r[2][0]) * f;
            q[2] = (r[1][0] - r[0][1]) * f;
        } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
            const float lead = 0.5f * std::sqrt(1.0f + 2.0f * r[0][0] - trace);
            const float f = 0.25f / lead;
            q[0] = lead;
            q[1] = (r[0][1] + r[1][0]) * f;
            q[2] = (r[0][2] + r[2][0]) * f;
            q[3] = (r[2][1] - r[1][2]) * f;
        } else if (r[2][2] > r[0][0] && r[2][2] > r[1][1]) {
            const float lead = 0.5f * std::sqrt(1.0f + 2.0f * r[2][2] - trace);
            const float f = 0.25f / lead;
            q[2] = lead;
            q[0] = (r[0][2] + r[2][0]) * f;
            q[1] = (r[1][2] + r[2][1]) * f;
            q[3] = (r[1][0] - r[0][1]) * f;
        } else {
            const float lead = 0.5f * std::sqrt(1.0f + 2.0f * r[1][1] - trace);
            const float f = 0.25f / lead;
            q[1] = lead;
            q[0] = (r[0][1] + r[1][0]) * f;
            q[2] = (r[1][2] + r[2][1]) * f;
            q[3] = (r[0][2] - r[2][0]) * f;
        }
        const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (int k = 0; k < 4; ++k) t.rotation[k] = q[k] / len;
    }
}

void localToModel(float* out, const AnimTransform* local, const AnimTransform& root, const uint16_t* joints,
                  uint32_t jointCount) {
    float rootMatrix[16];
    toMatrix(rootMatrix, root);
    for (uint32_t j = 0; j < jointCount; ++j) {
        const uint32_t child = joints[2 * j];
        const uint32_t info = joints[2 * j + 1];
        const bool fromRoot = (info & 0x4000u) != 0;
        const uint32_t parent = info & 0x3FFFu;
        // The parent's columns (their fourth rows are never used).
        const float* p = fromRoot ? rootMatrix : out + 16 * parent;
        const Float4 p0 = load4(p), p1 = load4(p + 4), p2 = load4(p + 8), p3 = load4(p + 12);
        // Scale compensation takes the parent's own scale off its columns for the child's axes.
        Float4 c0 = p0, c1 = p1, c2 = p2;
        if (info & 0x8000u) {
            const float* sigma = fromRoot ? root.scale : local[parent].scale;
            c0 = p0 / sigma[0];
            c1 = p1 / sigma[1];
            c2 = p2 / sigma[2];
        }
        float m[16];
        toMatrix(m, local[child]);
        const Float4 r0 = (c0 * m[0] + c1 * m[1]) + c2 * m[2];
        const Float4 r1 = (c0 * m[4] + c1 * m[5]) + c2 * m[6];
        const Float4 r2 = (c0 * m[8] + c1 * m[9]) + c2 * m[10];
        const Float4 r3 = ((p0 * m[12] + p1 * m[13]) + p2 * m[14]) + p3;
        float* o = out + 16 * child;
        store3(o, r0);
        store3(o + 4, r1);
        store3(o + 8, r2);
        store3(o + 12, r3);
    }
}

} // namespace Kesto::Brim
