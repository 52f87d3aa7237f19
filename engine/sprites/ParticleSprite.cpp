/*
 * Holds a drawable reference that getDrawable() hides until resolve() has run once, so load() and
 * unload() are given none before that.
 */
#include "engine/sprites/ParticleSprite.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(ParticleSprite, "Kesto::ParticleSprite", nullptr)

void ParticleSprite::reflect(ReflectiveFunctor& f) {
    reflectDrawableRef(f, drawable, "drawable");
    // A hash of 0 leaves nothing to look up.
    if (f.isReading()) m_resolved = drawable.hash == 0;
}

void ParticleSprite::resolve() {
    if (m_resolved) return;
    resolveDrawableRef(drawable);
    m_resolved = true;
}

void ParticleSprite::load() { Resource::loadIfManaged(getDrawable()); }

void ParticleSprite::unload() { Resource::releaseIfManaged(getDrawable()); }

} // namespace Kesto
