#pragma once
// The system-font drawer: the text is rasterised by the platform's text engine (platform/
// SystemText.h) at four times its screen size into one premultiplied texture, drawn as one quad
// at the screen size. It is the last fallback of the smart drawers, for characters that no bitmap
// font of the game has; it can render every text.

#include "engine/text/TextDrawer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class Texture;

class IOSTextDrawer : public TextDrawer {
public:
    // The colour the texture is drawn with (the game passes white).
    IOSTextDrawer(float red, float green, float blue, float alpha);
    ~IOSTextDrawer() override;

    void draw(Graphic& graphic) override;
    void stop() override { stopNow(); }
    void setText(const char* text) override;
    // The platform engine shapes and orders the text itself: the source form is drawn.
    void setDisplayText(const char* displayText, const char* sourceText) override;
    const char* getText() override { return m_text.c_str(); }
    // The whole text counts as one line.
    const char* measureLine(const char* text, float& width) override;
    Vector2 measureText(const char* text) override;
    void setSize(float pixels) override { m_size = pixels; }
    float getLineHeight() override { return m_size; }
    float getLineAdvance() override;

    // The platform's size of the text at a point size, and the text drawn into new pixels (white,
    // premultiplied, alpha last; width x height x 4 bytes).
    static Vector2 measureSystemText(const char* text, float pointSize);
    struct Bitmap {
        std::vector<uint8_t> pixels;
        int32_t width = 0, height = 0;
    };
    static Bitmap rasterizeText(const char* text, float pointSize);

    float getSize() const { return m_size; }
    int32_t getFactor() const { return m_factor; }
    int32_t getTextureWidth() const { return m_textureWidth; }
    int32_t getTextureHeight() const { return m_textureHeight; }
    Texture* getTexture() const { return m_texture; }

private:
    float pointSize() const { return float(m_factor) * m_size * 0.75f; }

    float m_size = 10.0f;
    int32_t m_factor = 4;
    int32_t m_textureWidth = 0, m_textureHeight = 0;
    std::string m_text;
    float m_drawColour[4];
    Texture* m_texture = nullptr;
};

} // namespace Kesto
