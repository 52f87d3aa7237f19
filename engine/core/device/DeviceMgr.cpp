/*
 * Fits the game's logical layout to the pixels of the current screen. Sizes are stored per screen
 * as given; the width and height getters reorder them by the landscape flag, and the fitting code
 * works on those oriented extents. A fit needs the physical size first: letterbox keeps the design
 * size and may leave bars, while fitDesignSize extends one design extent and fills the screen.
 * Changing a size or the flag later does not redo the viewport.
 */
#include "engine/core/device/DeviceMgr.h"

#include <algorithm>

namespace Kesto {

DeviceMgr* DeviceMgr::s_singleton = nullptr;

DeviceMgr::DeviceMgr() {
    // getCurrentScreen indexes without a check, so screen 0 has to exist before the platform
    // reports a display.
    m_screens.push_back(ScreenInfo());
    s_singleton = this;
}

DeviceMgr::~DeviceMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

void DeviceMgr::init() {
    letterbox(m_designWidth, m_designHeight);
}

void DeviceMgr::letterbox(int32_t designWidth, int32_t designHeight) {
    ScreenInfo& s = getCurrentScreen();
    // The logical size is stored before the check below, so it takes effect even while the screen
    // is unknown.
    s.logicalWidth = designWidth;
    s.logicalHeight = designHeight;
    // Without a known screen or design size there is nothing to fit; the viewport stays.
    if (designWidth <= 0 || designHeight <= 0 || s.physicalWidth <= 0 || s.physicalHeight <= 0) return;
    const float pw = static_cast<float>(getPhysicalWidth());
    const float ph = static_cast<float>(getPhysicalHeight());
    const float lw = static_cast<float>(getLogicalWidth());
    const float lh = static_cast<float>(getLogicalHeight());
    // The smaller ratio lets both extents fit: 1280 x 720 on 1920 x 1200 gives min(1.5, 1.67) =
    // 1.5, a viewport of 1920 x 1080 and offsets 0 and 60.
    const float scale = std::min(pw / lw, ph / lh);
    s.viewportWidth = static_cast<int32_t>(scale * lw);
    s.viewportHeight = static_cast<int32_t>(scale * lh);
    s.viewportX = static_cast<int32_t>((pw - static_cast<float>(s.viewportWidth)) * 0.5f);
    s.viewportY = static_cast<int32_t>((ph - static_cast<float>(s.viewportHeight)) * 0.5f);
}

void DeviceMgr::setPhysicalSize(int32_t screen, int32_t width, int32_t height) {
    if (screen < 0 || screen >= getScreenCount()) return;
    m_screens[screen].physicalWidth = width;
    m_screens[screen].physicalHeight = height;
}

namespace {

// With the landscape flag the width is the larger of the two extents, without it the smaller.
int32_t orientedExtent(bool landscape, bool width, int32_t a, int32_t b) {
    return (landscape == width) ? (a > b ? a : b) : (a < b ? a : b);
}

} // namespace

int32_t DeviceMgr::getLogicalWidth() {
    const ScreenInfo& s = getCurrentScreen();
    return orientedExtent(m_landscape, true, s.logicalWidth, s.logicalHeight);
}

int32_t DeviceMgr::getLogicalHeight() {
    const ScreenInfo& s = getCurrentScreen();
    return orientedExtent(m_landscape, false, s.logicalWidth, s.logicalHeight);
}

int32_t DeviceMgr::getPhysicalWidth() {
    const ScreenInfo& s = getCurrentScreen();
    return orientedExtent(m_landscape, true, s.physicalWidth, s.physicalHeight);
}

int32_t DeviceMgr::getPhysicalHeight() {
    const ScreenInfo& s = getCurrentScreen();
    return orientedExtent(m_landscape, false, s.physicalWidth, s.physicalHeight);
}

// Returns the stored order, without the swap by the landscape flag that getLogicalWidth applies.
Vector2 DeviceMgr::getLogicalSize() {
    const ScreenInfo& s = getCurrentScreen();
    return {static_cast<float>(s.logicalWidth), static_cast<float>(s.logicalHeight)};
}

void DeviceMgr::setLogicalSize(int32_t width, int32_t height) {
    ScreenInfo& s = getCurrentScreen();
    s.logicalWidth = width;
    s.logicalHeight = height;
}

void DeviceMgr::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    ScreenInfo& s = getCurrentScreen();
    s.viewportX = x;
    s.viewportY = y;
    s.viewportWidth = width;
    s.viewportHeight = height;
}

Vector2 DeviceMgr::fitAspect(float aspect) {
    const float pw = static_cast<float>(getPhysicalWidth());
    const float ph = static_cast<float>(getPhysicalHeight());
    // Full height is tried first; if that needs more width than the screen has, full width sets
    // the height. Aspect 1.5 on 1920 x 1080 gives 1620 x 1080.
    if (ph * aspect <= pw) return {ph * aspect, ph};
    return {pw, pw / aspect};
}

void DeviceMgr::fitDesignSize(int32_t& width, int32_t& height) {
    // Without a known screen or design size the sizes are left as they are.
    if (width <= 0 || height <= 0 || getPhysicalWidth() <= 0 || getPhysicalHeight() <= 0) return;
    const float pw = static_cast<float>(getPhysicalWidth());
    const float ph = static_cast<float>(getPhysicalHeight());
    const float a = pw / ph;
    const float d = static_cast<float>(width) / static_cast<float>(height);
    // Only one extent changes, and it grows: 1280 x 720 on 2000 x 1000 has a = 2 against d = 1.78,
    // so the width becomes 2 * 720 = 1440.
    if (a <= d) height = static_cast<int32_t>(static_cast<float>(width) / a);
    else width = static_cast<int32_t>(a * static_cast<float>(height));
    setPhysicalSizeCurrent(getCurrentScreen().physicalWidth, getCurrentScreen().physicalHeight);
    setLogicalSize(width, height);
    setViewport(0, 0, getPhysicalWidth(), getPhysicalHeight());
}

float DeviceMgr::toLogicalScale(float dx, float dy) {
    // With 1280 units across 1920 pixels, dx = 128 and dy = 0 become 192 pixels, or 1.92 cm at
    // density 100.
    const float px = dx * static_cast<float>(getPhysicalWidth()) / static_cast<float>(getLogicalWidth());
    const float py = dy * static_cast<float>(getPhysicalHeight()) / static_cast<float>(getLogicalHeight());
    return Vector2(px, py).length() / getDensity();
}

int32_t DeviceMgr::addScreen(const ScreenInfo& screen) {
    // May move the screen array, so references from getScreen or getCurrentScreen must not be kept
    // across this call.
    m_screens.push_back(screen);
    return getScreenCount() - 1;
}

void DeviceMgr::setCurrentScreenIndex(int32_t index) {
    if (index >= 0 && index < getScreenCount()) m_currentScreen = index;
}

} // namespace Kesto
