#pragma once
// The platform text entry field over the window system's text input. The field keeps its own
// UTF-8 text, frame and visibility (the game view draws it); while it is the first responder the
// typed text, backspace and return reach it through the input manager's event handling.

#include "engine/input/RawTextField.h"

#include <memory>
#include <string>

union SDL_Event;

namespace Kesto {

class IOSRawTextField;

// Decides when the field may edit and follows the edition.
class IOSRawTextFieldDelegate {
public:
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditionOngoing() const { return m_editionOngoing; }
    bool isEditable() const { return m_editable; }

    // The field opens only after setEditable (true).
    bool textFieldShouldBeginEditing() const { return m_editable; }
    // Return pressed: the keyboard closes.
    bool textFieldShouldReturn(IOSRawTextField& field);
    void textFieldDidBeginEditing();
    void textFieldDidEndEditing();

private:
    bool m_editionOngoing = false;
    bool m_editable = false;
};

class IOSRawTextField : public RawTextField {
public:
    struct Frame {
        float x, y, width, height; // window points
    };

    IOSRawTextField();
    ~IOSRawTextField() override;

    const uint32_t* getText() override;
    void setText(const uint32_t* text) override;
    void setVisible(bool visible) override;
    void setSecure(bool secure) override;
    void setPosition(float x, float y) override;
    void setSize(float width, float height) override;
    void setEditable(bool editable) override;
    bool isEditing() override { return m_delegate->isEditionOngoing(); }

    // Typed text, backspace and return; false when the field is not editing or the event is
    // none of these.
    bool handleEvent(const SDL_Event& event);
    // Passes an event to the field that is the first responder, if any.
    static void dispatchEvent(const SDL_Event& event);

    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const { return s_firstResponder == this; }

    const Frame& getFrame() const { return m_frame; }
    bool isVisible() const { return m_visible; }
    const std::string& getUtf8Text() const { return m_text; }
    const char* getPlaceholder() const { return "enter text"; }
    IOSRawTextFieldDelegate& getDelegate() { return *m_delegate; }

private:
    void updateFrame();
    // Appends UTF-8 text, cut at a character boundary so that the field never holds more than
    // the buffers take.
    void append(const char* text);

    std::unique_ptr<IOSRawTextFieldDelegate> m_delegate;
    std::string m_text;
    uint32_t m_buffer[kBufferSize] = {};
    Frame m_frame{10.0f, 200.0f, 300.0f, 40.0f};
    bool m_visible = false;

    static IOSRawTextField* s_firstResponder;
};

} // namespace Kesto
