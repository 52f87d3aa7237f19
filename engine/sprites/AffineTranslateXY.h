#pragma once
// The path transformer: moves a sprite along a list of timed points and drives its angle, scale,
// colour and sprite state from the same points. Between two points the position and the angle
// follow a linear or a Catmull-Rom spline; the sprite can turn to face its direction of travel;
// its state can switch a while before the next point. Every frame is computed from the target
// clock alone.

#include "engine/sprites/Transformer.h"

#include <cstdint>
#include <vector>

namespace Kesto {

// One timed point of a path (also the sample of a path at a time).
class AffineTranslatePathPoint : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor);

    int32_t time = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scrWidthRatio = 0.0f;
    float scrHeightRatio = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angleZ = 0.0f;
    bool angleZFollowPathDirection = false;
    uint16_t angleZFollowPathTransitionDuration = 0;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    float state = 0.0f; // negative: the sprite state is left alone
    uint16_t stateTransitionDuration = 0;
};

class AffineTranslatePath : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    enum Interpolation : uint8_t { kLinear = 0,
                                   kCatmullRom = 1 };

    // The sample of a path at a time: a point's values, and how long ago the sampled state began.
    struct Sample {
        AffineTranslatePathPoint point;
        int64_t stateElapsed = 0;
    };

    // Reading drops, with a message naming the drawable being read, every point whose time does
    // not come after the time of the point kept before it.
    void reflect(ReflectiveFunctor& functor);
    // The path at time t (ms); a path without points gives the neutral sample.
    Sample evaluate(int64_t t) const;

    std::vector<AffineTranslatePathPoint> points;
    bool loop = false;
    bool manageState = true;
    bool lastSameAsFirst = false;
    uint8_t interpolation = kLinear;
    uint8_t angleInterpolation = kLinear;
};

class AffineTranslateXY : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public TransformerExecuter<AffineTranslateXY> {
    public:
        using TransformerExecuter::TransformerExecuter;
        void start() override;
        int32_t execute(int64_t dt) override;

    private:
        // The last sample whose values were all finite; a sample with a NaN or an infinity is
        // replaced by it.
        AffineTranslatePathPoint m_lastFinite;
    };

    AffineTranslatePath path;
};

} // namespace Kesto
