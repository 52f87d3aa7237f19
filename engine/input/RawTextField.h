#pragma once
// An on-screen text entry box placed in logical coordinates over the game view. The input
// manager makes one on request (InputMgr::createTextField); the caller owns it.

#include "engine/core/strings/TextHelpers.h" // the UTF-8 decoder and utf8CutLength

#include <cstddef>
#include <cstdint>

namespace Kesto {

class RawTextField {
public:
    // The text buffers hold this many code points or bytes, the terminating 0 included.
    static constexpr size_t kBufferSize = 1000;

    explicit RawTextField(bool secure) : m_secure(secure) {}
    virtual ~RawTextField() = default;
    RawTextField(const RawTextField&) = delete;
    RawTextField& operator=(const RawTextField&) = delete;

    // The field's text as 0-terminated code points (valid until the next call).
    virtual const uint32_t* getText() = 0;
    // Replaces the field's text with the 0-terminated code points.
    virtual void setText(const uint32_t* text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setSecure(bool secure) { m_secure = secure; }
    virtual void setPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    virtual void setSize(float width, float height) {
        m_width = width;
        m_height = height;
    }
    virtual void setEditable(bool editable) { (void)editable; }
    virtual bool isEditing() { return false; }

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    bool isSecure() const { return m_secure; }

protected:
    float m_x = 10.0f;
    float m_y = 10.0f;
    float m_width = 200.0f;
    float m_height = 50.0f;
    bool m_secure = false;
};

// Decodes UTF-8 into at most capacity - 1 code points and a terminating 0; a text that does not
// fit is cut before the first character that does not. Malformed bytes are skipped. Answers the
// number of code points written (the terminator not counted).
size_t utf8DecodeBounded(const char* text, size_t length, uint32_t* out, size_t capacity);
// Encodes 0-terminated code points as UTF-8 into at most capacity - 1 bytes and a terminating 0,
// never splitting a character; code points of 0x110000 and above are skipped. Answers the number
// of bytes written (the terminator not counted).
size_t utf8EncodeBounded(const uint32_t* codePoints, char* out, size_t capacity);

} // namespace Kesto
