/*
 * Checks how power-up pellets react to danger. `computeThreat` rates one entity as seen from a
 * point, `computeGlobalThreat` adds up those within a radius and reports a possible nemesis, and
 * `updatePanicState` turns this into a state and a remembered nemesis, posting an event when a
 * panic starts or ends. `steer` runs a whole turn, including the idle state and the wished
 * direction. State carries over between calls: the nemesis counts as nearer than other threats,
 * and replacing one panic with another takes two updates.
 */
#include "game/characters/ai/AIDebugUI.h"
#include "game/characters/ai/PowerUpPelletAIControllerSystem.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/RulesSystems.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/world/WorldComponents.h"
#include "AITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::AITest;

namespace {

using PanicEvent = PowerPelletPanicEvent<PowerUpPelletSystem>;

bool same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

class PelletAITest : public AITest {
protected:
    Entity* pellet(float x, float y, Vector2 motion = Vector2()) {
        Entity* e = actor<PowerUpPelletAIControllerCpt>(x, y);
        e->addComponent<DirectionCpt>()->motion = motion;
        e->addComponent<PowerUpPelletCpt>();
        // Each pellet gets the same id, the one that the panic event carries, so a test that
        // applies an event by id must keep a single pellet alive.
        setEntityGuid(e, 0x05000007);
        return e;
    }
    // A title character: a bot's (with its player number) or, for 0, a human's.
    Entity* gulper(float x, float y, int32_t botNumber = 1) {
        Entity* e = actor<GulperCpt>(x, y);
        // This component is what separates a bot from a human in the threat rating. Its
        // `playerIndex` is not the one in `GulperCpt`, by which the wins are looked up.
        if (botNumber) e->addComponent<GulperAIControllerCpt>()->playerIndex = botNumber;
        return e;
    }
    static PowerUpPelletAIControllerCpt& ctl(Entity* e) { return *e->getComponent<PowerUpPelletAIControllerCpt>(); }
    static Vector2 pos(Entity* e) { return e->getComponent<TransformCpt>()->position; }
    void update(Entity* e) { pellets().updatePanicState(pos(e), ctl(e)); }
    std::vector<KestoTest::RecordingEventHooks::Posted> panics() {
        std::vector<KestoTest::RecordingEventHooks::Posted> found;
        for (const auto& p : game.events.posted) {
            if (p.type == BaseEvent<PanicEvent>::getTypeId()) found.push_back(p);
        }
        return found;
    }
};

// A bot's threat is 1 / distance, with the distance cut to 80 % in straight sight. A panic needs
// both strength and sight: the rows vary the first, the loop at the end the second.
TEST_F(PelletAITest, APanicNeedsAThreatOfFiveInStraightSight) {
    const struct {
        float threatX, threatY;
        bool panics;
    } rows[] = {
        {5.74f, 4.5f, true},  // 0.24 away in sight: 1 / (0.24 x 0.8) = 5.2
        {5.76f, 4.5f, false}, // 0.26 away: 4.8
        {5.5f, 4.74f, true},  // the same along the column
    };
    for (const auto& row : rows) {
        Entity* p = pellet(5.5f, 4.5f);
        Entity* g = gulper(row.threatX, row.threatY);
        game.events.posted.clear();
        update(p);
        EXPECT_EQ(ctl(p).state, row.panics ? kPelletPanic : kPelletFleeing) << row.threatX;
        EXPECT_EQ(ctl(p).nemesis, row.panics ? g : nullptr);
        EXPECT_EQ(panics().size(), row.panics ? 1u : 0u);
        game.world().getEntityMgr().destroyEntity(p, true);
        game.world().getEntityMgr().destroyEntity(g, true);
    }
    // However strong, a threat behind the pillar starts nothing: the winners' hatred at 100 %
    // with all the wins makes its distance 0.
    getBattleConfig().energizerWinnersHatred = 100.0f;
    services.wins[0] = services.firstTo;
    for (const bool wall : {true, false}) {
        Entity* p = pellet(8.5f, 3.5f);
        Entity* g = gulper(wall ? 10.5f : 6.5f, 3.5f);
        g->getComponent<GulperCpt>()->playerIndex = 0;
        // A distance of 0 gives a huge but finite threat, far above the threshold in both rounds.
        // With both places two tiles away, only the wall can keep the pellet from panicking.
        EXPECT_GT(pellets().computeThreat(g, ctl(p), pos(p)), 1e30f);
        update(p);
        EXPECT_EQ(ctl(p).state, wall ? kPelletFleeing : kPelletPanic);
        game.world().getEntityMgr().destroyEntity(p, true);
        game.world().getEntityMgr().destroyEntity(g, true);
    }
}

// A glitch zone needs no line of sight. It replaces a nemesis in two steps: one update ends the
// old panic and the next starts the new one, each with its own event.
TEST_F(PelletAITest, TheGlitchPanicsWithoutSightAndTakesOverAPanic) {
    Entity* p = pellet(8.5f, 3.5f);
    Entity* g = gulper(8.74f, 3.5f);
    update(p);
    ASSERT_EQ(ctl(p).nemesis, g);
    // A glitch zone far behind walls: 2^(d - R + 0.5) with d = 8, R = 5 gives 11.3.
    services.glitchRadius = 5.0f;
    Entity* glitch = actor<GlitchwaveCpt>(8.5f, -4.5f);
    EXPECT_NEAR(pellets().computeThreat(glitch, ctl(p), pos(p)), std::exp2(3.5f), 1e-3f);
    game.events.posted.clear();
    update(p);
    EXPECT_EQ(ctl(p).state, kPelletFleeing); // the held panic ends
    update(p);
    EXPECT_EQ(ctl(p).state, kPelletPanic); // and the glitch starts its own
    EXPECT_EQ(ctl(p).nemesis, glitch);
    ASSERT_EQ(panics().size(), 2u);
    EXPECT_EQ(panics()[0].payload[16], 0);
    EXPECT_EQ(panics()[1].payload[16], 1);
    // Alone, out of sight.
    game.world().getEntityMgr().destroyEntity(g, true);
    // From here the glitch is sqrt(6^2 + 10^2) = 11.7 tiles away, so its threat is about 2^7.2 =
    // 143. It grows with distance, so being far off does not help.
    Entity* q = pellet(2.5f, 5.5f);
    update(q);
    EXPECT_EQ(ctl(q).state, kPelletPanic);
    EXPECT_EQ(ctl(q).nemesis, glitch);
}

// Leaving a panic takes a lower threat than starting one, and the nemesis also counts as 30 %
// nearer. A panic therefore starts within 0.25 tiles (1 / (0.25 x 0.8) = 5) but holds to about
// 0.36.
TEST_F(PelletAITest, HysteresisEndsThePanicBelowThresholdMinusTheMargin) {
    Entity* p = pellet(5.5f, 4.5f);
    Entity* g = gulper(5.7f, 4.5f);
    update(p);
    ASSERT_EQ(ctl(p).state, kPelletPanic);
    // In sight and the nemesis: 1 / (e x 0.8 x 0.7).
    const struct {
        // The limit lies between 4.96 and 4.94. The rows must go downwards, because the state
        // carries over and the nemesis factor is lost once the panic ends.
        float threat;
        int32_t state;
    } rows[] = {{4.97f, kPelletPanic}, {4.96f, kPelletPanic}, {4.94f, kPelletFleeing}};
    for (const auto& row : rows) {
        const float e = 1.0f / (0.56f * row.threat);
        g->getComponent<TransformCpt>()->position = Vector2(5.5f + e, 4.5f);
        EXPECT_NEAR(pellets().computeThreat(g, ctl(p), pos(p)), row.threat, 1e-3f);
        update(p);
        EXPECT_EQ(ctl(p).state, row.state) << row.threat;
    }
    EXPECT_EQ(ctl(p).nemesis, nullptr);
    // A nemesis that leaves the game ends the panic too.
    g->getComponent<TransformCpt>()->position = Vector2(5.7f, 4.5f);
    update(p);
    ASSERT_EQ(ctl(p).state, kPelletPanic);
    game.world().getEntityMgr().destroyEntity(g, true);
    // The remembered nemesis no longer exists here, so the update has to end the panic and clear
    // the pointer.
    update(p);
    EXPECT_EQ(ctl(p).state, kPelletFleeing);
    EXPECT_EQ(ctl(p).nemesis, nullptr);
}

TEST_F(PelletAITest, ThreatWeighsHumansWinnersSightAndTheNemesis) {
    Entity* p = pellet(5.5f, 4.5f);
    const Vector2 point(5.5f, 5.5f); // out of the threats' sight below
    Entity* b = gulper(3.5f, 2.5f);
    // Two tiles across and three up, with no factor for a bot out of sight and without wins: 1 /
    // 3.61 = 0.277.
    const float base = pellets().computeThreat(b, ctl(p), point);
    EXPECT_NEAR(base, 1.0f / std::sqrt(13.0f), 1e-5f);
    // A human counts 25 % farther.
    Entity* h = gulper(3.5f, 2.5f, 0);
    EXPECT_NEAR(pellets().computeThreat(h, ctl(p), point), base / 1.25f, 1e-5f);
    // First to 3 with 2 wins: a third nearer; first to 0 divides nothing.
    b->getComponent<GulperCpt>()->playerIndex = 2;
    // Two of three wins cut the distance to two thirds, which multiplies the threat by 1.5.
    services.wins[2] = 2;
    EXPECT_NEAR(pellets().computeThreat(b, ctl(p), point), base * 1.5f, 1e-5f);
    services.firstTo = 0;
    EXPECT_NEAR(pellets().computeThreat(b, ctl(p), point), base, 1e-6f);
    // In straight sight 20 % nearer; the nemesis 30 % nearer.
    b->getComponent<TransformCpt>()->position = Vector2(5.5f, 2.5f);
    EXPECT_NEAR(pellets().computeThreat(b, ctl(p), point), 1.0f / (3.0f * 0.8f), 1e-5f);
    ctl(p).nemesis = b;
    // The factors multiply: 3 x 0.8 x 0.7 = 1.68 tiles, a threat of 0.595.
    EXPECT_NEAR(pellets().computeThreat(b, ctl(p), point), 1.0f / (3.0f * 0.8f * 0.7f), 1e-5f);
    // Touching: 2^126; dead or inactive: 0.
    EXPECT_EQ(pellets().computeThreat(b, ctl(p), Vector2(5.5f, 2.5f)), std::ldexp(1.0f, 126));
    b->addComponent<DeadCpt>();
    EXPECT_EQ(pellets().computeThreat(b, ctl(p), point), 0.0f);
    h->removeTag(kTagActive, true);
    EXPECT_EQ(pellets().computeThreat(h, ctl(p), point), 0.0f);
}

// Ghosts raise the total but are not offered as a nemesis, and without a nemesis no panic starts,
// even above the threshold.
TEST_F(PelletAITest, GhostsAddToTheThreatButNeverBecomeTheNemesis) {
    Entity* p = pellet(5.5f, 4.5f);
    Entity* ghost = actor<GhostCpt>(5.6f, 4.5f);
    // Starts as the ghost, so the null found afterwards must have been written by the call.
    Entity* top = ghost;
    const float total = pellets().computeGlobalThreat(ctl(p), pos(p), 15.0f, &top);
    EXPECT_GT(total, 5.0f);
    EXPECT_EQ(top, nullptr);
    update(p);
    EXPECT_EQ(ctl(p).state, kPelletFleeing);
    // Beyond the radius of the pellet's own position it counts nothing.
    EXPECT_EQ(pellets().computeGlobalThreat(ctl(p), pos(p), 0.05f, nullptr), 0.0f);
    // A power-down pellet is no lethal ghost.
    ghost->addComponent<PowerDownPelletCpt>();
    EXPECT_EQ(pellets().computeGlobalThreat(ctl(p), pos(p), 15.0f, nullptr), 0.0f);
}

TEST_F(PelletAITest, AFleeingPelletStopsOnlyOnATileThreeInsideTheBorders) {
    const struct {
        Vector2 previous, position;
        int32_t state;
    } rows[] = {
        {{5.4f, 4.5f}, {5.6f, 4.5f}, kPelletIdle},    // a new leading tile, well inside
        {{5.2f, 4.5f}, {5.3f, 4.5f}, kPelletFleeing}, // the same leading tile
        {{2.4f, 4.5f}, {2.6f, 4.5f}, kPelletFleeing}, // column 2: too near the border
        {{8.4f, 3.5f}, {8.6f, 3.5f}, kPelletIdle},    // column 8, row 3: just inside
        {{5.4f, 5.5f}, {5.6f, 5.5f}, kPelletFleeing}, // row 5: too near the top
    };
    for (const auto& row : rows) {
        Entity* p = pellet(row.position.x, row.position.y, Vector2(1, 0));
        // Nothing moves the pellet in this test, so the last frame's step is written by hand.
        p->getComponent<TransformCpt>()->previousPosition = row.previous;
        p->getComponent<DirectionCpt>()->wishedDirection = Vector2(1, 0);
        pellets().steer(16);
        EXPECT_EQ(ctl(p).state, row.state) << row.position.x << " " << row.position.y;
        if (row.state == kPelletIdle) {
            EXPECT_TRUE(same(p->getComponent<DirectionCpt>()->motion, Vector2()));
            EXPECT_TRUE(same(p->getComponent<DirectionCpt>()->wishedDirection, Vector2()));
            // Any threat sets it fleeing again.
            Entity* g = gulper(1.5f, 2.5f);
            // The threat is more than four tiles away and rates below 0.25: enough to leave idle,
            // far too little for a panic.
            pellets().steer(16);
            EXPECT_EQ(ctl(p).state, kPelletFleeing);
            game.world().getEntityMgr().destroyEntity(g, true);
        }
        game.world().getEntityMgr().destroyEntity(p, true);
    }
}

// All four ways are open at this spot. A moving pellet is offered three, without its reverse; the
// frame that starts a panic adds the reverse, unless the turn-back cool-down is running.
TEST_F(PelletAITest, TheReverseIsOfferedOnlyInTheFrameThePanicStarts) {
    std::vector<std::string> lines;
    // Reads the number of ways from the debug text, where the prefix is 16 characters long. The
    // first matching line counts, so old text must be cleared before each frame. -1 means that no
    // such line was drawn.
    const auto ways = [&] {
        for (const std::string& line : lines) {
            if (line.rfind("Possible ways : ", 0) == 0) return std::stoi(line.substr(16));
        }
        return -1;
    };
    pellets().showDebugView = true;
    for (const int64_t cooldown : {int64_t(0), int64_t(500)}) {
        Entity* p = pellet(5.5f, 4.5f, Vector2(1, 0));
        ctl(p).uTurnCooldown = cooldown;
        Entity* g = gulper(5.7f, 4.5f);
        lines.clear();
        setDebugTextCapture(&lines);
        pellets().steer(16);
        setDebugTextCapture(nullptr);
        ASSERT_EQ(ctl(p).state, kPelletPanic);
        EXPECT_EQ(lines.front(), "[PowerUp AI]");
        EXPECT_EQ(lines[1], "PANIC! : namesis = ");
        EXPECT_EQ(ways(), cooldown ? 3 : 4);
        const Vector2 wish = p->getComponent<DirectionCpt>()->wishedDirection;
        if (cooldown == 0) {
            // It flees away from the threat on its right, turning back.
            EXPECT_TRUE(same(wish, Vector2(-1, 0)));
            EXPECT_EQ(ctl(p).uTurnCooldown, 1000);
        } else {
            EXPECT_FALSE(same(wish, Vector2(-1, 0)));
        }
        lines.clear();
        setDebugTextCapture(&lines);
        pellets().steer(16);
        setDebugTextCapture(nullptr);
        EXPECT_EQ(ways(), 3);
        game.world().getEntityMgr().destroyEntity(p, true);
        game.world().getEntityMgr().destroyEntity(g, true);
    }
    pellets().onLevelStart();
    EXPECT_FALSE(pellets().showDebugView);
}

// The payload is checked at fixed offsets: target at 2, time at 8, panic flag at 16 and pellet id
// at 20. Moving a field would break whoever reads it by this layout.
TEST_F(PelletAITest, ThePanicEventIs24BytesAndSetsThePelletsFlag) {
    Entity* p = pellet(5.5f, 4.5f);
    Entity* g = gulper(5.7f, 4.5f);
    game.engine->setGameTime(0x123456789);
    update(p);
    ASSERT_EQ(panics().size(), 1u);
    const std::vector<uint8_t> bytes = panics()[0].payload;
    ASSERT_EQ(bytes.size(), 24u);
    int16_t target = 0;
    std::memcpy(&target, bytes.data() + 2, 2);
    EXPECT_EQ(target, -1);
    uint64_t time = 0;
    std::memcpy(&time, bytes.data() + 8, 8);
    EXPECT_EQ(time, 0x123456789u);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17] | bytes[18] | bytes[19], 0);
    int32_t guid = 0;
    std::memcpy(&guid, bytes.data() + 20, 4);
    EXPECT_EQ(guid, 0x05000007);

    // Handled locally, the event sets and clears the pellet's panic flag; an unknown id changes nothing.
    PowerPelletPanicPayload event;
    std::memcpy(&event, bytes.data(), sizeof event);
    EventMgr mgr;
    MatchEventServices::get().onPowerPelletPanicEvent(mgr, event);
    EXPECT_TRUE(p->getComponent<PowerUpPelletCpt>()->isInPanic);
    event.panic = 0;
    // No pellet here has this id, so the order to clear the flag must not touch the one with the
    // real id.
    event.guid = 0x05000099;
    applyPowerPelletPanic(event);
    EXPECT_TRUE(p->getComponent<PowerUpPelletCpt>()->isInPanic);
    event.guid = 0x05000007;
    applyPowerPelletPanic(event);
    EXPECT_FALSE(p->getComponent<PowerUpPelletCpt>()->isInPanic);
    (void)g;
}

TEST_F(PelletAITest, ChoicesStayWithinTheThreatTolerance) {
    Entity* p = pellet(5.5f, 4.5f);
    gulper(8.5f, 4.5f);
    const std::vector<Vector2> candidates = {Vector2(0, 1), Vector2(-1, 0), Vector2(0, -1), Vector2(1, 0)};
    // Up and down leave the threat's sight (equally safe); left stays in it, right goes closer.
    int ups = 0, downs = 0;
    for (int i = 0; i < 200; ++i) {
        const Vector2 choice = pellets().chooseDirection(candidates, pos(p), ctl(p));
        ups += same(choice, Vector2(0, 1));
        downs += same(choice, Vector2(0, -1));
    }
    EXPECT_EQ(ups + downs, 200);
    // Two equal weights give about 100 each with a standard deviation of about 7, so a count of 50
    // is far outside chance.
    EXPECT_GT(ups, 50);
    EXPECT_GT(downs, 50);
    EXPECT_TRUE(same(pellets().chooseDirection({}, pos(p), ctl(p)), Vector2()));
    // A draw of exactly 1 reaches past every weight: the last kept candidate.
    *game.engine->getRandomState() = KestoTest::stateBeforeLargestDraw();
    // Kept ways stay in list order, UP before DOWN, so the last is DOWN. The order of the
    // candidates therefore matters at this edge.
    EXPECT_TRUE(same(pellets().chooseDirection(candidates, pos(p), ctl(p)), Vector2(0, -1)));
}

TEST_F(PelletAITest, ResetAndCopy) {
    Entity* p = pellet(5.5f, 4.5f);
    Entity* g = gulper(5.7f, 4.5f);
    update(p);
    ASSERT_EQ(ctl(p).nemesis, g);
    Entity* copy = game.world().createEntity(false);
    copy->addComponent<PowerUpPelletAIControllerCpt>()->copyFrom(ctl(p));
    EXPECT_EQ(copy->getComponent<PowerUpPelletAIControllerCpt>()->state, kPelletPanic);
    // The state is copied but the link to the other entity is not, so the copy is in a panic
    // without a nemesis.
    EXPECT_EQ(copy->getComponent<PowerUpPelletAIControllerCpt>()->nemesis, nullptr);
    ctl(p).uTurnCooldown = 40;
    ctl(p).reset();
    EXPECT_EQ(ctl(p).state, kPelletFleeing);
    EXPECT_EQ(ctl(p).uTurnCooldown, 0);
}

} // namespace
