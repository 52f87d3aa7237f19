#pragma once
// The debug UI's frame: input in, draw data out through the engine's own renderer.

namespace Kesto {

class Graphic;

class ImGuiBridge {
public:
    static void init();
    static void newFrame();
    static void render(Graphic* graphic);
    static void shutdown();
    static void onDisplaySizeChanged();
    static bool isInitialised();
};

} // namespace Kesto
