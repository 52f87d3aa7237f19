#include "engine/sprites/AnimationView.h"

#include "engine/core/math/Random.h"
#include "engine/sprites/ImagesAnimation.h"

#include <algorithm>
#include <limits>

namespace Kesto {

namespace {
// Times held to the 64-bit range: a step or a time set from outside never wraps round.
int64_t addTime(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}
} // namespace

// ---- element -----------------------------------------------------------------------------------

AnimationView::Element::Element(GameElement* view, int64_t duration, int64_t deltaDuration)
    : m_view(view), m_duration(duration), m_deltaDuration(deltaDuration) {}

AnimationView::Element::~Element() { delete m_view; }

void AnimationView::Element::load() {
    if (m_view) m_view->load();
}

void AnimationView::Element::unload() {
    if (m_view) m_view->unload();
}

// ---- view --------------------------------------------------------------------------------------

AnimationView::AnimationView(PlayerFactory* factory, ImagesAnimation* animation) : m_animation(animation) {
    useRegisteredDrawable(animation);
    const int32_t events = animation ? animation->getEventCount() : 0;
    for (int32_t i = 0; i < events; ++i) {
        DrawableEvent* event = animation->getEvent(i);
        m_executers.emplace_back(event ? event->createExecuter(this) : nullptr);
    }
    const int32_t frames = animation ? animation->getFrameCount() : 0;
    for (int32_t i = 0; i < frames; ++i) {
        const ImagesAnimation::Frame& frame = animation->getFrame(i);
        // A frame without an image has no child view.
        Drawable* image = animation->getFrameImage(i);
        GameElement* view = createPartView(image, factory);
        m_elements.push_back(std::make_unique<Element>(view, static_cast<int32_t>(frame.duration),
                                                       static_cast<int32_t>(frame.deltaDuration)));
    }
    setFrame(0);
}

AnimationView::~AnimationView() {
    m_elements.clear();
    m_executers.clear();
    Resource::unuseIfManaged(m_animation);
}

Drawable* AnimationView::getDrawable() { return m_animation; }

GameElement* AnimationView::getFrameView(int32_t index) const {
    return isFrame(index) ? m_elements[static_cast<size_t>(index)]->getView() : nullptr;
}

void AnimationView::load() {
    for (auto& element : m_elements) element->load();
}

void AnimationView::unload() {
    for (auto& element : m_elements) element->unload();
}

void AnimationView::start() {
    setActive(true);
    setVisible(true);
    setFrame(0);
}

void AnimationView::stop() {
    setActive(false);
    setVisible(false);
}

void AnimationView::setFrame(int32_t index) {
    m_currentFrame = index;
    m_elapsed = 0;
    if (!isFrame(index)) {
        m_baseDuration = 1;
        m_frameStart = m_animation ? m_animation->getTotalDuration() : 0;
        return;
    }
    Element& element = *m_elements[static_cast<size_t>(index)];
    m_drawnDuration = element.getDuration();
    if (element.getDeltaDuration() > 0) m_drawnDuration += randomInt() % element.getDeltaDuration();
    m_baseDuration = element.getDuration();
    m_frameStart = m_animation->getFrameStart(index);
    if (GameElement* view = element.getView()) view->start();
}

int64_t AnimationView::getTime() { return m_frameStart + std::min(m_baseDuration, m_elapsed); }

void AnimationView::setTime(int64_t t) {
    const int32_t frame = m_animation ? m_animation->frameAtTime(t) : -1;
    if (frame < 0) return;
    setFrame(frame);
    m_elapsed = t - m_animation->getFrameStart(frame);
    m_time = t;
}

void AnimationView::runExecuters() {
    AnimationTimes times{m_previousTime, m_time, m_carried};
    for (auto& executer : m_executers) {
        if (!executer) continue;
        executer->execute(times);
    }
    m_carried = times.carried;
}

int32_t AnimationView::execute(int64_t dt) {
    m_previousTime = m_time;
    m_time = addTime(m_time, dt);
    m_carried = 0;
    const int64_t total = m_animation ? m_animation->getTotalDuration() : 0;
    if (total == 0) return -1;

    m_previousTime = getTime();
    m_elapsed = addTime(m_elapsed, dt);
    if (GameElement* view = getFrameView(m_currentFrame)) view->execute(dt);

    for (;;) {
        // The executers' passes: time they carry over runs the animation further.
        do {
            m_carried = 0;
            m_time = getTime();
            runExecuters();
            m_elapsed = addTime(m_elapsed, m_carried);
        } while (m_carried > 0);
        if (m_elapsed < m_drawnDuration) return -1;

        // Past the current frame: as many frames as the time covers.
        int64_t left = 0;
        bool passAgain = false;
        for (;;) {
            left = m_elapsed - m_drawnDuration;
            setFrame(m_currentFrame + 1);
            if (!isFrame(m_currentFrame)) break;
            m_elapsed = left;
            if (m_elapsed >= m_drawnDuration) continue;
            passAgain = m_carried > 0;
            break;
        }
        if (isFrame(m_currentFrame)) {
            if (passAgain) continue;
            return -1;
        }

        // Past the last frame.
        const int16_t rule = m_animation->getEndLoopGoTime();
        if (rule == ImagesAnimation::kStopAtEnd) {
            m_elapsed = 0;
            stop();
            return -1;
        }
        if (rule == ImagesAnimation::kHoldLastFrame) {
            // The next update passes the end again and re-enters the last frame.
            setFrame(static_cast<int32_t>(m_elements.size()) - 1);
            m_elapsed = m_drawnDuration + m_baseDuration;
            return -1;
        }
        // Loop back. A rule outside the time line would find no frame (below 0) or pass the end
        // again at once without using up the left-over time (at or past the total): the loop
        // starts from the rule modulo the total, from 0 for a negative rule.
        const int64_t loopFrom = rule < 0 ? 0 : rule % total;
        setTime(loopFrom);
        // Every pass from there to the end takes at least the rest of the time line: whole passes
        // are dropped, so that one long step stays short to compute.
        const int64_t loopLength = total - loopFrom;
        if (left >= loopLength) left %= loopLength;
        m_elapsed = addTime(m_elapsed, left);
        m_carried = left;
        if (m_carried <= 0) return -1;
    }
}

void AnimationView::paint(Graphic* graphic) {
    if (GameElement* view = getFrameView(m_currentFrame)) view->paint(graphic);
}

void AnimationView::setState(int32_t index) {
    for (auto& element : m_elements)
        if (GameElement* view = element->getView()) view->setState(index);
}

} // namespace Kesto
