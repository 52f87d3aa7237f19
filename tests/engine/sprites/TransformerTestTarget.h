#pragma once
// A transformer target for the tests: a 2D transform (position, Z angle, X and Y scale) and a
// colour that the transformers modify as a sprite would, a clock and a life set by the test, and
// a record of the sprite-state and sub-element calls. Every argument that is not finite is counted.
// Nothing here allocates once built.

#include "engine/graphics/GameElement.h"
#include "engine/sprites/TransformerExecuters.h"
#include "engine/sprites/TransformerList.h"
#include "engine/sprites/TransformerTarget.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace SpriteTest {

class RecordingTarget : public Kesto::TransformerTarget {
public:
    // The base transform and colour a target rebuilds at the start of each frame.
    void resetBase() {
        x = y = 0.0f;
        angle = 0.0f;
        sx = sy = 1.0f;
        red = green = blue = alpha = 1.0f;
    }

    int64_t getTime() override { return time; }
    void translate(float dx, float dy, float dz) override {
        check({dx, dy, dz});
        const float a = angle * 0.017453292f;
        const float lx = dx * sx, ly = dy * sy;
        x += std::cos(a) * lx - std::sin(a) * ly;
        y += std::sin(a) * lx + std::cos(a) * ly;
    }
    void rotateZ(float a) override { check({a}), angle += a; }
    void scaleX(float f) override { check({f}), sx *= f; }
    void scaleY(float f) override { check({f}), sy *= f; }
    void scaleXY(float f) override { check({f}), sx *= f, sy *= f; }
    void multiplyRed(float f) override { check({f}), red *= f; }
    void multiplyGreen(float f) override { check({f}), green *= f; }
    void multiplyBlue(float f) override { check({f}), blue *= f; }
    void multiplyAlpha(float f) override { check({f}), alpha *= f; }
    void cancelRotations() override { angle = 0.0f; }
    void setAngleZ(float a) override { check({a}), angle = a; }
    void setAlpha(float v) override { check({v}), alpha = v; }
    void setScaleX(float v) override { check({v}), sx = v; }
    void setScaleY(float v) override { check({v}), sy = v; }
    float getAngleZ() override { return angle; }
    float getAlpha() override { return alpha; }
    float getScaleX() override { return sx; }
    float getScaleY() override { return sy; }
    float getRotationSpeed() override { return rotationSpeed; }
    void setRotationSpeed(float speed) override { check({speed}), rotationSpeed = speed; }
    int64_t getLifeTime() override { return life; }
    int32_t getSpriteState() override { return spriteState; }
    void setSpriteState(int32_t index) override {
        spriteState = index;
        lastTransition = 0;
        record();
    }
    void setSpriteStateTimed(int32_t index, int64_t duration, int32_t, int32_t) override {
        spriteState = index;
        lastTransition = duration;
        record();
    }
    void advanceSprite(int64_t ms) override { advanced += ms; }
    Kesto::GameElement* getSubElement(int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(subElements.size()) ? &subElements[static_cast<size_t>(index)]
                                                                              : nullptr;
    }

    int64_t time = 0;
    int64_t life = -1;
    float x = 0.0f, y = 0.0f, angle = 0.0f, sx = 1.0f, sy = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    float rotationSpeed = 0.0f;
    int32_t spriteState = 0;
    int64_t lastTransition = 0;
    int64_t advanced = 0;
    // The clock at each sprite-state change (the first 16).
    std::array<int64_t, 16> stateChangeTimes{};
    int32_t stateChanges = 0;
    std::array<Kesto::GameElement, 2> subElements{};
    int32_t nonFinite = 0;

private:
    void check(std::initializer_list<float> values) {
        for (float v : values)
            if (!std::isfinite(v)) ++nonFinite;
    }
    void record() {
        if (stateChanges < static_cast<int32_t>(stateChangeTimes.size()))
            stateChangeTimes[static_cast<size_t>(stateChanges)] = time;
        ++stateChanges;
    }
};

// Transformers (owned) with their executers on one recording target.
struct Rig {
    explicit Rig(std::initializer_list<Kesto::Transformer*> transformers, int64_t lifeTime = -1) {
        int32_t i = 0;
        for (Kesto::Transformer* t : transformers) list.setTransformer(i++, t);
        target.life = lifeTime;
        executers.build(list, &target);
        executers.start();
    }
    // One frame at the clock time: the base transform rebuilt, then every executer with dt.
    void frameAt(int64_t time, int64_t dt = 0) {
        target.time = time;
        target.resetBase();
        executers.execute(dt);
    }
    // Frames of step ms up to the time, the target keeping what the executers set.
    void runTo(int64_t time, int64_t step) {
        while (target.time + step <= time) {
            target.time += step;
            executers.execute(step);
        }
    }

    RecordingTarget target;
    Kesto::TransformerList list;
    Kesto::TransformerExecuters executers;
};

// A new transformer of the type with its fields set by the function.
template <class T, class F>
T* make(F&& set) {
    T* t = new T();
    set(*t);
    return t;
}

} // namespace SpriteTest
