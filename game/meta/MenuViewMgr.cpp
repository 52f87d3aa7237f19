#include "game/meta/MenuViewMgr.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ViewTransitions.h"
#include "game/meta/MetaStateMgr.h"

#include <cstdlib>

using Kesto::GameElement;
using Kesto::GmElmtTransitionMaker;

MenuViewMgr::MenuViewMgr()
    : m_slider(std::make_unique<Kesto::TransitionSlider>(kSlideDistance, 0.0f)),
      m_fader(std::make_unique<Kesto::TransitionAlphaFader>()) {
    m_slider->setSlideSpeeds(kSlideSpeed, kSlideSpeed);
    setTransitionListener(this);
    setTransition(m_slider.get());
}

MenuViewMgr::~MenuViewMgr() {
    // The base keeps no pointer to the transitions once they are gone.
    setTransitionListener(nullptr);
    setTransition(nullptr);
}

void MenuViewMgr::show(GameElement* view) {
    m_previousView = getBackgroundElement();
    if (view == m_previousView) return;
    if (getTransition() == m_slider.get() && !m_slider->isFinished()) {
        // Early in the slide the view takes the place of the one sliding in; later it waits.
        if (std::abs(m_slider->offset) <= kRedirectReach && !view) {
            // None: the view sliding in stops, the slide ends where it began and the old view
            // goes, as when none is shown with no slide running.
            if (GameElement* incoming = m_slider->getNext()) incoming->stop();
            m_slider->setNextElement(nullptr);
            m_slider->offset = 0;
            m_slider->returning = false;
            m_slider->phase = 2;
            takeAway();
        } else if (std::abs(m_slider->offset) <= kRedirectReach) {
            m_slider->setNextElement(view);
        } else {
            m_queuedView = view;
        }
        return;
    }
    m_slider->setSlideSpeeds(kSlideSpeed, kSlideSpeed);
    m_queuedView = nullptr;
    if (m_transitionKind < 0) {
        dropIncoming();
        if (view) view->start();
        setTransition(nullptr);
        setBackgroundElement(view);
        if (m_previousView) m_previousView->stop();
        return;
    }
    if (isSlideKind(m_transitionKind)) {
        setTransition(m_slider.get());
        m_slider->direction = m_transitionKind;
    } else if (m_transitionKind == kFade) {
        setTransition(m_fader.get());
    }
    if (m_transitionKind > 8) return;
    if (!view && getTransition()) {
        takeAway();
        return;
    }
    changeBackgroundElement(view);
}

void MenuViewMgr::dropIncoming() {
    GmElmtTransitionMaker* maker = getTransition();
    if (!maker || maker->isFinished()) return;
    // Only a fade can be under way here (a slide keeps its views): it lets its incoming view go.
    maker->setNext(nullptr);
    if (maker == m_fader.get()) settleFader();
}

void MenuViewMgr::takeAway() {
    // A transition has nothing to bring in: the old view leaves at once and the transition is
    // left holding no element.
    GmElmtTransitionMaker* maker = getTransition();
    GameElement* held = maker->getCurrent();
    maker->setNext(nullptr);
    maker->setCurrent(nullptr, false);
    if (maker == m_fader.get()) settleFader();
    if (m_previousView && m_previousView != held) m_previousView->stop();
    setBackgroundElement(nullptr);
}

void MenuViewMgr::settleFader() {
    m_fader->alpha = 1.0f;
    m_fader->fadingBack = false;
    m_fader->phase = 2;
}

bool MenuViewMgr::isTransitionFinished() {
    GmElmtTransitionMaker* maker = getTransition();
    return !maker || maker->isFinished();
}

int32_t MenuViewMgr::execute(int64_t dt) {
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) {
        if (GameElement* background = meta->getMenuBackground()) background->execute(dt);
        if (GameElement* foreground = meta->getMenuFG()) foreground->execute(dt);
    }
    if (m_queuedView && isTransitionFinished()) {
        GameElement* queued = m_queuedView;
        m_queuedView = nullptr;
        show(queued);
    }
    return update(dt);
}

namespace {

// Paints the element with the graphic state it finds (the shared background fills the screen in
// the colour in force, under its backdrop) and gives that state back afterwards.
void paintRedirected(Kesto::Graphic* graphic, GameElement* element) {
    if (!element) return;
    graphic->pushState();
    element->paint(graphic);
    graphic->popState();
}

} // namespace

void MenuViewMgr::paint(Kesto::Graphic* graphic) {
    if (!graphic) return;
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    if (meta && meta->isPastStartup() && (getBackgroundElement() || getTransitionIncoming())) {
        paintRedirected(graphic, meta->getMenuBackground());
        paintRedirected(graphic, meta->getMenuFG());
    }
    ViewMgr::paint(graphic);
}

void MenuViewMgr::onTransitionDone(GameElement* background) {
    (void)background;
    if (m_previousView) m_previousView->stop();
}
