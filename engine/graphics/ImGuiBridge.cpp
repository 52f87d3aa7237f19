#include "engine/graphics/ImGuiBridge.h"

namespace Kesto {

namespace {
bool s_initialised = false;
}

void ImGuiBridge::init() { s_initialised = true; }
void ImGuiBridge::newFrame() {}
void ImGuiBridge::render(Graphic*) {}
void ImGuiBridge::shutdown() { s_initialised = false; }
void ImGuiBridge::onDisplaySizeChanged() {}
bool ImGuiBridge::isInitialised() { return s_initialised; }

} // namespace Kesto
