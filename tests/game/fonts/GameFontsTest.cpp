// The game's nine fonts by language, over small fonts served from memory (the Latin test font
// stands in for every family but ar_arial, which the Arabic test font stands in for), the font
// registry, the game's resource manager and the loading-tip keys.
#include "engine/text/FontFixture.h"

#include "engine/resources/ResourceMemMgr.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"
#include "game/fonts/GameFonts.h"
#include "platform/IOSTextDrawer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// A text manager holding only a language list.
class LanguageOnly : public TextMgr {
public:
    // Sets the language at construction, so a drawer requested while this object lives is already
    // chosen for it.
    explicit LanguageOnly(int32_t language) { setLanguageAt(0, language); }
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
};

// In UTF-8, D8 A8 is U+0628 and D8 A7 is U+0627. The Latin test font has neither, which is what
// moves this text past the first member of a smart drawer.
const char kArabicText[] = "\xD8\xA8\xD8\xA7"; // beh alef: in the Arabic test font only

// Puts a loadable font behind each path of the family and cut table. Many paths hold identical
// bytes, so the tests tell fonts apart by path and not by glyphs.
class GameFontTable : public FontTestBase {
protected:
    void SetUp() override {
        FontTestBase::SetUp();
        for (const char* family : ::GameFonts::kFamilies)
            for (const char* cut : ::GameFonts::kCuts)
                files.add(::GameFonts::fontPath(family, cut),
                          bytes(std::string(family) == "ar_arial" ? kArabicFont : kLatinFont));
        registerGameFonts();
    }

    // The path of a basic drawer's font.
    static std::string pathOf(TextDrawer* drawer) {
        // A null drawer, a drawer of another kind or a missing font all give the placeholder text,
        // so a wrong result appears as a readable mismatch instead of a crash.
        auto* basic = dynamic_cast<BasicTextDrawer*>(drawer);
        return basic && basic->getFont() ? basic->getFont()->getPath() : "(not a bitmap drawer)";
    }
    // Flattens a drawer into names that can be compared: a smart drawer gives its members in
    // fallback order, with "system" for the system font, and any other drawer gives a list of one.
    // One table can thus describe both kinds.
    static std::vector<std::string> membersOf(TextDrawer* drawer) {
        std::vector<std::string> members;
        auto* smart = dynamic_cast<SmartTextDrawer*>(drawer);
        if (!smart) return {pathOf(drawer)};
        for (TextDrawer* member : smart->getDrawers())
            members.push_back(dynamic_cast<IOSTextDrawer*>(member) ? "system" : pathOf(member));
        return members;
    }
};

TEST_F(GameFontTable, IdsAreTheHashedFontNames) {
    const struct {
        const char* name;
        uint32_t id;
    } rows[] = {
        {"SMART_OS_FONT_ARIAL", 4062152619u},
        {"SMART_OS_FONT_LITE", 3767696080u},
        {"SMART_OS_FONT", 2028066467u},
        {"ARIAL_FONT", 783216836u},
        {"LUCKIEST_GUY_FONT", 3209364947u},
        {"LUCKIEST_GUY_TITLE_FONT", 1747976532u},
        {"LUCKIEST_GUY_LIGHT_FONT", 932714314u},
        {"CREDIT_ARIAL_FONT", 3069458942u},
        {"CREDIT_LUCKIEST_GUY_TITLE_FONT", 898693326u},
    };
    // Paired with rows by index, so both lists must keep the same order and length; the loop takes
    // its bound from rows alone.
    const uint32_t ids[] = {::GameFonts::SMART_OS_FONT_ARIAL, ::GameFonts::SMART_OS_FONT_LITE,
                            ::GameFonts::SMART_OS_FONT, ::GameFonts::ARIAL_FONT,
                            ::GameFonts::LUCKIEST_GUY_FONT, ::GameFonts::LUCKIEST_GUY_TITLE_FONT,
                            ::GameFonts::LUCKIEST_GUY_LIGHT_FONT, ::GameFonts::CREDIT_ARIAL_FONT,
                            ::GameFonts::CREDIT_LUCKIEST_GUY_TITLE_FONT};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(ids[i], rows[i].id) << rows[i].name;
        // Checks both directions: hashing the name gives the id, and looking up the id gives the
        // name back. A name changed without its id fails here.
        EXPECT_EQ(djb2Hash(rows[i].name), rows[i].id) << rows[i].name;
        EXPECT_STREQ(lookupHashedName(rows[i].id), rows[i].name);
        // No text manager exists in this test, so each id must also yield a drawer with no
        // language set.
        std::unique_ptr<TextDrawer> drawer(getTextDrawer(rows[i].id));
        EXPECT_NE(drawer, nullptr) << rows[i].name;
    }
}

TEST_F(GameFontTable, EachFontTakesTheFilesOfTheLanguageGroup) {
    const std::string F = "gfx/Fonts/";
    // Each row gives a language, a font id and the files expected in fallback order. For example,
    // Russian with SMART_OS_FONT_LITE tries robotolite.fnt, then ar_ariallite.fnt, then the system
    // font, while Arabic with LUCKIEST_GUY_LIGHT_FONT has ar_ariallite.fnt alone. Japanese and
    // Korean share the NotoSans_JP-KO family, and the two Chinese languages share NotoSans_CN-TW.
    const struct {
        int32_t language;
        uint32_t font;
        std::vector<std::string> members;
    } rows[] = {
        {TextMgr::kJapanese, ::GameFonts::LUCKIEST_GUY_FONT, {F + "NotoSans_JP-KO.fnt"}},
        {TextMgr::kKorean, ::GameFonts::ARIAL_FONT, {F + "NotoSans_JP-KOlite.fnt"}},
        {TextMgr::kSimplifiedChinese, ::GameFonts::LUCKIEST_GUY_TITLE_FONT, {F + "NotoSans_CN-TWtitle.fnt"}},
        {TextMgr::kTraditionalChinese, ::GameFonts::SMART_OS_FONT_ARIAL, {F + "NotoSans_CN-TW.fnt", "system"}},
        {TextMgr::kRussian, ::GameFonts::SMART_OS_FONT_LITE, {F + "robotolite.fnt", F + "ar_ariallite.fnt", "system"}},
        {TextMgr::kArabic, ::GameFonts::SMART_OS_FONT, {F + "luckiestguy.fnt", F + "ar_arial.fnt", "system"}},
        {TextMgr::kArabic, ::GameFonts::LUCKIEST_GUY_LIGHT_FONT, {F + "ar_ariallite.fnt"}},
        {TextMgr::kArabic, ::GameFonts::CREDIT_LUCKIEST_GUY_TITLE_FONT, {F + "luckiestguytitle.fnt"}},
        {TextMgr::kFrench, ::GameFonts::LUCKIEST_GUY_FONT, {F + "luckiestguy.fnt"}},
        {TextMgr::kEnglish, ::GameFonts::SMART_OS_FONT_ARIAL, {F + "ar_arial.fnt", "system"}},
        {TextMgr::kDutch, ::GameFonts::CREDIT_ARIAL_FONT, {F + "ar_ariallite.fnt"}},
        // Language unset: the "other" column.
        {TextMgr::kNoLanguage, ::GameFonts::LUCKIEST_GUY_LIGHT_FONT, {F + "luckiestguylite.fnt"}},
        {TextMgr::kNoLanguage, ::GameFonts::SMART_OS_FONT, {F + "luckiestguy.fnt", F + "ar_arial.fnt", "system"}},
    };
    for (const auto& row : rows) {
        // Lives for one row only, so each row starts from its own language and none is left in
        // place for the check after the loop.
        LanguageOnly texts(row.language);
        std::unique_ptr<TextDrawer> drawer(getTextDrawer(row.font));
        ASSERT_NE(drawer, nullptr);
        // Comparing whole lists also catches a missing, extra or reordered member.
        EXPECT_EQ(membersOf(drawer.get()), row.members) << "language " << row.language << ", font " << row.font;
    }
    // No text manager at all reads as the language unset.
    std::unique_ptr<TextDrawer> drawer(getTextDrawer(::GameFonts::LUCKIEST_GUY_FONT));
    EXPECT_EQ(pathOf(drawer.get()), F + "luckiestguy.fnt");
}

TEST_F(GameFontTable, SizeOffsetsAndTheSmartFallbacks) {
    LanguageOnly texts(TextMgr::kJapanese);
    std::unique_ptr<TextDrawer> title(getTextDrawer(::GameFonts::LUCKIEST_GUY_FONT));
    auto* basic = dynamic_cast<BasicTextDrawer*>(title.get());
    ASSERT_NE(basic, nullptr);
    EXPECT_FLOAT_EQ(basic->getLineHeight(), 48.0f); // size 48
    EXPECT_EQ(basic->offsetY, -2.0f);
    EXPECT_EQ(basic->offsetX, 0.0f);
    EXPECT_EQ(basic->letterSpacing, 0.0f);
    EXPECT_EQ(basic->lineSpacing, 0.0f);
    std::unique_ptr<TextDrawer> arial(getTextDrawer(::GameFonts::ARIAL_FONT));
    // Under the same language this font has no vertical offset, so the -2 above goes with the font
    // id and not with Japanese as a whole.
    EXPECT_EQ(dynamic_cast<BasicTextDrawer*>(arial.get())->offsetY, 0.0f);

    // Affects the drawers requested from here on; the next one gets the Arabic chain of
    // luckiestguy.fnt, ar_arial.fnt and the system font.
    texts.setLanguageAt(0, TextMgr::kArabic);
    std::unique_ptr<TextDrawer> smart(getTextDrawer(::GameFonts::SMART_OS_FONT));
    auto* chain = dynamic_cast<SmartTextDrawer*>(smart.get());
    ASSERT_NE(chain, nullptr);
    // Equal line heights keep a line's height the same whichever member ends up drawing the text.
    for (TextDrawer* member : chain->getDrawers()) EXPECT_FLOAT_EQ(member->getLineHeight(), 48.0f);
    // The first member able to draw the whole text wins. "ABC" stays with the Latin font at 0, and
    // the Arabic letters go to 1. The emoji U+1F600 is in neither test font and falls to 2. "A"
    // followed by beh also falls to 2: the Latin font lacks beh and the Arabic one lacks "A", and
    // a text is not split between members.
    const struct {
        const char* text;
        size_t member;
    } rows[] = {{"ABC", 0}, {kArabicText, 1}, {"\xF0\x9F\x98\x80", 2}, {"A\xD8\xA8", 2}};
    for (const auto& row : rows) {
        // The choice is made anew for each text, so one drawer can serve all the rows.
        smart->setText(row.text);
        EXPECT_EQ(chain->getCurrent(), chain->getDrawers()[row.member]) << row.text;
    }
}

// The caller owns each drawer it gets, hence the unique_ptr, while the font behind them is a
// shared resource: two drawers, one font pointer and a resource count of 1.
TEST_F(GameFontTable, DrawersAreNewEachCallAndShareTheirFonts) {
    LanguageOnly texts(TextMgr::kEnglish);
    std::unique_ptr<TextDrawer> a(getTextDrawer(::GameFonts::LUCKIEST_GUY_FONT));
    std::unique_ptr<TextDrawer> b(getTextDrawer(::GameFonts::LUCKIEST_GUY_FONT));
    ASSERT_NE(a.get(), b.get());
    EXPECT_EQ(dynamic_cast<BasicTextDrawer*>(a.get())->getFont(), dynamic_cast<BasicTextDrawer*>(b.get())->getFont());
    EXPECT_EQ(fonts.getResourceCount(), 1u);
}

TEST_F(GameFontTable, RegistryKeepsTheFirstFactoryAndKnowsNoOtherId) {
    EXPECT_EQ(getTextDrawer(djb2Hash("NO_SUCH_FONT")), nullptr);
    // A second registration of a game font keeps the game's factory.
    registerTextDrawerFactory(::GameFonts::ARIAL_FONT,
                              []() -> TextDrawer* { return new IOSTextDrawer(1.0f, 1.0f, 1.0f, 1.0f); });
    // Had the second registration won, this would be an IOSTextDrawer and the cast below would
    // give null.
    std::unique_ptr<TextDrawer> drawer(getTextDrawer(::GameFonts::ARIAL_FONT));
    EXPECT_NE(dynamic_cast<BasicTextDrawer*>(drawer.get()), nullptr);
}

TEST_F(GameFontTable, AFontThatDoesNotLoadDrawsNothingAndTheSmartDrawerPassesItsTextOn) {
    LanguageOnly texts(TextMgr::kRussian);
    // Overrides the good bytes that SetUp stored at this path. It has to happen before
    // getTextDrawer, which brings the font into use.
    files.add("gfx/Fonts/roboto.fnt", bytes("not a font"));
    std::unique_ptr<TextDrawer> smart(getTextDrawer(::GameFonts::SMART_OS_FONT));
    auto* chain = dynamic_cast<SmartTextDrawer*>(smart.get());
    ASSERT_NE(chain, nullptr);
    TextDrawer* broken = chain->getDrawers()[0];
    EXPECT_FALSE(broken->canRender("ABC"));
    smart->setText("ABC");
    // The broken font refuses the text, and ar_arial.fnt, here the Arabic test font, has no Latin
    // letters, so "ABC" passes two members and reaches the system font.
    EXPECT_NE(chain->getCurrent(), broken);
    EXPECT_NE(dynamic_cast<IOSTextDrawer*>(chain->getCurrent()), nullptr);
}

TEST(GameResources, LoadingTipKeysInOrder) {
    const std::vector<std::string>& keys = loadingTipKeys();
    // Fatal, because front, back and the index below need a filled list.
    ASSERT_EQ(keys.size(), 22u);
    EXPECT_EQ(keys.front(), "LOADING_TIPS_001");
    // Numbers start at 1 and are padded to three digits, so index 9 holds 010.
    EXPECT_EQ(keys[9], "LOADING_TIPS_010");
    EXPECT_EQ(keys.back(), "LOADING_TIPS_022");
}

// Makes destruction visible from outside: the counter belongs to the test and can still be read
// once the resource is gone, when its own pointer no longer can.
class CountedResource : public Resource {
public:
    explicit CountedResource(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountedResource() override { --*m_alive; }
    void load() override {}
    void unload() override {}

private:
    int* m_alive;
};

TEST(GameResources, UpdateFlushesTheDeferredUnuses) {
    ResourceManager manager;
    int alive = 0;
    auto* resource = new CountedResource(&alive);
    // From here the use count governs the resource's lifetime, so the test never deletes it.
    manager.getMemMgr().use(resource);
    // Only queues the release. The resource must survive until the manager's next update, which is
    // why alive is still 1 below and drops to 0 after update.
    manager.getMemMgr().unuseLater(resource);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(manager.update(16), 0);
    EXPECT_EQ(alive, 0);
}

} // namespace
