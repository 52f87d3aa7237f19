/*
 * Moves, turns, scales and tints a target along a timed path, and can switch its sprite state on
 * the way. Reading a path drops points that are out of time order; evaluate then turns a time into
 * one blended point, and the executer applies that point to the target each frame. Evaluate keeps
 * nothing between calls, so the path can be sampled at any time in any order. The executer
 * remembers only the last point whose values were all finite.
 */
#include "engine/sprites/AffineTranslateXY.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/Drawable.h"

#include <climits>
#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(AffineTranslatePathPoint, "Kesto::AffineTranslatePathPoint", nullptr)
KESTO_DEFINE_CLASS_DESC(AffineTranslatePath, "Kesto::AffineTranslatePath", nullptr)
KESTO_DEFINE_CLASS_DESC(AffineTranslateXY, "Kesto::AffineTranslateXY", &Transformer::classDesc())

namespace {

constexpr float kRadiansToDegrees = 57.295776f;

float interpolate(uint8_t mode, float p0, float p1, float p2, float p3, float u) {
    switch (mode) {
    case AffineTranslatePath::kLinear:
        // Only p1 and p2 count here; p0 and p3 matter to the curve below.
        return p1 + (p2 - p1) * u;
    case AffineTranslatePath::kCatmullRom:
        // The curve passes through p1 at u = 0 and p2 at u = 1, with the outer points shaping the
        // slope. For 0, 0, 10, 10 it gives 2.03 at u = 0.25, where the straight line gives 2.5.
        return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                       (3.0f * p1 - p0 - 3.0f * p2 + p3) * u * u * u);
    default:
        // An unknown mode yields 0, not the value of the nearest point.
        return 0.0f;
    }
}

float lerp(float a, float b, float u) { return a + (b - a) * u; }

// The point's values without its time and follow flag.
void copyValues(AffineTranslatePathPoint& to, const AffineTranslatePathPoint& from) {
    // The whole point is assigned below, so the time has to be saved and put back.
    const int32_t time = to.time;
    to = from;
    to.time = time;
    to.angleZFollowPathDirection = false;
}

bool isFinite(const AffineTranslatePathPoint& p) {
    for (float v : {p.x, p.y, p.scrWidthRatio, p.scrHeightRatio, p.scaleX, p.scaleY, p.angleZ, p.red, p.green, p.blue,
                    p.alpha, p.state})
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

void AffineTranslatePathPoint::reflect(ReflectiveFunctor& f) {
    reflectField(f, time, "time");
    reflectField(f, x, "x");
    reflectField(f, scrWidthRatio, "scrWidthRatio");
    reflectField(f, y, "y");
    reflectField(f, scrHeightRatio, "scrHeightRatio");
    reflectField(f, scaleX, "scaleX");
    reflectField(f, scaleY, "scaleY");
    reflectField(f, angleZ, "angleZ");
    reflectField(f, angleZFollowPathDirection, "angleZFollowPathDirection");
    reflectField(f, angleZFollowPathTransitionDuration, "angleZFollowPathTransitionDuration");
    reflectField(f, red, "red");
    reflectField(f, green, "green");
    reflectField(f, blue, "blue");
    reflectField(f, alpha, "alpha");
    reflectField(f, state, "state");
    reflectField(f, stateTransitionDuration, "stateTransitionDuration");
}

void AffineTranslatePath::reflect(ReflectiveFunctor& f) {
    reflectField(f, points, "points");
    reflectField(f, loop, "loop");
    reflectField(f, manageState, "manageState");
    reflectField(f, lastSameAsFirst, "lastSameAsFirst");
    reflectField(f, interpolation, "interpolation");
    reflectField(f, angleInterpolation, "angleInterpolation");
    // The clean-up applies only to data being read; writing leaves the points as they are.
    if (!f.isReading()) return;
    // Equal or decreasing times would leave a segment of no length to divide by.
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The comparison is with the last point kept, not the one just before in the list: times
        // 0, 100, 50, 80, 200 become 0, 100, 200.
        if (kept > 0 && points[i].time <= points[kept - 1].time) {
            printText(
                "Drawable \"%s\": path point %zu at %d ms does not come after the point before it (%d ms); "
                "dropped\n",
                getDrawableBeingRead(), i, points[i].time, points[kept - 1].time);
            continue;
        }
        // Kept never exceeds i, so the points can be moved down in place without overwriting one
        // still to be read.
        if (kept != i) points[kept] = points[i];
        ++kept;
    }
    points.resize(kept);
}

AffineTranslatePath::Sample AffineTranslatePath::evaluate(int64_t t) const {
    Sample sample;
    if (points.empty()) return sample;
    const AffineTranslatePathPoint& first = points.front();
    const AffineTranslatePathPoint& last = points.back();
    const int64_t end = last.time;
    // The zero test avoids dividing by zero, and any time modulo -1 is 0, which is set directly
    // because the smallest 64-bit value would overflow. With an end of 1000, 2300 becomes 300 and
    // 1000 becomes 0. A negative time stays negative or zero.
    if (loop && end != 0) t = end == -1 ? 0 : t % end;
    // Outside the path the nearest end point is held. A single point always ends up here, so the
    // code below can count on at least two points and on first.time <= t < end.
    if (t >= end || t < first.time) {
        copyValues(sample.point, t >= end ? last : first);
        sample.point.time = static_cast<int32_t>(t);
        return sample;
    }

    // The segment: P1 the last point at or before t, P2 the first point after it.
    const size_t n = points.size();
    size_t i1 = 0, i2 = n - 1;
    bool found2 = false;
    for (size_t i = 0; i < n; ++i) {
        if (points[i].time <= t) i1 = i;
        // Both points exist because of the range check above; with strictly increasing times, i2
        // is i1 + 1.
        if (!found2 && points[i].time > t) i2 = i, found2 = true;
    }
    const AffineTranslatePathPoint& p1 = points[i1];
    const AffineTranslatePathPoint& p2 = points[i2];
    // When the last point repeats the first, the neighbour is taken from across the seam, skipping
    // the duplicate: in A, B, C, A the segment A to B gets C as p0, and C to A gets B as p3.
    // Otherwise the end point itself is doubled.
    const AffineTranslatePathPoint& p0 = i1 > 0 ? points[i1 - 1] : (lastSameAsFirst ? points[n - 2] : first);
    const AffineTranslatePathPoint& p3 = i2 + 1 < n ? points[i2 + 1] : (lastSameAsFirst ? points[1] : last);

    const int64_t span = static_cast<int64_t>(p2.time) - p1.time;
    const float u = span > 0 ? static_cast<float>(t - p1.time) / static_cast<float>(span) : 0.0f;
    AffineTranslatePathPoint& s = sample.point;
    s.time = static_cast<int32_t>(t);
    s.x = interpolate(interpolation, p0.x, p1.x, p2.x, p3.x, u);
    s.y = interpolate(interpolation, p0.y, p1.y, p2.y, p3.y, u);
    s.scrWidthRatio = interpolate(interpolation, p0.scrWidthRatio, p1.scrWidthRatio, p2.scrWidthRatio, p3.scrWidthRatio, u);
    s.scrHeightRatio =
        interpolate(interpolation, p0.scrHeightRatio, p1.scrHeightRatio, p2.scrHeightRatio, p3.scrHeightRatio, u);
    s.angleZ = interpolate(angleInterpolation, p0.angleZ, p1.angleZ, p2.angleZ, p3.angleZ, u);

    // Facing the direction of travel, blended into the next segment's direction in the window
    // before the next point.
    const int64_t window = p1.angleZFollowPathTransitionDuration;
    // With p2 at 1000 ms and a window of 200, blending starts at 800 and w is 0.5 at 900. A window
    // of 0 puts the start at p2, which t never reaches in this segment, so no blending takes
    // place.
    const int64_t windowStart = p2.time - window;
    const float nextDx = p3.x - p2.x;
    const float nextDy = p3.y - p2.y;
    const bool nextHasLength = nextDx != 0.0f || nextDy != 0.0f;
    const float w = window > 0 ? static_cast<float>(t - windowStart) / static_cast<float>(window) : 0.0f;
    if (p1.angleZFollowPathDirection) {
        // The ratios are turned into screen units first, so the direction matches the path as it
        // appears on this screen.
        const Vector2 screen = getScreenSizeForTransformers();
        const float dx = (p2.x + p2.scrWidthRatio * screen.x) - (p1.x + p1.scrWidthRatio * screen.x);
        const float dy = (p2.y + p2.scrHeightRatio * screen.y) - (p1.y + p1.scrHeightRatio * screen.y);
        // Two points at the same place have no direction, so the interpolated angle stands alone.
        if (dx != 0.0f || dy != 0.0f) {
            const float a1 = std::atan2(dy, dx) * kRadiansToDegrees;
            if (t <= windowStart || !nextHasLength) {
                s.angleZ += a1;
            } else if (p2.angleZFollowPathDirection) {
                // Both points follow the path: with directions of 0 and 90 degrees, w = 0.5 adds
                // 45.
                s.angleZ += (1.0f - w) * a1 + w * (std::atan2(nextDy, nextDx) * kRadiansToDegrees);
            } else {
                // The next point does not follow the path, so the direction fades out towards the
                // plain interpolated angle.
                s.angleZ += (1.0f - w) * a1;
            }
        }
    } else if (p2.angleZFollowPathDirection && t > windowStart && nextHasLength) {
        // The opposite case: the next direction fades in before the point where following begins.
        s.angleZ += w * (std::atan2(nextDy, nextDx) * kRadiansToDegrees);
    }

    // Scale, colour and alpha are blended linearly whatever the two interpolation modes say.
    s.scaleX = lerp(p1.scaleX, p2.scaleX, u);
    s.scaleY = lerp(p1.scaleY, p2.scaleY, u);
    s.red = lerp(p1.red, p2.red, u);
    s.green = lerp(p1.green, p2.green, u);
    s.blue = lerp(p1.blue, p2.blue, u);
    s.alpha = lerp(p1.alpha, p2.alpha, u);

    if (manageState) {
        const int64_t transition = p1.stateTransitionDuration;
        // The change starts ahead of p2 by the transition time. With p2 at 1000 and a transition
        // of 300, t = 650 gives -50 and keeps the state of p1, while t = 750 gives 50 and asks for
        // that of p2.
        sample.stateElapsed = t - (p2.time - transition);
        if (sample.stateElapsed < 0) {
            s.state = p1.state;
            s.stateTransitionDuration = 0;
        } else {
            s.state = p2.state;
            s.stateTransitionDuration = p1.stateTransitionDuration;
        }
    } else {
        // A negative state makes the executer leave the sprite's state alone.
        s.state = -1.0f;
    }
    return sample;
}

void AffineTranslateXY::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectObject(f, path, "PATH");
}

std::unique_ptr<GameElement> AffineTranslateXY::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

void AffineTranslateXY::Executer::start() {
    GameElement::start();
    // Forgets the last good point of an earlier run, so the fallback begins from a default point.
    m_lastFinite = AffineTranslatePathPoint();
}

int32_t AffineTranslateXY::Executer::execute(int64_t) {
    const AffineTranslatePath::Sample sample = m_transformer->path.evaluate(m_target->getTime());
    const Vector2 screen = getScreenSizeForTransformers();
    AffineTranslatePathPoint p = sample.point;
    p.x += p.scrWidthRatio * screen.x;
    p.y += p.scrHeightRatio * screen.y;
    // Tested after the screen ratios are added, since these can also make the position non-finite.
    // The fallback replaces the whole point, so values of different frames are not mixed.
    if (isFinite(p)) {
        m_lastFinite = p;
    } else {
        p = m_lastFinite;
    }
    m_target->translate(p.x, p.y, 0.0f);
    m_target->rotateZ(p.angleZ);
    m_target->scaleX(p.scaleX);
    m_target->scaleY(p.scaleY);
    m_target->multiplyRed(p.red);
    m_target->multiplyGreen(p.green);
    m_target->multiplyBlue(p.blue);
    m_target->multiplyAlpha(p.alpha);
    // The state is requested only when it differs from the target's current one, so a state
    // already reached is not set again in each frame.
    if (p.state >= 0.0f && p.state != static_cast<float>(m_target->getSpriteState())) {
        // (A state beyond the integer range asks for the last one rather than overflowing.)
        const int32_t state = p.state < 2147483648.0f ? static_cast<int32_t>(p.state) : INT32_MAX;
        m_target->setSpriteStateTimed(state, p.stateTransitionDuration, 0, 0);
        // A frame seldom falls exactly on the start of the change, so the sprite is advanced by
        // the time already passed, 50 ms in the example in evaluate.
        if (sample.stateElapsed >= 1) m_target->advanceSprite(sample.stateElapsed);
    }
    return -1;
}

} // namespace Kesto
