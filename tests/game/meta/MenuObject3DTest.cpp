// 3D objects inside menus: the model and badge paths, the paint steps as numbers, and the title
// character loaded from the generated content on the Vulkan device through the pipeline that the
// game engine's registry holds: its start, its costume parts, and what it does without a pipeline.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <string>

#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/World.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/renderer/DrawObject.h"
#include "game/meta/GulperMenu.h"
#include "game/meta/MedalMenu.h"
#include "game/meta/MenuUtils.h"
#include "game/playerdata/SkinCostume.h"
#include "game/playerdata/SkinMgr.h"
#include "game/presentation/Display3DDependency.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/root/GameEngine.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/vulkan/shaders/ShaderTestSupport.h"
#include "tests/support/ScreenProjection.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;
using ::testing::HasSubstr;

namespace {

// ---- paths ----------------------------------------------------------------------------------

struct ModelCase {
    // Name of the case as it appears in the test's name, followed by the two arguments and the
    // path they must give.
    const char* name;
    int32_t model;
    bool bot;
    const char* path;
};

class ModelPath : public ::testing::TestWithParam<ModelCase> {};

// The path is worked out by a static function, so these cases need neither a device nor any
// content.
TEST_P(ModelPath, ByNumberAndBot) { EXPECT_EQ(GulperMenu::getModelPath(GetParam().model, GetParam().bot), GetParam().path); }

// Numbers outside 1 to 4 fall back to model 1, so 0 and 5 give gulper1. A bot shares the folder of
// its number but has its own file, gulpbot3 for 3. With a number out of range the bot flag is
// dropped too, so bot 0 and bot -2 give the normal gulper1.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelPath,
    ::testing::Values(ModelCase{"One", 1, false, "assets3d/gulpers/gulper1/gulper1_menu.3da.lua"},
                      ModelCase{"Four", 4, false, "assets3d/gulpers/gulper4/gulper4_menu.3da.lua"},
                      ModelCase{"BotThree", 3, true, "assets3d/gulpers/gulper3/gulpbot3_menu.3da.lua"},
                      ModelCase{"ZeroIsOne", 0, false, "assets3d/gulpers/gulper1/gulper1_menu.3da.lua"},
                      ModelCase{"FiveIsOne", 5, false, "assets3d/gulpers/gulper1/gulper1_menu.3da.lua"},
                      ModelCase{"BotZeroIsTheNormalOne", 0, true, "assets3d/gulpers/gulper1/gulper1_menu.3da.lua"},
                      ModelCase{"NegativeBot", -2, true, "assets3d/gulpers/gulper1/gulper1_menu.3da.lua"}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

// Tier and level are kept apart here, while the code under test takes them joined in one medal
// value.
struct BadgeCase {
    const char* name;
    int32_t tier, level;
    const char* path;
};

class BadgePath : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(BadgePath, ByTierAndLevel) {
    std::string path;
    // makeMedal() joins the two numbers and getBadgePath() takes them apart again, so each case
    // checks the round trip as well, negative numbers included. The path comes back through the
    // string argument.
    MedalMenu::getBadgePath(MedalMenu::makeMedal(GetParam().tier, GetParam().level), path);
    EXPECT_EQ(path, GetParam().path);
}

// Levels outside 1 to 3 become 3, so silver 7 and gold -1 both give badge3. An unknown tier
// becomes bronze but keeps its level: tier 9 with level 2 is bronze badge2. Tiers 0 and 6 have a
// single model each and ignore the level.
INSTANTIATE_TEST_SUITE_P(
    Medals, BadgePath,
    ::testing::Values(BadgeCase{"None", 0, 2, "assets3d/badges/badge_None/NObadge.3da.lua"},
                      BadgeCase{"BronzeOne", 1, 1, "assets3d/badges/badge_bronze/badge1.3da.lua"},
                      BadgeCase{"GoldTwo", 3, 2, "assets3d/badges/badge_gold/badge2.3da.lua"},
                      BadgeCase{"SilverSevenIsThree", 2, 7, "assets3d/badges/badge_silver/badge3.3da.lua"},
                      BadgeCase{"CrystalThree", 4, 3, "assets3d/badges/badge_crystal/badge3.3da.lua"},
                      BadgeCase{"DiamondOne", 5, 1, "assets3d/badges/badge_diamond/badge1.3da.lua"},
                      BadgeCase{"NegativeLevelIsThree", 3, -1, "assets3d/badges/badge_gold/badge3.3da.lua"},
                      BadgeCase{"LegendaryIgnoresTheLevel", 6, 2, "assets3d/badges/badge_legendary/badge1.3da.lua"},
                      BadgeCase{"TierNineIsBronze", 9, 2, "assets3d/badges/badge_bronze/badge2.3da.lua"},
                      BadgeCase{"NegativeTierIsBronze", -1, 1, "assets3d/badges/badge_bronze/badge1.3da.lua"}),
    [](const ::testing::TestParamInfo<BadgeCase>& info) { return info.param.name; });

// ---- paint steps ----------------------------------------------------------------------------

constexpr float kW = 1280.0f, kH = 720.0f;

// Eye at the origin looking along +z with y up, 90 degrees high (top bound 1), taken on the world
// axes in force as a menu camera is.
Camera3D straightCamera() {
    const Matrix44& axes = getWorldAxes();
    Camera3D camera;
    // A vertical angle of a quarter turn with the near plane at 1 makes the top bound tan(45
    // degrees) = 1, which keeps the expected distances below simple.
    camera.setPerspective(0, 3.14159265f / 2.0f, kW / kH, 1.0f, 100.0f);
    // The looked-at point and the up direction go through the world axes, so the camera turns
    // along with them. The axes are read at this moment: a camera built before setWorldAxes()
    // keeps the old ones.
    camera.lookAt(Vector3{0.0f, 0.0f, 0.0f}, axes.transformPoint(Vector3{0.0f, 0.0f, 1.0f}),
                  axes.transformPoint(Vector3{0.0f, 1.0f, 0.0f}));
    camera.update();
    return camera;
}

// The identity axes, as before any game world has set the 3D scene's (a game engine made by an
// earlier test sets them for the whole process).
TEST(MenuPlacement, TheScreenCentreIsTheWorldOrigin) {
    // The axes belong to the whole process, so they are set before the camera is built and do not
    // depend on which tests ran earlier.
    setWorldAxes(0, 2, 4);
    const Camera3D camera = straightCamera();
    MenuObject3D::Placement p;
    ASSERT_TRUE(MenuObject3D::computePlacement(kW / 2, kH / 2, kW, kH, camera, 2.0f, p));
    EXPECT_FLOAT_EQ(p.target.x, 0.0f);
    EXPECT_FLOAT_EQ(p.target.y, 0.0f);
    EXPECT_FLOAT_EQ(p.target.z, 0.0f);
    // Half the screen is 360 pixels, or 360 / 51 = 7.06 units. With a top bound of 1 at near
    // distance 1, the visible half height equals the distance, so the eye must stand 720 / 102 =
    // 7.06 units away.
    EXPECT_FLOAT_EQ(p.distance, kH / 102.0f); // the screen height at 51 pixels a unit fills the view
    EXPECT_FLOAT_EQ(p.eye.z, kH / 102.0f);
    // view x look-at x scale: the eye's frame turned to face the target, twice as large.
    const Matrix44 expected = camera.view * lookAtFromEye(p.eye, p.target, Vector3{0.0f, 1.0f, 0.0f}) *
                              Matrix44::makeScaleXYZ(2.0f, 2.0f, 2.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p.world.m[i], expected.m[i]) << i;
    // The scale can be read back as 2 because the view and look-at parts only turn and move the
    // model.
    EXPECT_FLOAT_EQ(p.world.getScale().x, 2.0f);
}

// A screen position in pixels with the x and z expected for the target in world units. The
// anonymous namespace keeps it apart from the struct of the same name in MenuBackgroundTest.cpp.
struct ScreenCase {
    const char* name;
    float x, y;
    float tx, tz;
};

class MenuPlacementAt : public ::testing::TestWithParam<ScreenCase> {
protected:
    // On the identity axes, as before any game world.
    void SetUp() override { setWorldAxes(0, 2, 4); }
};

// 51 pixels a unit; screen y runs along -z; the straight camera shows the model's origin right
// above the element on a row through the middle of the screen.
TEST_P(MenuPlacementAt, PutsTheTargetUnderTheElement) {
    const ScreenCase& c = GetParam();
    const Camera3D camera = straightCamera();
    MenuObject3D::Placement p;
    ASSERT_TRUE(MenuObject3D::computePlacement(c.x, c.y, kW, kH, camera, 2.0f, p));
    // A quarter of the width lies 320 pixels left of the centre, so the target's x is -320 / 51 =
    // -6.27. The tolerance absorbs the rounding of the division.
    EXPECT_NEAR(p.target.x, c.tx, 1e-5f);
    EXPECT_NEAR(p.target.z, c.tz, 1e-5f);
    // Comparing floats exactly is sound here, since the cases on the middle row are built from the
    // same expression kH / 2.
    if (c.y == kH / 2) {
        const Vector3 origin = p.world.getTranslation();
        // The projected point is a fraction of the screen, so for QuarterWidth the model's origin
        // must appear at 0.25 across and 0.5 down.
        const ScreenPoint shown = project(camera, origin.x, origin.y, origin.z);
        EXPECT_NEAR(shown.fx, c.x / kW, 1e-4f);
        EXPECT_NEAR(shown.fy, 0.5f, 1e-4f);
    }
}

// Each case moves along one axis. 102 pixels down is two units, giving z -2, and 51 pixels up is
// one unit, giving z +1, which fixes the sign of the vertical direction.
INSTANTIATE_TEST_SUITE_P(Elements, MenuPlacementAt,
                         ::testing::Values(ScreenCase{"QuarterWidth", kW / 4, kH / 2, -kW / 4 / 51.0f, 0.0f},
                                           ScreenCase{"RightEdge", kW, kH / 2, kW / 2 / 51.0f, 0.0f},
                                           ScreenCase{"Below", kW / 2, kH / 2 + 102.0f, 0.0f, -2.0f},
                                           ScreenCase{"Above", kW / 2, kH / 2 - 51.0f, 0.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// Once a game world has set the 3D scene's mirrored axes, a menu model stands on them: its
// placement is the identity axes' one carried by the axes, and through a menu camera set on them
// its origin, its up, its front and its side show where they showed on the identity axes.
TEST(MenuPlacement, OnTheMirroredAxesTheModelShowsAsOnTheIdentityAxes) {
    setWorldAxes(0, 2, 4);
    const Camera3D identityCamera = straightCamera();
    MenuObject3D::Placement identity;
    // The element is off centre both ways, at a quarter of the width and a third of the height, so
    // a mistake in either direction shows.
    ASSERT_TRUE(MenuObject3D::computePlacement(kW / 4, kH / 3, kW, kH, identityCamera, 2.0f, identity));
    setWorldAxes(0, 4, 2);
    // A second camera is needed because straightCamera() takes in the axes only while it builds.
    const Camera3D mirroredCamera = straightCamera();
    MenuObject3D::Placement mirrored;
    ASSERT_TRUE(MenuObject3D::computePlacement(kW / 4, kH / 3, kW, kH, mirroredCamera, 2.0f, mirrored));
    // Must be a copy and not a reference: the next line resets the process's axes, and the
    // comparisons below still need the mirrored ones.
    const Matrix44 axes = getWorldAxes();
    setWorldAxes(0, 2, 4);

    const Vector3 target = axes.transformPoint(identity.target), eye = axes.transformPoint(identity.eye);
    EXPECT_NEAR(mirrored.target.y, target.y, 1e-5f);
    EXPECT_NEAR(mirrored.target.z, target.z, 1e-5f);
    EXPECT_NEAR(mirrored.eye.y, eye.y, 1e-5f);
    EXPECT_NEAR(mirrored.eye.z, eye.z, 1e-5f);
    // The axes multiply from the left, so they carry the finished placement, after the model's own
    // scale and turn have been applied.
    const Matrix44 carried = axes * identity.world;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(mirrored.world.m[i], carried.m[i], 1e-4f) << i;
    // The model's origin and one step along each of its own axes. If these four points show in the
    // same place, the whole model does, with its up, front and side unchanged on the screen.
    for (const Vector3& local : {Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f},
                                 Vector3{1.0f, 0.0f, 0.0f}}) {
        const Vector3 a = identity.world.transformPoint(local), b = mirrored.world.transformPoint(local);
        // Each placement is seen through the camera built on its own axes; mixing the two would
        // compare different views.
        const ScreenPoint then = project(identityCamera, a.x, a.y, a.z), now = project(mirroredCamera, b.x, b.y, b.z);
        EXPECT_NEAR(now.fx, then.fx, 1e-4f) << local.x << ", " << local.y << ", " << local.z;
        EXPECT_NEAR(now.fy, then.fy, 1e-4f) << local.x << ", " << local.y << ", " << local.z;
    }
}

TEST(MenuPlacement, ACameraNotSetUpPlacesNothing) {
    Camera3D camera = straightCamera();
    // The eye's distance follows from the top bound, and a bound of 0 gives no usable distance.
    // The function must then return false, and callers must not use the placement.
    camera.top = 0.0f;
    MenuObject3D::Placement p;
    EXPECT_FALSE(MenuObject3D::computePlacement(kW / 2, kH / 2, kW, kH, camera, 2.0f, p));
    // NaN is tested separately because it compares unequal to everything, so a plain check against
    // 0 would let it through.
    camera.top = std::nanf("");
    EXPECT_FALSE(MenuObject3D::computePlacement(kW / 2, kH / 2, kW, kH, camera, 2.0f, p));
}

// ---- objects --------------------------------------------------------------------------------

bool menuEnabled(const SkinnedDrawObject* object) {
    // No active draw object means that no model is there to show, which counts as not enabled.
    const DrawObject* draw = object->getActiveDrawObject();
    if (!draw) return false;
    uint32_t names[DrawObject::kMaxVariants];
    // Only the first n entries of the array are filled in, so the loop must stop at n and not at
    // the array's size.
    const uint32_t n = draw->getEnabledVariantNames(names, DrawObject::kMaxVariants, 0);
    for (uint32_t i = 0; i < n; ++i)
        if (names[i] == MenuUtils::kMenuHash) return true;
    return false;
}

// Looks at the upper left 3 by 3 part of a row-major 4 by 4 matrix and skips the translation at 3,
// 7 and 11. With all nine at zero, the model shrinks to a point and nothing shows, wherever it
// stands.
bool zeroScale(const float* m) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (m[4 * row + column] != 0.0f) return false;
    return true;
}

class MenuObjects : public VulkanTest {
protected:
    // The order matters: the Vulkan context comes before the pipeline's init(), and the pipeline
    // is ready before it is registered in the engine's world. The menus are not given the
    // pipeline; they find it through that registration.
    void SetUp() override {
        startContext(nullptr, 2, 64, 64);
        // The file root is shared by the whole process, so the old one is kept for TearDown()
        // before it is replaced.
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot((sourceRoot() + "/resIOS/").c_str());
        useResourceRoot();
        device.setLogicalSize(int32_t(kW), int32_t(kH));
        camera = straightCamera();
        // The pipeline keeps the address of the fixture's camera, so a test that changes
        // camera.top changes what the menus see at their next paint.
        pipeline.setMenuCamera(&camera);
        pipeline.setSceneCamera(&camera);
        pipeline.init();
        engine = std::make_unique<GameEngine>();
        Display3DDependency::enter(engine->getEntityWorld(), &pipeline);
    }
    void TearDown() override {
        // The catalogue is a singleton, and names added by one test would otherwise still be
        // listed in the next.
        SkinMgr::get().clearCatalogue();
        // The engine's world holds the pointer to the pipeline, so the engine goes before the
        // pipeline is shut down. Resetting again is harmless when a test has already destroyed it.
        engine.reset();
        pipeline.shutdown();
        FileMgr::setRoot(savedRoot.c_str());
        VulkanTest::TearDown();
    }

    // Gives a menu that has been loaded and started but not yet painted. The caller has to unload
    // it while the pipeline is still running, that is, before TearDown().
    std::unique_ptr<GulperMenu> loadedStarted(int32_t model, bool bot) {
        auto menu = std::make_unique<GulperMenu>(model, bot);
        menu->load();
        menu->start();
        return menu;
    }

    std::string savedRoot;
    IPFileMgr files;
    DeviceMgr device;
    Camera3D camera;
    RenderPipeLine pipeline;
    std::unique_ptr<GameEngine> engine;
};

TEST_F(MenuObjects, LoadEnablesTheMenuVariantAndStartHidesTheModel) {
    auto menu = loadedStarted(2, false);
    Brim3DA* assembly = menu->getAssembly();
    ASSERT_NE(assembly, nullptr);
    // Neither object was passed to the menu, so equal addresses show that it found the registered
    // pipeline and took the menu camera from it.
    EXPECT_EQ(menu->getPipeline(), &pipeline);
    EXPECT_EQ(menu->getCamera(), &camera);
    EXPECT_FLOAT_EQ(menu->getScale(), 2.0f);
    // The tests below rely on these five: objects 2, 3 and 4 are the arms, legs and hat, that is,
    // the part type plus 2.
    ASSERT_EQ(assembly->getObjectCount(), 5u);
    for (uint32_t i = 0; i < assembly->getObjectCount(); ++i) EXPECT_TRUE(menuEnabled(assembly->getObject(i))) << i;
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(assembly->isStopped());
    // Nothing shows before the first paint.
    EXPECT_TRUE(zeroScale(assembly->getWorldMatrix()));
    // Running a frame does not place the model. Until paint() supplies a position, its scale stays
    // zero, so it cannot flash up in the wrong place.
    EXPECT_EQ(menu->execute(16), -1);
    EXPECT_TRUE(zeroScale(assembly->getWorldMatrix()));
    menu->unload();
}

TEST_F(MenuObjects, PaintPlacesTheModelAtTheElement) {
    auto menu = loadedStarted(1, false);
    Graphic graphic;
    // The menu takes the element's position from the translation of the graphic's matrix, here a
    // quarter across and halfway down.
    graphic.translate(kW / 4, kH / 2, 0.0f);
    menu->paint(&graphic);
    MenuObject3D::Placement expected;
    ASSERT_TRUE(MenuObject3D::computePlacement(kW / 4, kH / 2, kW, kH, camera, 2.0f, expected));
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(menu->getAssembly()->getWorldMatrix()[i], expected.world.m[i]) << i;

    // Hidden, or with the menu camera not set up, the model is not moved.
    Graphic centre;
    // The centre has another x than the first paint, so a model moved by mistake would change
    // element 3 of the matrix, its x translation.
    centre.translate(kW / 2, kH / 2, 0.0f);
    // Hiding also stops the assembly, and showing it again further down must start it.
    menu->setVisible(false);
    EXPECT_TRUE(menu->getAssembly()->isStopped());
    menu->paint(&centre);
    EXPECT_FLOAT_EQ(menu->getAssembly()->getWorldMatrix()[3], expected.world.m[3]);
    menu->setVisible(true);
    EXPECT_FALSE(menu->getAssembly()->isStopped());
    // The menu reads this very camera through the pipeline. With a top bound of 0,
    // computePlacement() returns false and paint() must leave the last matrix as it is.
    camera.top = 0.0f;
    menu->paint(&centre);
    EXPECT_FLOAT_EQ(menu->getAssembly()->getWorldMatrix()[3], expected.world.m[3]);
    menu->unload();
}

struct SwapCase {
    const char* name;
    bool stoppedBefore;
};

class SkinParts : public MenuObjects, public ::testing::WithParamInterface<SwapCase> {};

// Legs (part type 1) swap object 3 for the skin's model with the pose it had, started or stopped as
// it was; the other objects stay.
TEST_P(SkinParts, LegsSwapObjectThreeKeepingItsPoseAndItsState) {
    // The name has to be listed before it is worn; an unlisted one would be replaced by "Default".
    SkinMgr::get().addLegsToCatalogue("Boots", false);
    auto menu = loadedStarted(3, false);
    Brim3DA* assembly = menu->getAssembly();
    ASSERT_EQ(assembly->getObjectCount(), 5u);
    // The object's address is kept to show that the swap changes the model inside the same object
    // and does not put a new one in its place.
    SkinnedDrawObject* legs = assembly->getObject(3);
    if (GetParam().stoppedBefore) legs->stop();
    // The addresses of the pose are compared, not its values: after the swap, the legs must still
    // follow the same skeleton as before, or they would come apart from the body.
    const Brim::SkeletonPose* pose = legs->getSkeletonPose();
    ASSERT_NE(pose, nullptr);
    // Copied as a string, so that the comparison after the swap does not read a list that may have
    // changed.
    const std::string hat = assembly->getObject(4)->getDrawResourcePaths()[0];

    // Part type 1 plus 2 is object 3. The file comes from the folder of the menu's own model, here
    // gulper3.
    menu->setSkinElement(SkinElement{"Boots", 1});
    EXPECT_EQ(assembly->getObject(3), legs);
    ASSERT_EQ(legs->getDrawResourcePaths().size(), 1u);
    EXPECT_EQ(legs->getDrawResourcePaths()[0], "assets3d/gulpers/gulper3/Legs/Boots.drc");
    EXPECT_EQ(legs->getMode(), SkinnedDrawObject::kSharedPose);
    EXPECT_EQ(legs->getSkeletonPose(), pose);
    EXPECT_EQ(legs->isStopped(), GetParam().stoppedBefore);
    EXPECT_EQ(assembly->getObject(4)->getDrawResourcePaths()[0], hat);
    menu->unload();
}

INSTANTIATE_TEST_SUITE_P(States, SkinParts,
                         ::testing::Values(SwapCase{"Started", false}, SwapCase{"Stopped", true}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return info.param.name; });

// The default costume dresses the character in the parts it was generated with: each swapped part
// loads, shows in the menu and keeps playing.
TEST_F(MenuObjects, TheDefaultCostumeKeepsThePartsShown) {
    auto menu = loadedStarted(4, false);
    menu->applyCostume(SkinCostume());
    Brim3DA* assembly = menu->getAssembly();
    ASSERT_EQ(assembly->getObjectCount(), 5u);
    // Objects 2 to 4 stand for part types 0 to 2, so object 3 is compared with the path of type 1.
    // Model 4 is passed because each model has its own part files.
    for (uint32_t i = 2; i < 5; ++i) {
        SkinnedDrawObject* part = assembly->getObject(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(part->getDrawResourcePaths()[0], SkinMgr::getAssetPath(SkinElement{"Default", int32_t(i) - 2}, false, 4));
        // Fatal because menuEnabled() reports a missing draw object merely as not enabled, which
        // would hide the real cause.
        ASSERT_NE(part->getActiveDrawObject(), nullptr);
        EXPECT_TRUE(menuEnabled(part));
        EXPECT_FALSE(part->isStopped());
    }
    menu->unload();
}

// Two switches for the menu's kind and state, and the element it must refuse.
struct NoSwapCase {
    const char* name;
    bool bot;
    bool load;
    SkinElement element;
};

class SkinPartsRefused : public MenuObjects, public ::testing::WithParamInterface<NoSwapCase> {};

TEST_P(SkinPartsRefused, ChangeNothing) {
    const NoSwapCase& c = GetParam();
    SkinMgr::get().addLegsToCatalogue("Boots", false);
    SkinMgr::get().addHatToCatalogue("../../outside", false);
    GulperMenu menu(2, c.bot);
    if (c.load) menu.load();
    // In the BeforeLoad case this already has to be there, so the assembly is made by the
    // constructor and load() only fills it.
    Brim3DA* assembly = menu.getAssembly();
    ASSERT_NE(assembly, nullptr);
    std::vector<std::string> before;
    for (uint32_t i = 0; i < assembly->getObjectCount(); ++i)
        before.push_back(assembly->getObject(i)->getDrawResourcePaths()[0]);
    // The output is captured and thrown away: this test is about the objects, not about what is
    // printed.
    testing::internal::CaptureStdout();
    menu.setSkinElement(c.element);
    testing::internal::GetCapturedStdout();
    // Fatal, because before[i] would be read out of range if the swap had added an object.
    ASSERT_EQ(assembly->getObjectCount(), before.size());
    for (uint32_t i = 0; i < assembly->getObjectCount(); ++i)
        EXPECT_EQ(assembly->getObject(i)->getDrawResourcePaths()[0], before[i]) << i;
    // Also runs in the case that never loaded, so unload() has to accept that.
    menu.unload();
}

// Each case has one reason to refuse, as "Boots" is listed for legs. Types 3 and -1 lie just
// outside the range 0 to 2; adding 2 to -1 would otherwise reach object 1, which is not a costume
// part.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinPartsRefused,
    ::testing::Values(NoSwapCase{"Bot", true, true, SkinElement{"Boots", 1}},
                      NoSwapCase{"BeforeLoad", false, false, SkinElement{"Boots", 1}},
                      NoSwapCase{"OtherPartType", false, true, SkinElement{"Boots", 3}},
                      NoSwapCase{"NegativePartType", false, true, SkinElement{"Boots", -1}}),
    [](const ::testing::TestParamInfo<NoSwapCase>& info) { return info.param.name; });

// A name the catalogue does not list for its part, or one that would leave its folder (even when
// listed), dresses the part's "Default" model.
TEST_F(MenuObjects, UnlistedOrUnsafeNamesDressTheDefaultPart) {
    SkinMgr::get().addLegsToCatalogue("Boots", false);
    SkinMgr::get().addHatToCatalogue("../../outside", false);
    auto menu = loadedStarted(2, false);
    Brim3DA* assembly = menu->getAssembly();
    // Three different reasons: a name listed nowhere, a name listed for the legs but asked for as
    // a hat, and a listed name whose path would climb out of the part's folder.
    for (const SkinElement& element : {SkinElement{"Sandals", 1}, SkinElement{"Boots", 2}, SkinElement{"../../outside", 2}}) {
        SCOPED_TRACE(element.name);
        // Captured anew for each element, so each must print its own message and cannot pass on an
        // earlier one.
        testing::internal::CaptureStdout();
        menu->setSkinElement(element);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("the \"Default\" part is used"), std::string::npos) << log;
        SkinnedDrawObject* part = assembly->getObject(uint32_t(element.partType) + 2);
        EXPECT_EQ(part->getDrawResourcePaths()[0], "assets3d/gulpers/gulper2/" + std::string(element.partType == 1 ? "Legs" : "Hats") + "/Default.drc");
        // The fallback model must really be loaded, not just named.
        EXPECT_NE(part->getActiveDrawObject(), nullptr);
    }
    menu->unload();
}

// A catalogue part whose model is missing leaves that part unshown, with one log line; the
// others stay.
TEST_F(MenuObjects, AMissingPartModelLeavesThePartUnshownWithOneLine) {
    SkinMgr::get().addArmsToCatalogue("nowhere", false);
    auto menu = loadedStarted(1, false);
    Brim3DA* assembly = menu->getAssembly();
    // The log console is pointed at stdout before the capture begins, so the message about the
    // missing file ends up in the captured text. It is detached again afterwards.
    Kesto::setLogConsole(stdout);
    testing::internal::CaptureStdout();
    menu->setSkinElement(SkinElement{"nowhere", 0});
    const std::string log = testing::internal::GetCapturedStdout();
    Kesto::setLogConsole(nullptr);
    SkinnedDrawObject* arms = assembly->getObject(2);
    // The path of the missing model stays on the object although nothing was loaded. No fallback
    // to "Default" takes place, because the name itself is listed.
    EXPECT_EQ(arms->getDrawResourcePaths()[0], "assets3d/gulpers/gulper1/Arms/nowhere.drc");
    EXPECT_EQ(arms->getActiveDrawObject(), nullptr);
    // Counts line ends, so a second message about the same file would fail the test.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("assets3d/gulpers/gulper1/Arms/nowhere.drc"), std::string::npos) << log;
    for (uint32_t i : {3u, 4u}) EXPECT_NE(assembly->getObject(i)->getActiveDrawObject(), nullptr) << i;
    menu->unload();
}

TEST_F(MenuObjects, ABadgeHasNoPartsToSwap) {
    SkinMgr::get().addLegsToCatalogue("Boots", false);
    MedalMenu medal(MedalMenu::makeMedal(3, 2));
    medal.load();
    ASSERT_EQ(medal.getAssembly()->getObjectCount(), 1u);
    // Legs would be object 3, which an assembly with a single object does not have, so the call
    // must leave the medal alone.
    medal.setSkinElement(SkinElement{"Boots", 1});
    EXPECT_EQ(medal.getAssembly()->getObjectCount(), 1u);
    medal.unload();
}

TEST_F(MenuObjects, SetBadgeRenamesAndUnloadsTheAssembly) {
    MedalMenu medal(MedalMenu::makeMedal(1, 1));
    medal.load();
    ASSERT_TRUE(medal.getAssembly()->isLoaded());
    // Changing the badge renames the assembly at once and drops the old model, but loads nothing.
    // Whoever calls it has to call load() again before the new badge can show, as is done below.
    medal.setBadge(MedalMenu::makeMedal(3, 2));
    EXPECT_EQ(medal.getAssembly()->getName(), "assets3d/badges/badge_gold/badge2.3da.lua");
    EXPECT_FALSE(medal.getAssembly()->isLoaded());
    medal.load();
    EXPECT_EQ(medal.getAssembly()->getObjectCount(), 1u);
    medal.unload();
}

TEST_F(MenuObjects, WithoutARegisteredDisplayNothingLoadsNorDrawsAndItIsSaidOnce) {
    // Registering null takes the pipeline away again while the engine itself stays.
    Display3DDependency::enter(engine->getEntityWorld(), nullptr);
    testing::internal::CaptureStdout();
    {
        // The whole life of the menu runs inside the capture. Each call must cope with a null
        // assembly, and together they may print the message only once.
        GulperMenu menu(1, false);
        menu.load();
        menu.start();
        EXPECT_EQ(menu.execute(16), -1);
        Graphic graphic;
        menu.paint(&graphic);
        menu.applyCostume(SkinCostume());
        EXPECT_EQ(menu.getAssembly(), nullptr);
        menu.stop();
        menu.unload();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr("no 3D display"));
    // The first and last occurrence are the same, so there is just one. If the text were missing,
    // both searches would give npos and agree too, which is why the line above is needed.
    EXPECT_EQ(printed.find("no 3D display"), printed.rfind("no 3D display"));

    // Without a game engine at all, the same.
    engine.reset();
    // A medal value of 0 is enough here: with the engine gone there is no world in which to look
    // for a pipeline, and load() must still return without making an assembly.
    MedalMenu medal(0);
    medal.load();
    EXPECT_EQ(medal.getAssembly(), nullptr);
}

} // namespace
