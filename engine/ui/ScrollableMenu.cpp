/*
 * Scrolls a wrapped element inside a rectangle by touch, keys, scroll bars or timed ramps, with
 * one Axis record per direction. execute() measures the content, updates each axis's maximum and
 * advances ramps; paint() handles the input, since turning screen movement into local units needs
 * the graphic, then clips, shifts and paints the content and draws the bars. execute() therefore
 * has to come before paint() in a frame: it supplies the ranges and the m_frameStep that dragging,
 * coasting and bar repeat use. Position 0 shows the content's start and the maximum shows its end;
 * a position outside that range is led back by a ramp once no input is being handled.
 */
#include "engine/ui/ScrollableMenu.h"

#include "engine/core/math/Interpolation.h"
#include "engine/core/math/Segment2.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"

#include <algorithm>
#include <cmath>

namespace Kesto {

namespace {

// Zero stays zero, which dragAxis relies on to record that a resting finger has no direction.
float sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

int32_t toPixel(float v) { return static_cast<int32_t>(std::lround(v)); }

} // namespace

ScrollableMenu::ScrollableMenu(const AARectangle& rectangle, GameElement* element, int32_t axes, int32_t alignment)
    : GameElementWrapper(element), m_rectangle(rectangle) {
    // Each axis keeps the view's extent along itself and across itself, so that the scrolling code
    // can be the same for both. If both the centre and the end bit are given for a direction,
    // centre wins.
    Axis& h = m_axes[0];
    Axis& v = m_axes[1];
    h.viewMin = rectangle.minX, h.viewMax = rectangle.maxX;
    h.crossMin = rectangle.minY, h.crossMax = rectangle.maxY;
    v.viewMin = rectangle.minY, v.viewMax = rectangle.maxY;
    v.crossMin = rectangle.minX, v.crossMax = rectangle.maxX;
    if (axes & kAxisHorizontal) h.motion.kind = kAxisHorizontal;
    if (axes & kAxisVertical) v.motion.kind = kAxisVertical;
    h.alignment = (alignment & kAlignCentreX) ? kAlignCentre : ((alignment & kAlignEndX) ? kAlignEnd : kAlignStart);
    v.alignment = (alignment & kAlignCentreY) ? kAlignCentre : ((alignment & kAlignEndY) ? kAlignEnd : kAlignStart);
}

// ---- clamps ------------------------------------------------------------------------------

float ScrollableMenu::overscrollClamp(float p, float m) {
    // A negative maximum means there is no upper end, so the position is then limited at the low
    // side alone.
    p = std::max(p, -kOverscroll);
    return m < 0.0f ? p : std::min(p, m + kOverscroll);
}

float ScrollableMenu::strictClamp(float p, float m) {
    p = std::max(p, 0.0f);
    return m < 0.0f ? p : std::min(p, m);
}

// Damps a move that leads further out of the range; moves inwards or within the range pass
// unchanged. The factor falls from 1 at the edge to 0 at kOverscroll beyond it: a quarter of that
// distance below zero, a move of -8 becomes -6.
float ScrollableMenu::rubberMove(float p, float m, float move) {
    const bool outwards = (move < 0.0f && p < 0.0f) || (move > 0.0f && m >= 0.0f && p > m);
    if (!outwards) return move;
    const float out = m >= 0.0f ? std::min(p, m - p) : p;
    return move * std::clamp((out + kOverscroll) / kOverscroll, 0.0f, 1.0f);
}

// ---- settings ----------------------------------------------------------------------------

void ScrollableMenu::setBarImages(uint32_t middleHash, uint32_t startCapHash, uint32_t endCapHash) {
    // load(), unload() and start() pass over a bar whose mode is not 1, so images set before
    // load() take part in the whole life cycle. The line laid here is the thumb's midline for the
    // present range; paintBar lays it anew on each paint.
    for (Axis& axis : m_axes) {
        if (!axis.scrolls()) continue;
        axis.barMode = 1;
        const AARectangle t = getThumb(axis, false);
        const bool h = &axis == &m_axes[0];
        const float c = (h ? t.minY + t.maxY : t.minX + t.maxX) * 0.5f;
        const Segment2 line = h ? Segment2({t.minX, c}, {t.maxX, c}) : Segment2({c, t.minY}, {c, t.maxY});
        axis.bar.setImages(line, middleHash, startCapHash, endCapHash, kBarThickness);
    }
}

void ScrollableMenu::setBarsVisible(int32_t axes, bool visible) {
    if (axes & kAxisHorizontal) m_axes[0].barVisible = visible;
    if (axes & kAxisVertical) m_axes[1].barVisible = visible;
}

void ScrollableMenu::setAlignment(int32_t axes, int32_t mode) {
    if (axes & kAxisHorizontal) m_axes[0].alignment = mode;
    if (axes & kAxisVertical) m_axes[1].alignment = mode;
}

void ScrollableMenu::scrollAxesTo(int32_t axes, float target) {
    if (axes & kAxisHorizontal) startAxisRamp(m_axes[0].motion, target);
    if (axes & kAxisVertical) startAxisRamp(m_axes[1].motion, target);
}

// If both bits are set the horizontal axis is returned, and with neither bit the result is null.
ScrollableMenu::Axis* ScrollableMenu::axisFor(int32_t axes) {
    if (axes & kAxisHorizontal) return &m_axes[0];
    if (axes & kAxisVertical) return &m_axes[1];
    return nullptr;
}

float ScrollableMenu::getAxisRange(int32_t kind) {
    // A mask of both axes is refused here, unlike in axisFor, because one number cannot describe
    // two ranges.
    if (kind != kAxisHorizontal && kind != kAxisVertical) return 0.0f;
    const Axis& a = *axisFor(kind);
    return std::max(a.contentLength() - a.viewLength(), 0.0f);
}

// The scroll position that puts content coordinate c at the fraction f of the view. With
// contentMin 0, a view of 200, c = 300 and f = 0.5 it is 300 - 100 = 200. The result is not
// limited to the range; startAxisRamp does that when it is used as a target.
float ScrollableMenu::getAxisContentOffset(int32_t axis, float c, float f) {
    const Axis* a = axisFor(axis);
    return a ? (c - a->contentMin) - a->viewLength() * f : 0.0f;
}

float ScrollableMenu::getScrollBarLength(int32_t axes) {
    const Axis* a = axisFor(axes);
    return a ? getThumb(*a, false).getWidth() : 0.0f;
}

float ScrollableMenu::getScrollBarPosition(int32_t axes) {
    const Axis* a = axisFor(axes);
    return a ? getThumb(*a, false).minX : 0.0f;
}

float ScrollableMenu::getScrollBarPositionY(int32_t axes) {
    const Axis* a = axisFor(axes);
    return a ? getThumb(*a, false).minY : 0.0f;
}

// The thumb takes the same share of the view as the view does of the content. A view of 200 over
// content of 800 gives a thumb of 50, and position 300 of 600 puts it (200 - 50) * 300 / 600 = 75
// from the start. The axis is recognised by its address, so pass an element of m_axes; a copy
// would be laid out as vertical.
AARectangle ScrollableMenu::getThumb(const Axis& axis, bool shrink) const {
    const float m = axis.motion.maximum, view = axis.viewLength(), content = axis.contentLength();
    const float b = content > 0.0f ? view * std::clamp(view / content, 0.0f, 1.0f) : 0.0f;
    const float p = axis.motion.position;
    float start = axis.viewMin + (m > 0.0f ? (view - b) * strictClamp(p, m) / m : 0.0f);
    float length = b;
    if (shrink) {
        // An overrun shortens the thumb, down to half its length at kOverscroll. Past the end, the
        // start is moved so that the thumb keeps touching the end of its track.
        const float out = std::min(p < 0.0f ? -p : (m >= 0.0f && p > m ? p - m : 0.0f), kOverscroll);
        length = b * (0.5f + 0.5f * std::clamp((kOverscroll - out) / kOverscroll, 0.0f, 1.0f));
        if (m >= 0.0f && p > m) start = axis.viewMin + view - length;
    }
    const float c = axis.crossMax;
    if (&axis == &m_axes[0]) return AARectangle(start, c - kBarThickness, start + length, c);
    return AARectangle(c - kBarThickness, start, c, start + length);
}

// ---- axis steps --------------------------------------------------------------------------

void ScrollableMenu::resetAxis(Motion& m) {
    m.velocity = 0.0f;
    m.position = 0.0f;
    m.touching = m.dragging = false;
    m.lastKeyTime = 0;
}

// Without overscroll, a position that is already outside jumps to the edge at once, so callers
// that need a gradual return pass true.
void ScrollableMenu::clampAxis(Motion& m, bool allowOverscroll, float value) {
    value = overscrollClamp(value, m.maximum);
    if (!allowOverscroll) value = strictClamp(value, m.maximum);
    m.position = value;
}

void ScrollableMenu::startAxisRamp(Motion& m, float target) {
    // Ramps end inside the range; one that starts out of it is let back in gradually.
    m.rampActive = true;
    m.rampFrom = m.position;
    m.rampTo = strictClamp(target, m.maximum);
    m.rampElapsed = 0;
}

void ScrollableMenu::stepAxisRamp(Motion& m, int64_t dt) {
    if (!m.rampActive) return;
    m.rampElapsed += dt;
    const float t = std::clamp(float(m.rampElapsed) / float(kRampMs), 0.0f, 1.0f);
    // Overscroll is allowed because a ramp may begin outside the range, and a strict clamp would
    // jump to the edge on the first step.
    clampAxis(m, true, m.rampFrom + (m.rampTo - m.rampFrom) * t);
    if (m.rampElapsed > kRampMs) {
        m.rampActive = false;
        // With the direction forgotten, the next snap goes to the nearest page unless new input
        // sets one.
        m.direction = 0.0f;
    }
}

// Leads a resting axis back into the range or on to a page. With pages of 100 and position 230, q
// is 2.3, so the nearest page is 200; if the last movement was forwards the target is 300 instead.
// A ramp in progress is left to finish, as restarting it on each paint would keep it from
// arriving.
void ScrollableMenu::snapAxis(Motion& m) {
    if (m.rampActive) return;
    const float p = m.position;
    if (p < 0.0f) {
        startAxisRamp(m, 0.0f);
    } else if (m.maximum >= 0.0f && p > m.maximum) {
        startAxisRamp(m, m.maximum);
    } else if (m.pageSize > 0.0f) {
        const float q = p / m.pageSize;
        const float f = q - std::floor(q);
        if (f <= 0.0f) return;
        bool up = f > 0.5f;
        if (m.direction > 0.0f) up = true;
        if (m.direction < 0.0f) up = false;
        startAxisRamp(m, m.pageSize * (up ? std::ceil(q) : std::floor(q)));
    }
}

void ScrollableMenu::dragAxis(Motion& m, float d, int64_t dt) {
    if (m.kind == 0 || m.maximum == 0.0f) return;
    // The content follows the finger, so the scroll position changes against it: a finger moving
    // by -20 scrolls forwards by 20.
    m.direction = -sign(d);
    // A frame without time keeps its speed; the content still follows the finger.
    if (dt > 0) {
        const float step = float(dt);
        // Speed is in local units per millisecond and builds up over the frames of a drag: -20 in
        // 10 ms adds 2 before friction. It does not move the content here, but is what coastAxis
        // carries on with after release. The clamp below needs a maximumSpeed that is not
        // negative.
        m.velocity = moveTowards(m.velocity - d / step, 0.0f, step * kTouchFriction);
        m.velocity = std::clamp(m.velocity, -m.maximumSpeed, m.maximumSpeed);
    }
    if (d != 0.0f) clampAxis(m, true, m.position + rubberMove(m.position, m.maximum, -d));
    // The finger takes over from a ramp, which would otherwise pull the position away again in the
    // next execute().
    m.rampActive = false;
}

bool ScrollableMenu::coastAxis(Motion& m, int64_t dt) {
    if (m.kind == 0 || m.maximum == 0.0f) return false;
    // A ramp decides the position alone, so leftover speed is dropped. This is how paging ends a
    // flick: the snap after release starts a ramp unless the position is exactly on a page.
    if (m.rampActive) {
        m.velocity = 0.0f;
        return false;
    }
    // Without speed there is nothing to carry on; snapping brings an overrun back.
    if (m.velocity == 0.0f) return false;
    const float step = float(std::max<int64_t>(dt, 0));
    m.velocity = moveTowards(m.velocity, 0.0f, step * kFlickFriction);
    // Coasting stops hard at the edges, as overscroll is not allowed here, while a drag may pull
    // past them.
    clampAxis(m, false, m.position + rubberMove(m.position, m.maximum, m.velocity * step));
    return m.velocity != 0.0f;
}

float ScrollableMenu::toLocal(Graphic* graphic, const Axis& axis, float x, float y) {
    const Vector3 l = screenSizeToLocal(graphic, {x, y, 0.0f});
    const float v = axis.motion.kind == kAxisHorizontal ? l.x : l.y;
    // A projection that yields no finite size counts as no movement, which keeps NaN out of the
    // position and the speed.
    return std::isfinite(v) ? v : 0.0f;
}

bool ScrollableMenu::handleDrag(Axis& axis, Graphic* graphic, const AARectangle& screenRect, bool* touching,
                                bool* dragging) {
    // The caller may pass its own flags in place of the axis's; paint() does so to share one touch
    // between both axes.
    bool& t = touching ? *touching : axis.motion.touching;
    bool& d = dragging ? *dragging : axis.motion.dragging;
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return t;
    if (!t) {
        int32_t x = 0, y = 0;
        // Without a touch the axis coasts. While a finger that came down elsewhere is held,
        // neither branch applies and the coasting waits.
        if (!input->getTouchPosition(x, y)) {
            coastAxis(axis.motion, m_frameStep);
        } else if (!input->wasTouching() && screenRect.contains(float(x), float(y))) {
            // Only a touch that begins inside the list drags it: a finger put down elsewhere and
            // slid over the list leaves it alone.
            t = true;
            d = false;
            axis.dragMoved = 0.0f;
        }
        return t;
    }
    if (!input->isTouching()) {
        // The speed is kept on release, so coasting can begin with the next paint that finds no
        // touch.
        t = false;
        return t;
    }
    int32_t dx = 0, dy = 0;
    input->getTouchDelta(dx, dy);
    const float along = toLocal(graphic, axis, float(dx), float(dy));
    dragAxis(axis.motion, along, m_frameStep);
    // The whole way since the touch began, so that a slow drag is not taken for a tap.
    axis.dragMoved += along;
    // Screen units come back with rounding errors; a few thousandths are no movement.
    if (std::fabs(axis.dragMoved) > kDragThreshold + 1e-3f) d = true;
    return t;
}

bool ScrollableMenu::handleKeys(Axis& axis) {
    InputMgr* input = InputMgr::getSingleton();
    if (!input || !axis.scrolls()) return false;
    struct Key {
        int32_t key, pad;
        float direction;
    };
    static constexpr Key kKeys[] = {{75, 3, -1.0f}, {73, 1, 1.0f}, {72, 0, -1.0f}, {74, 2, 1.0f}};
    // The vertical axis uses the first two entries and the horizontal one all four, so the order
    // of the table matters.
    const int32_t count = axis.motion.kind == kAxisHorizontal ? 4 : 2;
    const int64_t now = input->getClock();
    Motion& m = axis.motion;
    for (int32_t i = 0; i < count; ++i) {
        const Key& k = kKeys[i];
        const bool down = input->isButtonDown(InputDevice::kKeyboard, k.key) || input->isButtonDown(0, k.pad);
        if (!down) continue;
        const bool was = input->wasButtonDown(InputDevice::kKeyboard, k.key) || input->wasButtonDown(0, k.pad);
        // A fresh press acts at once. The time is stored at the press alone, so a held key waits
        // kKeyRepeatDelayMs and from then on moves by one kKeyStep on each call.
        if (!was) {
            m.lastKeyTime = now;
        } else if (now - m.lastKeyTime < kKeyRepeatDelayMs) {
            continue;
        }
        m.direction = k.direction;
        m.rampActive = false;
        clampAxis(m, false, m.position + rubberMove(m.position, m.maximum, kKeyStep * k.direction));
        return true;
    }
    return false;
}

// ---- life cycle --------------------------------------------------------------------------

void ScrollableMenu::load() {
    GameElementWrapper::load();
    for (Axis& axis : m_axes)
        if (axis.barMode == 1) axis.bar.load();
}

void ScrollableMenu::unload() {
    for (Axis& axis : m_axes)
        if (axis.barMode == 1) axis.bar.unload();
    GameElementWrapper::unload();
}

// The content is measured anew each frame, so the range follows an element that grows or shrinks.
// An inverted box counts as an empty one at the origin, and the margin is added on both sides.
void ScrollableMenu::refreshRanges() {
    AARectangle box = getElement() ? getElement()->getBoundingBox() : AARectangle();
    if (box.maxX < box.minX || box.maxY < box.minY) box = AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    m_axes[0].contentMin = box.minX - m_margin.x, m_axes[0].contentMax = box.maxX + m_margin.x;
    m_axes[1].contentMin = box.minY - m_margin.y, m_axes[1].contentMax = box.maxY + m_margin.y;
}

void ScrollableMenu::start() {
    GameElementWrapper::start();
    // The element is started first, so that its box is measured in its started state. The maximum
    // itself is not set until execute().
    refreshRanges();
    m_touching = m_dragging = false;
    for (Axis& axis : m_axes) {
        resetAxis(axis.motion);
        axis.motion.rampActive = false;
        axis.barGrabbed = false;
        axis.dragMoved = 0.0f;
        if (axis.barMode == 1) axis.bar.start();
    }
}

void ScrollableMenu::updateAxis(Axis& axis, int64_t dt) {
    // An empty view or empty content leaves nothing to scroll.
    const float view = axis.viewLength(), content = axis.contentLength();
    // Content of 800 in a view of 200 gives a maximum of 600. If the content shrinks, a position
    // beyond the new maximum is kept here and snapAxis later ramps it back; without any range it
    // goes straight to 0.
    axis.motion.maximum = (view > 0.0f && content > 0.0f) ? std::max(content - view, 0.0f) : 0.0f;
    if (axis.motion.maximum == 0.0f) axis.motion.position = 0.0f;
    if (axis.motion.rampActive && axis.scrolls()) stepAxisRamp(axis.motion, dt);
}

int32_t ScrollableMenu::execute(int64_t dt) {
    m_frameStep = dt;
    refreshRanges();
    for (Axis& axis : m_axes) updateAxis(axis, dt);
    InputMgr* input = InputMgr::getSingleton();
    // Set before the wrapped element executes, so that the element can tell a drag from a tap. The
    // flags come from the previous paint.
    if (input && m_touching && m_dragging) input->touchConsumed = true;
    return GameElementWrapper::execute(dt);
}

// ---- painting ----------------------------------------------------------------------------

bool ScrollableMenu::handleBars(Graphic* graphic) {
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return false;
    if (m_axes[0].barGrabbed || m_axes[1].barGrabbed) {
        // A grabbed bar owns the touch, so a list drag begun by the same finger is ended.
        m_touching = false;
        if (!input->isTouching()) {
            m_axes[0].barGrabbed = m_axes[1].barGrabbed = false;
            return true;
        }
        int32_t dx = 0, dy = 0;
        input->getTouchDelta(dx, dy);
        for (Axis& axis : m_axes) {
            if (!axis.barGrabbed) continue;
            Motion& m = axis.motion;
            const AARectangle t = getThumb(axis, false);
            const float span = axis.viewLength() - (&axis == &m_axes[0] ? t.getWidth() : t.getHeight());
            // A bar as long as its view has nowhere to go.
            if (span <= 0.0f || m.maximum <= 0.0f) continue;
            // Turns thumb travel into scroll travel. With a view of 200, a thumb of 50 and a
            // maximum of 600, the span is 150 and one unit of finger movement scrolls 4. The sign
            // is the finger's own, opposite to dragging the content.
            const float move = m.maximum * toLocal(graphic, axis, float(dx), float(dy)) / span;
            clampAxis(m, false, m.position + rubberMove(m.position, m.maximum, move));
        }
        return true;
    }
    int32_t x = 0, y = 0;
    if (!input->getTouchPosition(x, y)) return false;
    bool handled = false;
    for (Axis& axis : m_axes) {
        Motion& m = axis.motion;
        if (!axis.scrolls() || !axis.barVisible || m.maximum <= 0.0f) continue;
        const bool h = &axis == &m_axes[0];
        // The hit test uses the shortened thumb, the same one that paintBar draws.
        const AARectangle thumb = projectSegmentToScreen(graphic, getThumb(axis, true), false);
        const float c = axis.crossMax;
        const AARectangle track = h ? AARectangle(axis.viewMin, c - kBarThickness, axis.viewMax, c)
                                    : AARectangle(c - kBarThickness, axis.viewMin, c, axis.viewMax);
        const AARectangle screenTrack = projectSegmentToScreen(graphic, track, false);
        if (!screenTrack.contains(float(x), float(y))) continue;
        handled = true;
        const float along = float(h ? x : y);
        // A projection may mirror an axis, so the two ends are sorted before the touch is compared
        // with them.
        const float thumbMin = h ? std::min(thumb.minX, thumb.maxX) : std::min(thumb.minY, thumb.maxY);
        const float thumbMax = h ? std::max(thumb.minX, thumb.maxX) : std::max(thumb.minY, thumb.maxY);
        float direction = 0.0f;
        if (along < thumbMin) {
            direction = -1.0f;
        } else if (along > thumbMax) {
            direction = 1.0f;
        } else {
            // The first frame of a touch on the thumb just counts as handled; the bar is grabbed
            // from the next one on.
            if (input->wasTouching()) {
                axis.barGrabbed = true;
                m.rampActive = false;
            }
            continue;
        }
        float step = 0.0f;
        // Touching the track beside the thumb steps 10 screen units at once. After
        // kBarRepeatDelayMs it continues at 200 screen units per second, so a 20 ms frame adds 4;
        // between the two nothing moves.
        if (!input->wasTouching()) {
            step = toLocal(graphic, axis, 10.0f, 10.0f);
        } else if (input->getTouchHeldTime() > kBarRepeatDelayMs) {
            const float v = float(m_frameStep) / 1000.0f * 200.0f;
            step = toLocal(graphic, axis, v, v);
        }
        if (step == 0.0f) continue;
        clampAxis(m, false, m.position + rubberMove(m.position, m.maximum, direction * step));
    }
    return handled;
}

float ScrollableMenu::paintOffset(const Axis& axis) const {
    if (!axis.scrolls()) return 0.0f;
    // Content at contentMin 0 in a view starting at 100 is shifted by 100 - 0 - 300 = -200 at
    // position 300. When everything fits, the alignment below decides the place instead.
    if (axis.motion.maximum > 0.0f) return axis.viewMin - axis.contentMin - axis.motion.position;
    switch (axis.alignment) {
    case kAlignEnd:
        return axis.viewMax - axis.contentMax;
    case kAlignCentre:
        // The content's centre on the view's centre.
        return (axis.viewMin + axis.viewMax) * 0.5f - (axis.contentMin + axis.contentMax) * 0.5f;
    default:
        return axis.viewMin - axis.contentMin;
    }
}

void ScrollableMenu::paintBar(Axis& axis, Graphic* graphic) {
    if (!axis.scrolls() || !axis.barVisible || axis.motion.maximum <= 0.0f) return;
    const AARectangle t = getThumb(axis, true);
    if (axis.barMode == 0) {
        graphic->fillRect(t.minX, t.minY, t.maxX - t.minX, t.maxY - t.minY);
        return;
    }
    const bool h = &axis == &m_axes[0];
    const float c = (h ? t.minY + t.maxY : t.minX + t.maxX) * 0.5f;
    const Segment2 line = h ? Segment2({t.minX, c}, {t.maxX, c}) : Segment2({c, t.minY}, {c, t.maxY});
    axis.bar.layout(line, kBarThickness);
    axis.bar.paint(graphic);
}

void ScrollableMenu::paint(Graphic* graphic) {
    if (!graphic) return;
    InputMgr* input = InputMgr::getSingleton();
    bool handled = false;
    if (m_barInput) handled = handleBars(graphic);
    const bool grabbed = m_axes[0].barGrabbed || m_axes[1].barGrabbed;
    if (m_touchScroll && !grabbed && input) {
        const AARectangle screenRect = projectSegmentToScreen(graphic, m_rectangle, false);
        // Both axes start from the same copy of the flags. If the first axis wrote them directly,
        // the second would miss the start of the touch and keep its old dragMoved.
        const bool touching = m_touching, dragging = m_dragging;
        bool anyAxis = false, nowTouching = false, nowDragging = false;
        for (Axis& axis : m_axes) {
            if (!axis.scrolls()) continue;
            bool t = touching, d = dragging;
            handleDrag(axis, graphic, screenRect, &t, &d);
            nowTouching = nowTouching || t;
            nowDragging = nowDragging || d;
            anyAxis = true;
        }
        if (anyAxis) m_touching = nowTouching, m_dragging = nowDragging;
        handled = handled || m_touching;
    }
    if (m_keyScroll && input) {
        bool acted = handleKeys(m_axes[0]);
        // The vertical axis gets the keys when the horizontal one did not act, so one paint moves
        // one axis by key at most.
        if (!acted) acted = handleKeys(m_axes[1]);
        handled = handled || acted;
    }
    // Snapping waits until no input holds the list; a ramp started under a finger would work
    // against it.
    if (!handled) {
        for (Axis& axis : m_axes)
            if (axis.scrolls()) snapAxis(axis.motion);
    }

    // Clip to the rectangle in device pixels; an empty one shows nothing.
    const AARectangle px = projectSegmentToPhysical(graphic, m_rectangle, false);
    // The start is cut at 0 before the size is taken, so a rectangle from -20 to 180 gives a width
    // of 180, not 200. An empty result ends the paint here, with the input already handled and the
    // bars not drawn.
    const int32_t x0 = std::max(toPixel(std::min(px.minX, px.maxX)), 0);
    const int32_t y0 = std::max(toPixel(std::min(px.minY, px.maxY)), 0);
    const int32_t x1 = toPixel(std::max(px.minX, px.maxX)), y1 = toPixel(std::max(px.minY, px.maxY));
    if (x1 <= x0 || y1 <= y0) return;
    graphic->setScissor(x0, y0, x1 - x0, y1 - y0);
    graphic->pushState();
    graphic->translate(paintOffset(m_axes[0]), paintOffset(m_axes[1]), 0.0f);
    // Taken while the scroll shift is in force, so it is where the content's own origin lands on
    // the screen.
    const Vector4 origin = projectPointToScreen(graphic, {0.0f, 0.0f, 0.0f}, false);
    m_contentOrigin = {origin.x, origin.y};
    GameElementWrapper::paint(graphic);
    graphic->popState();
    graphic->setScissor(0, 0, 0, 0);

    // The bars come after the state and the scissor are reset, so they are placed in the menu's
    // coordinates and do not move with the content.
    paintBar(m_axes[0], graphic);
    paintBar(m_axes[1], graphic);
}

} // namespace Kesto
