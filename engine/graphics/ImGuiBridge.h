#pragma once
// The debug UI's frame: Dear ImGui's context with engine allocators, display size, time and input
// fed from the engine's managers every frame, the font atlas texture, and the draw data rendered
// through the engine's own drawing interface with per-frame transient buffers.

#include <cstdint>
#include <string>
#include <vector>

struct ImFont;
struct ImVec2;
struct ImVec4;

namespace Kesto {

class Graphic;
class ShaderProgram;
class Texture;

// What the debug UI gets as a texture id: the texture (stage 1, slot 0), a second texture (slot
// 1), the program it is drawn with (null: the default) and named 32-bit parameters for it.
struct ImGuiTextureBinding {
    struct Parameter {
        std::string name;
        uint32_t value = 0; // a float or an integer, copied as 4 bytes
    };
    Texture* texture = nullptr;
    Texture* secondTexture = nullptr;
    ShaderProgram* program = nullptr;
    std::vector<Parameter> parameters;

    void setFloat(const char* name, float value);
};

class ImGuiBridge {
public:
    static void init();
    // Builds the font atlas texture again (after fonts were added); linear or nearest filtering.
    static Texture* createFontAtlas(bool linearFiltering);
    static void newFrame();
    static void render(Graphic* graphic);
    static void shutdown();
    static void onDisplaySizeChanged();
    static bool isInitialised();
    static ImFont* getSmallFont();
    static Texture* getFontAtlasTexture();
    static uint32_t getFontAtlasFlags();

    // The pieces of a frame, on their own for the tools and tests.
    // Seconds between two time markers (microseconds), at least one microsecond.
    static float timeStep(int64_t previousMarker, int64_t nowMarker);
    // A wheel value limited to -1 .. 1.
    static float limitWheel(float value);
    // Stick navigation inputs (up, down, left, right) from the left stick's x and y, each at most 1
    // and raised only above the value already in `inputs`.
    static void stickInputs(float x, float y, float inputs[4]);
    // The scissor of a clip rectangle (left, top, right, bottom) in pixels; false when it has no area.
    static bool clipToScissor(const ImVec4& clip, const ImVec2& displayPosition, const ImVec2& framebufferScale,
                              int32_t scissor[4]);
    // Scales every window's position (relative to the main viewport) and size by factor.
    static void scaleWindows(float factor);
};

// A question-mark glyph in the disabled colour; hovering it shows the text wrapped.
void helpMarker(const char* text);
// Formats into a 1024-byte buffer, cutting what does not fit; the length written.
int32_t imguiFormat(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Kesto
