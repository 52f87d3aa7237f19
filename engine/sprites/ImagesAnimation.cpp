/*
 * Shows a list of images one after another, each for its own duration, and starts over at the end.
 * The frame starts and the total are derived data, rebuilt whenever reading or addFrame changes
 * the list. Frames are read with references to their images: resolveReferences turns these into
 * drawables, then finishReferences cuts those that lead back to the animation. Until the
 * references are resolved, loading, drawing, hit tests and bounds ignore the frames. draw takes
 * its time from the graphic.
 */
#include "engine/sprites/ImagesAnimation.h"

#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/AnimationView.h"
#include "engine/sprites/DrawableGraph.h"

#include <limits>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(ImagesAnimation, "Kesto::ImagesAnimation", &Drawable::classDesc())
KESTO_DEFINE_CLASS_DESC(ImagesAnimation::Frame, "Kesto::ImagesAnimation::Frame", nullptr)

namespace {
// The largest duration that stays positive when cast to int32_t, as the time sums below do.
constexpr uint32_t kLongestDuration = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
} // namespace

void ImagesAnimation::Frame::reflect(ReflectiveFunctor& f) {
    reflectDrawableRef(f, image, "image");
    reflectField(f, duration, "duration");
    reflectField(f, deltaDuration, "delta_duration");
}

ImagesAnimation::~ImagesAnimation() = default;

void ImagesAnimation::reflect(ReflectiveFunctor& f) {
    if (f.isReading()) {
        // A newly read list starts from zeroed frames.
        m_frames.clear();
        m_events.clear();
    }
    reflectField(f, m_endLoopGoTime, "end_loop_go_time");
    reflectField(f, m_frames, "frames");
    reflectField(f, m_events, "events");
    if (!f.isReading()) return;

    // Durations are used as signed 32-bit values: larger ones would run time backwards.
    size_t kept = 0;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        // The index in the message is the frame's place in the list as read; updateTimeLine
        // renumbers the frames that stay.
        const Frame& frame = m_frames[i];
        if (frame.duration > kLongestDuration || frame.deltaDuration > kLongestDuration) {
            printText(
                "Drawable \"%s\": frame %zu lasts %u ms with an extra of %u ms; durations of 2^31 ms or more "
                "are refused, the frame is dropped\n",
                getDrawableBeingRead(), i, frame.duration, frame.deltaDuration);
            continue;
        }
        if (kept != i) m_frames[kept] = m_frames[i];
        ++kept;
    }
    m_frames.resize(kept);
    size_t events = 0;
    for (size_t i = 0; i < m_events.size(); ++i) {
        // Null entries are removed and the other events keep their order.
        if (!m_events[i]) continue;
        if (events != i) m_events[events] = std::move(m_events[i]);
        ++events;
    }
    m_events.resize(events);
    // An empty list has nothing to resolve; otherwise the images stay unused until
    // resolveReferences runs.
    m_resolved = m_frames.empty();
    updateTimeLine();
}

// Durations of 100, 50 and 200 give starts of 0, 100 and 150 and a total of 350. The extra
// durations are not counted. Must run after each change to the frame list.
void ImagesAnimation::updateTimeLine() {
    m_frameStarts.resize(m_frames.size());
    int64_t total = 0;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        m_frames[i].index = static_cast<uint32_t>(i);
        m_frameStarts[i] = total;
        total += static_cast<int32_t>(m_frames[i].duration);
    }
    m_totalDuration = total;
}

bool ImagesAnimation::addFrame(Drawable* image, uint32_t duration, uint32_t deltaDuration) {
    if (duration > kLongestDuration || deltaDuration > kLongestDuration) return false;
    // The flag covers the whole list and the new frame brings its drawable directly, so the frames
    // already there are resolved first.
    if (!m_resolved) resolveReferences();
    Frame frame;
    frame.image.drawable = image;
    frame.duration = duration;
    frame.deltaDuration = deltaDuration;
    m_frames.push_back(frame);
    updateTimeLine();
    return true;
}

Drawable* ImagesAnimation::getFrameImage(int32_t index) const {
    if (!m_resolved || index < 0 || index >= getFrameCount()) return nullptr;
    return m_frames[static_cast<size_t>(index)].image.drawable;
}

Drawable* ImagesAnimation::getPart(int32_t index) { return getFrameImage(index); }

int64_t ImagesAnimation::getFrameStart(int32_t index) const {
    // An index outside the list gives the total, so the index just past the last frame gives that
    // frame's end.
    if (index < 0 || index >= getFrameCount()) return m_totalDuration;
    return m_frameStarts[static_cast<size_t>(index)];
}

DrawableEvent* ImagesAnimation::getEvent(int32_t index) const {
    if (index < 0 || index >= getEventCount()) return nullptr;
    return m_events[static_cast<size_t>(index)].get();
}

// The caller owns whatever comes back: the event itself when the index is refused, otherwise the
// one it replaced. Setting the event already in place returns null, because the list still owns
// it.
DrawableEvent* ImagesAnimation::setEvent(int32_t index, DrawableEvent* event) {
    if (index < 0 || index >= getEventCount()) return event;
    std::unique_ptr<DrawableEvent>& slot = m_events[static_cast<size_t>(index)];
    if (slot.get() == event) return nullptr;
    DrawableEvent* previous = slot.release();
    slot.reset(event);
    return previous;
}

int32_t ImagesAnimation::frameAtTime(int64_t t) const {
    if (m_frames.empty()) return -1;
    // With durations of 100, 50 and 200, a time of 480 wraps to 130 and falls in frame 1. A total
    // of 0 would divide by zero, so the time is then used as it is.
    const int64_t local = m_totalDuration != 0 ? t % m_totalDuration : t;
    if (local < 0) return -1;
    int64_t sum = 0;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        sum += static_cast<int32_t>(m_frames[i].duration);
        if (local < sum) return static_cast<int32_t>(i);
    }
    // Reached when the durations add up to 0: the last frame stands for any time from 0 on.
    return getFrameCount() - 1;
}

void ImagesAnimation::load() {
    if (!m_resolved) return;
    // An image used by several frames is loaded once for each of them, and unload releases it as
    // many times.
    for (const Frame& frame : m_frames) Resource::loadIfManaged(frame.image.drawable);
}

void ImagesAnimation::unload() {
    if (!m_resolved) return;
    for (const Frame& frame : m_frames) Resource::releaseIfManaged(frame.image.drawable);
}

GameElement* ImagesAnimation::createPlayer(PlayerFactory* factory) { return new AnimationView(factory, this); }

int64_t ImagesAnimation::getTime(Graphic* graphic) { return graphic ? graphic->getPaintTime() : 0; }

void ImagesAnimation::draw(Graphic* graphic) {
    if (!m_resolved || m_frames.empty()) return;
    const int64_t t = getTime(graphic);
    const int64_t local = m_totalDuration != 0 ? t % m_totalDuration : t;
    int64_t end = 0;
    for (const Frame& frame : m_frames) {
        end += static_cast<int32_t>(frame.duration);
        // The end is exclusive: at exactly 100 a first frame lasting 100 gives way to the next. A
        // frame without an image still takes its time and shows nothing.
        if (end > local) {
            if (frame.image.drawable) frame.image.drawable->draw(graphic);
            return;
        }
    }
}

// Tests the images of all frames, not just the one on show, so the sensitive area does not change
// during play.
bool ImagesAnimation::hitTest(Graphic* graphic, float x, float y) {
    if (!m_resolved) return false;
    for (const Frame& frame : m_frames)
        if (frame.image.drawable && frame.image.drawable->hitTest(graphic, x, y)) return true;
    return false;
}

// Merges the images of all frames, so the bounds do not depend on the time.
AARectangle ImagesAnimation::getBounds() {
    AARectangle bounds(0.0f, 0.0f, 0.0f, 0.0f);
    if (!m_resolved) return bounds;
    for (const Frame& frame : m_frames)
        if (frame.image.drawable) bounds.merge(frame.image.drawable->getBounds());
    return bounds;
}

void ImagesAnimation::resolveReferences() {
    if (m_resolved) return;
    for (Frame& frame : m_frames) resolveDrawableRef(frame.image);
    m_resolved = true;
}

bool ImagesAnimation::dropPart(int32_t index) {
    if (!m_resolved || index < 0 || index >= getFrameCount()) return false;
    // The frame itself stays with its duration, so indexes and the time line are unchanged.
    m_frames[static_cast<size_t>(index)].image.drawable = nullptr;
    return true;
}

// Needs the drawables set by resolveReferences to follow them. An image that led back here would
// make draw and getBounds call themselves without end.
void ImagesAnimation::finishReferences() {
    if (!m_resolved) return;
    for (Frame& frame : m_frames) {
        if (!frame.image.drawable || !partLeadsBack(this, frame.image.drawable)) continue;
        printText(
            "Drawable \"%s\": the image of frame %u (\"%s\") leads back to the animation itself; the frame "
            "shows nothing\n",
            getName().c_str(), frame.index, frame.image.drawable->getName().c_str());
        frame.image.drawable = nullptr;
    }
}

} // namespace Kesto
