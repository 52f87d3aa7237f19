#pragma once
// The extent of an entity's 2D view relative to its position, used to cull it.

#include "engine/core/math/AARectangle.h"
#include "game/world/GameComponent.h"

struct ViewBoundingBoxState {
    Kesto::AARectangle box{0.0f, 0.0f, 0.0f, 0.0f};
};

class ViewBoundingBoxCpt : public GameComponent<ViewBoundingBoxCpt, ViewBoundingBoxState> {
public:
    ViewBoundingBoxCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "ViewBoundingBoxCpt"; }

    // "boundingBoxStart" {"x", "y"}: the min corner; "size" {"x", "y"}: width and height. A box
    // read back spans min to min + size.
    void reflect(Kesto::JReflect& visitor) override;
};

class ViewBoundingBoxCptGD : public Kesto::ComponentGD<ViewBoundingBoxCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override { (void)functor; }
};
