/*
 * Paints an entity's collision box as a flat rectangle and lets its colour be edited in the debug
 * interface.
 */
#include "game/presentation/FillRectViewCpt.h"

#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "game/world/BoundingBoxComponents.h"

#include <imgui.h>

using namespace Kesto;

int32_t FillRectViewCpt::drawDebug(uint32_t options) {
    (void)options;
    // ImGui widgets need a current context, so without one this reports no edit.
    if (!ImGui::GetCurrentContext()) return 0;
    return ImGui::ColorEdit4("Color", color) ? 1 : 0;
}

void FillRectViewCpt::paint(Graphic* graphic) {
    Entity* entity = getEntity();
    const BoundingBoxCpt* bounds = entity ? entity->getComponent<BoundingBoxCpt>() : nullptr;
    if (!graphic || !bounds) return;
    const AARectangle& box = bounds->box;
    // The push and pop keep this colour from carrying over to whatever is drawn next.
    graphic->pushState();
    graphic->setColor(color[0], color[1], color[2]);
    graphic->drawRect(box.minX, box.minY, box.getWidth(), box.getHeight(), 0.0f);
    graphic->popState();
}
