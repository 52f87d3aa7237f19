#pragma once
// Pooled drawables: many instances sharing a few players. While loaded, a pool drawable keeps a
// fixed number of views of another drawable; each pool view picks one of them at random when it
// is created and paints that shared view while it plays. Pools are built in code only: the kind is
// not in the drawable class set.

#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class PoolDrawable : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    struct Entry {
        std::unique_ptr<GameElement> view;
        uint8_t flag = 0;
    };

    PoolDrawable() = default;
    ~PoolDrawable() override;
    PoolDrawable(const PoolDrawable&) = delete;
    PoolDrawable& operator=(const PoolDrawable&) = delete;

    // Loads the drawable and rebuilds the pool: pool size new views of it.
    void load() override;
    // Frees the pool, then releases the drawable.
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    void resolveReferences() override;
    // A pool view of a random entry (the factory is not used).
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }
    // Those of the drawable; no hit, never empty.
    void draw(Graphic* graphic) override;
    AARectangle getBounds() override;
    bool hitTest(Graphic* graphic, float x, float y) override;
    bool isEmpty() override { return false; }

    // Takes one use of the drawable (given back with the previous one, if any).
    void setDrawable(Drawable* drawable);
    Drawable* getDrawablePooled() const { return m_resolved ? m_ref.drawable : nullptr; }
    void setPoolSize(uint16_t size) { m_poolSize = size; }
    uint16_t getPoolSize() const { return m_poolSize; }
    // The pooled view at index while the pool has that entry; none otherwise.
    GameElement* getPooledView(int32_t index) const;
    bool hasPool() const { return !m_pool.empty(); }

private:
    void freePool();

    DrawableRef m_ref{};
    bool m_resolved = true;
    bool m_holdsUse = false;
    uint16_t m_poolSize = 10;
    std::vector<Entry> m_pool;
};

} // namespace Kesto
