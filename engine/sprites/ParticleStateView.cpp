/*
 * Plays one state of a live particle. start() resets the clock and draws speed and life; each
 * execute() then scales the frame time, advances the clock and lets the executers alter transform
 * and colour through the target methods, and paint() applies the result around the sprite. The
 * sprite view is fetched from the owner at each use and may be absent, in which case calls meant
 * for it do nothing or return a default.
 */
#include "engine/sprites/ParticleStateView.h"

#include "engine/core/math/Random.h"
#include "engine/core/math/TRSTransform.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/MatrixTransformTarget.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/ParticleState.h"
#include "engine/sprites/ParticleView.h"

#include <algorithm>
#include <cmath>

namespace Kesto {


ParticleStateView::ParticleStateView(const ParticleState* state, ParticleView* owner) : m_state(state), m_owner(owner) {
    m_executers.build(*state, this);
}

void ParticleStateView::start() {
    setActive(true);
    setVisible(true);
    m_executers.start();
    m_elapsed = 0;
    m_rotationSpeed = 0.0f;
    // A draw of 2^30 times 2^-31 is one half, so speed 1 and randomSpeed 0.5 give 1.25. A factor
    // that is not finite becomes 0, which holds the clock still.
    const float factor = m_state->speed + m_state->randomSpeed * static_cast<float>(randomInt()) * 0x1p-31f;
    m_speedFactor = std::isfinite(factor) ? factor : 0.0f;
    // An endless life must stay -1; a random part added to it could make it finite.
    if (m_state->lifeDuration == -1) {
        m_life = -1;
    } else {
        m_life = m_state->lifeDuration;
        // The remainder is smaller than the divisor, so 3000 with a random 500 gives at most 3499.
        // The test for 0 avoids a division by zero.
        if (m_state->randomLifeDuration != 0) m_life += randomInt() % m_state->randomLifeDuration;
    }
    // Runs the transformers once at time 0 so that there is something to paint before the first
    // frame. A life of 0 is already over here, and the call just marks the view stopped.
    execute(0);
}

// The clock is left alone, so isFinished() does not become true through this call; stopNow() sets
// it to kStopped as well.
void ParticleStateView::stop() {
    setActive(false);
    setVisible(false);
}

void ParticleStateView::stopNow() {
    stop();
    m_elapsed = kStopped;
}

// Any negative clock counts as stopped here, while isFinished() accepts only kStopped or the end
// of the life.
bool ParticleStateView::isStopped() { return m_elapsed < 0 || (m_life >= 0 && m_elapsed >= m_life); }

bool ParticleStateView::isFinished() { return m_elapsed == kStopped || (m_life >= 0 && m_elapsed >= m_life); }

void ParticleStateView::setTime(int64_t t) {
    // t is the state's own time, after the speed factor, so it is not scaled again.
    m_elapsed = t;
    for (int32_t i = 0; i < m_executers.getCount(); ++i) m_executers.getExecuter(i)->setTime(t);
}

int32_t ParticleStateView::execute(int64_t dt) {
    // Tested before the clock moves, so the frame that crosses the end still runs in full: with a
    // life of 100 and frames of 30, the one reaching 120 is played and the next returns 0.
    if (isFinished()) {
        m_elapsed = kStopped;
        return 0;
    }
    const int64_t d = scaleTime(m_speedFactor, dt);
    m_elapsed += d;
    // Without this reset factors would pile up: an alpha factor of 0.5 would give 0.25 on the
    // second frame.
    if (!m_state->incrementalMove) {
        m_transform = m_owner->getBaseTransform();
        m_alpha = m_red = m_green = m_blue = 1.0f;
    }
    m_executers.execute(d);
    return -1;
}

bool ParticleStateView::isTransitionDue() {
    const int32_t next = m_state->nextState;
    // With no other state to follow, or when this one does not run during the cross-fade, only its
    // end counts. Otherwise a life of 1000 with a changeStateDuration of 200 makes the change due
    // from 800.
    if (next < 0 || next == m_state->getIndex() || !m_state->executeCurrentStateDuringTransition) return isFinished();
    // A state that ended before it could be checked (a life of 0 ends at its start) is due too.
    return isFinished() || (m_life >= 0 && m_elapsed >= m_life - m_state->changeStateDuration);
}

void ParticleStateView::paint(Graphic* graphic) {
    GameElement* sprite = m_owner->getSpriteView();
    if (!graphic || !sprite) return;
    graphic->pushState();
    // Done before the state's matrix is applied, so the state's own turn is kept; the billboard
    // case below comes after the matrix and affects that too.
    if (m_state->cancelRotations) graphic->removeRotation();
    graphic->multMatrix(m_transform);
    // Limited only for drawing. The stored alpha may exceed 1, so 1.5 followed by a factor of 0.5
    // still gives 0.75.
    graphic->multiplyAlpha(std::min(m_alpha, 1.0f));
    graphic->multiplyColor(std::min(m_red, 1.0f), std::min(m_green, 1.0f), std::min(m_blue, 1.0f));
    if (m_state->additive) graphic->setAdditive(true);
    if (m_owner->isBillboard()) graphic->removeRotation();
    sprite->paint(graphic);
    graphic->popState();
}

// Call this after start(), which would clear the rotation speed. Unless the state has
// incrementalMove, the next execute() replaces the transform and colours, and the rotation speed
// alone lasts.
void ParticleStateView::carryOver(const Matrix44& transform, float red, float green, float blue, float alpha,
                                  float rotationSpeed) {
    m_transform = transform;
    m_red = red, m_green = green, m_blue = blue, m_alpha = alpha;
    m_rotationSpeed = rotationSpeed;
}

GameElement* ParticleStateView::findRotator() const {
    for (int32_t i = 0; i < m_executers.getCount(); ++i) {
        GameElement* executer = m_executers.getExecuter(i);
        if (dynamic_cast<RotatorFader::Executer*>(executer)) return executer;
    }
    return nullptr;
}

// ---- transformer target ------------------------------------------------------------------------

void ParticleStateView::translate(float x, float y, float z) {
    MatrixTarget::translate(m_transform, x, y, z);
}

void ParticleStateView::rotateZ(float angle) {
    MatrixTarget::rotateZ(m_transform, angle);
}

void ParticleStateView::scaleX(float factor) {
    MatrixTarget::scaleColumn(m_transform, 0, factor);
}

void ParticleStateView::scaleY(float factor) {
    MatrixTarget::scaleColumn(m_transform, 1, factor);
}

void ParticleStateView::scaleXY(float factor) {
    MatrixTarget::scaleColumn(m_transform, 0, factor);
    MatrixTarget::scaleColumn(m_transform, 1, factor);
}

void ParticleStateView::cancelRotations() {
    MatrixTarget::cancelRotations(m_transform);
}

void ParticleStateView::setAngleZ(float angle) {
    MatrixTarget::setAngleZ(m_transform, angle);
}

void ParticleStateView::setScaleX(float value) {
    // A column scaled to 0 has lost its direction, so no later value can bring it back until the
    // transform is replaced.
    MatrixTarget::setColumnLength(m_transform, 0, value);
}

void ParticleStateView::setScaleY(float value) {
    MatrixTarget::setColumnLength(m_transform, 1, value);
}

float ParticleStateView::getAngleZ() { return MatrixTarget::angleZ(m_transform); }

// A length has no sign, so a mirrored axis reads as a positive scale.
float ParticleStateView::getScaleX() { return MatrixTarget::columnLength(m_transform, 0); }

float ParticleStateView::getScaleY() { return MatrixTarget::columnLength(m_transform, 1); }

int32_t ParticleStateView::getSpriteState() {
    GameElement* sprite = m_owner->getSpriteView();
    return sprite ? sprite->getPendingState() : -1;
}

void ParticleStateView::setSpriteState(int32_t index) {
    if (GameElement* sprite = m_owner->getSpriteView()) sprite->setState(index);
}

void ParticleStateView::setSpriteStateTimed(int32_t index, int64_t duration, int32_t a, int32_t b) {
    if (GameElement* sprite = m_owner->getSpriteView())
        sprite->setStateBlended(index, static_cast<int32_t>(duration), a != 0, b != 0);
}

void ParticleStateView::advanceSprite(int64_t ms) {
    if (GameElement* sprite = m_owner->getSpriteView()) sprite->execute(ms);
}

GameElement* ParticleStateView::getSubElement(int32_t index) {
    GameElement* sprite = m_owner->getSpriteView();
    return sprite ? sprite->getSubElement(index) : nullptr;
}

} // namespace Kesto
