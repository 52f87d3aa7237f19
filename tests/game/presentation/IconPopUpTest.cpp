// Icon popups: the second slot plays before the first, a finished popup is deleted and its slot
// emptied, removing the component deletes what it holds unfinished, a copy never shares a popup,
// and "popupOffset" reads two floats.

#include "support/GameTestWorld.h"

#include "engine/graphics/GameElement.h"
#include "engine/ecs/Entity.h"
#include "engine/reflection/ReadLua.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// A popup that finishes after a number of executions and writes what happens to it into a log.
class LoggedPopUp : public GameElement {
public:
    // The log is kept by reference and written to even from the destructor, so it must outlive
    // every popup.
    LoggedPopUp(std::vector<std::string>& log, std::string name, int32_t runs)
        : m_log(log), m_name(std::move(name)), m_runs(runs) {}
    ~LoggedPopUp() override { m_log.push_back(m_name + " deleted"); }
    // The result is 0 on the run that completes the count and -1 before it. With runs = 2 the
    // first call gives -1 and the second 0, in step with isFinished.
    int32_t execute(int64_t dt) override {
        m_log.push_back(m_name + " ran " + std::to_string(dt));
        ++m_executed;
        return m_executed >= m_runs ? 0 : -1;
    }
    bool isFinished() override { return m_executed >= m_runs; }
    // Unloading is logged apart from deletion, so the tests can check that it comes first.
    void unload() override { m_log.push_back(m_name + " unloaded"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    int32_t m_runs;
    int32_t m_executed = 0;
};

class IconPopUpTest : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameTestWorld>();
        game->world().activateAll();
        Entity* prototype = game->makeLayout("popper");
        prototype->addComponent<TransformCpt>(nullptr, false);
        prototype->addComponent<PopUpMgrCpt>(nullptr, false);
        game->engine->setFrameTime(16);
    }
    PopUpMgrCpt* spawn() {
        Entity* e = game->spawnActive("popper", 1.0f, 1.0f);
        return e ? e->getComponent<PopUpMgrCpt>() : nullptr;
    }
    // The time is read from the engine at each call, so a setFrameTime between two updates shows
    // up in the next "ran" entry.
    void update() { game->world().m_popUpSystem->update(game->engine->getGameTime()); }

    // Declared before game and so destroyed after it: popups that die with the world can still
    // write their last entries.
    std::vector<std::string> log;
    std::unique_ptr<GameTestWorld> game;
};

// The second popup needs two runs, so the first two updates belong to it alone, and the one that
// finishes it also unloads it, deletes it and empties slot 1. The first popup gets its turn only
// in the third update.
TEST_F(IconPopUpTest, TheFirstWaitsUntilTheSecondHasFinishedAndBeenDeleted) {
    PopUpMgrCpt* popups = spawn();
    ASSERT_NE(popups, nullptr);
    popups->setPopUp(0, new LoggedPopUp(log, "first", 1));
    popups->setPopUp(1, new LoggedPopUp(log, "second", 2));
    update();
    update();
    EXPECT_EQ(popups->getPopUp(1), nullptr);
    ASSERT_NE(popups->getPopUp(0), nullptr);
    // A different frame time marks the third update: "first ran 20" proves that the first popup
    // did not run in either of the 16 ms updates.
    game->engine->setFrameTime(20);
    update();
    EXPECT_EQ(popups->getPopUp(0), nullptr);
    // With both slots empty, a further update must add nothing to the log.
    update();
    const std::vector<std::string> expected{"second ran 16", "second ran 16", "second unloaded", "second deleted",
                                            "first ran 20", "first unloaded", "first deleted"};
    EXPECT_EQ(log, expected);
}

TEST_F(IconPopUpTest, RemovingTheComponentDeletesBothWithoutLettingThemFinish) {
    PopUpMgrCpt* popups = spawn();
    popups->setPopUp(0, new LoggedPopUp(log, "first", 5));
    popups->setPopUp(1, new LoggedPopUp(log, "second", 5));
    update();
    // The component is gone after this call and popups must not be used again. Clean-up goes from
    // slot 0 to slot 1, the reverse of the playing order, and unloads each popup before deleting
    // it.
    popups->getEntity()->removeComponent<PopUpMgrCpt>(true);
    const std::vector<std::string> expected{"second ran 16", "first unloaded", "first deleted", "second unloaded",
                                            "second deleted"};
    EXPECT_EQ(log, expected);
}

TEST_F(IconPopUpTest, AnEntityAwayFromTheScreenDoesNotPlay) {
    PopUpMgrCpt* popups = spawn();
    popups->setPopUp(0, new LoggedPopUp(log, "first", 1));
    // An inactive entity is passed over by the update: the popup is neither run nor deleted and
    // waits in its slot.
    game->engine->deactivateActor(popups->getEntity());
    update();
    EXPECT_TRUE(log.empty());
    EXPECT_NE(popups->getPopUp(0), nullptr);
}

TEST_F(IconPopUpTest, ACopyNeverSharesThePopUpsOfItsSource) {
    PopUpMgrCpt* source = spawn();
    source->setPopUp(0, new LoggedPopUp(log, "first", 5));
    source->setPopUp(1, new LoggedPopUp(log, "second", 5));
    Entity* copy = game->world().getEntityMgr().createEmptyEntity(false, false);
    // Two ways of copying are covered: a whole entity here, and further down a component copied
    // onto one that already exists. Both must leave the slots empty, since a shared pointer would
    // be deleted twice.
    copy->copyFrom(*source->getEntity(), false);
    PopUpMgrCpt* copied = copy->getComponent<PopUpMgrCpt>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getPopUp(0), nullptr);
    EXPECT_EQ(copied->getPopUp(1), nullptr);
    copied->copyFrom(*source);
    EXPECT_EQ(copied->getPopUp(0), nullptr);
    // Each popup is deleted once, by its own component (AddressSanitizer watches the rest).
    game->world().getEntityMgr().destroyEntity(copy, false);
    // Destroying the copy writes nothing, so it held no popup. The two deletions appear only once
    // the source goes.
    EXPECT_TRUE(log.empty());
    game->world().getEntityMgr().destroyEntity(source->getEntity(), false);
    EXPECT_EQ(std::count(log.begin(), log.end(), "first deleted"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "second deleted"), 1);
}

TEST_F(IconPopUpTest, ASpawnedCopyOfTheTemplateStartsEmpty) {
    PopUpMgrCpt* popups = spawn();
    EXPECT_EQ(popups->getPopUp(0), nullptr);
    EXPECT_EQ(popups->getPopUp(1), nullptr);
    // Only slots 0 and 1 exist. A refused popup is still taken over: setPopUp returns false, and
    // unloads and deletes it at once, so the caller must not delete it.
    EXPECT_FALSE(popups->setPopUp(2, new LoggedPopUp(log, "stray", 1)));
    EXPECT_EQ(log, std::vector<std::string>({"stray unloaded", "stray deleted"}));
}

struct OffsetCase {
    const char* name;
    const char* lua;
    float x, y;
};

class PopUpOffsetCases : public testing::TestWithParam<OffsetCase> {};

TEST_P(PopUpOffsetCases, ReadsTwoFloats) {
    const OffsetCase& c = GetParam();
    ReadLua reader;
    // The length is passed as 0, yet the whole text is read, as the expected offsets show.
    ASSERT_TRUE(reader.loadBuffer(c.lua, 0));
    PopUpMgrCptGD gd;
    // Starting from (4, 5) instead of zeros tells a value left alone from one read as 0.
    gd.popupOffset = Vector2(4.0f, 5.0f);
    reflectTop(reader, gd, "p");
    EXPECT_EQ(gd.popupOffset.x, c.x);
    EXPECT_EQ(gd.popupOffset.y, c.y);
}

// Each number replaces its own component and a missing one leaves the old value: { 3 } turns (4,
// 5) into (3, 5). Numbers after the second are ignored.
INSTANTIATE_TEST_SUITE_P(PopUpOffset, PopUpOffsetCases,
                         testing::Values(OffsetCase{"Two", "p = { popupOffset = { 1.5, -2 } }", 1.5f, -2.0f},
                                         OffsetCase{"ExtraIgnored", "p = { popupOffset = { 1, 2, 3, 4 } }", 1.0f, 2.0f},
                                         OffsetCase{"OneKeepsTheSecond", "p = { popupOffset = { 3 } }", 3.0f, 5.0f},
                                         OffsetCase{"EmptyKeepsBoth", "p = { popupOffset = { } }", 4.0f, 5.0f},
                                         OffsetCase{"MissingKeepsBoth", "p = { }", 4.0f, 5.0f}),
                         [](const testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

TEST(PopUpOffsetDefault, IsTheOrigin) {
    const PopUpMgrCptGD gd;
    EXPECT_EQ(gd.popupOffset.x, 0.0f);
    EXPECT_EQ(gd.popupOffset.y, 0.0f);
}

} // namespace
