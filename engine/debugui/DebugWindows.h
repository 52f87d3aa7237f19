#pragma once
// The game's debug windows beside the profiler: the debug counters with the watched-file filter,
// and the texture visualizer. Drawn inside the debug-UI frame while they are shown.

#include "engine/debugui/TextureVisualizer.h"

#include <memory>

namespace Kesto {

class DebugWindows {
public:
    DebugWindows();
    ~DebugWindows();

    void draw();
    bool countersOpen = true;
    bool texturesOpen = true;
    TextureVisualizer& getTextureVisualizer() { return m_textures; }

private:
    void drawCounters();

    TextureVisualizer m_textures;
    char m_watchFilter[256] = {};
};

} // namespace Kesto
