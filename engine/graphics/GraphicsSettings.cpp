#include "engine/graphics/GraphicsSettings.h"

namespace Kesto {

namespace {
GraphicsSettings& settingsStorage() {
    static GraphicsSettings settings;
    return settings;
}
} // namespace

void configureGraphics(const GraphicsSettings& settings) {
    GraphicsSettings& stored = settingsStorage();
    stored = settings;
    if (stored.frameCount == 0) stored.frameCount = 1;
}

const GraphicsSettings& getGraphicsSettings() { return settingsStorage(); }

} // namespace Kesto
