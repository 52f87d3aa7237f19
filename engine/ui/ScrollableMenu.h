#pragma once
// Makes a wrapped element (not owned; typically a column or a row of buttons) scroll inside a
// rectangle of the list's local units: by finger with inertia and a rubber band up to 100 units
// past the ends, by arrow keys and pad buttons, by its scroll bars and on request. The element is
// clipped to the rectangle; content that fits sits at the start, centre or end by alignment; a
// released list snaps back into range or to multiples of its page size. Times are in ms.

#include "engine/graphics/GameElementWrapper.h"
#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/SlicedLineView.h"

#include <cstdint>

namespace Kesto {

class Graphic;
class InputMgr;

class ScrollableMenu : public GameElementWrapper {
public:
    // Axis bits and kinds.
    enum : int32_t { kAxisHorizontal = 1,
                     kAxisVertical = 2 };
    // Alignment bits at construction.
    enum : int32_t { kAlignEndX = 1,
                     kAlignEndY = 2,
                     kAlignCentreX = 4,
                     kAlignCentreY = 8 };
    // Alignment modes of one axis.
    enum : int32_t { kAlignStart = 0,
                     kAlignCentre = 1,
                     kAlignEnd = 2 };
    static constexpr float kOverscroll = 100.0f;
    static constexpr int64_t kRampMs = 150;
    static constexpr float kDragThreshold = 5.0f;
    static constexpr float kKeyStep = 10.0f;
    static constexpr int64_t kKeyRepeatDelayMs = 300;
    static constexpr int64_t kBarRepeatDelayMs = 299;
    static constexpr float kBarThickness = 20.0f;
    static constexpr float kTouchFriction = 0.05f;
    static constexpr float kFlickFriction = 0.003f;

    // The motion of one axis: position 0 is the start; a maximum below 0 means no upper limit yet.
    struct Motion {
        bool rampActive = false;
        float rampFrom = 0.0f, rampTo = 0.0f;
        int64_t rampElapsed = 0;
        int32_t kind = 0;
        float velocity = 0.0f;
        float direction = 0.0f;
        float position = 0.0f;
        float maximum = -1.0f;
        float maximumSpeed = 5.0f;
        int64_t lastKeyTime = 0;
        bool touching = false, dragging = false;
        float pageSize = 0.0f;
    };

    struct Axis {
        float crossMin = 0.0f, crossMax = 0.0f;
        bool barGrabbed = false;
        Motion motion;
        float viewMin = 0.0f, viewMax = 0.0f;
        float contentMin = 0.0f, contentMax = 0.0f;
        int32_t alignment = kAlignStart;
        bool barVisible = true;
        int32_t barMode = 0;
        SlicedLineView bar;
        // How far the finger has moved along the axis since the touch began.
        float dragMoved = 0.0f;

        float viewLength() const { return viewMax - viewMin; }
        float contentLength() const { return contentMax - contentMin; }
        bool scrolls() const { return motion.kind != 0; }
    };

    ScrollableMenu(const AARectangle& rectangle, GameElement* element, int32_t axes, int32_t alignment);
    ~ScrollableMenu() override = default;

    // Position clamps (p position, m maximum; a negative maximum leaves only the lower bound).
    static float overscrollClamp(float p, float m);
    static float strictClamp(float p, float m);
    // The move as it applies at p: resisted linearly when it pushes further out, to nothing at
    // 100 units out.
    static float rubberMove(float p, float m, float move);

    void setBarImages(uint32_t middleHash, uint32_t startCapHash, uint32_t endCapHash);
    void setBarsVisible(int32_t axes, bool visible);
    void setAlignment(int32_t axes, int32_t mode);
    void setContentMargin(float x, float y) { m_margin = {x, y}; }
    void setTouchScrollEnabled(bool on) { m_touchScroll = on; }
    void setKeyScrollEnabled(bool on) { m_keyScroll = on; }
    void setScrollBarInputEnabled(bool on) { m_barInput = on; }
    bool isKeyScrollEnabled() const { return m_keyScroll; }
    void scrollAxesTo(int32_t axes, float target);
    float getAxisRange(int32_t kind);
    float getAxisContentOffset(int32_t axis, float c, float f);
    float getScrollBarLength(int32_t axes);
    float getScrollBarPosition(int32_t axes);
    float getScrollBarPositionY(int32_t axes);

    // Axis-level steps.
    static void setAxisExtent(Motion& motion, float maximum) { motion.maximum = maximum; }
    static void setAxisKind(Motion& motion, int32_t kind) { motion.kind = kind; }
    static void resetAxis(Motion& motion);
    static void clampAxis(Motion& motion, bool allowOverscroll, float value);
    static void startAxisRamp(Motion& motion, float target);
    static void stepAxisRamp(Motion& motion, int64_t dt);
    static void snapAxis(Motion& motion);
    // The drag step for a move of d list units over dt ms.
    static void dragAxis(Motion& motion, float d, int64_t dt);
    // Inertia with the finger up; whether the axis still moves.
    static bool coastAxis(Motion& motion, int64_t dt);
    // One frame of touch for the axis with the list's rectangle on the screen; the axis's own
    // flags when none are given. Answers touching.
    bool handleDrag(Axis& axis, Graphic* graphic, const AARectangle& screenRect, bool* touching = nullptr,
                    bool* dragging = nullptr);
    // Whether a key acted on the axis.
    bool handleKeys(Axis& axis);

    Axis& horizontal() { return m_axes[0]; }
    Axis& vertical() { return m_axes[1]; }
    const AARectangle& getRectangle() const { return m_rectangle; }
    bool isTouching() const { return m_touching; }
    bool isDragging() const { return m_dragging; }
    Vector2 getContentOrigin() const { return m_contentOrigin; }
    // The thumb as painted (with the overscroll shrink) or as reported (without).
    AARectangle getThumb(const Axis& axis, bool shrink) const;

    void load() override;
    void unload() override;
    void start() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    AARectangle getBoundingBox() override { return m_rectangle; }

protected:
    void updateAxis(Axis& axis, int64_t dt);
    void refreshRanges();
    bool handleBars(Graphic* graphic);
    float paintOffset(const Axis& axis) const;
    void paintBar(Axis& axis, Graphic* graphic);
    // A length along the axis in screen units brought into list units.
    static float toLocal(Graphic* graphic, const Axis& axis, float x, float y);
    Axis* axisFor(int32_t axes);

    bool m_touching = false, m_dragging = false;
    AARectangle m_rectangle;
    bool m_touchScroll = true, m_keyScroll = true, m_barInput = true;
    Vector2 m_contentOrigin;
    Vector2 m_margin;
    Axis m_axes[2];
    int64_t m_frameStep = 0;
};

} // namespace Kesto
