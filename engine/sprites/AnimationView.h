#pragma once
// The view of an image animation: one child view per frame, the current frame advanced with the
// frame time, the current frame's child view painted. The frames' random extras are drawn each
// time a frame is entered; the animation time holds at a frame's end during its extra time.

#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class ImagesAnimation;

class AnimationView : public View {
public:
    // A frame's child view (owned) with the frame's durations.
    class Element {
    public:
        Element(GameElement* view, int64_t duration, int64_t deltaDuration);
        virtual ~Element();
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        virtual GameElement* getView() { return m_view; }
        virtual void load();
        virtual void unload();

        int64_t getDuration() const { return m_duration; }
        int64_t getDeltaDuration() const { return m_deltaDuration; }

    private:
        GameElement* m_view;
        int64_t m_duration;
        int64_t m_deltaDuration;
    };

    // Takes a use of the animation, builds the frames' child views (through the factory when one
    // is given) and the events' executers, then enters frame 0.
    AnimationView(PlayerFactory* factory, ImagesAnimation* animation);
    ~AnimationView() override;
    AnimationView(const AnimationView&) = delete;
    AnimationView& operator=(const AnimationView&) = delete;

    void load() override;
    void unload() override;
    // Shows the view and rewinds it to frame 0.
    void start() override;
    void stop() override;
    void stopNow() override { stop(); }
    bool isStopped() override { return !isActive(); }
    bool isFinished() override { return !isActive(); }
    // Advances the animation; always -1.
    int32_t execute(int64_t dt) override;
    // The current frame's child view; nothing once the end is passed.
    void paint(Graphic* graphic) override;
    // The frame of t (modulo the total), with the time in it measured from t itself; nothing for a
    // time no frame holds (a negative one, or an animation without frames).
    void setTime(int64_t t) override;
    // The start of the current frame plus the time spent in it, at most its base duration.
    int64_t getTime() override;
    // Forwarded to every frame's child view.
    void setState(int32_t index) override;
    Drawable* getDrawable() override;

    int32_t getCurrentFrame() const { return m_currentFrame; }
    // How long the current frame lasts this time (its duration plus the extra drawn on entry).
    int64_t getDrawnDuration() const { return m_drawnDuration; }
    // The child view of a frame; none for a frame without an image or outside the frames.
    GameElement* getFrameView(int32_t index) const;

private:
    bool isFrame(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_elements.size()); }
    void setFrame(int32_t index);
    void runExecuters();

    std::vector<std::unique_ptr<Element>> m_elements;
    std::vector<std::unique_ptr<DrawableEventExecuter>> m_executers;
    int32_t m_currentFrame = 0;
    int64_t m_frameStart = 0;
    int64_t m_elapsed = 0;
    int64_t m_drawnDuration = 0;
    int64_t m_baseDuration = 1;
    int64_t m_previousTime = 0;
    int64_t m_time = 0;
    int64_t m_carried = 0;
    ImagesAnimation* m_animation;
};

} // namespace Kesto
