/*
 * Gives input handlers an abstract base: the event callbacks default to doing nothing, while init,
 * close and reset must be supplied by the derived class. Constructing an object also publishes it
 * through getSingleton.
 */
#pragma once
// Touch, keyboard and game-controller input and its listeners. One instance per process.

#include <cstdint>

namespace Kesto {

class InputMgr {
public:
    InputMgr();
    virtual ~InputMgr();

    // Null before the first construction and again once the published instance is destroyed.
    static InputMgr* getSingleton() { return s_singleton; }

    virtual void onTouchDown(int32_t x, int32_t y) { (void)x; (void)y; }
    virtual void onTouchMove(int32_t px, int32_t py, int32_t x, int32_t y) { (void)px; (void)py; (void)x; (void)y; }
    virtual void onTouchUp(int32_t x, int32_t y) { (void)x; (void)y; }
    virtual void init() = 0;
    virtual void close() = 0;
    virtual int32_t update(int64_t dtMs) { (void)dtMs; return -1; }
    virtual void reset() = 0;
    virtual void enableInput() { m_inputEnabled = true; }
    virtual void disableInput() { m_inputEnabled = false; }

    // The base only stores this flag; its own touch handlers do not consult it.
    bool isInputEnabled() const { return m_inputEnabled; }

protected:
    bool m_inputEnabled = true;

private:
    static InputMgr* s_singleton;
};

} // namespace Kesto
