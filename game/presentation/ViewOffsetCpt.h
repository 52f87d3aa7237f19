#pragma once
// Where an entity's 2D view sits relative to the entity's position, turned with the entity.

#include "engine/core/math/Vector2.h"
#include "game/world/GameComponent.h"

#include <vector>

struct OffsetState {
    Kesto::Vector2 offset;
};

class ViewOffsetCpt : public GameComponent<ViewOffsetCpt, OffsetState> {
public:
    ViewOffsetCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "ViewOffsetCpt"; }

    // "offset" as {"x", "y"}.
    void reflect(Kesto::JReflect& visitor) override;
    int32_t drawDebug(uint32_t options) override;
};

// "offset": two floats, (0, 0) when missing; copied into every new component.
class ViewOffsetCptGD : public Kesto::ComponentGD<ViewOffsetCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void initComponent(Kesto::ComponentBase* component) const override;
    Kesto::Vector2 getOffset() const;

    std::vector<float> offset;
};
