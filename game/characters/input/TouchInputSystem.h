#pragma once
// Turns finger movements on the touch screen into maze directions. The system records the recent
// positions of the touch (one sample a frame while the finger is down) and, when a player's
// control asks, decides whether the finger travelled far enough within the last frames to be a
// swipe, and which way that swipe means relative to where the character is already going. Only
// one touch is tracked; every local player on the touch screen reads the same one. On the desktop
// the mouse's left button is the finger.

#include "engine/core/math/Vector2.h"
#include "engine/input/InputMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/world/GameComponent.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Kesto {
class Graphic;
}

class TouchInputSystem : public GameSystem<TouchInputSystem>, public Kesto::TouchScreenListener {
public:
    static constexpr int32_t kRingSize = 100;
    // Quarter turns and turns back: swipes within 25 degrees of the motion confirm it, beyond
    // 145 degrees they turn back.
    static constexpr float kStraightAngle = 0.43633232f;
    static constexpr float kBackAngle = 2.5307274f;

    struct Sample {
        uint16_t x = 0;
        uint16_t y = 0;
    };
    // The latest samples of one touch, in a ring.
    struct Track {
        int32_t count = 0;
        int32_t newest = -1;
        std::array<Sample, kRingSize> samples{};
    };

    explicit TouchInputSystem(Kesto::World* world) : GameSystem<TouchInputSystem>(world, "TouchInputSystem") {}
    ~TouchInputSystem() override;

    // Touch listener: a touch down restarts the track, every held frame adds a sample, a touch up
    // leaves it alone. Positions are in the input manager's logical touch units.
    void onTouchDown(int32_t x, int32_t y) override;
    void onTouchMove(int32_t previousX, int32_t previousY, int32_t x, int32_t y) override;
    void onTouchUp(int32_t x, int32_t y) override;

    // Listens to the current input manager's touches while active.
    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override {}

    // The swipe of touch 0 for a character moving by motion; NONE when there is none.
    Direction getDirection(const Kesto::Vector2& motion) { return getSwipeDirection(0, motion); }
    // While the finger is down the travel over the latest "deadZoneFramesDelay" samples must reach
    // "deadZoneSizeCm"; in the frame it is lifted, "deadZoneSizeCmSwipe". A recognised swipe is
    // measured again from the finger's newest position after the next paint.
    Direction getSwipeDirection(int32_t touch, const Kesto::Vector2& motion);
    // A character at rest goes the swipe's dominant way (equal: vertical). A moving one keeps its
    // way within 25 degrees, turns back beyond 145, and otherwise turns a quarter to the side of
    // the swipe.
    static Direction swipeToDirection(const Kesto::Vector2& swipe, const Kesto::Vector2& motion);
    // Cuts the recognised swipes' tracks back to their newest sample.
    void paint(Kesto::Graphic* graphic);
    // Hooks of the game engine's level load and unload and frame; nothing to do.
    void onGameLoad() {}
    void onGameUnload() {}
    void onGameUpdate() {}

    // The number of latest samples a swipe is measured over: "deadZoneFramesDelay" kept within 1
    // to 100 (a value outside is reported once and clamped).
    static int32_t frameWindow();
    // Whether the travel (in logical touch units) reaches the threshold of the held phase (or,
    // released, of the lift): its length on the screen in centimetres through the device's
    // density ("deadZoneSizeCm", "deadZoneSizeCmSwipe"); where the density is unknown (a desktop
    // display that reports no DPI, a device without one) or the screen has no size, its length in
    // the screen's pixels against "deadZoneSizePixels" and "deadZoneSizePixelsSwipe".
    static bool travelReaches(float dx, float dy, bool released);

    const Track& getTrack() const { return m_track; }

private:
    void applyPendingResets();
    void addSample(int32_t x, int32_t y);

    Kesto::InputMgr* m_inputMgr = nullptr;
    Track m_track;
    std::vector<int32_t> m_pendingResets;
};
