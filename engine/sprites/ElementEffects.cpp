/*
 * Draws a wrapped element with time-driven changes of position, scale, colour, alpha and blending,
 * leaving the element's own data alone. For the animated effects, start resets the clock, execute
 * advances it by the frame's milliseconds and stores the current values in fields, and paint only
 * applies those fields, so a paint without an execute repeats the last picture. Transforms and
 * colours are set between pushState and popState to keep them off whatever is drawn next. Both
 * damped shakes take their timing from one shared half-wave calculation, and the random player
 * delegates to a second element that it starts at intervals.
 */
#include "engine/sprites/ElementEffects.h"

#include "engine/core/math/Interpolation.h"
#include "engine/core/log/Log.h"
#include "engine/core/math/Random.h"
#include "engine/graphics/Graphic.h"

#include <algorithm>
#include <cmath>

namespace Kesto {

namespace {

// Where a time falls among the half-waves of a damped shake: the half-wave length, the index of
// the half-wave, the time into it and the time of its peak (integer milliseconds).
struct HalfWave {
    int64_t period, k, r, half;
};

// A shake needs at least one half-wave of at least 1 ms; other shapes are read as the nearest one.
HalfWave halfWaveAt(int64_t elapsed, int32_t duration, int32_t count) {
    HalfWave w{};
    // Count is raised to 1 before dividing, and the result to 1 ms so that the next division is
    // defined. With duration 1000 and count 2 the period is 500, and elapsed 620 gives k = 1, r =
    // 120 and half = 250. The division drops its remainder: 1000 ms in 3 gives 333, so elapsed 999
    // already has k = 3.
    w.period = std::max<int64_t>(1, duration / std::max(1, count));
    w.k = elapsed / w.period;
    w.r = elapsed - w.k * w.period;
    w.half = w.period / 2;
    return w;
}

// Reports a shape that the half-waves cannot follow (read as count 1 and half-waves of 1 ms).
void checkShakeShape(const char* effect, int32_t duration, int32_t count) {
    // This test must come first, as it keeps a count of 0 away from the division in the next one.
    if (count < 1) {
        printText("%s: a count of %d half-waves is read as 1\n", effect, count);
    } else if (duration / count < 1) {
        printText("%s: %d half-waves do not fit in %d ms; each lasts 1 ms\n", effect, count, duration);
    }
}

} // namespace

// AdditiveGloupsFX

AdditiveGloupsFX::AdditiveGloupsFX() { setActive(false); }

void AdditiveGloupsFX::setParams(int64_t d, float end, float start) {
    duration = d;
    endScale = end;
    startAlpha = start;
}

void AdditiveGloupsFX::start() {
    elapsed = 0;
    scale = 1.0f;
    alpha = startAlpha;
    setActive(true);
    setState(0);
}

void AdditiveGloupsFX::stop() { setActive(false); }
void AdditiveGloupsFX::stopNow() { setActive(false); }
bool AdditiveGloupsFX::isFinished() { return state == 1; }
void AdditiveGloupsFX::setState(int32_t index) { state = index; }

int32_t AdditiveGloupsFX::execute(int64_t dt) {
    if (isFinished()) return -1;
    elapsed += dt;
    GameElementWrapper::execute(dt);
    if (state == 0) {
        const auto at = static_cast<float>(elapsed);
        const auto length = static_cast<float>(duration);
        alpha = remapClamped(startAlpha, 0.0f, 0.0f, length, at);
        scale = remapClamped(1.0f, endScale, 0.0f, length, at);
        // The comparison is strict, so a frame landing exactly on duration still counts as
        // running.
        if (elapsed > duration && stopWhenDone) {
            stopNow();
            return 0;
        }
    }
    return -1;
}

void AdditiveGloupsFX::paint(Graphic* graphic) {
    if (!getElement()) return;
    // The element is painted twice: once plain, then again with the blend, alpha and scale. These
    // are set after the first draw so that they touch only the second.
    graphic->pushState();
    GameElementWrapper::paint(graphic);
    graphic->setAdditive(true);
    graphic->multiplyAlpha(alpha);
    graphic->scale(scale, scale, 1.0f);
    GameElementWrapper::paint(graphic);
    graphic->popState();
}

// DampedShakeFX

void DampedShakeFX::start() {
    checkShakeShape("DampedShakeFX", duration, count);
    offset = 0.0f;
    elapsed = 0;
}

// No separate flag marks the idle state: the initial elapsed of 1001 against the default duration
// of 1000 already reads as finished.
bool DampedShakeFX::isFinished() { return elapsed > duration; }

int32_t DampedShakeFX::execute(int64_t dt) {
    // The clock runs even without an element, so a shake started before its element arrives does
    // not wait for it.
    elapsed += dt;
    if (!getElement()) return -1;
    GameElementWrapper::execute(dt);
    const auto [period, k, r, half] = halfWaveAt(elapsed, duration, count);
    // A triangle that climbs from 0 to the middle of the half-wave and falls back towards 0 at its
    // end.
    const int64_t tri = r < half ? r : period - r;
    // Integer division: an amplitude of 10 gives 10, 5, 3 for successive half-waves.
    const int64_t peak = amplitude / (k + 1);
    // Dividing by the whole period makes the largest offset half of peak: with period 500 and peak
    // 10, r = 250 gives 5. At elapsed 620 the result is 120 * 5 / 500 = 1.2, which the sign change
    // below turns into -1.2.
    offset = static_cast<float>(tri * peak) / static_cast<float>(period);
    if (elapsed > duration) {
        // Leaves the element at its rest position, whatever the last half-wave held.
        offset = 0.0f;
        return 0;
    }
    if (k % 2 == 1) offset = -offset;
    return -1;
}

void DampedShakeFX::paint(Graphic* graphic) {
    if (!getElement()) return;
    graphic->pushState();
    // The directions are separate cases, not combinable bits: a value such as 3 leaves the element
    // unmoved.
    switch (direction) {
    case 1: graphic->translate(offset, 0.0f, 0.0f); break;
    case 2: graphic->translate(-offset, 0.0f, 0.0f); break;
    case 4: graphic->translate(0.0f, offset, 0.0f); break;
    case 8: graphic->translate(0.0f, -offset, 0.0f); break;
    default: break;
    }
    GameElementWrapper::paint(graphic);
    graphic->popState();
}

// FixedColorFX

void FixedColorFX::start() { setActive(true); }
void FixedColorFX::stop() { setActive(false); }
bool FixedColorFX::isStopped() { return !isActive(); }
bool FixedColorFX::isFinished() { return !isActive(); }

void FixedColorFX::paint(Graphic* graphic) {
    // An inactive tint still shows the element, in its own colours.
    if (!isActive()) {
        GameElementWrapper::paint(graphic);
        return;
    }
    graphic->pushState();
    graphic->multiplyColor(red, green, blue);
    if (alpha != 1.0f) graphic->multiplyAlpha(alpha);
    GameElementWrapper::paint(graphic);
    graphic->popState();
}

// FixedScaleFX

void FixedScaleFX::start() { setActive(true); }
void FixedScaleFX::stop() { setActive(false); }
bool FixedScaleFX::isStopped() { return !isActive(); }
bool FixedScaleFX::isFinished() { return !isActive(); }

int32_t FixedScaleFX::execute(int64_t) { return isFinished() ? 0 : -1; }

void FixedScaleFX::paint(Graphic* graphic) {
    // The scale applies whether or not the effect is active; start and stop change only what the
    // status methods and execute report.
    graphic->pushState();
    graphic->scale(scale, scale, 1.0f);
    GameElementWrapper::paint(graphic);
    graphic->popState();
}

// PulseFX

PulseFX::PulseFX() { setActive(false); }

void PulseFX::start() {
    alpha = startAlpha;
    scale = 1.0f;
    phase = 0;
    setActive(true);
    setVisible(true);
}

// Hiding the effect makes paint return at once, so a stopped pulse shows neither the copy nor the
// plain element.
void PulseFX::stop() {
    setActive(false);
    setVisible(false);
}

void PulseFX::stopNow() { stop(); }
bool PulseFX::isStopped() { return !isActive(); }
bool PulseFX::isFinished() { return !isActive(); }

int32_t PulseFX::execute(int64_t dt) {
    if (!isActive()) return 0;
    // The remainder carries the overshoot into the next pulse, so uneven frames do not make the
    // rhythm drift: phase 450 plus 100 ms with period 500 gives 50. The period must not be 0.
    phase = static_cast<int32_t>((phase + dt) % period);
    const auto length = static_cast<float>(period);
    const auto at = static_cast<float>(phase);
    scale = remapClamped(1.0f, maxScale, 0.0f, length, at);
    alpha = remapClamped(startAlpha, endAlpha, 0.0f, length, at);
    GameElementWrapper::execute(dt);
    return isFinished() ? 0 : -1;
}

void PulseFX::paint(Graphic* graphic) {
    if (!isVisible()) return;
    // Painting the plain element first puts it beneath the copy; with drawUnder false it is
    // painted last, over the copy.
    if (drawUnder) GameElementWrapper::paint(graphic);
    graphic->pushState();
    // Moving to the pivot, scaling and moving back keeps the pivot fixed: with pivot 50 and scale
    // 1.5, a point at 60 lands on 65.
    graphic->translate(pivotX, pivotY, 0.0f);
    graphic->scale(scale, scale, 1.0f);
    graphic->translate(-pivotX, -pivotY, 0.0f);
    graphic->setAdditive(additive);
    graphic->multiplyAlpha(alpha);
    graphic->multiplyColor(red, green, blue);
    // A constant factor on top of the animated alpha, so the owner can dim the pulse without
    // changing its fade.
    graphic->multiplyAlpha(alphaFactor);
    GameElementWrapper::paint(graphic);
    graphic->popState();
    if (!drawUnder) GameElementWrapper::paint(graphic);
}

// RandomPlayFX

RandomPlayFX::~RandomPlayFX() { Resource::memUnuse(effect); }

void RandomPlayFX::setElement(GameElement* e) {
    Resource::memUse(e);
    effect = e;
    // When load has already run, an effect set afterwards must be loaded here to match the later
    // unload.
    if (loaded) Resource::memLoad(effect);
}

void RandomPlayFX::setDelayRange(int64_t min, int64_t max) {
    minDelay = min;
    // Keeps the span from being negative, which drawDelay relies on.
    maxDelay = std::max(min, max);
}

int64_t RandomPlayFX::drawDelay() const {
    // Equal limits are handled first because the remainder below would divide by zero. Otherwise
    // maxDelay itself is not drawn: with 60000 and 120000, a random 130000 gives 60000 + 10000 =
    // 70000.
    if (minDelay == maxDelay) return maxDelay;
    return minDelay + static_cast<int64_t>(randomInt()) % (maxDelay - minDelay);
}

void RandomPlayFX::load() {
    loaded = true;
    Resource::memLoad(effect);
}

void RandomPlayFX::unload() {
    Resource::memUnload(effect);
    loaded = false;
}

void RandomPlayFX::start() {
    elapsed = 0;
    // Only schedules the first play; the effect itself is started by execute when that time comes.
    nextPlay = drawDelay();
}

void RandomPlayFX::stop() {
    if (effect) effect->stop();
}

bool RandomPlayFX::isStopped() { return GameElementWrapper::isStopped(); }
bool RandomPlayFX::isFinished() { return GameElementWrapper::isFinished(); }

int32_t RandomPlayFX::execute(int64_t dt) {
    if (GameElementWrapper::isStopped()) return 0;
    elapsed += dt;
    // The element stands still while the effect plays, unless the effect advances it itself.
    if (!effect || effect->isFinished()) {
        GameElementWrapper::execute(dt);
    } else {
        effect->execute(dt);
    }
    if (elapsed >= nextPlay) {
        // An effect that wraps nothing of its own (not a wrapper) plays without the element.
        if (auto* wrapper = dynamic_cast<GameElementWrapper*>(effect)) wrapper->setElementForwarded(getElement());
        if (effect) effect->start();
        // The next delay counts from the start of this play, not from its end, so a delay shorter
        // than the effect restarts it midway.
        nextPlay = elapsed + drawDelay();
    }
    return isFinished() ? 0 : -1;
}

void RandomPlayFX::paint(Graphic* graphic) {
    // Either the effect or the element is painted, not both. A wrapper effect has been given the
    // element and can draw it; another kind replaces it while playing.
    if (effect && !effect->isFinished()) {
        effect->paint(graphic);
    } else {
        GameElementWrapper::paint(graphic);
    }
}

void RandomPlayFX::setElementForwarded(GameElement* element) {
    // Holds the element through the hand-over, in case the wrapper lets go of the same element
    // while swapping. The extra load and use are given back afterwards in reverse order.
    Resource::memUse(element);
    if (loaded) Resource::memLoad(element);
    GameElementWrapper::setElementForwarded(element);
    if (loaded) Resource::memUnload(element);
    Resource::memUnuse(element);
}

// ScaledDampedShakeFX

void ScaledDampedShakeFX::start() {
    checkShakeShape("ScaledDampedShakeFX", duration, count);
    scale = 1.0f;
    elapsed = 0;
}

bool ScaledDampedShakeFX::isFinished() { return elapsed < 0 || elapsed > duration; }

int32_t ScaledDampedShakeFX::execute(int64_t dt) {
    elapsed += dt;
    if (getElement()) GameElementWrapper::execute(dt);
    const auto [period, k, r, half] = halfWaveAt(elapsed, duration, count);
    // Successive roots bring the peaks towards 1: maxScale 10 gives 10, then about 3.16, then
    // about 2.15.
    const float peak = std::pow(maxScale, 1.0f / static_cast<float>(k + 1));
    // With a period of 1 ms half is 0, so this branch is not taken and no interval of zero length
    // is interpolated.
    if (r < half) {
        scale = expInterpolate(1.0f, peak, 0.0f, static_cast<float>(half), static_cast<float>(r));
    } else {
        scale = expInterpolate(peak, 1.0f, static_cast<float>(half), static_cast<float>(period), static_cast<float>(r));
    }
    if (elapsed > duration) {
        scale = 1.0f;
        return 0;
    }
    // The reciprocal turns growth into the matching shrink: a peak of 3.16 becomes about 0.32.
    if (k % 2 == 1) scale = 1.0f / scale;
    return -1;
}

void ScaledDampedShakeFX::paint(Graphic* graphic) {
    if (!getElement()) return;
    graphic->pushState();
    graphic->translate(pivotX, pivotY, 0.0f);
    graphic->scale(scale, scale, 1.0f);
    graphic->translate(-pivotX, -pivotY, 0.0f);
    // Applied inside the pivot transform, so baseScale works about the element's origin and the
    // pivot is given in the already scaled coordinates.
    graphic->scale(baseScale, baseScale, 1.0f);
    GameElementWrapper::paint(graphic);
    graphic->popState();
}

// ZoomArrivalFX

void ZoomArrivalFX::start() {
    scale = startScale;
    alpha = startAlpha;
    // Starting at -1 lets the first frame cross a delay of 0, so onArrival is started in that case
    // too.
    elapsed = -1;
    angle = 0.0f;
    position = fromPosition;
    setVisible(true);
    setActive(true);
}

void ZoomArrivalFX::stop() {
    setVisible(false);
    setActive(false);
}

bool ZoomArrivalFX::isFinished() { return elapsed > duration + delay; }

int32_t ZoomArrivalFX::execute(int64_t dt) {
    // At the end, one more step past it so that the next test finds the effect finished.
    if (elapsed == duration + delay) elapsed += 100;
    if (isFinished()) return 0;
    if (!isActive()) return -1;
    const int64_t old = elapsed;
    // A delayed zoom runs its full length after the delay and ends at its end values.
    elapsed = std::min(old + dt, duration + delay);
    // True only in the frame that crosses the delay, so onArrival starts once per run.
    if (old < delay && delay <= elapsed && onArrival) onArrival->start();
    const auto at = static_cast<float>(elapsed);
    if (isFinished()) {
        scale = endScale;
    } else if (elapsed < delay) {
        // A zero scale also makes paint skip the element until the delay is over.
        scale = 0.0f;
    } else if (duration <= 0) {
        // A zoom of no length is at its end (the ratio would be 0 / 0).
        scale = endScale;
    } else {
        // From 2 to 1 with delay 200 and duration 1000, elapsed 700 gives 2 - 500 / 1000 = 1.5.
        scale = startScale + (endScale - startScale) * static_cast<float>(elapsed - delay) / static_cast<float>(duration);
    }
    // The fade has its own delay counted from start, not from the zoom's delay. The clock stops at
    // duration + delay, so a fade reaching beyond that does not get to endAlpha.
    if (elapsed < alphaDelay) {
        alpha = startAlpha;
    } else if (elapsed > alphaDelay + alphaDuration) {
        alpha = endAlpha;
    } else if (alphaDuration > 0) {
        alpha = startAlpha + (endAlpha - startAlpha) * static_cast<float>(elapsed - alphaDelay) / static_cast<float>(alphaDuration);
    } else {
        // A fade of no length is at its end (the ratio would be 0 / 0).
        alpha = endAlpha;
    }
    // Unlike the fade, the turn begins when the zoom's delay ends.
    if (elapsed < delay) {
        angle = startAngle;
    } else if (elapsed > delay + angleDuration) {
        angle = endAngle;
    } else if (angleDuration > 0) {
        angle = startAngle + (endAngle - startAngle) * static_cast<float>(elapsed - delay) / static_cast<float>(angleDuration);
    } else {
        angle = endAngle;
    }
    // The move runs from start, ignoring the delay; with moveDuration below 1 the element stays at
    // fromPosition.
    if (moveDuration >= 1) position = remapClampedVector2(fromPosition, toPosition, 0.0f, static_cast<float>(moveDuration), at);
    if (getElement()) GameElementWrapper::execute(dt);
    return isFinished() ? 0 : -1;
}

void ZoomArrivalFX::paint(Graphic* graphic) {
    // Finishing does not hide the effect, so it goes on painting its end values until stop.
    if (!isVisible() || scale <= 0.0f || alpha <= 0.0f) return;
    graphic->pushState();
    graphic->translate(position.x, position.y, 0.0f);
    graphic->translate(pivotX, pivotY, 0.0f);
    graphic->scale(scale, scale, 1.0f);
    graphic->rotateZ(angle);
    graphic->translate(-pivotX, -pivotY, 0.0f);
    graphic->multiplyAlpha(alpha);
    if (getElement()) GameElementWrapper::paint(graphic);
    graphic->popState();
}

} // namespace Kesto
