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

uint8_t byteOf(const Pose& pose, uint32_t i, bool bone) {
    const uint32_t flag = bone ? kPoseBoneWeights : kPoseFloatWeights;
    if (!(*pose.header & flag)) return 255;
    return bone ? pose.boneWeights[i] : pose.floatWeights[i];
}

void addScaled(float* acc, const float* v, float w) {
    for (int c = 0; c < 3; ++c) acc[c] += w * v[c];
}

// One blend step of up to three sources into dst. Accumulating: A is the running result, its
// totals are those in the scratch buffers.
void blendStep(const PoseSkeleton& sk, const Pose& dst, const Pose& a, const Pose& b, const Pose& c, float wa,
               float wb, float wc, bool accumulating, Totals bones, Totals floats) {
    const Pose* src[3] = {&a, &b, &c};
    const float weight[3] = {wa, wb, wc};
    for (uint32_t i = 0; i < sk.boneCount; ++i) {
        float w[3];
        float beta[3];
        for (int s = 0; s < 3; ++s) {
            beta[s] = float(byteOf(*src[s], i, true));
            w[s] = weight[s] * beta[s];
        }
        if (accumulating) w[0] = 0.0f;
        const float runT = accumulating ? bones.t[i] : 0.0f;
        const float runQ = accumulating ? bones.q[i] : 0.0f;

        // The reference rotation: the one with the largest weight, earlier ones winning ties.
        const float* ref = a.transforms[i].rotation;
        float best = accumulating ? runT : w[0];
        for (int s = 1; s < 3; ++s)
            if (w[s] > best) {
                best = w[s];
                ref = src[s]->transforms[i].rotation;
            }
        auto sign = [&](const float* q) {
            return q[0] * ref[0] + q[1] * ref[1] + q[2] * ref[2] + q[3] * ref[3] < 0.0f ? -1.0f : 1.0f;
        };
        AnimTransform out;
        out.rotation[3] = 0.0f;
        for (int k = 0; k < 3; ++k) out.translation[k] = out.scale[k] = 0.0f;
        if (accumulating) {
            const AnimTransform& run = a.transforms[i];
            const float s = sign(run.rotation);
            for (int k = 0; k < 4; ++k) out.rotation[k] = s * run.rotation[k];
            addScaled(out.translation, run.translation, 1.0f);
            addScaled(out.scale, run.scale, 1.0f);
        }
        float q = runQ;
        float t = runT;
        for (int s = 0; s < 3; ++s) {
            if (w[s] == 0.0f) continue; // a byte of 0 (or no weight) contributes nothing
            const AnimTransform& x = src[s]->transforms[i];
            const float ws = w[s] * sign(x.rotation);
            for (int k = 0; k < 4; ++k) out.rotation[k] += ws * x.rotation[k];
            addScaled(out.translation, x.translation, w[s]);
            addScaled(out.scale, x.scale, w[s]);
            q += w[s] * beta[s];
            t += w[s];
        }
        dst.transforms[i] = out;
        bones.q[i] = q;
        bones.t[i] = t;
    }
    for (uint32_t i = 0; i < sk.floatCount; ++i) {
        float value = accumulating ? a.floats[i] : 0.0f;
        float q = accumulating ? floats.q[i] : 0.0f;
        float t = accumulating ? floats.t[i] : 0.0f;
        for (int s = accumulating ? 1 : 0; s < 3; ++s) {
            const float beta = float(byteOf(*src[s], i, false));
            const float ws = weight[s] * beta;
            if (ws == 0.0f) continue;
            value += ws * src[s]->floats[i];
            q += ws * beta;
            t += ws;
        }
        dst.floats[i] = value;
        floats.q[i] = q;
        floats.t[i] = t;
    }
    const uint32_t carried = (*a.header | *b.header | *c.header) & kPoseCarried;
    *dst.header = carried | kPoseTransforms | (sk.floatCount ? kPoseFloats : 0u);
}

uint8_t averageByte(float q, float t) {
    const int v = int(q / t + 0.5f);
    return uint8_t(std::clamp(v, 0, 255));
}

void normalizeTop(const PoseSkeleton& sk, const Pose& top, uint32_t mode, Totals bones, Totals floats) {
    const uint32_t transformMode = mode & 3u;
    if (transformMode) {
        for (uint32_t i = 0; i < sk.boneCount; ++i) {
            AnimTransform& x = top.transforms[i];
            const float len = std::sqrt(x.rotation[0] * x.rotation[0] + x.rotation[1] * x.rotation[1] +
                                        x.rotation[2] * x.rotation[2] + x.rotation[3] * x.rotation[3]);
            if (len > 0.0f)
                for (float& r : x.rotation) r /= len;
            else
                x = AnimTransform{};
            if (transformMode != 3) {
                top.boneWeights[i] = 255;
                continue;
            }
            const float t = bones.t[i];
            if (std::fabs(t) > kTiny) {
                for (int k = 0; k < 3; ++k) {
                    x.translation[k] /= t;
                    x.scale[k] /= t;
                }
                top.boneWeights[i] = averageByte(bones.q[i], t);
            } else {
                x = AnimTransform{};
                top.boneWeights[i] = 0;
            }
        }
        *top.header |= kPoseBoneWeights;
    }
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
        blendStep(sk, top, top, top, top, weights[0], 0.0f, 0.0f, false, bones, floats);
        left = 0;
    } else if (k == 2) {
        const Pose a = stack.getPose(0);
        const Pose b = stack.getPose(1);
        blendStep(sk, b, a, b, b, weights[0], weights[1], 0.0f, false, bones, floats);
        stack.pop(1);
        left = 0;
    } else {
        const Pose a = stack.getPose(0);
        const Pose b = stack.getPose(1);
        const Pose c = stack.getPose(2);
        blendStep(sk, c, a, b, c, weights[0], weights[1], weights[2], false, bones, floats);
        stack.pop(2);
        left = k - 3;
    }
    uint32_t next = k - left; // index into weights of the next source
    while (left > 0) {
        const Pose run = stack.getPose(0);
        if (left == 1) {
            const Pose b = stack.getPose(1);
            blendStep(sk, b, run, b, b, 0.0f, weights[next], 0.0f, true, bones, floats);
            stack.pop(1);
            left -= 1;
            next += 1;
        } else {
            const Pose b = stack.getPose(1);
            const Pose c = stack.getPose(2);
            blendStep(sk, c, run, b, c, 0.0f, weights[next], weights[next + 1], true, bones, floats);
            stack.pop(2);
            left -= 2;
            next += 2;
        }
    }
    normalizeTop(sk, stack.getPose(0), mode, bones, floats);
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
        const float* p = fromRoot ? rootMatrix : out + 16 * parent;
        const float* sigma = fromRoot ? root.scale : local[parent].scale;
        float pc[12]; // P' columns 0-2, upper three rows
        for (int c = 0; c < 3; ++c) {
            const float d = (info & 0x8000u) ? sigma[c] : 1.0f;
            for (int row = 0; row < 3; ++row) pc[3 * c + row] = p[4 * c + row] / d;
        }
        float local16[16];
        toMatrix(local16, local[child]);
        float* o = out + 16 * child;
        float result[16];
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                result[4 * c + row] = pc[row] * local16[4 * c] + pc[3 + row] * local16[4 * c + 1] +
                                      pc[6 + row] * local16[4 * c + 2];
        const float* t = local[child].translation;
        for (int row = 0; row < 3; ++row)
            result[12 + row] = p[row] * t[0] + p[4 + row] * t[1] + p[8 + row] * t[2] + p[12 + row];
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 3; ++row) o[4 * c + row] = result[4 * c + row];
    }
}

} // namespace Kesto::Brim
