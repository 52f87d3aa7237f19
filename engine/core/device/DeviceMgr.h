#pragma once
// The screens the game draws on and the device it runs on. Each screen has a logical size (the
// units the game lays out in), a physical size in pixels and a viewport (where the logical screen
// lands in pixels). The platform's device manager fills them in from the real display.

#include <cstdint>
#include <vector>

#include "engine/core/math/Vector2.h"

namespace Kesto {

struct ScreenInfo {
    int32_t logicalWidth = -1;
    int32_t logicalHeight = -1;
    int32_t physicalWidth = -1;
    int32_t physicalHeight = -1;
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 320;
    int32_t viewportHeight = 480;
};

class DeviceMgr {
public:
    // Pixels per centimetre used where the platform reports no density.
    static constexpr float kDefaultDensity = 100.0f;

    DeviceMgr();
    virtual ~DeviceMgr();
    DeviceMgr(const DeviceMgr&) = delete;
    DeviceMgr& operator=(const DeviceMgr&) = delete;

    static DeviceMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device the program runs on

    // Letterboxes the design size into the current screen's physical size.
    virtual void init();
    // The application's design size (1280 x 720 until the application sets its own).
    void setDesignSize(int32_t width, int32_t height) {
        m_designWidth = width;
        m_designHeight = height;
    }
    virtual void close() {}
    virtual float getScale() { return 1.0f; }
    virtual void setPhysicalSize(int32_t screen, int32_t width, int32_t height);
    virtual void setPhysicalSizeCurrent(int32_t width, int32_t height) {
        setPhysicalSize(m_currentScreen, width, height);
    }
    // Of the current screen; with the landscape flag the width is the larger extent.
    virtual int32_t getLogicalWidth();
    virtual int32_t getLogicalHeight();
    virtual int32_t getPhysicalWidth();
    virtual int32_t getPhysicalHeight();
    virtual bool getSecondaryFlag() { return m_secondaryFlag; }
    virtual void setSecondaryFlag(bool value) { m_secondaryFlag = value; }
    virtual bool isLandscape() { return m_landscape; }
    virtual void setLandscape(bool value) { m_landscape = value; }
    // Free memory in bytes (64-bit: devices have more than 4 GiB).
    virtual uint64_t getFreeMemory() { return 0; }
    virtual bool isUnmatchedModel() { return false; }
    // Pixels per centimetre of the current screen.
    virtual float getDensity() { return kDefaultDensity; }

    Vector2 getLogicalSize();
    void setLogicalSize(int32_t width, int32_t height);
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    // The largest size of that aspect inside the current screen's physical size.
    Vector2 fitAspect(float aspect);
    // Widens or heightens the design size to the screen's aspect, makes it the logical size and
    // the whole screen the viewport.
    void fitDesignSize(int32_t& width, int32_t& height);
    // Length in centimetres of a vector in logical units on the current screen.
    float toLogicalScale(float dx, float dy);

    int32_t getScreenCount() const { return static_cast<int32_t>(m_screens.size()); }
    int32_t addScreen(const ScreenInfo& screen);
    ScreenInfo& getScreen(int32_t index) { return m_screens[index]; }
    ScreenInfo& getCurrentScreen() { return m_screens[m_currentScreen]; }
    int32_t getCurrentScreenIndex() const { return m_currentScreen; }
    // Ignored for an index with no screen.
    void setCurrentScreenIndex(int32_t index);

protected:
    // Letterboxes a design size into the current screen.
    void letterbox(int32_t designWidth, int32_t designHeight);

    std::vector<ScreenInfo> m_screens;
    bool m_landscape = true;
    bool m_secondaryFlag = true;
    int32_t m_currentScreen = 0;

private:
    static DeviceMgr* s_singleton;
    int32_t m_designWidth = 1280;
    int32_t m_designHeight = 720;
};

} // namespace Kesto
