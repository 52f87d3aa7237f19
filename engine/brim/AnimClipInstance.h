#pragma once
// A playing clip: its time (seconds since the clip's first frame, already scaled by the play
// rate), the clip, the skeleton it samples for and the clip it continues with. Advancing follows
// the clip's loop rule; a clip without data never advances or samples and counts as finished.

#include <cstdint>
#include <vector>

#include "engine/brim/AnimClip.h"
#include "engine/brim/CompressedClip.h"
#include "engine/brim/PoseStack.h"

namespace Kesto::BrimCpu {

class Skeleton;

class AnimClipInstance {
public:
    // Clip switches one advance may make (chains whose clips are shorter than one step).
    static constexpr int32_t kMaxSwitches = 64;

    AnimClipInstance(const Skeleton* skeleton, AnimClip* clip);
    AnimClipInstance(const AnimClipInstance&) = delete;
    AnimClipInstance& operator=(const AnimClipInstance&) = delete;

    void reset() { time = 0.0f; }
    // Time in frames of the clip, and back.
    float getFramePosition() const;
    void setFramePosition(float frame);

    void advance(bool chain, float dt);
    // Pushes the clip's local pose at the current time onto the stack, root offset applied; false
    // (nothing pushed) without data, skeleton or room. The instance keeps the clip's keys between
    // samples; its key memory is sized when it is made, and grows only for data that needs more (a
    // larger clip chained to, or the clip's data loaded again).
    bool sample(Brim::PoseStack& stack) const;
    // Applies the clip's root offset to the bone "Hips" of the top pose.
    void applyRootOffset(Brim::PoseStack& stack) const;
    // Without data; or a play-once clip at its end.
    bool isFinished() const;
    // The hashed name of the clip's tag, 0 without clip or tag.
    uint32_t getClipName() const { return clip ? clip->getTagName() : 0u; }

    float time = 0.0f;
    AnimClip* clip = nullptr;
    const Skeleton* skeleton = nullptr;
    AnimClip* next = nullptr;

private:
    void reserveKeys() const;

    mutable std::vector<Brim::ClipKeyCacheUnit> m_keys;
    mutable Brim::ClipKeyCache m_keyCache;
    mutable uint64_t m_keysSerial = 0; // the serial of the data the kept keys are for
};

} // namespace Kesto::BrimCpu
