#pragma once
// The game's nine fonts: each font id (the hashed name of its font name) has a factory that builds
// a drawer over the bitmap fonts of the current language's script (Chinese, Japanese and Korean,
// Cyrillic, Arabic, Latin); the smart fonts chain their fallbacks down to the system font. Also
// the game's resource manager and the keys of the loading tips.

#include "engine/services/Manager.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/threads/Sync.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {
class DefaultResourceMemMgr;
class TextDrawer;
} // namespace Kesto

namespace GameFonts {

// The font ids (each name is also recorded as a hashed name).
extern const Kesto::HashedName SMART_OS_FONT_ARIAL;
extern const Kesto::HashedName SMART_OS_FONT_LITE;
extern const Kesto::HashedName SMART_OS_FONT;
extern const Kesto::HashedName ARIAL_FONT;
extern const Kesto::HashedName LUCKIEST_GUY_FONT;
extern const Kesto::HashedName LUCKIEST_GUY_TITLE_FONT;
extern const Kesto::HashedName LUCKIEST_GUY_LIGHT_FONT;
extern const Kesto::HashedName CREDIT_ARIAL_FONT;
extern const Kesto::HashedName CREDIT_LUCKIEST_GUY_TITLE_FONT;

// The folder and file of a font: family + cut + ".fnt" under "gfx/Fonts/".
std::string fontPath(const char* family, const char* cut);

// The five families and three cuts the game's fonts are baked in.
extern const char* const kFamilies[5];
extern const char* const kCuts[3];

} // namespace GameFonts

// Registers the nine game fonts with the font registry (a second call keeps the first factories).
void registerGameFonts();

// The game's resource manager: a memory manager whose deferred unuses are flushed every frame
// with the application's managers.
class ResourceManager : public Kesto::Manager {
public:
    ResourceManager();
    ~ResourceManager() override;
    void init() override {}
    void close() override {}
    // Flushes the memory manager's deferred unuses, under the manager's mutex.
    int32_t update(int64_t dt) override;

    Kesto::DefaultResourceMemMgr& getMemMgr() { return *m_memMgr; }

    // The one instance.
    static ResourceManager& getInstance(); // process-wide by nature: the game's fonts

private:
    std::unique_ptr<Kesto::DefaultResourceMemMgr> m_memMgr;
    Kesto::Mutex m_mutex;
};

// The text keys "LOADING_TIPS_001" to "LOADING_TIPS_022", in order.
const std::vector<std::string>& loadingTipKeys();
