/*
 * Turns window positions into the logical units of the current screen and holds the one touch
 * record shared through sharedTouch(). Sizes are read from the device manager on each call, so
 * nothing here goes stale after a resize. toLogicalTouch works through the viewport, while
 * pointsPerLogicalUnit uses the whole physical size and knows no offset.
 */
#include "platform/TouchState.h"

#include "engine/core/device/DeviceMgr.h"

namespace Kesto {

namespace {

// The current screen's logical size, viewport and window points-to-pixels factor; false while the
// device manager knows no usable size.
struct ScreenMapping {
    float logicalWidth, logicalHeight;
    float viewportX, viewportY, viewportWidth, viewportHeight;
    float pixelsPerPoint;
};

bool currentMapping(ScreenMapping& m) {
    DeviceMgr* device = DeviceMgr::getSingleton();
    if (!device || device->getScreenCount() == 0) return false;
    const ScreenInfo& screen = device->getCurrentScreen();
    const float scale = device->getScale();
    // The device's scale is points per pixel, so it is inverted: 0.5 gives 2 pixels per point.
    m = ScreenMapping{static_cast<float>(device->getLogicalWidth()), static_cast<float>(device->getLogicalHeight()),
                      static_cast<float>(screen.viewportX), static_cast<float>(screen.viewportY),
                      static_cast<float>(screen.viewportWidth), static_cast<float>(screen.viewportHeight),
                      scale > 0.0f ? 1.0f / scale : 1.0f};
    // m is filled even when this is false; the check keeps callers from dividing by a zero
    // viewport.
    return m.logicalWidth > 0.0f && m.logicalHeight > 0.0f && m.viewportWidth > 0.0f && m.viewportHeight > 0.0f;
}

} // namespace

SharedTouchState& sharedTouch() {
    static SharedTouchState state;
    return state;
}

void toLogicalTouch(float x, float y, int32_t& logicalX, int32_t& logicalY) {
    const float viewX = static_cast<float>(static_cast<int32_t>(x));
    const float viewY = static_cast<float>(static_cast<int32_t>(y));
    ScreenMapping m;
    if (!currentMapping(m)) {
        logicalX = static_cast<int32_t>(viewX);
        logicalY = static_cast<int32_t>(viewY);
        return;
    }
    // The viewport is in pixels: the position is taken to pixels before the offset goes.
    logicalX = static_cast<int32_t>((viewX * m.pixelsPerPoint - m.viewportX) * (m.logicalWidth / m.viewportWidth));
    // With 2 pixels per point, a viewport 20 pixels down and 800 high and a logical height of 400,
    // y = 110 gives (220 - 20) * 0.5 = 100. Nothing is clamped: y = 5 gives -5.
    logicalY = static_cast<int32_t>((viewY * m.pixelsPerPoint - m.viewportY) * (m.logicalHeight / m.viewportHeight));
}

void pointsPerLogicalUnit(float& sx, float& sy) {
    sx = 1.0f;
    sy = 1.0f;
    DeviceMgr* device = DeviceMgr::getSingleton();
    if (!device) return;
    const float logicalWidth = static_cast<float>(device->getLogicalWidth());
    const float logicalHeight = static_cast<float>(device->getLogicalHeight());
    const float pixelWidth = static_cast<float>(device->getPhysicalWidth());
    const float pixelHeight = static_cast<float>(device->getPhysicalHeight());
    const float scale = device->getScale();
    const float pixelsPerPoint = scale > 0.0f ? 1.0f / scale : 1.0f;
    if (logicalWidth <= 0.0f || logicalHeight <= 0.0f || pixelWidth <= 0.0f || pixelHeight <= 0.0f) return;
    // 800 pixels over 400 logical units at 2 pixels per point give 1 point per unit.
    sx = pixelWidth / logicalWidth / pixelsPerPoint;
    sy = pixelHeight / logicalHeight / pixelsPerPoint;
}

} // namespace Kesto
