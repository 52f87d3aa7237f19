#pragma once
// The touch button of the menus: an actor showing an image element and an optional text view,
// that tests the touch against its bounds in the space it is painted in (and inside the graphic's
// scissor rectangle) and turns it into press, release and click events for one listener.
//
// Its look follows its state through state views put around its content by the view manager:
// normal (the default view), intro, pressed (a 0.8 scale when none is set), clicked, focused (a
// pulse unless another is set), the stopping view played while it stops, and disabled. A
// controller navigator drives the same button through its focus and click-pending flags.
//
// Each frame the paint runs the hit test and the execute acts on what the last paint saw. The
// first pressed button of a frame claims the touch (InputMgr::touchConsumed): later buttons
// release and leave it alone.
//
// Ownership: the button holds one use of its element and of its focused view; the other state
// views and the listener are not owned. The content aggregate and the text view are its own.

#include "engine/app/GameElementAggregate.h"
#include "engine/sprites/ElementEffects.h"
#include "engine/ui/Actor.h"
#include "engine/ui/ButtonListener.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {

class PlayerFactory;
class TextView;

class Button : public Actor {
public:
    static constexpr float kPressedScale = 0.8f;
    // The side of the bounds of a button built without an element.
    static constexpr float kDefaultSize = 1000.0f;

    // No element, no text, empty bounds.
    Button();
    // A use of the element; the bounds are its bounding box, or the 1000 x 1000 box centred on
    // the origin without one.
    explicit Button(GameElement* element);
    // As above, with a text view (fitted into the bounds, centred) and the enabled state.
    Button(ButtonListener* listener, GameElement* element, uint32_t fontId, const char* text, bool enabled);
    // The element is a new view of the named drawable (none for a name the repository lacks).
    Button(ButtonListener* listener, uint32_t drawableNameHash, uint32_t fontId, const char* text, bool enabled,
           PlayerFactory* factory);
    // The element is a new view of the drawable at that repository index (none for -1).
    Button(ButtonListener* listener, int32_t drawableIndex, uint32_t fontId, const char* text, bool enabled);
    ~Button() override;

    void load() override;
    void unload() override;
    void start() override;
    // Plays the stopping view when there is one; the button stops once it has played and the
    // element has finished.
    void stop() override;
    void stopNow() override;
    void restart() override;
    // Set from stop until start.
    bool isStopped() override { return m_stopping; }
    bool isFinished() override { return !isActive(); }
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    AARectangle getBoundingBox() override { return m_bounds; }
    void onViewFinished(GameElementWrapper* view) override;

    virtual void onClickFinished();
    virtual void setEnabled(bool enabled);
    virtual bool isPlayingIntro();
    virtual void onClicked();
    virtual void onPressed();
    virtual void onReleased();

    // Text: each setter of the text view, then updateBoundsFromText. Nothing without a text view.
    void setTextKey(const char* key);
    void setText(const char* text);
    void setTextString(const std::string& text);
    void setTextFlags(uint32_t flags);
    void setTextAnchor(float x, float y);
    // With a positive extent the text lies in (w - marginX) x (h - marginY) centred and the
    // bounds become (-w/2, -h/2, w/2, h/2); otherwise in the bounds shrunk by the margins.
    void setTextLayout(int32_t mode, int32_t size, float width, float height, float marginX, float marginY);
    // The text in the rectangle shrunk by the margins, which becomes the bounds.
    void setTextLayoutInRect(int32_t mode, int32_t size, const AARectangle& rect, float marginX, float marginY);
    // While loaded, with a text view: the bounds follow the text box in WrappedAligned (vertically)
    // and AutoBox, grown by the margins.
    void updateBoundsFromText();

    void setBounds(const AARectangle& bounds) { m_bounds = bounds; }
    // Replaces the image element (null: none); the bounds become the new element's box.
    void setDrawable(GameElement* element);
    GameElement* getDrawable() const { return m_element; }
    TextView* getTextView() const { return m_textView.get(); }

    void setListener(ButtonListener* listener) { m_listener = listener; }
    ButtonListener* getListener() const { return m_listener; }
    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    bool isEnabled() const { return m_enabled; }
    bool isPressed() const { return m_pressed; }
    bool isInside() const { return m_inside; }
    bool isTouching() const { return m_touching; }
    void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setAcceptsSlideIn(bool accepts) { m_acceptsSlideIn = accepts; }
    bool getAcceptsSlideIn() const { return m_acceptsSlideIn; }
    void setClickPending(bool pending) { m_clickPending = pending; }
    bool isClickPending() const { return m_clickPending; }
    void setAlpha(float alpha) { m_alpha = alpha; }
    float getAlpha() const { return m_alpha; }
    // Red, green and blue multiply the drawing colour; the fourth is kept but not used.
    void setColor(float r, float g, float b, float a);
    // The origin on the screen at the last paint; (0, 0) while invisible.
    Vector2 getScreenPosition() const { return m_screenPosition; }
    int32_t getIntroState() const { return m_introState; }

    // Takes a use of the new view and gives back the old one's.
    void setFocusedView(GameElementWrapper* view);
    void setIntroView(GameElementWrapper* view) { m_introView = view; }
    void setPressedView(GameElementWrapper* view) { m_pressedView = view; }
    void setClickedView(GameElementWrapper* view) { m_clickedView = view; }
    void setSixthView(GameElementWrapper* view) { m_sixthView = view; }
    void setDisabledView(GameElementWrapper* view) { m_disabledView = view; }
    GameElementWrapper* getFocusedView() const { return m_focusedView; }
    GameElementWrapper* getIntroView() const { return m_introView; }
    // The pressed view, or the fixed scale shown when none is set.
    GameElementWrapper* getPressedView();
    GameElementWrapper* getClickedView() const { return m_clickedView; }
    GameElementWrapper* getSixthView() const { return m_sixthView; }
    GameElementWrapper* getDisabledView() const { return m_disabledView; }

    // The element's state operations; -1 without element.
    void setElementState(int32_t state);
    int32_t getElementState();

private:
    // An optional player restarted on its event; the source's use is held. None is attached here.
    struct EventPlayer {
        Resource* source = nullptr;
        GameElement* player = nullptr;
    };

    void init(GameElement* element, bool takeUse);
    void makeFocusedView();
    void addText(ButtonListener* listener, uint32_t fontId, const char* text, bool enabled);
    void refreshStateView();
    void hitTest(Graphic* graphic);
    void releaseIfPressed();
    bool isStateView(GameElementWrapper* view);
    static void restartPlayer(EventPlayer& event);

    bool m_wasInside = false;
    bool m_inside = false;
    bool m_touching = false;
    bool m_touchingBefore = false;
    bool m_stopping = true;
    EventPlayer m_clickEvent, m_pressEvent, m_releaseEvent;
    FixedColorFX m_colourFX{1.0f, 1.0f, 1.0f, 1.0f};
    ButtonListener* m_listener = nullptr;
    bool m_enabled = true;
    bool m_touchEnabled = true;
    bool m_acceptsSlideIn = true;
    bool m_pressed = false;
    bool m_clickPending = false;
    bool m_focused = false;
    float m_alpha = 1.0f;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GameElementAggregate m_children{true};
    std::unique_ptr<TextView> m_textView;
    GameElement* m_element = nullptr;
    FixedScaleFX m_pressScaleFX{kPressedScale};
    GameElementWrapper* m_introView = nullptr;
    GameElementWrapper* m_pressedView = nullptr;
    GameElementWrapper* m_clickedView = nullptr;
    GameElementWrapper* m_focusedView = nullptr;
    GameElementWrapper* m_sixthView = nullptr;
    GameElementWrapper* m_disabledView = nullptr;
    Vector2 m_screenPosition;
    AARectangle m_bounds;
    bool m_loaded = false;
    int32_t m_introState = 4;
    float m_textMarginX = 0.0f, m_textMarginY = 0.0f;
};

} // namespace Kesto
