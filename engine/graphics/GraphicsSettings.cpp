/*
 * Keeps one process-wide settings record; storing a new one raises a frame count of zero to 1
 * first, because the transient pools are then sized from it.
 */
#include "engine/graphics/GraphicsSettings.h"

#include "engine/graphics/TransientBuffers.h"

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
    resizeTransientPools(stored.frameCount);
}

const GraphicsSettings& getGraphicsSettings() { return settingsStorage(); }

} // namespace Kesto
