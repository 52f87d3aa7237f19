/*
 * Shows one background element and gives each frame to one of three players, in this order: an
 * unfinished transition, the current view wrapped around the background, or the bare background.
 * execute and paint choose in the same order. Each change of m_background goes through
 * replaceBackground, which moves the use and the load together. During a transition the old
 * element remains the background until execute sees the transition finish.
 */
#include "engine/app/ViewMgr.h"

#include "engine/sprites/ViewTransitions.h"

namespace Kesto {

ViewMgr::~ViewMgr() { Resource::memUnuse(m_background); }

void ViewMgr::replaceBackground(GameElement* element) {
    // The new use first: the same element given again is never released on the way.
    Resource::memUse(element);
    // The load moves only while the manager is loaded, so a later unload finds one load to undo on
    // whichever element is then the background.
    if (m_loaded) Resource::memUnload(m_background);
    Resource::memUnuse(m_background);
    m_background = element;
    if (m_loaded) Resource::memLoad(m_background);
}

void ViewMgr::setBackgroundElement(GameElement* element) { replaceBackground(element); }

void ViewMgr::changeBackgroundElement(GameElement* element) {
    if (m_transition) {
        m_transition->setNext(element);
        m_transition->setCurrent(m_background, true);
        m_transition->start();
        // m_background is untouched here, so getBackgroundElement keeps returning the old element
        // until execute completes the change.
        return;
    }
    if (m_background) m_background->stop();
    replaceBackground(element);
    if (element) element->start();
}

void ViewMgr::setTransition(GmElmtTransitionMaker* transition) {
    m_transition = transition;
    if (m_transition) m_transition->setCurrent(m_background, false);
}

GameElement* ViewMgr::getTransitionIncoming() { return m_transition ? m_transition->getNext() : nullptr; }

void ViewMgr::setCurrentView(GameElementWrapper* view) {
    m_stopping = false;
    if (m_currentView) {
        // Detached first, so that stopping the view leaves the background alone.
        m_currentView->setElementForwarded(nullptr);
        m_currentView->stop();
    }
    // The default may be null as well; then no view is current and the background plays
    // undecorated.
    m_currentView = view ? view : m_defaultView;
    if (!m_currentView) return;
    // Attached before start, so the view already has its element when it begins.
    attach(m_currentView);
    m_currentView->start();
}

void ViewMgr::setDefaultView(GameElementWrapper* view) {
    GameElementWrapper* old = m_defaultView;
    m_defaultView = view;
    // Also passes when both are null: with no current view and no earlier default, the first
    // default becomes current at once. m_defaultView is already replaced, so a null view clears
    // the current one instead of falling back to the old default.
    if (m_currentView != old) return;
    setCurrentView(view);
}

void ViewMgr::load() {
    Resource::memLoad(m_background);
    m_loaded = true;
}

void ViewMgr::unload() {
    Resource::memUnload(m_background);
    m_loaded = false;
}

void ViewMgr::start() {
    setActive(true);
    setVisible(true);
    if (m_background) m_background->start();
    m_speed = 1.0f;
}

void ViewMgr::stop() {
    m_stopping = true;
    if (m_background) {
        m_background->stop();
    } else {
        setActive(false);
        setVisible(false);
    }
    if (m_transition) {
        m_transition->stop();
        // Both ends are cleared so the transition no longer points at elements that may be
        // released after the stop.
        m_transition->setCurrent(nullptr, true);
        m_transition->setNext(nullptr);
    }
}

void ViewMgr::stopNow() {
    m_stopping = false;
    setActive(false);
    setVisible(false);
    if (m_background) m_background->stopNow();
    if (m_transition) {
        m_transition->stopNow();
        m_transition->setCurrent(nullptr, true);
        m_transition->setNext(nullptr);
    }
}

// && binds tighter than ?:, so the test is "active and has a background"; a manager lacking either
// counts as stopped.
bool ViewMgr::isStopped() { return isActive() && m_background ? m_background->isStopped() : true; }

bool ViewMgr::isFinished() {
    if (isStopped()) return true;
    return m_background ? m_background->isFinished() : true;
}

int32_t ViewMgr::execute(int64_t dt) {
    if (m_transition && !m_transition->isFinished()) {
        // Transitions run at their own pace: the speed does not apply.
        m_transition->execute(dt);
        if (m_transition->isFinished()) {
            GameElement* incoming = m_transition->getCurrent();
            // Swapped before the listener is told, so a listener that asks for the background gets
            // the new one.
            replaceBackground(incoming);
            if (m_transitionListener) m_transitionListener->onTransitionDone(incoming);
        }
        return -1;
    }
    if (!m_background) return -1;
    // The cast drops the fraction: dt 16 at speed 0.5 gives 8, dt 5 gives 2, and dt 1 gives 0.
    const auto scaled = static_cast<int64_t>(static_cast<float>(dt) * m_speed);
    if (GameElementWrapper* view = m_currentView) {
        // Attached again each frame because the background may have been replaced since the view
        // became current.
        attach(view);
        // A result of 0 or more means the view has ended; a negative one keeps it current.
        if (view->execute(scaled) >= 0) {
            onViewFinished(view);
            // A view the hook made current in the meantime stays.
            if (m_currentView == view) m_currentView = nullptr;
        }
        return -1;
    }
    m_background->execute(scaled);
    // Completes the stop that stop() only announced. The branch above returns first, so this waits
    // until no view is current.
    if (m_stopping && m_background->isFinished()) stopNow();
    return -1;
}

void ViewMgr::paint(Graphic* graphic) {
    if (m_transition && !m_transition->isFinished()) {
        // Also without a background: the transition may be bringing an element in from none.
        if (m_background || m_transition->getNext()) m_transition->paint(graphic);
        return;
    }
    if (!m_background) return;
    if (m_currentView) {
        // Repeated here since the background can change between execute and paint.
        attach(m_currentView);
        m_currentView->paint(graphic);
    } else {
        m_background->paint(graphic);
    }
}

AARectangle ViewMgr::getBoundingBox() { return m_background ? m_background->getBoundingBox() : AARectangle(); }

} // namespace Kesto
