#pragma once
// The graphics settings given once at start-up, before the backend is brought up: the sizes of the
// per-stage binding tables, the number of frames in flight, the preferred device, the validation
// switch and the largest texture size.

#include <cstdint>
#include <string>

namespace Kesto {

struct GraphicsSettings {
    // Twelve slot counts in four groups of three stages (vertex, fragment, compute): constant
    // buffers (0-2), textures (3-5), storage buffers (6-8), storage images (9-11).
    uint8_t slotCounts[12] = {4, 4, 4, 1, 8, 0, 0, 0, 0, 0, 0, 0};
    uint32_t frameCount = 2;     // frames in flight
    std::string name;            // preferred device: a device whose name contains it wins
    uint8_t validation = 0;      // non-zero: request the validation layer
    int32_t maxTextureSize = -1; // below 1: no limit
};

// Copies the record into the global settings (called once, before the first frame).
void configureGraphics(const GraphicsSettings& settings);
const GraphicsSettings& getGraphicsSettings();

} // namespace Kesto
