/*
 * Drives a real GameEngine through level loads, frames, interface states, restart and teardown,
 * with match services, views and events that a test can steer or read back. Loading turns the
 * cells of a level layout into tiles, active actors, spawn points or fruit cells, depending on the
 * prototype's tags and components and on the game mode. Most tests fill a TestLevel, load it, run
 * frames and compare the engine's lists. The engine, the battle configuration and the skin setting
 * are global, so tests that change a setting put it back.
 */
#include "support/GameTestWorld.h"

#include "engine/app/ViewMgr.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/files/FileMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/level/Level.h"
#include "game/level/LevelFile.h"
#include "game/online/ComMgr.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/world/LoadingProgress.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"
#include "game/characters/CollisionsMgr.h"

#include "game/world/CubeSkinSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

// Match services a test can steer.
class TestMatch : public MatchServices {
public:
    // Installs itself as the match services for as long as it lives; the destructor leaves none
    // installed.
    TestMatch() { install(this); }
    ~TestMatch() override { install(nullptr); }
    int32_t getGameMode() override { return mode; }
    bool areGhostsAllowed() override { return ghosts; }
    int32_t getGameKind() override { return kind; }
    bool areAssignedPadsConnected() override { return padsConnected; }
    // Kept in step with areAssignedPadsConnected(): -1 while the pads are connected, otherwise
    // slot 1, the number the pause test later finds in the event's payload.
    int32_t findWaitingSlot() override { return padsConnected ? -1 : 1; }
    int32_t getGameDurationTimer() override { return durationTimer; }
    // Accepts each state, so a refusal seen in a test comes from the engine itself.
    bool acceptsUIState(int32_t) override { return true; }
    bool isOutroOver() override { return outroOver; }

    // The defaults describe an ordinary battle with pads connected and no outro running, so a test
    // changes just the value it is about.
    bool outroOver = true;
    int32_t mode = kModeBattle;
    bool ghosts = true;
    int32_t kind = 0;
    bool padsConnected = true;
    int32_t durationTimer = 0;
};

class GameEngineTest : public testing::Test {
protected:
    GameEngineTest() {
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
    }
    GameEngine& engine() { return *game.engine; }
    Entity* proto(const char* name) { return game.makePrototype(name); }
    // Sets the level before loading it and returns what the load printed, for tests that look for
    // a warning. GoogleTest allows one capture of standard output at a time, so the caller must
    // not have one open.
    std::string load(LevelLayout& level, std::atomic<int32_t>* progress = nullptr, float weight = 0.8f) {
        engine().setLevel(&level);
        testing::internal::CaptureStdout();
        engine().loadLevel(0, progress, weight);
        return testing::internal::GetCapturedStdout();
    }
    // The comparison adds 0 or 1 for each entity, active or not. Prototypes do not count: tests
    // expect 0 here while their prototype carries the very component.
    size_t countWith(uint32_t typeId) {
        size_t n = 0;
        game.world().getEntityMgr().forEachEntity([&](Entity* e) { n += e->getComponent(typeId) != nullptr; });
        return n;
    }

    // Declared before game, so the services are installed before the engine is built and removed
    // after it is gone.
    TestMatch match;
    GameTestWorld game;
};

// A weight of 0.8 stands for 800 of 1000 steps, counted from the value the counter has at the
// start. Split over 300 units that is about 2.67 each: the counter reads 102 after the first unit
// and 105 after the second.
TEST(LoadingProgressTest, EveryUnitAdvancesTheCounterAndTheEndIsExact) {
    std::atomic<int32_t> counter{100};
    LoadingProgress progress(&counter, 0.8f, 300);
    const float step = 800.0f / 300.0f;
    float sum = 0.0f;
    for (int i = 1; i <= 300; ++i) {
        progress.advance();
        // The expected value is added up in float, unit by unit, so that it collects the same
        // rounding as a running sum; one multiplication could land on another whole number. The
        // cap keeps rounding from going past 800.
        sum = std::min(sum + step, 800.0f);
        ASSERT_EQ(counter.load(), 100 + static_cast<int32_t>(static_cast<uint32_t>(sum))) << i;
    }
    // The end is stored as an exact value, 100 + 800, whatever the sum of the steps came to.
    progress.finish();
    EXPECT_EQ(counter.load(), 900);
    // No units of work: only the end stores; no counter: nothing at all.
    std::atomic<int32_t> empty{5};
    // A weight of 0.25 gives 250 on top of the initial 5. With no units a step cannot be worked
    // out, so advance() leaves the counter alone.
    LoadingProgress none(&empty, 0.25f, 0);
    none.advance();
    EXPECT_EQ(empty.load(), 5);
    none.finish();
    EXPECT_EQ(empty.load(), 255);
    LoadingProgress absent(nullptr, 1.0f, 10);
    absent.advance();
    absent.finish();
}

TEST_F(GameEngineTest, ATenByTenLevelOfThreeLayersEndsTheCounterAtBasePlusEightHundred) {
    TestLevel level(10, 10);
    for (int i = 0; i < 3; ++i) level.addLayer(LevelLayout::kLayerLD);
    std::atomic<int32_t> counter{42};
    load(level, &counter);
    // 42 before the load plus 0.8 * 1000. The camera check further down expects the middle of a
    // grid 10 cells wide, x = 5.
    EXPECT_EQ(counter.load(), 842);
    EXPECT_EQ(level.pathResets, 1);
    ASSERT_NE(engine().getTiledWorld(), nullptr);
    EXPECT_EQ(engine().getTiledWorld()->getWidth(), 10);
    EXPECT_EQ(engine().getCameraPosition().x, 5.0f);
    EXPECT_EQ(engine().getCollisionsMgr().getRebuildCount(), 1u);
}

TEST_F(GameEngineTest, AnEmptyOrLayerlessLevelLoadsWithoutDividingByZero) {
    const struct {
        int32_t width, height, layers;
    } rows[] = {{0, 10, 2}, {10, 0, 2}, {10, 10, 0}, {0, 0, 0}};
    // A zero in any of the three factors means no cells to visit. The counter must still arrive at
    // 7 + 250 = 257, as a loading screen that waits for the end value would otherwise never see
    // it.
    for (const auto& row : rows) {
        TestLevel level(row.width, row.height);
        for (int i = 0; i < row.layers; ++i) level.addLayer(LevelLayout::kLayerLD);
        std::atomic<int32_t> counter{7};
        load(level, &counter, 0.25f);
        EXPECT_EQ(counter.load(), 257) << row.width << "x" << row.height;
        EXPECT_EQ(engine().getActiveActors().size(), 1u); // the camera modifier
        // The level is local to the loop body, so the engine has to let go of it before the round
        // ends.
        engine().unloadLevel();
    }
}

TEST_F(GameEngineTest, FruitCellsAreListedInLayerRowColumnOrderAndCreateNothing) {
    Entity* fruit = proto("cherry");
    fruit->addComponent<PickableCpt>(nullptr, false);
    fruit->addTag(kTagFruit, false);
    TestLevel level(4, 4);
    level.addLayer(LevelLayout::kLayerLD);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 2, 1, fruit);
    level.set(0, 0, 3, fruit);
    level.set(1, 1, 0, fruit);
    load(level);
    using Cell = FruitSystem::Cell;
    // Layers come first, then rows, then columns: (2, 1) precedes (0, 3) because of its lower row,
    // and (1, 0) comes last because it lies in the second layer.
    EXPECT_EQ(game.world().m_fruitSystem->getFruitCells(), (std::vector<Cell>{{2, 1}, {0, 3}, {1, 0}}));
    EXPECT_EQ(countWith(Component<PickableCpt>::GetTypeId()), 0u);
}

TEST_F(GameEngineTest, ABattleListsFourSpawnPointsAndCreatesNoTitleCharacter) {
    Entity* gulper = proto("gulper");
    gulper->addComponent<GulperCpt>(nullptr, false);
    TestLevel level(6, 6);
    level.addLayer(LevelLayout::kLayerLD);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 4, 1, gulper);
    level.set(0, 1, 2, gulper);
    level.set(1, 0, 0, gulper);
    level.set(1, 5, 5, gulper);
    load(level);
    const std::vector<Vector2>& points = engine().getSpawnPoints();
    ASSERT_EQ(points.size(), 4u);
    // A spawn point is the centre of its cell, so cell (4, 1) gives (4.5, 1.5). The order is by
    // layer, then row: (4, 1) comes before (1, 2) although its column is higher.
    const float expected[4][2] = {{4.5f, 1.5f}, {1.5f, 2.5f}, {0.5f, 0.5f}, {5.5f, 5.5f}};
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(points[i].x == expected[i][0] && points[i].y == expected[i][1]) << i;
    // In a battle the gulper cells merely mark places; no character entity comes out of the load.
    EXPECT_EQ(countWith(Component<GulperCpt>::GetTypeId()), 0u);
}

// In this mode, unlike in a battle, gulper cells become characters and the list of spawn points
// stays empty.
TEST_F(GameEngineTest, ATutorialCharacterTakesItsControllersPlayerIndex) {
    match.mode = MatchServices::kModeLearn;
    Entity* controlled = proto("gulper");
    controlled->addComponent<GulperCpt>(nullptr, false);
    controlled->addComponent<TransformCpt>(nullptr, false);
    controlled->addComponent<CharacterCpt>(nullptr, false);
    // Controllers count from 1 and player indexes from 0, so controller 2 becomes player 1. The
    // second gulper has no controller and keeps -1.
    controlled->addComponent<LocalPlayerControllerCpt>(nullptr, false)->controllerNum = 2;
    Entity* free = proto("gulper_free");
    free->addComponent<GulperCpt>(nullptr, false);
    free->addComponent<CharacterCpt>(nullptr, false);
    TestLevel level(4, 4);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 1, 2, controlled);
    level.set(0, 3, 3, free);
    load(level);
    // Two characters and the camera modifier. The characters come first, in row order, so the
    // controlled one in row 2 is at index 0.
    ASSERT_EQ(engine().getActiveActors().size(), 3u);
    Entity* first = engine().getActiveActors()[0];
    Entity* second = engine().getActiveActors()[1];
    EXPECT_EQ(first->getComponent<GulperCpt>()->playerIndex, 1);
    EXPECT_EQ(second->getComponent<GulperCpt>()->playerIndex, -1);
    EXPECT_EQ(first->getComponent<CharacterCpt>()->characterOffset, 0.0f);
    // Characters of one load get different offsets, 0 for the first and 0.05 for the second.
    EXPECT_FLOAT_EQ(second->getComponent<CharacterCpt>()->characterOffset, 0.05f);
    EXPECT_FLOAT_EQ(first->getComponent<GulperCpt>()->invincibility, getBattleConfig().invicibilityTime * 0.1f);
    EXPECT_EQ(first->getComponent<TransformCpt>()->position.x, 1.5f);
    EXPECT_TRUE(first->hasTag(kTagActive) && first->hasTag(kTagCulled));
    EXPECT_TRUE(engine().getSpawnPoints().empty());
}

// The tiled world holds one entity per cell. The other entity on the cell becomes an ordinary
// actor, and its tile tag is taken off so that it is no longer treated as part of the grid.
TEST_F(GameEngineTest, TwoTilesOnACellGiveATileAndAnActiveActor) {
    Entity* tile = proto("wall");
    tile->addTag(kTagTile, false);
    tile->addComponent<TransformCpt>(nullptr, false);
    TestLevel level(3, 3);
    level.addLayer(LevelLayout::kLayerBG);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 1, 1, tile);
    level.set(1, 1, 1, tile);
    load(level);
    Entity* placed = engine().getTiledWorld()->getTile(1, 1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getComponent<OnlineCpt>(), nullptr);
    EXPECT_TRUE(placed->hasTag(kTagActive) && placed->hasTag(kTagCulled) && placed->hasTag(kTagTile));
    EXPECT_EQ(placed->getComponent<TransformCpt>()->position.y, 1.5f);
    // The actor made from the second tile, then the camera modifier.
    ASSERT_EQ(engine().getActiveActors().size(), 2u);
    Entity* actor = engine().getActiveActors()[0];
    EXPECT_NE(actor, placed);
    EXPECT_FALSE(actor->hasTag(kTagTile));
    EXPECT_EQ(getEntityGuid(actor), 0u);
    // The first view created belongs to the actor; the placed tile gets one of its own when it is
    // taken out of the grid below.
    EXPECT_EQ(game.views.created.front(), actor);

    // Taking the tile as an actor empties its cell and gives it a view of its own.
    EXPECT_EQ(engine().takeTileAsActor(1, 1), placed);
    EXPECT_EQ(engine().getTiledWorld()->getTile(1, 1), nullptr);
    EXPECT_FALSE(placed->hasTag(kTagTile));
    EXPECT_EQ(game.views.created.back(), placed);
    // The cell is already empty, so a second call has nothing to hand over and returns null.
    EXPECT_EQ(engine().takeTileAsActor(1, 1), nullptr);
}

TEST_F(GameEngineTest, GhostsAreSkippedWhenTheModeAllowsNone) {
    Entity* ghost = proto("ghost");
    ghost->addComponent<GhostCpt>(nullptr, false);
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 0, 0, ghost);
    match.ghosts = false;
    load(level);
    EXPECT_EQ(countWith(Component<GhostCpt>::GetTypeId()), 0u);
    // The same level object is loaded a second time with only the rule changed, so the difference
    // in the count comes from the rule and not from the cells.
    engine().unloadLevel();
    match.ghosts = true;
    game.makeLayout("bg");
    game.makeLayout("CameraModifier");
    load(level);
    EXPECT_EQ(countWith(Component<GhostCpt>::GetTypeId()), 1u);
    EXPECT_EQ(engine().getActiveActors()[0]->getComponent<GhostCpt>()->playerIndex, 0xFFFF);
}

// Both grounds touch the wormhole at (2, 2) just by a corner, so diagonal neighbours must be
// included in the search. The angle follows from the wormhole's direction, RIGHT.
TEST_F(GameEngineTest, GroundNextToARightWormholeIsTurnedNinetyDegrees) {
    // The jelly skin's pieces: under and around a teleporter, and elsewhere.
    const auto groundLayouts = [&] {
        for (const char* name : {"InGameUnderTeleportBG", "InGameBG"})
            game.makeLayout(name)->addComponent<Skinned3DObjectCpt>(nullptr, false);
    };
    groundLayouts();
    Entity* wormhole = proto("wormhole");
    wormhole->addComponent<WormholeCpt>(nullptr, false)->direction = RIGHT;
    Entity* ground = proto("ground");
    ground->addTag(kTagGround, false);
    TestLevel level(4, 4);
    level.addLayer(LevelLayout::kLayerLD);
    level.addLayer(LevelLayout::kLayerBG);
    level.set(0, 2, 2, wormhole);
    level.set(1, 1, 1, ground);
    level.set(1, 3, 3, ground);
    load(level);
    size_t grounds = 0;
    for (Entity* actor : engine().getActiveActors()) {
        const Skinned3DObjectCpt* object = actor->getComponent<Skinned3DObjectCpt>();
        // Of the entities in this level, the ground pieces are the ones with a 3D object; the
        // wormhole and the camera modifier are passed over.
        if (!object) continue;
        ++grounds;
        const TransformCpt* transform = actor->getComponent<TransformCpt>();
        // The ground has no transform, so its rotation has to be stored in the 3D object's own
        // angles.
        EXPECT_EQ(transform, nullptr);
        EXPECT_EQ(object->angles[2], 90.0f);
    }
    EXPECT_EQ(grounds, 2u);
    // Away from the wormhole the skin's own rotation holds (0 by default).
    level.set(1, 3, 3, nullptr);
    // Column 0 is two columns away from the wormhole and therefore outside the eight cells around
    // it.
    level.set(1, 0, 3, ground);
    engine().unloadLevel();
    game.makeLayout("bg");
    game.makeLayout("CameraModifier");
    groundLayouts();
    load(level);
    std::vector<float> rotations;
    for (Entity* actor : engine().getActiveActors()) {
        if (const Skinned3DObjectCpt* object = actor->getComponent<Skinned3DObjectCpt>()) rotations.push_back(object->angles[2]);
    }
    // The ground at (1, 1) is created before the one at (0, 3), as rows are walked from the top.
    EXPECT_EQ(rotations, (std::vector<float>{90.0f, 0.0f}));
    // The search needs no loaded engine. From (1, 1) the wormhole lies one column to the right,
    // hence dx = 1; from (0, 0) it is two cells away and not found.
    const GameEngine::WormholeSearch search = GameEngine::findWormholeAround(level, 1, 1, 4, 4);
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.column, 2);
    EXPECT_EQ(search.dx, 1);
    EXPECT_FALSE(GameEngine::findWormholeAround(level, 0, 0, 4, 4).found);
}

TEST_F(GameEngineTest, GroundInTheFirstLayerIsSkippedWithAWarning) {
    Entity* ground = proto("ground");
    ground->addTag(kTagGround, false);
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 1, 0, ground);
    // The warning goes to standard output, which load() captures. It names the cell as column,
    // then row.
    const std::string log = load(level);
    EXPECT_NE(log.find("ground at (1, 0) in the first layer"), std::string::npos) << log;
    // Just the camera modifier: the skipped ground leaves no actor behind.
    EXPECT_EQ(engine().getActiveActors().size(), 1u);
}

TEST_F(GameEngineTest, ACornerCellTestsOnlyNeighboursInsideTheGrid) {
    Entity* wall = proto("wall");
    wall->addComponent<CollisionCpt>(nullptr, false)->sideTypes = {1, 1, 1, 1};
    Entity* half = proto("half");
    // A cell counts as a wall when all four of its sides are set. The last one is 0 here, so the
    // cell is no wall and adds no bit to its neighbours.
    half->addComponent<CollisionCpt>(nullptr, false)->sideTypes = {1, 1, 1, 0};
    TestLevel level(3, 3);
    level.addLayer(LevelLayout::kLayerLD);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) level.set(0, x, y, wall);
    }
    level.set(0, 2, 1, half);
    // The bits stand for offsets in column and row: 1 is (0,+1), 2 is (+1,0), 4 is (0,-1), 8 is
    // (-1,0), 16 is (+1,+1), 32 is (+1,-1), 64 is (-1,-1) and 128 is (-1,+1). The middle cell has
    // walls all around except for the half wall at (2, 1), so bit 2 is missing. The half wall
    // itself still gets a mask of its neighbours.
    const struct {
        int32_t column, row;
        bool isWall;
        uint8_t mask;
    } rows[] = {
        {0, 0, true, 1 | 2 | 16}, // (0,+1), (+1,0), (+1,+1) only
        {2, 2, true, 4 | 8 | 64}, // (0,-1) is the half wall; (-1,0), (-1,-1)
        {1, 1, true, 1 | 4 | 8 | 16 | 32 | 64 | 128},
        {2, 1, false, 1 | 4 | 8 | 64 | 128},
    };
    for (const auto& row : rows) {
        const GameEngine::NeighbourMask got = GameEngine::getNeighbourMask(level, 0, row.column, row.row, 3, 3);
        EXPECT_EQ(got.isWall, row.isWall) << row.column << "," << row.row;
        // At (2, 2) the cell with offset (0,-1) is the half wall, which gives no bit, so 8 | 64 =
        // 72 replaces the value written in the row.
        EXPECT_EQ(got.mask, row.isWall && row.column == 2 && row.row == 2 ? 8 | 64 : row.mask) << row.column << "," << row.row;
    }
}

TEST_F(GameEngineTest, UnloadingTwiceIsHarmlessAndForbidsIdentifiersUntilTheNextLoad) {
    game.makeLayout("dot");
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    load(level);
    // Set beforehand so that the check after the unload proves a reset and not merely an initial
    // value.
    engine().setGameOver(true);
    engine().unloadLevel();
    EXPECT_EQ(engine().getLevel(), nullptr);
    EXPECT_EQ(engine().getTiledWorld(), nullptr);
    EXPECT_FALSE(engine().isGameOver());
    EXPECT_TRUE(engine().getActiveActors().empty());
    EXPECT_EQ(game.world().getEntityMgr().getLiveCount(), 0u);
    // There is no level any more at this point, so the second call has to cope with a null level
    // and an empty world.
    engine().unloadLevel();
    testing::internal::CaptureStdout();
    // The layout still exists, but identifiers are handed out only between a load and an unload;
    // the attempt is reported on standard output.
    game.factory().createActor(HashedName("dot").value);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ActorGUID - Alloc Actor Guid Forbidden"), std::string::npos);
}

TEST_F(GameEngineTest, UnloadingDropsTheEventsStillQueued) {
    // The engine is not given this manager, so unloadLevel() has to find it by itself.
    EventMgr events(nullptr);
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    load(level);
    events.postEvent(PauseEvent::make(1, 0, 1, -1));
    // Makes sure that something is queued; without it the checks after the unload could pass with
    // nothing ever posted.
    ASSERT_FALSE(events.getGeneratedQueue().empty());
    engine().unloadLevel();
    EXPECT_TRUE(events.getGeneratedQueue().empty());
    EXPECT_TRUE(events.getEventQueue().empty());
}

// A transport that counts the debug windows it was asked for.
class WindowCountingTransport : public ComMgr {
public:
    // The answers describe a connected host in slot 0 that never receives data, the least a
    // manager needs to accept the transport.
    bool isHost() const override { return true; }
    uint16_t getLocalSlot() const override { return 0; }
    bool isConnected() const override { return true; }
    bool isJoined() const override { return true; }
    void clearSession() override {}
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}
    void disconnect() override {}
    void showDebugWindow() override {
        ++windows;
        ComMgr::showDebugWindow(); // no interface frame here: draws nothing
    }
    int windows = 0;
};

// The engine and its online manager point at each other. Replacing the manager has to set the link
// in the new one and clear it in the old one, or the old one would go on using the engine.
TEST_F(GameEngineTest, AnOtherOnlineManagerKnowsTheEngineAndShowsItsTransportWindowOnRequest) {
    OnlineMgr& own = engine().getOnlineMgr();
    EXPECT_EQ(own.getGameEngine(), &engine());
    {
        OnlineMgr other;
        engine().setOnlineMgr(&other);
        EXPECT_EQ(&engine().getOnlineMgr(), &other);
        EXPECT_EQ(other.getGameEngine(), &engine());
        EXPECT_EQ(own.getGameEngine(), nullptr);
        WindowCountingTransport transport;
        // Without a transport the request must simply do nothing.
        engine().showOnlineDebugWindow(); // no transport yet
        other.setComMgr(&transport);
        EXPECT_EQ(transport.windows, 0);
        engine().showOnlineDebugWindow();
        EXPECT_EQ(transport.windows, 1);
        // The replacement dies at the end of this block, so the engine is detached from it first;
        // passing null brings the engine's own manager back.
        engine().setOnlineMgr(nullptr);
        EXPECT_EQ(other.getGameEngine(), nullptr);
    }
    // Puts the global instance back to the engine's own manager after the other one is gone.
    OnlineMgr::setInstance(&own);
    EXPECT_EQ(&engine().getOnlineMgr(), &own);
    EXPECT_EQ(own.getGameEngine(), &engine());
}

TEST_F(GameEngineTest, AFrameRecordsItsStepsUnderTheEngineMarker) {
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    load(level);
    // The names are copied into strings because the list is compared after the profiler has been
    // destroyed.
    std::vector<std::pair<std::string, uint8_t>> markers;
    {
        Profiler profiler;
        profiler.start(2, 4096, 16);
        profiler.beginFrame();
        engine().execute(16);
        const Profiling::CpuThreadInfo* info = profiler.getCurrentThreadInfo();
        ASSERT_NE(info, nullptr);
        const uint32_t frame = info->getCurrentFrame();
        // Follows the events of the current frame from one to the next until the index is no
        // longer valid.
        for (uint32_t e = info->firstEventOfFrame(frame); Profiling::ThreadInfoBase::isValidEvent(e);
             e = info->nextEvent(frame, e)) {
            if (!info->getEventName(e)) continue;
            const std::string name = info->getEventName(e);
            // Searching backwards from position 0 can match just at the start, so this is a test
            // for the prefix. Markers from other parts of the program are left out.
            if (name.rfind("GameEngine::", 0) != 0) continue;
            EXPECT_EQ(info->getEventHash(e), djb2Hash(name.c_str())) << name;
            markers.emplace_back(name, info->getEventDepth(e));
        }
        profiler.stop();
    }
    // Markers appear in the order in which they begin, so a parent comes before its children. The
    // number is the nesting depth: both activation steps, at depth 2, run inside "Manage Actors
    // Activations".
    const std::vector<std::pair<std::string, uint8_t>> expected = {{"GameEngine::execute", 0},
                                                                   {"GameEngine::Update Tile Culling", 1},
                                                                   {"GameEngine::Manage Actors Activations", 1},
                                                                   {"GameEngine::desactivateActors", 2},
                                                                   {"GameEngine::activateActors", 2},
                                                                   {"GameEngine::WorldProcess", 1}};
    EXPECT_EQ(markers, expected);
}

TEST_F(GameEngineTest, PlayerKeysHashWithFnv1aLowByteFirst) {
    // FNV-1a 64 of the bytes 01 02.
    EXPECT_EQ(GameEngine::PlayerKeyHash{}(0x0201), static_cast<size_t>(0x082F2407B4E8902Aull));
}

TEST_F(GameEngineTest, TheCubeSkinValueIsTheSkinsTeleporterGround) {
    // The first number selects the skin; the second is the same in all three cases.
    currentCubeSkinSetting() = CubeSkinSetting{0, 3};
    EXPECT_EQ(engine().getCubeSkinValue(), HashedName("teleporterjellyground").value);
    currentCubeSkinSetting() = CubeSkinSetting{1, 3};
    EXPECT_EQ(engine().getCubeSkinValue(), HashedName("teleportertotemground").value);
    currentCubeSkinSetting() = CubeSkinSetting{2, 3};
    EXPECT_EQ(engine().getCubeSkinValue(), HashedName("InGameUnderTeleportBG").value);
    // The setting is global, so it goes back to its default for the tests that follow.
    currentCubeSkinSetting() = CubeSkinSetting();
}

TEST_F(GameEngineTest, TheFixtureLevelFilesLayOutAsTilesAndActors) {
    // The fixture's files, copied below a temporary resource root and read by the level file loader.
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    const std::string data = std::string(source ? source : ".") + "/tests/game/level/data/Fixture.";
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "gulper_engine_fixture_level";
    // copy_file fails when its target exists, so files left by an interrupted run have to go
    // first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Levels");
    for (const char* extension : {"pal", "lvl", "md"}) {
        std::filesystem::copy_file(data + extension, root / "Levels" / (std::string("Fixture.") + extension));
    }
    // The root is copied, changed for the load alone and put back. Restoring it and deleting the
    // files come before ASSERT_TRUE, since a failed assertion leaves the test at once and would
    // leave both behind.
    const std::string savedRoot = FileMgr::getRoot();
    FileMgr::setRoot((root.string() + "/").c_str());
    Level level(&game.world());
    std::string error;
    const bool loaded = LevelFile::load(level, game.world(), "Levels/Fixture.lvl", &error);
    FileMgr::setRoot(savedRoot.c_str());
    std::filesystem::remove_all(root);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(level.getLayerCount(), 2u);
    // Emptied here so that the single entry found after the load can only come from that load.
    level.runtimePaths.clear();

    // 3 x 2 cells in two layers: walls at (0, 0) and (2, 0) in the first, dots at (0, 0), (2, 0)
    // and (1, 1), a ghost at (0, 1) and a wall at (2, 1) in the second.
    std::atomic<int32_t> progress{100};
    load(level, &progress, 0.5f);
    // 100 before the load plus half of 1000.
    EXPECT_EQ(progress.load(), 600);
    EXPECT_EQ(level.runtimePaths.size(), 1u);
    TiledWorld* tiles = engine().getTiledWorld();
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getWidth(), 3);
    EXPECT_EQ(tiles->getHeight(), 2);
    for (auto [column, row, isTile] : {std::tuple{0, 0, true}, {1, 0, false}, {2, 0, true}, {0, 1, false}, {1, 1, false}, {2, 1, true}}) {
        Entity* tile = tiles->getTile(column, row);
        EXPECT_EQ(tile != nullptr, isTile) << column << "," << row;
        if (!tile) continue;
        // The tile must be a copy, not the level's own entity. The expression picks the layer that
        // the tile came from: the second for (2, 1), the first for the others.
        EXPECT_NE(tile, level.getCell(column == 2 && row == 1 ? 1 : 0, column, row));
        EXPECT_TRUE(tile->hasTag(kTagTile) && tile->hasTag(kTagActive));
        EXPECT_EQ(tile->getComponent<TransformCpt>()->position.x, static_cast<float>(column) + 0.5f);
    }
    // The four actors of the cells, then the camera modifier.
    const std::vector<Entity*>& actors = engine().getActiveActors();
    ASSERT_EQ(actors.size(), 5u);
    // The cells of the second layer that are no tiles, row by row. The walls do not appear here,
    // and index 2 is the ghost.
    const Vector2 expected[] = {{0.5f, 0.5f}, {2.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(actors[i]->getComponent<TransformCpt>()->position.x, expected[i].x) << i;
        EXPECT_EQ(actors[i]->getComponent<TransformCpt>()->position.y, expected[i].y) << i;
        EXPECT_EQ(actors[i]->getComponent<GhostCpt>() != nullptr, i == 2) << i;
        EXPECT_EQ(actors[i]->getComponent<PickableCpt>() != nullptr, i != 2) << i;
    }
    EXPECT_EQ(actors[2]->getComponent<GhostCpt>()->playerIndex, 0xFFFF);
    EXPECT_TRUE(engine().getSpawnPoints().empty());

    // Unloading leaves the level's own cells to the level.
    Entity* ghostCell = level.getCell(1, 0, 1);
    engine().unloadLevel();
    EXPECT_EQ(level.getCell(1, 0, 1), ghostCell);
    EXPECT_NE(ghostCell->getComponent<GhostCpt>(), nullptr);
}

// Notes, when the world's systems are deactivated, what of the engine is still in place.
class TeardownProbe : public System {
public:
    explicit TeardownProbe(World* world) : System(world, 0) {}
    // Reads the engine through its global pointer, since the question is whether that pointer is
    // still set at this moment. If it is not, the values keep their defaults and the checks in the
    // test fail.
    bool userDeactivate() override {
        GameEngine* engine = GameEngine::getInstance();
        ++deactivations;
        engineInstalled = engine != nullptr;
        if (!engine) return true;
        liveEntities = engine->getWorld().getEntityMgr().getLiveCount();
        tiledWorldKept = engine->getTiledWorld() != nullptr;
        factoryInstalled = ActorFactory::getInstance() == &engine->getActorFactory();
        activeActors = engine->getActiveActors().size();
        spawnPoints = engine->getSpawnPoints().size();
        return true;
    }

    int deactivations = 0;
    bool engineInstalled = false;
    // Starts at 1, so the expected 0 can only come from a measurement. The other members also
    // start with values that differ from the expected ones.
    size_t liveEntities = 1;
    bool tiledWorldKept = false;
    bool factoryInstalled = false;
    size_t activeActors = 0;
    size_t spawnPoints = 0;
};

TEST_F(GameEngineTest, TeardownClearsTheWorldBeforeTheLevelObjectsFactoryAndListsThenTheGlobals) {
    Entity* wall = game.makeLayout("wall");
    wall->addTag(kTagTile, false);
    Entity* gulper = game.makeLayout("gulper");
    gulper->addComponent<GulperCpt>(nullptr, false);
    game.makeLayout("dot");
    TestLevel level(2, 1);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 0, 0, wall);
    level.set(0, 1, 0, gulper);
    load(level);
    ASSERT_NE(game.spawnActive("dot", 1.5f, 0.5f), nullptr);
    // The dot and the camera modifier.
    ASSERT_EQ(engine().getActiveActors().size(), 2u);
    ASSERT_EQ(engine().getSpawnPoints().size(), 1u);

    // The scheduler gets a pointer to this local object. It stays valid because the engine, and
    // the world with it, is destroyed before the test returns.
    TeardownProbe probe(&game.world());
    probe.activate();
    game.world().getScheduler().addSystem(&probe);
    // Destroys the engine in the middle of the test; engine() must not be called after this.
    game.engine.reset();

    EXPECT_EQ(probe.deactivations, 1);
    EXPECT_TRUE(probe.engineInstalled);
    // The entities are gone by the time the systems are deactivated, while the tiled world, the
    // factory and the lists are still there.
    EXPECT_EQ(probe.liveEntities, 0u);
    EXPECT_TRUE(probe.tiledWorldKept);
    EXPECT_TRUE(probe.factoryInstalled);
    // The list still has its two entries although their entities no longer exist, so at this stage
    // its size may be read but its pointers must not be followed.
    EXPECT_EQ(probe.activeActors, 2u);
    EXPECT_EQ(probe.spawnPoints, 1u);
    EXPECT_EQ(GameEngine::getInstance(), nullptr);
    // With no engine installed the call yields a factory without a world, which the test has to
    // delete itself.
    ActorFactory* fallback = ActorFactory::getInstance();
    EXPECT_EQ(fallback->world, nullptr);
    delete fallback;
}

TEST(GameRandomTest, TheStateWrapsAtThirtyTwoBitsBeforeTheModulo) {
    uint32_t state = 1;
    EXPECT_EQ(GameEngine::stepRandom(state), 48271u);
    state = 100000;
    // 100000 * 48271 is 4827100000, which wraps to 532132704 in 32 bits. Computed in 64 bits with
    // the modulus 2^31 - 1 that commonly goes with this multiplier, the result would be 532132706,
    // so the test tells the two apart.
    EXPECT_EQ(GameEngine::stepRandom(state), 532132704u);
}

TEST_F(GameEngineTest, ActivationIsOnceAndDestructionMarksOnce) {
    game.makeLayout("dot");
    Entity* actor = game.factory().createActor(HashedName("dot").value);
    EXPECT_TRUE(engine().activateActor(actor, true));
    // A second activation is refused, and the list must not receive the actor twice.
    EXPECT_FALSE(engine().activateActor(actor, true));
    EXPECT_EQ(engine().getActiveActors().size(), 1u);
    engine().destroyActor(actor);
    // The repeated call must neither mark the actor again nor release its view a second time. The
    // entity stays readable afterwards, because destroying an actor marks it and leaves the
    // deletion for later.
    engine().destroyActor(actor);
    EXPECT_TRUE(engine().getActiveActors().empty());
    EXPECT_NE(actor->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_FALSE(actor->hasTag(kTagActive));
    EXPECT_FALSE(actor->hasTag(kTagCulled));
    EXPECT_EQ(game.views.released.size(), 1u);
    EXPECT_FALSE(engine().deactivateActor(actor));

    // A spawned actor waits for the next execute.
    engine().spawnActor(HashedName("dot").value, {1, 1});
    ASSERT_EQ(engine().getSpawnedActors().size(), 1u);
    EXPECT_TRUE(engine().getActiveActors().empty());
    game.matchFrame();
    EXPECT_EQ(engine().getActiveActors().size(), 1u);
    EXPECT_TRUE(engine().getSpawnedActors().empty());
}

TEST_F(GameEngineTest, PlayTimeStopsUnderAUIStateWhileTheClockAndSpeedFactorRun) {
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    load(level);
    engine().startMatch();
    engine().start();
    // A reference into the saved progression, so later reads see what the engine adds to it.
    uint64_t& unsaved = SaveGame::get().getProgression().m_unsavedTimePlayedInMilliSeconds;
    unsaved = 0;
    game.matchFrame(1000);
    EXPECT_EQ(engine().getPlayTime(), 1000);
    EXPECT_EQ(unsaved, 1000u) << "the progression's play time follows";
    ASSERT_TRUE(engine().setUIState(2));
    const int64_t clock = engine().getGameTime();
    game.matchFrame(59000);
    EXPECT_EQ(engine().getPlayTime(), 1000);
    // The game clock advances by the full frame although play time stands still at 1000.
    EXPECT_EQ(engine().getGameTime(), clock + 59000);
    const BattleConfig& config = getBattleConfig();
    // The ramp follows the clock and not the play time: 1000 + 59000 = 60000 ms are counted,
    // though just 1000 of them were played.
    EXPECT_FLOAT_EQ(engine().getTimeSpeedFactor(),
                    1.0f + (config.maxTimeSpeedFactor - 1.0f) * 60000.0f / static_cast<float>(config.timeToMaxTimeSpeedFactor));
    EXPECT_TRUE(engine().setUIState(0));
    game.matchFrame(16);
    // Counting resumes where it stopped: 1000 + 16.
    EXPECT_EQ(engine().getPlayTime(), 1016);
    EXPECT_EQ(unsaved, 1016u);
}

// The engine as the background of a view manager: started, run and painted through it, the match
// takes the same frames as when the engine is driven directly.
TEST_F(GameEngineTest, AViewManagerAroundTheEngineRunsTheSameMatchFrames) {
    TestLevel level(2, 2);
    level.addLayer(LevelLayout::kLayerLD);
    load(level);
    engine().startMatch();
    ViewMgr switcher;
    switcher.setBackgroundElement(&engine());
    // An odd starting time shows that play time is measured from the start of the match and not
    // from zero.
    engine().setGameTime(5000);
    switcher.start();
    EXPECT_EQ(engine().getMatchStartTime(), 5000) << "the engine's own start";
    for (int frame = 0; frame < 3; ++frame) {
        // The test moves the clock itself before each frame, so three frames of 16 make the 48 ms
        // of play time checked below.
        engine().setGameTime(engine().getGameTime() + 16);
        EXPECT_EQ(switcher.execute(16), -1);
    }
    EXPECT_EQ(engine().getPlayTime(), 48);
    EXPECT_FALSE(engine().isPaused());
    ASSERT_TRUE(engine().setUIState(2));
    EXPECT_TRUE(engine().isPaused()) << "paused while an interface state is up";
    EXPECT_EQ(switcher.getBoundingBox(), AARectangle()) << "the engine has no box of its own";
    // Detaches the engine while both objects still exist.
    switcher.setBackgroundElement(nullptr);
}

TEST_F(GameEngineTest, AfterTheGameIsOverOnlyStateZeroIsAccepted) {
    engine().endGame();
    EXPECT_FALSE(engine().setUIState(1));
    EXPECT_EQ(engine().getUIState(), 0);
    // With the flag cleared, state 1 can be entered. The game then ends with an interface state
    // up, which must still be closable by going back to 0.
    engine().setGameOver(false);
    ASSERT_TRUE(engine().setUIState(1));
    engine().endGame();
    EXPECT_TRUE(engine().setUIState(0));
    EXPECT_EQ(engine().getUIState(), 0);
}

TEST_F(GameEngineTest, ARestartWaitsForTheOutroThenReloadsTheSameLevelInOneFrame) {
    Entity* tile = proto("wall");
    tile->addTag(kTagTile, false);
    TestLevel level(3, 3);
    level.addLayer(LevelLayout::kLayerLD);
    level.set(0, 0, 0, tile);
    load(level);
    engine().startMatch();
    Entity* before = engine().getTiledWorld()->getTile(0, 0);
    ASSERT_NE(before, nullptr);
    // Asks for a restart but does not perform it: the reload is left to a later frame, once the
    // match services report that the outro is over.
    engine().endGameForRestart();
    match.outroOver = false;
    game.matchFrame();
    game.matchFrame();
    // The load resets the level's paths once, so this count shows how often the level was loaded:
    // 1 while waiting, 2 after the restart.
    EXPECT_EQ(level.pathResets, 1) << "the win screen's outro still runs";
    EXPECT_TRUE(engine().isRestartRequested());
    match.outroOver = true;
    game.matchFrame();
    EXPECT_EQ(engine().getLevel(), &level);
    EXPECT_EQ(level.pathResets, 2);
    EXPECT_FALSE(engine().isGameOver());
    EXPECT_FALSE(engine().isRestartRequested());
    ASSERT_NE(engine().getTiledWorld(), nullptr);
    EXPECT_NE(engine().getTiledWorld()->getTile(0, 0), nullptr);
}

TEST_F(GameEngineTest, AnUnpluggedPadPausesEachFrameExceptInTheArena) {
    engine().startMatch();
    match.padsConnected = false;
    game.matchFrame();
    game.matchFrame();
    // One pause event per frame (the match's other events, such as the pellets' first
    // announcements, are left out).
    std::vector<KestoTest::RecordingEventHooks::Posted> pauses;
    // Looks through both the dispatched and the posted events, so the count does not depend on the
    // way in which the engine sent them.
    for (const auto* list : {&game.events.dispatched, &game.events.posted}) {
        for (const auto& e : *list) {
            if (e.type == MatchServices::kPauseEventType) pauses.push_back(e);
        }
    }
    ASSERT_EQ(pauses.size(), 2u);
    const auto& event = pauses[0];
    // Must hold before the bytes at 4 and 16 are read.
    ASSERT_EQ(event.payload.size(), MatchServices::kPauseEventSize);
    EXPECT_EQ(event.payload[4], 1);  // the waiting slot
    EXPECT_EQ(event.payload[16], 1); // the pause state
    match.kind = MatchServices::kGameKindBattleArena;
    game.events.posted.clear();
    game.events.dispatched.clear();
    game.matchFrame();
    // Stricter than the check above: no event of any kind is expected from this frame, which is
    // why both lists were cleared first.
    EXPECT_TRUE(game.events.posted.empty() && game.events.dispatched.empty());
}

TEST_F(GameEngineTest, TheGlitchStartTimeAndItsBadSettings) {
    BattleConfig& config = getBattleConfig();
    // A full copy of the shared configuration, written back at the end. The checks in between are
    // EXPECT macros, which do not leave the test early.
    const BattleConfig saved = config;
    config.gameDurationTimes = {120000};
    config.glitchwaveInitialRadius = 30.0f;
    config.glitchwaveSpeed = 0.5f;
    config.glitchwaveApparitionRadius = 45.0f;
    config.glitchwaveApparitionSpeed = 7.0f;
    engine().startMatch();
    // 120000 - 60000 = 60000; 60000 - 15 / 7 * 1000 = 57857.14
    EXPECT_EQ(engine().getGlitchStartTime(), 57857);
    // The timer is an index into a list with one entry, so 1 and -1 fall outside it. Either speed
    // being 0 would mean a division by zero.
    const struct {
        int32_t timer;
        float speed, apparitionSpeed;
    } bad[] = {{1, 0.5f, 7.0f}, {-1, 0.5f, 7.0f}, {0, 0.0f, 7.0f}, {0, 0.5f, 0.0f}};
    for (const auto& row : bad) {
        match.durationTimer = row.timer;
        config.glitchwaveSpeed = row.speed;
        config.glitchwaveApparitionSpeed = row.apparitionSpeed;
        testing::internal::CaptureStdout();
        engine().startMatch();
        EXPECT_NE(testing::internal::GetCapturedStdout().find("the glitch is disabled"), std::string::npos);
        // -1 marks a match without a glitch, whereas 0 would be a valid time.
        EXPECT_EQ(engine().getGlitchStartTime(), -1);
    }
    config = saved;
}

TEST_F(GameEngineTest, WithoutARampTheSpeedFactorIsAtItsMaximumAtOnce) {
    BattleConfig& config = getBattleConfig();
    const int32_t saved = config.timeToMaxTimeSpeedFactor;
    // A ramp of 0 would divide by zero, and a negative one would make the factor fall instead of
    // rise. Both have to give the maximum from the first frame.
    for (int32_t ramp : {0, -500}) {
        config.timeToMaxTimeSpeedFactor = ramp;
        engine().start();
        game.matchFrame(16);
        EXPECT_FLOAT_EQ(engine().getTimeSpeedFactor(), config.maxTimeSpeedFactor) << ramp;
    }
    config.timeToMaxTimeSpeedFactor = saved;
}

TEST_F(GameEngineTest, UnregisteringAPlayerWithoutOnlineComponentErasesTheGivenIndex) {
    game.makeLayout("dot");
    Entity* local = game.factory().createActor(HashedName("dot").value);
    Entity* remote = game.factory().createActor(HashedName("dot").value);
    // The online index equals the number under which the actor is registered below. The local
    // actor has no such component, so for it the number passed in is all there is to go by.
    remote->addComponent<OnlinePlayerCpt>(nullptr, true)->onlineIndex = 3;
    remote->addComponent<CharacterReceiverCpt>(nullptr, true);
    engine().registerActorGuid(1, local);
    engine().registerActorGuid(3, remote);
    engine().unregisterActorGuid(1);
    EXPECT_EQ(engine().findActorByGuid(1), nullptr);
    EXPECT_NE(local->getComponent<DestroyEntityCpt>(), nullptr);
    engine().unregisterActorGuid(3);
    EXPECT_EQ(engine().findActorByGuid(3), nullptr);
    // A remote player loses its receiver when it is unregistered; the local one above is marked
    // for destruction.
    EXPECT_EQ(remote->getComponent<CharacterReceiverCpt>(), nullptr);
    // Nothing was registered under 2, so this has to pass without effect.
    engine().unregisterActorGuid(2);
    std::vector<Entity*> players;
    engine().collectPlayerEntities(players);
    EXPECT_TRUE(players.empty());
}

TEST(GameEngineLifeTest, TheEngineInstallsAndRemovesItsGlobals) {
    KestoTest::FakeTimeMgr time;
    // An engine left over from another test would make the checks below meaningless.
    ASSERT_EQ(GameEngine::getInstance(), nullptr);
    {
        GameEngine engine;
        EXPECT_EQ(GameEngine::getInstance(), &engine);
        EXPECT_EQ(ActorFactory::getInstance(), &engine.getActorFactory());
        EXPECT_EQ(engine.getWorld().getScheduler().getGroupMask(), 4u);
        ASSERT_NE(engine.getWorld().getDebugEntitySystem(), nullptr);
        // The systems are already active after construction, before a level is loaded or a match
        // started.
        for (System* system : engine.getWorld().getScheduler().getSystems()) EXPECT_TRUE(system->isActive());
        EXPECT_EQ(engine.getTimeSpeedFactor(), 1.0f);
        EXPECT_EQ(engine.getUIState(), 0);
    }
    EXPECT_EQ(GameEngine::getInstance(), nullptr);
    ActorFactory* fallback = ActorFactory::getInstance();
    EXPECT_EQ(fallback->world, nullptr);
    delete fallback;
}

} // namespace
