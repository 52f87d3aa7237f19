/*
 * Holds the 2D offset of an entity's view, which the definition reads as a list and initComponent
 * converts to a vector for each component it sets up.
 */
#include "game/presentation/ViewOffsetCpt.h"

#include "engine/reflection/JReflect.h"

#include <imgui.h>

using namespace Kesto;

void ViewOffsetCpt::reflect(JReflect& visitor) { visitor.reflectFloat2(&offset.x, "offset"); }

int32_t ViewOffsetCpt::drawDebug(uint32_t options) {
    (void)options;
    if (!ImGui::GetCurrentContext()) return 0;
    return ImGui::DragFloat2("offset", &offset.x, 0.01f, 0.0f, 0.0f, "%.3f") ? 1 : 0;
}

void ViewOffsetCptGD::reflect(ReflectiveFunctor& functor) { reflectField(functor, offset, "offset"); }

Vector2 ViewOffsetCptGD::getOffset() const {
    // Missing entries read as 0 and those after the second are ignored: an empty list gives (0, 0)
    // and a list holding only 2 gives (2, 0).
    return {offset.size() > 0 ? offset[0] : 0.0f, offset.size() > 1 ? offset[1] : 0.0f};
}

void ViewOffsetCptGD::initComponent(ComponentBase* component) const { static_cast<ViewOffsetCpt*>(component)->offset = getOffset(); }
