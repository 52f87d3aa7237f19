#pragma once
// The interface through which every text is measured and drawn: a drawer holds one text and draws
// it with a font at a pixel size, a colour and alignment flags. The bitmap-font, smart and
// system-font drawers implement it; whoever receives a drawer owns it and deletes it through the
// virtual destructor. Texts are zero-terminated UTF-8; sizes are floats in screen pixels.

#include "engine/core/math/Vector2.h"

#include <cstdint>

namespace Kesto {

class Graphic;

class TextDrawer {
public:
    // Alignment flags: where the drawn block sits relative to the drawing origin (none: its
    // top-left corner at the origin).
    enum : uint32_t {
        AlignRight = 1,   // block ends at the origin
        AlignBottom = 2,  // block's lower edge on the origin (y grows downwards)
        AlignCentreX = 4, // block centred horizontally on the origin
        AlignMiddleY = 8, // block centred vertically on the origin
    };

    TextDrawer() = default;
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;

    // Copies four floats: red, green, blue, alpha.
    virtual void setColor(const float* colour) {
        for (int i = 0; i < 4; ++i) m_colour[i] = colour[i];
    }
    virtual void setFlags(uint32_t flags) { m_flags = flags; }
    virtual int32_t execute() { return -1; }
    // Draws the current text at the graphic's current origin.
    virtual void draw(Graphic& graphic) = 0;
    virtual void start() {}
    virtual void stop() {}
    virtual void stopNow() {}
    virtual ~TextDrawer() = default;
    // Sets the text to draw; null clears it.
    virtual void setText(const char* text) = 0;
    // A text in two forms: shaped and reordered for display, and as written. The default draws
    // the display form.
    virtual void setDisplayText(const char* displayText, const char* sourceText) {
        (void)sourceText;
        setText(displayText);
    }
    virtual const char* getText() = 0;
    // Width and height of the current text.
    virtual Vector2 measureCurrentText() {
        const char* text = getText();
        return measureText(text ? text : "");
    }
    virtual float getTextHeight(const char* text) { return measureText(text).y; }
    virtual float getTextWidth(const char* text) { return measureText(text).x; }
    // Width of the first line of text into width; returns where the next line starts.
    virtual const char* measureLine(const char* text, float& width) = 0;
    // Size of the whole text as drawn (x width, y height).
    virtual Vector2 measureText(const char* text) = 0;
    // Whether the drawer can draw every character of the text.
    virtual bool canRender(const char* text) {
        (void)text;
        return true;
    }
    virtual void setSize(float pixels) = 0;
    virtual float getLineHeight() = 0;
    // Distance between the origins of two lines.
    virtual float getLineAdvance() = 0;
    // A drawer whose line width is the left-to-right sum of its glyphs' kerned advances gives the
    // advance of c followed by next (0 at the end of the line) and answers true, so that wrapping
    // can keep a running width; any other answers false and its lines are measured whole.
    virtual bool getKernedAdvance(int32_t c, int32_t next, float& advance) {
        (void)c;
        (void)next;
        advance = 0.0f;
        return false;
    }

    const float* getColor() const { return m_colour; }
    uint32_t getFlags() const { return m_flags; }

protected:
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_flags = 0;
};

} // namespace Kesto
