// The profiler window's panels (debug UI).

#include "engine/core/profiler/ProfilerGUI.h"

#include <imgui.h>

namespace Kesto {

void ProfilerGUI::handleShortcuts() {}
void ProfilerGUI::drawMenuBar() {}
void ProfilerGUI::drawTimeline() {}
void ProfilerGUI::drawDialogs() {}
void ProfilerGUI::MarkerStats::display(const char*, uint32_t) {}

} // namespace Kesto
