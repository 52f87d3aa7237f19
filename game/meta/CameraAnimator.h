#pragma once
// The meta state's camera animator: it glides and zooms the in-game camera between levels. Only
// its life cycle and its stop are here so far; stop has nothing to end yet and counts its calls.

#include <cstdint>

class CameraAnimator {
public:
    // Becomes the one animator.
    CameraAnimator();
    // No longer the one animator.
    ~CameraAnimator();
    CameraAnimator(const CameraAnimator&) = delete;
    CameraAnimator& operator=(const CameraAnimator&) = delete;

    static CameraAnimator* getInstance();
    // Ends any glide or zoom.
    void stop();
    int32_t getStopCount() const { return m_stopCount; }

private:
    int32_t m_stopCount = 0;
};
