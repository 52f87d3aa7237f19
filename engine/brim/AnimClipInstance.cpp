/*
 * Moves a clip's time forward and turns it into a pose. The time counts from the clip's own start
 * frame, and advance may replace the clip itself when it ends, carrying the unused time into the
 * next one. Because of that, sample checks on each call that the kept key cache still belongs to
 * the current data. It then pushes one pose and corrects the "Hips" bone by the clip's root
 * offset.
 */
#include "engine/brim/AnimClipInstance.h"

#include <cmath>

#include "engine/brim/CompressedClip.h"
#include "engine/brim/Skeleton.h"
#include "engine/core/math/Matrix44.h"

namespace Kesto::BrimCpu {

AnimClipInstance::AnimClipInstance(const Skeleton* skeleton, AnimClip* clip) : clip(clip), skeleton(skeleton) {
    reserveKeys();
}

void AnimClipInstance::reserveKeys() const {
    if (!clip || !clip->hasData() || clip->animData->getSerial() == m_keysSerial) return;
    // Other data (another clip's, or this clip's loaded again, perhaps at the same address): the
    // kept keys start afresh, in memory enough for it.
    m_keysSerial = clip->animData->getSerial();
    const uint32_t units = Brim::clipKeyCacheUnits(clip->animData->getData());
    // The buffer never shrinks, so going back to a smaller clip allocates nothing. The cache is
    // rebuilt after the resize because that may move the memory.
    if (units > m_keys.size()) m_keys.resize(units);
    m_keyCache = Brim::ClipKeyCache{m_keys.data(), uint32_t(m_keys.size()), nullptr};
}

float AnimClipInstance::getFramePosition() const {
    return clip && clip->frameTime != 0.0f ? time / clip->frameTime : 0.0f;
}

void AnimClipInstance::setFramePosition(float frame) {
    if (clip) time = frame * clip->frameTime;
}

// A looping or chaining clip with data never counts as finished, even when a chain has no
// successor and its time is held at the end.
bool AnimClipInstance::isFinished() const {
    if (!clip || !clip->hasData()) return true;
    return clip->loop.type == AnimLoop::kPlayOnce && time >= clip->getLength();
}

// Each pass spends the time left in r on the current clip and goes round again only after a
// switch. With both rates 1, a clip of length 1 at 0.9 and a step of 0.2, time reaches 1.1 and the
// next clip starts at 0.1. The pass limit stops a ring of very short clips from running on. The
// negated test also turns away a NaN dt.
void AnimClipInstance::advance(bool chain, float dt) {
    if (!clip || !clip->hasData() || !(dt > 0.0f)) return;
    float r = dt;
    for (int32_t switches = 0; switches <= kMaxSwitches; ++switches) {
        // A clip switched to without data stays at its start.
        if (!clip || !clip->hasData()) return;
        const float length = clip->getLength();
        if (length == 0.0f) {
            time = 0.0f;
            return;
        }
        time += r * clip->playRate;
        int32_t type = clip->loop.type;
        // Without chaining the clip's own successor is ignored, but an explicit next is still
        // followed.
        if (type == AnimLoop::kChain && !chain) type = AnimLoop::kPlayOnce;
        if (type == AnimLoop::kPlayOnce || type == AnimLoop::kChain) {
            // A play-once clip ends on reaching its length exactly; a chain must pass it, so it
            // always has time left to hand over.
            if (type == AnimLoop::kPlayOnce ? time < length : time <= length) return;
            AnimClip* to = next ? next : type == AnimLoop::kChain ? clip->loop.next.getClip()
                                                                  : nullptr;
            if (!to) {
                time = length;
                return;
            }
            r = time - length;
            clip = to;
            next = nullptr;
            time = 0.0f;
            if (r <= 0.0f) return;
            continue;
        }
        if (type != AnimLoop::kLoop) return; // an unknown type keeps counting
        // A negative play rate wraps round to the end: with length 2, a time of -0.5 becomes 1.5.
        if (time < 0.0f) time = std::fmod(length + time, length);
        if (time <= length) return;
        const float moment = clip->loop.loopMoment;
        const float frame = clip->frameTime;
        float start;
        switch (clip->loop.loopTimeValue) {
        case kAnimTimeFraction: start = moment * length; break;
        case kAnimTimeFrames: start = moment * frame; break;
        case kAnimTimeSeconds: start = moment; break;
        case kAnimTimeFractionToEnd: start = length - moment * length; break;
        case kAnimTimeFramesToEnd: start = length - moment * frame; break;
        case kAnimTimeSecondsToEnd: start = length - moment; break;
        default: start = moment; break;
        }
        // Restarts at start and wraps within the part after it. With length 2 and a fraction of
        // 0.25, start is 0.5, so time 2.3 becomes 0.8. When start equals length there is no such
        // part, and fmod by zero would give NaN, so the time stays at the end.
        time = length - start == 0.0f ? length : start + std::fmod(time - length, length - start);
        return;
    }
}

bool AnimClipInstance::sample(Brim::PoseStack& stack) const {
    // The push is tested last, so a missing clip, data or skeleton leaves the stack as it was.
    if (!clip || !clip->hasData() || !skeleton || !stack.push(1)) return false;
    reserveKeys();
    // Clip time is shifted into the time of the data: with frameState 15 and a frame time of 1/30,
    // time 0 samples at 0.5 s.
    Brim::sampleCompressedClip(clip->animData->getData(), clip->animData->getDataSize(), skeleton->getClipSkeleton(),
                               stack.getPose(0), time + float(clip->frameState) * clip->frameTime, &m_keyCache);
    applyRootOffset(stack);
    return true;
}

namespace {

// Row-major rotation of a unit quaternion (x, y, z, w).
Matrix44 quaternionMatrix(const float q[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix44 r;
    // Laid out for column vectors: (0, 0, 0.7071, 0.7071) gives 1 at (1, 0) and -1 at (0, 1),
    // turning +x into +y.
    r.at(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    r.at(0, 1) = 2.0f * (x * y - z * w);
    r.at(0, 2) = 2.0f * (x * z + y * w);
    r.at(1, 0) = 2.0f * (x * y + z * w);
    r.at(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    r.at(1, 2) = 2.0f * (y * z - x * w);
    r.at(2, 0) = 2.0f * (x * z - y * w);
    r.at(2, 1) = 2.0f * (y * z + x * w);
    r.at(2, 2) = 1.0f - 2.0f * (x * x + y * y);
    return r;
}

const uint32_t kHips = djb2Hash("Hips");

} // namespace

void AnimClipInstance::applyRootOffset(Brim::PoseStack& stack) const {
    if (!clip || !clip->hasRootOffset() || !skeleton || stack.getCount() == 0) return;
    const int32_t bone = skeleton->findBone(kHips);
    // The index comes from the instance's skeleton but is used on the stack's pose, hence the
    // check against the stack's own bone count.
    if (bone < 0 || uint32_t(bone) >= stack.getSkeleton().boneCount) return;
    // Applied right to left: into render axes, then scale, rotation and translation, then back to
    // animation axes.
    const Matrix44 offset = getRenderToAnimRotation() *
                            Matrix44::makeTranslation(Vector3(clip->translation[0], clip->translation[1], clip->translation[2])) *
                            quaternionMatrix(clip->rotation) *
                            Matrix44::makeScale(Vector3(clip->scale[0], clip->scale[1], clip->scale[2])) *
                            getAnimToRenderRotation();
    Brim::AnimTransform& local = stack.getPose(0).transforms[bone];
    // The conversions work on groups of four.
    Brim::AnimTransform group[4];
    group[0] = local;
    float matrices[4 * 16];
    Brim::transformsToMatrices(matrices, group, 1);
    float product[4 * 16] = {};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            // The float matrices store column after column, so element (row, c) is at 4 * c + row.
            // The offset multiplies from the left and so acts after the bone's local transform.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += offset.at(row, k) * matrices[4 * c + k];
            product[4 * c + row] = sum;
        }
    // The three unused matrices pass through unchanged, so the conversion back does not meet
    // all-zero ones.
    for (int i = 1; i < 4; ++i) std::copy(matrices + 16 * i, matrices + 16 * (i + 1), product + 16 * i);
    Brim::matricesToTransforms(group, product, 1);
    local = group[0];
}

} // namespace Kesto::BrimCpu
