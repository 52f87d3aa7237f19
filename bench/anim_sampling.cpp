// Animated characters a frame: each character has a generated 64-bone skeleton and two 2-second
// clips at 30 frames per second that drive every bone, one written bit-packed and one with 48-bit
// rotations by the model tools' clip writer. Each frame, every character samples both clips at its
// own time into its pose stack, blends them 0.5 / 0.5 (mode 3) and runs localToModel. Each clip
// keeps its key cache between frames, as a playing clip does.
//
// The reference, timed in the same run by the same clock, holds the same clips as plain per-frame
// arrays: two-frame slerp and lerp, the same weighted blend with sign alignment and normalisation,
// and a plain parent loop to model matrices. The counters give microseconds per frame for the
// sampling, the blend, the model matrices and the whole work, both ways, and the ratios (engine over
// reference);
// "max_matrix_diff" is the largest difference between the two ways' model matrices;
// "engine_allocs" counts the heap allocations of the engine's side over all timed frames;
// "clip_kib" is the size of a compressed clip and "key_cache_kib" that of the key cache each
// playing clip keeps, both averaged over the clips.
//
// The thread's processor clock costs about as much as the reference's whole sampling on some
// machines (a system call under a hypervisor), so the cost of an empty interval ("clock_us", the
// median of many measured before the run) is taken off every interval.
#include "engine/brim/CompressedClip.h"
#include "engine/brim/PoseStack.h"
#include "tools/models/ClipWriter.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// The engine replaces the global operator new (engine/core/memory) with blocks from
// posix_memalign; this program replaces that in turn and counts each call. Under AddressSanitizer
// the sanitizer owns the allocator and nothing is counted.
namespace {
std::atomic<uint64_t> g_allocations{0};
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    using Allocate = int (*)(void**, std::size_t, std::size_t);
    static const Allocate next = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "posix_memalign"));
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return next(out, alignment, size);
}
#endif

using namespace Kesto::Brim;

namespace {

constexpr uint32_t kBones = 64;
constexpr uint32_t kFrames = 61; // 2 seconds at 30 frames per second, both ends included
constexpr float kRate = 30.0f;
constexpr float kLength = 2.0f;

struct alignas(16) Block {
    uint8_t bytes[16];
};

// One clip as plain arrays, frame after frame, bone after bone.
struct PlainClip {
    std::vector<float> rotations;    // 4 per bone
    std::vector<float> translations; // 3 per bone
    std::vector<float> scales;       // 3 per bone
};

struct Character {
    std::vector<uint16_t> joints; // {child, parent info}
    std::vector<AnimTransform> rest;
    std::vector<Block> clips[2];
    uint32_t clipBytes[2] = {};
    PlainClip plain[2];
    float timeOffset = 0.0f;
    // The engine's side: each clip keeps its keys between frames, as a playing clip does.
    std::vector<ClipKeyCacheUnit> keys[2];
    ClipKeyCache caches[2];
    std::vector<Block> stackMemory;
    PoseStack stack;
    std::vector<float> matrices;
    // The reference's side.
    std::vector<AnimTransform> local[2];
    std::vector<float> referenceMatrices;
};

void axisAngle(const float* axis, float angle, float* q) {
    const float s = std::sin(0.5f * angle);
    q[0] = axis[0] * s;
    q[1] = axis[1] * s;
    q[2] = axis[2] * s;
    q[3] = std::cos(0.5f * angle);
}

void multiplyQuat(const float* a, const float* b, float* out) {
    out[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    out[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    out[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    out[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}

// A clip of motions around the rest pose that loop over the 2 seconds.
ModelClips::AuthoredClip makeClip(const std::vector<AnimTransform>& rest, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    ModelClips::AuthoredClip clip;
    clip.sampleRate = kRate;
    clip.frameCount = kFrames;
    clip.boneCount = kBones;
    const float twoPi = 6.2831853f;
    for (uint32_t b = 0; b < kBones; ++b) {
        float axis[3] = {unit(random), unit(random), unit(random)};
        const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) + 1e-6f;
        for (float& a : axis) a /= len;
        const float amplitude = 0.2f + 0.4f * std::fabs(unit(random));
        const float cycles = 1.0f;
        const float phase = twoPi * unit(random);
        const float move = 0.05f * std::fabs(unit(random));
        ModelClips::AuthoredTrack r{uint16_t(b), {}}, t{uint16_t(b), {}}, s{uint16_t(b), {}};
        for (uint32_t f = 0; f < kFrames; ++f) {
            const float x = twoPi * cycles * float(f) / float(kFrames - 1) + phase;
            float turn[4], q[4];
            axisAngle(axis, amplitude * std::sin(x), turn);
            multiplyQuat(rest[b].rotation, turn, q);
            r.values.insert(r.values.end(), q, q + 4);
            const float* p = rest[b].translation;
            t.values.insert(t.values.end(), {p[0] + move * std::sin(x), p[1] + move * std::cos(x), p[2]});
            const float grow = 1.0f + 0.05f * std::sin(x + 1.0f);
            s.values.insert(s.values.end(), {grow, grow, grow});
        }
        clip.rotations.push_back(std::move(r));
        clip.translations.push_back(std::move(t));
        clip.scales.push_back(std::move(s));
    }
    return clip;
}

PlainClip plainOf(const ModelClips::AuthoredClip& clip) {
    PlainClip p;
    p.rotations.resize(size_t(kFrames) * kBones * 4);
    p.translations.resize(size_t(kFrames) * kBones * 3);
    p.scales.resize(size_t(kFrames) * kBones * 3);
    for (uint32_t b = 0; b < kBones; ++b)
        for (uint32_t f = 0; f < kFrames; ++f) {
            std::memcpy(&p.rotations[(size_t(f) * kBones + b) * 4], &clip.rotations[b].values[4 * f], 16);
            std::memcpy(&p.translations[(size_t(f) * kBones + b) * 3], &clip.translations[b].values[3 * f], 12);
            std::memcpy(&p.scales[(size_t(f) * kBones + b) * 3], &clip.scales[b].values[3 * f], 12);
        }
    return p;
}

std::unique_ptr<Character> makeCharacter(uint32_t index) {
    auto c = std::make_unique<Character>();
    std::mt19937 random(1234u + index);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    c->rest.resize(kBones);
    for (uint32_t b = 0; b < kBones; ++b) {
        const uint16_t parent = b == 0 ? uint16_t(0x4000) : uint16_t((b - 1) / 2);
        c->joints.insert(c->joints.end(), {uint16_t(b), parent});
        float axis[3] = {unit(random), unit(random), unit(random)};
        const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) + 1e-6f;
        for (float& a : axis) a /= len;
        axisAngle(axis, 0.5f * unit(random), c->rest[b].rotation);
        c->rest[b].translation[0] = 0.1f * unit(random);
        c->rest[b].translation[1] = 0.2f + 0.1f * unit(random);
        c->rest[b].translation[2] = 0.1f * unit(random);
    }
    ModelClips::ClipWriteOptions forms[2];
    forms[1].rotations = ModelClips::RotationForm::SmallestThree;
    forms[1].translations = forms[1].scales = ModelClips::ValueForm::Plain;
    for (int k = 0; k < 2; ++k) {
        forms[k].rotationTolerance = 0.001f;
        forms[k].translationTolerance = 0.001f;
        forms[k].scaleTolerance = 0.001f;
        const ModelClips::AuthoredClip clip = makeClip(c->rest, random);
        std::vector<uint8_t> blob;
        std::string error;
        if (!ModelClips::compressClip(clip, forms[k], blob, error)) {
            std::fprintf(stderr, "anim_sampling: %s\n", error.c_str());
            std::abort();
        }
        c->clips[k].resize(blob.size() / 16);
        std::memcpy(c->clips[k].data(), blob.data(), blob.size());
        c->clipBytes[k] = uint32_t(blob.size());
        c->plain[k] = plainOf(clip);
        c->local[k].resize(kBones);
        c->keys[k].resize(clipKeyCacheUnits(blob.data()));
        c->caches[k] = ClipKeyCache{c->keys[k].data(), uint32_t(c->keys[k].size()), nullptr};
    }
    c->timeOffset = std::fmod(0.37f * float(index), kLength);
    const PoseLayout layout = PoseLayout::of(kBones, 0, 0);
    c->stackMemory.resize(4 * layout.stride / 16);
    c->stack.init(c->stackMemory.data(), c->stackMemory.size() * 16, PoseSkeleton{kBones, 0, nullptr});
    c->matrices.assign(16 * kBones, 0.0f);
    c->referenceMatrices.assign(16 * kBones, 0.0f);
    for (uint32_t b = 0; b < kBones; ++b) c->matrices[16 * b + 15] = c->referenceMatrices[16 * b + 15] = 1.0f;
    return c;
}

// ---- The engine ----

void engineSample(Character& c, float time) {
    const ClipSkeleton skeleton{kBones, 0, c.rest.data()};
    for (int k = 0; k < 2; ++k) {
        (void)c.stack.push(1);
        sampleCompressedClip(reinterpret_cast<const uint8_t*>(c.clips[k].data()), c.clipBytes[k], skeleton,
                             c.stack.getPose(0), time, &c.caches[k]);
    }
}

void engineBlend(Character& c) {
    static const float weights[2] = {0.5f, 0.5f};
    blendPoses(c.stack, 2, kBlendNormalizeAll, weights);
}

void engineModel(Character& c) {
    localToModel(c.matrices.data(), c.stack.getPose(0).transforms, AnimTransform{}, c.joints.data(), kBones);
    c.stack.pop(1);
}

// ---- The reference ----

void slerp(const float* a, const float* b, float t, float* out) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    float w0 = 1.0f - t, w1 = t;
    if (d < 0.999f) {
        const float theta = std::acos(d);
        const float inv = 1.0f / std::sin(theta);
        w0 = std::sin((1.0f - t) * theta) * inv;
        w1 = std::sin(t * theta) * inv;
    }
    w0 *= sign;
    for (int i = 0; i < 4; ++i) out[i] = w0 * a[i] + w1 * b[i];
}

void referenceSample(Character& c, float time) {
    const float frame = std::min(std::max(time * kRate, 0.0f), float(kFrames - 1));
    const uint32_t f = std::min(uint32_t(frame), kFrames - 2);
    const float u = frame - float(f);
    for (int k = 0; k < 2; ++k) {
        const PlainClip& p = c.plain[k];
        const float* r0 = &p.rotations[size_t(f) * kBones * 4];
        const float* r1 = r0 + kBones * 4;
        const float* t0 = &p.translations[size_t(f) * kBones * 3];
        const float* t1 = t0 + kBones * 3;
        const float* s0 = &p.scales[size_t(f) * kBones * 3];
        const float* s1 = s0 + kBones * 3;
        for (uint32_t b = 0; b < kBones; ++b) {
            AnimTransform& x = c.local[k][b];
            slerp(r0 + 4 * b, r1 + 4 * b, u, x.rotation);
            for (int i = 0; i < 3; ++i) {
                x.translation[i] = t0[3 * b + i] + u * (t1[3 * b + i] - t0[3 * b + i]);
                x.scale[i] = s0[3 * b + i] + u * (s1[3 * b + i] - s0[3 * b + i]);
            }
        }
    }
}

void referenceBlend(Character& c) {
    for (uint32_t b = 0; b < kBones; ++b) {
        AnimTransform& a = c.local[0][b];
        const AnimTransform& o = c.local[1][b];
        const float dot = a.rotation[0] * o.rotation[0] + a.rotation[1] * o.rotation[1] +
                          a.rotation[2] * o.rotation[2] + a.rotation[3] * o.rotation[3];
        const float w = dot < 0.0f ? -0.5f : 0.5f;
        float len = 0.0f;
        for (int i = 0; i < 4; ++i) {
            a.rotation[i] = 0.5f * a.rotation[i] + w * o.rotation[i];
            len += a.rotation[i] * a.rotation[i];
        }
        len = 1.0f / std::sqrt(len);
        for (int i = 0; i < 4; ++i) a.rotation[i] *= len;
        for (int i = 0; i < 3; ++i) {
            a.translation[i] = 0.5f * (a.translation[i] + o.translation[i]);
            a.scale[i] = 0.5f * (a.scale[i] + o.scale[i]);
        }
    }
}

void referenceModel(Character& c) {
    // Parents come before their children: model = parent model x local.
    for (uint32_t b = 0; b < kBones; ++b) {
        const AnimTransform& t = c.local[0][b];
        const float x = t.rotation[0], y = t.rotation[1], z = t.rotation[2], w = t.rotation[3];
        float m[12]; // columns 0-2 (three rows each), then the translation
        m[0] = t.scale[0] * (1 - 2 * (y * y + z * z));
        m[1] = t.scale[0] * (2 * (x * y + z * w));
        m[2] = t.scale[0] * (2 * (x * z - y * w));
        m[3] = t.scale[1] * (2 * (x * y - z * w));
        m[4] = t.scale[1] * (1 - 2 * (x * x + z * z));
        m[5] = t.scale[1] * (2 * (y * z + x * w));
        m[6] = t.scale[2] * (2 * (x * z + y * w));
        m[7] = t.scale[2] * (2 * (y * z - x * w));
        m[8] = t.scale[2] * (1 - 2 * (x * x + y * y));
        m[9] = t.translation[0];
        m[10] = t.translation[1];
        m[11] = t.translation[2];
        float* out = &c.referenceMatrices[16 * b];
        if (b == 0) {
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 3; ++row) out[4 * col + row] = m[3 * col + row];
            continue;
        }
        const float* p = &c.referenceMatrices[16 * ((b - 1) / 2)];
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row)
                out[4 * col + row] = p[row] * m[3 * col] + p[4 + row] * m[3 * col + 1] + p[8 + row] * m[3 * col + 2] +
                                     (col == 3 ? p[12 + row] : 0.0f);
    }
}

// What the clock adds to an interval that holds no work, in nanoseconds.
double emptyInterval() {
    std::vector<double> empty(2001);
    for (double& e : empty) {
        const double t0 = SideBySide::now();
        e = SideBySide::now() - t0;
    }
    std::nth_element(empty.begin(), empty.begin() + 1000, empty.end());
    return empty[1000];
}

void BM_AnimSampling(benchmark::State& state) {
    const uint32_t count = uint32_t(state.range(0));
    std::vector<std::unique_ptr<Character>> characters;
    size_t compressed = 0, kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        characters.push_back(makeCharacter(i));
        compressed += characters.back()->clipBytes[0] + characters.back()->clipBytes[1];
        kept += (characters.back()->keys[0].size() + characters.back()->keys[1].size()) * sizeof(ClipKeyCacheUnit);
    }
    double engineSampling = 0, engineBlending = 0, engineModelling = 0, engineWhole = 0;
    double referenceSampling = 0, referenceBlending = 0, referenceModelling = 0, referenceWhole = 0;
    float maxDiff = 0.0f;
    uint64_t frame = 0;
    uint64_t engineAllocations = 0;
    const double clock = emptyInterval();
    const auto interval = [clock](double from, double to) { return std::max(to - from - clock, 0.0); };
    for (auto _ : state) {
        const float now = float(frame % 240) / 60.0f;
        const uint64_t a0 = g_allocations.load(std::memory_order_relaxed);
        double t0 = SideBySide::now();
        for (auto& c : characters) engineSample(*c, std::fmod(now + c->timeOffset, kLength));
        double t1 = SideBySide::now();
        for (auto& c : characters) engineBlend(*c);
        double t2 = SideBySide::now();
        for (auto& c : characters) engineModel(*c);
        double t3 = SideBySide::now();
        engineAllocations += g_allocations.load(std::memory_order_relaxed) - a0;
        engineSampling += interval(t0, t1);
        engineBlending += interval(t1, t2);
        engineModelling += interval(t2, t3);
        engineWhole += interval(t0, t1) + interval(t1, t2) + interval(t2, t3);
        t0 = SideBySide::now();
        for (auto& c : characters) referenceSample(*c, std::fmod(now + c->timeOffset, kLength));
        t1 = SideBySide::now();
        for (auto& c : characters) referenceBlend(*c);
        t2 = SideBySide::now();
        for (auto& c : characters) referenceModel(*c);
        t3 = SideBySide::now();
        referenceSampling += interval(t0, t1);
        referenceBlending += interval(t1, t2);
        referenceModelling += interval(t2, t3);
        referenceWhole += interval(t0, t1) + interval(t1, t2) + interval(t2, t3);
        if (frame % 61 == 0)
            for (auto& c : characters)
                for (uint32_t i = 0; i < 16 * kBones; ++i)
                    maxDiff = std::max(maxDiff, std::fabs(c->matrices[i] - c->referenceMatrices[i]));
        benchmark::DoNotOptimize(characters.front()->matrices.data());
        benchmark::DoNotOptimize(characters.front()->referenceMatrices.data());
        ++frame;
    }
    const double frames = double(state.iterations());
    state.counters["engine_sample_us"] = engineSampling / frames * 1e-3;
    state.counters["ref_sample_us"] = referenceSampling / frames * 1e-3;
    state.counters["sample_ratio"] = referenceSampling > 0 ? engineSampling / referenceSampling : 0.0;
    state.counters["engine_blend_us"] = engineBlending / frames * 1e-3;
    state.counters["ref_blend_us"] = referenceBlending / frames * 1e-3;
    state.counters["blend_ratio"] = referenceBlending > 0 ? engineBlending / referenceBlending : 0.0;
    state.counters["engine_model_us"] = engineModelling / frames * 1e-3;
    state.counters["ref_model_us"] = referenceModelling / frames * 1e-3;
    state.counters["model_ratio"] = referenceModelling > 0 ? engineModelling / referenceModelling : 0.0;
    state.counters["engine_frame_us"] = engineWhole / frames * 1e-3;
    state.counters["ref_frame_us"] = referenceWhole / frames * 1e-3;
    state.counters["frame_ratio"] = referenceWhole > 0 ? engineWhole / referenceWhole : 0.0;
    state.counters["max_matrix_diff"] = maxDiff;
    state.counters["engine_allocs"] = double(engineAllocations);
    state.counters["clock_us"] = clock * 1e-3;
    state.counters["clip_kib"] = double(compressed) / double(count) / 2.0 / 1024.0;
    state.counters["key_cache_kib"] = double(kept) / double(count) / 2.0 / 1024.0;
}

} // namespace

BENCHMARK(BM_AnimSampling)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);
