/*
 * Checks that two threads loading different textures at once share a single read of the wrapping
 * description, and that each texture still gets the wrapping its name calls for.
 */
#include "tests/game/presentation/TextureFixture.h"

#include <thread>

using namespace Kesto;
using namespace GulperTest;

TEST_F(TextureFactoryTest, TwoThreadsReadTheDescriptionOnce) {
    files.add(GAMETextureFactory::kDescriptionPath,
              bytesOf(R"({"TexturesWrapping":[{"NameIncludes":"water","Wrapping":"MIRROR"}]})"));
    files.add("gfx/water.png", onePixel(200, 100, 0, 128));
    files.add("gfx/sand.png", onePixel(200, 100, 0, 128));
    GAMETextureFactory& f = make();
    Texture* got[2] = {};
    std::thread a([&] { got[0] = TexResourceMgr::getTexture("gfx/water.png"); });
    std::thread b([&] { got[1] = TexResourceMgr::getTexture("gfx/sand.png"); });
    a.join();
    b.join();
    EXPECT_EQ(f.getDescriptionReads(), 1);
    // One read for the description and one for each of the two pictures.
    EXPECT_EQ(files.reads, 3);
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_EQ(got[0]->getFlags() & 0xFCu, 84u);
    EXPECT_EQ(got[1]->getFlags() & 0xFCu, 0u);
}
