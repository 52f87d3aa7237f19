#pragma once
// How an entity's 2D view is drawn in the 3D scene: a uniform scale, a depth offset, a colour
// that replaces the current one, and from the definition a tilt about x or a billboard that faces
// the eye.

#include "game/world/GameComponent.h"

namespace Kesto {
class Graphic;
}

struct ViewTransformState {
    float scale = 1.0f;
    // Depth offset along z.
    float z = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class ViewTransformCptGD;

class ViewTransformCpt : public GameComponent<ViewTransformCpt, ViewTransformState> {
public:
    ViewTransformCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "ViewTransformCpt"; }

    // "scale"; "color" as 4 floats, left out while it is white and opaque.
    void reflect(Kesto::JReflect& visitor) override;

    // Applies the component to the graphic's current state, after the position and depth bias and
    // before the orientation: the billboard or a plain z offset, the inclination, the scale, then
    // the colour and alpha (replacing the current ones).
    static void apply(Kesto::Graphic* graphic, const ViewTransformCpt& component);
    const ViewTransformCptGD* definition() const;
};

// "inclination" (degrees), "billboard", "billboardOffset" (world units towards the eye) stay in the
// definition; "z" is copied into every new component.
class ViewTransformCptGD : public Kesto::ComponentGD<ViewTransformCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void initComponent(Kesto::ComponentBase* component) const override;

    float inclination = 0.0f;
    bool billboard = false;
    float billboardOffset = 0.0f;
    float z = 0.0f;
};
