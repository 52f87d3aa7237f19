/*
 * Keeps a set of players of one target drawable and hands them out by index. The target comes from
 * data, through reflect and then resolveReferences, or from setDrawable. load fills m_pool from
 * it, and pool views find their entry there through getPooledView.
 */
#include "engine/sprites/PoolDrawable.h"

#include "engine/core/math/Random.h"
#include "engine/sprites/PoolDrawableView.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(PoolDrawable, "Kesto::PoolDrawable", &Drawable::classDesc())

PoolDrawable::~PoolDrawable() {
    freePool();
    if (m_holdsUse) Resource::unuseIfManaged(getDrawablePooled());
}

void PoolDrawable::reflect(ReflectiveFunctor& f) {
    reflectField(f, m_poolSize, "nbPlayers");
    reflectDrawableRef(f, m_ref, "ref");
    // A nonzero hash hides the target from getDrawablePooled until resolveReferences has run; a
    // hash of 0 leaves nothing to look up.
    if (f.isReading()) m_resolved = m_ref.hash == 0;
}

void PoolDrawable::resolveReferences() {
    if (m_resolved) return;
    resolveDrawableRef(m_ref);
    m_resolved = true;
}

void PoolDrawable::setDrawable(Drawable* drawable) {
    if (m_holdsUse) Resource::unuseIfManaged(getDrawablePooled());
    m_ref.drawable = drawable;
    m_resolved = true;
    useRegisteredDrawable(drawable);
    m_holdsUse = drawable != nullptr;
}

void PoolDrawable::load() {
    Drawable* drawable = getDrawablePooled();
    // The target is loaded before its players are created. Without a target the entries still
    // exist, but hold null views.
    Resource::loadIfManaged(drawable);
    freePool();
    m_pool.resize(m_poolSize);
    for (Entry& entry : m_pool)
        if (drawable) entry.view.reset(drawable->createPlayer(nullptr));
}

void PoolDrawable::unload() {
    freePool();
    Resource::releaseIfManaged(getDrawablePooled());
}

void PoolDrawable::freePool() { m_pool.clear(); }

GameElement* PoolDrawable::getPooledView(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_pool.size())) return nullptr;
    return m_pool[static_cast<size_t>(index)].view.get();
}

GameElement* PoolDrawable::createPlayer(PlayerFactory* factory) {
    (void)factory;
    const int32_t r = randomInt();
    // A size of 0 would divide by zero, so it gives entry 0. With size 10, a draw of 37 gives
    // entry 7.
    return new PoolDrawableView(this, m_poolSize != 0 ? r % m_poolSize : 0);
}

void PoolDrawable::draw(Graphic* graphic) {
    if (Drawable* drawable = getDrawablePooled()) drawable->draw(graphic);
}

AARectangle PoolDrawable::getBounds() {
    Drawable* drawable = getDrawablePooled();
    return drawable ? drawable->getBounds() : AARectangle();
}

bool PoolDrawable::hitTest(Graphic* graphic, float x, float y) {
    (void)graphic, (void)x, (void)y;
    return false;
}

} // namespace Kesto
