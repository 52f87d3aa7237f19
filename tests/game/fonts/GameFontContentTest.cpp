// The game's fonts as baked into the resource tree: each of the fifteen files loads, and in every
// language each text of its table can be drawn by the bitmap fonts the language gets.
#include "engine/text/FontFixture.h"

#include "engine/text/BasicTextDrawer.h"
#include "engine/text/BidiText.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextTable.h"
#include "game/fonts/GameFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;
namespace fs = std::filesystem;

namespace {

// A text manager with no texts, used for its language list alone. It is never passed to
// getTextDrawer, which finds the language through the live text manager, so it has to exist while
// drawers are made.
class LanguageOnly : public TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
};

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, so
// the failure shows up later, where the content is parsed.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GameFontContent : public FontTestBase {
protected:
    void SetUp() override {
        FontTestBase::SetUp();
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        // A path built from null is undefined, and a fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_NE(source, nullptr);
        root = fs::path(source) / "resIOS";
        // Each file is stored under its path relative to the resource root, the form fontPath
        // gives, so the font code finds real content at the names it asks for.
        for (const auto& entry : fs::directory_iterator(root / "gfx" / "Fonts"))
            files.add("gfx/Fonts/" + entry.path().filename().string(), bytes(readFile(entry.path())));
        registerGameFonts();
    }
    fs::path root;
};

TEST_F(GameFontContent, EveryFileLoads) {
    for (const char* family : ::GameFonts::kFamilies) {
        for (const char* cut : ::GameFonts::kCuts) {
            const std::string path = ::GameFonts::fontPath(family, cut);
            FontResource* font = FontResourceMgr::getInstance()->useAndLoad(path.c_str());
            ASSERT_NE(font, nullptr) << path;
            // Non-fatal checks, so one run reports each faulty file and page; only a null font,
            // which cannot be queried, ends the test.
            EXPECT_EQ(font->getState(), 0) << path << " does not load";
            EXPECT_GT(font->getGlyphCount(), 95u) << path;
            for (uint32_t page = 0; page < font->getPageCount(); ++page)
                EXPECT_NE(font->getPage(int32_t(page)), nullptr) << path << " page " << page;
            Resource::release(font);
            // Comes last, because giving up the last use can destroy the font.
            Resource::unuse(font);
        }
    }
}

TEST_F(GameFontContent, EveryTextOfEachLanguageCanBeDrawnByItsFonts) {
    LanguageOnly texts;
    for (int32_t language = 0; language < TextMgr::kLanguageCount; ++language) {
        const char* code = TextMgr::getCodeOfLanguage(language);
        const std::string bytes = readFile(root / "Texts" / (std::string(code) + ".json"));
        TextTable table;
        std::vector<std::string> problems;
        ASSERT_TRUE(readTextTable(bytes.data(), bytes.size(), code, table, problems)) << code;
        // Guards the loops below: over an empty table they would pass without checking a single
        // text.
        ASSERT_GT(table.size(), 20u) << code;
        // Must come before getTextDrawer, since a drawer's font files are chosen when it is made.
        texts.setLanguageAt(0, language);
        for (uint32_t font : {uint32_t(::GameFonts::LUCKIEST_GUY_FONT), uint32_t(::GameFonts::ARIAL_FONT)}) {
            std::unique_ptr<TextDrawer> drawer(getTextDrawer(font));
            ASSERT_NE(drawer, nullptr);
            auto* basic = dynamic_cast<BasicTextDrawer*>(drawer.get());
            ASSERT_NE(basic, nullptr);
            // A font that did not load can render nothing, so this stops with its path instead of
            // one failure per text.
            ASSERT_EQ(basic->getFont()->getState(), 0) << basic->getFont()->getPath() << " does not load";
            for (const auto& [key, text] : table) {
                EXPECT_TRUE(drawer->canRender(text.c_str()))
                    << code << " " << key << " in " << basic->getFont()->getPath();
                // Right-to-left texts are drawn in their display form (presentation forms).
                if (language == TextMgr::kArabic) {
                    // Shaping replaces letters by other code points, so a font covering the stored
                    // text may still lack glyphs for what is drawn. Both forms are therefore
                    // checked.
                    const std::string display = bidiProcess(text.c_str(), 1);
                    EXPECT_TRUE(drawer->canRender(display.c_str()))
                        << code << " " << key << " (display form) in " << basic->getFont()->getPath();
                }
            }
        }
    }
}

} // namespace
