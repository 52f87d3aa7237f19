#pragma once
// The collision manager of a match: the collision shapes of the level's actors and the check of
// every frame. Until the collision solver arrives it holds no shape and finds no contact.

#include <cstdint>

class CollisionsMgr {
public:
    // Rebuilds the shapes from the actors of the level.
    void rebuild() { ++m_rebuilds; }
    // Finds the contacts of this frame and answers them.
    void checkCollisions() { ++m_checks; }

    uint64_t getRebuildCount() const { return m_rebuilds; }
    uint64_t getCheckCount() const { return m_checks; }

private:
    uint64_t m_rebuilds = 0;
    uint64_t m_checks = 0;
};
