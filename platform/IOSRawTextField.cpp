/*
 * Keeps the text, frame and editing state of a text field, and lets one field at a time take
 * keyboard input through the shared s_firstResponder pointer. setEditable(true) gives the delegate
 * its permission and then asks for first responder status, which turns SDL text input on and marks
 * the edition as ongoing. From then on dispatchEvent hands events to that field, whose handleEvent
 * edits the UTF-8 text. Return, hiding the field or another field taking over ends the edition
 * through resignFirstResponder.
 */
#include "platform/IOSRawTextField.h"

#include "engine/core/log/Log.h"
#include "platform/TouchState.h"

#include <SDL.h>

#include <cstring>

namespace Kesto {

IOSRawTextField* IOSRawTextField::s_firstResponder = nullptr;

namespace {

void setTextInput(bool on) {
    // SDL text input belongs to the video subsystem, so a field destroyed after video has shut
    // down makes no SDL call.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

} // namespace

bool IOSRawTextFieldDelegate::textFieldShouldReturn(IOSRawTextField& field) {
    field.resignFirstResponder();
    return true;
}

void IOSRawTextFieldDelegate::textFieldDidBeginEditing() {
    logMessage("Start\n");
    m_editionOngoing = true;
}

void IOSRawTextFieldDelegate::textFieldDidEndEditing() {
    logMessage("End\n");
    m_editionOngoing = false;
    // The permission ends with the edition: a new one needs another setEditable(true).
    m_editable = false;
}

IOSRawTextField::IOSRawTextField() : RawTextField(false), m_delegate(std::make_unique<IOSRawTextFieldDelegate>()) {}

IOSRawTextField::~IOSRawTextField() {
    if (s_firstResponder == this) {
        s_firstResponder = nullptr;
        setTextInput(false);
    }
}

const uint32_t* IOSRawTextField::getText() {
    utf8DecodeBounded(m_text.data(), m_text.size(), m_buffer, kBufferSize);
    // The result points into the field's own buffer, and the next getText overwrites it.
    return m_buffer;
}

void IOSRawTextField::setText(const uint32_t* text) {
    char bytes[kBufferSize];
    const size_t length = utf8EncodeBounded(text, bytes, kBufferSize);
    m_text.assign(bytes, length);
}

void IOSRawTextField::setVisible(bool visible) {
    // A field taken off the view stops editing.
    if (!visible && m_visible) resignFirstResponder();
    m_visible = visible;
}

void IOSRawTextField::setSecure(bool secure) { m_secure = secure; }

void IOSRawTextField::setPosition(float x, float y) {
    if (x == m_x && y == m_y) return;
    m_x = x;
    m_y = y;
    updateFrame();
}

void IOSRawTextField::setSize(float width, float height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    updateFrame();
}

void IOSRawTextField::setEditable(bool editable) {
    m_delegate->setEditable(editable);
    if (editable) becomeFirstResponder();
}

void IOSRawTextField::updateFrame() {
    float sx = 1.0f, sy = 1.0f;
    pointsPerLogicalUnit(sx, sy);
    float x = m_x * sx, y = m_y * sy;
    // A negative extent grows the other way: the origin moves by it and the extent turns positive.
    if (m_width < 0.0f) {
        m_width = -m_width;
        x -= m_width * sx;
    }
    if (m_height < 0.0f) {
        m_height = -m_height;
        y -= m_height * sy;
    }
    m_frame = Frame{x, y, m_width * sx, m_height * sy};
}

bool IOSRawTextField::becomeFirstResponder() {
    if (s_firstResponder == this) return true;
    // Asked before the current holder resigns, so a refused field leaves the other one editing.
    if (!m_delegate->textFieldShouldBeginEditing()) return false;
    // Must come before the pointer changes, as resignFirstResponder ignores a field that is not
    // the holder. It also turns text input off, so turning it on has to follow.
    if (s_firstResponder) s_firstResponder->resignFirstResponder();
    s_firstResponder = this;
    setTextInput(true);
    m_delegate->textFieldDidBeginEditing();
    return true;
}

void IOSRawTextField::resignFirstResponder() {
    if (s_firstResponder != this) return;
    s_firstResponder = nullptr;
    setTextInput(false);
    m_delegate->textFieldDidEndEditing();
}

void IOSRawTextField::append(const char* text) {
    // Relies on m_text holding at most kBufferSize - 1 bytes; with more, the unsigned subtraction
    // would wrap to a huge room.
    const size_t room = kBufferSize - 1 - m_text.size();
    const size_t length = std::strlen(text);
    m_text.append(text, utf8CutLength(text, length, room));
}

bool IOSRawTextField::handleEvent(const SDL_Event& event) {
    if (!isFirstResponder()) return false;
    if (event.type == SDL_TEXTINPUT) {
        append(event.text.text);
        return true;
    }
    if (event.type != SDL_KEYDOWN) return false;
    switch (event.key.keysym.scancode) {
    case SDL_SCANCODE_BACKSPACE: {
        // Remove the last character with its continuation bytes.
        size_t end = m_text.size();
        while (end > 0 && (static_cast<unsigned char>(m_text[end - 1]) & 0xc0) == 0x80) --end;
        // For "a" followed by a two-byte character, end goes from 3 to 2 past the continuation
        // byte, and resizing to 1 drops the lead byte too. An empty text stays empty.
        m_text.resize(end > 0 ? end - 1 : 0);
        return true;
    }
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        m_delegate->textFieldShouldReturn(*this);
        return true;
    default:
        return false;
    }
}

void IOSRawTextField::dispatchEvent(const SDL_Event& event) {
    if (s_firstResponder) s_firstResponder->handleEvent(event);
}

} // namespace Kesto
