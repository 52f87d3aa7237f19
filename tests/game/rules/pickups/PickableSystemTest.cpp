#include "support/MatchEvents.h"
#include "support/PlayerTestServices.h"
#include "support/TestMaze.h"

#include "game/characters/CharacterComponents.h"
#include "game/rules/BattleMode.h"
#include "game/rules/pickups/FruitSystem.h"
#include "game/rules/pickups/PickableSystem.h"
#include "game/rules/pickups/PickupServices.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KestoTest;

namespace {

// A battle whose hurry-up is a plain switch. It is the installed battle mode from construction to
// destruction, so a test that needs it holds it as a local.
class HurryingBattle : public BattleMode {
public:
    HurryingBattle() { install(this); }
    ~HurryingBattle() override { install(nullptr); }
    bool isHurryUp() override { return hurry; }
    bool hurry = false;
};

// Installs itself as the pick-up services and lets a test flip the tutorial's dot goal at will.
class TestPickups : public PickupServices {
public:
    TestPickups() { install(this); }
    ~TestPickups() override { install(nullptr); }
    bool isDotGoalReached() override { return goalReached; }
    bool goalReached = false;
};

// A 20 x 20 maze with a row of `dots` gulp-dots along row 10 from column 2.
std::vector<std::string> dotRow(int32_t dots) {
    std::vector<std::string> rows(20, std::string(20, ' '));
    // Rows are listed top first while grid rows count from the bottom, so row 10 is entry 20 - 1 -
    // 10 = 9. At most 18 dots fit: the last one would stand in column 2 + 17 = 19.
    for (int32_t k = 0; k < dots; ++k) rows[20 - 1 - 10][static_cast<size_t>(2 + k)] = 'o';
    return rows;
}

class PickableSystemTest : public testing::Test {
protected:
    PickableSystemTest() {
        resetPlayerRecords();
        // The battle configuration is shared beyond this fixture, so it goes back to its defaults
        // before each test.
        getBattleConfig() = BattleConfig();
        // An eaten dot spawns its effect by this layout name. The transform lets a test check
        // where the effect appeared.
        game.makeLayout(PickableSystem::kDotOutEffect)->addComponent<TransformCpt>(nullptr, false);
    }

    // Must run before anything that reads the grid or spawns a character, since both rely on the
    // maze made here.
    void build(int32_t dots) {
        maze = std::make_unique<TestMaze>(game, dotRow(dots));
        maze->defineCharacter("gulper");
        maze->start();
    }
    PickableSystem& pickups() { return *game.world().m_pickableSystem; }
    TiledWorld& grid() { return *game.engine->getTiledWorld(); }
    // The dot of column 2 + k of row 10, or null.
    Kesto::Entity* dot(int32_t k) { return grid().getTile(2 + k, 10); }
    // A title character with the network id, to eat dots.
    Kesto::Entity* gulper(int32_t id) {
        Kesto::Entity* e = maze->spawn("gulper", 1.5f, 1.5f, NONE, true);
        // Pick-up events name the eater by network id, so the character needs a known one.
        setEntityGuid(e, static_cast<ActorGUID>(id));
        return e;
    }
    // The dot of column 2 + k is eaten (as the collisions announce it) and the event applied.
    void eat(int32_t k, int32_t eater = -1) {
        // The first argument selects how the pick-up is found: false by its cell, as here, true by
        // the network id in the third argument.
        events.postEvent(PickableEvent::make(false, eater, -1, 2 + k, 10));
        game.frame();
    }
    std::vector<SpawnGulpDotsEvent> refills() { return events.payloads<SpawnGulpDotsEvent>(); }

    // Members are destroyed in reverse order, so the match setup and the services outlive the game
    // world that may call them.
    TestMatchSetup match;
    TestPickups services;
    GameTestWorld game;
    MatchEvents events{game};
    std::unique_ptr<TestMaze> maze;
};

TEST_F(PickableSystemTest, TheFirstUpdatePostsARespawnThatRefillsNothing) {
    build(12);
    EXPECT_EQ(pickups().getLevelDotCount(), 12);
    EXPECT_EQ(pickups().countDots(), 12);
    // Comparing entity pointers, not just the count, shows that the respawn left the existing dots
    // in place instead of replacing them.
    std::vector<Kesto::Entity*> before;
    for (int32_t k = 0; k < 12; ++k) before.push_back(dot(k));
    game.frame();
    ASSERT_EQ(refills().size(), 1u);
    EXPECT_EQ(refills()[0].count, 12);
    EXPECT_EQ(pickups().getRespawnTimer(), 15000);
    game.frame();
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(dot(k), before[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(refills().size(), 1u);
}

TEST_F(PickableSystemTest, TheTimerRunsOnlyWithFewerThanTenDotsAndTheLastDotRefillsAtOnce) {
    build(11);
    game.frame(); // the level's first respawn arms the timer
    eat(0);
    game.frames(2);
    ASSERT_EQ(pickups().countDots(), 10);
    EXPECT_EQ(pickups().getRespawnTimer(), 15000) << "frozen with 10 dots";
    eat(1);
    game.frame();
    ASSERT_EQ(pickups().countDots(), 9);
    // Taken as the base for the next check: ten frames of 16 ms must remove exactly 160 from it.
    const int64_t running = pickups().getRespawnTimer();
    EXPECT_LT(running, 15000);
    game.frames(10);
    EXPECT_EQ(pickups().getRespawnTimer(), running - 160);
    EXPECT_EQ(refills().size(), 1u);
    // Every remaining dot eaten: the refill comes at once, with time still on the timer.
    for (int32_t k = 2; k < 11; ++k) eat(k);
    game.frames(2);
    ASSERT_EQ(refills().size(), 2u);
    EXPECT_EQ(pickups().countDots(), 11);
}

TEST_F(PickableSystemTest, ARefillGivesNewDotsTheirIdsInVisitingOrderAndKeptDotsKeepTheirs) {
    build(4);
    game.frames(2);
    eat(1);
    eat(3);
    // One millisecond is less than a frame, so the next update expires the timer; the second frame
    // lets the posted refill take effect. The timer runs here because 4 dots are fewer than ten.
    pickups().setRespawnTimer(1);
    game.frames(2);
    ASSERT_EQ(refills().size(), 2u);
    const int32_t first = refills()[1].firstGuid;
    EXPECT_EQ(refills()[1].count, 4);
    ASSERT_TRUE(dot(1) && dot(3));
    // Each dot cell uses up one id of the range, refilled or not. Cells 0 to 3 map to first + 0 to
    // first + 3, so the two new dots get + 1 and + 3.
    EXPECT_EQ(static_cast<int32_t>(getEntityGuid(dot(1))), first + 1);
    EXPECT_EQ(static_cast<int32_t>(getEntityGuid(dot(3))), first + 3);
    EXPECT_TRUE(dot(1)->hasTag(kTagActive) && dot(1)->hasTag(kTagCulled) && dot(1)->hasTag(kTagGulpDot));
    // Positions are tile centres: column 2 + 1 = 3 gives 3.5 and row 10 gives 10.5.
    EXPECT_EQ(dot(1)->getComponent<TransformCpt>()->position, Kesto::Vector2(3.5f, 10.5f));
    // The next refill keeps the dots still in place, with the ids they had.
    Kesto::Entity* kept = dot(1);
    eat(0);
    pickups().setRespawnTimer(1);
    game.frames(2);
    ASSERT_EQ(refills().size(), 3u);
    EXPECT_EQ(dot(1), kept);
    EXPECT_EQ(static_cast<int32_t>(getEntityGuid(dot(1))), first + 1);
    EXPECT_EQ(static_cast<int32_t>(getEntityGuid(dot(0))), refills()[2].firstGuid);
    // A dot cell that another tile took meanwhile keeps that tile; the ids still count the cell.
    eat(2);
    Kesto::Entity* other = game.world().createEntity(false);
    // Column 4 is the cell of dot 2, just emptied. The refill must skip it yet still count it, so
    // dot 3 gets offset 3 and not 2.
    grid().setTile(4, 10, other);
    eat(3);
    pickups().setRespawnTimer(1);
    game.frames(2);
    ASSERT_EQ(refills().size(), 4u);
    EXPECT_EQ(grid().getTile(4, 10), other);
    EXPECT_EQ(static_cast<int32_t>(getEntityGuid(dot(3))), refills()[3].firstGuid + 3);
}

TEST_F(PickableSystemTest, NoRefillDuringTheHurryUpNorOnceTheTutorialsDotGoalIsReached) {
    HurryingBattle battle;
    build(3);
    game.frame();
    battle.hurry = true;
    // An empty maze would normally refill at once; the hurry-up holds that back until it ends.
    for (int32_t k = 0; k < 3; ++k) eat(k);
    game.frames(5);
    EXPECT_EQ(refills().size(), 1u);
    EXPECT_EQ(pickups().countDots(), 0);
    battle.hurry = false;
    game.frames(2);
    EXPECT_EQ(refills().size(), 2u);
    EXPECT_EQ(pickups().countDots(), 3);

    // The tutorial: the timer never runs; all dots eaten bring them back unless the goal is met.
    match.mode = MatchServices::kModeLearn;
    // With two of three dots left the timer would run in a normal match, so an unchanged value
    // after five frames shows the tutorial's rule.
    const int64_t timer = pickups().getRespawnTimer();
    eat(0);
    game.frames(5);
    EXPECT_EQ(pickups().getRespawnTimer(), timer);
    // Set before the last dots go, because an empty maze would otherwise bring them back
    // immediately.
    services.goalReached = true;
    eat(1);
    eat(2);
    game.frames(3);
    EXPECT_EQ(refills().size(), 2u);
    services.goalReached = false;
    game.frames(2);
    EXPECT_EQ(refills().size(), 3u);
}

TEST_F(PickableSystemTest, OnlyTheHostDecidesARefill) {
    build(3);
    match.online = true;
    // Set before the first frame, whose update would post the level's first respawn on a host.
    game.engine->getOnlineMgr().setHost(false);
    game.frames(3);
    EXPECT_EQ(refills().size(), 0u);
}

TEST_F(PickableSystemTest, AnEatenDotGoesToItsEaterAndLeavesItsEffect) {
    build(3);
    game.frame();
    Kesto::Entity* eater = gulper(77);
    Kesto::Entity* eaten = dot(0);
    eat(0, 77);
    EXPECT_EQ(eater->getComponent<CharacterCpt>()->carriedDots, 1.0f);
    EXPECT_EQ(grid().getTile(2, 10), nullptr);
    EXPECT_TRUE(DeadSystem::isDead(eaten));
    bool effect = false;
    // The effect may still be waiting among the spawned actors or already be active, so both lists
    // are searched.
    for (Kesto::Entity* e : game.engine->getSpawnedActors()) {
        effect = effect || (e->getGDHash() == Kesto::HashedName(PickableSystem::kDotOutEffect).value &&
                            e->getComponent<TransformCpt>()->position == Kesto::Vector2(2.5f, 10.5f));
    }
    for (Kesto::Entity* e : game.engine->getActiveActors()) {
        effect = effect || e->getGDHash() == Kesto::HashedName(PickableSystem::kDotOutEffect).value;
    }
    EXPECT_TRUE(effect);
    // An eater that no longer exists: the dot still goes, nobody carries it.
    eat(1, 999);
    EXPECT_EQ(grid().getTile(3, 10), nullptr);
    EXPECT_EQ(eater->getComponent<CharacterCpt>()->carriedDots, 1.0f);
}

TEST_F(PickableSystemTest, PickUpsOutsideTheGridOrAlreadyGoneChangeNothing) {
    build(3);
    game.frame();
    const struct {
        // One cell just past each edge of the 20 x 20 grid, then the integer extremes, where index
        // arithmetic done before the range check would overflow.
        int32_t column, row;
    } outside[] = {{-1, 10}, {20, 10}, {2, -1}, {2, 20}, {INT32_MIN, INT32_MAX}};
    for (const auto& cell : outside) {
        // The handler is called directly, without an event or a frame, to read its result: false
        // means that nothing was picked up.
        EXPECT_FALSE(pickups().onPickableEvent(PickableEvent::make(false, -1, -1, cell.column, cell.row))) << cell.column;
    }
    EXPECT_FALSE(pickups().onPickableEvent(PickableEvent::make(false, -1, -1, 10, 3))) << "an empty cell";
    EXPECT_FALSE(pickups().onPickableEvent(PickableEvent::make(true, -1, 123456, 0, 0))) << "an unknown network id";
    EXPECT_EQ(pickups().countDots(), 3);

    // A pick-up that is no tile, found by its network id: a place to reach is counted once.
    Kesto::Entity* place = game.world().createEntity(false);
    place->addComponent<TransformCpt>()->setPosition({5.5f, 5.5f});
    place->addComponent<PickableCpt>();
    place->addTag(kTagPosToReach, true);
    place->addTag(kTagActive, true);
    setEntityGuid(place, 4321);
    // The first call marks the place as dead, so the repeated event is refused and the counter
    // stays at 1.
    EXPECT_TRUE(pickups().onPickableEvent(PickableEvent::make(true, -1, 4321, 0, 0)));
    EXPECT_FALSE(pickups().onPickableEvent(PickableEvent::make(true, -1, 4321, 0, 0))) << "already dead";
    EXPECT_EQ(services.positionsReached, 1);
}

// No maze is built, so the world has no grid. Both the refill and the pick-up must return quietly,
// with 0 and false.
TEST(PickableSystemWithoutLevel, ARefillWithoutAGridIsReportedAndRefillsNothing) {
    TestMatchSetup match;
    GameTestWorld game;
    game.world().activateAll();
    EXPECT_EQ(game.world().m_pickableSystem->refillGulpDots(SpawnGulpDotsEvent::make(100, 5)), 0);
    EXPECT_FALSE(game.world().m_pickableSystem->onPickableEvent(PickableEvent::make(false, -1, -1, 0, 0)));
}

TEST_F(PickableSystemTest, TheFruitRuleAnnouncesTheFarthestCellOnceEach) {
    build(0);
    FruitSystem& fruit = *game.world().m_fruitSystem;
    fruit.reset();
    fruit.addSpawnCell(1, 1);
    fruit.addSpawnCell(18, 18);
    fruit.addSpawnCell(10, 10);
    fruit.addSpawnCell(1, 18);
    Kesto::Entity* player = gulper(5);
    player->getComponent<GulperCpt>()->playerIndex = 0;
    player->getComponent<TransformCpt>()->setPosition({2.0f, 2.0f});
    Kesto::Entity* other = gulper(6);
    other->getComponent<GulperCpt>()->playerIndex = 2;
    // A second character right beside cell (18, 18) must not alter the order: distances are taken
    // from player 0.
    other->getComponent<TransformCpt>()->setPosition({18.0f, 18.0f});
    // From (2, 2): (18, 18) first, then (1, 18), (10, 10), (1, 1); then nothing is left.
    EXPECT_EQ(fruit.spawnFruit(), 1);
    EXPECT_EQ(fruit.spawnFruit(), 3);
    EXPECT_EQ(fruit.spawnFruit(), 2);
    EXPECT_EQ(fruit.spawnFruit(), 0);
    EXPECT_EQ(fruit.spawnFruit(), -1);
    EXPECT_EQ(fruit.getUsed(), (std::vector<int32_t>{1, 3, 2, 0}));
    const std::vector<FruitSpawnEvent> spawned = events.payloads<FruitSpawnEvent>();
    ASSERT_EQ(spawned.size(), 4u);
    EXPECT_EQ(spawned[0].choice, 1);
    EXPECT_EQ(spawned[0].x, 18.5f);
    EXPECT_EQ(spawned[0].y, 18.5f);

    // The timer is unarmed until something arms it; then one fruit per expiry.
    fruit.reset();
    fruit.addSpawnCell(3, 3);
    game.frames(10);
    EXPECT_EQ(events.payloads<FruitSpawnEvent>().size(), 4u);
    // At 16 ms a frame the timer goes 40, 24, 8, -8 and expires in the third frame. Below zero it
    // counts as unarmed, so the later frames add no fruit.
    fruit.setFruitTimer(40);
    game.frames(3);
    EXPECT_EQ(events.payloads<FruitSpawnEvent>().size(), 5u);
    EXPECT_LT(fruit.getFruitTimer(), 0);
    game.frames(3);
    EXPECT_EQ(events.payloads<FruitSpawnEvent>().size(), 5u);
}

} // namespace
