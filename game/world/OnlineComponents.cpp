/*
 * Shows an entity's online id in the debug interface and looks it up for other code.
 */
#include "game/world/OnlineComponents.h"

#include "engine/ecs/Entity.h"

#include <imgui.h>

int32_t OnlineCpt::drawDebug(uint32_t options) {
    // ImGui::Text needs a current context.
    if ((options & 4u) != 0 && ImGui::GetCurrentContext()) ImGui::Text("OnlineId : %u", onlineId);
    return 0;
}

int32_t getOnlineIdOfEntity(const Kesto::Entity* entity) {
    const OnlineCpt* online = entity ? entity->getComponent<OnlineCpt>() : nullptr;
    return online ? static_cast<int32_t>(online->onlineId) : -1;
}
