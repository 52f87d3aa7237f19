/*
 * Fills in the screen sizes, model code and pixel density that the device manager reports. init
 * gathers the platform's answers through queryDisplay and uname and hands them to initFrom, which
 * can also be called directly with given answers. The identifier is turned into a model code, and
 * a code with a known density settles the matter; otherwise the idiom decides. The window is a
 * process-wide pointer, so setGameView has to run before init to have an effect on it.
 */
#include "platform/IPDeviceMgr.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

namespace Kesto {

namespace {

SDL_Window* g_gameView = nullptr;

// Identifiers made of a name and a minor number in [lo, hi] ("iPad2," 1 to 4 -> "iPad2,1" ...
// "iPad2,4"); lo = 0 means the name alone; contains rows match any identifier holding the name.
struct ModelRow {
    const char* name;
    int lo, hi;
    int32_t code;
    bool contains;
};

// The first matching row wins, so the catch-all rows must stay behind the exact rows of their
// family. "iPhone13,3" gives 31, while "iPhone14,2" matches no exact row and falls to the "iPhone"
// row with 34. The first two rows give code 0, which differs from the initial 1, so
// isUnmatchedModel is false on an x86_64 machine although no density belongs to that code.
constexpr ModelRow kModels[] = {
    {"i386", 0, 0, 0, false},
    {"x86_64", 0, 0, 0, false},
    {"iPhone1,", 1, 1, 5, false},
    {"iPhone1,", 2, 2, 6, false},
    {"iPhone2,", 1, 1, 7, false},
    {"iPhone3,", 1, 3, 8, false},
    {"iPhone4,", 1, 1, 9, false},
    {"iPhone5,", 1, 2, 10, false},
    {"iPhone5,", 3, 4, 11, false},
    {"iPhone6,", 1, 2, 12, false},
    {"iPhone7,", 1, 1, 14, false},
    {"iPhone7,", 2, 2, 13, false},
    {"iPhone8,", 1, 1, 15, false},
    {"iPhone8,", 2, 2, 16, false},
    {"iPhone8,", 4, 4, 17, false},
    {"iPhone9,", 1, 1, 18, false},
    {"iPhone9,", 3, 3, 18, false},
    {"iPhone9,", 2, 2, 19, false},
    {"iPhone9,", 4, 4, 19, false},
    {"iPhone10,", 1, 1, 20, false},
    {"iPhone10,", 4, 4, 20, false},
    {"iPhone10,", 2, 2, 21, false},
    {"iPhone10,", 5, 5, 21, false},
    {"iPhone10,", 3, 3, 22, false},
    {"iPhone10,", 6, 6, 22, false},
    {"iPhone11,", 2, 2, 24, false},
    {"iPhone11,", 4, 4, 25, false},
    {"iPhone11,", 6, 6, 25, false},
    {"iPhone11,", 8, 8, 23, false},
    {"iPhone12,", 1, 1, 26, false},
    {"iPhone12,", 3, 3, 27, false},
    {"iPhone12,", 5, 5, 28, false},
    {"iPhone13,", 1, 1, 29, false},
    {"iPhone13,", 2, 2, 30, false},
    {"iPhone13,", 3, 4, 31, false},
    {"iPhone", 0, 0, 34, true},
    {"iPod1,", 1, 1, 37, false},
    {"iPod2,", 1, 1, 38, false},
    {"iPod3,", 1, 1, 39, false},
    {"iPod4,", 1, 1, 40, false},
    {"iPod5,", 1, 1, 41, false},
    {"iPod7,", 1, 1, 42, false},
    {"iPod9,", 1, 1, 43, false},
    {"iPad1,", 1, 2, 50, false},
    {"iPad2,", 1, 4, 51, false},
    {"iPad3,", 1, 3, 52, false},
    {"iPad2,", 5, 7, 44, false},
    {"iPad3,", 4, 6, 53, false},
    {"iPad4,", 1, 3, 59, false},
    {"iPad4,", 4, 6, 45, false},
    {"iPad4,", 7, 9, 46, false},
    {"iPad5,", 1, 2, 47, false},
    {"iPad5,", 3, 4, 60, false},
    {"iPad6,", 3, 4, 63, false},
    {"iPad6,", 7, 8, 64, false},
    {"iPad6,", 11, 12, 54, false},
    {"iPad7,", 1, 2, 66, false},
    {"iPad7,", 3, 4, 65, false},
    {"iPad7,", 5, 6, 55, false},
    {"iPad7,", 11, 12, 56, false},
    {"iPad8,", 1, 4, 67, false},
    {"iPad8,", 5, 8, 68, false},
    {"iPad11,", 1, 2, 48, false},
    {"iPad11,", 3, 4, 61, false},
    {"iPad11,", 5, 6, 57, false},
    {"iPad13,", 1, 2, 62, false},
    {"iPad", 0, 0, 58, true},
    {"AppleTV5,", 1, 3, 69, false},
    {"AppleTV6,", 2, 2, 70, false},
    {"AppleTV11,", 1, 1, 71, false},
    {"AppleTV", 0, 0, 71, true},
};

bool matches(const ModelRow& row, const std::string& id) {
    // Tested before lo, because the catch-all rows also have lo = 0 and would otherwise demand an
    // exact match.
    if (row.contains) return id.find(row.name) != std::string::npos;
    if (row.lo == 0) return id == row.name;
    for (int minor = row.lo; minor <= row.hi; ++minor)
        if (id == std::string(row.name) + std::to_string(minor)) return true;
    return false;
}

// Dots per inch to dots per centimetre: 254 dpi gives 100.
float densityOfDpi(float dpi) { return dpi / 2.54f; }

} // namespace

void IPDeviceMgr::setGameView(SDL_Window* window) { g_gameView = window; }

int32_t IPDeviceMgr::modelCodeFromIdentifier(const char* identifier, int32_t current) {
    if (!identifier) return current;
    const std::string id(identifier);
    for (const ModelRow& row : kModels)
        if (matches(row, id)) return row.code;
    return current;
}

bool IPDeviceMgr::densityOfModelCode(int32_t code, float& density) {
    // Codes 0 to 4 are left to initFrom's idiom switch, which itself assigns 2, 3 and 4.
    if (code < 5 || code > 71) return false;
    switch (code) {
    case 5:
    case 6:
    case 7:
    case 37:
    case 38:
    case 39:
    case 44: density = 64.1732f; break;
    case 14:
    case 16:
    case 19:
    case 21: density = 157.874f; break;
    case 22:
    case 24:
    case 25:
    case 27:
    case 28: density = 180.315f; break;
    case 29: density = 187.402f; break;
    case 30:
    case 31:
    case 34: density = 181.102f; break;
    case 50:
    case 51: density = 51.9685f; break;
    case 69:
    case 70:
    // Returns true with a negative density, the same value the Television idiom gets, so users of
    // getDensity must expect it.
    case 71: density = -1.0f; break;
    // Codes not listed above split by range: 59 lies in 52 to 68 and gives 103.937, while 13 gives
    // 128.346. A new code lands in one of these two unless it gets its own case.
    default: density = (code >= 52 && code <= 68) ? 103.937f : 128.346f; break;
    }
    return true;
}

IPDeviceMgr::DisplayInfo IPDeviceMgr::queryDisplay() {
    DisplayInfo info;
    // Each early return hands back the DisplayInfo defaults, 1280 x 720 at scale 1 with no DPI.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return info;
    SDL_Window* window = g_gameView;
    // SDL numbers its windows from 1, so with no window handed over the lowest live id up to 16 is
    // taken.
    for (Uint32 id = 1; !window && id <= 16; ++id) window = SDL_GetWindowFromID(id);
    if (!window) return info;
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    SDL_GetWindowSize(window, &w, &h);
    if (pw > 0 && ph > 0) {
        info.pixelWidth = pw;
        info.pixelHeight = ph;
        // Pixels per window unit: 2560 pixels across a 1280 wide window give 2, and getScale then
        // returns 0.5.
        if (w > 0) info.nativeScale = static_cast<float>(pw) / static_cast<float>(w);
    }
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window);
    // SDL returns 0 for success; after a failure dotsPerInch stays 0, which initFrom reads as not
    // reported.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
        info.dotsPerInch = ddpi;
    return info;
}

void IPDeviceMgr::init() {
    utsname name{};
    const char* identifier = uname(&name) == 0 ? name.machine : nullptr;
    // uname's machine name serves as the identifier, for example "x86_64".
    initFrom(queryDisplay(), identifier, Idiom::Desktop);
}

void IPDeviceMgr::initFrom(const DisplayInfo& display, const char* modelIdentifier, Idiom idiom) {
    // getScale divides by this value, so zero and negative scales are replaced by 1.
    m_nativeScale = display.nativeScale > 0.0f ? display.nativeScale : 1.0f;

    ScreenInfo& screen = getScreen(0);
    // The logical size is fixed whatever the window measures; the physical size and the viewport
    // take the real pixels.
    screen.logicalWidth = 1920;
    screen.logicalHeight = 1080;
    setPhysicalSize(0, display.pixelWidth, display.pixelHeight);
    screen.viewportX = 0;
    screen.viewportY = 0;
    screen.viewportWidth = display.pixelWidth;
    screen.viewportHeight = display.pixelHeight;

    // Passing the present code as the fallback keeps it when the identifier is null or unknown.
    m_modelCode = modelCodeFromIdentifier(modelIdentifier, m_modelCode);
    // Holds for every branch but the default one, which sets it again from the reported DPI.
    m_densityMeasured = true;
    float density = 0.0f;
    if (densityOfModelCode(m_modelCode, density)) {
        m_density = density;
        return;
    }
    switch (idiom) {
    case Idiom::Tablet:
        m_modelCode = 2;
        m_density = 103.937f;
        break;
    case Idiom::Phone:
        m_modelCode = 3;
        // The pixel diagonal over a fixed 14: 1280 x 720 has a diagonal of about 1468.6 and gives
        // about 104.9.
        m_density = std::hypot(static_cast<float>(display.pixelWidth), static_cast<float>(display.pixelHeight)) / 14.0f;
        break;
    case Idiom::Television:
        m_modelCode = 4;
        m_density = -1.0f;
        break;
    default:
        // A machine without a model table: the display's own density when it reports one.
        if (display.dotsPerInch > 0.0f) m_density = densityOfDpi(display.dotsPerInch);
        // Without a DPI m_density keeps the value it had, and this flag tells callers so. The
        // model code is not changed in this branch either.
        m_densityMeasured = display.dotsPerInch > 0.0f;
        break;
    }
}

uint64_t IPDeviceMgr::getFreeMemory() { return freeMemoryOf(sysconf(_SC_AVPHYS_PAGES), sysconf(_SC_PAGESIZE)); }

uint64_t IPDeviceMgr::freeMemoryOf(int64_t pages, int64_t pageSize) {
    // sysconf answers -1 when it cannot tell, and the cast below would turn that into a huge
    // number.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying: 2,000,000 pages of 4096 bytes are 8,192,000,000, more than 32
    // bits hold.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace Kesto
