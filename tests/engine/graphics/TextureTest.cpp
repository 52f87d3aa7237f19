// Textures without a GPU: descriptions, names and ids, memory estimates, and the texture manager
// with its placeholder, over the default (CPU) graphics backend.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/graphics/TextureMgr.h"
#include "tests/engine/graphics/TextureTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kesto;
using namespace KestoTest;

// Checks texture descriptions, names and ids and memory estimates on plain objects, then the
// manager's loading, sharing, placeholder and reload. The manager tests run on a fixture that
// installs a backend and a manager through globals and keeps PNG files in memory. A path given to
// the static getTexture ends as a texture made by that backend, which counts creations and keeps
// the first pixel. The tests pair each getTexture with one release and one unuse.
TEST(Texture, Make2DMipCounts) {
    // A request of 0 is raised to 1, and a large one is capped at the full chain of the longer
    // side: 256 halves down to 1 in 9 levels, 5 in 3 (5, 2, 1). A request within the chain, such
    // as 3 of 9, is kept.
    const struct {
        uint16_t w, h;
        uint8_t mips, expected;
    } cases[] = {{256, 64, 0, 1}, {256, 64, 20, 9}, {1, 1, 5, 2}, {256, 64, 3, 3}, {3, 5, 20, 3}};
    for (const auto& c : cases) {
        const TextureDesc desc = TextureDesc::make2D(c.w, c.h, 6, c.mips, 0x20);
        EXPECT_EQ(desc.mipCount, c.expected) << c.w << "x" << c.h << " " << int(c.mips);
        EXPECT_EQ(desc.depth, 1);
        EXPECT_EQ(desc.layerCount, 1);
        EXPECT_EQ(desc.flags, 0x20u);
    }
    EXPECT_EQ(TextureDesc::make2DAttachment(8, 8, 6, 1, true).flags, 0x8000u);
    EXPECT_EQ(TextureDesc::make2DAttachment(8, 8, 6, 1, false).flags, 0u);
}

TEST(Texture, Descriptions) {
    Texture fresh;
    EXPECT_EQ(fresh.getFormat(), 51);
    EXPECT_EQ(fresh.getKind(), 4);
    Texture depth;
    // No flags are passed in, so the 0x8000 comes from the format alone.
    depth.initFromDesc(TextureDesc::make2D(8, 8, 48, 1, 0));
    EXPECT_EQ(depth.getFlags(), 0x8000u);
    EXPECT_EQ(depth.getKind(), 0);
    TextureData cube;
    cube.width = cube.height = 4;
    cube.cube = 1;
    cube.premultiplied = 1;
    cube.setLayerCount(6);
    Texture fromCube;
    // The caller's 0x4 is kept and joined with 0x2000, which initFromData derives from the data.
    // The six faces count as layers, so the depth stays 1.
    fromCube.initFromData(cube, 0x4);
    EXPECT_EQ(fromCube.getKind(), 3);
    EXPECT_EQ(fromCube.getDepth(), 1);
    EXPECT_EQ(fromCube.getFlags(), 0x2004u);
    TextureData array;
    array.setLayerCount(2);
    Texture fromArray;
    fromArray.initFromData(array, 0);
    EXPECT_EQ(fromArray.getKind(), 1);
}

TEST(Texture, NamesAndIds) {
    Texture a, b;
    EXPECT_NE(a.getId(), b.getId());
    const std::string unnamed = a.getDebugName();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the text is free to vary.
    EXPECT_EQ(unnamed.rfind("No Debug Name 0x", 0), 0u) << unnamed;
    // Naming replaces the initial id. The path is lowercased and its backslashes turned before
    // hashing, so different spellings of one path give one id.
    a.setName("Textures\\Hero.PNG");
    EXPECT_EQ(a.getName(), "textures/hero.png");
    EXPECT_EQ(a.getId(), hashTexturePath("Textures\\Hero.PNG"));
    EXPECT_EQ(a.getId(), djb2Hash("textures/hero.png"));
    EXPECT_EQ(a.getDebugName(), "textures/hero.png");
    EXPECT_EQ(hashTexturePath(""), 0u);
}

TEST(Texture, MemorySizes) {
    // For format 6 a level takes 4 bytes a pixel but at least 64. With four levels of 8x8 that is
    // 256, then 64 for 4x4, then 16 and 4 both raised to 64. Format 32 takes half a byte a pixel,
    // and its 32 bytes stay below that floor.
    const struct {
        uint16_t w, h;
        uint8_t format, mips;
        uint32_t bytes;
    } cases[] = {{1, 1, 6, 1, 64}, {8, 8, 6, 1, 256}, {8, 8, 6, 4, 256 + 64 + 64 + 64}, {8, 8, 32, 1, 32}};
    for (const auto& c : cases) {
        TextureDesc desc = TextureDesc::make2D(c.w, c.h, c.format, 1, 0);
        // Written straight into the description, so the cap in make2D plays no part in the sizes.
        desc.mipCount = c.mips;
        Texture t;
        t.initFromDesc(desc);
        EXPECT_EQ(t.getMemorySize(), c.bytes) << c.w << " " << int(c.format);
    }
}

namespace {

// The default backend, keeping the first pixel of the last texture made from data.
class PixelBackend : public GraphicsBackend {
public:
    Texture* createTextureFromData(const TextureData& data, uint32_t flags) override {
        // Reset first, so data without a first level leaves 0 and not the pixel of an earlier
        // texture.
        lastFirstPixel = 0;
        if (data.layer(0).data[0]) std::memcpy(&lastFirstPixel, data.layer(0).data[0], 4);
        ++made;
        return GraphicsBackend::createTextureFromData(data, flags);
    }
    uint32_t lastFirstPixel = 0;
    int made = 0;
};

class TextureManager : public testing::Test {
protected:
    void SetUp() override {
        setGraphicsBackend(&backend);
        TexResH::s_customResMgr = &mgr;
        // With loading on the calling thread, the tests can check state and size as soon as
        // getTexture returns.
        mgr.setFlags(0); // on the calling thread
        files.add("ui/logo.png", makePng(2, 2, LCT_RGBA, 8, std::vector<uint8_t>(16, 0x40)));
    }
    // Both globals point at members of the fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        TexResH::s_customResMgr = nullptr;
        setGraphicsBackend(nullptr);
    }
    PixelBackend backend;
    MemoryFileMgr files;
    IPTextureLoader loader;
    // Declared last and so destroyed first, while the loader, files and backend still exist.
    TexResourceMgr mgr;
};

} // namespace

TEST_F(TextureManager, SharesTexturesByPathAndMapsDds) {
    // The .DDS ending is looked up as .png and case is ignored, so both calls reach one texture:
    // one creation, two uses.
    Texture* a = TexResourceMgr::getTexture("ui/logo.DDS");
    Texture* b = TexResourceMgr::getTexture("UI/Logo.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getName(), "ui/logo.png");
    EXPECT_EQ(a->getWidth(), 2);
    EXPECT_EQ(a->getState(), 0);
    EXPECT_EQ(backend.made, 1);
    EXPECT_EQ(mgr.getUses(a->getId()), 2);
    Resource::release(a);
    Resource::release(b);
    Resource::unuse(a);
    Resource::unuse(b);
    // The manager lets go of the texture once both uses are returned.
    EXPECT_EQ(mgr.getResourceCount(), 0u);
}

TEST_F(TextureManager, AFailedLoadGivesAVisiblePlaceholder) {
    testing::internal::CaptureStdout();
    Texture* missing = TexResourceMgr::getTexture("ui/missing.png");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getState(), kResourceStateFailed);
    EXPECT_EQ(missing->getWidth(), 16);
    EXPECT_EQ(missing->getFormat(), 6);
    // The placeholder is built from pixel data through the backend, so its colour can be read here
    // without a GPU.
    EXPECT_EQ(backend.lastFirstPixel, TexResourceMgr::kPlaceholderColour);
    EXPECT_EQ(missing->getName(), "ui/missing.png");
    EXPECT_NE(out.find("\"ui/missing.png\""), std::string::npos) << out;
    // Found again by id, without another load.
    EXPECT_EQ(TexResourceMgr::getTexture("ui/missing.png"), missing);
    // Still the one creation, that of the placeholder: a failed path isn't tried again on the next
    // request.
    EXPECT_EQ(backend.made, 1);
    Resource::release(missing);
    Resource::release(missing);
    Resource::unuse(missing);
    Resource::unuse(missing);
}

TEST_F(TextureManager, ReloadRebuildsInPlace) {
    Texture* logo = TexResourceMgr::getTexture("ui/logo.png");
    const uint32_t id = logo->getId();
    // Replaces the bytes under the same path with a 4x2 image (32 bytes of RGBA), so the new width
    // shows that the file was read again.
    files.add("ui/logo.png", makePng(4, 2, LCT_RGBA, 8, std::vector<uint8_t>(32, 0x80)));
    EXPECT_TRUE(mgr.reload(id));
    EXPECT_EQ(logo->getWidth(), 4);
    // Object and id both survive a reload, so pointers held by callers stay usable.
    EXPECT_EQ(logo->getId(), id);
    EXPECT_FALSE(mgr.reload(12345));
    // Only the eight signature bytes: recognisable as PNG, but with no header or pixels to decode.
    // The reload fails and the texture keeps its previous 4-pixel width.
    files.add("ui/logo.png", std::vector<uint8_t>(kPngSignatureBytes, kPngSignatureBytes + 8));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mgr.reload(id));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(logo->getWidth(), 4);
    Resource::release(logo);
    Resource::unuse(logo);
}

TEST_F(TextureManager, AddedTexturesAreFoundById) {
    Texture* made = createRenderTexture(8, 8, 6, 0);
    TexResourceMgr::addTexture(made);
    // Null is accepted and ignored.
    TexResourceMgr::addTexture(nullptr);
    EXPECT_EQ(mgr.find(made->getId()), made);
    Resource::unuse(made);
}
