/*
 * Drives the power-up and power-down pellet systems through a generated maze, a game world and an
 * event manager, with rules and services that each test adjusts. A pellet's life runs in stages:
 * the spawn timer ends and posts an event, the next frame dispatches it and announces a tile, and
 * the pellet appears 2300 ms after that. An eaten event then gives the power, and release()
 * restarts the timer with the respawn delay. Tests post events and step frames, since a posted
 * event acts no sooner than the next frame. The services are installed globally, so the fixture
 * must take them out again.
 */
#include "support/GameTestWorld.h"
#include "support/StandInPowers.h"
#include "support/TestMaze.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/OnlineComponents.h"
#include "game/rules/BattleMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/rules/pellets/PowerDownPelletSystem.h"
#include "game/rules/pellets/PowerUpPelletSystem.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace KestoTest;
using Kesto::Entity;
using Kesto::Vector2;

namespace {

// The index in the array is the power type: the rules turn a drawn type into a layout with it, and
// a test turns a layout back into its type.
const char* const kPowerUpLayouts[4] = {"battle_powerup_energizer", "battle_powerup_electroshock", "battle_powerup_laser",
                                        "battle_powerup_airstrike"};
const char* const kPowerDownLayouts[4] = {"battle_powerdown_oppositeControls", "battle_powerdown_slowDown", "battle_powerdown_bait",
                                          "battle_powerdown_muzzle"};
// Effects are spawned by layout name too, so the fixture defines these with a bare transform to
// let the tests find and count them.
const char* const kEffects[] = {"fx_powerup_in_behind", "fx_powerup_in_ground", "fx_powerup_in_front", "fx_powerup_out",
                                "powerdown1_explosion"};

uint32_t hashOf(const char* name) { return Kesto::HashedName(name).value; }

// A generated maze of the size: walls all round and two short wall rows inside.
std::vector<std::string> generatedMaze(int32_t size) {
    std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    for (int32_t i = 0; i < size; ++i) {
        rows[0][static_cast<size_t>(i)] = rows[static_cast<size_t>(size - 1)][static_cast<size_t>(i)] = '#';
        rows[static_cast<size_t>(i)][0] = rows[static_cast<size_t>(i)][static_cast<size_t>(size - 1)] = '#';
    }
    // The two wall rows need row 13 to exist. A maze of size 10 would be indexed out of range
    // here, so it keeps its outer walls alone.
    if (size >= 20) {
        for (int32_t c = 6; c <= 9; ++c) rows[6][static_cast<size_t>(c)] = rows[13][static_cast<size_t>(c)] = '#';
    }
    return rows;
}

// Battle rules of the test: the delays and choices are set per test; the actors are drawn from
// the pellet systems' bags.
class TestRules : public BattleMode {
public:
    uint32_t getPowerUpActor() override {
        const int32_t type = up->drawPowerType(upChoices);
        // A draw from no choices gives -1, which must not reach the array as an index. The hash 0
        // then stands for no pellet.
        return type < 0 ? 0u : hashOf(kPowerUpLayouts[type]);
    }
    uint32_t getPowerDownActor() override {
        const int32_t type = down->drawPowerType(downChoices);
        return type < 0 ? 0u : hashOf(kPowerDownLayouts[type]);
    }
    int32_t getInitialPowerUpTime() override { return initialUp; }
    int32_t getInitialPowerDownTime() override { return initialDown; }
    int32_t getRespawnPowerUpTime() override { return respawnUp; }
    int32_t getRespawnPowerDownTime() override { return respawnDown; }

    // Set by the fixture from the world's systems. They must be set before the first draw, which
    // goes through them.
    PowerUpPelletSystem* up = nullptr;
    PowerDownPelletSystem* down = nullptr;
    std::vector<int32_t> upChoices{0};
    std::vector<int32_t> downChoices{1};
    // By default a power-up is due at once, while 1000000 ms, or 10000 frames of 100 ms, keeps
    // power-downs out of the tests that don't ask for them.
    int32_t initialUp = 0, initialDown = 1000000, respawnUp = 5000, respawnDown = 5000;
};

// Pellet services that record what the systems ask of the game; the powers keep the defaults.
class RecordingPelletServices : public PelletServices {
public:
    void playSound(const char* name) override { sounds.emplace_back(name); }
    void spawnEatPowerUpFX(Entity*) override { ++eatEffects; }
    void showPowerDownDescription(int32_t, int32_t type, bool) override { descriptions.push_back(type); }
    void attachPowerDownIcon(Entity*, int32_t) override { ++icons; }
    void rearmKillBonuses() override { ++killBonusRearms; }
    // Records the margin it was asked about and gives the same answer for every position, so one
    // flag can rule out the whole maze.
    bool isInsideGlitchWithMargin(const Vector2&, float margin) override {
        glitchMargins.push_back(margin);
        return glitchEverywhere;
    }
    // The cast cuts a y of 14.5 down to row 14. A beamRow of -1 means that there is no beam.
    bool isInAnyBeam(const Vector2& p) override { return beamRow >= 0 && static_cast<int32_t>(p.y) == beamRow; }

    std::vector<std::string> sounds;
    std::vector<int32_t> descriptions;
    std::vector<float> glitchMargins;
    int eatEffects = 0, icons = 0, killBonusRearms = 0;
    bool glitchEverywhere = false;
    int32_t beamRow = -1;
};

class PelletSystemsTest : public ::testing::Test {
protected:
    // Divides 2300, 3000 and 5000 evenly, so the tests can expect exact frame counts instead of
    // ranges.
    static constexpr int64_t kFrame = 100;

    PelletSystemsTest() : PelletSystemsTest(20) {}
    explicit PelletSystemsTest(int32_t size) : maze(game, generatedMaze(size)) {
        registerEventTypes();
        // Network ids as an offline match hands them out.
        ActorFactory::setNetworkIdBase(-1);
        // Built on the engine's online manager, so it has to be made after the game and be gone
        // before it.
        events = std::make_unique<EventMgr>(&game.engine->getOnlineMgr());
        events->setServices(&MatchEventServices::get());
        // The hooks, rules and services are installed as plain pointers to members of this
        // fixture. They must be in place before start(), and the destructor has to take them out
        // while the members still exist.
        GameEventHooks::install(events.get());
        BattleMode::install(&rules);
        PelletServices::install(&services);
        // The world owns both systems; the fixture and the rules just hold pointers to the same
        // objects, so a draw by the rules changes the bag a test looks at.
        up = rules.up = game.world().m_powerUpPelletSystem;
        down = rules.down = game.world().m_powerDownPelletSystem;
        for (const char* name : kPowerUpLayouts) {
            Entity* p = game.makeLayout(name);
            p->addComponent<TransformCpt>(nullptr, false);
            p->addComponent<PowerUpPelletCpt>(nullptr, false);
            // Power-up pellets alone get this controller. The client test relies on it being in
            // the layout, since it expects the spawned pellet to lack it.
            p->addComponent<PowerUpPelletAIControllerCpt>(nullptr, false);
        }
        for (const char* name : kPowerDownLayouts) {
            Entity* p = game.makeLayout(name);
            p->addComponent<TransformCpt>(nullptr, false);
            p->addComponent<PowerDownPelletCpt>(nullptr, false);
        }
        for (const char* name : kEffects) game.makeLayout(name)->addComponent<TransformCpt>(nullptr, false);
        maze.defineCharacter("gulper");
    }
    ~PelletSystemsTest() override {
        // The hooks go first, because they point at the event manager that the next line destroys.
        GameEventHooks::install(nullptr);
        events.reset();
        PelletServices::install(nullptr);
        BattleMode::install(nullptr);
        // Tests that install their own match or setup services uninstall them; this covers a
        // test that stopped early.
        MatchServices::install(nullptr);
        GameModeServices::install(nullptr);
    }

    // The level starts with the rules as the test set them.
    void start() { maze.start(); }
    // One frame: what was spawned in the last one is activated first, as the engine does.
    void step(int64_t ms = kFrame) {
        game.engine->activateSpawnedActors();
        game.frame(ms);
    }
    void steps(int count, int64_t ms = kFrame) {
        // One call per frame, not one long frame: an event posted in one frame is dispatched in
        // the next, so a single long step would give another result.
        for (int i = 0; i < count; ++i) step(ms);
    }

    // Gives the character a fixed network id, because eating events name the eater by id and not
    // by pointer.
    Entity* gulper(float x, float y, int32_t id) {
        Entity* e = maze.spawn("gulper", x, y, NONE, true);
        setEntityGuid(e, static_cast<ActorGUID>(id));
        return e;
    }
    // Living entities made from the layout.
    std::vector<Entity*> actorsOf(const char* layout) {
        std::vector<Entity*> found;
        game.world().getEntityMgr().forEachEntity([&](Entity* e) {
            // Entities already marked for destruction are skipped, so an effect or a pellet on its
            // way out doesn't spoil a count.
            if (e->getGDHash() == hashOf(layout) && !e->getComponent<DestroyEntityCpt>()) found.push_back(e);
        });
        return found;
    }
    // Takes the first entity of the system's filter, or null when it is empty. This is enough
    // because a system is expected to have one pellet at a time.
    Entity* pelletOf(const PowerPelletSystemBase& system) {
        const auto& entities = system.getFilter()->getEntities();
        return entities.empty() ? nullptr : entities.front();
    }
    int32_t idOf(Entity* e) { return static_cast<int32_t>(getEntityGuid(e)); }
    // Frames until the system's pellet is there (at most limit).
    int framesUntilPellet(const PowerPelletSystemBase& system, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (pelletOf(system)) return i;
        }
        // The callers assert a result of at least 1, so running out of frames fails the test
        // there, before a null pellet is used.
        return -1;
    }
    // Just posts the event; the eating takes effect with the next step(). The type is the power to
    // give, whatever the pellet's layout, and taken = false reports a pellet that the eater has to
    // leave.
    template <class S>
    void eat(Entity* pellet, Entity* eater, int32_t type, bool taken = true) {
        events->postEvent(PowerPelletEatenEvent<S>::make(game.engine->getGameTime(), idOf(pellet), idOf(eater), type, taken));
    }
    // The inner tiles with the largest smallest distance to the positions.
    std::vector<Vector2i> farthestInnerTiles(const std::vector<Vector2>& from) {
        std::vector<Vector2i> best;
        float bestScore = -1.0f;
        // The inner tiles are those at least 5 away from the border: 5 to 14 in the default maze
        // of 20.
        for (int32_t row = 5; row < 15; ++row) {
            for (int32_t column = 5; column < 15; ++column) {
                if (isTileBlocked({column, row})) continue;
                float score = std::numeric_limits<float>::max();
                // A tile counts by its nearest position, so being far from one character doesn't
                // make up for being close to another.
                for (const Vector2& p : from) score = std::min(score, (tileCenter({column, row}) - p).length());
                // A clear improvement restarts the list, and the next line then adds the tile
                // itself. With a best of 10.0, a score of 10.005 joins as a tie and one of 10.02
                // starts over, so rounding can't split equal tiles.
                if (score > bestScore + 0.01f) best.clear(), bestScore = score;
                if (score > bestScore - 0.01f) best.push_back({column, row});
            }
        }
        return best;
    }

    // The order matters: the maze is built on the game, so the game comes first. Destruction runs
    // the other way, and the rules, services and events go before the world does.
    GameTestWorld game;
    StandInPowers powers;
    TestMaze maze;
    std::unique_ptr<EventMgr> events;
    TestRules rules;
    RecordingPelletServices services;
    PowerUpPelletSystem* up = nullptr;
    PowerDownPelletSystem* down = nullptr;
};

bool contains(const std::vector<Vector2i>& tiles, const Vector2i& tile) { return std::find(tiles.begin(), tiles.end(), tile) != tiles.end(); }

TEST_F(PelletSystemsTest, TheFirstPowerUpIsAnnouncedOnTheFirstFrameAndAppearsOnAFarthestInnerTile2300MsLater) {
    Entity* a = gulper(2.5f, 2.5f, 501);
    // The two characters mirror each other across the middle of the maze. With centres half a tile
    // in, tiles (14, 9) and (14, 10) are equally far from the nearer one, so the test accepts a
    // set of tiles.
    Entity* b = gulper(2.5f, 17.5f, 502);
    start();
    step();
    // The host decided on the first frame: the timer stopped and the spawn event waits for the dispatch.
    EXPECT_FALSE(up->isTimerRunning());
    EXPECT_EQ(up->getSpawnCount(), 0);
    step();
    // Every device announces: three effects at the tile's centre and the sound.
    EXPECT_EQ(up->getSpawnCount(), 1);
    const Vector2i tile = up->getPendingTile();
    // Read after the announcement, which is fine as long as the characters stand still: they were
    // spawned with no direction.
    const auto farthest = farthestInnerTiles({a->getComponent<TransformCpt>()->position, b->getComponent<TransformCpt>()->position});
    EXPECT_TRUE(contains(farthest, tile)) << tile.x << ", " << tile.y;
    for (const char* effect : {"fx_powerup_in_behind", "fx_powerup_in_ground", "fx_powerup_in_front"}) {
        const auto fx = actorsOf(effect);
        ASSERT_EQ(fx.size(), 1u) << effect;
        EXPECT_EQ(fx[0]->getComponent<TransformCpt>()->position, tileCenter(tile)) << effect;
    }
    EXPECT_EQ(services.sounds, std::vector<std::string>{"PowerUpSpawn"});
    EXPECT_EQ(up->getPendingActor(), hashOf("battle_powerup_energizer"));
    // The announcing frame already counts against the delay: 2300 - 100 = 2200 ms are left.
    EXPECT_EQ(up->getAppearTimer(), 2300 - kFrame);
    EXPECT_EQ(services.glitchMargins.front(), 5.0f);
    // 2300 ms of updates from the announcement, the announcing frame's included.
    const int frames = framesUntilPellet(*up);
    // This makes 23 steps: 22 use up the 2200 ms left, and one more activates the spawned pellet
    // so that the filter shows it.
    EXPECT_EQ(frames, 2300 / kFrame);
    Entity* pellet = pelletOf(*up);
    ASSERT_NE(pellet, nullptr);
    EXPECT_EQ(pellet->getComponent<TransformCpt>()->position, tileCenter(tile));
    // The id is fixed with the announcement, and the pellet must carry it, because later events
    // find the pellet by that id.
    EXPECT_EQ(idOf(pellet), up->getPendingId());
    EXPECT_TRUE(up->isPelletActive());
    // Offline the pellet flees under its own controller.
    EXPECT_NE(pellet->getComponent<PowerUpPelletAIControllerCpt>(), nullptr);
    // No second pellet of the kind while this one is there.
    steps(100);
    // The 100 steps cover 10000 ms, twice the respawn delay of 5000, so a timer that ran on beside
    // the pellet would have announced a second one.
    EXPECT_EQ(up->getSpawnCount(), 1);
    EXPECT_EQ(actorsOf("battle_powerup_energizer").size(), 1u);
}

TEST_F(PelletSystemsTest, ThePowerBagHandsOutEveryChoiceBeforeARepeat) {
    start();
    const struct {
        std::vector<int32_t> choices;
    } cases[] = {{{1, 3}}, {{0, 1, 2, 3}}, {{2}}};
    for (const auto& c : cases) {
        // A round draws as many types as there are choices. Three rounds in a row also show that
        // an emptied bag is filled again with the full set.
        for (int round = 0; round < 3; ++round) {
            std::vector<int32_t> drawn;
            for (size_t i = 0; i < c.choices.size(); ++i) drawn.push_back(up->drawPowerType(c.choices));
            // The order of the draws is free, so they are sorted before the comparison; the
            // choices above are listed in ascending order for this.
            std::sort(drawn.begin(), drawn.end());
            EXPECT_EQ(drawn, c.choices) << "round " << round;
        }
    }
    // New choices refill the bag at once; the same choices in another order keep it.
    EXPECT_NE(up->drawPowerType({0, 1}), -1);
    // One of 0 and 1 is still in the bag here, so getting 2 or 3 proves that the leftover was
    // thrown away.
    const int32_t next = up->drawPowerType({2, 3});
    EXPECT_TRUE(next == 2 || next == 3);
    EXPECT_EQ(up->getPool().size(), 1u);
    // The same two choices turned round: the bag must still hold just the one left over. Had it
    // been refilled, the first type could come again.
    const int32_t last = up->drawPowerType({3, 2});
    EXPECT_EQ(last, next == 2 ? 3 : 2);
    // Choices given out of order keep the bag from one draw to the next.
    for (int round = 0; round < 6; ++round) {
        // The two draws of a round empty the bag of two, so they must differ. If the order of the
        // choices counted as a change, the second draw would come from a fresh bag and could
        // repeat the first.
        const int32_t a = up->drawPowerType({3, 2});
        const int32_t b = up->drawPowerType({3, 2});
        EXPECT_NE(a, b) << "round " << round;
    }
    EXPECT_EQ(up->drawPowerType({}), -1);
}

TEST_F(PelletSystemsTest, TwoPelletsInARowGiveBothChoicesOfTheBag) {
    rules.upChoices = {1, 3};
    // With no respawn delay the timer would fire at once, so nothing but the busy state of the
    // system can hold back a second announcement.
    rules.respawnUp = 0;
    Entity* g = gulper(2.5f, 2.5f, 501);
    start();
    std::vector<int32_t> given;
    for (int round = 0; round < 2; ++round) {
        ASSERT_GE(framesUntilPellet(*up), 1);
        // A respawn delay of 0 announces no second pellet while the first is pending.
        EXPECT_EQ(up->getSpawnCount(), round + 1);
        Entity* pellet = pelletOf(*up);
        // The layouts of the test have no definition: the type follows from the layout.
        const uint32_t layout = pellet->getGDHash();
        // The event names type 0 in both rounds, which doesn't touch the result: the list is
        // filled from the layout that the bag chose.
        eat<PowerUpPelletSystem>(pellet, g, 0);
        for (int32_t t = 0; t < 4; ++t) {
            if (hashOf(kPowerUpLayouts[t]) == layout) given.push_back(t);
        }
        step();
        // The power ends: the power framework ends it on the holder and releases the system.
        services.endPowerUp(g);
        // The test stands in for the power framework here. Without the release the system stays
        // busy, and the second round would find no pellet.
        up->release();
    }
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, (std::vector<int32_t>{1, 3}));
}

TEST_F(PelletSystemsTest, APowerUpEatenDuringAPowerDownEndsItAndStillGivesThePowerUp) {
    Entity* g = gulper(2.5f, 2.5f, 501);
    start();
    ASSERT_GE(framesUntilPellet(*up), 1);
    Entity* pellet = pelletOf(*up);
    services.applyPowerDown(g, 1);
    GulperCpt* state = g->getComponent<GulperCpt>();
    ASSERT_EQ(state->powerDownType, 1);
    // Drops the sound of the announcement, so the exact list below holds just what the eating
    // plays.
    services.sounds.clear();
    eat<PowerUpPelletSystem>(pellet, g, 2);
    step();
    EXPECT_EQ(state->powerDownType, -1);
    EXPECT_EQ(state->powerUpType, 2);
    ASSERT_NE(state->power, nullptr);
    // The pellet came from the energizer layout, the event says 2, and the eater gets 2: the
    // event's type decides.
    EXPECT_EQ(state->power->getPowerType(), 2);
    EXPECT_EQ(services.sounds, (std::vector<std::string>{"eatPowerup", "energizerLoop"}));
    EXPECT_EQ(services.eatEffects, 1);
    EXPECT_EQ(services.killBonusRearms, 1);
    // The eaten pellet is marked taken and dead but is still an entity, so the second event below
    // does find it and has to be refused for being taken.
    EXPECT_TRUE(pellet->getComponent<PowerUpPelletCpt>()->taken);
    EXPECT_NE(pellet->getComponent<DeadCpt>(), nullptr);
    EXPECT_EQ(actorsOf("fx_powerup_out").size(), 1u);
    // A late copy of the same eating changes nothing.
    eat<PowerUpPelletSystem>(pellet, g, 0);
    step();
    EXPECT_EQ(state->powerUpType, 2);
    // Type 0 differs from the 2 already held, so a second eating that got through would show in
    // the power as well as in these counts.
    EXPECT_EQ(services.killBonusRearms, 1);
    EXPECT_EQ(actorsOf("fx_powerup_out").size(), 1u);
}

TEST_F(PelletSystemsTest, AnInvincibleCharacterLeavesAPowerDownPelletInPlace) {
    // Puts the first power-up out of reach, so just the power-down system acts in this test.
    rules.initialUp = 1000000;
    rules.initialDown = 0;
    rules.downChoices = {3};
    Entity* g = gulper(2.5f, 2.5f, 501);
    start();
    ASSERT_GE(framesUntilPellet(*down), 1);
    Entity* pellet = pelletOf(*down);
    GulperCpt* state = g->getComponent<GulperCpt>();
    state->invincibility = 1500.0f;
    // The event carries the outcome as its last argument. The same event is posted again below
    // with true, and it is this flag that separates the pellet that stays from the one that is
    // taken.
    eat<PowerDownPelletSystem>(pellet, g, 3, false);
    steps(3);
    EXPECT_EQ(pelletOf(*down), pellet);
    EXPECT_FALSE(pellet->getComponent<PowerDownPelletCpt>()->taken);
    EXPECT_EQ(state->powerDownType, -1);
    // The system must stay busy while the refused pellet lies there, or its timer would bring a
    // second one.
    EXPECT_TRUE(down->isPelletActive());
    EXPECT_TRUE(services.descriptions.empty());
    // Once no longer invincible, it takes the pellet.
    eat<PowerDownPelletSystem>(pellet, g, 3, true);
    step();
    EXPECT_TRUE(pellet->getComponent<PowerDownPelletCpt>()->taken);
    EXPECT_EQ(state->powerDownType, 3);
    EXPECT_EQ(services.descriptions, std::vector<int32_t>{3});
    EXPECT_EQ(services.icons, 1);
    EXPECT_EQ(actorsOf("powerdown1_explosion").size(), 1u);
    EXPECT_EQ(services.sounds.back(), "malusGeneric");
}

TEST_F(PelletSystemsTest, WhatAPowerDownPelletDoesToAnEaterThatHoldsAPowerUp) {
    // With type 0 held, the power-up stays, no power-down starts and the system is free at once.
    // With type 2 held, the power-up gives way to the power-down, whose running keeps the system
    // busy.
    const struct {
        int32_t powerUp;
        int32_t powerUpAfter, powerDownAfter;
        bool releasedAtOnce;
    } cases[] = {
        {0, 0, -1, true},  // the Energizer protects
        {2, -1, 0, false}, // any other power-up ends
    };
    rules.initialUp = 1000000;
    rules.initialDown = 0;
    rules.downChoices = {0};
    Entity* g = gulper(2.5f, 2.5f, 501);
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.powerUp);
        // Brings the system back to its start for the next case. The respawn delay of 5000 ms is
        // 50 frames, well within the 200 that framesUntilPellet() waits.
        services.endPowerDown(g);
        down->release();
        ASSERT_GE(framesUntilPellet(*down), 1);
        Entity* pellet = pelletOf(*down);
        // Clears what the previous case left, so the eater holds exactly the power-up of this case
        // when the event arrives.
        services.endPowerUp(g);
        services.applyPowerUp(g, c.powerUp);
        eat<PowerDownPelletSystem>(pellet, g, 0);
        step();
        const GulperCpt* state = g->getComponent<GulperCpt>();
        EXPECT_EQ(state->powerUpType, c.powerUpAfter);
        EXPECT_EQ(state->powerDownType, c.powerDownAfter);
        EXPECT_EQ(down->isPelletActive(), !c.releasedAtOnce);
        if (c.releasedAtOnce) {
            // No power-down began, so no end of one will come to release the system; the timer has
            // to be running already.
            EXPECT_TRUE(down->isTimerRunning());
        }
        // The old pellet has to be gone before the next round, or pelletOf() could return it
        // instead of the new one.
        game.engine->destroyActor(pellet);
        step();
    }
}

TEST_F(PelletSystemsTest, TheNextPelletOfAKindComesTheRespawnDelayAfterItsPowerEnds) {
    rules.respawnUp = 3000;
    // 60000 ms are 600 frames, so the power can't run out by itself during the 100 steps below;
    // the test picks the moment it ends.
    powers.defaultPowers[0].timing.powerBaseDuration = 60000;
    Entity* g = gulper(2.5f, 2.5f, 501);
    start();
    ASSERT_GE(framesUntilPellet(*up), 1);
    eat<PowerUpPelletSystem>(pelletOf(*up), g, 0);
    step();
    // The power runs far longer than the respawn delay: no announcement meanwhile.
    steps(100);
    // 10000 ms have passed, more than three times the respawn delay, so the delay can't have been
    // counted from the eating.
    EXPECT_EQ(up->getSpawnCount(), 1);
    EXPECT_EQ(g->getComponent<GulperCpt>()->powerUpType, 0);
    // The power ends and the power framework releases the system.
    services.endPowerUp(g);
    up->release();
    EXPECT_TRUE(up->isTimerRunning());
    EXPECT_EQ(up->getSpawnTimer(), 3000);
    // 29 steps here and one more below make the 30 that use up 3000 ms. The event is posted in the
    // 30th and dispatched in the 31st.
    steps(3000 / kFrame - 1);
    step();
    EXPECT_EQ(up->getSpawnCount(), 1) << "the spawn event waits for the next dispatch";
    EXPECT_FALSE(up->isTimerRunning());
    step();
    EXPECT_EQ(up->getSpawnCount(), 2);
    // A second release while nothing is active changes nothing.
    up->release();
    EXPECT_FALSE(up->isTimerRunning());
}

TEST_F(PelletSystemsTest, APowerDownPelletKilledByAHazardReleasesItsSystem) {
    rules.initialUp = 1000000;
    rules.initialDown = 0;
    start();
    ASSERT_GE(framesUntilPellet(*down), 1);
    Entity* pellet = pelletOf(*down);
    // A ghost or a title character that eats it: the power it gives keeps the system busy.
    for (DeathCause cause : {DeathCause::EatenByGhost, DeathCause::EatenByGulper, DeathCause::EatenByEnergizer}) {
        down->onPelletKilled(pellet, static_cast<int32_t>(cause));
        EXPECT_TRUE(down->isPelletActive());
    }
    EXPECT_TRUE(actorsOf("powerdown1_explosion").empty());
    // Nobody gains a power from this death, so no later end of a power would restart the timer:
    // the kill itself has to do it, and it shows the explosion.
    down->onPelletKilled(pellet, static_cast<int32_t>(DeathCause::Glitch));
    EXPECT_FALSE(down->isPelletActive());
    EXPECT_EQ(down->getSpawnTimer(), rules.respawnDown);
    step();
    EXPECT_EQ(actorsOf("powerdown1_explosion").size(), 1u);
}

TEST_F(PelletSystemsTest, APowerDownPelletKeepsAwayFromThePowerUpPelletAndFromHazards) {
    // The power-up pellet is there after about 2500 ms, so it already exists when the power-down
    // tile is chosen at 3000 ms or later.
    rules.initialDown = 3000;
    // Row 14 is the last inner row and holds the corner that would otherwise win.
    services.beamRow = 14;
    start();
    ASSERT_GE(framesUntilPellet(*up), 1);
    ASSERT_GE(framesUntilPellet(*down), 1);
    Vector2 upAt;
    ASSERT_TRUE(up->findPelletPosition(upAt));
    // Without title characters the power-up pellet took the first candidate.
    EXPECT_EQ(up->getPendingTile(), (Vector2i{5, 5}));
    const Vector2i tile = down->getPendingTile();
    EXPECT_NE(tile.y, 14);
    std::vector<Vector2i> farthest;
    float bestScore = -1.0f;
    // Stops before row 14 because of the beam. Seen from (5, 5), tile (14, 14) would be the
    // farthest; without that row it is (14, 13), about 12 tiles away.
    for (int32_t row = 5; row < 14; ++row) {
        for (int32_t column = 5; column < 15; ++column) {
            if (isTileBlocked({column, row})) continue;
            const float score = (tileCenter({column, row}) - upAt).length();
            if (score > bestScore + 0.01f) farthest.clear(), bestScore = score;
            if (score > bestScore - 0.01f) farthest.push_back({column, row});
        }
    }
    EXPECT_TRUE(contains(farthest, tile)) << tile.x << ", " << tile.y;
}

TEST_F(PelletSystemsTest, HazardsEverywhereStillPlaceThePelletInsideTheMaze) {
    // Rules out each candidate, so the choice has to fall back on a tile in a hazard. It must
    // still be a free inner tile.
    services.glitchEverywhere = true;
    start();
    step();
    // The first step posts the spawn event, and this one dispatches it and sets the pending tile.
    step();
    const Vector2i tile = up->getPendingTile();
    EXPECT_GE(tile.x, 5);
    EXPECT_GE(tile.y, 5);
    EXPECT_FALSE(isTileBlocked(tile));
}

TEST_F(PelletSystemsTest, PeersEventsAreCheckedBeforeTheyAct) {
    Entity* g = gulper(2.5f, 2.5f, 501);
    start();
    const uint32_t energizer = hashOf("battle_powerup_energizer");
    using UpSpawn = SpawnPowerPelletEvent<PowerUpPelletSystem>;
    const auto at = [](int32_t c, int32_t r) { return PowerPelletSystemBase::packTile({c, r}); };
    // One row for each reason to refuse, next to two valid spawns. The actor 0 is valid as well:
    // it is what the rules return when there is no choice to draw from.
    const struct {
        const char* what;
        uint64_t location;
        uint32_t actor;
        bool accepted;
    } spawns[] = {
        {"a pellet layout on a tile of the grid", at(7, 8), energizer, true},
        {"no pellet at all", at(7, 8), 0, true},
        {"a layout that is no power-up pellet", at(7, 8), hashOf("battle_powerdown_bait"), false},
        {"an unknown layout", at(7, 8), 0x12345678u, false},
        {"a column outside the grid", at(20, 8), energizer, false},
        {"a negative row", at(7, -1), energizer, false},
    };
    for (const auto& s : spawns) {
        // The event carries the layout hash as a signed number, hence the cast; the bits stay the
        // same.
        const UpSpawn e = UpSpawn::make(0, s.location, 900, static_cast<int32_t>(s.actor));
        EXPECT_EQ(MatchEventServices::get().canAcceptSpawn(*events, PelletKind::PowerUp, e), s.accepted) << s.what;
    }
    ASSERT_GE(framesUntilPellet(*up), 1);
    Entity* pellet = pelletOf(*up);
    // A pellet exists: a second spawn is dropped.
    EXPECT_FALSE(MatchEventServices::get().canAcceptSpawn(*events, PelletKind::PowerUp, UpSpawn::make(0, at(7, 8), 901, 0)));
    using UpEaten = PowerPelletEatenEvent<PowerUpPelletSystem>;
    // Types 0 to 3 are valid, so 4 and -1 test both edges. The last two rows name an id that
    // nobody has and the id of a character, which exists but is no pellet.
    const struct {
        int32_t type;
        int32_t pellet;
        bool accepted;
    } eatings[] = {{0, idOf(pellet), true}, {3, idOf(pellet), true}, {4, idOf(pellet), false}, {-1, idOf(pellet), false}, {0, 424242, false}, {0, idOf(g), false}};
    for (const auto& e : eatings) {
        const UpEaten event = UpEaten::make(0, e.pellet, idOf(g), e.type, true);
        EXPECT_EQ(MatchEventServices::get().canAcceptEaten(*events, PelletKind::PowerUp, event), e.accepted) << e.type << " " << e.pellet;
    }
    // Somebody holds a power-up: no pellet of the kind can be eaten.
    services.applyPowerUp(g, 1);
    // This event was accepted in the first row above; the power-up now held is the one thing that
    // changed.
    EXPECT_FALSE(MatchEventServices::get().canAcceptEaten(*events, PelletKind::PowerUp, UpEaten::make(0, idOf(pellet), idOf(g), 0, true)));
    // Panic reaches the pellet of the id.
    MatchEventServices::get().onPowerPelletPanicEvent(*events, PowerPelletPanicEvent<PowerUpPelletSystem>::make(0, true, idOf(pellet)));
    // The handler was called directly and not through a posted event, so the flag is set without a
    // step.
    EXPECT_TRUE(pellet->getComponent<PowerUpPelletCpt>()->isInPanic);
}

TEST_F(PelletSystemsTest, APelletPlacedInTheLevelBlocksSpawningOfItsKind) {
    // Spawned before start(), so the system finds the pellet as the level begins and counts itself
    // busy.
    Entity* placed = game.spawnActive("battle_powerup_laser", 9.5f, 9.5f);
    ASSERT_NE(placed, nullptr);
    start();
    EXPECT_TRUE(up->isPelletActive());
    steps(50);
    // The first power-up is due at 0 ms and would have been announced on the second frame, so 50
    // quiet frames show that the timer is held.
    EXPECT_EQ(up->getSpawnCount(), 0);
    up->release();
    // 50 steps use up the 5000 ms, the 51st dispatches the event and one is spare. The placed
    // pellet is still there, so it is the release that frees the system.
    steps(5000 / kFrame + 2);
    EXPECT_EQ(up->getSpawnCount(), 1);
}

// A battle setup whose glitch the test switches on and off.
class GlitchSetup : public GameModeServices {
public:
    bool isGlitchActive() override { return glitch; }
    bool glitch = false;
};

TEST_F(PelletSystemsTest, APowerDownPelletAnnouncedBeforeTheGlitchWaitsWhileItLasts) {
    rules.initialUp = 1000000;
    rules.initialDown = 0;
    GlitchSetup setup;
    GameModeServices::install(&setup);
    start();
    // The first step posts the event and the second announces. The glitch must start after that,
    // as this test is about a pellet already on its way.
    steps(2);
    EXPECT_EQ(down->getSpawnCount(), 1);
    setup.glitch = true;
    steps(50);
    EXPECT_EQ(pelletOf(*down), nullptr);
    // 50 frames have passed and the timer still shows the 2200 ms left by the announcing frame, so
    // the glitch stops the countdown and doesn't just hide the pellet.
    EXPECT_EQ(down->getAppearTimer(), 2300 - kFrame);
    setup.glitch = false;
    // The countdown goes on where it stopped: 22 frames for 2200 ms and one to activate the
    // pellet.
    EXPECT_EQ(framesUntilPellet(*down), (2300 - kFrame) / kFrame + 1);
    // The setup is a local object, so it has to be uninstalled before it goes out of scope.
    GameModeServices::install(nullptr);
}

// An online game in which this device is not the host.
class OnlineClientMatch : public MatchServices {
public:
    bool isOnlineGame() override { return true; }
};

TEST_F(PelletSystemsTest, OnAClientOnlyTheHostsSpawnEventAnnouncesAPellet) {
    OnlineClientMatch online;
    MatchServices::install(&online);
    // The rest of the test means nothing if the engine still sees itself as host, so it stops here
    // in that case.
    ASSERT_FALSE(game.engine->isHostOrOffline());
    start();
    steps(30);
    // The client runs no spawn timer of its own.
    EXPECT_EQ(up->getSpawnCount(), 0);
    EXPECT_TRUE(up->isTimerRunning());
    // The timer has run down to 0 and stays there: a host would have posted its event at this
    // point, a client just waits.
    EXPECT_EQ(up->getSpawnTimer(), 0);
    // The host's spawn event: announced and created here with the host's network id; the pellet
    // moves as the host says, not by its own controller.
    events->postEvent(SpawnPowerPelletEvent<PowerUpPelletSystem>::make(0, PowerPelletSystemBase::packTile({12, 11}), 777,
                                                                       static_cast<int32_t>(hashOf("battle_powerup_laser"))));
    // One frame more than after a local announcement, 24 in all, because the first of them still
    // has to dispatch the event posted above.
    EXPECT_EQ(framesUntilPellet(*up), 2300 / kFrame + 1);
    Entity* pellet = pelletOf(*up);
    ASSERT_NE(pellet, nullptr);
    EXPECT_EQ(idOf(pellet), 777);
    EXPECT_EQ(pellet->getComponent<TransformCpt>()->position, tileCenter({12, 11}));
    EXPECT_EQ(pellet->getComponent<PowerUpPelletAIControllerCpt>(), nullptr);
    EXPECT_NE(pellet->getComponent<CharacterReceiverCpt>(), nullptr);
    // The level is unloaded while the online match is still installed, so it is taken down in the
    // same role it was played in.
    game.engine->unloadLevel();
    MatchServices::install(nullptr);
}

// A maze of 10 leaves nothing when a border of 5 is taken off each side, so there is no inner tile
// to choose.
class SmallLevelPelletTest : public PelletSystemsTest {
protected:
    SmallLevelPelletTest() : PelletSystemsTest(10) {}
};

TEST_F(SmallLevelPelletTest, WithNoInnerTileThePelletGoesToTheFirstTileWithAWarning) {
    // The warning goes to a temporary file, the one way this test can see that the fallback was
    // reported and not just taken.
    std::FILE* log = std::tmpfile();
    Kesto::setLogFile(log);
    start();
    step();
    step();
    // The log lets go of the file before it is read and closed, so nothing is written to a closed
    // file later.
    Kesto::setLogFile(nullptr);
    std::rewind(log);
    char text[512] = {};
    // Reads at most 511 characters. The search below uses the number really read, so a short log
    // is no problem.
    const size_t n = std::fread(text, 1, sizeof text - 1, log);
    std::fclose(log);
    EXPECT_EQ(up->getSpawnCount(), 1);
    EXPECT_EQ(up->getPendingTile(), (Vector2i{0, 0}));
    EXPECT_NE(std::string(text, n).find("no free inner tile"), std::string::npos);
}

// Runs without the fixture, so there is no engine, world or pellet system. Both checks must
// refuse, and the handlers, called here without those checks, must return without doing harm.
TEST(PelletEventsWithoutAGame, AreRefusedAndChangeNothing) {
    registerEventTypes();
    // An engine left over from another test would make the refusals below come for some other
    // reason.
    ASSERT_EQ(GameEngine::getInstance(), nullptr);
    EventMgr mgr;
    MatchEventServices& services = MatchEventServices::get();
    const auto spawn = SpawnPowerPelletEvent<PowerDownPelletSystem>::make(0, 0, 900, 0);
    const auto eaten = PowerPelletEatenEvent<PowerDownPelletSystem>::make(0, 900, 901, 1, true);
    EXPECT_FALSE(services.canAcceptSpawn(mgr, PelletKind::PowerDown, spawn));
    EXPECT_FALSE(services.canAcceptEaten(mgr, PelletKind::PowerDown, eaten));
    // There is nothing to compare after these calls; the test passes if they come back without
    // touching a game that isn't there.
    services.onSpawnPowerPelletEvent(mgr, PelletKind::PowerDown, spawn);
    services.onPowerPelletEatenEvent(mgr, PelletKind::PowerDown, eaten);
    services.onPowerPelletPanicEvent(mgr, PowerPelletPanicEvent<PowerUpPelletSystem>::make(0, true, 900));
}

} // namespace
