// The league medals: where a ranking stands (strip position, flat badge state, strip slot), kept
// inside the tables for rankings edited by hand; then, on the Vulkan device with the real resource
// tree (badge models and their clips, the drawable repository), the 3D medal slot with fixed 16 ms
// steps, the flat badge, the next-medal gauge, the medal strip (layout, drawing limits, the
// staggered appearance, the promotion slide, dragging and keys) and the win effect's place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/brim/AnimClipInstance.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/World.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/InputCodes.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/text/TextView.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/BadgeWinFX.h"
#include "game/meta/LeagueMedalIndex.h"
#include "game/meta/LeagueNextMedalGauge.h"
#include "game/meta/MedalMenu.h"
#include "game/meta/MedalMenuSlot.h"
#include "game/meta/MedalsLeagueMenuSlots.h"
#include "game/playerdata/League.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/Display3DDependency.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/root/GameEngine.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/FillAnimationSinAlpha.h"
#include "game/widgets/MyAnimatedGauge.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/engine/vulkan/shaders/ShaderTestSupport.h"
#include "tests/game/menus/MenuFrameSupport.h"
#include "tests/game/widgets/WidgetsSupport.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Checks the medal widgets from the arithmetic up: first how a ranking becomes a position, a badge
// state and a strip slot, which needs no device, then the widgets themselves in a fixture with a
// Vulkan context, a render pipeline and the real resources. A position counts medals from 0 at
// Bronze 1, three to a material, and 15 is the first legendary one. The device tests load and
// start a widget, give it a ranking, step it by hand, and stop and unload it at the end. The
// current league lives in the global save and the resource root is global too, so the fixture sets
// both up and puts them back.
constexpr uint32_t kMaxRank = std::numeric_limits<uint32_t>::max();
// The ranking of no material, whose position and badge state are both -1.
const LeagueRanking kNone(LeagueRanking::NONE, 0);

// Materials run from 1, bronze, over 2, silver, 3, gold, and 5, diamond, to 6, legendary; ranks
// count from 1. Below legendary the position is (material - 1) * 3 + rank - 1, so rank(3, 2) is 2
// * 3 + 1 = 7.
LeagueRanking rank(int32_t material, uint32_t r) { return LeagueRanking(material, r); }

// ---- indices --------------------------------------------------------------------------------

struct IndexCase {
    const char* name;
    LeagueRanking ranking;
    // Place on the strip from 0, or -1 for no medal. It goes on rising with the legendary rank.
    int32_t position;
    // Equal to the position up to 14; the legendary ranks share state 15.
    int32_t badgeState;
};

class MedalIndex : public ::testing::TestWithParam<IndexCase> {};

// The last part looks three places past the position, where a strip would still want a slot. The
// displayed position -100 is far from any case, so neither of the two special slots is chosen and
// the answer must lie in the table.
TEST_P(MedalIndex, PositionAndBadgeStateStayInsideTheirTables) {
    const IndexCase& c = GetParam();
    EXPECT_EQ(LeagueMedalIndex::position(c.ranking), c.position);
    EXPECT_EQ(LeagueMedalIndex::badgeState(c.ranking), c.badgeState);
    const int32_t slot = MedalsLeagueMenuSlots::slotForPosition(LeagueMedalIndex::position(c.ranking) + 3, -100);
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, MedalsLeagueMenuSlots::kTableSlots);
}

// Values out of range go to the nearest one that exists: gold rank 0 gives 6 like rank 1, and gold
// rank 9 gives 8 like rank 3. Material 9 counts as legendary, so its rank 2 is 15 + 1 = 16, while
// a negative material counts as none. The largest rank must end at a fixed limit and not wrap
// round.
INSTANTIATE_TEST_SUITE_P(
    Rankings, MedalIndex,
    ::testing::Values(IndexCase{"BronzeOne", rank(1, 1), 0, 0}, IndexCase{"GoldTwo", rank(3, 2), 7, 7},
                      IndexCase{"DiamondThree", rank(5, 3), 14, 14}, IndexCase{"LegendaryOne", rank(6, 1), 15, 15},
                      IndexCase{"LegendarySeven", rank(6, 7), 21, 15}, IndexCase{"None", kNone, -1, -1},
                      // Hand-edited saves.
                      IndexCase{"GoldRankZero", rank(3, 0), 6, 6}, IndexCase{"GoldRankNine", rank(3, 9), 8, 8},
                      IndexCase{"BronzeRankZero", rank(1, 0), 0, 0},
                      IndexCase{"LegendaryRankZero", rank(6, 0), 15, 15},
                      IndexCase{"LegendaryLargestRank", rank(6, kMaxRank), LeagueMedalIndex::kMaxPosition - 1, 15},
                      IndexCase{"MaterialNine", rank(9, 2), 16, 15}, IndexCase{"NegativeMaterial", rank(-4, 2), -1, -1}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return info.param.name; });

// Table slot and position are the same number here, so slot 17 is legendary 17 - 15 + 1 = 3. Slot
// 26 has no ranking of its own, because it shows whichever medal is displayed.
TEST(MedalStripTable, SlotsShowBronzeOneToLegendaryEleven) {
    for (int32_t i = 0; i < MedalsLeagueMenuSlots::kTableSlots; ++i) {
        const LeagueRanking r = MedalsLeagueMenuSlots::tableRanking(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(LeagueMedalIndex::position(r), i);
        EXPECT_TRUE(r.isValid());
    }
    EXPECT_EQ(MedalsLeagueMenuSlots::tableRanking(17), rank(6, 3));
    EXPECT_EQ(MedalsLeagueMenuSlots::tableRanking(25), rank(6, 11));
    EXPECT_EQ(MedalsLeagueMenuSlots::tableRanking(26), kNone);
}

struct SlotCase {
    const char* name;
    // p is the position to draw, displayed the position of the large medal, and slot the expected
    // answer.
    int32_t p, displayed, slot;
};

class MedalStripSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(MedalStripSlot, DrawsThePosition) {
    EXPECT_EQ(MedalsLeagueMenuSlots::slotForPosition(GetParam().p, GetParam().displayed), GetParam().slot);
}

// The displayed position takes slot 26 and the one after it 27, before anything else is looked at.
// Other positions below 15 are their own slot. From 15 on, eleven slots are used in a ring, 15 +
// (p - 15) % 11: position 26 gives 15 again, and 41 gives 15 + 26 % 11 = 19.
INSTANTIATE_TEST_SUITE_P(
    Positions, MedalStripSlot,
    ::testing::Values(SlotCase{"BelowTheRing", 7, 3, 7}, SlotCase{"Displayed", 7, 7, 26}, SlotCase{"Next", 8, 7, 27},
                      SlotCase{"LegendaryOne", 15, 3, 15}, SlotCase{"LegendaryEleven", 25, 3, 25},
                      SlotCase{"RingWrapsAtTwentySix", 26, 3, 15}, SlotCase{"RingFortyOne", 41, 3, 19},
                      SlotCase{"NextAfterLegendaryFive", 20, 19, 27}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return info.param.name; });

// A medal that has grown must stay large, so it needs an idle clip of its own. The other clips end
// at normal size, and clip 0, meaning none, is treated like them.
TEST(MedalClips, OnlyScaleUpHasItsOwnFollowUp) {
    EXPECT_EQ(MedalMenuSlot::followUpOf(MedalMenuSlot::kScaleUp), MedalMenuSlot::kIdleScaleX2);
    for (uint32_t clip : {MedalMenuSlot::kScaleDown, MedalMenuSlot::kAppearBounce, MedalMenuSlot::kDisappearAnticipation,
                          MedalMenuSlot::kIdle, 0u})
        EXPECT_EQ(MedalMenuSlot::followUpOf(clip), MedalMenuSlot::kIdle) << clip;
}

// ---- on the device --------------------------------------------------------------------------

constexpr float kW = 1280.0f, kH = 720.0f;
// Milliseconds in a frame; the frame counts below are worked out from it.
constexpr int64_t kStep = 16;

// The camera stands at the origin, and its target and up direction go through the engine's world
// axes, so it looks straight ahead in those axes. update comes last, once the perspective and the
// view are both set.
Camera3D straightCamera() {
    const Matrix44& axes = getWorldAxes();
    Camera3D camera;
    camera.setPerspective(0, 3.14159265f / 2.0f, kW / kH, 1.0f, 100.0f);
    camera.lookAt(Vector3{0.0f, 0.0f, 0.0f}, axes.transformPoint(Vector3{0.0f, 0.0f, 1.0f}),
                  axes.transformPoint(Vector3{0.0f, 1.0f, 0.0f}));
    camera.update();
    return camera;
}

// Copies the sixteen values, so the result stays as it was when a later frame turns the medal.
Matrix44 worldOf(const Brim3DA* assembly) {
    Matrix44 m;
    std::copy(assembly->getWorldMatrix(), assembly->getWorldMatrix() + 16, m.m);
    return m;
}

// Layer 0 holds the clip played once or its follow-up, layer 1 the loop clip. The result is 0 when
// the layer plays nothing. The slot must have a medal.
uint32_t layerClip(const MedalMenuSlot& slot, int32_t layer) {
    const AnimClipInstance* instance = slot.getMedal()->getAssembly()->getLayerCurrentClip(layer);
    return instance ? instance->getClipName() : 0u;
}

// Brings up what a medal needs to load and draw, and offers helpers to build slots and strips and
// to step them.
class Medals : public VulkanTest {
protected:
    // The root is saved before it changes, and the cameras are given to the pipeline before init.
    // The engine has to exist before its world is entered with the pipeline, and the repository
    // reads its file from the new root.
    void SetUp() override {
        startContext(nullptr, 2, 64, 64);
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot((sourceRoot() + "/resIOS/").c_str());
        useResourceRoot();
        screen.device.setLogicalSize(int32_t(kW), int32_t(kH));
        camera = straightCamera();
        pipeline.setMenuCamera(&camera);
        pipeline.setSceneCamera(&camera);
        pipeline.init();
        engine = std::make_unique<GameEngine>();
        Display3DDependency::enter(engine->getEntityWorld(), &pipeline);
        repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        sounds = std::make_unique<LevelSFXMgr>();
        sounds->load();
        // The save is shared by the tests of the process, so the ranking is set to Bronze 1 before
        // and after a test.
        setCurrentRanking(rank(1, 1));
    }
    // Takes things down in reverse: sounds and drawables, then the engine whose world was given
    // the pipeline, then the pipeline, and the Vulkan context last because the others were made on
    // it.
    void TearDown() override {
        setCurrentRanking(rank(1, 1));
        sounds->unload();
        sounds.reset();
        repository.reset();
        engine.reset();
        pipeline.shutdown();
        FileMgr::setRoot(savedRoot.c_str());
        VulkanTest::TearDown();
    }

    // Replaces the whole league in the save with a new one in which only the ranking is set.
    static void setCurrentRanking(const LeagueRanking& ranking) {
        League league;
        league.m_ranking = ranking;
        SaveGame::get().getLeagueMgr().setCurrentLeague(league);
    }
    // Counts the played sounds that are one of the five badge sounds. The list grows from the
    // start of the test, so a test clears it before the moment it wants to measure.
    int badgeSounds() const {
        int n = 0;
        for (uint32_t id : audio.played)
            for (LevelSFXMgr::Effect e : {LevelSFXMgr::Effect::LeagueBadgesIn1, LevelSFXMgr::Effect::LeagueBadgesIn2,
                                          LevelSFXMgr::Effect::LeagueBadgesIn3, LevelSFXMgr::Effect::LeagueBadgesIn4,
                                          LevelSFXMgr::Effect::LeagueBadgesIn5})
                n += id == LevelSFXMgr::idOf(e) ? 1 : 0;
        return n;
    }
    // The ranking is set last, and that is what creates the medal. The caller has to stop and
    // unload the slot.
    std::unique_ptr<MedalMenuSlot> startedSlot(const LeagueRanking& ranking) {
        auto slot = std::make_unique<MedalMenuSlot>();
        slot->load();
        slot->start();
        slot->setRanking(ranking);
        return slot;
    }
    // Frames until the slot's layer-0 clip is no longer `clip` (at most 10 s).
    int runUntilLayerLeaves(MedalMenuSlot& slot, uint32_t clip) {
        // 625 frames of 16 ms are 10 seconds. The result is the number of the frame in which the
        // clip changed, or -1, so a check for more than 1 catches both a clip that ends at once
        // and one that does not end.
        for (int frame = 1; frame <= 625; ++frame) {
            slot.execute(kStep);
            if (layerClip(slot, 0) != clip) return frame;
        }
        return -1;
    }
    // One frame of a strip. The input is updated first so that execute sees this frame's touch,
    // and the recorded operations are cleared so that they belong to this paint alone. The
    // translation to (640, 360) puts the axis in the middle of the screen.
    void frame(MedalsLeagueMenuSlots& strip, int64_t step = kStep) {
        screen.input.update(step);
        strip.execute(step);
        screen.graphic.ops.clear();
        screen.graphic.pushMatrix();
        screen.graphic.translate(kW / 2.0f, kH / 2.0f, 0.0f);
        strip.paint(&screen.graphic);
        screen.graphic.popMatrix();
    }
    // Looks the layout up by the hash of its name. An unknown name gives a strip without a
    // drawable, which one test relies on. The strip is loaded but not started, so a test can set
    // the ranking first.
    std::unique_ptr<MedalsLeagueMenuSlots> strip(const char* layout = "MEDAL_strip_test") {
        DrawableRepository* global = DrawableRepository::getGlobal();
        const int32_t index = global ? global->findIndex(djb2Hash(layout)) : -1;
        auto made = std::make_unique<MedalsLeagueMenuSlots>(index >= 0 ? global->getDrawable(index) : nullptr);
        made->load();
        return made;
    }

    // The root before the test, put back in TearDown.
    std::string savedRoot;
    IPFileMgr files;
    UiTest::Screen screen;
    MenuFrameTest::KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    // The pipeline is given this camera's address, so it stands before the pipeline and outlives
    // it.
    Camera3D camera;
    RenderPipeLine pipeline;
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<DrawableRepository> repository;
    std::unique_ptr<LevelSFXMgr> sounds;
};

// ---- the 3D medal slot ----

TEST_F(Medals, ASlotHasAMedalExactlyWhileTheRankingHasAMaterial) {
    // setRanking tells whether anything changed: no material on an empty slot and the same ranking
    // twice both give false. A different ranking exchanges the model, and no material takes it
    // away.
    MedalMenuSlot slot;
    slot.load();
    slot.start();
    EXPECT_EQ(slot.getMedal(), nullptr);
    EXPECT_FALSE(slot.setRanking(kNone));
    ASSERT_TRUE(slot.setRanking(rank(1, 1)));
    ASSERT_NE(slot.getMedal(), nullptr);
    EXPECT_TRUE(slot.getMedal()->isLoaded());
    // The material picks the directory and the rank the number in the file name, so silver or
    // another rank would read a different model.
    EXPECT_EQ(slot.getMedal()->getAssembly()->getName(), "assets3d/badges/badge_bronze/badge1.3da.lua");
    EXPECT_FALSE(slot.setRanking(rank(1, 1)));
    ASSERT_TRUE(slot.setRanking(rank(3, 2)));
    EXPECT_EQ(slot.getMedal()->getAssembly()->getName(), "assets3d/badges/badge_gold/badge2.3da.lua");
    EXPECT_TRUE(slot.getMedal()->isLoaded());
    ASSERT_TRUE(slot.setRanking(kNone));
    EXPECT_EQ(slot.getMedal(), nullptr);
    // Without a medal there is nothing to step, which execute reports as -1, and paint must cope
    // with the same state.
    EXPECT_EQ(slot.execute(kStep), -1);
    slot.paint(&screen.graphic);
    slot.stop();
    slot.unload();
}

// Two timers of 300 ms run side by side, one to show the medal and one for the bounce. They must
// end in the same frame, or the medal would stand still for a moment before it bounces, or be
// heard before it is seen. 18 frames are 288 ms, and the nineteenth reaches 304.
TEST_F(Medals, TheAppearBounceAndItsSoundStartInTheFrameTheShowDelayRunsOut) {
    auto slot = startedSlot(rank(1, 1));
    slot->setShown(false);
    slot->setShownAfter(true, 300);
    slot->setAppearBounce(300, true);
    // Cleared after the set-up, so only sounds of the bounce are counted.
    audio.played.clear();
    for (int frame = 1; frame <= 18; ++frame) {
        slot->execute(kStep);
        SCOPED_TRACE(frame);
        EXPECT_FALSE(slot->isShown());
        EXPECT_NE(layerClip(*slot, 0), MedalMenuSlot::kAppearBounce);
        EXPECT_EQ(badgeSounds(), 0);
    }
    slot->execute(kStep); // 304 ms
    EXPECT_TRUE(slot->isShown());
    EXPECT_EQ(slot->getPlayingClip(), MedalMenuSlot::kAppearBounce);
    EXPECT_EQ(layerClip(*slot, 0), MedalMenuSlot::kAppearBounce);
    EXPECT_GE(badgeSounds(), 1);
    slot->stop();
    slot->unload();
}

struct FinishCase {
    const char* name;
    uint32_t clip;
    // The clip expected on layer 0 once the first has run out.
    uint32_t next;
    // False only for the disappearance, whose end hides the medal.
    bool shownAfter;
};

class MedalFinishes : public Medals, public ::testing::WithParamInterface<FinishCase> {};

// Plays a clip to its end and compares the slot's own record with what the model really plays. The
// two are kept separately, so both the clip and the visibility are checked on each side.
TEST_P(MedalFinishes, AFinishedClipGoesOnWithItsFollowUp) {
    const FinishCase& c = GetParam();
    auto slot = startedSlot(rank(2, 3));
    slot->playClip(c.clip, 0);
    ASSERT_EQ(layerClip(*slot, 0), c.clip);
    // More than 1 means that the clip ran for at least a full frame; -1 would mean that it did not
    // end within ten seconds.
    ASSERT_GT(runUntilLayerLeaves(*slot, c.clip), 1);
    EXPECT_EQ(layerClip(*slot, 0), c.next);
    EXPECT_EQ(slot->getPlayingClip(), c.next);
    EXPECT_EQ(slot->isShown(), c.shownAfter);
    EXPECT_EQ(slot->getMedal()->isVisible(), c.shownAfter);
    slot->stop();
    slot->unload();
}

INSTANTIATE_TEST_SUITE_P(
    Clips, MedalFinishes,
    ::testing::Values(FinishCase{"ScaleUp", MedalMenuSlot::kScaleUp, MedalMenuSlot::kIdleScaleX2, true},
                      FinishCase{"ScaleDown", MedalMenuSlot::kScaleDown, MedalMenuSlot::kIdle, true},
                      FinishCase{"AppearBounce", MedalMenuSlot::kAppearBounce, MedalMenuSlot::kIdle, true},
                      FinishCase{"DisappearAnticipation", MedalMenuSlot::kDisappearAnticipation, MedalMenuSlot::kIdle, false}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

// The loop layer has its own rule: a clip that ends there gives way to the plain idle. Even the
// growing clip does, although on layer 0 it would go on with the large idle.
TEST_F(Medals, TheLoopLayerFallsBackToIdleWhenItsClipEnds) {
    auto slot = startedSlot(rank(4, 1));
    slot->setLoopClip(MedalMenuSlot::kScaleUp); // plays once
    ASSERT_EQ(layerClip(*slot, 1), MedalMenuSlot::kScaleUp);
    for (int frame = 0; frame < 625 && layerClip(*slot, 1) == MedalMenuSlot::kScaleUp; ++frame) slot->execute(kStep);
    EXPECT_EQ(layerClip(*slot, 1), MedalMenuSlot::kIdle);
    EXPECT_EQ(slot->getLoopClip(), MedalMenuSlot::kIdle);
    slot->stop();
    slot->unload();
}

TEST_F(Medals, TheTiltTurnsTheMedalAboutZ) {
    auto slot = startedSlot(rank(3, 1));
    slot->setScale(2.4f);
    // Gives back the new tilt and the one it replaced.
    const auto [now, before] = slot->setTilt(30.0f);
    EXPECT_FLOAT_EQ(now, 30.0f);
    EXPECT_FLOAT_EQ(before, 0.0f);
    Graphic graphic;
    // A place left of the middle makes the placement depend on x, so a medal drawn in the centre
    // by mistake would be noticed.
    graphic.translate(kW / 4.0f, kH / 2.0f, 0.0f);
    slot->paint(&graphic);
    MenuObject3D::Placement placement;
    ASSERT_TRUE(MenuObject3D::computePlacement(kW / 4.0f, kH / 2.0f, kW, kH, camera, 2.4f, placement));
    // The turn is multiplied on the right of the placement. With the factors exchanged, the
    // matrices would differ in the position too.
    const Matrix44 painted = placement.world * Matrix44::makeRotationZ(30.0f);
    const Matrix44 shown = worldOf(slot->getMedal()->getAssembly());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(shown.m[i], painted.m[i], 1e-4f) << i;
    // Each frame turns the world matrix in force once more about z.
    slot->execute(kStep);
    // No paint comes in between, so the turn is added to the painted one: the medal now stands at
    // twice 30 from its bare placement.
    const Matrix44 turned = painted * Matrix44::makeRotationZ(30.0f);
    const Matrix44 after = worldOf(slot->getMedal()->getAssembly());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(after.m[i], turned.m[i], 1e-4f) << i;
    slot->stop();
    slot->unload();
}

// The name's hash belongs to no clip of the model. After one frame both the layer and the slot's
// record must say idle, so the slot does not wait for a clip that cannot end.
TEST_F(Medals, AClipTheModelLacksGivesWayToIdle) {
    auto slot = startedSlot(rank(5, 2));
    slot->playClip(djb2Hash("no such clip"), 0);
    slot->execute(kStep);
    EXPECT_EQ(layerClip(*slot, 0), MedalMenuSlot::kIdle);
    EXPECT_EQ(slot->getPlayingClip(), MedalMenuSlot::kIdle);
    slot->stop();
    slot->unload();
}

TEST_F(Medals, AMissingBadgeModelDrawsNothingAndNeverCrashes) {
    // A tree without the badges: the models and their clips cannot be read.
    const std::string empty = ::testing::TempDir() + "/medals_empty_root/";
    // Models and clips are read through two different roots, so both have to point away from the
    // resources.
    FileMgr::setRoot(empty.c_str());
    ReflectionFiles::setRoot(empty);
    // Catches the messages about the unreadable files; what they say is not checked.
    testing::internal::CaptureStdout();
    {
        // The inner block ends the slot's life before the real roots come back.
        auto slot = startedSlot(rank(3, 3));
        ASSERT_NE(slot->getMedal(), nullptr);
        // The medal object exists even though its model could not be read; it only has no parts.
        // The calls below therefore go to a medal and not to an empty slot.
        EXPECT_EQ(slot->getMedal()->getAssembly()->getObjectCount(), 0u);
        slot->setAppearBounce(0, true);
        slot->setLoopClip(MedalMenuSlot::kSpinBiased);
        slot->setTilt(-20.0f);
        for (int frame = 0; frame < 10; ++frame) {
            slot->execute(kStep);
            slot->paint(&screen.graphic);
        }
        slot->setShown(false);
        // True, because the slot still had the gold ranking even without a model.
        EXPECT_TRUE(slot->setRanking(kNone));
        slot->stop();
        slot->unload();
    }
    testing::internal::GetCapturedStdout();
    FileMgr::setRoot((sourceRoot() + "/resIOS/").c_str());
    useResourceRoot();
}

// ---- flat badges ----

struct BadgeCase {
    const char* name;
    LeagueRanking ranking;
    // Index of the badge picture, worked out like the strip position but held at 15 for legendary
    // ranks.
    int32_t state;
};

class FlatBadge : public Medals, public ::testing::WithParamInterface<BadgeCase> {};

// The badge is an element with one state for each picture, so showing a ranking means setting its
// state and keeping it running.
TEST_P(FlatBadge, ShowsTheRankingsState) {
    Badge2DMenuSlot badge;
    badge.load();
    badge.start();
    badge.setBadge(GetParam().ranking);
    ASSERT_NE(badge.getElement(), nullptr);
    EXPECT_FALSE(badge.getElement()->isStopped());
    EXPECT_EQ(badge.getElement()->getState(), GetParam().state);
    badge.stop();
    badge.unload();
}

// Silver rank 8 is taken as rank 3, which gives (2 - 1) * 3 + 2 = 5. Legendary 7 would be position
// 21, but the flat badges end at 15.
INSTANTIATE_TEST_SUITE_P(Rankings, FlatBadge,
                         ::testing::Values(BadgeCase{"BronzeOne", rank(1, 1), 0}, BadgeCase{"GoldTwo", rank(3, 2), 7},
                                           BadgeCase{"DiamondThree", rank(5, 3), 14},
                                           BadgeCase{"LegendarySeven", rank(6, 7), 15},
                                           BadgeCase{"SilverRankEight", rank(2, 8), 5},
                                           BadgeCase{"LegendaryLargestRank", rank(6, kMaxRank), 15}),
                         [](const ::testing::TestParamInfo<BadgeCase>& info) { return info.param.name; });

TEST_F(Medals, AFlatBadgeOfNoMaterialStopsAndPaintsNothing) {
    Badge2DMenuSlot badge;
    badge.load();
    badge.start();
    badge.setBadge(rank(3, 2));
    WidgetsTest::NotingGraphic graphic;
    badge.execute(kStep);
    badge.paint(&graphic);
    // Shows first that a gold badge does paint something. Without it the empty list further down
    // would prove little.
    EXPECT_FALSE(graphic.ops.empty());
    graphic.ops.clear();
    badge.setBadge(kNone);
    EXPECT_TRUE(badge.getElement()->isStopped());
    badge.paint(&graphic);
    EXPECT_TRUE(graphic.ops.empty());
    badge.stop();
    badge.unload();
}

// ---- the next-medal gauge ----

struct CounterCase {
    const char* name;
    // The number handed to the counter; -1 gives state 0.
    int32_t count;
    // Whether the long form may be used from a count of 2 on.
    bool allowLong;
    int32_t state;
};

class NextGaugeCounter : public Medals, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(NextGaugeCounter, ShowsTheCount) {
    LeagueNextMedalGauge gauge;
    gauge.load();
    gauge.start();
    ASSERT_NE(gauge.getCounter(), nullptr);
    gauge.setCounter(GetParam().count, GetParam().allowLong);
    EXPECT_EQ(gauge.getCounter()->getState(), GetParam().state);
    gauge.stop();
    gauge.unload();
}

// Counts of 2 and 5 share a state when the long form is allowed, 3, and 5 falls back to state 2
// when it is not. A count of 1 has state 1 of its own.
INSTANTIATE_TEST_SUITE_P(Counts, NextGaugeCounter,
                         ::testing::Values(CounterCase{"FiveShort", 5, false, 2}, CounterCase{"FiveLong", 5, true, 3},
                                           CounterCase{"MinusOne", -1, true, 0}, CounterCase{"One", 1, true, 1},
                                           CounterCase{"TwoLong", 2, true, 3}),
                         [](const ::testing::TestParamInfo<CounterCase>& info) { return info.param.name; });

// Goes through the parts of the gauge in turn: the counter's states, the pulsing bar, the title,
// the medal's fixed scale, tilt and loop, then the timed fill, and last the medal's appearance and
// disappearance.
TEST_F(Medals, TheNextGaugePulsesItsBarAndSwingsItsTiltedMedal) {
    LeagueNextMedalGauge gauge;
    gauge.load();
    gauge.start();
    EXPECT_EQ(gauge.getCounter()->getStateIndex(djb2Hash("2long")), 3);
    ASSERT_NE(gauge.getGauge(), nullptr);
    EXPECT_TRUE(gauge.getGauge()->hasImages());
    // The cast gives null if the bar has another kind of fill animation, and the test then stops
    // before reading its values.
    const auto* pulse = dynamic_cast<const FillAnimationSinAlpha*>(gauge.getGauge()->getFillAnimation());
    ASSERT_NE(pulse, nullptr);
    // An amplitude of 0.5 around the offset 0.5 keeps a sine between 0 and 1.
    EXPECT_FLOAT_EQ(pulse->getAmplitude(), 0.5f);
    EXPECT_FLOAT_EQ(pulse->getFrequency(), 5.0f);
    EXPECT_DOUBLE_EQ(pulse->getPhase(), 1.5707963705);
    EXPECT_FLOAT_EQ(pulse->getOffset(), 0.5f);
    ASSERT_NE(gauge.getTitleLabel(), nullptr);
    ASSERT_NE(gauge.getTitleLabel()->getTextView(), nullptr);
    EXPECT_STREQ(gauge.getTitleLabel()->getTextView()->getText(), "?STR_UI_NEXT_PROMOTION_LEAGUE");

    MedalMenuSlot* medal = gauge.getNextMedal();
    ASSERT_NE(medal, nullptr);
    // Scale, tilt and loop are set before there is a model. The checks after setNextMedal show
    // that a model created later takes the scale and the loop over.
    EXPECT_EQ(medal->getLoopClip(), MedalMenuSlot::kIdleSwing);
    EXPECT_FLOAT_EQ(medal->getScale(), 1.3f);
    EXPECT_FLOAT_EQ(medal->getTilt(), -15.0f);
    gauge.setNextMedal(rank(2, 1));
    ASSERT_NE(medal->getMedal(), nullptr);
    EXPECT_FLOAT_EQ(medal->getMedal()->getScale(), 1.3f);
    EXPECT_EQ(layerClip(*medal, 1), MedalMenuSlot::kIdleSwing);

    gauge.setFillNow(0.25f);
    EXPECT_TRUE(gauge.isFillDone());
    gauge.animateFill(500, 0.75f);
    EXPECT_FALSE(gauge.isFillDone());
    // 40 frames are 640 ms, past the 500 ms of the fill.
    for (int frame = 0; frame < 40; ++frame) gauge.execute(kStep);
    EXPECT_TRUE(gauge.isFillDone());

    audio.played.clear();
    gauge.showMedal(true, true);
    EXPECT_EQ(layerClip(*medal, 0), MedalMenuSlot::kAppearBounce);
    EXPECT_GE(badgeSounds(), 1);
    // Hiding does not take the medal away at once: it plays its disappearing clip and counts as
    // shown until that ends.
    gauge.showMedal(false, true);
    EXPECT_EQ(layerClip(*medal, 0), MedalMenuSlot::kDisappearAnticipation);
    for (int frame = 0; frame < 625 && medal->isShown(); ++frame) gauge.execute(kStep);
    EXPECT_FALSE(medal->isShown());
    gauge.stop();
    gauge.unload();
}

// Whoever waits for the fill would wait for ever if a gauge without a bar were not done from the
// start. The later calls show that a missing bar and a missing counter are passed over. The gauge
// is neither loaded nor started here.
TEST_F(Medals, AGaugeLayoutWithoutABarIsAlwaysDone) {
    LeagueNextMedalGauge gauge(MedalMenuSlot::kLayout);
    EXPECT_EQ(gauge.getGauge(), nullptr);
    EXPECT_TRUE(gauge.isFillDone());
    gauge.animateFill(500, 1.0f);
    EXPECT_TRUE(gauge.isFillDone());
    gauge.setCounter(2, true);
    gauge.showMedal(true, true);
}

// ---- the medal strip ----

TEST_F(Medals, TheStripsSlotsShowTheirRankingsAroundTheDisplayedOne) {
    // Both special slots repeat positions that the table has too, so gold 2 is held by slot 7 and
    // by the displayed slot. The displayed one is twice as large, 4.8 against 2.4, and spins while
    // the others swing.
    auto s = strip();
    EXPECT_FLOAT_EQ(s->getSpacing(), 220.0f);
    s->setRanking(rank(3, 2));
    s->start();
    for (int32_t i = 0; i < MedalsLeagueMenuSlots::kSlotCount; ++i) {
        const MedalMenuSlot& slot = *s->getSlot(i);
        SCOPED_TRACE(i);
        const bool displayed = i == MedalsLeagueMenuSlots::kDisplayedSlot;
        const LeagueRanking expected = displayed ? rank(3, 2)
                                                 : (i == MedalsLeagueMenuSlots::kNextSlot ? rank(3, 3)
                                                                                          : MedalsLeagueMenuSlots::tableRanking(i));
        EXPECT_EQ(slot.getRanking(), expected);
        EXPECT_FLOAT_EQ(slot.getScale(), displayed ? 4.8f : 2.4f);
        EXPECT_EQ(slot.getLoopClip(), displayed ? MedalMenuSlot::kSpinBiased : MedalMenuSlot::kIdleSwing);
        EXPECT_EQ(layerClip(slot, 1), slot.getLoopClip());
    }
    // Position times spacing: the axis stands at 7 * 220 = 1540 with gold 2 in the middle.
    EXPECT_FLOAT_EQ(s->getAxisPosition(), 7 * 220.0f);
    s->stop();
    s->unload();
}

TEST_F(Medals, BelowLegendaryNothingIsDrawnPastLegendaryOne) {
    // The saved league and the strip's own ranking are given the same value, as they would have in
    // play.
    setCurrentRanking(rank(5, 3));
    auto s = strip();
    s->setRanking(rank(5, 3));
    s->start();
    // The axis reaches legendary 1 at 15 * 220 = 3300 and no further.
    EXPECT_FLOAT_EQ(s->getAxisExtent(), 15 * 220.0f);
    frame(*s);
    ASSERT_FALSE(s->getLastPainted().empty());
    // The view reaches past position 15, so it is the drawing limit that ends the strip there and
    // not the edge of the screen.
    EXPECT_GT(s->getLastVisible(), 15);
    for (const auto& [p, slot] : s->getLastPainted()) {
        EXPECT_LE(p, 15);
        // Positions 14 and 15 are drawn by the two special slots and not by the table slots with
        // the same numbers.
        if (p == 14) {
            EXPECT_EQ(slot, MedalsLeagueMenuSlots::kDisplayedSlot);
        }
        if (p == 15) {
            EXPECT_EQ(slot, MedalsLeagueMenuSlots::kNextSlot);
        }
    }
    s->stop();
    s->unload();
}

// Legendary 5 is position 15 + 4 = 19, so the large medal draws 19 and the next one 20, which also
// ends the axis at 20 * 220 = 4400. The legendary medals before it keep their own table slots.
TEST_F(Medals, AtLegendaryFiveTheLargeAndNextMedalsDrawNineteenAndTwenty) {
    setCurrentRanking(rank(6, 5));
    auto s = strip();
    s->setRanking(rank(6, 5));
    s->start();
    EXPECT_FLOAT_EQ(s->getAxisExtent(), 20 * 220.0f);
    frame(*s);
    const auto& painted = s->getLastPainted();
    ASSERT_FALSE(painted.empty());
    // A pair holds the position drawn and the slot that drew it.
    EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(19, 26)), painted.end());
    EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(20, 27)), painted.end());
    for (const auto& [p, slot] : painted) {
        EXPECT_LE(p, 20);
        if (p >= 15 && p < 19) {
            EXPECT_EQ(slot, p) << p;
        }
    }
    // The tilt fans out from the middle of what is seen.
    const float middle = float(s->getFirstVisible() + s->getLastVisible()) / 2.0f;
    // The tilt falls by 10 for each place to the right: two places right of the middle it is -20,
    // and one place left it is 10.
    for (const auto& [p, slot] : painted) EXPECT_FLOAT_EQ(s->getSlot(slot)->getTilt(), (float(p) - middle) * -10.0f) << p;
    s->stop();
    s->unload();
}

TEST_F(Medals, MedalsAppearOneByOneFromTheLeftOfWhatIsSeen) {
    auto s = strip();
    s->setRanking(rank(3, 1)); // position 6: the axis at 1320 sees 680 to 1960 of 1280 units
    s->start();
    // 680 / 220 is 3.09 and 1960 / 220 is 8.91. The first is rounded down and the second up, so
    // medals partly in view count as seen.
    ASSERT_EQ(s->getFirstVisible(), 3);
    ASSERT_EQ(s->getLastVisible(), 9);
    audio.played.clear();
    s->showSlots(true, true);
    // Position 2 lies left of the view, so it is shown at once and needs no turn of its own.
    EXPECT_TRUE(s->getSlot(2)->isShown());
    EXPECT_FALSE(s->getSlot(7)->isShown());
    EXPECT_FALSE(s->getSlot(MedalsLeagueMenuSlots::kNextSlot)->isShown()); // position 7 as well
    // Position 7 is four places right of the first one seen, 3, and waits 400 ms. The next medal
    // stands on the same position and has to appear with it, or one would be seen without the
    // other.
    EXPECT_EQ(s->getSlot(7)->getShowDelay(), 400);
    // 24 frames are 384 ms, one frame short of the delay.
    for (int f = 1; f <= 24; ++f) s->execute(kStep);
    EXPECT_FALSE(s->getSlot(7)->isShown());
    s->execute(kStep); // 400 ms
    EXPECT_TRUE(s->getSlot(7)->isShown());
    EXPECT_TRUE(s->getSlot(MedalsLeagueMenuSlots::kNextSlot)->isShown());
    EXPECT_GE(badgeSounds(), 1);
    s->stop();
    s->unload();
}

class PromotionSlide : public Medals, public ::testing::WithParamInterface<int64_t> {};

// The frame length varies while the slide must not: its place follows the elapsed time, so it ends
// exactly one spacing on, however the frames fall.
TEST_P(PromotionSlide, MovesExactlyOneSpacingIn1700Ms) {
    const int64_t step = GetParam();
    auto s = strip();
    s->setRanking(rank(3, 2));
    s->start();
    s->startPromotion();
    // The scales change places at once when the promotion starts; the shrinking and growing are
    // left to the clips that begin in the first frame.
    EXPECT_FLOAT_EQ(s->getSlot(MedalsLeagueMenuSlots::kDisplayedSlot)->getScale(), 2.4f);
    EXPECT_EQ(s->getSlot(MedalsLeagueMenuSlots::kNextSlot)->getLoopClip(), MedalMenuSlot::kSpinBiased);
    // A step of 1 ms moves the axis by 220 / 1700, about 0.13 units, which shows that the slide
    // starts without a delay.
    s->execute(1);
    EXPECT_FLOAT_EQ(s->getAxisPosition(), 7 * 220.0f + 220.0f / 1700.0f);
    EXPECT_EQ(layerClip(*s->getSlot(MedalsLeagueMenuSlots::kNextSlot), 0), MedalMenuSlot::kScaleUp);
    EXPECT_EQ(layerClip(*s->getSlot(MedalsLeagueMenuSlots::kDisplayedSlot), 0), MedalMenuSlot::kScaleDown);
    int64_t elapsed = 1;
    while (!s->isPromotionDone()) {
        s->execute(step);
        elapsed += step;
        SCOPED_TRACE(elapsed);
        // Linear in time, so half way at 850 ms it has moved 110 units. The time is held at 1700,
        // because the last frame may go past the end but the axis must not.
        EXPECT_NEAR(s->getAxisPosition(), 7 * 220.0f + 220.0f * float(std::min<int64_t>(elapsed, 1700)) / 1700.0f, 1e-3f);
        // Ends the test if the slide does not finish, where the loop would otherwise run for ever.
        ASSERT_LT(elapsed, 2000);
    }
    EXPECT_GE(elapsed, 1700);
    // The slide is done in the very frame that reaches 1700 ms. With steps of 16 that is at 1713,
    // the frame before having stood at 1697.
    EXPECT_LT(elapsed - step, 1700);
    EXPECT_FLOAT_EQ(s->getAxisPosition(), 8 * 220.0f);
    // Meanwhile the new medal grew and stays large; the old one shrank back.
    EXPECT_EQ(layerClip(*s->getSlot(MedalsLeagueMenuSlots::kNextSlot), 0), MedalMenuSlot::kIdleScaleX2);
    EXPECT_EQ(layerClip(*s->getSlot(MedalsLeagueMenuSlots::kDisplayedSlot), 0), MedalMenuSlot::kIdle);
    // A further frame must leave the axis where it is.
    s->execute(step);
    EXPECT_FLOAT_EQ(s->getAxisPosition(), 8 * 220.0f);
    s->stop();
    s->unload();
}

// Counted from the first millisecond, none of the three steps lands on 1700: they end at 1702,
// 1713 and 1717, so the last frame is cut short in all of them.
INSTANTIATE_TEST_SUITE_P(Frames, PromotionSlide, ::testing::Values(int64_t(7), int64_t(16), int64_t(33)),
                         [](const ::testing::TestParamInfo<int64_t>& info) { return "Step" + std::to_string(info.param); });

struct DragCase {
    const char* name;
    // Whether enableScrolling is called; before that a drag does nothing, wherever the finger is.
    bool enabled;
    int32_t yOffset; // from the strip's screen y
    // Whether the axis is expected to follow the finger.
    bool scrolls;
};

class StripDrag : public Medals, public ::testing::WithParamInterface<DragCase> {};

// A finger moving 300 units left over 16 frames, then lifted for two seconds.
TEST_P(StripDrag, ScrollsOnlyOnceAllowedAndInsideTheBandThenSnapsToAWholeMedal) {
    // The finger moves from 700 to 400 in steps of 20. Moving it left pulls later medals into
    // view, so the axis value grows.
    const DragCase& c = GetParam();
    auto s = strip();
    s->setRanking(rank(3, 2));
    s->start();
    if (c.enabled) s->enableScrolling();
    frame(*s);
    const float start = s->getAxisPosition();
    for (int32_t x = 700; x >= 400; x -= 20) {
        // The strip is painted at y 360, so the offsets put the finger at 460, inside the band,
        // and at 560, outside it.
        screen.input.nextTouch = {true, x, int32_t(kH / 2.0f) + c.yOffset};
        frame(*s);
    }
    if (c.scrolls) {
        // Asks for only half of the finger's 300 units, so the exact ratio of finger to axis is
        // left open.
        EXPECT_GT(s->getAxisPosition(), start + 150.0f);
    } else {
        EXPECT_FLOAT_EQ(s->getAxisPosition(), start);
    }
    // Only the flag changes; the finger's last place stays as it was.
    screen.input.nextTouch.down = false;
    for (int f = 0; f < 120; ++f) frame(*s);
    const float snapped = s->getAxisPosition() / 220.0f;
    // At rest the axis must be a whole number of spacings, so that a medal and not a gap stands in
    // the middle.
    EXPECT_NEAR(snapped, std::round(snapped), 1e-4f);
    // After the snap a drag that scrolls still has to end further on, not back at its start; the
    // others must not have gone on.
    EXPECT_EQ(s->getAxisPosition() > start, c.scrolls);
    s->stop();
    s->unload();
}

INSTANTIATE_TEST_SUITE_P(Drags, StripDrag,
                         ::testing::Values(DragCase{"InsideTheBand", true, 100, true},
                                           DragCase{"OutsideTheBand", true, 200, false},
                                           DragCase{"BeforeEnableScrolling", false, 0, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST_F(Medals, TheArrowKeysScrollTheStrip) {
    auto s = strip();
    s->setRanking(rank(3, 2));
    s->start();
    s->enableScrolling();
    frame(*s);
    const float start = s->getAxisPosition();
    // The value stays down from frame to frame until the test clears it, unlike a key that is sent
    // once.
    screen.input.next[{InputDevice::kKeyboard, int32_t(InputCode::kKeyRight)}] = 1.0f;
    frame(*s);
    // One frame with the key down moves the axis 10 units.
    EXPECT_FLOAT_EQ(s->getAxisPosition(), start + 10.0f);
    screen.input.next.clear();
    // Left is held for two frames, after which the axis is back at its start and not further left.
    screen.input.next[{InputDevice::kKeyboard, int32_t(InputCode::kKeyLeft)}] = 1.0f;
    frame(*s);
    frame(*s);
    EXPECT_FLOAT_EQ(s->getAxisPosition(), start);
    s->stop();
    s->unload();
}

// The spacing is measured between two places of the layout. Layouts that lack them, and a name
// that does not exist, must give the fixed spacing, leave a message, and still draw medals.
TEST_F(Medals, ALayoutWithoutTwoPlacesFallsBackToASpacingAndSaysSo) {
    for (const char* layout : {"3DMedalSlot", "NextGauge", "no such layout"}) {
        SCOPED_TRACE(layout);
        // The log is sent to standard output so that the capture sees it, and taken off again once
        // the strip is loaded.
        Kesto::setLogConsole(stdout);
        testing::internal::CaptureStdout();
        auto s = strip(layout);
        const std::string log = testing::internal::GetCapturedStdout();
        Kesto::setLogConsole(nullptr);
        EXPECT_FLOAT_EQ(s->getSpacing(), MedalsLeagueMenuSlots::kFallbackSpacing);
        EXPECT_NE(log.find("gives no spacing"), std::string::npos) << log;
        s->setRanking(rank(3, 2));
        s->start();
        frame(*s);
        EXPECT_FALSE(s->getLastPainted().empty());
        s->stop();
        s->unload();
    }
}

// Broken rankings go through the strip's whole life: start, appearance, painting and promotion.
// Materials above, below and at 0 are tried along with ranks that are too small or too large. The
// rank kMaxRank - 14 is chosen because 15 + rank - 1 is then exactly the largest 32-bit value, and
// one more for the next medal would wrap to 0.
TEST_F(Medals, HandEditedRankingsKeepEveryIndexInsideItsTable) {
    for (const LeagueRanking& edited : {rank(3, 0), rank(3, 9), rank(6, kMaxRank), rank(6, kMaxRank - 14), rank(42, 1),
                                        rank(-7, 3), rank(0, 5)}) {
        SCOPED_TRACE(std::to_string(edited.m_material) + " " + std::to_string(edited.m_rank));
        setCurrentRanking(edited);
        auto s = strip();
        s->setRanking(edited);
        s->start();
        s->showSlots(true, true);
        for (int f = 0; f < 3; ++f) frame(*s);
        for (const auto& [p, slot] : s->getLastPainted()) {
            EXPECT_GE(slot, 0);
            EXPECT_LT(slot, MedalsLeagueMenuSlots::kSlotCount);
            EXPECT_GE(p, 0);
            // One above the largest position is allowed, since the next medal stands one place
            // further than the displayed one.
            EXPECT_LE(p, LeagueMedalIndex::kMaxPosition + 1);
        }
        // A comparison with a number would not tell an endless or undefined value apart clearly,
        // so this is asked directly.
        EXPECT_TRUE(std::isfinite(s->getAxisPosition()));
        EXPECT_TRUE(std::isfinite(s->getNextPositionOnScreen().x));
        s->startPromotion();
        // 120 frames are 1920 ms, past the 1700 of the slide, so its end is reached with these
        // rankings too.
        for (int f = 0; f < 120; ++f) s->execute(kStep);
        s->stop();
        s->unload();
    }
}

// A probe that notes where it is painted.
class WhereProbe : public GameElement {
public:
    // Keeps only the translation of the matrix in force, one entry for each paint.
    void paint(Graphic* graphic) override { at.push_back(graphic->getMatrix().getTranslation()); }
    std::vector<Vector3> at;
};

TEST_F(Medals, TheWinEffectPaintsWhereTheNextMedalShows) {
    auto s = strip();
    s->setRanking(rank(3, 2));
    s->start();
    // The strip is painted once before the effect, because the next medal's place on the screen
    // depends on where the strip was drawn.
    frame(*s);
    auto* probe = new WhereProbe();
    BadgeWinFX fx(probe, s.get());
    fx.start();
    screen.graphic.pushMatrix();
    // The effect is called with a shifted matrix on purpose. If it added its place to the
    // caller's, the probe would stand 10 and 20 units off.
    screen.graphic.translate(10.0f, 20.0f, 0.0f);
    fx.paint(&screen.graphic);
    screen.graphic.popMatrix();
    ASSERT_EQ(probe->at.size(), 1u);
    const Vector3 expected = s->getNextPositionOnScreen();
    EXPECT_FLOAT_EQ(probe->at[0].x, expected.x);
    EXPECT_FLOAT_EQ(probe->at[0].y, expected.y);
    // The strip painted at the screen's centre with its axis on GOLD 2: GOLD 3 stands a spacing right.
    EXPECT_NEAR(expected.x, kW / 2.0f + 220.0f, 1e-3f);
    EXPECT_NEAR(expected.y, kH / 2.0f, 1e-3f);
    s->stop();
    s->unload();
}

} // namespace
