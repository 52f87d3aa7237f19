/*
 * Drives character movement at three depths: the tile step on bare vectors, single updates of the
 * movement system on spawned movers, and a long scripted run through a maze. The usual pattern is
 * to set motion, wish and state on movers, call maze.start(), run update() with a number of
 * milliseconds, then read positions, motions and the counters in the services recorder. Positions
 * are in tiles, with a tile's centre at .5, so 4 tiles/s over 100 ms covers 0.4. Each fixture test
 * has its own world, but the rows of its table often share it.
 */
#include "engine/input/HapticMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/rules/RulesComponents.h"
#include "game/world/GameParams.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"
#include "RecordingMovementServices.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestCharacterDef;
using KestoTest::TestMaze;

namespace {

const Vector2 kNone{0, 0}, kLeft{-1, 0}, kRight{1, 0}, kUp{0, 1}, kDown{0, -1};

// 12 x 8, walls around an open floor; the second one adds a wall at (6, 3).
const std::vector<std::string> kOpen = {"############", "#..........#", "#..........#", "#..........#",
                                        "#..........#", "#..........#", "#..........#", "############"};
std::vector<std::string> withWallAt63() {
    std::vector<std::string> rows = kOpen;
    // Rows are written from the top down while y grows upwards, so in 8 rows tile y = 3 is row 7 -
    // 3 = 4.
    rows[7 - 3][6] = '#';
    return rows;
}

// Counts the light impacts; the rest of the feedback does nothing.
class CountingHaptics : public HapticMgr {
public:
    void init() override {}
    void close() override {}
    void prepare() override {}
    void impact() override {}
    void impactLight() override { ++light; }
    void impactMedium() override {}
    void impactHeavy() override {}
    void selection() override {}
    void notifySuccess() override {}
    void selectionOnce() override {}
    void impactHeavyOnce() override {}
    void poll() override {}
    float getLevel() override { return 0.0f; }
    int light = 0;
};

void expectNear(const Vector2& got, const Vector2& expected, const std::string& what) {
    EXPECT_NEAR(got.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-5f) << what;
}

// A step spends its distance up to the next tile centre, turns or stops there, then spends the
// rest along the new motion. For the turn at the crossed centre, 3 tiles/s for 100 ms gives 0.3:
// 0.2 takes x from 5.3 to 5.5, and the remaining 0.1 goes up to y = 3.6. When a wall stops the
// mover the rest is dropped: going left from 1.8 it uses 0.3 of its 0.4 and stays at 1.5.
TEST(StepAlongDirectionTest, TheTileStepTable) {
    const struct {
        const char* what;
        bool wall;
        Vector2 position, motion, wished;
        float speed;
        int64_t dt;
        bool allowTurn;
        Vector2 endPosition, endMotion;
        bool bumped;
    } rows[] = {
        {"4 tiles/s for 100 ms", false, {5.5f, 3.5f}, kRight, kNone, 4, 100, true, {5.9f, 3.5f}, kRight, false},
        {"a wall ahead of the centre", true, {5.5f, 3.5f}, kRight, kNone, 4, 100, true, {5.5f, 3.5f}, kNone, true},
        {"stopped at the centre it crosses", true, {5.3f, 3.5f}, kRight, kNone, 4, 100, true, {5.5f, 3.5f}, kNone, true},
        {"turn at the centre crossed", false, {5.3f, 3.5f}, kRight, kUp, 3, 100, true, {5.5f, 3.6f}, kUp, false},
        {"turn before a wall", true, {5.3f, 3.5f}, kRight, kUp, 3, 100, true, {5.5f, 3.6f}, kUp, false},
        {"no turn while bumped", false, {5.3f, 3.5f}, kRight, kUp, 3, 100, false, {5.6f, 3.5f}, kRight, false},
        {"no turn before the centre", false, {5.0f, 3.5f}, kRight, kUp, 3, 100, true, {5.3f, 3.5f}, kRight, false},
        {"a blocked wish keeps going", false, {5.3f, 6.5f}, kRight, kUp, 3, 100, true, {5.6f, 6.5f}, kRight, false},
        {"standing on the centre starts without moving", false, {5.5f, 3.5f}, kNone, kUp, 4, 100, true, {5.5f, 3.5f}, kUp, false},
        {"standing off the centre moves its distance", false, {5.3f, 3.5f}, kNone, kUp, 4, 100, true, {5.5f, 3.7f}, kUp, false},
        {"standing with a blocked wish", true, {5.5f, 3.5f}, kNone, kRight, 4, 100, true, {5.5f, 3.5f}, kNone, false},
        {"dt 0 moves nothing", false, {5.5f, 3.5f}, kRight, kNone, 4, 0, true, {5.5f, 3.5f}, kRight, false},
        {"a negative speed moves nothing", false, {5.5f, 3.5f}, kRight, kNone, -4, 100, true, {5.5f, 3.5f}, kRight, false},
        {"four centres in one step", false, {2.5f, 3.5f}, kRight, kNone, 40, 100, true, {6.5f, 3.5f}, kRight, false},
        {"a far wall stops at the last centre", true, {2.5f, 3.5f}, kRight, kNone, 40, 100, true, {5.5f, 3.5f}, kNone, true},
        {"the border stops a move left", false, {1.8f, 2.5f}, kLeft, kNone, 4, 100, true, {1.5f, 2.5f}, kNone, true},
        {"down, then left at the first centre", false, {3.5f, 3.8f}, kDown, kLeft, 5, 100, true, {3.3f, 3.5f}, kLeft, false},
    };
    for (const auto& row : rows) {
        GameTestWorld game;
        TestMaze maze(game, row.wall ? withWallAt63() : kOpen);
        Vector2 position = row.position, motion = row.motion;
        bool teleported = false, bumped = false;
        MovementSystem::stepAlongDirection(row.allowTurn, row.wished, row.dt, position, motion, teleported, bumped, row.speed);
        expectNear(position, row.endPosition, row.what);
        EXPECT_TRUE(motion == row.endMotion) << row.what << " " << motion.x << "," << motion.y;
        // A blocked wish alone is no bump: a mover at rest that wishes into the wall keeps bumped
        // false, while one already moving into it loses its motion and sets the flag.
        EXPECT_EQ(bumped, row.bumped) << row.what;
        EXPECT_FALSE(teleported) << row.what;
    }
}

TEST(StepAlongDirectionTest, MoreThanElevenCentresEndTheTurnSearchWithALogLine) {
    GameTestWorld game;
    TestMaze maze(game, kOpen);
    game.engine->setGameTime(4321);
    // 12 tiles in one step along the top row with a wish into its wall: no turn, stopped by the border.
    Vector2 position{1.5f, 6.5f}, motion = kRight;
    bool teleported = false, bumped = false;
    testing::internal::CaptureStdout();
    // At 120 tiles/s, 100 ms asks for 12 tiles from x = 1.5, past the border tile at x = 11, so
    // the mover ends at 10.5. The wish up is blocked along the whole top row, so no centre offers
    // a turn and the search runs to its limit, which is logged with the game time set above.
    MovementSystem::stepAlongDirection(true, kUp, 100, position, motion, teleported, bumped, 120.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("time : 4321"), std::string::npos) << out;
    expectNear(position, {10.5f, 6.5f}, "stopped");
    EXPECT_TRUE(bumped);
    EXPECT_TRUE(motion == kNone);
}

class MovementSystemTest : public testing::Test {
protected:
    explicit MovementSystemTest(const std::vector<std::string>& rows = kOpen, const std::vector<TestMaze::Wormhole>& holes = {})
        : maze(game, rows, holes) {}
    MovementSystem& movement() { return *game.world().m_movementSystem; }
    // A mover of its own template at (x, y) with the motion and wish.
    Entity* mover(float x, float y, Vector2 motion, Vector2 wished, const TestCharacterDef& def = TestCharacterDef()) {
        // The template name is new for each call, so movers in one test can have different
        // definitions. Motion and wish are then written straight to the component, over whatever
        // spawning set.
        const std::string name = "hero" + std::to_string(m_count++);
        maze.defineCharacter(name.c_str(), def);
        Entity* e = maze.spawn(name.c_str(), x, y);
        e->getComponent<DirectionCpt>()->motion = motion;
        e->getComponent<DirectionCpt>()->wishedDirection = wished;
        return e;
    }
    static Vector2 position(const Entity* e) { return e->getComponent<TransformCpt>()->position; }
    static Vector2 motion(const Entity* e) { return e->getComponent<DirectionCpt>()->motion; }

    // Declared before the game, the recorder is built first and destroyed last, so it outlives the
    // world whose events it counts. The maze comes after the game it is built on.
    RecordingMovementServices services;
    GameTestWorld game;
    TestMaze maze;
    int m_count = 0;
};

class WallMovementTest : public MovementSystemTest {
protected:
    WallMovementTest() : MovementSystemTest(withWallAt63()) {}
};

// The wall effect picks the result of a bump: 1 kills the mover, 3 sets off an explosion, and 0, 2
// and 9 do neither. All five stand on the centre (5.5, 3.5) with the wall tile (6, 3) ahead, so
// the first step bumps without moving.
TEST_F(WallMovementTest, AWallBumpSetsHitWallAndTheWallEffectFollows) {
    const struct {
        int32_t wallEffect;
        bool dies;
        bool explodes;
    } rows[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, false, true}, {9, false, false}};
    std::vector<Entity*> heroes;
    for (const auto& row : rows) {
        TestCharacterDef def;
        def.wallEffect = row.wallEffect;
        heroes.push_back(mover(5.5f, 3.5f, kRight, kNone, def));
    }
    // Makes one of the five the local player, which splits the bumps into 4 others and 1 local.
    // Its wall effect is 2, so neither death nor explosion mixes in.
    heroes[2]->addComponent<LocalPlayerControllerCpt>();
    // Not handed to anything: the count below relies on a constructed HapticMgr being the one that
    // movement code reaches, so it has to live until the update has run.
    CountingHaptics haptics;
    maze.start();
    movement().update(100);
    // Every hero stood in the same spot; each bumped once, the local player's with a light impact.
    EXPECT_EQ(services.otherBumps, 4);
    EXPECT_EQ(services.localBumps, 1);
    EXPECT_EQ(haptics.light, 1);
    EXPECT_EQ(services.explosions.size(), 1u);
    for (size_t i = 0; i < heroes.size(); ++i) {
        const Entity* e = heroes[i];
        expectNear(position(e), {5.5f, 3.5f}, "wall effect " + std::to_string(rows[i].wallEffect));
        EXPECT_TRUE(motion(e) == kNone);
        EXPECT_TRUE(e->getComponent<MoveStateCpt>()->hitWall);
        EXPECT_EQ(e->getComponent<DeadCpt>() != nullptr, rows[i].dies) << rows[i].wallEffect;
    }
    expectNear(services.explosions[0], {5.5f, 3.5f}, "explosion");
    // The bump effect hangs on the character from the child system's next pass.
    game.world().m_childTransformSystem->update();
    EXPECT_NE(ChildTransformSystem::getChild(heroes[0], HashedName("PlayerBump").value), nullptr);
    // The flag lasts until the character's next step; a dead mover is skipped from then on.
    heroes[0]->getComponent<DirectionCpt>()->wishedDirection = kLeft;
    // The dead hero gets the same wish as the living one, so the difference in flag and motion
    // afterwards comes from its being skipped.
    heroes[1]->getComponent<DirectionCpt>()->wishedDirection = kLeft;
    movement().update(100);
    EXPECT_FALSE(heroes[0]->getComponent<MoveStateCpt>()->hitWall);
    EXPECT_TRUE(heroes[1]->getComponent<MoveStateCpt>()->hitWall);
    EXPECT_TRUE(motion(heroes[1]) == kNone);
}

// Reversing needs no tile centre: the wish left at x = 5.3 takes effect in the same update, and
// 0.4 brings the mover to 4.9. From rest on a centre, the first update just turns the wish into
// motion, and the next one moves 0.4, to y = 2.9.
TEST_F(MovementSystemTest, AReverseAppliesAtOnceAndAStandingStartWaitsOneFrame) {
    Entity* reverser = mover(5.3f, 3.5f, kRight, kNone);
    maze.defineCharacter("starter");
    Entity* starter = maze.spawn("starter", 2.5f, 2.5f, UP);
    Entity* odd = maze.spawn("starter", 7.5f, 2.5f, static_cast<Direction>(7));
    maze.start();
    EXPECT_TRUE(odd->getComponent<DirectionCpt>()->wishedDirection == kNone); // 7 acts as NONE
    reverser->getComponent<DirectionCpt>()->wishedDirection = kLeft;
    EXPECT_TRUE(starter->getComponent<DirectionCpt>()->wishedDirection == kUp);
    movement().update(100);
    expectNear(position(reverser), {4.9f, 3.5f}, "reverse");
    EXPECT_TRUE(motion(reverser) == kLeft);
    expectNear(position(starter), {2.5f, 2.5f}, "first frame");
    EXPECT_TRUE(motion(starter) == kUp);
    movement().update(100);
    expectNear(position(starter), {2.5f, 2.9f}, "second frame");
}

TEST_F(MovementSystemTest, NothingMovesBeforePlayStartsOrAfterItEnds) {
    Entity* hero = mover(5.5f, 3.5f, kRight, kNone);
    maze.start();
    const struct {
        bool started, over;
        float x;
    } rows[] = {{false, false, 5.5f}, {true, true, 5.5f}, {true, false, 5.9f}};
    // The hero is not put back between rows, so the row that moves it has to come last; otherwise
    // the others would start from 5.9.
    for (const auto& row : rows) {
        game.engine->setGameStarted(row.started);
        game.engine->setGameOver(row.over);
        movement().update(100);
        EXPECT_NEAR(position(hero).x, row.x, 1e-5f) << row.started << row.over;
    }
}

TEST_F(MovementSystemTest, AStopLastsItsDurationThenTheCharacterMovesWithABoost) {
    // A duration of 100 ms holds through frame 6 (96 ms) and ends in frame 7 (112 ms). Both -1 and
    // 0 give 500 ms: frame 31 is at 496 ms, and frame 32, at 512 ms, ends the stop. The loop below
    // therefore runs to 32.
    const struct {
        int64_t duration;
        int framesStopped;
    } rows[] = {{-1, 31}, {0, 31}, {100, 6}}; // 16 ms frames: 512 > 500, 112 > 100
    std::vector<Entity*> heroes;
    for (const auto& row : rows) {
        Entity* e = mover(2.5f + static_cast<float>(heroes.size() * 3), 2.5f, kNone, kUp);
        CharacterCpt* character = e->getComponent<CharacterCpt>();
        e->removeComponent(character->stateTypeId, true);
        character->stateTypeId = Component<StopStateCpt>::GetTypeId();
        e->addComponentFromGD(character->stateTypeId);
        e->getComponent<StopStateCpt>()->duration = row.duration;
        heroes.push_back(e);
    }
    maze.start();
    for (int frame = 1; frame <= 32; ++frame) {
        movement().update(16);
        for (size_t i = 0; i < heroes.size(); ++i) {
            const bool stopped = frame <= rows[i].framesStopped;
            ASSERT_EQ(heroes[i]->getComponent<StopStateCpt>() != nullptr, stopped) << i << " frame " << frame;
            ASSERT_EQ(heroes[i]->getComponent<MoveStateCpt>() != nullptr, !stopped) << i << " frame " << frame;
            // The boost comes with the switch and does not fade within the loop: the third hero
            // holds 1.5 unchanged from frame 7 to 32.
            EXPECT_EQ(heroes[i]->getComponent<CharacterCpt>()->speedBoost, stopped ? 0.0f : 1.5f) << i << " frame " << frame;
        }
    }
}

TEST_F(WallMovementTest, APushedCharacterThatHitsAWallMovesAgain) {
    Entity* pushed = mover(4.5f, 3.5f, kRight, kNone);
    pushed->addComponent<GulperCpt>();
    CharacterCpt* character = pushed->getComponent<CharacterCpt>();
    pushed->removeComponent(character->stateTypeId, true);
    character->stateTypeId = Component<BumpStateCpt>::GetTypeId();
    pushed->addComponentFromGD(character->stateTypeId);
    pushed->getComponent<BumpStateCpt>()->speedFactor = 3.0f; // 3 tiles/s
    maze.start();
    // 3 tiles/s for 200 ms is 0.6, from 4.5 to 5.1. The next 200 ms would reach 5.7, but the wall
    // at tile 6 holds the character at the centre, 5.5, and by then it is back in the move state.
    movement().update(200);
    expectNear(position(pushed), {5.1f, 3.5f}, "pushed");
    movement().update(200);
    expectNear(position(pushed), {5.5f, 3.5f}, "at the wall");
    EXPECT_EQ(pushed->getComponent<BumpStateCpt>(), nullptr);
    ASSERT_NE(pushed->getComponent<MoveStateCpt>(), nullptr);
}

TEST_F(MovementSystemTest, ComputedSpeeds) {
    // The rows bear out base speed x level multiplier x (1 + bonuses), not below the base of 4. A
    // boost of 0.5 gives 4 x 1.5 = 6. Level 0 gives 4 x 0.9 = 3.6, which is lifted to 4 while the
    // reported multiplier stays 0.9; with a boost of 1 it is 0.9 x 8 = 7.2. A bumped character
    // starts from bump speed 1 times its factor 2 and may fall below 4, but a negative sum ends at
    // 0.
    const struct {
        const char* what;
        float dotBonus = 0, boost = 0, gulperMultiplier = 0;
        bool panic = false, hurryUp = false, affected = true, bumped = false;
        int32_t level = 1;
        float speed, multiplier = 1.0f;
    } rows[] = {
        {.what = "base", .speed = 4},
        {.what = "boost", .boost = 0.5f, .speed = 6},
        {.what = "dot bonus", .dotBonus = 0.25f, .speed = 5},
        {.what = "power multiplier", .gulperMultiplier = 0.5f, .speed = 6},
        {.what = "hurry-up", .boost = 0.5f, .hurryUp = true, .speed = 4 * 2.15f},
        {.what = "hurry-up, not affected", .boost = 0.5f, .hurryUp = true, .affected = false, .speed = 6},
        {.what = "negative sum: base floor", .boost = -3, .speed = 4},
        {.what = "level 0 never below base", .level = 0, .speed = 4, .multiplier = 0.9f},
        {.what = "level 0 with a boost", .boost = 1, .level = 0, .speed = 0.9f * 8, .multiplier = 0.9f},
        {.what = "level 2", .level = 2, .speed = 4.4f, .multiplier = 1.1f},
        {.what = "panicking pellet", .panic = true, .speed = 5},
        {.what = "bumped: 1 x 2, no floor", .bumped = true, .speed = 2},
        {.what = "bumped with a negative sum", .boost = -3, .bumped = true, .speed = 0},
    };
    maze.start();
    for (const auto& row : rows) {
        TestCharacterDef def;
        def.speedAffectedByHurryUp = row.affected;
        Entity* e = mover(2.5f, 2.5f, kNone, kNone, def);
        CharacterCpt* character = e->getComponent<CharacterCpt>();
        character->dotSpeedBonus = row.dotBonus;
        character->speedBoost = row.boost;
        e->addComponent<GulperCpt>()->speedMultiplier = row.gulperMultiplier;
        if (row.panic) e->addComponent<PowerUpPelletCpt>()->isInPanic = true;
        if (row.bumped) {
            // Swaps the components without touching stateTypeId, so the bump speed is seen to come
            // from the component present, not from the id.
            e->removeComponent<MoveStateCpt>();
            e->addComponent<BumpStateCpt>()->speedFactor = 2.0f;
        }
        services.hurryUp = row.hurryUp;
        movement().setSpeedLevel(row.level);
        const MovementSystem::Speed speed = movement().computeSpeed(e);
        EXPECT_NEAR(speed.speed, row.speed, 1e-5f) << row.what;
        EXPECT_EQ(speed.multiplier, row.multiplier) << row.what;
    }
}

TEST_F(MovementSystemTest, TheSpeedLevelFollowsTheModeAndTheClampedDifficulty) {
    class Mode : public MatchServices {
    public:
        // Registers itself for the life of the object and clears the entry at the end, so that no
        // later test reaches a destroyed Mode. The loop steers what getGameMode() answers through
        // the mode field.
        Mode() { install(this); }
        ~Mode() override { install(nullptr); }
        int32_t getGameMode() override { return mode; }
        int32_t mode = kModeBattle;
    } match;
    const struct {
        // Difficulties outside 0..2 are clamped: 5 gives 2, while -1 and INT32_MIN give 0. In
        // learn mode a difficulty of 2 still gives level 0.
        int32_t mode, difficulty, level;
    } rows[] = {{MatchServices::kModeBattle, 0, 0}, {MatchServices::kModeBattle, 2, 2}, {MatchServices::kModeBattle, 5, 2}, {MatchServices::kModeBattle, -1, 0}, {MatchServices::kModeBattle, INT32_MIN, 0}, {MatchServices::kModeLearn, 2, 0}, {7, 2, 0}}; // another mode keeps the last level
    testing::internal::CaptureStdout();
    for (const auto& row : rows) {
        match.mode = row.mode;
        services.difficulty = row.difficulty;
        movement().onLevelStart();
        EXPECT_EQ(movement().getSpeedLevel(), row.level) << row.mode << " " << row.difficulty;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("speed level 5 is outside 0..2; 2 is used"), std::string::npos) << out;
}

TEST_F(MovementSystemTest, RemoteCharactersTurnAndCatchUpTowardTheirReceivedPosition) {
    // With a received position the mover steers by it and not by the controller's wish, which is
    // up in all rows. The catch-up speed equals the distance in tiles: 4 to (6.5, 2.5) and 2 to
    // (2.5, 4.5). Where the received position lies one tile behind the mover, at (1.5, 2.5), it is
    // -1.
    const struct {
        const char* what;
        bool receiver;
        Vector2 receivedPosition, receivedMotion, motion;
        Vector2 wish;
        float catchUp;
    } rows[] = {
        {"no receiver: the controller's wish", false, {}, {}, kRight, kUp, 0},
        {"same motion: keep going, faster", true, {6.5f, 2.5f}, kRight, kRight, kNone, 4},
        {"elsewhere: turn toward it and speed up", true, {2.5f, 4.5f}, kUp, kRight, kUp, 2},
        {"ahead of it: slow down", true, {1.5f, 2.5f}, kUp, kRight, kLeft, -1},
    };
    maze.start();
    for (const auto& row : rows) {
        Entity* e = mover(2.5f, 2.5f, row.motion, kUp);
        if (row.receiver) services.received[e] = {row.receivedPosition, row.receivedMotion};
        EXPECT_TRUE(movement().getWishedDirection(e) == row.wish) << row.what;
        EXPECT_NEAR(movement().remoteCatchUpSpeed(e), row.catchUp, 1e-5f) << row.what;
    }
}

class WormholeMovementTest : public MovementSystemTest {
protected:
    // A wormhole at (8, 3) entered to the right leads to (1, 5).
    WormholeMovementTest()
        : MovementSystemTest({"############", "#..........#", "#..........#", "#..........#", "#.......>..#", "#..........#",
                              "#..........#", "############"},
                             {{8, 3, 1, 5}}) {}
};

TEST_F(WormholeMovementTest, LeavingAWormholeInItsDirectionLandsOnTheDestinationCentre) {
    BoundingBoxCptGD box;
    box.start = {-0.5f, -0.5f};
    box.width = box.height = 1.0f;
    box.computeLocalBox();
    // 4 tiles/s for 50 ms is 0.2, so x goes from 8.9 to 9.1 and leaves tile 8 on the side the
    // wormhole points to. The 0.1 beyond the tile's edge is not carried over, or x would end at
    // 1.6 instead of 1.5.
    Entity* traveller = mover(8.9f, 3.5f, kRight, kNone);
    traveller->addComponent<BoundingBoxCpt>(&box);
    Entity* against = mover(8.9f, 3.5f, kLeft, kNone); // leaves the tile against its direction
    traveller->addComponent<LocalPlayerControllerCpt>();
    maze.start();
    movement().update(50);
    const TransformCpt* t = traveller->getComponent<TransformCpt>();
    expectNear(t->position, {1.5f, 5.5f}, "destination");
    // With both positions equal, the jump does not read as a long move across the level.
    EXPECT_TRUE(t->previousPosition == t->position);
    EXPECT_TRUE(traveller->getComponent<MoveStateCpt>()->teleported);
    EXPECT_TRUE(motion(traveller) == kRight);
    EXPECT_EQ(services.wormholeUses, 1);
    // The collider was set from the position before the jump, which held the wormhole.
    const TeleportColliderCpt* collider = traveller->getComponent<TeleportColliderCpt>();
    EXPECT_TRUE(collider->active);
    // The offset is the destination tile less the wormhole tile: (1 - 8, 5 - 3).
    expectNear(collider->offset, {-7.0f, 2.0f}, "collider offset");
    expectNear(position(against), {8.7f, 3.5f}, "against");
    EXPECT_FALSE(against->getComponent<MoveStateCpt>()->teleported);
    // Flag and collider hold for the update of the jump; the next one, now far from the wormhole,
    // clears both.
    movement().update(50);
    EXPECT_FALSE(traveller->getComponent<MoveStateCpt>()->teleported);
    EXPECT_FALSE(collider->active);
}

class EdgeWormholeMovementTest : public MovementSystemTest {
protected:
    // Wormholes on the level's edges: (0, 4) entered to the left leads to (10, 4), (5, 0) entered
    // downwards leads to (5, 6).
    EdgeWormholeMovementTest()
        : MovementSystemTest({"############", "#..........#", "#..........#", "<..........#", "#..........#", "#..........#",
                              "#..........#", "#####v######"},
                             {{0, 4, 10, 4}, {5, 0, 5, 6}}) {}
};

// Leaving a wormhole on the left or bottom edge takes the mover through as soon as it leaves the
// cell, as on the other edges, instead of letting it walk out of the level.
TEST_F(EdgeWormholeMovementTest, LeavingAnEdgeWormholeOutOfTheLevelTakesItThrough) {
    Entity* left = mover(0.3f, 4.5f, kLeft, kNone);
    Entity* down = mover(5.5f, 0.3f, kDown, kNone);
    maze.start();
    // An update covers 4 x 0.016 = 0.064, so 0.3 shrinks to 0.044 after four and drops below 0 in
    // the fifth. The count is exact: a sixth update would move them off the destination centre
    // again.
    for (int i = 0; i < 5; ++i) movement().update(16);
    expectNear(position(left), {10.5f, 4.5f}, "left edge");
    expectNear(position(down), {5.5f, 6.5f}, "bottom edge");
    EXPECT_TRUE(motion(left) == kLeft);
    EXPECT_TRUE(motion(down) == kDown);
}

// One character follows a scripted list of wishes through a 10 x 10 maze for 600 frames of 16 ms
// at 5 tiles per second (12.5 frames a tile).
class ScriptedMazeTest : public MovementSystemTest {
protected:
    ScriptedMazeTest()
        : MovementSystemTest({"##########", "#........#", "#.##.###.#", "#.#....#.#", "#.#.##.#.#", "#...##...#",
                              "#.#....#.#", "#.###.##.#", "#........#", "##########"}) {}
};

TEST_F(ScriptedMazeTest, SixHundredFramesNeverStandOnAWallAndEndOnTheExpectedTile) {
    // Frames must ascend, as the loop compares one entry at a time and would never get past one
    // whose frame has gone by. A wish stays until the next entry, so it may come well before the
    // tile where it can be taken: up, wished at frame 60, is first possible at x = 8.5.
    const struct {
        int frame;
        Vector2 wish;
    } script[] = {{0, kRight}, {60, kUp}, {130, kLeft}, {200, kUp}, {260, kRight}, {330, kDown}, {400, kLeft}, {450, kUp}, {500, kLeft}, {540, kDown}};
    maze.defineCharacter("runner", TestCharacterDef{5.0f, 0, true});
    Entity* runner = maze.spawn("runner", 1.5f, 1.5f);
    maze.start();
    DirectionCpt* direction = runner->getComponent<DirectionCpt>();
    size_t next = 0;
    std::vector<Vector2i> visited;
    for (int frame = 0; frame < 600; ++frame) {
        if (next < std::size(script) && script[next].frame == frame) direction->wishedDirection = script[next++].wish;
        game.frame(16);
        const Vector2i tile = positionToTile(position(runner));
        ASSERT_FALSE(isTileBlocked(tile)) << "frame " << frame << " at " << position(runner).x << "," << position(runner).y;
        // Successive frames on the same tile collapse into one entry, but a tile returned to later
        // counts again.
        if (visited.empty() || !(visited.back() == tile)) visited.push_back(tile);
    }
    // Right along the bottom row to (8, 1), up at the first free column (8), left along the top
    // row to the wall, back right and down column 8, left along the bottom row, up column 5 to
    // the wall at (5, 4), left to the wall at (2, 3); down from (3, 3) is a wall.
    EXPECT_EQ(visited.size(), 43u);
    EXPECT_EQ(positionToTile(position(runner)), (Vector2i{3, 3}));
    expectNear(position(runner), {3.5f, 3.5f}, "end");
    EXPECT_TRUE(motion(runner) == kNone);
}

} // namespace
