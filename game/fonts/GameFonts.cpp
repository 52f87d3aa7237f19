/*
 * Maps nine font ids to drawers that are built on request, and also holds the resource manager and
 * the loading tip keys. registerGameFonts hands the registry one factory per row of kFonts. When a
 * factory runs, buildFont reads the current language, reduces it to a column of the table and
 * opens the bitmap font named there; smart rows then get their fallbacks chained behind it. The
 * resource manager and the tip keys share no state with the fonts.
 */
#include "game/fonts/GameFonts.h"

#include "engine/resources/ResourceMemMgr.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"
#include "platform/IOSTextDrawer.h"

#include <cstdio>
#include <mutex>
#include <utility>

using namespace Kesto;

namespace GameFonts {

const HashedName SMART_OS_FONT_ARIAL("SMART_OS_FONT_ARIAL");
const HashedName SMART_OS_FONT_LITE("SMART_OS_FONT_LITE");
const HashedName SMART_OS_FONT("SMART_OS_FONT");
const HashedName ARIAL_FONT("ARIAL_FONT");
const HashedName LUCKIEST_GUY_FONT("LUCKIEST_GUY_FONT");
const HashedName LUCKIEST_GUY_TITLE_FONT("LUCKIEST_GUY_TITLE_FONT");
const HashedName LUCKIEST_GUY_LIGHT_FONT("LUCKIEST_GUY_LIGHT_FONT");
const HashedName CREDIT_ARIAL_FONT("CREDIT_ARIAL_FONT");
const HashedName CREDIT_LUCKIEST_GUY_TITLE_FONT("CREDIT_LUCKIEST_GUY_TITLE_FONT");

const char* const kFamilies[5] = {"NotoSans_CN-TW", "NotoSans_JP-KO", "roboto", "ar_arial", "luckiestguy"};
const char* const kCuts[3] = {"", "lite", "title"};

std::string fontPath(const char* family, const char* cut) {
    return std::string("gfx/Fonts/") + family + cut + ".fnt";
}

} // namespace GameFonts

namespace {

// Columns of the font table: the language groups.
enum Group { kChinese,
             kJapaneseKorean,
             kCyrillic,
             kArabic,
             kOther,
             // Sizes FontSpec::files, so a new group goes before it and needs a pair in each row
             // of kFonts; a missing pair would be two null pointers.
             kGroupCount };

Group groupOfLanguage(int32_t language) {
    switch (language) {
    case TextMgr::kSimplifiedChinese:
    case TextMgr::kTraditionalChinese:
        return kChinese;
    case TextMgr::kKorean:
    case TextMgr::kJapanese:
        return kJapaneseKorean;
    case TextMgr::kRussian:
        return kCyrillic;
    case TextMgr::kArabic:
        return kArabic;
    default:
        return kOther;
    }
}

struct FontSpec {
    const HashedName* id;
    bool smart;                        // [language font, fallback (when named), system font]
    bool offsets;                      // offsetY -2, the other offsets and spacings 0
    const char* files[kGroupCount][2]; // family and cut per group
    const char* fallback[2];           // the smart fonts' second member (family, cut), or null
};

// The same spellings as in kFamilies, so a renamed font has to change in both places.
constexpr const char* CN = "NotoSans_CN-TW";
constexpr const char* JK = "NotoSans_JP-KO";
constexpr const char* RU = "roboto";
constexpr const char* AR = "ar_arial";
constexpr const char* LG = "luckiestguy";

// Pairs follow the order of Group. SMART_OS_FONT in Japanese takes column 1, NotoSans_JP-KO, then
// ar_arial, then the system font. The size is written out: with a row missing, the last entry
// would be zeroed and registerAll would dereference its null id.
const FontSpec kFonts[9] = {
    {&GameFonts::SMART_OS_FONT_ARIAL, true, false, {{CN, ""}, {JK, ""}, {RU, ""}, {AR, ""}, {AR, ""}}, {nullptr, nullptr}},
    {&GameFonts::SMART_OS_FONT, true, false, {{CN, ""}, {JK, ""}, {RU, ""}, {LG, ""}, {LG, ""}}, {AR, ""}},
    {&GameFonts::SMART_OS_FONT_LITE, true, false, {{CN, "lite"}, {JK, "lite"}, {RU, "lite"}, {LG, "lite"}, {LG, "lite"}}, {AR, "lite"}},
    {&GameFonts::ARIAL_FONT, false, false, {{CN, "lite"}, {JK, "lite"}, {RU, "lite"}, {AR, "lite"}, {AR, "lite"}}, {nullptr, nullptr}},
    {&GameFonts::CREDIT_ARIAL_FONT, false, false, {{AR, "lite"}, {AR, "lite"}, {AR, "lite"}, {AR, "lite"}, {AR, "lite"}}, {nullptr, nullptr}},
    {&GameFonts::LUCKIEST_GUY_FONT, false, true, {{CN, ""}, {JK, ""}, {RU, ""}, {AR, ""}, {LG, ""}}, {nullptr, nullptr}},
    {&GameFonts::LUCKIEST_GUY_LIGHT_FONT, false, true, {{CN, "lite"}, {JK, "lite"}, {RU, "lite"}, {AR, "lite"}, {LG, "lite"}}, {nullptr, nullptr}},
    {&GameFonts::LUCKIEST_GUY_TITLE_FONT, false, true, {{CN, "title"}, {JK, "title"}, {RU, "title"}, {AR, "title"}, {LG, "title"}}, {nullptr, nullptr}},
    {&GameFonts::CREDIT_LUCKIEST_GUY_TITLE_FONT, false, true, {{LG, "title"}, {LG, "title"}, {LG, "title"}, {LG, "title"}, {LG, "title"}}, {nullptr, nullptr}},
};

BasicTextDrawer* basicDrawer(const char* family, const char* cut) {
    // The path is a temporary string, so the pointer passed here is valid only until the
    // constructor returns.
    return new BasicTextDrawer(GameFonts::fontPath(family, cut).c_str());
}

TextDrawer* buildFont(const FontSpec& spec) {
    const TextMgr* texts = TextMgr::getSingleton();
    // Read when the factory runs, so a drawer keeps the script it was built for. Without a
    // TextMgr, kNoLanguage has no case in groupOfLanguage and ends in kOther.
    const Group group = groupOfLanguage(texts ? texts->getLanguageAt(0) : TextMgr::kNoLanguage);
    BasicTextDrawer* first = basicDrawer(spec.files[group][0], spec.files[group][1]);
    TextDrawer* drawer = first;
    if (spec.smart) {
        auto* smart = new SmartTextDrawer(first);
        if (spec.fallback[0]) smart->addDrawer(basicDrawer(spec.fallback[0], spec.fallback[1]));
        // Added last, so the bitmap fonts stand before the system font in the chain.
        smart->addDrawer(new IOSTextDrawer(1.0f, 1.0f, 1.0f, 1.0f));
        drawer = smart;
    }
    drawer->setSize(48.0f);
    if (spec.offsets) {
        // Set on the language font itself; fallbacks would not be shifted.
        first->offsetX = 0.0f;
        first->offsetY = -2.0f;
        first->letterSpacing = 0.0f;
        first->lineSpacing = 0.0f;
    }
    return drawer;
}

template <size_t Index>
TextDrawer* buildFontAt() {
    // A plain function pointer cannot carry a row, so the index is a template argument and each
    // row gets its own function.
    return buildFont(kFonts[Index]);
}

template <size_t... Index>
void registerAll(std::index_sequence<Index...>) {
    (registerTextDrawerFactory(*kFonts[Index].id, &buildFontAt<Index>), ...);
}

} // namespace

void registerGameFonts() { registerAll(std::make_index_sequence<std::size(kFonts)>()); }

ResourceManager::ResourceManager() : m_memMgr(std::make_unique<DefaultResourceMemMgr>()) {}

// Defaulted here because the header only forward-declares DefaultResourceMemMgr, and unique_ptr
// needs the complete type to delete it.
ResourceManager::~ResourceManager() = default;

int32_t ResourceManager::update(int64_t dt) {
    std::lock_guard<Mutex> hold(m_mutex);
    m_memMgr->flushDeferredUnuses(dt);
    return 0;
}

ResourceManager& ResourceManager::getInstance() {
    static ResourceManager instance;
    return instance;
}

const std::vector<std::string>& loadingTipKeys() {
    // Filled once, on the first call; later calls return the same vector, so references to it stay
    // valid.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        char key[32];
        for (int i = 1; i <= 22; ++i) {
            // Padded to three digits: 7 gives "LOADING_TIPS_007", 16 characters and the
            // terminator, well within the buffer.
            std::snprintf(key, sizeof key, "LOADING_TIPS_%03d", i);
            list.emplace_back(key);
        }
        return list;
    }();
    return keys;
}
