#pragma once
// The Vulkan backend's device and frame context. Until the backend is brought up it only records
// the requested surface size and the game view, so the frame loop runs without drawing.

#include <cstdint>

struct SDL_Window;

namespace Kesto {

class VKGraphicContext {
public:
    static VKGraphicContext* get();

    // The window the frames are presented to; null runs headless (an offscreen image).
    static void setGameView(SDL_Window* window);
    static SDL_Window* getGameView();

    void init(SDL_Window* view, uint32_t flags);
    void recreateSwapchainIfNeeded(uint32_t width, uint32_t height);
    void beginFrame();
    void endFrame();
    void shutdown();

    // True once frames really reach a window (then presentation paces the frame loop).
    bool presentsToWindow() const { return false; }
    // Writes the last presented frame as a PNG; false when there is none.
    bool saveScreenshot(const char* path);

    uint32_t requestedWidth() const { return m_requestedWidth; }
    uint32_t requestedHeight() const { return m_requestedHeight; }

private:
    uint32_t m_requestedWidth = 0;
    uint32_t m_requestedHeight = 0;
    bool m_initialised = false;
};

} // namespace Kesto
