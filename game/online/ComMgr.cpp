/*
 * Reads the transport's state into a Dear ImGui window without changing it.
 */
#include "game/online/ComMgr.h"

#include <imgui.h>

void ComMgr::showDebugWindow() {
    if (!ImGui::GetCurrentContext()) return;
    if (ImGui::Begin("Online transport")) {
        ImGui::Text("host: %s", isHost() ? "yes" : "no");
        ImGui::Text("local slot: %u", static_cast<unsigned>(getLocalSlot()));
        ImGui::Text("host slot: %u", static_cast<unsigned>(getHostSlot()));
        ImGui::Text("connection state: %d", static_cast<int>(getConnectionState()));
    }
    // Has to follow Begin even when that returned false.
    ImGui::End();
}
