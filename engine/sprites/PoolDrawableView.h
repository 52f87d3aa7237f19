#pragma once
// The view of a pooled drawable: it keeps its own play state and time and paints the shared view
// of the pool entry it picked, which it never executes. While the pool lacks that entry (not
// loaded, rebuilt smaller, freed) it paints nothing.

#include "engine/sprites/Drawable.h"

#include <cstdint>

namespace Kesto {

class PoolDrawable;

class PoolDrawableView : public View {
public:
    // Takes one use of the pool drawable.
    PoolDrawableView(PoolDrawable* pool, int32_t entry);
    ~PoolDrawableView() override;
    PoolDrawableView(const PoolDrawableView&) = delete;
    PoolDrawableView& operator=(const PoolDrawableView&) = delete;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override { m_playing = false; }
    void stopNow() override { m_playing = false; }
    bool isStopped() override { return !m_playing; }
    bool isFinished() override { return !m_playing; }
    // -1 while playing (the time advances), else 0.
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setTime(int64_t t) override { m_time = t; }
    int64_t getTime() override { return m_time; }
    void setState(int32_t value) override { m_state = value; }
    int32_t getState() override { return m_state; }
    void setNestedState(int32_t depth, int32_t index) override { (void)depth, (void)index; }
    AARectangle getBoundingBox() override;
    Drawable* getDrawable() override;

    int32_t getEntry() const { return m_entry; }

private:
    int32_t m_entry;
    bool m_playing = false;
    PoolDrawable* m_pool;
    int64_t m_time = 0;
    int32_t m_state = 0;
};

} // namespace Kesto
