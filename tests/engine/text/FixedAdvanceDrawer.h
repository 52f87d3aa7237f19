/*
 * Measures text without a font, so that layout results can be worked out by hand. measureLine
 * walks one line and returns where the next begins; measureText repeats it, keeping the widest
 * line and counting lines. Both work on the pointer passed in, not on the stored text.
 */
#pragma once
// A text drawer for layout tests: every character is 10 px wide, every line 20 px high.

#include "engine/core/strings/TextHelpers.h"
#include "engine/text/TextDrawer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Kesto {

class FixedAdvanceDrawer : public TextDrawer {
public:
    static constexpr float kAdvance = 10.0f;
    static constexpr float kLineHeight = 20.0f;

    void draw(Graphic&) override {}
    void setText(const char* text) override { m_text = text ? text : ""; }
    const char* getText() override { return m_text.c_str(); }
    const char* measureLine(const char* text, float& width) override {
        size_t i = 0;
        const size_t length = std::strlen(text);
        float w = 0.0f;
        while (i < length) {
            // The decoder moves i past the character, so after a line feed the returned pointer is
            // already on the next line.
            const uint32_t c = utf8DecodeAt(text, i, length);
            if (c == '\n') break;
            w += kAdvance;
        }
        width = w;
        return text + i;
    }
    Vector2 measureText(const char* text) override {
        float widest = 0.0f;
        float lines = 0.0f;
        // Empty text still counts as one line, 0 by 20, while "ab\n" gives 20 by 20: a closing
        // line feed adds no line.
        do {
            float width = 0.0f;
            text = measureLine(text, width);
            widest = std::max(widest, width);
            lines += 1.0f;
        } while (*text != 0);
        return {widest, lines * kLineHeight};
    }
    void setSize(float) override {}
    float getLineHeight() override { return kLineHeight; }
    float getLineAdvance() override { return kLineHeight; }

private:
    std::string m_text;
};

} // namespace Kesto
