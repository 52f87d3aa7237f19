/*
 * Gives each font test its own set of managers and an in-memory file tree. SetUp puts the managers
 * into the static handles through which the engine finds them, then adds the font texts and page
 * images. TearDown checks that nothing is still held and takes the managers out again. The handles
 * are shared by the whole process, so only one such fixture can be active at a time.
 */
#pragma once
// Fonts served from memory for the font and drawer tests: the ".fnt" texts and their page images
// come from a memory file manager, and the file, texture and font managers run on the calling
// thread.

#include "engine/files/FileResMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/graphics/TextureMgr.h"
#include "engine/text/FontResource.h"
#include "engine/graphics/TextureTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KestoTest {

// A Latin font of design size 32: A, B, C, V, W and '?', kerning (A, V) = -2.
inline const char kLatinFont[] =
    "info face=\"Test\" size=-32 bold=0 outline=0\n"
    "common lineHeight=40 base=30 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"latin_0.png\"\n"
    "chars count=6\n"
    "char id=65 x=1 y=2 width=18 height=24 xoffset=1 yoffset=6 xadvance=20 page=0 chnl=15\n"
    "char id=66 x=21 y=2 width=16 height=24 xoffset=2 yoffset=6 xadvance=18 page=0 chnl=15\n"
    "char id=67 x=41 y=2 width=17 height=24 xoffset=1 yoffset=6 xadvance=19 page=0 chnl=15\n"
    "char id=86 x=1 y=30 width=18 height=24 xoffset=0 yoffset=6 xadvance=19 page=0 chnl=15\n"
    "char id=87 x=21 y=30 width=24 height=24 xoffset=0 yoffset=6 xadvance=26 page=0 chnl=15\n"
    "char id=63 x=45 y=30 width=12 height=24 xoffset=1 yoffset=6 xadvance=14 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

// An Arabic font: alef, beh, teh (isolated and final forms), size 32.
inline const char kArabicFont[] =
    "info size=32 outline=0\n"
    "common lineHeight=44 base=32 pages=1 packed=0\n"
    "page id=0 file=\"arabic_0.png\"\n"
    "char id=1575 x=0 y=0 width=6 height=28 xoffset=1 yoffset=4 xadvance=8 page=0 chnl=15\n"
    "char id=1576 x=8 y=0 width=20 height=20 xoffset=1 yoffset=12 xadvance=22 page=0 chnl=15\n"
    "char id=1578 x=30 y=0 width=20 height=20 xoffset=1 yoffset=12 xadvance=22 page=0 chnl=15\n"
    "char id=65165 x=0 y=30 width=6 height=28 xoffset=1 yoffset=4 xadvance=8 page=0 chnl=15\n"
    "char id=65167 x=8 y=30 width=20 height=20 xoffset=1 yoffset=12 xadvance=22 page=0 chnl=15\n";

class FontTestBase : public testing::Test {
protected:
    void SetUp() override {
        Kesto::setGraphicsBackend(&backend);
        Kesto::TexResH::s_customResMgr = &textures;
        Kesto::FileResMgrHandle::s_customResMgr = &fileResources;
        Kesto::FontResH::s_customResMgr = &fonts;
        // With flags 0 a load is finished when the call returns, so a test can check the state and
        // the glyphs at once.
        textures.setFlags(0);
        fileResources.setFlags(0);
        fonts.setFlags(0);
        // Two by two pixels of four bytes make the 16 bytes of 0xFF, an opaque white image. The
        // tests compare which texture a page is, not its size or pixels.
        const std::vector<uint8_t> page = makePng(2, 2, LCT_RGBA, 8, std::vector<uint8_t>(16, 0xFF));
        // The roboto pages have no font text here, because FontResourceTest adds a different one
        // for each row.
        for (const char* name : {"gfx/Fonts/latin_0.png", "gfx/Fonts/arabic_0.png", "gfx/Fonts/roboto_0.png",
                                 "gfx/Fonts/roboto_1.png"})
            files.add(name, page);
        files.add("gfx/Fonts/latin.fnt", bytes(kLatinFont));
        files.add("gfx/Fonts/arabic.fnt", bytes(kArabicFont));
    }
    // The counts are checked while the managers are still installed. EXPECT rather than ASSERT
    // lets the handles be cleared even after a leak, so the next test does not meet pointers to
    // destroyed managers.
    void TearDown() override {
        EXPECT_EQ(fonts.getResourceCount(), 0u) << "a font was not released";
        EXPECT_EQ(textures.getResourceCount(), 0u) << "a page texture was not released";
        Kesto::FontResH::s_customResMgr = nullptr;
        Kesto::FileResMgrHandle::s_customResMgr = nullptr;
        Kesto::TexResH::s_customResMgr = nullptr;
        Kesto::setGraphicsBackend(nullptr);
    }

    // The conversion to std::string stops at the literal's terminator, so the files end with their
    // last line feed and hold no zero byte.
    static std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

    Kesto::Texture* findTexture(const char* path) { return textures.find(textures.keyToId(path)); }

    // Members are destroyed in reverse order, so the fonts go before the file and texture managers
    // they load from, and the backend goes last.
    Kesto::GraphicsBackend backend;
    MemoryFileMgr files;
    Kesto::IPTextureLoader loader;
    Kesto::TexResourceMgr textures;
    Kesto::FileResMgr fileResources;
    Kesto::FontResourceMgr fonts;
};

} // namespace KestoTest
