#pragma once
// The league screens' progress bar. Its layout names three parts: "Gauge" (the bar picture),
// "Pregauge" (the picture of the part about to be filled) and "endfx" (an effect riding the bar's
// moving end). The gauge draws both pictures itself, cut at the current value: the bar eases
// towards its target (sine ease-in over the ramp) while the pregauge shows the target at once, and
// an optional fill animation changes the bar's look while it moves.
//
// Values run from 0 to 1 over the fillable length: the picture's extent along the bar less a start
// margin and an end margin (in picture pixels). A value v ends the fill at
// e = start margin + fillable length x max(minimum, v), and the picture's last end-margin pixels are
// drawn after it as the end cap.

#include "engine/ui/DynamicDrawableView.h"
#include "game/widgets/FillAnimation.h"

#include <cstdint>
#include <memory>

namespace Kesto {
class SubImage;
}

class MyAnimatedGauge : public Kesto::DynamicDrawableView {
public:
    // One quad of a picture: where it goes (relative to the current matrix) and which texels.
    struct Quad {
        float x = 0, y = 0, w = 0, h = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    // A layout lacking "Gauge" or "Pregauge" (or naming something that is no sub-image) is
    // reported; such a gauge draws nothing.
    MyAnimatedGauge(uint32_t layoutNameHash, bool horizontal, float startMargin, float endMargin, float minimum);
    ~MyAnimatedGauge() override;

    void setValueNow(float value);
    // A duration of 0 or less jumps to the value; otherwise the bar ramps from where the last ramp
    // started (not from what is shown) and the pregauge shows the value at once.
    void animateTo(int64_t durationMs, float value);
    bool isAnimationDone() const;
    // Owned from now on; the previous one is deleted.
    void setFillAnimation(FillAnimation* animation);
    const FillAnimation* getFillAnimation() const { return m_fillAnimation.get(); }

    void load() override;
    void unload() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Whether both pictures were found.
    bool hasImages() const { return m_gaugeImage && m_pregaugeImage; }
    float getShownValue() const { return m_shownValue; }
    float getShownPregaugeValue() const { return m_shownPregaugeValue; }
    bool isAnimating() const { return m_animating; }
    float getFillableLength() const { return m_fillableLength; }
    Kesto::GameElement* getEndEffect() const { return m_endEffect; }
    Kesto::SubImage* getGaugeImage() const { return m_gaugeImage; }
    Kesto::SubImage* getPregaugeImage() const { return m_pregaugeImage; }
    // Where the fill of the value ends along the bar, in picture pixels (within the picture).
    float fillEnd(float value) const;
    // The fill and end-cap quads of a picture at a value.
    void computeQuads(const Kesto::SubImage& image, float value, Quad& fill, Quad& cap) const;

private:
    // The start and end margins as they fit into the picture's extent along the bar.
    void fittedMargins(float extent, float& start, float& end) const;
    void drawImage(Kesto::Graphic* graphic, Kesto::SubImage* image, float value) const;
    void stopEndEffect();

    float m_from = 0.0f;
    float m_to = 0.0f;
    int64_t m_duration = 0;
    int64_t m_elapsed = 0;
    bool m_animating = false;
    std::unique_ptr<FillAnimation> m_fillAnimation;
    Kesto::SubImage* m_gaugeImage = nullptr;
    Kesto::SubImage* m_pregaugeImage = nullptr;
    Kesto::GameElement* m_endEffect = nullptr; // owned by the layout
    float m_shownValue = 0.0f;
    float m_shownPregaugeValue = 0.0f;
    bool m_horizontal = true;
    float m_startMargin = 0.0f;
    float m_endMargin = 0.0f;
    float m_minimum = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_width = 0.0f; // of the gauge picture
    float m_height = 0.0f;
    float m_fillableLength = 0.0f;
};
