#pragma once
// What a transformer animates: a run-time object that owns a transform and a colour (a particle
// state view, a particle view, a bone state executer). Angles are in degrees, times in
// milliseconds. An implementer leaves the operations that make no sense for it without effect.

#include <cstdint>

namespace Kesto {

class GameElement;

class TransformerTarget {
public:
    // The target's own clock: milliseconds since it started, as the target counts them.
    virtual int64_t getTime() = 0;
    // Moves along the current, already rotated and scaled axes.
    virtual void translate(float x, float y, float z) = 0;
    virtual void rotateZ(float angle) = 0;
    virtual void scaleX(float factor) = 0;
    virtual void scaleY(float factor) = 0;
    virtual void scaleXY(float factor) = 0;
    virtual void multiplyRed(float factor) = 0;
    virtual void multiplyGreen(float factor) = 0;
    virtual void multiplyBlue(float factor) = 0;
    virtual void multiplyAlpha(float factor) = 0;
    // Removes the rotation, keeping translation and scale.
    virtual void cancelRotations() = 0;
    virtual void setAngleZ(float angle) = 0;
    virtual void setAlpha(float value) = 0;
    virtual void setScaleX(float value) = 0;
    virtual void setScaleY(float value) = 0;
    virtual float getAngleZ() = 0;
    virtual float getAlpha() = 0;
    virtual float getScaleX() = 0;
    virtual float getScaleY() = 0;
    // A rotation speed (degrees per millisecond) the target keeps for its executers.
    virtual float getRotationSpeed() = 0;
    virtual void setRotationSpeed(float speed) = 0;
    // The target's whole life in milliseconds; negative: endless.
    virtual int64_t getLifeTime() = 0;
    // The state of the sprite element the target draws.
    virtual int32_t getSpriteState() = 0;
    virtual void setSpriteState(int32_t index) = 0;
    virtual void setSpriteStateTimed(int32_t index, int64_t duration, int32_t a, int32_t b) = 0;
    // Runs the sprite element's execute with ms.
    virtual void advanceSprite(int64_t ms) = 0;
    // A sub-element of the sprite element, or none.
    virtual GameElement* getSubElement(int32_t index) = 0;

protected:
    ~TransformerTarget() = default;
};

} // namespace Kesto
