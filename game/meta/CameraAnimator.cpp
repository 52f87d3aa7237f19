/*
 * Keeps a global pointer to the animator constructed last.
 */
#include "game/meta/CameraAnimator.h"

namespace {
CameraAnimator* g_cameraAnimator = nullptr; // the meta state's one animator
}

CameraAnimator::CameraAnimator() { g_cameraAnimator = this; }

CameraAnimator::~CameraAnimator() {
    // An older animator destroyed later must not unregister a newer one.
    if (g_cameraAnimator == this) g_cameraAnimator = nullptr;
}

CameraAnimator* CameraAnimator::getInstance() { return g_cameraAnimator; }

void CameraAnimator::stop() { ++m_stopCount; }
