#pragma once
// The draw group of an entity's 2D view and its depth bias. Foreground decoration is drawn last,
// gameplay elements in between (sorted by height), background decoration first. Level layers
// use the same numbering: 0 "FG", 1 "LD", 2 "BG".

#include "game/world/GameComponent.h"

#include <cstdint>

enum ViewLayerType : int32_t {
    DECO_FG = 0,
    GPE = 1,
    DECO_BG = 2,
};

// "DECO_FG", "GPE", "DECO_BG"; null for any other value.
const char* viewLayerTypeName(int32_t layerType);
// The level layers of decorations: 0 and 2.
bool isDecorationLevelLayer(int32_t levelLayer);
// 0 for 0, 2 for 2, 1 for any other value.
int32_t levelLayerToIndex(int32_t levelLayer);

struct ViewLayerState {
    int32_t layerType = GPE;
    // Depth bias along z; the definition always sets it.
    float delta = 0.0f;
};

class ViewLayerCpt : public GameComponent<ViewLayerCpt, ViewLayerState> {
public:
    // The debug panel edits "delta" when this option bit is set.
    static constexpr uint32_t kDebugEdit = 1;
    static constexpr float kDeltaLimit = 100.0f;

    ViewLayerCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "ViewLayerCpt"; }

    // "layerType", "delta".
    void reflect(Kesto::JReflect& visitor) override;
    int32_t drawDebug(uint32_t options) override;
    // An edited delta as the panel keeps it: clamped to [-100, 100].
    static float clampDelta(float delta);
};

// "layerType" (1) and "delta" (0), copied into every new component.
class ViewLayerCptGD : public Kesto::ComponentGD<ViewLayerCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void initComponent(Kesto::ComponentBase* component) const override;

    int32_t layerType = GPE;
    float delta = 0.0f;
};
