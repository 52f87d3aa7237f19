#pragma once
// The run-time of one bone in one sprite state: the target its state's transformers write into.
// Each frame the transform M is rebuilt from the identity by the path and the transformers, and
// the world matrix W = (parent's W for the same state) P M, with P the bone's pose. Bones carry no
// colour and no sub-elements: those target operations do nothing.

#include "engine/core/math/Matrix44.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/TransformerExecuters.h"
#include "engine/sprites/TransformerTarget.h"

#include <cstdint>
#include <memory>

namespace Kesto {
namespace Sprites {

class AnimatedBoneState;

class AnimatedBoneStateExecuter : public View, public TransformerTarget {
public:
    // parent: the parent bone's executer of the same state, none for the root.
    AnimatedBoneStateExecuter(const AnimatedBoneState* state, AnimatedBoneStateExecuter* parent);
    ~AnimatedBoneStateExecuter() override;

    // Restarts the clock and the transformers and takes the pose at time 0, so that a state
    // entered at once or blended into starts from its own first pose.
    void start() override;
    // Advances the clock (wrapped at the duration when the sprite state loops), rebuilds M and W.
    int32_t execute(int64_t dt) override;
    // The pose at the current time without advancing it.
    void updatePose();
    bool isFinished() override;
    int64_t getTime() override { return m_elapsed; }
    int64_t getDuration() override { return m_duration; }
    void setState(int32_t value) override { m_stateValue = value; }
    int32_t getState() override { return m_stateValue; }
    Drawable* getDrawable() override { return nullptr; }

    const Matrix44& getTransform() const { return m_transform; }
    const Matrix44& getWorldMatrix() const { return m_world; }
    const AnimatedBoneState* getBoneState() const { return m_state; }
    // Moves the clock without running anything (tests and blends use it).
    void setElapsed(int64_t elapsed) { m_elapsed = elapsed; }

    // TransformerTarget
    void translate(float x, float y, float z) override;
    void rotateZ(float angle) override;
    void scaleX(float factor) override;
    void scaleY(float factor) override;
    void scaleXY(float factor) override;
    void cancelRotations() override;
    void setScaleX(float value) override;
    void setScaleY(float value) override;
    void setAngleZ(float angle) override;
    void setAlpha(float) override {}
    float getScaleX() override;
    float getScaleY() override;
    float getAngleZ() override;
    float getAlpha() override { return 1.0f; }
    float getRotationSpeed() override { return m_rotationSpeed; }
    void setRotationSpeed(float speed) override { m_rotationSpeed = speed; }
    void multiplyRed(float) override {}
    void multiplyGreen(float) override {}
    void multiplyBlue(float) override {}
    void multiplyAlpha(float) override {}
    int64_t getLifeTime() override { return m_duration; }
    int32_t getSpriteState() override { return m_stateValue; }
    void setSpriteState(int32_t index) override { m_stateValue = index; }
    void setSpriteStateTimed(int32_t index, int64_t, int32_t, int32_t) override { m_stateValue = index; }
    void advanceSprite(int64_t) override {}
    GameElement* getSubElement(int32_t) override { return nullptr; }

private:
    void runTransformers(int64_t dt);
    void computeWorld();

    const AnimatedBoneState* m_state;
    AnimatedBoneStateExecuter* m_parent;
    const Matrix44* m_pose;
    bool m_loop;
    int64_t m_duration;
    std::unique_ptr<GameElement> m_pathExecuter;
    TransformerExecuters m_executers;
    Matrix44 m_transform;
    Matrix44 m_world;
    int32_t m_stateValue = 0;
    int64_t m_elapsed = 0;
    float m_rotationSpeed = 0.0f;
};

} // namespace Sprites
} // namespace Kesto
