#pragma once
// A 3D assembly's animation player as the game sees it: per layer, the clip playing and whether it
// has finished. Until skinned meshes are drawn, a player holds no clip data: a play-once clip on a
// layer counts as finished at once, or only when told (setFinishClipsAtOnce(false), then
// setLayerFinished), which is how tests hold a clip in place.

#include <array>
#include <cstdint>
#include <memory>

namespace Kesto::BrimCpu {

struct AnimClipInstance {
    // Hashed name of the clip; 0 when the layer plays nothing.
    uint32_t clip = 0;
    float currentTime = 0.0f;
    float frameTime = 1.0f / 30.0f;
    int32_t startFrame = 0;
    int32_t frameCount = 1;
    int32_t getFrameCount() const { return frameCount; }
};

class AnimPlayer {
public:
    static constexpr int32_t kLayerCount = 4;

    // True when the layer plays no clip or its play-once clip has run past its last frame; also
    // for a layer outside 0..3.
    bool isLayerFinished(int32_t layer) const;
    // Starts the clip on the layer (0 stops it).
    void setLayerClip(int32_t layer, uint32_t clip);
    // The clip on the layer, or null.
    const AnimClipInstance* getLayerClip(int32_t layer) const;
    // Sets the playback time of the clip on the layer (nothing when it plays none).
    void setLayerTime(int32_t layer, float time);
    // Marks the clip on the layer finished or still playing.
    void setLayerFinished(int32_t layer, bool finished);
    // How many clips were started on the layer (switches and transitions).
    int32_t getClipChanges(int32_t layer) const;

    // Whether a newly started clip counts as finished at once (true by default).
    static void setFinishClipsAtOnce(bool atOnce);
    static bool finishClipsAtOnce();

private:
    static bool validLayer(int32_t layer) { return layer >= 0 && layer < kLayerCount; }

    std::array<AnimClipInstance, kLayerCount> m_layers{};
    std::array<bool, kLayerCount> m_finished{true, true, true, true};
    std::array<int32_t, kLayerCount> m_changes{};
};

// An assembly of 3D objects; the game drives the animation player of its first object.
class Brim3DA {
public:
    Brim3DA() : m_player(std::make_unique<AnimPlayer>()) {}

    AnimPlayer* getAnimPlayer() { return m_player.get(); }
    const AnimPlayer* getAnimPlayer() const { return m_player.get(); }
    // The clip now playing on the layer, or null.
    const AnimClipInstance* getLayerCurrentClip(int32_t layer) const;
    // Switches the layer to the clip at once.
    void setClip(int32_t layer, uint32_t clip);
    // Starts a blended transition of the layer to the clip (the clip is the layer's from now on).
    void transitionToClip(int32_t layer, uint32_t clip);
    // Whether the last change of the layer was a blended transition.
    bool lastChangeWasTransition(int32_t layer) const;

private:
    std::unique_ptr<AnimPlayer> m_player;
    std::array<bool, AnimPlayer::kLayerCount> m_transition{};
};

} // namespace Kesto::BrimCpu
