#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

namespace {
SDL_Window* s_gameView = nullptr;
}

VKGraphicContext* VKGraphicContext::get() {
    static VKGraphicContext context;
    return &context;
}

void VKGraphicContext::setGameView(SDL_Window* window) { s_gameView = window; }
SDL_Window* VKGraphicContext::getGameView() { return s_gameView; }

void VKGraphicContext::init(SDL_Window*, uint32_t) { m_initialised = true; }

void VKGraphicContext::recreateSwapchainIfNeeded(uint32_t width, uint32_t height) {
    m_requestedWidth = width;
    m_requestedHeight = height;
}

void VKGraphicContext::beginFrame() {}
void VKGraphicContext::endFrame() {}
void VKGraphicContext::shutdown() { m_initialised = false; }
bool VKGraphicContext::saveScreenshot(const char*) { return false; }

} // namespace Kesto
