#pragma once
// One alternative look of a particle: a drawable reference. A live particle shows one of its
// particle's sprites, picked when the particle is built.

#include "engine/sprites/Drawable.h"

namespace Kesto {

class ParticleSprite : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor);
    // Load and release the referenced drawable (when it is resolved and managed).
    void load();
    void unload();
    // The drawable once its particle's references are resolved; none before or without one.
    Drawable* getDrawable() const { return m_resolved ? drawable.drawable : nullptr; }
    void resolve();
    // Sets the drawable directly (sprites built in code).
    void setDrawable(Drawable* d) {
        drawable.drawable = d;
        m_resolved = true;
    }
    void clearDrawable() { setDrawable(nullptr); }

    DrawableRef drawable{};

private:
    bool m_resolved = false;
};

} // namespace Kesto
