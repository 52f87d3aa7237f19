/*
 * Draws a bar by cutting two pictures at a value and moves that value over time. The constructor
 * builds the layout, which hands its parts to createElement, and then measures the gauge picture.
 * animateTo only sets up a ramp; execute turns the elapsed time into the shown values, and paint
 * draws from those. The bar therefore follows a new target from the next execute on.
 */
#include "game/widgets/MyAnimatedGauge.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/SubImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Kesto;

namespace {

// In value units: ends closer than a thousandth of the fillable length count as equal, so no ramp
// is run for them.
constexpr float kSameValue = 0.001f;
constexpr uint32_t kGaugeName = djb2Hash("Gauge");
constexpr uint32_t kPregaugeName = djb2Hash("Pregauge");

float extentOf(int32_t from, int32_t to) { return std::max(0.0f, static_cast<float>(to - from)); }

// The sub-image named like the element's own drawable, with one use; none when it is no sub-image.
SubImage* imageOfElement(Drawable* drawable) {
    if (!drawable || drawable->getName().empty()) return nullptr;
    return getSubImageByHash(HashedName(drawable->getName().c_str()).value);
}

} // namespace

MyAnimatedGauge::MyAnimatedGauge(uint32_t layoutNameHash, bool horizontal, float startMargin, float endMargin,
                                 float minimum) {
    // Called from the body, when the members are initialised and virtual calls reach this class,
    // because createElement tests and fills the picture pointers.
    setDrawable(layoutNameHash);
    m_from = m_to = 0.0f;
    m_duration = m_elapsed = 0;
    m_horizontal = horizontal;
    m_startMargin = startMargin;
    m_endMargin = endMargin;
    m_minimum = minimum;
    if (!hasImages()) {
        printText("[gauge] the layout \"%s\" lacks a%s%s picture: the gauge draws nothing\n",
                  lookupHashedName(layoutNameHash), m_gaugeImage ? "" : " \"Gauge\"",
                  m_pregaugeImage ? "" : " \"Pregauge\"");
        return;
    }
    m_scaleX = m_gaugeImage->getScaleX();
    m_scaleY = m_gaugeImage->getScaleY();
    m_width = extentOf(m_gaugeImage->getClipX(), m_gaugeImage->getClipRight());
    m_height = extentOf(m_gaugeImage->getClipY(), m_gaugeImage->getClipBottom());
    float start = 0.0f, end = 0.0f;
    const float extent = m_horizontal ? m_width : m_height;
    fittedMargins(extent, start, end);
    // A picture 200 wide with margins 10 and 20 leaves 200 - 10 - 20 = 170 pixels to fill.
    m_fillableLength = extent - start - end;
}

MyAnimatedGauge::~MyAnimatedGauge() {
    // Gives back the use that was taken when createElement looked the picture up.
    Resource::unuseIfManaged(m_gaugeImage);
    Resource::unuseIfManaged(m_pregaugeImage);
    m_gaugeImage = m_pregaugeImage = nullptr;
    m_fillAnimation.reset();
}

void MyAnimatedGauge::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == kGaugeName || elementNameHash == kPregaugeName) {
        // A reference to the member pointer, so the assignment below fills the chosen slot itself.
        SubImage*& image = elementNameHash == kGaugeName ? m_gaugeImage : m_pregaugeImage;
        // A second element of the same name keeps the first picture.
        if (!image) image = imageOfElement(drawable);
        // The gauge draws the picture itself: the layout shows nothing in its place.
        out = new GameElement();
        return;
    }
    bindNamedComponent(elementNameHash, drawable, "endfx", m_endEffect, out);
}

// Equal ends mean that there is nothing to animate, even if an earlier ramp still has time left;
// the shown values follow at the next execute.
void MyAnimatedGauge::setValueNow(float value) { m_from = m_to = value; }

void MyAnimatedGauge::animateTo(int64_t durationMs, float value) {
    if (durationMs <= 0) {
        m_from = value;
    } else {
        // Set here as well as in execute, so that a paint coming before the next execute already
        // shows the target.
        m_shownPregaugeValue = value;
        m_duration = durationMs;
        m_elapsed = 0;
    }
    m_to = value;
}

bool MyAnimatedGauge::isAnimationDone() const {
    return m_elapsed >= m_duration || std::fabs(m_from - m_to) <= kSameValue;
}

void MyAnimatedGauge::setFillAnimation(FillAnimation* animation) { m_fillAnimation.reset(animation); }

void MyAnimatedGauge::load() {
    DynamicDrawableView::load();
    Resource::loadIfManaged(m_gaugeImage);
    Resource::loadIfManaged(m_pregaugeImage);
}

void MyAnimatedGauge::unload() {
    Resource::releaseIfManaged(m_gaugeImage);
    Resource::releaseIfManaged(m_pregaugeImage);
    DynamicDrawableView::unload();
}

void MyAnimatedGauge::stopEndEffect() {
    // execute comes here on each call while the bar rests, so the test keeps stop from being
    // repeated.
    if (m_endEffect && !m_endEffect->isStopped()) m_endEffect->stop();
}

int32_t MyAnimatedGauge::execute(int64_t dt) {
    const int32_t result = DynamicDrawableView::execute(dt);
    if (m_elapsed < m_duration) {
        m_animating = std::fabs(m_from - m_to) > kSameValue;
        m_shownPregaugeValue = m_to;
        if (!m_animating) {
            m_shownValue = m_to;
            stopEndEffect();
            return result;
        }
        m_elapsed += dt;
        // A step past the end is cut back and the ends are made equal, so the line below yields
        // exactly the target. With a duration of 500, 490 + 16 = 506 becomes 500.
        if (m_elapsed > m_duration) {
            m_elapsed = std::max<int64_t>(m_duration, 0);
            m_from = m_to;
        }
        const float t = std::clamp(static_cast<float>(m_elapsed) / static_cast<float>(m_duration), 0.0f, 1.0f);
        // The quarter sine moves fast at first and slows towards the target: from 0.2 to 0.6, half
        // the time gives 0.2 + 0.4 x 0.707 = 0.483.
        m_shownValue = m_from + (m_to - m_from) * std::sin(t * std::numbers::pi_v<float> * 0.5f);
        if (m_endEffect) {
            // The effect runs on rising ramps only. When a step overruns the duration the ends are
            // already equal here, which stops it too.
            if (m_from < m_to) {
                if (m_endEffect->isStopped()) m_endEffect->start();
            } else {
                stopEndEffect();
            }
        }
    } else {
        m_animating = false;
        m_shownPregaugeValue = m_shownValue = m_to;
        stopEndEffect();
    }
    return result;
}

void MyAnimatedGauge::fittedMargins(float extent, float& start, float& end) const {
    // Margins wider than the picture shrink to it, the start margin first.
    extent = std::max(extent, 0.0f);
    // The extent is not negative and start never exceeds it, so both clamps get a valid range. An
    // extent of 30 with margins of 20 and 20 gives start 20 and end 10.
    start = std::clamp(m_startMargin, 0.0f, extent);
    end = std::clamp(m_endMargin, 0.0f, extent - start);
}

float MyAnimatedGauge::fillEnd(float value) const {
    const float extent = m_horizontal ? m_width : m_height;
    float start = 0.0f, end = 0.0f;
    fittedMargins(extent, start, end);
    // With extent 200, margins 10 and 20 and minimum 0, a value of 0.5 ends at 10 + 170 x 0.5 =
    // 95. Values above 1 are held at 180 by the clamp below, which leaves room for the cap.
    const float e = start + (extent - start - end) * std::max(m_minimum, value);
    return std::clamp(e, 0.0f, extent - end);
}

void MyAnimatedGauge::computeQuads(const SubImage& image, float value, Quad& fill, Quad& cap) const {
    const float x0 = static_cast<float>(image.getClipX()), y0 = static_cast<float>(image.getClipY());
    // Measured from the picture passed in, since the two pictures may differ in size; the scale
    // further down is the gauge picture's for both.
    const float w = extentOf(image.getClipX(), image.getClipRight());
    const float h = extentOf(image.getClipY(), image.getClipBottom());
    const float extent = m_horizontal ? w : h;
    float a = 0.0f, b = 0.0f;
    fittedMargins(extent, a, b);
    const float e = std::clamp(a + (extent - a - b) * std::max(m_minimum, value), 0.0f, extent - b);
    const float sx = m_scaleX, sy = m_scaleY;
    const float left = -image.getAnchorX() * sx, top = -image.getAnchorY() * sy;
    if (m_horizontal) {
        // The cap starts where the fill ends but takes its texels from the picture's far edge. For
        // width 200, anchor 100, scale 1, clip start 0, e = 95 and b = 20, the fill covers x -100
        // to -5 with texels 0 to 95, the cap -5 to 15 with texels 180 to 200.
        fill = {left, top, e * sx, h * sy, x0, y0, x0 + e, y0 + h};
        cap = {left + e * sx, top, b * sx, h * sy, x0 + w - b, y0, x0 + w, y0 + h};
    } else {
        fill = {left, top, w * sx, e * sy, x0, y0, x0 + w, y0 + e};
        cap = {left, top + e * sy, w * sx, b * sy, x0, y0 + h - b, x0 + w, y0 + h};
    }
}

void MyAnimatedGauge::drawImage(Graphic* graphic, SubImage* image, float value) const {
    Quad fill, cap;
    computeQuads(*image, value, fill, cap);
    for (const Quad& q : {fill, cap}) {
        graphic->drawQuad(image->getTexture(), q.x, q.y, q.w, q.h, q.u0, q.v0, q.u1, q.v1, 0.0f);
    }
}

void MyAnimatedGauge::paint(Graphic* graphic) {
    if (!graphic || !hasImages()) return;
    // Drawn before the bar, which then covers the part already filled and leaves the rest up to
    // the target visible.
    if (m_from != m_to) {
        graphic->pushState();
        drawImage(graphic, m_pregaugeImage, m_shownPregaugeValue);
        graphic->popState();
    }
    graphic->pushState();
    if (m_fillAnimation && m_animating) m_fillAnimation->apply(graphic, static_cast<double>(m_elapsed) / 1000.0);
    drawImage(graphic, m_gaugeImage, m_shownValue);
    // Painted before the outer state is popped, so the effect is drawn under the state the fill
    // animation has set.
    if (m_endEffect) {
        const float e = fillEnd(m_shownValue);
        float a = 0.0f, b = 0.0f;
        fittedMargins(m_horizontal ? m_width : m_height, a, b);
        graphic->pushState();
        if (m_horizontal) {
            // Moves to the outer edge of the cap, counted from the picture's middle: width 200, e
            // = 95 and b = 20 give 95 - 100 + 20 = 15. The vertical case counts from the bottom
            // edge, so a full bar gives 0.
            graphic->translate(m_scaleX * (e - m_width * 0.5f + b), 0.0f, 0.0f);
        } else {
            graphic->translate(0.0f, m_scaleY * (e - m_height + b), 0.0f);
        }
        m_endEffect->paint(graphic);
        graphic->popState();
    }
    graphic->popState();
}
