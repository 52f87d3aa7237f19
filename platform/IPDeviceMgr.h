#pragma once
// The platform device manager: the game view's size in pixels (or 1280 x 720 when headless), the
// display's density in pixels per centimetre, the machine's model code and free memory.

#include <cstdint>

#include "engine/core/device/DeviceMgr.h"

struct SDL_Window;

namespace Kesto {

class IPDeviceMgr : public DeviceMgr {
public:
    enum class Idiom { Unspecified,
                       Phone,
                       Tablet,
                       Television,
                       Desktop };

    // What init reads from the platform.
    struct DisplayInfo {
        int32_t pixelWidth = 1280;
        int32_t pixelHeight = 720;
        float nativeScale = 1.0f;
        float dotsPerInch = 0.0f; // 0 when the display reports none
    };

    static constexpr int32_t kHeadlessWidth = 1280;
    static constexpr int32_t kHeadlessHeight = 720;

    IPDeviceMgr() = default;

    void init() override;
    float getScale() override { return 1.0f / m_nativeScale; }
    uint64_t getFreeMemory() override;
    bool isUnmatchedModel() override { return m_modelCode == 1; }
    float getDensity() override { return m_density; }
    // Whether the density comes from the machine's model, its idiom or the display's own report;
    // false while it is the default of a desktop whose display reports no DPI.
    bool isDensityMeasured() const { return m_densityMeasured; }

    int32_t getModelCode() const { return m_modelCode; }
    float getNativeScale() const { return m_nativeScale; }

    // The window init measures (the shell hands it over); without one the first SDL window is
    // used, and without any the device is headless.
    static void setGameView(SDL_Window* window);

    // init's steps on given platform answers.
    void initFrom(const DisplayInfo& display, const char* modelIdentifier, Idiom idiom);
    // The model code of a machine identifier, or current when none matches.
    static int32_t modelCodeFromIdentifier(const char* identifier, int32_t current);
    // The density of a model code from 5 to 71; false for other codes.
    static bool densityOfModelCode(int32_t code, float& density);
    static DisplayInfo queryDisplay();
    // Free pages times the page size, in 64 bits; 0 when the system answers nothing.
    static uint64_t freeMemoryOf(int64_t pages, int64_t pageSize);

private:
    float m_nativeScale = 1.0f;
    int32_t m_modelCode = 1;
    float m_density = kDefaultDensity;
    bool m_densityMeasured = false;
};

} // namespace Kesto
