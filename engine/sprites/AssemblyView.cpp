/*
 * Plays an assembly: one child view per element, each started, stopped or given a state according
 * to the assembly's current state. One clock, m_elapsed, holds a running time or one of the
 * markers kIdle and kStopping, and each record has a start time, where -1 means not started.
 * setState decides what each child does, execute advances the clock and lets updateElements run
 * the children and end their delays, and paint draws them in element order. When a delegate child
 * exists, its state is the assembly's state. Children on a platform list are neither run nor
 * painted here.
 */
#include "engine/sprites/AssemblyView.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/PlatformList.h"

#include <algorithm>
#include <limits>

namespace Kesto {

namespace {
// Child-state codes below 0.
constexpr int32_t kStopChild = -1;
constexpr int32_t kStopChildNow = -2;
constexpr int32_t kLeaveChild = -3;
// Starts the child if it is stopped but passes it no state.
constexpr int32_t kKeepChildRunning = -4;
} // namespace

AssemblyView::AssemblyView(PlayerFactory* factory, ImagesAssembly* assembly, bool named) : m_assembly(assembly) {
    useRegisteredDrawable(assembly);
    const int32_t count = assembly ? assembly->getElementCount() : 0;
    // Records and elements share their indexes, and the loops below rely on it.
    m_records.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const ImagesAssembly::AssemblyElement& element = *assembly->getElement(i);
        Drawable* drawable = element.getDrawable();
        GameElement* child = nullptr;
        if (factory && named && !element.name.empty()) {
            const AARectangle box = element.manualBoundingBox ? element.getManualBoundingBox() : AARectangle();
            child = createNamedPartView(drawable, *factory, element.name.c_str(),
                                        element.manualBoundingBox ? &box : nullptr);
        } else {
            child = createPartView(drawable, factory);
        }
        m_records[static_cast<size_t>(i)].child.reset(child);
    }
}

AssemblyView::~AssemblyView() {
    m_records.clear();
    Resource::unuseIfManaged(m_assembly);
}

Drawable* AssemblyView::getDrawable() { return m_assembly; }

GameElement* AssemblyView::getSubElement(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_records.size())) return nullptr;
    return m_records[static_cast<size_t>(index)].child.get();
}

// True already while a positive delay is still running, because setState records the start time
// before the wait.
bool AssemblyView::isElementStarted(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_records.size()) &&
           m_records[static_cast<size_t>(index)].startTime >= 0;
}

bool AssemblyView::isElementOnPlatform(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_records.size()) &&
           m_records[static_cast<size_t>(index)].onPlatform;
}

void AssemblyView::load() {
    for (Record& record : m_records)
        if (record.child) record.child->load();
}

void AssemblyView::unload() {
    for (Record& record : m_records)
        if (record.child) record.child->unload();
}

GameElement* AssemblyView::getDelegateChild() const {
    const int32_t index = m_assembly->getStateDelegateElement();
    return index >= 0 && index < static_cast<int32_t>(m_records.size()) ? m_records[static_cast<size_t>(index)].child.get()
                                                                        : nullptr;
}

// Picks the state for one child: the delegate gets s itself, then the element's own table decides,
// then the linear rule for its state range, and otherwise the child stops. With spriteState 2 and
// progression 3, state 4 gives 2 + 4 * 3 = 14, computed in 64 bits and clamped so that it cannot
// overflow. The result may be negative and is then read as one of the codes above.
int32_t AssemblyView::childState(int32_t index, int32_t s) const {
    if (index == m_assembly->getStateDelegateElement()) return s;
    const ImagesAssembly::AssemblyElement& element = *m_assembly->getElement(index);
    if (s >= 0 && static_cast<size_t>(s) < element.states.size()) return element.states[static_cast<size_t>(s)];
    if (element.stateMin <= s && s <= element.stateMax) {
        const int64_t state = int64_t{element.spriteState} + int64_t{s} * element.spriteStateProgression;
        return static_cast<int32_t>(std::clamp<int64_t>(state, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
    return kStopChild;
}

// The child must exist; setState skips empty records before calling. The codes that stop also set
// the start time to -1, so the next non-negative state counts as a fresh start and its delay runs
// again.
void AssemblyView::applyNegative(Record& record, int32_t code) {
    GameElement* child = record.child.get();
    switch (code) {
    case kLeaveChild:
        return;
    case kKeepChildRunning:
        if (child->isStopped()) child->start();
        return;
    case kStopChildNow:
        if (!child->isFinished()) child->stopNow();
        record.startTime = -1;
        return;
    default: // kStopChild and any other negative code
        if (!child->isStopped()) child->stop();
        record.startTime = -1;
        return;
    }
}

// Hands a just started child to the lists its element asks for. Position, scale, colour and angle
// are read at this moment. The record is marked only when a list is there; without one the child
// stays with this view, which goes on running and painting it.
void AssemblyView::offerToPlatforms(int32_t index) {
    Record& record = m_records[static_cast<size_t>(index)];
    const ImagesAssembly::AssemblyElement& element = *m_assembly->getElement(index);
    if (!record.child || (!element.putOnBGPlatform && !element.putOnFGPlatform)) return;
    PlatformEntry entry;
    entry.x = element.resolveX();
    entry.y = element.resolveY();
    entry.alpha = element.alpha;
    entry.scaleX = element.resolveScaleX();
    entry.scaleY = element.resolveScaleY();
    entry.red = element.red;
    entry.green = element.green;
    entry.blue = element.blue;
    entry.angleZ = element.getAngleZ();
    entry.element = record.child.get();
    // An element already on a list (started again before the list let it go) is not listed twice.
    if (element.putOnBGPlatform) {
        if (PlatformList* list = getBGPlatformList()) {
            record.onPlatform = true;
            addPlatformEntry(*list, entry, true);
        }
    }
    if (element.putOnFGPlatform) {
        if (PlatformList* list = getFGPlatformList()) {
            record.onPlatform = true;
            addPlatformEntry(*list, entry, true);
        }
    }
}

void AssemblyView::setState(int32_t s) {
    // Repeating the current state does nothing while the clock runs, but sets a stopped clock
    // going again.
    if (s == m_currentState) {
        if (m_elapsed >= 0) return;
        m_elapsed = 0;
    } else {
        m_stateTime = 0;
        if (m_elapsed < 0) m_elapsed = 0;
        m_currentState = s;
    }
    const int32_t finished = m_assembly->getFinishedState();
    if (finished >= 0 && getState() == finished) {
        stopNow();
        return;
    }
    m_maxStartAt = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(m_records.size()); ++i) {
        Record& record = m_records[static_cast<size_t>(i)];
        GameElement* child = record.child.get();
        if (!child) continue;
        const ImagesAssembly::AssemblyElement& element = *m_assembly->getElement(i);
        const int32_t c = childState(i, m_currentState);
        if (c < 0) {
            applyNegative(record, c);
            continue;
        }
        m_maxStartAt = std::max<int64_t>(m_maxStartAt, element.startAt);
        // A record already started keeps its start time, so changing state does not run its delay
        // again.
        if (record.startTime >= 0) {
            if (child->isStopped()) child->start();
            child->setState(c);
            continue;
        }
        record.startTime = m_elapsed;
        // A positive delay waits for execute.
        if (element.startAt > 0) continue;
        const bool wasRunning = !child->isStopped();
        if (!wasRunning) child->start();
        child->setState(c);
        // A negative delay is a head start: -200 runs the child 200 on at once, so it shows up
        // already under way.
        if (element.startAt < 0 && !record.onPlatform) child->execute(-int64_t{element.startAt});
        offerToPlatforms(i);
    }
}

int32_t AssemblyView::getState() {
    if (GameElement* delegate = getDelegateChild()) return delegate->getState();
    return m_currentState;
}

int32_t AssemblyView::getStateIndex(uint32_t nameHash) {
    if (GameElement* delegate = getDelegateChild()) return delegate->getStateIndex(nameHash);
    return m_assembly->getStateIndex(nameHash);
}

// Looks for a state that leads from the current one to the target and enters it first; if it has a
// duration of at least 1, execute moves on to the target when that is over. In state 0 with target
// 2, a state 5 with fromState 0 and nextState 2 is entered; asking for 2 again during state 5
// leaves it running. Without such a state the target is entered directly.
void AssemblyView::requestState(int32_t target) {
    if (GameElement* delegate = getDelegateChild()) {
        if (auto* assembly = dynamic_cast<AssemblyView*>(delegate)) assembly->requestState(target);
        else delegate->setState(target);
        setState(delegate->getState());
        return;
    }
    for (int32_t i = 0; i < m_assembly->getStateCount(); ++i) {
        const ImagesAssembly::State& state = *m_assembly->getStateAt(i);
        if (state.durationMax < 0 || state.nextState != target) continue;
        if (state.fromState == m_currentState) {
            setState(i);
            return;
        }
        // The transition is under way.
        if (i == m_currentState) return;
    }
    setState(target);
}

void AssemblyView::start() {
    setActive(true);
    setVisible(true);
    // Forgetting the start times makes the delays count anew; a view that still runs keeps them.
    if (isStopped()) {
        for (Record& record : m_records) {
            record.startTime = -1;
            record.onPlatform = false;
            if (record.child) record.child->stopNow();
        }
        m_elapsed = 0;
    }
    int32_t s = getState();
    if (s < 0 || !m_assembly->getKeepStateOnStart()) s = m_assembly->getStartState();
    // With -1 here, setState sees a change even when the same state is entered again, so the
    // children are told.
    m_currentState = -1;
    setState(s);
}

void AssemblyView::stop() {
    // An idle view has nothing to stop: entering the stop state would set it playing.
    if (m_elapsed == kIdle) {
        setActive(false);
        setVisible(false);
        return;
    }
    // With a stop state, stopping means playing that state: the view stays active and the clock
    // runs on.
    if (m_assembly->getStopState() >= 0) {
        setState(m_assembly->getStopState());
        return;
    }
    setActive(false);
    setVisible(false);
    for (Record& record : m_records)
        if (record.child) record.child->stop();
    m_elapsed = kStopping;
}

void AssemblyView::stopNow() {
    stop();
    for (Record& record : m_records) {
        if (!record.child) continue;
        // A child on a platform plays out its stop there.
        if (record.onPlatform) record.child->stop();
        else record.child->stopNow();
    }
    setActive(false);
    setVisible(false);
    m_elapsed = kIdle;
    m_currentState = -1;
}

bool AssemblyView::isDone() {
    if (m_elapsed == kIdle) return true;
    const int16_t duration = m_assembly->getDuration();
    // A duration below 1 sets no limit; with 500 the view is done at 501, not yet at 500.
    if (duration >= 1 && m_elapsed > duration) return true;
    const int32_t finished = m_assembly->getFinishedState();
    if (finished >= 0 && getState() == finished) return true;
    if (getDelegateChild()) return false;
    const ImagesAssembly::State* state = m_assembly->getStateAt(m_currentState);
    return state && state->durationMax >= 1 && state->nextState < 0 && m_stateTime > state->durationMax;
}

bool AssemblyView::isStopped() {
    if (GameElement* delegate = getDelegateChild()) return delegate->isStopped();
    if (m_elapsed < 0) return true;
    const int32_t stopState = m_assembly->getStopState(), finished = m_assembly->getFinishedState();
    if ((stopState >= 0 && m_currentState == stopState) || (finished >= 0 && m_currentState == finished)) return true;
    // A child still waiting for its delay may look stopped, so the view does not count as stopped
    // on that ground before the longest delay has passed.
    if (m_elapsed < m_maxStartAt) return false;
    for (const Record& record : m_records) {
        if (record.onPlatform) continue;
        if (!record.child || !record.child->isStopped()) return false;
    }
    return true;
}

bool AssemblyView::isFinished() {
    if (isDone()) return true;
    if (m_elapsed >= 0 && m_elapsed < m_maxStartAt) return false;
    for (const Record& record : m_records) {
        if (record.onPlatform) continue;
        if (!record.child || !record.child->isFinished()) return false;
    }
    return true;
}

int32_t AssemblyView::execute(int64_t dt) {
    if (m_elapsed == kIdle) return 0;
    if (m_elapsed == kStopping) {
        bool unfinished = false;
        for (Record& record : m_records) {
            if (!record.child || record.onPlatform || record.child->isFinished()) continue;
            record.child->execute(dt);
            if (!record.child->isFinished()) unfinished = true;
        }
        if (unfinished) return -1;
        stopNow();
        return 0;
    }
    if (isDone()) {
        stopNow();
        return 0;
    }
    const int64_t p = m_elapsed;
    m_stateTime += dt;
    const ImagesAssembly::State* state = getDelegateChild() ? nullptr : m_assembly->getStateAt(m_currentState);
    // The amount by which the step overshoots the state's duration. With durationMax 100, state
    // time 90 and a step of 30, the state time reaches 120 and over is 20: the first 10 run in the
    // old state, the other 20 in the next.
    const int64_t over = state && state->durationMax >= 1 ? m_stateTime - state->durationMax : 0;
    if (over > 0) {
        // The part of the step inside the state, then the rest in the next state; the clock stands
        // at the change while the next state is entered, so its elements start from there.
        m_stateTime = state->durationMax;
        const int32_t next = state->nextState;
        m_elapsed = p + dt - over;
        updateElements(p, dt - over);
        // No state follows: the view ends with the state.
        if (next < 0) {
            stopNow();
            return 0;
        }
        setState(next);
        // Entering the next state may have stopped the view, as the finished state does.
        if (m_elapsed < 0) return 0;
        m_elapsed = p + dt;
        updateElements(p + dt - over, over);
    } else {
        m_elapsed = p + dt;
        updateElements(p, dt);
    }
    if (GameElement* delegate = getDelegateChild()) {
        // The delegate may have changed its own state during the step; the other elements follow
        // it.
        if (delegate->getState() != m_currentState) setState(delegate->getState());
    }
    return -1;
}

// Runs the children for a step of length d that began at clock time p; the caller has already
// moved m_elapsed to the end of it.
void AssemblyView::updateElements(int64_t p, int64_t d) {
    for (int32_t i = 0; i < static_cast<int32_t>(m_records.size()); ++i) {
        Record& record = m_records[static_cast<size_t>(i)];
        GameElement* child = record.child.get();
        if (!child) continue;
        const ImagesAssembly::AssemblyElement& element = *m_assembly->getElement(i);
        if (child->isFinished() && !(element.stateMin <= m_currentState && m_currentState <= element.stateMax))
            continue;
        // A child not (or no longer) started plays on: a graceful stop runs its course.
        if (record.startTime < 0 || p - record.startTime >= element.startAt) {
            if (!record.onPlatform) child->execute(d);
            continue;
        }
        // Waiting for its delay: the child starts within this step when the delay ends in it.
        const int32_t c = childState(i, m_currentState);
        // The time left in the step after the delay ends: with startTime 0, startAt 100, p 80 and
        // d 50 it is 30, so the child runs 30 and not 50. At exactly 0 the child still starts.
        const int64_t over = (p + d - record.startTime) - element.startAt;
        if (over < 0 || c < 0) continue;
        if (child->isStopped()) child->start();
        child->setState(c);
        if (!record.onPlatform) child->execute(over);
        offerToPlatforms(i);
    }
}

void AssemblyView::paint(Graphic* graphic) {
    if (m_elapsed == kIdle || !graphic) return;
    for (int32_t i = 0; i < static_cast<int32_t>(m_records.size()); ++i) {
        Record& record = m_records[static_cast<size_t>(i)];
        GameElement* child = record.child.get();
        if (record.onPlatform || (child && child->isFinished())) continue;
        const ImagesAssembly::AssemblyElement& element = *m_assembly->getElement(i);
        graphic->pushState();
        graphic->multiplyAlpha(element.alpha);
        graphic->multiplyColor(element.red, element.green, element.blue);
        // A parent, rotation or shear needs the full world matrix; otherwise a move and, where it
        // is not 1, a scale are enough.
        if (element.getParentIndex() >= 0 || element.isRotatedOrSheared()) {
            graphic->multMatrix(element.getWorldMatrix());
        } else {
            graphic->translate(element.resolveX(), element.resolveY(), 0.0f);
            const float sx = element.resolveScaleX(), sy = element.resolveScaleY();
            if (sx != 1.0f || sy != 1.0f) graphic->scale(sx, sy, 1.0f);
        }
        // An element without a child shows as a unit rectangle, sized by the element's scale,
        // while the clock is not negative.
        if (child) child->paint(graphic);
        else if (m_elapsed >= 0) graphic->drawRect(0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        graphic->popState();
    }
}

} // namespace Kesto
