#include "game/online/ComMgr.h"

#include <imgui.h>

void ComMgr::showDebugWindow() {
    if (!ImGui::GetCurrentContext()) return;
    if (ImGui::Begin("Online transport")) {
        ImGui::Text("host: %s", isHost() ? "yes" : "no");
        ImGui::Text("local slot: %d", static_cast<int>(getLocalSlot()));
        ImGui::Text("host slot: %d", static_cast<int>(getHostSlot()));
    }
    ImGui::End();
}
