/*
 * Tests how a ghost chooses a target, turns it into a tile and then into a wished direction,
 * mostly by calling the controller system directly on a small hall. Decisions go mainly through
 * decide(), which first wipes the tile of the last decision, since a ghost still on that tile
 * keeps its wish. A hunt through whole game frames then joins AI, movement and collisions, and a
 * last test reads ghost definitions from Lua text. Services, global parameters and the online role
 * lie outside the AI and are set by the tests that need them.
 */
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/reflection/ReadLua.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CollisionsMgr.h"
#include "game/characters/ai/GhostAISystem.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/world/MatchServices.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

// Steps of one tile, with y growing upwards; kNone stands both for no motion and for no wish.
const Vector2 kNone{0, 0}, kLeft{-1, 0}, kRight{1, 0}, kUp{0, 1}, kDown{0, -1};
// Free rows 1 to 3, columns 1 to 14.
const std::vector<std::string> kHall = {"################", "#..............#", "#..............#", "#..............#",
                                        "################"};

// Makes the match an online one for as long as the object lives: the constructor installs it and
// the destructor uninstalls it, so a test holds it as a local variable.
class OnlineMatch : public MatchServices {
public:
    OnlineMatch() { MatchServices::install(this); }
    ~OnlineMatch() override { MatchServices::install(nullptr); }
    bool isOnlineGame() override { return true; }
};

// Hazards on chosen probe points.
class HazardServices : public GhostServices {
public:
    HazardServices() { GhostServices::install(this); }
    ~HazardServices() override { GhostServices::install(nullptr); }
    bool isInLaserBeam(const Vector2& p) override { return p == laser; }
    bool isInElectricField(const Vector2& p) override { return p == field; }
    bool isInAirStrikeDanger(const Vector2& p) override { return p == strike; }
    // The default point lies outside the maze, so a hazard closes nothing until a test moves it.
    // Points are compared exactly, so a hazard has to sit on the centre of a tile, such as (4.5,
    // 3.5) for tile (4, 3).
    Vector2 laser{-9, -9}, field{-9, -9}, strike{-9, -9};
};

// Holds a started maze without characters; each test adds its own ghosts and gulpers. The maze
// rows are a constructor parameter so that a derived fixture can use another maze.
class GhostAITest : public testing::Test {
protected:
    explicit GhostAITest(const std::vector<std::string>& rows = kHall) : maze(game, rows) {
        maze.start();
        for (int32_t type = 0; type < 4; ++type) {
            // The index equals the ghost type, which lets ghost() pick a definition by type; a
            // type must therefore be 0 to 3.
            definitions[static_cast<size_t>(type)].ghostType = type;
        }
    }
    // The parameters are global and one test changes the ambusher's prediction, so the defaults
    // are restored after each test.
    ~GhostAITest() override { getBrovaGlobalParams() = BrovaGlobalParams(); }

    GhostControllerSystem& ai() { return *game.world().m_ghostControllerSystem; }
    Entity* character(float x, float y, bool gulper, Vector2 motion = kNone) {
        // Each character gets a template name of its own, so changing the template of one leaves
        // the others alone. The counter has moved on by the time the id is set: the first
        // character is "c0" with id 0x301.
        const std::string name = "c" + std::to_string(m_count++);
        maze.defineCharacter(name.c_str());
        Entity* e = maze.spawn(name.c_str(), x, y, NONE, gulper);
        // Motion is set by hand because many tests run no frame, and the AI needs it to know which
        // way is back and what lies ahead of a target.
        e->getComponent<DirectionCpt>()->motion = motion;
        setEntityGuid(e, 0x300u + static_cast<uint32_t>(m_count));
        return e;
    }
    Entity* ghost(float x, float y, int32_t type, Vector2 motion = kNone) {
        Entity* e = character(x, y, false, motion);
        e->addComponent<GhostCpt>();
        e->addComponent<GhostControllerCpt>(&definitions[static_cast<size_t>(type)]);
        return e;
    }
    Entity* gulper(float x, float y, Vector2 motion = kNone) { return character(x, y, true, motion); }
    static GhostControllerCpt& controllerOf(Entity* e) { return *e->getComponent<GhostControllerCpt>(); }
    static Vector2 wishOf(Entity* e) { return e->getComponent<DirectionCpt>()->wishedDirection; }
    // A fresh decision: as if the ghost had just reached its tile.
    void decide(Entity* ghost) {
        // No tile of the maze is (-1, -1), so the ghost cannot take its present tile for one it
        // has already decided on.
        controllerOf(ghost).lastDecisionTile = {-1, -1};
        e_wish(ghost) = kNone;
        ai().chooseDirectionOf(ghost);
    }
    static Vector2& e_wish(Entity* e) { return e->getComponent<DirectionCpt>()->wishedDirection; }
    // Counts the wishes of n fresh decisions.
    std::map<std::pair<float, float>, int> tally(Entity* ghost, int n) {
        // No frame runs between the decisions, so position and motion stay the same and the
        // results vary only with the random draws. A pair serves as key because a map needs an
        // ordering.
        std::map<std::pair<float, float>, int> counts;
        for (int i = 0; i < n; ++i) {
            decide(ghost);
            ++counts[{wishOf(ghost).x, wishOf(ghost).y}];
        }
        return counts;
    }

    // Declared before the maze because the maze is built on it, and members are constructed in the
    // order of their declaration.
    GameTestWorld game;
    TestMaze maze;
    std::array<GhostControllerCptGD, 4> definitions;
    int m_count = 0;
};

TEST_F(GhostAITest, AChaserTakesTheOpenDirectionNearestToItsTarget) {
    // Moving right at (4, 2): up, down and right are open, the way back is not.
    const struct {
        Vector2 target;
        // For the target at (9.5, 2.5), right leads to a tile 4 away while up and down lead to
        // tiles about 5.1 away. For the last row, up and down are about 3.2 away and right is 4,
        // so two answers are valid and its wish entry is not compared.
        Vector2 wish;
    } rows[] = {{{4.5f, 3.5f}, kUp}, {{4.5f, 1.5f}, kDown}, {{9.5f, 2.5f}, kRight}, {{1.5f, 2.5f}, kUp}};
    for (const auto& row : rows) {
        Entity* g = ghost(4.5f, 2.5f, GhostControllerCptGD::kChaser, kRight);
        Entity* t = gulper(row.target.x, row.target.y);
        decide(g);
        if (row.target.x == 1.5f) {
            // Behind it: up and down are equally near; either, never back.
            EXPECT_TRUE(wishOf(g) == kUp || wishOf(g) == kDown);
        } else {
            EXPECT_EQ(wishOf(g), row.wish) << row.target.x << ", " << row.target.y;
        }
        EXPECT_EQ(controllerOf(g).target, t);
        EXPECT_EQ(controllerOf(g).lastDecisionTile, (Vector2i{4, 2}));
        // Both characters go before the next row, or the next ghost could choose a gulper left
        // over from this one.
        game.engine->destroyActor(g);
        game.engine->destroyActor(t);
        game.frame();
    }
}

TEST_F(GhostAITest, EquallyNearDirectionsAreTakenAboutEquallyOften) {
    Entity* g = ghost(4.5f, 2.5f, GhostControllerCptGD::kChaser, kRight);
    gulper(5.5f, 3.5f); // up and right both lead 1 tile from it
    const auto counts = tally(g, 1000);
    const int up = counts.count({0.0f, 1.0f}) ? counts.at({0.0f, 1.0f}) : 0;
    const int right = counts.count({1.0f, 0.0f}) ? counts.at({1.0f, 0.0f}) : 0;
    // The sum shows that down and back were never taken, not even once.
    EXPECT_EQ(up + right, 1000);
    // An even split gives 500 each with a standard deviation of about 16, so a limit of 440 leaves
    // nearly four deviations for chance.
    EXPECT_GT(up, 440);
    EXPECT_GT(right, 440);
}

TEST_F(GhostAITest, AWandererPicksUniformlyAmongOpenDirections) {
    Entity* g = ghost(4.5f, 2.5f, GhostControllerCptGD::kWanderer); // standing: all four open
    // The gulper stands one tile to the right to show that a wanderer is not drawn towards it.
    gulper(5.5f, 2.5f);
    const auto counts = tally(g, 1200);
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [wish, n] : counts) {
        // Four equal shares of 1200 are 300 each; the limits allow 60 either way, about four
        // standard deviations.
        EXPECT_GT(n, 240) << wish.first << ", " << wish.second;
        EXPECT_LT(n, 360) << wish.first << ", " << wish.second;
    }
}

TEST_F(GhostAITest, ATargetOutsideTheChangeRadiusIsDroppedThenTakenAgain) {
    Entity* g = ghost(1.5f, 2.5f, GhostControllerCptGD::kChaser);
    // The home tile differs from the ghost's own tile (1, 2), so going home can be told from
    // standing still.
    controllerOf(g).homeTile = {1, 1};
    Entity* t = gulper(8.5f, 2.5f); // 7 tiles away: within 10, beyond 5
    // The radius that counts depends on whether a target is held. The search for a new one reaches
    // 10 tiles, so 7 is near enough; a held one must stay within 5, so the next call drops it and
    // heads home. At this distance the answer therefore alternates from call to call.
    EXPECT_EQ(ai().chooseTargetTile(g), (Vector2i{8, 2}));
    EXPECT_EQ(controllerOf(g).target, t);
    EXPECT_EQ(ai().chooseTargetTile(g), (Vector2i{1, 1}));
    EXPECT_EQ(controllerOf(g).target, nullptr);
    EXPECT_EQ(ai().chooseTargetTile(g), (Vector2i{8, 2}));
    EXPECT_EQ(controllerOf(g).target, t);

    // A powered-up character is neither found nor kept; a dead one is dropped.
    t->getComponent<GulperCpt>()->powerUpType = 0;
    // Zero is already a power-up type; only -1 stands for none, as the line that sets it back
    // shows.
    EXPECT_TRUE(ai().isTargetLost(controllerOf(g)));
    EXPECT_EQ(ai().chooseTargetTile(g), (Vector2i{1, 1}));
    t->getComponent<GulperCpt>()->powerUpType = -1;
    ai().chooseTargetTile(g);
    ASSERT_EQ(controllerOf(g).target, t);
    t->addComponent<DeadCpt>();
    EXPECT_TRUE(ai().isTargetLost(controllerOf(g)));
    // A target destroyed meanwhile is lost, never read.
    t->removeComponent<DeadCpt>(true);
    ai().chooseTargetTile(g); // held beyond 5 tiles: dropped
    ai().chooseTargetTile(g); // free again: taken
    ASSERT_EQ(controllerOf(g).target, t);
    game.engine->destroyActor(t);
    game.engine->setGameStarted(false); // no decision meanwhile: the stale reference stays
    game.frames(2);
    // The pointer t is only compared from here on, never followed, since its actor has been
    // destroyed.
    EXPECT_EQ(controllerOf(g).target, t);
    EXPECT_TRUE(ai().isTargetLost(controllerOf(g)));
}

TEST_F(GhostAITest, TheFirstPoweredDownCharacterDrawsEveryGhostWhenItIsBaited) {
    Entity* g = ghost(1.5f, 2.5f, GhostControllerCptGD::kChaser);
    Entity* near = gulper(2.5f, 2.5f);
    // Created before the baited one, so that it comes first once it has a power-down too; the
    // second half of the test rests on this order.
    Entity* slowed = gulper(13.5f, 1.5f);
    Entity* baited = gulper(14.5f, 3.5f); // 13 tiles away, beyond every radius
    // Power-down type 2 is the bait; type 1, used further down, draws no ghost.
    baited->getComponent<GulperCpt>()->powerDownType = 2;
    baited->getComponent<GulperCpt>()->powerUpType = 0; // the bait rule does not look at power-ups

    EXPECT_EQ(ai().chooseTargetTile(g), (Vector2i{14, 3}));
    EXPECT_EQ(controllerOf(g).target, baited);
    // The first one with a power-down is not baited: the ghosts search normally.
    slowed->getComponent<GulperCpt>()->powerDownType = 1;
    // The ghost still holds the baited character, but that one has a power-up and so counts as
    // lost. The search then finds the character one tile away within the same call.
    EXPECT_EQ(ai().chooseTargetTile(g), (Vector2i{2, 2}));
    EXPECT_EQ(controllerOf(g).target, near);
}

TEST_F(GhostAITest, TargetTilesFollowTheTargetingStyle) {
    Entity* t = gulper(7.5f, 2.5f, kRight);
    t->addComponent<LocalPlayerControllerCpt>()->controllerNum = 2;
    Entity* lowest = gulper(9.5f, 1.5f, kLeft);
    lowest->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
    Entity* flanker = ghost(6.5f, 2.5f, GhostControllerCptGD::kFlanker);
    // Without a chaser the reference is three tiles behind the player with the lowest number.
    EXPECT_EQ(ai().getReferenceTile(), (Vector2i{12, 1}));
    // A = (7 + 2, 2); R + 2 (A - R) = (12 + 2 (9 - 12), 1 + 2 (2 - 1)).
    EXPECT_EQ(ai().chooseTargetTile(flanker), (Vector2i{6, 3}));
    EXPECT_EQ(controllerOf(flanker).target, t);

    // The ambusher aims four tiles ahead of its target and prefers one the chaser does not hunt.
    Entity* chaser = ghost(8.5f, 1.5f, GhostControllerCptGD::kChaser);
    // The chaser has to choose first, because the ambusher's preference depends on the target the
    // chaser already holds.
    ai().chooseTargetTile(chaser);
    EXPECT_EQ(controllerOf(chaser).target, lowest);
    // Once there is a chaser, its own tile is the reference, whatever the players do.
    EXPECT_EQ(ai().getReferenceTile(), (Vector2i{8, 1}));
    Entity* ambusher = ghost(9.5f, 2.5f, GhostControllerCptGD::kAmbusher);
    // The character at (9, 1) is nearer, but the chaser hunts it, so the ambusher takes the one at
    // (7, 2) and aims at 7 + 4 = 11.
    EXPECT_EQ(ai().chooseTargetTile(ambusher), (Vector2i{11, 2}));
    EXPECT_EQ(controllerOf(ambusher).target, t);
    getBrovaGlobalParams().roselTilesPrediction = 1;
    // The number of tiles ahead is read at each call, so the change works at once: 7 + 1 = 8.
    EXPECT_EQ(ai().chooseTargetTile(ambusher), (Vector2i{8, 2}));
}

TEST_F(GhostAITest, HazardsCloseDirectionsAndAGhostWithoutSafeWayWaits) {
    HazardServices hazards;
    Entity* g = ghost(4.5f, 2.5f, GhostControllerCptGD::kChaser, kRight);
    gulper(4.5f, 3.5f);
    hazards.laser = {4.5f, 3.5f}; // up
    // The gulper is straight above, so up would win if the laser did not close it.
    decide(g);
    EXPECT_NE(wishOf(g), kUp);
    hazards.field = {4.5f, 1.5f};  // down
    hazards.strike = {5.5f, 2.5f}; // right
    controllerOf(g).lastDecisionTile = {-1, -1};
    // Set by hand instead of through decide(), which would wipe the wish; only a wish that was
    // there before can show that it is kept.
    e_wish(g) = kLeft;
    ai().chooseDirectionOf(g);
    EXPECT_EQ(wishOf(g), kLeft);
    // The tile is not recorded when no direction is open, so the ghost tries again on the same
    // tile as soon as a hazard has gone.
    EXPECT_EQ(controllerOf(g).lastDecisionTile, (Vector2i{-1, -1}));
    // On the tile of its last decision it keeps an open wish, hazard or not.
    hazards.laser = hazards.field = hazards.strike = {-9, -9};
    decide(g);
    const Vector2 wish = wishOf(g);
    // With the hazards gone the fresh wish was up, towards the gulper, and now all three hazards
    // lie on that very tile.
    hazards.laser = hazards.field = hazards.strike = {4.5f, 3.5f};
    ai().chooseDirectionOf(g);
    EXPECT_EQ(wishOf(g), wish);
}

TEST_F(GhostAITest, OnlineOnlyTheHostDecides) {
    OnlineMatch online;
    Entity* g = ghost(4.5f, 2.5f, GhostControllerCptGD::kChaser, kRight);
    gulper(4.5f, 3.5f);
    game.engine->getOnlineMgr().setHost(false);
    ai().update(16);
    // A machine that is not the host leaves the wish as it was; the same update on the host turns
    // the ghost up towards the gulper one tile above.
    EXPECT_EQ(wishOf(g), kNone);
    game.engine->getOnlineMgr().setHost(true);
    ai().update(16);
    EXPECT_EQ(wishOf(g), kUp);
}

// A maze with walls inside it; four AI ghosts of the four styles and a title character that never moves.
const std::vector<std::string> kMaze = {
    "###############", //
    "#......#......#", //
    "#.####.#.####.#", //
    "#.............#", //
    "#.##.#####.##.#", //
    "#....#...#....#", //
    "###.##.#.##.###", //
    "#.............#", //
    "###############",
};

class GhostHuntTest : public GhostAITest {
protected:
    GhostHuntTest() : GhostAITest(kMaze) {}

    // Gives the template of e a collision type on every side and a body of 0.8 x 0.8 tiles.
    void makeCollidable(Entity* e, uint8_t type) {
        // The definitions go into the entity's template as well as into the components, so both
        // share the same objects. They are made with new and not deleted here, as they must
        // outlive this call.
        auto* library = game.world().getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &game.world().getEntityMgr());
        EntityGD* gd = library->findOrInsertRecord(e->getGDHash()).loaded;
        auto* collision = new CollisionCptGD();
        collision->leftType = collision->rightType = collision->topType = collision->bottomType = type;
        auto* bounds = new BoundingBoxCptGD();
        // Starting at -0.4 with a size of 0.8 centres the body on the entity, from -0.4 to 0.4 on
        // both axes. The local box is derived from these fields, so it is computed after they are
        // set.
        bounds->start = {-0.4f, -0.4f};
        bounds->width = bounds->height = 0.8f;
        bounds->computeLocalBox();
        gd->m_definitions.push_back(collision);
        gd->m_definitions.push_back(bounds);
        e->addComponent<CollisionCpt>(collision);
        e->addComponent<BoundingBoxCpt>(bounds);
        // Computed at once, so that the box is valid before the actor is activated and the
        // collisions are rebuilt.
        BoundingBoxSystem::computeBox(e);
        game.engine->activateActor(e, true);
    }
};

// Four ghosts, one of each kind, start from the corners; one of them reaches the standing title
// character and kills it.
TEST_F(GhostHuntTest, FourGhostsReachAStandingTitleCharacterAndKillIt) {
    Entity* prey = gulper(7.5f, 5.5f);
    makeCollidable(prey, CollisionType::GulperLocal);
    const Vector2 starts[4] = {{1.5f, 1.5f}, {13.5f, 1.5f}, {1.5f, 7.5f}, {13.5f, 7.5f}};
    std::vector<ActorGUID> ghosts;
    for (int32_t type = 0; type < 4; ++type) {
        Entity* g = ghost(starts[type].x, starts[type].y, type);
        // Each ghost's home is its own starting corner. The corners are about 6.3 and 7.2 tiles
        // from the prey: near enough to find it, too far to keep it, so a ghost has to come closer
        // before it can hold on to its target.
        controllerOf(g).homeTile = positionToTile(starts[type]);
        makeCollidable(g, CollisionType::Ghost);
        // Its spawn clip ends at once: from the next frames on it kills.
        g->addComponent<Skinned3DObjectCpt>();
        // Ids are kept instead of pointers because the death event names its killer by id.
        ghosts.push_back(getEntityGuid(g));
    }
    // Runs after all five characters have their collision types and boxes, so that the manager
    // takes them in.
    game.engine->getCollisionsMgr().rebuild();

    const uint16_t deathType = BaseEvent<PlayerDeathEvent>::getTypeId();
    const auto killedByAGhost = [&] {
        // Both lists are searched, so a death is seen whether its event has been dispatched or is
        // still waiting.
        for (const auto* list : {&game.events.dispatched, &game.events.posted}) {
            for (const auto& e : *list) {
                if (e.type != deathType) continue;
                PlayerDeathEvent death;
                std::memcpy(&death, e.payload.data(), sizeof(death));
                // Victim, cause and killer must all match, so a death of another kind cannot pass
                // for a kill by one of these ghosts.
                if (death.victim == static_cast<int32_t>(getEntityGuid(prey)) && death.cause == static_cast<int32_t>(DeathCause::EatenByGhost) &&
                    std::find(ghosts.begin(), ghosts.end(), static_cast<ActorGUID>(death.killer)) != ghosts.end()) {
                    return true;
                }
            }
        }
        return false;
    };
    // Frame 0 is a valid result, so -1 stands for no kill yet.
    int kill = -1;
    // The limit of 1800 frames is half a minute at 60 frames per second; the loop ends with the
    // first kill.
    for (int frame = 0; frame < 1800 && kill < 0; ++frame) {
        game.frame();
        if (killedByAGhost()) kill = frame;
    }
    EXPECT_GE(kill, 0);
}

} // namespace

namespace {

// The definition read from a template table.
GhostControllerCptGD readDefinition(const char* table) {
    GhostControllerCptGD gd;
    Kesto::ReadLua reader;
    // The table is assigned to a Lua global named gd, the name under which reflectTop() then looks
    // it up.
    const std::string text = std::string("gd = ") + table;
    // A syntax error is reported with the reader's own text, but the function goes on and still
    // returns a definition.
    EXPECT_TRUE(reader.loadBuffer(text.c_str(), text.size())) << reader.errorText;
    Kesto::reflectTop(reader, gd, "gd");
    reader.close();
    return gd;
}

// Type 0, a negative type and a missing one all end as 0, the chaser, while 2 and 3 are taken as
// they are. The two radii are read independently of the type, so they must hold in every row.
TEST(GhostControllerDefinition, OnlyAStyleOfOneOrMoreReplacesTheChaser) {
    const struct {
        const char* table;
        int32_t type;
        float wandering, change;
    } rows[] = {
        {"{ ghostType = 2, wanderingAggroRadius = 12, changeTargetAggroRadius = 3 }", 2, 12.0f, 3.0f},
        {"{ ghostType = 3, wanderingAggroRadius = 10, changeTargetAggroRadius = 5 }", 3, 10.0f, 5.0f},
        {"{ ghostType = 0, wanderingAggroRadius = 10, changeTargetAggroRadius = 5 }", 0, 10.0f, 5.0f},
        {"{ ghostType = -4, wanderingAggroRadius = 10, changeTargetAggroRadius = 5 }", 0, 10.0f, 5.0f},
        {"{ wanderingAggroRadius = 10, changeTargetAggroRadius = 5 }", 0, 10.0f, 5.0f},
    };
    for (const auto& row : rows) {
        const GhostControllerCptGD gd = readDefinition(row.table);
        // Exact comparison works for the radii below too, because small whole numbers such as 12
        // and 3 have exact float values.
        EXPECT_EQ(gd.ghostType, row.type) << row.table;
        EXPECT_EQ(gd.wanderingAggroRadius, row.wandering) << row.table;
        EXPECT_EQ(gd.changeTargetAggroRadius, row.change) << row.table;
    }
}

} // namespace
