/*
 * Supplies default behaviour for the whole life cycle, so a subclass overrides only what it needs.
 * Starting, stopping, pausing and resuming all go through the virtual setActive and setVisible,
 * which keep the two flags. The playing and finished queries are derived from isStopped and
 * isPaused, so overriding those two changes the others as well. Loading is separate from starting,
 * and loadAndStart and stopAndUnload pair them in the required order.
 */
#pragma once
// The engine's unit of updatable, paintable content: states, views, animations, menus and
// sound players are all game elements sharing one life cycle.

#include "engine/core/math/AARectangle.h"
#include "engine/graphics/Painter.h"
#include "engine/resources/Resource.h"

#include <cstdint>

namespace Kesto {

class GameElement : public Resource, public Painter {
public:
    GameElement() = default;
    ~GameElement() override = default;

    void load() override {}
    void unload() override {}

    virtual void setVisible(bool visible) { m_visible = visible; }
    virtual void setActive(bool active) { m_active = active; }
    bool isVisible() const { return m_visible; }
    bool isActive() const { return m_active; }

    virtual void start() {
        setActive(true);
        setVisible(true);
    }
    virtual void stop() {
        setActive(false);
        setVisible(false);
    }
    virtual void stopNow() { stop(); }
    // Resources stay loaded, since neither step calls load or unload.
    virtual void restart() {
        stop();
        start();
    }
    // Visibility is kept, so a paused element can still be shown.
    virtual void pause() { setActive(false); }
    virtual void resume() { setActive(true); }

    // Pausing clears the same flag, so by default a paused element also counts as stopped and
    // finished.
    virtual bool isStopped() { return !m_active; }
    virtual bool isPaused() { return false; }
    virtual bool isPlaying() { return !isStopped() && !isPaused(); }
    virtual bool isFinished() { return isStopped(); }

    virtual void setTime(int64_t) {}
    virtual int64_t getTime() { return 0; }
    virtual void timeHook(int32_t) {}
    // The default of -1 stands for no known duration, as 0 would be a real length.
    virtual int64_t getDuration() { return -1; }

    virtual void loadAndStart() {
        load();
        start();
    }
    virtual void stopAndUnload() {
        stop();
        unload();
    }

    // -1: nothing to report; 0 or more: a request the owner interprets.
    virtual int32_t execute(int64_t dt) {
        (void)dt;
        return -1;
    }
    void paint(Graphic*) override {}

    virtual void setState(int32_t) {}
    virtual int32_t getState() { return 0; }
    virtual void setLinkedState(int32_t value) { setState(value); }
    virtual void setStateBlended(int32_t index, int32_t blendMs, bool flagA, bool flagB) {
        (void)blendMs;
        (void)flagA;
        (void)flagB;
        // Elements without blending switch at once and ignore the time and both flags.
        setState(index);
    }
    virtual int32_t getStateIndex(uint32_t hashedName) {
        (void)hashedName;
        return -1;
    }
    // A name that getStateIndex does not know reaches setState as -1, so overrides of setState
    // must expect that value.
    virtual void setStateByName(uint32_t hashedName) { setState(getStateIndex(hashedName)); }
    virtual int32_t getPendingState() { return getState(); }

    virtual GameElement* getSubElement(int32_t) { return nullptr; }
    virtual void setNestedState(int32_t depth, int32_t index) {
        (void)depth;
        (void)index;
    }
    virtual AARectangle getBoundingBox() { return AARectangle(); }

private:
    bool m_visible = false;
    bool m_active = false;
};

} // namespace Kesto
