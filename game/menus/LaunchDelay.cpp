/*
 * Counts frame time between a start request and the launch flag; either flag refuses a new request
 * until reset.
 */
#include "game/menus/LaunchDelay.h"

bool LaunchDelay::request() {
    if (m_launching || m_launchRequested) return false;
    m_launching = 1;
    m_timer = 0;
    return true;
}

void LaunchDelay::execute(int64_t dt) {
    if (!m_launching) return;
    m_timer += dt;
    // The comparison is strict: a sum of exactly 1499 still waits, 1500 launches.
    if (m_timer > kDelayMs) {
        m_launching = 0;
        m_launchRequested = 1;
    }
}

void LaunchDelay::reset() {
    m_timer = 0;
    m_launching = 0;
    m_launchRequested = 0;
}
