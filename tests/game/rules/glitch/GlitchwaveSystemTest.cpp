#include "support/MatchEvents.h"
#include "support/PlayerTestServices.h"
#include "support/TestMaze.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/glitch/GlitchServices.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace KestoTest;

namespace {

class RecordingGlitch : public GlitchServices {
public:
    RecordingGlitch() { install(this); }
    ~RecordingGlitch() override { install(nullptr); }
};

// An empty square maze of the given side; 'o' cells hold gulp-dots, others as TestMaze reads them.
std::vector<std::string> openMaze(int32_t side, const std::vector<std::pair<int32_t, int32_t>>& dots = {},
                                  const std::vector<std::pair<int32_t, int32_t>>& holes = {}) {
    std::vector<std::string> rows(static_cast<size_t>(side), std::string(static_cast<size_t>(side), ' '));
    // Rows are listed from the top: cell (column, row) is rows[side - 1 - row][column].
    for (const auto& [c, r] : dots) rows[static_cast<size_t>(side - 1 - r)][static_cast<size_t>(c)] = 'o';
    for (const auto& [c, r] : holes) rows[static_cast<size_t>(side - 1 - r)][static_cast<size_t>(c)] = '>';
    return rows;
}

class GlitchwaveTest : public testing::Test {
protected:
    GlitchwaveTest() {
        resetPlayerRecords();
        getBattleConfig() = BattleConfig();
    }
    ~GlitchwaveTest() override { getBattleConfig() = BattleConfig(); }

    // The zone's template, then the maze laid out and the level started.
    void build(int32_t side, const std::vector<std::pair<int32_t, int32_t>>& dots = {},
               const std::vector<std::pair<int32_t, int32_t>>& holes = {}, bool withTemplate = true) {
        if (withTemplate) {
            Kesto::Entity* zone = game.makeLayout(GlitchwaveSystem::kActorName);
            zone->addComponent<TransformCpt>(nullptr, false);
            zone->addComponent<GlitchwaveCpt>(nullptr, false);
        }
        maze = std::make_unique<TestMaze>(game, openMaze(side, dots, holes));
        maze->defineCharacter("bot");
        maze->start();
    }
    GlitchwaveSystem& glitch() { return *game.world().m_glitchwaveSystem; }
    GlitchwaveCpt& zone() { return *glitch().getZone()->getComponent<GlitchwaveCpt>(); }
    size_t zoneCount() { return glitch().getZoneFilter()->getEntities().size(); }
    bool spawn(int32_t guid = 4242) { return glitch().onSpawnGlitch(SpawnGlitchEvent::make(guid)); }
    // A character of the maze at (x, y) with the network id; its controller decides who simulates it.
    enum class Control { Bot,
                         Ghost,
                         Remote };
    Kesto::Entity* character(float x, float y, int32_t id, Control control) {
        Kesto::Entity* e = maze->spawn("bot", x, y);
        if (control == Control::Bot) {
            e->addComponent<GulperCpt>();
            e->addComponent<GulperAIControllerCpt>();
        } else if (control == Control::Ghost) {
            e->addComponent<GhostCpt>();
            e->addComponent<GhostControllerCpt>();
        } else {
            e->addComponent<GulperCpt>();
        }
        setEntityGuid(e, static_cast<ActorGUID>(id));
        return e;
    }

    TestMatchSetup match;
    RecordingGlitch services;
    GameTestWorld game;
    MatchEvents events{game};
    std::unique_ptr<TestMaze> maze;
};

TEST_F(GlitchwaveTest, WithTheDefaultsTheCircleShrinksFastTo30ThenHalfATilePerSecondAndStopsAtNothing) {
    build(20);
    ASSERT_TRUE(spawn());
    ASSERT_EQ(zoneCount(), 1u);
    // The circle is centred on the maze.
    const Kesto::Vector2 centre = glitch().getZone()->getComponent<TransformCpt>()->position;
    EXPECT_EQ(centre, Kesto::Vector2(10.0f, 10.0f));
    EXPECT_FLOAT_EQ(glitch().getRadius(), 45.0f);

    // 15 tiles at 7 tiles/s: 2142.9 ms, so the 134th frame of 16 ms is the first below 30.
    game.frames(133);
    EXPECT_NEAR(glitch().getRadius(), 45.0f - 133 * 0.112f, 1e-3f);
    EXPECT_FLOAT_EQ(zone().m_speed, 7.0f);
    game.frame();
    EXPECT_NEAR(glitch().getRadius(), 29.992f, 1e-3f);
    EXPECT_FLOAT_EQ(zone().m_speed, 0.5f);
    game.frames(125); // 2 s more
    EXPECT_NEAR(glitch().getRadius(), 28.992f, 1e-3f);
    EXPECT_EQ(glitch().getClock(), 134 * 16 + 125 * 16);

    // 60 s more closes the circle; it stays closed instead of squaring back into a safe disc.
    for (int i = 0; i < 70; ++i) game.frame(1000);
    EXPECT_EQ(glitch().getRadius(), 0.0f);
    EXPECT_FALSE(glitch().isInsideGlitch(centre)) << "exactly at the centre, 0 > 0 is false";
    EXPECT_TRUE(glitch().isInsideGlitch({10.0f, 10.01f}));
    EXPECT_TRUE(glitch().isInsideGlitch({13.0f, 10.0f}));
    EXPECT_TRUE(glitch().isGlitchActive());
}

TEST_F(GlitchwaveTest, OutsideIsStrictlyBeyondTheRadiusLessTheMargin) {
    build(20);
    ASSERT_TRUE(spawn());
    zone().m_radius = 5.0f;
    const struct {
        Kesto::Vector2 p;
        float margin;
        bool outside;
    } rows[] = {
        {{15.0f, 10.0f}, 0.0f, false}, // on the circle: safe
        {{15.01f, 10.0f}, 0.0f, true},
        {{14.0f, 10.0f}, 1.0f, false}, // on the shrunk circle
        {{14.5f, 10.0f}, 1.0f, true},
        {{15.9f, 10.0f}, -1.0f, false}, // a widened circle (the wormholes' margin)
        {{16.1f, 10.0f}, -1.0f, true},
        {{10.0f, 10.0f}, 5.0f, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(glitch().isInsideGlitchWithMargin(row.p, row.margin), row.outside) << row.p.x << " margin " << row.margin;
    }
}

TEST_F(GlitchwaveTest, BeforeItsSpawnThereIsNoGlitchAndOnlyOneZoneEverAppears) {
    getBattleConfig().comeBackEnabled = true;
    build(20);
    EXPECT_FALSE(glitch().isGlitchActive());
    EXPECT_FALSE(GlitchwaveSystem::isGlitchActiveInWorld());
    EXPECT_EQ(glitch().getRadius(), 0.0f);
    EXPECT_FALSE(glitch().isInsideGlitch({0.0f, 0.0f}));
    EXPECT_TRUE(CharacterSystem::isComeBackAllowed());

    // Through the events, as every device applies them; the second event changes nothing.
    events.postEvent(SpawnGlitchEvent::make(700));
    game.frame();
    events.postEvent(SpawnGlitchEvent::make(701));
    events.postEvent(SpawnGlitchEvent::make(702));
    game.frames(2);
    EXPECT_EQ(zoneCount(), 1u);
    EXPECT_EQ(getEntityGuid(glitch().getZone()), 700u);
    EXPECT_EQ(services.counts.hurryLoops, 1);
    EXPECT_EQ(services.counts.ghostKills, 1);
    EXPECT_EQ(services.counts.hurryUpBanners, 1);
    EXPECT_EQ(services.counts.achievementResets, 1);
    EXPECT_TRUE(glitch().isGlitchActive());
    // The characters' and the game mode's questions reach the running zone.
    EXPECT_TRUE(CharacterServices::get().isGlitchActive());
    EXPECT_TRUE(GameModeServices::get().isGlitchActive());
    EXPECT_FALSE(CharacterSystem::isComeBackAllowed());
}

TEST_F(GlitchwaveTest, ASpawnBeforeTheLevelStartsIsDroppedAndAMissingTemplateBreaksNothing) {
    build(20, {}, {}, /*withTemplate=*/false);
    game.engine->setGameStarted(false);
    events.postEvent(SpawnGlitchEvent::make(700));
    game.frame();
    EXPECT_EQ(services.counts.hurryLoops, 0) << "dropped before the level started";
    game.startPlay();
    // No template: the spawn fails cleanly and the level goes on.
    EXPECT_FALSE(spawn());
    game.frames(3);
    EXPECT_EQ(zoneCount(), 0u);
    EXPECT_FALSE(glitch().isGlitchActive());
    EXPECT_EQ(glitch().getRadius(), 0.0f);
}

TEST_F(GlitchwaveTest, TheGlitchKillsTheCharactersOutsideThatThisDeviceSimulates) {
    build(21);
    // Without ghosts dying at the start, the maze's ghosts still die once outside.
    getBattleConfig().glitchKillsGhosts = false;
    Kesto::Entity* insideBot = character(12.0f, 10.5f, 11, Control::Bot);
    Kesto::Entity* outsideBot = character(18.5f, 10.5f, 12, Control::Bot);
    Kesto::Entity* outsideGhost = character(2.5f, 10.5f, 13, Control::Ghost);
    Kesto::Entity* remote = character(10.5f, 18.5f, 14, Control::Remote);
    Kesto::Entity* dead = character(10.5f, 2.5f, 15, Control::Bot);
    DeadSystem::setDead(dead, true, 1);
    ASSERT_TRUE(spawn(500));
    EXPECT_EQ(services.counts.ghostKills, 0);
    zone().m_radius = 5.0f;
    game.frame(); // the kill pass posts the deaths
    game.frame(); // and the dispatch applies them
    const std::vector<PlayerDeathEvent> deaths = events.payloads<PlayerDeathEvent>();
    ASSERT_EQ(deaths.size(), 2u);
    for (const PlayerDeathEvent& d : deaths) {
        EXPECT_EQ(d.cause, 1);
        EXPECT_EQ(d.killer, 500);
    }
    EXPECT_EQ(deaths[0].victim, 12);
    EXPECT_EQ(deaths[1].victim, 13);
    EXPECT_FALSE(DeadSystem::isDead(insideBot));
    EXPECT_TRUE(DeadSystem::isDead(outsideBot));
    EXPECT_TRUE(DeadSystem::isDead(outsideGhost));
    EXPECT_FALSE(DeadSystem::isDead(remote)) << "another device's character is left to it";
    game.frames(5);
    EXPECT_EQ(events.count<PlayerDeathEvent>(), 2u) << "a dead character is not killed again";
}

TEST_F(GlitchwaveTest, OnAClientTheMazeGhostsAreLeftToTheHost) {
    build(21);
    // The kill pass alone: the ghosts' death at the spawn happens on every device.
    getBattleConfig().glitchKillsGhosts = false;
    match.online = true;
    game.engine->getOnlineMgr().setHost(false);
    Kesto::Entity* ghost = character(2.5f, 10.5f, 13, Control::Ghost);
    Kesto::Entity* bot = character(18.5f, 10.5f, 12, Control::Bot);
    ASSERT_TRUE(spawn(500));
    zone().m_radius = 5.0f;
    game.frames(3);
    const std::vector<PlayerDeathEvent> deaths = events.payloads<PlayerDeathEvent>();
    ASSERT_FALSE(deaths.empty());
    for (const PlayerDeathEvent& d : deaths) EXPECT_EQ(d.victim, 12);
    EXPECT_FALSE(DeadSystem::isDead(ghost));
    (void)bot;
}

// The ghosts (where they may appear) and the pellets (where they may spawn) see the running zone.
TEST_F(GlitchwaveTest, TheGhostsAndThePelletsSeeTheRunningZone) {
    build(21);
    const Kesto::Vector2 corner(1.5f, 1.5f), centre(10.5f, 10.5f);
    EXPECT_FALSE(GhostServices::get().isInsideGlitch(corner));
    EXPECT_FALSE(PelletServices::get().isInsideGlitchWithMargin(corner, 0.0f));
    ASSERT_TRUE(spawn(600));
    zone().m_radius = 5.0f;
    EXPECT_TRUE(GhostServices::get().isInsideGlitch(corner));
    EXPECT_FALSE(GhostServices::get().isInsideGlitch(centre));
    EXPECT_TRUE(PelletServices::get().isInsideGlitchWithMargin(corner, 0.0f));
    EXPECT_FALSE(PelletServices::get().isInsideGlitchWithMargin(centre + Kesto::Vector2(3.0f, 0.0f), 0.0f));
    EXPECT_TRUE(PelletServices::get().isInsideGlitchWithMargin(centre + Kesto::Vector2(3.0f, 0.0f), 2.5f));
}

TEST_F(GlitchwaveTest, AtTheSpawnTheGhostSystemKillsTheGhostsThatWillNotComeBack) {
    build(21);
    ASSERT_TRUE(getBattleConfig().glitchKillsGhosts);
    // Well inside the circle: only the spawn can kill them.
    Kesto::Entity* mazeGhost = character(10.5f, 10.5f, 13, Control::Ghost);
    Kesto::Entity* comingBack = character(11.5f, 10.5f, 14, Control::Ghost);
    comingBack->getComponent<GhostCpt>()->willComeBack = true;
    ASSERT_TRUE(spawn(600));
    EXPECT_EQ(services.counts.ghostKills, 1);
    EXPECT_TRUE(DeadSystem::isDead(mazeGhost));
    EXPECT_FALSE(DeadSystem::isDead(comingBack));
}

TEST_F(GlitchwaveTest, AWormholeHalfATileOutsideStaysOpenAndOneAndAHalfOutsideCloses) {
    // Centre (10.5, 10.5); the wormholes' cells have their centres 5 and 6 tiles to the right.
    build(21, {}, {{15, 10}, {16, 10}});
    TiledWorld& grid = *game.engine->getTiledWorld();
    Kesto::Entity* near = grid.getTile(15, 10);
    Kesto::Entity* far = grid.getTile(16, 10);
    ASSERT_TRUE(near && far && near->getComponent<WormholeCpt>() && far->getComponent<WormholeCpt>());
    ASSERT_TRUE(spawn());
    zone().m_radius = 4.5f + 0.5f * 0.016f; // 4.5 once this frame has shrunk it
    zone().m_speed = 0.5f;
    game.frame();
    EXPECT_NEAR(glitch().getRadius(), 4.5f, 1e-4f);
    EXPECT_EQ(services.closedWormholes, std::vector<Kesto::Entity*>{far});
    game.frames(3);
    EXPECT_EQ(services.closedWormholes, std::vector<Kesto::Entity*>{far});
}

TEST_F(GlitchwaveTest, ADotOutsideIsRemovedByOnePickableEventThatLaterCopiesCannotRepeat) {
    build(21, {{10, 10}, {12, 10}, {18, 10}, {10, 2}});
    TiledWorld& grid = *game.engine->getTiledWorld();
    ASSERT_TRUE(grid.getTile(18, 10) && grid.getTile(18, 10)->hasTag(kTagGulpDot));
    Kesto::Entity* farDot = grid.getTile(18, 10);
    game.frames(2); // the level's first dot respawn, which refills nothing
    ASSERT_TRUE(spawn());
    zone().m_radius = 5.0f;
    game.frame();
    std::vector<PickableEvent> picks = events.payloads<PickableEvent>();
    ASSERT_EQ(picks.size(), 2u);
    const struct {
        int32_t column, row;
    } expected[] = {{10, 2}, {18, 10}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(picks[i].byNetworkId, 0);
        EXPECT_EQ(picks[i].eater, -1);
        EXPECT_EQ(picks[i].column, expected[i].column);
        EXPECT_EQ(picks[i].row, expected[i].row);
    }
    game.frame(); // applied: the dot is out of its cell and dead
    EXPECT_EQ(grid.getTile(18, 10), nullptr);
    EXPECT_EQ(grid.getTile(10, 2), nullptr);
    EXPECT_TRUE(DeadSystem::isDead(farDot));
    game.frames(3);
    EXPECT_EQ(events.count<PickableEvent>(), 2u) << "the cells are empty once the events are applied";
    EXPECT_NE(grid.getTile(10, 10), nullptr);
    EXPECT_NE(grid.getTile(12, 10), nullptr);
    // Another device's copy of the same event finds the cell empty and changes nothing.
    EXPECT_FALSE(game.world().m_pickableSystem->onPickableEvent(picks[1]));
    MatchEventServices::get().onPickableEvent(events, picks[1]);
    EXPECT_NE(grid.getTile(12, 10), nullptr);
}

TEST_F(GlitchwaveTest, HeartBeatsComeOnlyOnTheMusicBeatsWhileTheZoneLives) {
    build(20);
    game.frames(200);
    EXPECT_EQ(services.counts.heartBeats, 0) << "no zone yet";
    ASSERT_TRUE(spawn());
    // Frames of 16 ms: the beats of 1412 ms fall in frames 89, 177, 265.
    const struct {
        int frames;
        int32_t beats;
    } rows[] = {{88, 0}, {1, 1}, {87, 1}, {1, 2}, {88, 3}};
    for (const auto& row : rows) {
        game.frames(row.frames);
        EXPECT_EQ(services.counts.heartBeats, row.beats) << row.frames;
    }
    game.engine->setGameOver(true);
    const float radius = glitch().getRadius();
    for (int i = 0; i < 10; ++i) glitch().update(1000);
    EXPECT_EQ(services.counts.heartBeats, 3) << "nothing after the end of the game";
    EXPECT_EQ(glitch().getRadius(), radius);
}

} // namespace
