/*
 * Forwards painting and bounds to a view owned by the pool. That view is looked up by index on
 * each call instead of being kept as a pointer, because the pool deletes its views when it is
 * loaded again or unloaded.
 */
#include "engine/sprites/PoolDrawableView.h"

#include "engine/sprites/PoolDrawable.h"

namespace Kesto {

PoolDrawableView::PoolDrawableView(PoolDrawable* pool, int32_t entry) : m_entry(entry), m_pool(pool) {
    useRegisteredDrawable(pool);
}

PoolDrawableView::~PoolDrawableView() { Resource::unuseIfManaged(m_pool); }

Drawable* PoolDrawableView::getDrawable() { return m_pool; }

void PoolDrawableView::load() { Resource::loadIfManaged(m_pool); }

void PoolDrawableView::unload() { Resource::releaseIfManaged(m_pool); }

void PoolDrawableView::start() {
    m_playing = true;
    m_time = 0;
}

int32_t PoolDrawableView::execute(int64_t dt) {
    if (!m_playing) return 0;
    m_time += dt;
    return -1;
}

void PoolDrawableView::paint(Graphic* graphic) {
    if (!m_playing) return;
    if (GameElement* shared = m_pool->getPooledView(m_entry)) shared->paint(graphic);
}

AARectangle PoolDrawableView::getBoundingBox() {
    // Unlike paint, this ignores m_playing, so a stopped view still reports its bounds.
    GameElement* shared = m_pool->getPooledView(m_entry);
    return shared ? shared->getBoundingBox() : AARectangle();
}

} // namespace Kesto
