#pragma once
// Image animations: the frame-by-frame kind of drawable. Each frame shows another drawable for a
// number of milliseconds, lengthened at random each time it is entered when it says so; a rule
// decides what follows the last frame. Its view plays the frames with the frame time; without a
// view the animation draws the frame of the time the graphic carries.

#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class ImagesAnimation : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // What follows the last frame: hold the last frame, or stop the view. Any other value loops
    // back to that many milliseconds (0: from the start).
    static constexpr int16_t kHoldLastFrame = -1;
    static constexpr int16_t kStopAtEnd = -3;

    class Frame : public Reflective {
        KESTO_REFLECTIVE_CLASS();

    public:
        void reflect(ReflectiveFunctor& functor);

        uint32_t index = 0;
        DrawableRef image{};
        // Read unsigned, used as signed 32-bit values: larger ones are refused at read.
        uint32_t duration = 0;
        // When above 0, each time the frame is entered it lasts a further 0 .. deltaDuration - 1 ms.
        uint32_t deltaDuration = 0;
    };

    ImagesAnimation() = default;
    ~ImagesAnimation() override;

    void load() override;
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }

    // The frame of the graphic's time modulo the total (random extras play no part).
    void draw(Graphic* graphic) override;
    // True when any frame's image reports a hit.
    bool hitTest(Graphic* graphic, float x, float y) override;
    // The union of the frames' bounds with the origin.
    AARectangle getBounds() override;
    void resolveReferences() override;
    // Drops the frames whose image leads back to this animation, with a message.
    void finishReferences() override;
    int32_t getPartCount() override { return static_cast<int32_t>(m_frames.size()); }
    Drawable* getPart(int32_t index) override;
    bool dropPart(int32_t index) override;

    // The time the graphic carries for drawing without a view.
    virtual int64_t getTime(Graphic* graphic);
    // Puts event at index (the animation owns it) and hands the previous one back to the caller;
    // outside the list nothing is stored and the event itself is handed back.
    virtual DrawableEvent* setEvent(int32_t index, DrawableEvent* event);

    // Appends a frame built in code; a duration or extra of 2^31 ms or more is refused (false).
    bool addFrame(Drawable* image, uint32_t duration, uint32_t deltaDuration = 0);
    void setEndLoopGoTime(int16_t rule) { m_endLoopGoTime = rule; }
    int16_t getEndLoopGoTime() const { return m_endLoopGoTime; }
    int32_t getFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    const Frame& getFrame(int32_t index) const { return m_frames[static_cast<size_t>(index)]; }
    // The frame's image once references are resolved; none before, for a frame without one, or
    // outside the list.
    Drawable* getFrameImage(int32_t index) const;
    // Where the frame starts on the time line: the sum of the durations before it.
    int64_t getFrameStart(int32_t index) const;
    int64_t getTotalDuration() const { return m_totalDuration; }
    int32_t getEventCount() const { return static_cast<int32_t>(m_events.size()); }
    DrawableEvent* getEvent(int32_t index) const;
    // The frame that time t falls in (t modulo the total), -1 for none (no frames, or t negative).
    int32_t frameAtTime(int64_t t) const;

private:
    void updateTimeLine();

    std::vector<Frame> m_frames;
    std::vector<int64_t> m_frameStarts; // one per frame
    int64_t m_totalDuration = 0;
    int16_t m_endLoopGoTime = 0;
    std::vector<std::unique_ptr<DrawableEvent>> m_events;
    bool m_resolved = true; // read frames hold name hashes until references are resolved
};

} // namespace Kesto
