// A menu's picture holds one load on its drawable however often the menu is loaded or unloaded:
// the start-up menus release their picture when loading ends and are unloaded again when the meta
// state deletes them, which must not release the drawable a second time.

#include "game/meta/MetaMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/SubImage.h"
#include "tests/game/presentation/CountingViews.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct PictureSteps {
    const char* name;
    std::vector<char> steps; // 'l' load, 'u' unload
    int32_t loadsAfter;      // loads the drawable holds afterwards
};

void PrintTo(const PictureSteps& steps, std::ostream* out) { *out << steps.name; }

class MetaMenuPicture : public testing::TestWithParam<PictureSteps> {};

TEST_P(MetaMenuPicture, HoldsOneLoadOnItsDrawable) {
    PresentationTest::SpriteRepository sprites({"picture"});
    Kesto::SubImage* image = Kesto::getSubImageByHash(Kesto::djb2Hash("picture"));
    ASSERT_NE(image, nullptr);
    const uint32_t id = image->getId();
    Kesto::Resource::unuse(image);

    testing::internal::CaptureStdout();
    {
        MetaMenu menu("menu", Kesto::djb2Hash("picture"));
        ASSERT_NE(menu.getPicture(), nullptr);
        for (char step : GetParam().steps) {
            if (step == 'l') menu.load();
            else menu.unload();
        }
        EXPECT_EQ(Kesto::DrawableResourceMgr::getInstance()->getLoads(id), GetParam().loadsAfter);
        menu.unload();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("which is not loaded"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(Steps, MetaMenuPicture,
                         testing::Values(PictureSteps{"UnloadedAfterLoadingThenDeleted", {'l', 'u', 'u'}, 0},
                                         PictureSteps{"LoadedTwiceUnloadedOnce", {'l', 'l', 'u'}, 0},
                                         PictureSteps{"NeverLoaded", {'u'}, 0},
                                         PictureSteps{"LoadedAgainAfterAnUnload", {'l', 'u', 'l'}, 1}),
                         [](const testing::TestParamInfo<PictureSteps>& info) { return std::string(info.param.name); });

} // namespace
