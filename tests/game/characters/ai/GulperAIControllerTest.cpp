/*
 * Checks how the bot system picks a way for computer-driven characters: modes, decision timing,
 * cool-downs, path costs, inverted controls, debug text and the online role. A test places bots
 * through the shared fixture, sets the game time, calls `decideAll` with the elapsed milliseconds,
 * then reads the wished direction and the timers kept in the controller. Others call one part of a
 * turn directly, such as `updateMode`, `chooseDirection` or `computeCost`. The clock and the
 * elapsed time are separate inputs, so tests that measure a duration advance both. Positions and
 * motion are written by hand.
 */
#include "engine/reflection/ReadLua.h"
#include "game/characters/ai/AIDebugUI.h"
#include "game/characters/ai/GulperAIControllerSystem.h"
#include "game/characters/movement/Direction.h"
#include "game/world/WorldComponents.h"
#include "engine/debugui/ImGuiTestContext.h"
#include "AITestSupport.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::AITest;

namespace {

bool same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

// Lets the bot decide at once on its next turn.
void forceDecision(Entity* e) {
    GulperAIControllerCpt& bot = *e->getComponent<GulperAIControllerCpt>();
    // No bot in these tests stands on tile (-1, -1), so the next turn sees a new tile and does not
    // wait for the interval. `uTurnCooldown` keeps its value, so a barred turn back stays barred
    // through a forced decision.
    bot.lastDecisionTile = Vector2i{-1, -1};
    bot.decisionBlockerCooldown = 0;
}

TEST_F(AITest, CreationResetAndDefinition) {
    Entity* e = bot(2.5f, 3.5f, 2);
    GulperAIControllerCpt& b = ai(e);
    EXPECT_EQ(b.flipChanceByDifficulty, (std::array<float, 3>{75, 50, 25}));
    EXPECT_EQ(b.profiles, builtInBotAIProfiles());
    EXPECT_EQ(b.profiles[kBotKill], (BotAIProfile{20, 2, -1, -5, -1, 0, 0, 25, 4, 4, 10, 0, -10, -5}));
    EXPECT_EQ(b.mode, kBotNeutral);
    EXPECT_EQ(b.lastDecisionTile, (Vector2i{-1, -1}));
    for (float score : b.debugScores) EXPECT_EQ(score, GulperAIControllerState::kNoScore);

    // The flip chance by game mode and difficulty; another mode keeps it.
    const struct {
        // Difficulty 9 gives the last entry, 25, because the index is held within the three-entry
        // table. Learn gives 75 even at difficulty 2.
        int32_t mode, difficulty;
        float expected;
    } rows[] = {{MatchServices::kModeBattle, 0, 75}, {MatchServices::kModeBattle, 2, 25}, {MatchServices::kModeBattle, 9, 25}, {MatchServices::kModeLearn, 2, 75}, {7, 0, 33}};
    for (const auto& row : rows) {
        match.mode = row.mode;
        services.difficulty = row.difficulty;
        // 33 is not a table entry, so finding it after `reset` in the mode 7 row proves that the
        // field was not written.
        b.flipChance = 33;
        b.uTurnCooldown = b.decisionBlockerCooldown = 5;
        b.mode = kBotFear;
        b.reset();
        EXPECT_EQ(b.flipChance, row.expected) << row.mode << " " << row.difficulty;
        EXPECT_EQ(b.mode, kBotNeutral);
        EXPECT_EQ(b.uTurnCooldown + b.decisionBlockerCooldown, 0);
        EXPECT_EQ(b.playerIndex, 2); // no definition: kept
    }

    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer("g = { controllerNum = 3 }", 0));
    GulperAIControllerCptGD gd;
    reflectTop(reader, gd, "g");
    EXPECT_EQ(gd.controllerNum, 3);
    Entity* other = game.world().createEntity(false);
    EXPECT_EQ(other->addComponent<GulperAIControllerCpt>(&gd, false)->playerIndex, 3);
    EXPECT_STREQ(botAIModeName(kBotBait), "Bait");
    EXPECT_STREQ(botAIModeName(6), "UNKNOWN");
    EXPECT_STREQ(botAIModeName(-1), "UNKNOWN");
}

TEST_F(AITest, PersonalityAndPowerModes) {
    std::vector<Entity*> all;
    for (int32_t n = 1; n <= 4; ++n) all.push_back(bot(1.5f + 2.0f * static_cast<float>(n), 4.5f, n));
    // Runs `updateMode` in creation order, so entry 0 is player 1. Dead bots are included, which
    // is why the list keeps four entries after player 1 dies.
    const auto modes = [&] {
        std::vector<int32_t> m;
        for (Entity* e : all) {
            bots().updateMode(ai(e));
            m.push_back(ai(e).mode);
        }
        return m;
    };
    // The modes fit the sum of player number and characters alive: with four alive, 5 and 6 give
    // Aggressive, 7 Defensive and 8 Neutral. With three alive, player 3 drops to 6 and turns
    // Aggressive, and player 4 drops to 7 and turns Defensive.
    EXPECT_EQ(modes(), (std::vector<int32_t>{kBotAggressive, kBotAggressive, kBotDefensive, kBotNeutral}));
    // Three alive: the sums shift by one.
    all[0]->addComponent<DeadCpt>();
    EXPECT_EQ(modes(), (std::vector<int32_t>{kBotAggressive, kBotAggressive, kBotAggressive, kBotDefensive}));
    all[0]->removeComponent<DeadCpt>(true);
    // Player 2 holds a power-up: it kills, the others fear.
    all[1]->getComponent<GulperCpt>()->powerUpType = 2;
    EXPECT_EQ(modes(), (std::vector<int32_t>{kBotFear, kBotKill, kBotFear, kBotFear}));
    all[1]->getComponent<GulperCpt>()->powerUpType = -1;
    // The level start gives the personality.
    ai(all[3]).mode = kBotKill;
    bots().onLevelStart();
    EXPECT_EQ(ai(all[3]).mode, kBotNeutral);
}

// Battle takes the difficulty from the services and holds 5 down to the highest index, 2. Learn
// forces 0, and mode 4 leaves the old index alone.
TEST_F(AITest, DifficultyAtLevelStartByGameMode) {
    const struct {
        int32_t mode, difficulty, before, expected;
    } rows[] = {{MatchServices::kModeBattle, 2, 1, 2}, {MatchServices::kModeBattle, 5, 1, 2}, {MatchServices::kModeLearn, 2, 1, 0}, {4, 2, 1, 1}};
    for (const auto& row : rows) {
        match.mode = row.mode;
        services.difficulty = row.difficulty;
        bots().difficultyIndex = row.before;
        bots().showDebugView = true;
        bots().onLevelStart();
        EXPECT_EQ(bots().difficultyIndex, row.expected) << row.mode;
        EXPECT_FALSE(bots().showDebugView);
    }
}

// Without a tile change, a bot decides again 1000 ms after its last decision. A new tile overrides
// that wait.
TEST_F(AITest, AStillBotDecidesOnEntryThenOnlyAfterTheForcedInterval) {
    Entity* e = bot(3.5f, 4.5f, 1);
    game.engine->setGameTime(5000);
    bots().decideAll(16);
    EXPECT_EQ(ai(e).lastDecisionTime, 5000);
    EXPECT_EQ(ai(e).lastDecisionTile, (Vector2i{3, 4}));
    EXPECT_FALSE(same(dir(e).wishedDirection, Vector2()));
    // Steps of 16 ms end at 5992, 8 ms before the interval is over, so each of these turns must
    // leave the decision time alone.
    for (int64_t t = 5016; t < 6000; t += 16) {
        game.engine->setGameTime(t);
        bots().decideAll(16);
        ASSERT_EQ(ai(e).lastDecisionTime, 5000) << t;
    }
    game.engine->setGameTime(6000);
    bots().decideAll(16);
    EXPECT_EQ(ai(e).lastDecisionTime, 6000);
    // A new tile decides at once.
    e->getComponent<TransformCpt>()->position = Vector2(4.5f, 4.5f);
    game.engine->setGameTime(6016);
    bots().decideAll(16);
    EXPECT_EQ(ai(e).lastDecisionTime, 6016);
    // A dead bot is left alone.
    e->addComponent<DeadCpt>();
    // The new tile would make a living bot decide at once, so an unchanged time shows that the
    // turn skipped it.
    e->getComponent<TransformCpt>()->position = Vector2(5.5f, 4.5f);
    game.engine->setGameTime(6032);
    bots().decideAll(16);
    EXPECT_EQ(ai(e).lastDecisionTime, 6016);
}

// After a turn back, the reverse of the motion is no candidate until the cool-down has run out.
// The dead end makes this visible, as the reverse is the only open way there.
TEST_F(AITest, TheUTurnCooldownRemovesTheReverseForItsLengthByDifficulty) {
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        const int64_t cooldown = getBattleConfig().gulpBotuTurnAICooldown[static_cast<size_t>(difficulty)];
        Entity* e = bot(4.5f, 1.5f, 1); // in the dead end, heading into it
        bots().setDifficultyIndex(difficulty);
        dir(e).motion = Vector2(0, -1);
        game.engine->setGameTime(10000);
        bots().decideAll(100);
        ASSERT_TRUE(same(dir(e).wishedDirection, Vector2(0, 1)));
        EXPECT_EQ(ai(e).uTurnCooldown, cooldown) << difficulty;
        // Still heading in: without the reverse there is no candidate and the wish stays.
        dir(e).wishedDirection = Vector2();
        int64_t elapsed = 0;
        // The limit of 10000 ms lets the test fail instead of hanging. The exact match below needs
        // cool-downs in multiples of the 100 ms step, and it shows that a turn counts down before
        // it chooses: the turn that reaches zero already offers the reverse.
        while (same(dir(e).wishedDirection, Vector2()) && elapsed < 10000) {
            elapsed += 100;
            game.engine->setGameTime(10000 + elapsed);
            forceDecision(e);
            bots().decideAll(100);
        }
        EXPECT_EQ(elapsed, cooldown) << difficulty;
        game.world().getEntityMgr().destroyEntity(e, true);
    }
}

// In Kill and Fear, a change of wish that follows the previous one too soon starts a blocker that
// stops decisions for a while. Both the gap and the blocker's length depend on the difficulty.
TEST_F(AITest, TwoQuickChangesInKillOrFearStartTheBlocker) {
    const struct {
        int32_t difficulty;
        int64_t minGap, blocker;
    } rows[] = {{0, 750, 620}, {1, 675, 610}, {2, 600, 600}};
    for (const auto& row : rows) {
        for (const bool powered : {true, false}) {
            // Both sides of the limit: at difficulty 0, a gap of 749 ms starts the blocker of 620
            // ms and a gap of 750 ms does not.
            for (const int64_t gap : {row.minGap - 1, row.minGap}) {
                Entity* e = bot(5.5f, 4.5f, 1);
                Entity* other = bot(8.5f, 6.5f, 2);
                // The bot itself powered: Kill; the other one: Fear.
                (powered ? e : other)->getComponent<GulperCpt>()->powerUpType = 0;
                bots().setDifficultyIndex(row.difficulty);
                game.engine->setGameTime(20000);
                bots().decideAll(16);
                ASSERT_EQ(ai(e).mode, powered ? kBotKill : kBotFear);
                EXPECT_EQ(ai(e).lastChangeTime, 20000);
                EXPECT_EQ(ai(e).decisionBlockerCooldown, 0);
                dir(e).wishedDirection = Vector2(); // the next choice differs again
                game.engine->setGameTime(20000 + gap);
                forceDecision(e);
                bots().decideAll(16);
                EXPECT_EQ(ai(e).decisionBlockerCooldown, gap < row.minGap ? row.blocker : 0) << row.difficulty << " " << gap;
                // The second change is made and recorded in both cases; the blocker holds back
                // only the decisions after it.
                EXPECT_EQ(ai(e).lastChangeTime, 20000 + gap);
                // Blocked: no decision even on a new tile.
                if (gap < row.minGap) {
                    const int64_t decided = ai(e).lastDecisionTime;
                    e->getComponent<TransformCpt>()->position = Vector2(6.5f, 4.5f);
                    game.engine->setGameTime(20000 + gap + 16);
                    bots().decideAll(16);
                    EXPECT_EQ(ai(e).lastDecisionTime, decided);
                    EXPECT_EQ(ai(e).decisionBlockerCooldown, row.blocker - 16);
                }
                // Both must go, or a powered character left over would set the mode of the next
                // round.
                game.world().getEntityMgr().destroyEntity(e, true);
                game.world().getEntityMgr().destroyEntity(other, true);
            }
        }
    }
    // Outside Kill, Fear and Bait nothing blocks.
    Entity* e = bot(5.5f, 4.5f, 1);
    for (int i = 0; i < 3; ++i) {
        dir(e).wishedDirection = Vector2();
        game.engine->setGameTime(30000 + i);
        forceDecision(e);
        bots().decideAll(1);
        EXPECT_EQ(ai(e).decisionBlockerCooldown, 0);
    }
}

// A bot that stands with its wish into a wall decides again at once: neither the decision blocker
// nor the wait on its decision tile nor the turn-back cool-down holds it there.
TEST_F(AITest, ABotStandingIntoAWallDecidesAgainAtOnce) {
    Entity* e = bot(4.5f, 1.5f, 1); // the dead end: only UP is open
    game.engine->setGameTime(60000);
    dir(e).motion = Vector2();
    dir(e).wishedDirection = Vector2(0, -1);
    // Three separate holds are in force at once: the blocker is running, the bot is on its
    // decision tile only 10 ms after deciding, and the turn-back cool-down still bars the reverse.
    // Being stuck must override them all.
    ai(e).decisionBlockerCooldown = 5000;
    ai(e).uTurnCooldown = 5000;
    ai(e).lastDecisionTile = Vector2i{4, 1};
    ai(e).lastDecisionTime = 59990;
    bots().decideAll(1);
    EXPECT_TRUE(same(dir(e).wishedDirection, Vector2(0, 1)));
    // A bot that can go on is left to its wait.
    dir(e).motion = Vector2(0, 1);
    // The wish to the right meets a wall too, as this tile opens only upwards. The difference is
    // the motion: it is not zero and leads up, so the bot is not stuck and the blocker holds as
    // usual.
    dir(e).wishedDirection = Vector2(1, 0);
    ai(e).decisionBlockerCooldown = 5000;
    bots().decideAll(1);
    EXPECT_TRUE(same(dir(e).wishedDirection, Vector2(1, 0)));
}

// While a power-down of type 0 is active, a new choice is turned into its reverse by a chance set
// by the difficulty, provided that the reverse is open.
TEST_F(AITest, InvertedControlsFlipNewChoicesByDifficulty) {
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        services.difficulty = difficulty;
        // The corridor at column 10, going up with the turn back barred: UP is the only choice and
        // its reverse, DOWN, is open.
        Entity* e = bot(10.5f, 3.5f, 1);
        // `reset` derives the flip chance from the service's difficulty, so the service has to be
        // set first.
        ai(e).reset();
        bots().setDifficultyIndex(difficulty);
        GulperCpt& gulper = *e->getComponent<GulperCpt>();
        gulper.powerDownType = 0;
        gulper.powerPhase = 1;
        int flipped = 0;
        constexpr int kDraws = 2000;
        for (int i = 0; i < kDraws; ++i) {
            dir(e).wishedDirection = Vector2();
            dir(e).motion = Vector2(0, 1);
            // Renewed for each draw so that the bar on DOWN cannot run out; DOWN can then come
            // only from a flip.
            ai(e).uTurnCooldown = 100000;
            forceDecision(e);
            game.engine->setGameTime(40000 + i);
            bots().decideAll(1);
            if (same(dir(e).wishedDirection, Vector2(0, -1))) {
                ++flipped;
                // A flip also starts the blocker, which would hold up the next draw if
                // `forceDecision` did not clear it.
                EXPECT_EQ(ai(e).decisionBlockerCooldown, getBattleConfig().gulpBotDecisionBlockerCooldowns[static_cast<size_t>(difficulty)]);
            } else {
                ASSERT_TRUE(same(dir(e).wishedDirection, Vector2(0, 1)));
            }
        }
        const float expected = ai(e).flipChanceByDifficulty[static_cast<size_t>(difficulty)];
        // At a chance of 50 %, 2000 draws have a standard deviation of about 1.1 points, so the 5
        // points allowed are more than four deviations wide.
        EXPECT_NEAR(100.0f * static_cast<float>(flipped) / kDraws, expected, 5.0f) << difficulty;
        // Outside the active phase nothing flips.
        gulper.powerPhase = 2;
        for (int i = 0; i < 50; ++i) {
            dir(e).wishedDirection = Vector2();
            dir(e).motion = Vector2(0, 1);
            ai(e).uTurnCooldown = 100000;
            forceDecision(e);
            bots().decideAll(1);
            ASSERT_TRUE(same(dir(e).wishedDirection, Vector2(0, 1)));
        }
        game.world().getEntityMgr().destroyEntity(e, true);
        // In the dead end the reverse is a wall: the choice is never flipped into it.
        Entity* d = bot(4.5f, 1.5f, 1);
        d->getComponent<GulperCpt>()->powerDownType = 0;
        d->getComponent<GulperCpt>()->powerPhase = 1;
        for (int i = 0; i < 200; ++i) {
            dir(d).wishedDirection = Vector2();
            forceDecision(d);
            game.engine->setGameTime(50000 + i);
            bots().decideAll(1);
            ASSERT_TRUE(same(dir(d).wishedDirection, Vector2(0, 1))) << difficulty;
        }
        game.world().getEntityMgr().destroyEntity(d, true);
    }
}

// `chooseDirection` drops candidates that cost more than the cheapest plus the tolerance, then
// draws among the rest with a preference for low cost.
TEST_F(AITest, CandidatesBeyondTheToleranceAreNeverChosenAndCheaperOnesMoreOften) {
    Entity* e = bot(3.5f, 4.5f, 1);
    actor<GhostCpt>(9.5f, 4.5f); // six tiles to the right
    // The direct call runs no turn before it, so the mode is set by hand. The view must be on too,
    // because the loop reads scores that are recorded only then.
    ai(e).mode = kBotAggressive;
    bots().showDebugView = true;
    bots().setDifficultyIndex(0);
    const std::vector<Vector2> candidates = {Vector2(0, 1), Vector2(-1, 0), Vector2(0, -1), Vector2(1, 0)};
    std::map<Direction, int> counts;
    // A ghost costs 40 / distance in Aggressive. Measured one tile along each direction, it is 7
    // tiles away from the left (cost 5.7), 6.08 from above and below (6.6) and 5 from the right
    // (8.0). With a tolerance of 1 the limit is 6.7, which leaves out the right.
    for (int i = 0; i < 2000; ++i) {
        const Vector2 choice = bots().chooseDirection(candidates, Vector2(3.5f, 4.5f), ai(e));
        const auto& scores = ai(e).debugScores;
        const float best = *std::min_element(scores.begin(), scores.end());
        ASSERT_LE(scores[static_cast<size_t>(vectorToDirection(choice))], best + 1.0f);
        ++counts[vectorToDirection(choice)];
    }
    // Left is the cheapest, up and down are within the tolerance, right is not.
    EXPECT_EQ(counts[RIGHT], 0);
    EXPECT_GT(counts[LEFT], counts[UP]);
    EXPECT_GT(counts[UP], 0);
    EXPECT_GT(counts[DOWN], 0);
    // The debug scores stay empty while the view is off.
    bots().showDebugView = false;
    bots().chooseDirection(candidates, Vector2(3.5f, 4.5f), ai(e));
    for (float score : ai(e).debugScores) EXPECT_EQ(score, GulperAIControllerState::kNoScore);
    EXPECT_TRUE(same(bots().chooseDirection({}, Vector2(3.5f, 4.5f), ai(e)), Vector2()));
}

TEST_F(AITest, ADrawOfExactlyOneOrAZeroToleranceTakesTheCheapestNeverNothing) {
    Entity* e = bot(3.5f, 4.5f, 1);
    actor<GhostCpt>(9.5f, 4.5f);
    ai(e).mode = kBotAggressive;
    const std::vector<Vector2> candidates = {Vector2(0, 1), Vector2(-1, 0), Vector2(0, -1), Vector2(1, 0)};
    bots().setDifficultyIndex(0);
    *game.engine->getRandomState() = KestoTest::stateBeforeLargestDraw();
    EXPECT_TRUE(same(bots().chooseDirection(candidates, Vector2(3.5f, 4.5f), ai(e)), Vector2(-1, 0)));
    EXPECT_EQ(*game.engine->getRandomState(), 2147483646u);
    // A zero (or negative) tolerance keeps only the cheapest, whatever the draw.
    for (const float tolerance : {0.0f, -2.0f}) {
        // With -2 even the cheapest candidate lies above the limit of its own cost minus 2, so the
        // filter alone would keep nothing and the cheapest must come from a fallback.
        getBattleConfig().gulpBotAIBadPathTolerances = {tolerance, tolerance, tolerance};
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(same(bots().chooseDirection(candidates, Vector2(3.5f, 4.5f), ai(e)), Vector2(-1, 0)));
    }
}

// The cost of a source is its mode weight x 4 / distance, and the sources add up. A negative cost
// attracts, since the cheapest way is preferred.
TEST_F(AITest, CostsFollowTheModeWeightsOfEachSource) {
    Entity* e = bot(3.5f, 4.5f, 1);
    ai(e).mode = kBotAggressive;
    const Vector2 probe(4.5f, 4.5f);
    EXPECT_EQ(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 0.0f);
    // A plain title character two tiles from the probe: -0.7 x 4 / 2.
    Entity* other = bot(6.5f, 4.5f, 2);
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), -1.4f, 1e-5f);
    // Each kind of other by its power.
    const struct {
        // A held power-up decides before a power-down: with 3 and 2 together the weight is 1, not
        // the -10 of power-down 2 alone. The factor of 2 below is 4 / 2 tiles.
        int32_t up, down;
        float weight;
    } kinds[] = {{0, -1, 3}, {1, -1, 1}, {3, 2, 1}, {-1, 2, -10}, {-1, 3, 0}, {-1, 0, -0.7f}};
    for (const auto& kind : kinds) {
        other->getComponent<GulperCpt>()->powerUpType = kind.up;
        other->getComponent<GulperCpt>()->powerDownType = kind.down;
        EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), kind.weight * 2.0f, 1e-5f) << kind.up << " " << kind.down;
    }
    game.world().getEntityMgr().destroyEntity(other, true);
    // Ghosts, pellets (while available), pickables; beyond the radius or dead they count nothing;
    // the nearest half tile counts as half a tile.
    Entity* ghost = actor<GhostCpt>(4.6f, 4.5f);
    // The ghost is 0.1 tiles away but counts as 0.5, so the factor is 4 / 0.5 = 8 and not 40.
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 10.0f * 8.0f, 1e-4f);
    ghost->addComponent<DeadCpt>();
    EXPECT_EQ(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 0.0f);
    Entity* up = actor<PowerUpPelletCpt>(8.5f, 4.5f);
    // At four tiles the factor is 4 / 4 = 1, so the pellet and pickable checks show the bare
    // weights.
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), -10.0f, 1e-5f);
    EXPECT_EQ(bots().computeCost(ai(e), probe.x, probe.y, 3.9f), 0.0f);
    up->getComponent<PowerUpPelletCpt>()->taken = true;
    EXPECT_EQ(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 0.0f);
    actor<PowerDownPelletCpt>(8.5f, 4.5f);
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 2.5f, 1e-5f);
    actor<PickableCpt>(0.5f, 4.5f);
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 2.5f - 0.3f, 1e-5f);
    Entity* fruit = actor<PickableCpt>(0.5f, 4.5f);
    fruit->addComponent<FruitCpt>();
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 2.5f - 0.3f, 1e-5f);
    // The glitch: 25 x 2^(d - R + 0.5), at any distance.
    Entity* glitch = actor<GlitchwaveCpt>(4.5f, 6.5f);
    services.glitchRadius = 2.5f;
    // At distance 2 the exponent is 2 - 2.5 + 0.5 = 0, so the glitch adds 25 x 1 to the 2.2 of the
    // pellet and the pickable.
    EXPECT_NEAR(bots().computeCost(ai(e), probe.x, probe.y, 18.0f), 2.2f + 25.0f, 1e-4f);
    // The bare influence, without a mode weight: at distance 6 it is 2^4 = 16. Unlike the other
    // sources, it grows with distance.
    EXPECT_NEAR(GulperAIControllerSystem::glitchInfluence(glitch, Vector2(4.5f, 0.5f)), 16.0f, 1e-4f);
}

TEST_F(AITest, TheDebugViewListsEachBotAndReadsNoNameOutOfRange) {
    std::vector<std::string> lines;
    // The capture writes into this local vector, so it has to be switched off before the vector
    // goes out of scope.
    setDebugTextCapture(&lines);
    Entity* named = bot(3.5f, 4.5f, 2);
    // A player number of -1 has no name, so this bot's heading starts with a space.
    Entity* nameless = bot(6.5f, 4.5f, -1);
    bots().showDebugView = true;
    game.engine->setGameTime(1000);
    bots().update(16);
    setDebugTextCapture(nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[GulpBots AIs]");
    EXPECT_EQ(lines[1], "P2 AI is Aggressive");
    // LEFT, RIGHT, UP, DOWN order, then the separator.
    size_t i = 2;
    for (const char* name : {"left", "right", "up", "down"}) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i].rfind(std::string(name) + " : ", 0), 0u) << lines[i];
        ++i;
    }
    EXPECT_EQ(lines[i], "---------------------");
    EXPECT_EQ(lines[i + 1], " AI is Aggressive");
    (void)named, (void)nameless;

    // Drawn in a real ImGui frame too (the window ends whether or not it is visible).
    KestoTest::ImGuiTestContext imgui;
    imgui.beginFrame();
    game.engine->setGameTime(3000);
    bots().update(16);
    imgui.endFrame();
    // Off: nothing is drawn.
    lines.clear();
    setDebugTextCapture(&lines);
    bots().showDebugView = false;
    bots().update(16);
    setDebugTextCapture(nullptr);
    EXPECT_TRUE(lines.empty());
}

TEST_F(AITest, OnlineOnlyTheHostSteersBots) {
    Entity* e = bot(3.5f, 4.5f, 1);
    match.online = true;
    game.engine->setGameTime(1000);
    bots().update(16);
    EXPECT_TRUE(same(dir(e).wishedDirection, Vector2()));
    game.engine->getOnlineMgr().setHost(true);
    // Game time and tile are the same as in the update before, so the wish appears because of the
    // host role alone.
    bots().update(16);
    EXPECT_FALSE(same(dir(e).wishedDirection, Vector2()));
}

} // namespace
