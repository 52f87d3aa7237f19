#pragma once
// The animation side of a 3D assembly as the game drives it: the animation player of its first
// object, which plays clips by hashed name on its layers. An assembly without a player (no
// animated object) plays nothing: its layers count as finished and show no clip.

#include <cstdint>
#include <memory>

#include "engine/brim/AnimPlayer.h"

namespace Kesto::BrimCpu {

class Brim3DA {
public:
    Brim3DA() = default;
    // Stops and unloads the player.
    ~Brim3DA();
    Brim3DA(const Brim3DA&) = delete;
    Brim3DA& operator=(const Brim3DA&) = delete;

    // Hands over the player of the first object, loaded and started by the caller (replacing,
    // stopped and unloaded, any earlier one).
    void setAnimPlayer(std::unique_ptr<AnimPlayer> player);
    AnimPlayer* getAnimPlayer() { return m_player.get(); }
    const AnimPlayer* getAnimPlayer() const { return m_player.get(); }

    // The instance at the top of the layer's blend stack; null without player, for a layer out of
    // range or an empty one.
    AnimClipInstance* getLayerCurrentClip(int32_t layer) const;
    // Switches the layer to the clip at once, without blending.
    void setClip(int32_t layer, uint32_t clip);
    // Goes to the clip by the layer's transition rules.
    void transitionToClip(int32_t layer, uint32_t clip);

    // Advances the player (dt in seconds).
    void update(bool chain, float dt);
    // The same with milliseconds; answers -1 (never finished).
    int32_t updateMs(float milliseconds, bool chain);

private:
    std::unique_ptr<AnimPlayer> m_player;
};

} // namespace Kesto::BrimCpu
