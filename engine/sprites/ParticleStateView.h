#pragma once
// The run-time side of one particle state inside one live particle: the transform, colour and
// clock that the state's transformers act on, and the executers of those transformers. Unless the
// state moves incrementally, every update starts again from the particle's base transform and
// full colour before the executers run.

#include "engine/core/math/Matrix44.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/TransformerExecuters.h"
#include "engine/sprites/TransformerTarget.h"

#include <cstdint>

namespace Kesto {

class ParticleState;
class ParticleView;
class RotatorFader;

class ParticleStateView : public GameElement, public TransformerTarget {
public:
    // The clock of a stopped state view.
    static constexpr int64_t kStopped = -2;

    ParticleStateView(const ParticleState* state, ParticleView* owner);

    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setTime(int64_t t) override;
    int64_t getTime() override { return m_elapsed; }
    int64_t getDuration() override { return m_life; }

    // TransformerTarget
    void translate(float x, float y, float z) override;
    void rotateZ(float angle) override;
    void scaleX(float factor) override;
    void scaleY(float factor) override;
    void scaleXY(float factor) override;
    void multiplyRed(float factor) override { m_red *= factor; }
    void multiplyGreen(float factor) override { m_green *= factor; }
    void multiplyBlue(float factor) override { m_blue *= factor; }
    void multiplyAlpha(float factor) override { m_alpha *= factor; }
    void cancelRotations() override;
    void setAngleZ(float angle) override;
    void setAlpha(float value) override { m_alpha = value; }
    void setScaleX(float value) override;
    void setScaleY(float value) override;
    float getAngleZ() override;
    float getAlpha() override { return m_alpha; }
    float getScaleX() override;
    float getScaleY() override;
    float getRotationSpeed() override { return m_rotationSpeed; }
    void setRotationSpeed(float speed) override { m_rotationSpeed = speed; }
    int64_t getLifeTime() override { return m_life; }
    int32_t getSpriteState() override;
    void setSpriteState(int32_t index) override;
    void setSpriteStateTimed(int32_t index, int64_t duration, int32_t a, int32_t b) override;
    void advanceSprite(int64_t ms) override;
    GameElement* getSubElement(int32_t index) override;

    const ParticleState& getState() const { return *m_state; }
    const Matrix44& getTransform() const { return m_transform; }
    float getRed() const { return m_red; }
    float getGreen() const { return m_green; }
    float getBlue() const { return m_blue; }
    // Takes what the state before left: transform, colour, alpha and rotation speed.
    void carryOver(const Matrix44& transform, float red, float green, float blue, float alpha, float rotationSpeed);
    // Whether the state's next state is due (the cross-fade's start when the old state runs during
    // it, else the end of the state).
    bool isTransitionDue();
    // The first executer of a RotatorFader, or none.
    GameElement* findRotator() const;

private:
    Matrix44 m_transform;
    float m_alpha = 1.0f, m_red = 1.0f, m_green = 1.0f, m_blue = 1.0f;
    int64_t m_elapsed = kStopped;
    float m_speedFactor = 1.0f;
    float m_rotationSpeed = 0.0f;
    int64_t m_life = 0;
    const ParticleState* m_state;
    ParticleView* m_owner;
    TransformerExecuters m_executers;
};

} // namespace Kesto
