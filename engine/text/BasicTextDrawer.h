#pragma once
// Text drawers over bitmap fonts. BasicTextDrawer lays a text out with one font (kerning, letter
// and line spacing, scaled from the font's design size to the requested pixel size) and draws one
// textured quad per glyph. SmartTextDrawer keeps an ordered list of drawers and, for each text,
// uses the first one that can draw every character of it (the last one when none can).

#include "engine/text/TextDrawer.h"

#include <string>
#include <vector>

namespace Kesto {

class FontResource;

class BasicTextDrawer : public TextDrawer {
public:
    // Takes one use and one load of the font of a ".fnt" path.
    explicit BasicTextDrawer(const char* fontPath);
    ~BasicTextDrawer() override;

    void draw(Graphic& graphic) override;
    void setText(const char* text) override;
    const char* getText() override { return m_text.c_str(); }
    const char* measureLine(const char* text, float& width) override;
    Vector2 measureText(const char* text) override;
    // True when every code point is a control character or has a glyph of its own.
    bool canRender(const char* text) override;
    // The scale follows from the font's design size; a size asked for while the font is still
    // loading is applied once the font has its size.
    void setSize(float pixels) override;
    float getLineHeight() override;
    float getLineAdvance() override;

    // Draws the glyph of c at the pen and moves the pen on by its advance (kerned with next).
    virtual void drawGlyph(Graphic& graphic, int32_t c, int32_t next, float& x, float& y);

    FontResource* getFont() const { return m_font; }
    float getScale();
    // What the glyph of c adds to a line's width: its advance kerned with next (0 at the end of
    // the line) plus the letter spacing, scaled; 0 without a font. A line measures as the sum of
    // these, left to right.
    float getGlyphAdvance(int32_t c, int32_t next);
    // The glyph advance above, for this drawer itself only: a drawer built on it may measure its
    // lines otherwise.
    bool getKernedAdvance(int32_t c, int32_t next, float& advance) override;

    // Written directly by the font factories.
    float offsetX = 0.0f, offsetY = 0.0f;
    float letterSpacing = 0.0f; // added to every advance (font units)
    float lineSpacing = 0.0f;   // added to the font's line height (font units)

protected:
    // Draws one line from text at the pen; returns where the next line starts.
    const char* drawLine(Graphic& graphic, const char* text, float& x, float& y);

private:
    void applyPendingSize();

    std::string m_text;
    FontResource* m_font = nullptr;
    float m_scale = 1.0f;
    float m_pendingSize = 0.0f; // a size waiting for the font to load (0: none)
};

class SmartTextDrawer : public TextDrawer {
public:
    explicit SmartTextDrawer(TextDrawer* first);
    ~SmartTextDrawer() override;

    // Gives the drawer this drawer's flags and colour and takes ownership of it.
    void addDrawer(TextDrawer* drawer);

    void setColor(const float* colour) override;
    void setFlags(uint32_t flags) override;
    void setSize(float pixels) override;
    void setText(const char* text) override;
    void setDisplayText(const char* displayText, const char* sourceText) override;
    const char* getText() override { return m_current->getText(); }
    void draw(Graphic& graphic) override { m_current->draw(graphic); }
    const char* measureLine(const char* text, float& width) override;
    Vector2 measureText(const char* text) override;
    float getLineHeight() override { return m_current->getLineHeight(); }
    float getLineAdvance() override { return m_current->getLineAdvance(); }

    TextDrawer* getCurrent() const { return m_current; }
    const std::vector<TextDrawer*>& getDrawers() const { return m_drawers; }

private:
    // The first drawer that can render the text; null when none can.
    TextDrawer* chooseFor(const char* text) const;

    std::vector<TextDrawer*> m_drawers;
    TextDrawer* m_current = nullptr;
};

} // namespace Kesto
