/*
 * Turns touches on a drawn area into press, release and click events, and shows a view to match
 * the state. paint places the button and calls hitTest, which records in m_inside and m_touching
 * where the finger is; the next execute reads them and calls onPressed, onReleased or onClicked,
 * which switch the view, restart the event's player and tell the listener. The drawable, wrapped
 * in m_colourFX, and the text view sit in m_children, the background. m_bounds is the touch area
 * and may follow the text. stop can play a closing view first, and execute then completes the
 * stop.
 */
#include "engine/ui/Button.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/InputMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"

namespace Kesto {

namespace {

// The current touch in logical screen units: none while no finger is down and for a position off
// the screen.
bool currentTouch(InputMgr* input, float& x, float& y) {
    int32_t tx = 0, ty = 0;
    if (!input || !input->getTouchPosition(tx, ty)) return false;
    if (tx < 0 || ty < 0) return false;
    // Positions run from 0 to size - 1: at width 480, x = 479 counts and 480 is off. Without a
    // device or a known size the upper edge is not tested.
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        const int32_t w = device->getLogicalWidth(), h = device->getLogicalHeight();
        if (w > 0 && h > 0 && (tx >= w || ty >= h)) return false;
    }
    x = static_cast<float>(tx);
    y = static_cast<float>(ty);
    return true;
}

} // namespace

// ---- construction ------------------------------------------------------------------------

Button::Button() {
    // The content is the background whether or not it has children yet.
    setBackgroundElement(&m_children);
    makeFocusedView();
}

Button::Button(GameElement* element) { init(element, true); }

Button::Button(ButtonListener* listener, GameElement* element, uint32_t fontId, const char* text, bool enabled) {
    init(element, true);
    addText(listener, fontId, text, enabled);
}

Button::Button(ButtonListener* listener, uint32_t drawableNameHash, uint32_t fontId, const char* text, bool enabled,
               PlayerFactory* factory) {
    // The view comes with one use, which the button keeps.
    init(createViewOfDrawableHash(drawableNameHash, factory), false);
    addText(listener, fontId, text, enabled);
}

Button::Button(ButtonListener* listener, int32_t drawableIndex, uint32_t fontId, const char* text, bool enabled) {
    init(createViewOfDrawableIndex(drawableIndex, nullptr), false);
    addText(listener, fontId, text, enabled);
}

// takeUse is false when the element arrives with a use the button is to keep; either way the
// destructor gives one back.
void Button::init(GameElement* element, bool takeUse) {
    setBackgroundElement(&m_children);
    m_element = element;
    if (takeUse) Resource::memUse(element);
    if (element) {
        m_bounds = element->getBoundingBox();
        m_colourFX.setElementForwarded(element);
        m_children.add(&m_colourFX);
    } else {
        const float half = kDefaultSize * 0.5f;
        m_bounds = AARectangle(-half, -half, half, half);
    }
    makeFocusedView();
}

void Button::makeFocusedView() {
    auto* pulse = new PulseFX();
    Resource::memUseOrDefault(pulse);
    m_focusedView = pulse;
}

void Button::addText(ButtonListener* listener, uint32_t fontId, const char* text, bool enabled) {
    m_listener = listener;
    // Needs the bounds that init has set, as they become the text's box.
    m_textView = std::make_unique<TextView>(fontId, text, AlignCentreX | AlignMiddleY, FitBox, -1, m_bounds);
    m_children.add(m_textView.get());
    setEnabled(enabled);
}

Button::~Button() {
    // The base class outlives m_children, so it must let go of the pointer first.
    setBackgroundElement(nullptr);
    // The children go before the text view they point to.
    m_children.clear();
    m_colourFX.setElementForwarded(nullptr);
    Resource::memUnuse(m_focusedView);
    Resource::memUnuse(m_element);
    for (EventPlayer* event : {&m_clickEvent, &m_pressEvent, &m_releaseEvent}) {
        delete event->player;
        Resource::memUnuse(event->source);
    }
}

// ---- life cycle --------------------------------------------------------------------------

void Button::load() {
    Actor::load();
    if (m_textView) m_textView->load();
    m_children.load();
    Resource::memLoad(m_element);
    // Set before the bounds are worked out, since updateBoundsFromText does nothing while this is
    // false.
    m_loaded = true;
    updateBoundsFromText();
    for (GameElementWrapper* view : {m_pressedView, m_focusedView, m_introView, m_sixthView, m_clickedView})
        Resource::memLoad(view);
    for (EventPlayer* event : {&m_clickEvent, &m_pressEvent, &m_releaseEvent})
        if (event->player) event->player->load();
}

void Button::unload() {
    for (GameElementWrapper* view : {m_pressedView, m_focusedView, m_introView, m_sixthView, m_clickedView})
        Resource::memUnload(view);
    Resource::memUnload(m_element);
    if (m_textView) m_textView->unload();
    m_children.unload();
    Actor::unload();
    m_loaded = false;
    for (EventPlayer* event : {&m_clickEvent, &m_pressEvent, &m_releaseEvent})
        if (event->player) event->player->unload();
}

void Button::start() {
    Actor::start();
    if (m_element) m_element->start();
    m_touching = m_touchingBefore = m_pressed = false;
    if (m_introView) setCurrentView(m_introView);
    else if (m_focused && m_focusedView) setCurrentView(m_focusedView);
    else setCurrentView(getDefaultView());
    // 0 makes execute hold back touches until the intro view is no longer the current one.
    m_introState = 0;
    m_stopping = false;
    m_inside = false;
}

void Button::stop() {
    // A second call would otherwise begin the closing view again; start clears the flag.
    if (m_stopping) return;
    m_stopping = true;
    setCurrentView(m_sixthView ? m_sixthView : getDefaultView());
    m_introState = 4;
    // With m_sixthView on show the actions and the drawable keep running; execute stops them once
    // that view has gone.
    if (m_sixthView) return;
    Actor::stop();
    if (m_element) m_element->stop();
}

void Button::stopNow() {
    m_introState = 4;
    ViewMgr::stopNow();
    if (m_element) m_element->stopNow();
    setActive(false);
    setVisible(false);
    m_stopping = true;
}

void Button::restart() {
    m_pressed = m_focused = m_inside = m_touching = m_touchingBefore = false;
    setCurrentView(getDefaultView());
}

// ---- state views -------------------------------------------------------------------------

GameElementWrapper* Button::getPressedView() { return m_pressedView ? m_pressedView : &m_pressScaleFX; }

// The default and the disabled view do not count, so refreshStateView may replace them with the
// focused view.
bool Button::isStateView(GameElementWrapper* view) {
    if (!view) return false;
    return view == m_introView || view == m_focusedView || view == m_sixthView || view == getPressedView() ||
           view == m_clickedView;
}

// Runs at the head of execute. Focus wins over the default, the disabled or no view; after that a
// disabled view is left once the button is enabled, and a missing view is filled in.
void Button::refreshStateView() {
    GameElementWrapper* current = getCurrentView();
    if (m_focused && m_focusedView && !isStateView(current) && !isStopped()) {
        setCurrentView(m_focusedView);
        return;
    }
    GameElementWrapper* normal = getDefaultView();
    if (m_enabled) {
        if (m_disabledView && current == m_disabledView) {
            setCurrentView(normal);
        } else if (!current && normal) {
            setCurrentView(normal);
        }
    } else if (!current) {
        if (m_disabledView) setCurrentView(m_disabledView);
        else if (normal) setCurrentView(normal);
    }
}

void Button::onViewFinished(GameElementWrapper* view) {
    // The null test matters: without a clicked view, null would equal null and end a click that
    // never ran.
    if (view && view == m_clickedView) onClickFinished();
}

bool Button::isPlayingIntro() { return m_introView && getCurrentView() == m_introView; }

void Button::setFocusedView(GameElementWrapper* view) {
    Resource::memUse(view);
    Resource::memUnuse(m_focusedView);
    m_focusedView = view;
}

void Button::setElementState(int32_t state) {
    if (m_element) m_element->setState(state);
}

int32_t Button::getElementState() { return m_element ? m_element->getState() : -1; }

void Button::setColor(float r, float g, float b, float a) {
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    m_colour[3] = a;
}

// ---- events ------------------------------------------------------------------------------

void Button::restartPlayer(EventPlayer& event) {
    if (!event.player) return;
    // Stopped first, so an event repeated while its player still runs plays from the beginning.
    event.player->stop();
    event.player->start();
}

void Button::onPressed() {
    m_pressed = true;
    restartPlayer(m_pressEvent);
    setCurrentView(getPressedView());
    if (m_listener) m_listener->buttonPressed(this);
}

void Button::onReleased() {
    m_pressed = false;
    restartPlayer(m_releaseEvent);
    setCurrentView(m_focused && m_focusedView ? m_focusedView : getDefaultView());
    if (m_listener) m_listener->buttonReleased(this);
}

void Button::onClicked() {
    if (m_listener) m_listener->buttonClicked(this);
    setCurrentView(m_clickedView ? m_clickedView : getDefaultView());
    restartPlayer(m_clickEvent);
    // With a clicked view the end is reported later, by onViewFinished.
    if (!m_clickedView) onClickFinished();
}

void Button::onClickFinished() {
    if (m_listener) m_listener->buttonClickFinished(this);
    m_clickPending = false;
}

void Button::releaseIfPressed() {
    if (m_pressed) onReleased();
}

void Button::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (enabled) {
        // A different view on show stays, so enabling does not cut off an intro or a press.
        if (!m_disabledView || getCurrentView() != m_disabledView) return;
        if (m_focused && m_focusedView && isActive()) setCurrentView(m_focusedView);
        else setCurrentView(getDefaultView());
        return;
    }
    // A button disabled while pressed gets its release from a later execute, not from here.
    m_clickPending = false;
    setCurrentView(m_disabledView ? m_disabledView : getDefaultView());
}

void Button::setFocused(bool focused) {
    m_focused = focused;
    if (focused) {
        if (m_listener) m_listener->buttonFocused(this);
        setCurrentView(m_focusedView);
    } else {
        if (m_listener) m_listener->buttonUnfocused(this);
        if (m_focusedView && getCurrentView() == m_focusedView) m_focusedView->stop();
    }
    ViewMgr::update(0);
}

// ---- frame -------------------------------------------------------------------------------

int32_t Button::execute(int64_t dt) {
    if (!isActive()) return -1;
    // Before Actor::execute, so the view put right here is the one that runs in this step.
    refreshStateView();
    Actor::execute(dt);

    if (m_stopping) {
        GameElementWrapper* current = getCurrentView();
        // The closing view has gone or never was there. The drawable is told to stop on each step
        // until it reports it has finished; 0 is returned in that step alone.
        if (!current || current == getDefaultView()) {
            Actor::stop();
            if (m_element) {
                m_element->stop();
                if (m_element->isFinished()) {
                    stopNow();
                    return 0;
                }
            }
            return -1;
        }
    }
    if (m_introState == 0) {
        if (m_introView && getCurrentView() == m_introView) return -1;
        m_introState = 1;
    }
    InputMgr* input = InputMgr::getSingleton();
    if (!input) {
        releaseIfPressed();
        return -1;
    }

    GameElementWrapper* current = getCurrentView();
    const bool clickedShown = m_clickedView && current == m_clickedView;
    // The first branch that matches wins, from the strongest reason to let go down to the plain
    // touch. touchConsumed set by a button that ran earlier makes this one release; it must be
    // cleared before the next round, or a pressed button would let go because of its own flag.
    if ((clickedShown && m_clickedView->isFinished()) || input->touchConsumed) {
        releaseIfPressed();
    } else if (m_clickPending) {
        // The navigator's click runs until it has finished.
    } else if (!m_enabled || !m_touchEnabled || m_stopping) {
        releaseIfPressed();
    } else if (clickedShown) {
        // Touches wait for the clicked view.
    } else if (m_inside && !input->isTouching() && input->wasTouching()) {
        // The finger has just lifted, and m_inside still tells where it was at the last paint.
        // m_pressed stays set, so without a clicked view the listener hears pressed, clicked,
        // click finished, and then released on a later execute.
        onClicked();
    } else if (m_touching) {
        if (!m_pressed) onPressed();
    } else {
        releaseIfPressed();
    }
    if (m_pressed) input->touchConsumed = true;
    m_touchingBefore = m_touching;
    return -1;
}

// Must run with the button's transform on the graphic, because m_bounds is in the button's own
// space.
void Button::hitTest(Graphic* graphic) {
    m_wasInside = m_inside;
    const bool touchingBefore = m_touching;
    m_inside = m_touching = false;
    InputMgr* input = InputMgr::getSingleton();
    if (m_touchEnabled) {
        float x = 0.0f, y = 0.0f;
        if (currentTouch(input, x, y)) {
            m_inside = graphic->hitTest(x, y, m_bounds.minX, m_bounds.minY, m_bounds.maxX, m_bounds.maxY);
            int32_t sx = 0, sy = 0, sw = 0, sh = 0;
            graphic->getScissor(&sx, &sy, &sw, &sh);
            // Four zeros mean no clipping. Otherwise the touch must also lie in the visible part:
            // a scissor of 10, 20, 100, 50 covers x 10 to 110 and y 20 to 70.
            if (m_inside && (sx != 0 || sy != 0 || sw != 0 || sh != 0)) {
                const Vector2 p = touchToScissorSpace(graphic, {x, y});
                m_inside = AARectangle(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sx + sw),
                                       static_cast<float>(sy + sh))
                               .contains(p.x, p.y);
            }
        }
    }
    if (m_enabled && m_touchEnabled && input) {
        const bool down = input->isTouching();
        if (isActive() && !m_stopping && m_inside && down) m_touching = true;
        // Without slide-in a touch must begin on the button. A finger that lands outside and moves
        // in has touchingBefore false and wasTouching true, so it is dropped; one that slides off
        // loses touchingBefore and does not count again on return until it is lifted.
        if (!m_acceptsSlideIn && !touchingBefore && !(down && !input->wasTouching())) m_touching = false;
    }
}

void Button::paint(Graphic* graphic) {
    if (!isVisible()) {
        m_screenPosition = Vector2();
        return;
    }
    graphic->pushState();
    graphic->multiplyAlpha(m_alpha);
    graphic->multiplyColor(m_colour[0], m_colour[1], m_colour[2]);
    applyTransform(graphic);
    const Vector4 origin = projectPointToScreen(graphic, {0.0f, 0.0f, 0.0f}, false);
    m_screenPosition = Vector2(origin.x, origin.y);
    hitTest(graphic);
    // Not Actor::paint, which would apply the transform a second time.
    ViewMgr::paint(graphic);
    graphic->popState();
}

// ---- text and content --------------------------------------------------------------------

void Button::setTextKey(const char* key) {
    if (!m_textView) return;
    m_textView->setTextKey(key);
    updateBoundsFromText();
}

void Button::setText(const char* text) {
    if (!m_textView) return;
    m_textView->setText(text);
    updateBoundsFromText();
}

void Button::setTextString(const std::string& text) {
    if (!m_textView) return;
    m_textView->setTextString(text);
    updateBoundsFromText();
}

void Button::setTextFlags(uint32_t flags) {
    if (!m_textView) return;
    m_textView->setFlags(flags);
    updateBoundsFromText();
}

void Button::setTextAnchor(float x, float y) {
    if (m_textView) m_textView->setAnchor(x, y);
}

void Button::setTextLayout(int32_t mode, int32_t size, float width, float height, float marginX, float marginY) {
    if (!m_textView) return;
    m_textMarginX = marginX;
    m_textMarginY = marginY;
    // A width of 200 with marginX 10 gives bounds from -100 to 100 and a text box 190 wide.
    // Without a positive size the bounds stay and the box is cut out of them.
    if (width > 0.0f && height > 0.0f) {
        m_textView->setLayoutCentered(mode, size, Vector2(width - marginX, height - marginY));
        m_bounds = AARectangle(-width * 0.5f, -height * 0.5f, width * 0.5f, height * 0.5f);
    } else {
        m_textView->setLayout(mode, size,
                              AARectangle(m_bounds.minX + marginX, m_bounds.minY + marginY, m_bounds.maxX - marginX,
                                          m_bounds.maxY - marginY));
    }
    updateBoundsFromText();
}

void Button::setTextLayoutInRect(int32_t mode, int32_t size, const AARectangle& rect, float marginX, float marginY) {
    if (!m_textView) return;
    m_textMarginX = marginX;
    m_textMarginY = marginY;
    const AARectangle box(rect.minX + marginX, rect.minY + marginY, rect.maxX - marginX, rect.maxY - marginY);
    m_textView->setLayout(mode, size, box);
    // The bounds take the reduced box too: a rect from 0 to 100 with margin 10 leaves 10 to 90.
    m_bounds = box;
    updateBoundsFromText();
}

void Button::updateBoundsFromText() {
    // Text is not measured until the button is loaded; load then calls this itself.
    if (!m_textView || !m_loaded) return;
    const AARectangle box = m_textView->getBoundingBox();
    // Wrapped text sets the height alone and the width stays as laid out: a box from -12 to 12
    // with margin 4 gives -16 to 16. AutoBox below follows the text on all four sides, and other
    // modes leave the bounds alone.
    if (m_textView->getLayoutMode() == WrappedAligned) {
        m_bounds.minY = box.minY - m_textMarginY;
        m_bounds.maxY = box.maxY + m_textMarginY;
    } else if (m_textView->getLayoutMode() == AutoBox) {
        m_bounds = AARectangle(box.minX - m_textMarginX, box.minY - m_textMarginY, box.maxX + m_textMarginX,
                               box.maxY + m_textMarginY);
    }
}

void Button::setDrawable(GameElement* element) {
    // The wrapper lets go first, so it never forwards to an element that has been unloaded or
    // released.
    m_colourFX.setElementForwarded(nullptr);
    if (m_loaded) Resource::memUnload(m_element);
    m_children.remove(&m_colourFX);
    // The new use first: the same element given again is never released on the way.
    Resource::memUse(element);
    Resource::memUnuse(m_element);
    m_element = element;
    if (!element) return;
    m_colourFX.setElementForwarded(element);
    // At the front, so the text keeps its place after the drawable, as in the constructors.
    m_children.insertFront(&m_colourFX);
    if (m_loaded) Resource::memLoad(element);
    m_bounds = element->getBoundingBox();
    if (!m_stopping) element->start();
}

} // namespace Kesto
