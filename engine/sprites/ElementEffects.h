#pragma once
// Effects that change how one game element is drawn without changing the element: a colour tint,
// a fixed scale, a pulsing additive copy, damped shakes of position and of scale, a zoom-in
// arrival and a one-shot additive pop. Each wraps its element (GameElementWrapper: the element is
// given later through setElement or setElementForwarded) and forwards what it does not override.
// Members are plain data set by the constructor and then by the owner.

#include "engine/graphics/GameElementWrapper.h"
#include "engine/core/math/Vector2.h"

#include <cstdint>

namespace Kesto {

class GameElementFX : public GameElementWrapper {
public:
    GameElementFX() = default;
};

// A one-shot additive copy of the element that grows and fades; idle until started.
class AdditiveGloupsFX : public GameElementFX {
public:
    AdditiveGloupsFX();
    void setParams(int64_t duration, float endScale, float startAlpha);

    void load() override {}
    void unload() override {}
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setState(int32_t index) override;

    int64_t elapsed = 0;
    float scale = 1.0f;
    float alpha = 0.0f;
    // 0 running, 1 idle.
    int32_t state = 1;
    float endScale = 0.95f;
    float startAlpha = 1.0f;
    int64_t duration = 250;
    bool stopWhenDone = true;
};

// count half-waves of triangular shape along a direction (1 right, 2 left, 4 up, 8 down), whose
// peaks shrink as 1 / (k + 1); idle until started. A count below 1 is read as 1 and half-waves
// shorter than 1 ms as 1 ms (reported at start).
class DampedShakeFX : public GameElementFX {
public:
    DampedShakeFX() = default;

    void start() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    int32_t direction = 2;
    int32_t count = 2;
    int32_t duration = 1000;
    int32_t amplitude = 10;
    float offset = 0.0f;
    int64_t elapsed = 1001;
};

// The element drawn under a multiplied colour while active.
class FixedColorFX : public GameElementFX {
public:
    FixedColorFX(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}

    void start() override;
    void stop() override;
    bool isStopped() override;
    bool isFinished() override;
    void paint(Graphic* graphic) override;

    float red, green, blue, alpha;
};

// The element drawn at a fixed scale; the element itself is not advanced.
class FixedScaleFX : public GameElementFX {
public:
    explicit FixedScaleFX(float s) : scale(s) {}

    void start() override;
    void stop() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    float scale;
};

// A repeating additive copy that grows while it fades, once per period; idle until started.
class PulseFX : public GameElementFX {
public:
    PulseFX();

    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    float maxScale = 1.5f;
    int32_t period = 500;
    float endAlpha = 0.0f;
    float startAlpha = 0.5f;
    float alpha = 1.0f;
    float scale = 1.0f;
    int32_t phase = 0;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alphaFactor = 1.0f;
    bool drawUnder = true;
    bool additive = true;
    float pivotX = 0.0f, pivotY = 0.0f;
};

// Shows its element and, at random delays, lets an effect play over it (the effect gets the
// element and starts); the delays are drawn from the program's random source.
class RandomPlayFX : public GameElementFX {
public:
    RandomPlayFX() = default;
    ~RandomPlayFX() override;

    using GameElementWrapper::setElement;
    // The effect played (a use of it is kept; it is loaded while this player is).
    void setElement(GameElement* effect);
    void setDelayRange(int64_t min, int64_t max);

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setElementForwarded(GameElement* element) override;

    bool loaded = false;
    GameElement* effect = nullptr;
    int64_t minDelay = 60000;
    int64_t maxDelay = 120000;
    int64_t elapsed = 0;
    int64_t nextPlay = 0;

private:
    int64_t drawDelay() const;
};

// The damped shake on scale about a pivot: odd half-waves shrink; idle until started.
class ScaledDampedShakeFX : public GameElementFX {
public:
    ScaledDampedShakeFX() = default;

    void start() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    int32_t count = 2;
    int32_t duration = 1000;
    float maxScale = 10.0f;
    float pivotX = 0.0f, pivotY = 0.0f;
    float baseScale = 1.0f;
    float scale = 1.0f;
    int64_t elapsed = -1;
};

// A one-shot arrival: zoom, fade, turn and move, each linear in the elapsed time. With a delay the
// zoom waits, then runs its duration and ends at endScale, finishing one frame after duration +
// delay. Once finished it stays finished until started again.
class ZoomArrivalFX : public GameElementFX {
public:
    ZoomArrivalFX() = default;

    void start() override;
    void stop() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    int64_t duration = 1000;
    int64_t delay = 0;
    float startScale = 2.0f, endScale = 1.0f;
    float startAlpha = 0.0f, endAlpha = 1.0f;
    int64_t alphaDuration = 0, alphaDelay = 0;
    int64_t angleDuration = 0;
    float startAngle = 0.0f, endAngle = 0.0f;
    Vector2 fromPosition, toPosition;
    int64_t elapsed = 0;
    float scale = 0.0f, alpha = 0.0f, angle = 0.0f;
    Vector2 position;
    int64_t moveDuration = 0;
    float pivotX = 0.0f, pivotY = 0.0f;
    // Started when the zoom passes its delay (not owned; null for none).
    GameElement* onArrival = nullptr;
};

} // namespace Kesto
