/*
 * Names the draw groups, maps level layers to them, and carries an entity's layer and depth bias
 * from its definition into the component. The debug panel either edits the bias or shows the
 * current values, depending on its option bits.
 */
#include "game/presentation/ViewLayerCpt.h"

#include "engine/reflection/JReflect.h"

#include <imgui.h>

#include <algorithm>

using namespace Kesto;

const char* viewLayerTypeName(int32_t layerType) {
    switch (layerType) {
    case DECO_FG: return "DECO_FG";
    case GPE: return "GPE";
    case DECO_BG: return "DECO_BG";
    default: return nullptr;
    }
}

bool isDecorationLevelLayer(int32_t levelLayer) { return levelLayer == 0 || levelLayer == 2; }

// An unexpected number such as 7 or -1 falls back to the gameplay layer.
int32_t levelLayerToIndex(int32_t levelLayer) { return isDecorationLevelLayer(levelLayer) ? levelLayer : 1; }

void ViewLayerCpt::reflect(JReflect& visitor) {
    visitor.reflect(&layerType, "layerType");
    visitor.reflect(&delta, "delta");
}

float ViewLayerCpt::clampDelta(float value) {
    // NaN is the one value unequal to itself. It needs its own test because the comparisons in
    // std::clamp are false for it and would let it through.
    if (!(value == value)) return 0.0f; // NaN
    return std::clamp(value, -kDeltaLimit, kDeltaLimit);
}

int32_t ViewLayerCpt::drawDebug(uint32_t options) {
    if (!ImGui::GetCurrentContext()) return 0;
    if (options & kDebugEdit) {
        if (!ImGui::DragFloat("delta", &delta, 0.01f, 0.0f, 0.0f, "%.3f")) return 0;
        // The drag field has no limits of its own, so the range is enforced here.
        delta = clampDelta(delta);
        return 1;
    }
    const char* name = viewLayerTypeName(layerType);
    // A null name must not reach "%s", hence the empty text for an unknown layer.
    ImGui::Text("CurrentState: %s", name ? name : "");
    ImGui::Text("delta: %f", static_cast<double>(delta));
    return 0;
}

void ViewLayerCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, layerType, "layerType");
    reflectField(functor, delta, "delta");
}

void ViewLayerCptGD::initComponent(ComponentBase* component) const {
    auto* layer = static_cast<ViewLayerCpt*>(component);
    layer->layerType = layerType;
    layer->delta = delta;
}
