/*
 * Drives one particle through its states: a sprite view does the drawing, while the view from
 * getCurrentStateView supplies placement, colour, speed and lifetime. State changes, whether from
 * start, a stop state, a request or an expired life, go through enterState, which may run a nested
 * execute(0). A timed change also fills m_transition, and while that fade lasts, execute and paint
 * use the blended values instead of the current state view. m_idle begins true, so a state has to
 * be entered, usually by start, before updates have an effect.
 */
#include "engine/sprites/ParticleView.h"

#include "engine/core/math/Random.h"
#include "engine/core/math/TRSTransform.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/MatrixTransformTarget.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/ParticleStateView.h"

#include <algorithm>
#include <cmath>

namespace Kesto {

namespace {
// Child-state codes below 0.
constexpr int32_t kStopChildNow = -2;
constexpr int32_t kLeaveChild = -3;
constexpr int32_t kKeepChildRunning = -4;

float mix(float a, float b, float e) { return (1.0f - e) * a + e * b; }

// The decomposed angle a moved by whole turns to lie within half a turn of the previous one.
float unwrapped(float a, float previous) {
    // Relies on a lying within -180..180, so that one correction is enough. With previous 350 and
    // a = -20, r starts at -20, is below 170 and becomes 340; with previous 730 and a = 5, r is
    // 725 at once.
    float r = a + std::trunc(previous / 360.0f) * 360.0f;
    if (r > previous + 180.0f) r -= 360.0f;
    else if (r < previous - 180.0f) r += 360.0f;
    return r;
}
} // namespace

ParticleView::ParticleView(Particle* particle, int32_t spriteIndex, PlayerFactory* factory, bool named)
    : m_particle(particle) {
    // The destructor gives this use back through unuseIfManaged.
    useRegisteredDrawable(particle);
    const int32_t count = particle->getSpriteCount();
    if (count > 0) {
        // An index past the end wraps round: 7 with 3 sprites picks sprite 1.
        int32_t index = spriteIndex < 0 ? randomInt() % count : spriteIndex % count;
        m_spriteIndex = index;
        Particle::setLastPickedSprite(index);
        Drawable* drawable = particle->getSprite(index)->getDrawable();
        GameElement* sprite = nullptr;
        // Without a factory the drawable makes its own view, and a null drawable leaves m_sprite
        // null, which the other methods allow for.
        if (factory) {
            if (named && !particle->elmtName.empty())
                sprite = createNamedPartView(drawable, *factory, particle->elmtName.c_str(), nullptr);
            else
                sprite = createPartView(drawable, factory);
        } else if (drawable) {
            sprite = named ? drawable->createPlayer(nullptr) : drawable->createView(nullptr);
        }
        m_sprite.reset(sprite);
    }
    const int32_t states = particle->getStateCount();
    // A missing state keeps a null entry, so that a state and its view share the same index.
    m_stateViews.resize(static_cast<size_t>(states));
    for (int32_t i = 0; i < states; ++i)
        if (const ParticleState* state = particle->getState(i))
            m_stateViews[static_cast<size_t>(i)] = state->createStateView(this, factory);
    const ParticleState* first = particle->getState(0);
    m_billboard = first && first->billboard;
}

ParticleView::~ParticleView() {
    // The views must go before the particle's use is given back. Left to member destruction, they
    // would outlive this body and so that use.
    m_stateViews.clear();
    m_sprite.reset();
    Resource::unuseIfManaged(m_particle);
}

Drawable* ParticleView::getDrawable() { return m_particle; }

ParticleStateView* ParticleView::getStateView(int32_t index) const {
    if (index < 0 || index >= getStateViewCount()) return nullptr;
    return m_stateViews[static_cast<size_t>(index)].get();
}

ParticleStateView* ParticleView::getCurrentStateView() const {
    // With propagation m_currentState counts the sprite's states, not the particle's, so it can't
    // select a view here.
    return getStateView(m_particle->statePropagation ? 0 : m_currentState);
}

bool ParticleView::isCrossFading() const {
    // The two pointers stay set after a fade has run out; elapsed reaching duration is what ends
    // it.
    return m_transition.from && m_transition.to && m_transition.elapsed < m_transition.duration;
}

// A missing sprite counts as finished, otherwise a soft stop would wait for it without end.
bool ParticleView::isSpriteFinished() const { return !m_sprite || m_sprite->isFinished(); }

void ParticleView::load() {
    Resource::loadIfManaged(m_particle);
    if (m_sprite) m_sprite->load();
}

void ParticleView::unload() {
    if (m_sprite) m_sprite->unload();
    Resource::releaseIfManaged(m_particle);
}

// ---- states ------------------------------------------------------------------------------------

void ParticleView::setState(int32_t index) {
    if (index != m_currentState) enterState(index);
}

void ParticleView::enterState(int32_t index) {
    // Asked before m_currentState changes, since isFinished judges the current state. The answer
    // decides below whether the particle has to be woken.
    const bool wasFinished = isFinished();
    if (m_particle->statePropagation) {
        m_currentState = index;
        if (m_sprite) {
            if (m_sprite->isFinished()) m_sprite->start();
            m_sprite->setState(index);
        }
        if (ParticleStateView* first = getStateView(0)) first->start();
    } else {
        const ParticleState* state = m_particle->getState(index);
        if (m_sprite && state) {
            const int32_t code = state->spriteState;
            if (code >= 0) {
                // start comes first because it may choose a state of its own, as
                // ParticleView::start does, and would then replace the one set here.
                if (m_sprite->isFinished()) m_sprite->start();
                m_sprite->setState(code);
            } else if (code == kStopChildNow) {
                if (!m_sprite->isFinished()) m_sprite->stopNow();
            } else if (code == kKeepChildRunning) {
                if (m_sprite->isFinished()) m_sprite->start();
            } else if (code != kLeaveChild) {
                // Any other negative code, such as -1, asks for a soft stop.
                if (!m_sprite->isStopped()) m_sprite->stop();
            }
        }
        // A fade under way is cut off here; setStateTimed fills in the new one after this method
        // returns.
        m_transition.from = m_transition.to = nullptr;
        m_transition.duration = 0;
        // Null when start or setStateTimed has just set m_currentState to -1; the new state then
        // begins with nothing carried over.
        ParticleStateView* previous = getCurrentStateView();
        m_currentState = index;
        if (m_particle->finishedState >= 0 && m_currentState == m_particle->finishedState) {
            // With the index forgotten, execute can tell that its loop has to end, and the next
            // start falls back to startState.
            m_currentState = -1;
            stopNow();
            return;
        }
        if (ParticleStateView* current = getCurrentStateView()) {
            current->start();
            if (previous)
                current->carryOver(previous->getTransform(), previous->getRed(), previous->getGreen(),
                                   previous->getBlue(), previous->getAlpha(), previous->getRotationSpeed());
        }
    }
    if (wasFinished) {
        setActive(true);
        setVisible(true);
        m_stopping = false;
        m_idle = false;
        // A step of length zero lets a state with life 0 move on at once instead of waiting for
        // the next update.
        execute(0);
    }
}

// Looks for a bridging state, one with a life of 0 or more whose nextState is the target and whose
// fromState is the current state. In state 0, a request for 2 enters state 1 if that has fromState
// 0 and nextState 2. Without a bridge the target is entered directly, even if it is already
// current.
void ParticleView::requestState(int32_t target) {
    for (int32_t j = 0; j < m_particle->getStateCount(); ++j) {
        const ParticleState* state = m_particle->getState(j);
        if (!state || state->lifeDuration < 0 || state->nextState != target) continue;
        if (state->fromState == m_currentState) {
            enterState(j);
            return;
        }
        // Already on a bridge to the target: a repeated request must not cut it short.
        if (j == m_currentState) return;
    }
    enterState(target);
}

void ParticleView::setStateTimed(int32_t index, int64_t duration, bool executeCurrent, bool executeNext) {
    if (duration <= 0) {
        // Makes re-entering the current state a fresh start, since enterState then finds no
        // previous view to carry over from.
        if (index == m_currentState) m_currentState = -1;
        enterState(index);
        return;
    }
    // Fetched before enterState replaces the index. If it is null, isCrossFading stays false and
    // the change is immediate.
    ParticleStateView* from = getCurrentStateView();
    if (index == m_currentState) m_currentState = -1;
    enterState(index);
    Transition& t = m_transition;
    // Has to follow enterState, which clears from and to. A new Transition also resets the angles
    // that unwrapping compares with.
    t = Transition();
    t.from = from;
    t.executeCurrent = executeCurrent;
    t.duration = duration;
    // Read back rather than looked up by index, because the nested update in enterState may
    // already have moved on.
    t.to = getCurrentStateView();
    t.executeNext = executeNext;
    t.target = index;
    // Computes the blend at its starting point, so that a paint before the next update has valid
    // values.
    crossFadeStep(0);
    t.elapsed = 0;
}

int32_t ParticleView::getPendingState() { return isCrossFading() ? m_transition.target : m_currentState; }

int32_t ParticleView::getStateIndex(uint32_t nameHash) {
    if (m_particle->statePropagation) return m_sprite ? m_sprite->getStateIndex(nameHash) : -1;
    return m_particle->getStateIndex(nameHash);
}

void ParticleView::setTime(int64_t t) {
    if (ParticleStateView* q = getCurrentStateView()) q->setTime(t);
    if (m_sprite) m_sprite->setTime(t);
}

int64_t ParticleView::getTime() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getTime() : 0;
}

int64_t ParticleView::getDuration() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getLifeTime() : -1;
}

// ---- life --------------------------------------------------------------------------------------

void ParticleView::start() {
    m_stopping = false;
    m_idle = false;
    int32_t s = getState();
    if (s < 0 || !m_particle->keepStateOnStart) s = m_particle->startState;
    // Leaves enterState without a previous state, so even a kept state restarts with nothing
    // carried over.
    m_currentState = -1;
    enterState(s);
}

void ParticleView::stop() {
    if (isStopped()) return;
    // The stop state plays like any other state, so the particle goes on living until that state
    // ends.
    if (m_particle->stopState >= 0) {
        enterState(m_particle->stopState);
        return;
    }
    // From here execute watches the sprite and calls stopNow once it has run out.
    m_stopping = true;
    if (m_sprite) m_sprite->stop();
    setActive(false);
    setVisible(false);
    if (isSpriteFinished()) stopNow();
}

void ParticleView::stopNow() {
    if (m_sprite) m_sprite->stopNow();
    m_stopping = false;
    // m_currentState is kept, which lets start resume it when keepStateOnStart is set.
    m_idle = true;
}

bool ParticleView::isFinished() {
    if (m_idle) return true;
    ParticleStateView* q = getCurrentStateView();
    if (!q) return true;
    if (m_particle->finishedState >= 0 && m_currentState == m_particle->finishedState) return true;
    if (!q->isFinished()) return false;
    // A state that ended with a state to follow (a life of 0 ends at its start) is not the end: the
    // update enters the next state.
    const int32_t next = q->getState().nextState;
    // A next index that names no state ends the particle just as a negative one does.
    return next < 0 || !m_particle->getState(next);
}

bool ParticleView::isStopped() {
    if (isFinished()) return true;
    if (m_particle->stopState >= 0 && m_currentState == m_particle->stopState) return true;
    if (m_sprite && m_sprite->isStopped()) return true;
    // Not null here: without a current view isFinished would have returned true above.
    return getCurrentStateView()->isStopped();
}

// Returns 0 once the particle has ended and -1 while it goes on. A step is spent either on the
// running fade or on the current state, followed by the changes that have come due.
int32_t ParticleView::execute(int64_t dt) {
    if (isFinished()) {
        if (m_currentState >= 0 && !m_idle) stopNow();
        return 0;
    }
    if (m_stopping && isSpriteFinished()) {
        stopNow();
        return 0;
    }
    if (m_particle->finishedState >= 0 && getState() == m_particle->finishedState) {
        stopNow();
        return 0;
    }
    if (isCrossFading()) return crossFadeStep(dt);
    ParticleStateView* q = getCurrentStateView();
    if (!q) return -1;
    // State changes nested in this update (entering a state runs an update of its own) share one
    // count with it.
    const bool outermost = m_updateDepth == 0;
    // Only the outermost update resets the count; a nested one doing so would defeat the limit on
    // circular chains. Every exit below must undo the depth.
    if (outermost) m_changes = 0;
    ++m_updateDepth;
    q->execute(dt);
    while (q->isTransitionDue()) {
        const ParticleState& state = q->getState();
        if (state.nextState < 0) {
            if (m_sprite) m_sprite->stopNow();
            break;
        }
        if (m_changes >= kMaxStateChangesPerUpdate) break;
        ++m_changes;
        const int32_t next = state.nextState;
        // A state that follows itself has a single view, which can't be faded with itself, so it
        // restarts at once.
        const int64_t change = next == state.getIndex() ? 0 : state.changeStateDuration;
        setStateTimed(next, change, state.executeCurrentStateDuringTransition, state.executeNextStateDuringTransition);
        // The change reached the finished state, and enterState has already stopped the particle.
        if (m_currentState == -1) {
            --m_updateDepth;
            return 0;
        }
        // q is still the state being left, and over is the time it ran past its change point. With
        // life 1000, change 200 and the current state executed during the fade, that point is 800,
        // so a time of 830 gives 30. Otherwise the point is 1000.
        const int64_t life = q->getLifeTime();
        const int64_t over = std::max<int64_t>(
            0, q->getTime() - (state.executeCurrentStateDuringTransition ? life - change : life));
        m_transition.elapsed = over;
        q = getCurrentStateView();
        if (!q) {
            --m_updateDepth;
            return -1;
        }
        // Without a fade, or with one shorter than over, the leftover time goes to the new state:
        // a change of 20 with over 30 runs it for 30. It may then be due itself, hence the loop.
        if (!(isCrossFading() && over < m_transition.duration)) q->execute(over);
    }
    --m_updateDepth;
    // The sprite gets the whole dt at the speed of the state reached, not divided among the states
    // passed through.
    if (m_sprite) m_sprite->execute(scaleTime(q->getState().speed, dt));
    return -1;
}

int32_t ParticleView::crossFadeStep(int64_t dt) {
    if (!isCrossFading()) return 0;
    Transition& t = m_transition;
    // Clamped to keep e within 0..1: duration 200, elapsed 150 and dt 80 give 200 and e = 1.
    // isCrossFading is false from then on.
    t.elapsed = std::min(t.duration, t.elapsed + dt);
    const float e = static_cast<float>(t.elapsed) / static_cast<float>(t.duration);
    // A side that isn't executed stands still and is blended as it last was.
    if (t.executeCurrent) t.from->execute(dt);
    if (t.executeNext) t.to->execute(dt);
    // Blending the parts instead of the matrices keeps the sprite from shrinking while it turns.
    const TransformComponents a = MatrixTarget::decomposed(t.from->getTransform());
    const TransformComponents b = MatrixTarget::decomposed(t.to->getTransform());
    t.x = mix(a.translation.x, b.translation.x, e);
    t.y = mix(a.translation.y, b.translation.y, e);
    t.scaleX = mix(a.scale.x, b.scale.x, e);
    t.scaleY = mix(a.scale.y, b.scale.y, e);
    // Decomposed angles jump at half a turn. Unwrapping each side against its own last value keeps
    // a spinning state turning the same way through the fade.
    const float a1 = unwrapped(a.rotation.z, t.fromAngle);
    const float a2 = unwrapped(b.rotation.z, t.toAngle);
    t.angle = mix(a1, a2, e);
    t.fromAngle = a1;
    t.toAngle = a2;
    t.alpha = mix(t.from->getAlpha(), t.to->getAlpha(), e);
    t.red = mix(t.from->getRed(), t.to->getRed(), e);
    t.green = mix(t.from->getGreen(), t.to->getGreen(), e);
    t.blue = mix(t.from->getBlue(), t.to->getBlue(), e);
    // Additive drawing can't be blended by degrees, so one additive side makes the whole fade
    // additive.
    t.additive = t.to->getState().additive || t.from->getState().additive;
    if (m_sprite) m_sprite->execute(scaleTime(mix(t.from->getState().speed, t.to->getState().speed, e), dt));
    return -1;
}

void ParticleView::paint(Graphic* graphic) {
    if (!graphic || !m_sprite || isFinished()) return;
    if (!isCrossFading()) {
        if (ParticleStateView* q = getCurrentStateView()) q->paint(graphic);
        return;
    }
    // During a fade the sprite is painted once with the blended values, not once per state. The
    // push and pop keep them from reaching later drawing.
    const Transition& t = m_transition;
    graphic->pushState();
    graphic->translate(t.x, t.y, 0.0f);
    if (t.angle != 0.0f) graphic->rotateZ(t.angle);
    if (t.scaleX != 1.0f || t.scaleY != 1.0f) graphic->scale(t.scaleX, t.scaleY, 1.0f);
    graphic->multiplyAlpha(std::min(t.alpha, 1.0f));
    graphic->multiplyColor(std::min(t.red, 1.0f), std::min(t.green, 1.0f), std::min(t.blue, 1.0f));
    if (t.additive) graphic->setAdditive(true);
    m_sprite->paint(graphic);
    graphic->popState();
}

// ---- transformer target ------------------------------------------------------------------------

#define KESTO_FORWARD_TO_STATE(CALL) \
    if (ParticleStateView* q = getCurrentStateView()) q->CALL

// During a fade these act on the state being entered, since m_currentState already names it.
// Without a current view the call does nothing.
void ParticleView::translate(float x, float y, float z) { KESTO_FORWARD_TO_STATE(translate(x, y, z)); }
void ParticleView::rotateZ(float angle) { KESTO_FORWARD_TO_STATE(rotateZ(angle)); }
void ParticleView::scaleX(float factor) { KESTO_FORWARD_TO_STATE(scaleX(factor)); }
void ParticleView::scaleY(float factor) { KESTO_FORWARD_TO_STATE(scaleY(factor)); }
void ParticleView::scaleXY(float factor) { KESTO_FORWARD_TO_STATE(scaleXY(factor)); }
void ParticleView::multiplyRed(float factor) { KESTO_FORWARD_TO_STATE(multiplyRed(factor)); }
void ParticleView::multiplyGreen(float factor) { KESTO_FORWARD_TO_STATE(multiplyGreen(factor)); }
void ParticleView::multiplyBlue(float factor) { KESTO_FORWARD_TO_STATE(multiplyBlue(factor)); }
void ParticleView::multiplyAlpha(float factor) { KESTO_FORWARD_TO_STATE(multiplyAlpha(factor)); }
void ParticleView::cancelRotations() { KESTO_FORWARD_TO_STATE(cancelRotations()); }
void ParticleView::setAngleZ(float angle) { KESTO_FORWARD_TO_STATE(setAngleZ(angle)); }
void ParticleView::setAlpha(float value) { KESTO_FORWARD_TO_STATE(setAlpha(value)); }
void ParticleView::setScaleX(float value) { KESTO_FORWARD_TO_STATE(setScaleX(value)); }
void ParticleView::setScaleY(float value) { KESTO_FORWARD_TO_STATE(setScaleY(value)); }
void ParticleView::setRotationSpeed(float speed) { KESTO_FORWARD_TO_STATE(setRotationSpeed(speed)); }

#undef KESTO_FORWARD_TO_STATE

// The getters fall back to neutral values without a state view: 0 for angles and speeds, 1 for
// factors.
float ParticleView::getAngleZ() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getAngleZ() : 0.0f;
}

float ParticleView::getAlpha() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getAlpha() : 1.0f;
}

float ParticleView::getScaleX() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getScaleX() : 1.0f;
}

float ParticleView::getScaleY() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getScaleY() : 1.0f;
}

float ParticleView::getRotationSpeed() {
    ParticleStateView* q = getCurrentStateView();
    return q ? q->getRotationSpeed() : 0.0f;
}

int64_t ParticleView::getLifeTime() { return getDuration(); }

int32_t ParticleView::getSpriteState() { return m_sprite ? m_sprite->getPendingState() : -1; }

void ParticleView::setSpriteState(int32_t index) {
    if (m_sprite) m_sprite->setState(index);
}

void ParticleView::setSpriteStateTimed(int32_t index, int64_t duration, int32_t a, int32_t b) {
    // The duration is narrowed to 32 bits, and any nonzero flag counts as true.
    if (m_sprite) m_sprite->setStateBlended(index, static_cast<int32_t>(duration), a != 0, b != 0);
}

void ParticleView::advanceSprite(int64_t ms) {
    // Moves the sprite on by itself: the state's time stays put and its speed isn't applied.
    if (m_sprite) m_sprite->execute(ms);
}

GameElement* ParticleView::getSubElement(int32_t index) { return m_sprite ? m_sprite->getSubElement(index) : nullptr; }

} // namespace Kesto
