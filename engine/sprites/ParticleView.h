#pragma once
// One live particle: the picked sprite's view, one state view per particle state, and the state
// machine that moves from state to state, directly or through timed cross-fades that blend the
// two states' placement and colour. A particle generator writes the base transform each state
// restarts from.

#include "engine/core/math/Matrix44.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/TransformerTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class Particle;
class ParticleStateView;

class ParticleView : public View, public TransformerTarget {
public:
    // At most this many state changes happen in one update: a chain of states without life that
    // leads back to itself carries on at the next update.
    static constexpr int32_t kMaxStateChangesPerUpdate = 64;

    // Takes one use of the particle and builds the sprite view (spriteIndex < 0: a random sprite;
    // named: through the factory under the particle's element name) and the state views.
    ParticleView(Particle* particle, int32_t spriteIndex, PlayerFactory* factory, bool named);
    ~ParticleView() override;
    ParticleView(const ParticleView&) = delete;
    ParticleView& operator=(const ParticleView&) = delete;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    // Nothing when index is the current state.
    void setState(int32_t index) override;
    int32_t getState() override { return m_currentState; }
    // Through the transition state from the current state to index, when there is one.
    void requestState(int32_t index);
    void setStateTimed(int32_t index, int64_t duration, bool executeCurrent, bool executeNext);
    void setStateBlended(int32_t index, int32_t blendMs, bool executeCurrent, bool executeNext) override {
        setStateTimed(index, blendMs, executeCurrent, executeNext);
    }
    int32_t getPendingState() override;
    int32_t getStateIndex(uint32_t nameHash) override;
    void setTime(int64_t t) override;
    int64_t getTime() override;
    int64_t getDuration() override;
    Drawable* getDrawable() override;

    // TransformerTarget: the current state view's (the sprite operations: the sprite view's).
    void translate(float x, float y, float z) override;
    void rotateZ(float angle) override;
    void scaleX(float factor) override;
    void scaleY(float factor) override;
    void scaleXY(float factor) override;
    void multiplyRed(float factor) override;
    void multiplyGreen(float factor) override;
    void multiplyBlue(float factor) override;
    void multiplyAlpha(float factor) override;
    void cancelRotations() override;
    void setAngleZ(float angle) override;
    void setAlpha(float value) override;
    void setScaleX(float value) override;
    void setScaleY(float value) override;
    float getAngleZ() override;
    float getAlpha() override;
    float getScaleX() override;
    float getScaleY() override;
    float getRotationSpeed() override;
    void setRotationSpeed(float speed) override;
    int64_t getLifeTime() override;
    int32_t getSpriteState() override;
    void setSpriteState(int32_t index) override;
    void setSpriteStateTimed(int32_t index, int64_t duration, int32_t a, int32_t b) override;
    void advanceSprite(int64_t ms) override;
    GameElement* getSubElement(int32_t index) override;

    const Matrix44& getBaseTransform() const { return m_base; }
    void setBaseTransform(const Matrix44& base) { m_base = base; }
    bool getBindPosition() const { return m_bindPosition; }
    void setBindPosition(bool bind) { m_bindPosition = bind; }
    GameElement* getSpriteView() const { return m_sprite.get(); }
    // The sprite this view shows (-1 without sprites).
    int32_t getSpriteIndex() const { return m_spriteIndex; }
    // The first state asks every rotation to be dropped just before the sprite is painted.
    bool isBillboard() const { return m_billboard; }
    int32_t getStateViewCount() const { return static_cast<int32_t>(m_stateViews.size()); }
    // Outside the list: none.
    ParticleStateView* getStateView(int32_t index) const;
    // The state view the transformer operations and painting use: the first one with state
    // propagation, else the current state's; none when that index names no state.
    ParticleStateView* getCurrentStateView() const;
    bool isCrossFading() const;

private:
    struct Transition {
        ParticleStateView* from = nullptr;
        bool executeCurrent = false;
        ParticleStateView* to = nullptr;
        int32_t target = -1;
        bool executeNext = false;
        int64_t duration = 0;
        int64_t elapsed = 0;
        float x = 0.0f, y = 0.0f, scaleX = 1.0f, scaleY = 1.0f, angle = 0.0f;
        float alpha = 1.0f, red = 1.0f, green = 1.0f, blue = 1.0f;
        bool additive = false;
        float fromAngle = 0.0f, toAngle = 0.0f;
    };

    // Entering a state (start, requests and timed changes): the sprite's child state, the state
    // view restarted with what the state before left.
    void enterState(int32_t index);
    // One step of the cross-fade; 0 when none runs.
    int32_t crossFadeStep(int64_t dt);
    bool isSpriteFinished() const;

    Transition m_transition;
    int32_t m_currentState = -1;
    Matrix44 m_base;
    bool m_bindPosition = false;
    bool m_stopping = false;
    bool m_idle = true;
    bool m_billboard = false;
    int32_t m_spriteIndex = -1;
    // State changes of the update under way, and how deep updates are nested in it.
    int32_t m_changes = 0;
    int32_t m_updateDepth = 0;
    std::vector<std::unique_ptr<ParticleStateView>> m_stateViews;
    Particle* m_particle;
    std::unique_ptr<GameElement> m_sprite;
};

} // namespace Kesto
