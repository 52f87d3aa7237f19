/*
 * Plays one element view at a time out of those built for the bundle's elements. start, and stop
 * when there is a stop state, pick an index for setState, which halts the old view and starts the
 * new one. execute advances the current view and retires it once it finishes. The platform lists
 * lie on the shared stacks while an element starts or executes, so it can leave pieces there, and
 * those keep running and being painted after the element is done.
 */
#include "engine/sprites/BundleView.h"

#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/PlatformList.h"

namespace Kesto {

BundleView::BundleView(PlayerFactory* factory, DrawableBundle* bundle) : m_bundle(bundle) {
    useRegisteredDrawable(bundle);
    const int32_t count = bundle ? bundle->getElementCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        Drawable* drawable = bundle->getElementDrawable(i);
        GameElement* view = createPartView(drawable, factory);
        // A null view still takes its slot, so m_views[i] stays the view of element i.
        m_views.emplace_back(view);
    }
    if (bundle && bundle->hasDecorationsPlatform()) {
        m_background = std::make_unique<PlatformList>();
        m_foreground = std::make_unique<PlatformList>();
    }
}

BundleView::~BundleView() {
    // Views go before the lists; left to the member order, the lists would be destroyed first. The
    // bundle's use is given back last, when no view built from its elements remains.
    m_views.clear();
    m_background.reset();
    m_foreground.reset();
    Resource::unuseIfManaged(m_bundle);
}

Drawable* BundleView::getDrawable() { return m_bundle; }

GameElement* BundleView::getElementView(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_views.size())) return nullptr;
    return m_views[static_cast<size_t>(index)].get();
}

GameElement* BundleView::getCurrentElementView() const { return getElementView(m_current); }

void BundleView::load() {
    for (auto& view : m_views)
        if (view) view->load();
}

void BundleView::unload() {
    for (auto& view : m_views)
        if (view) view->unload();
}

void BundleView::pushLists() {
    if (m_background) pushBGPlatformList(m_background.get());
    if (m_foreground) pushFGPlatformList(m_foreground.get());
}

void BundleView::popLists() {
    if (m_background) popBGPlatformList();
    if (m_foreground) popFGPlatformList();
}

void BundleView::start() {
    m_stopped = false;
    int32_t target;
    if (m_current >= 0 && m_bundle->getKeepStateOnStart()) {
        target = m_current;
        // m_stopped is already false, so setState would return early for an index equal to
        // m_current. Clearing it forces the restart, and the same view is then started again
        // without a stopNow before it.
        m_current = -1;
    } else {
        target = m_bundle->getStartState();
        if (target == m_current) m_current = -1;
    }
    // With no element current, setState starts the target afresh.
    setState(target);
}

void BundleView::stop() {
    if (isFinished()) return;
    if (m_bundle->getStopState() >= 0) {
        // The stop state is played like any other element: isStopped turns true at once, while
        // isFinished waits until that element has finished.
        setState(m_bundle->getStopState());
        return;
    }
    if (GameElement* view = getCurrentElementView()) view->stop();
}

void BundleView::stopNow() {
    m_stopped = true;
    if (GameElement* view = getCurrentElementView()) view->stopNow();
}

bool BundleView::isStopped() {
    if (m_stopped) return true;
    const int32_t state = getState();
    if (m_bundle->getStopState() >= 0 && state == m_bundle->getStopState()) return true;
    if (m_bundle->getFinishedState() >= 0 && state == m_bundle->getFinishedState()) return true;
    if (m_current < 0) return true;
    // An element without a view plays nothing.
    GameElement* view = getCurrentElementView();
    return !view || view->isStopped();
}

bool BundleView::isFinished() {
    if (m_bundle->getFinishedState() >= 0 && getState() == m_bundle->getFinishedState()) return true;
    // Pieces left in a list hold off the finish even when m_stopped is set, so execute and paint
    // go on serving them.
    if ((m_background && !m_background->isEmpty()) || (m_foreground && !m_foreground->isEmpty())) return false;
    return m_stopped;
}

void BundleView::setTime(int64_t t) {
    if (GameElement* view = getCurrentElementView()) view->setTime(t);
}

int64_t BundleView::getTime() {
    GameElement* view = getCurrentElementView();
    return view ? view->getTime() : -1;
}

void BundleView::setState(int32_t index) {
    if (index == m_current && !m_stopped) return;
    if (GameElement* view = getCurrentElementView()) view->stopNow();
    m_current = index;
    if (index < 0 || index >= static_cast<int32_t>(m_views.size()) || index == m_bundle->getFinishedState()) {
        // Cleared before stopNow, which would otherwise reach for a view at the rejected index.
        m_current = -1;
        stopNow();
        return;
    }
    m_stopped = false;
    pushLists();
    if (GameElement* view = getCurrentElementView()) view->start();
    popLists();
}

int32_t BundleView::execute(int64_t dt) {
    if (isFinished()) return -1;
    pushLists();
    int32_t result = 0;
    if (m_current >= 0) {
        result = -1;
        if (GameElement* view = getCurrentElementView()) {
            result = view->execute(dt);
            if (view->isFinished()) {
                m_current = -1;
                m_stopped = true;
            }
        }
    }
    if (m_background) {
        // Taken off the stack before its own pieces run, so they do not find this list as the
        // current one while it is being executed.
        popBGPlatformList();
        executePlatformList(*m_background, dt);
    }
    if (m_foreground) {
        popFGPlatformList();
        executePlatformList(*m_foreground, dt);
    }
    return result;
}

void BundleView::paint(Graphic* graphic) {
    if (isFinished()) return;
    if (m_background) paintPlatformList(*m_background, graphic);
    if (GameElement* view = getCurrentElementView()) view->paint(graphic);
    if (m_foreground) paintPlatformList(*m_foreground, graphic);
}

int32_t BundleView::getStateIndex(uint32_t nameHash) { return m_bundle->getStateIndex(nameHash); }

void BundleView::setNestedState(int32_t depth, int32_t index) {
    if (depth == 0) {
        setState(index);
        return;
    }
    // Each level uses up one depth: (2, 5) passes (1, 5) to the current nested bundle, whose own
    // current bundle gets setState(5). A current element of another kind ends the descent without
    // effect.
    if (auto* nested = dynamic_cast<BundleView*>(getCurrentElementView())) nested->setNestedState(depth - 1, index);
}

AARectangle BundleView::getBoundingBox() {
    GameElement* view = m_current >= 0 ? getCurrentElementView() : getElementView(0);
    return view ? view->getBoundingBox() : AARectangle();
}

} // namespace Kesto
