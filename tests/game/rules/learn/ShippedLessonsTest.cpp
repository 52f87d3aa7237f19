#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"
#include "support/ScriptedPlayer.h"

#include "engine/files/FileMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ai/GhostAIComponents.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/level/Level.h"
#include "game/level/LevelFile.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/RulesSystems.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/world/GameStatistics.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "platform/IPFileMgr.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

class LessonMatch : public TestMatchSetup {
public:
    LessonMatch() { mode = kModeLearn; }
};

// The end of the lesson as this device handles it, then the match's own handling.
class LessonEvents : public MatchEventServices {
public:
    void onEndGameEvent(EventMgr& mgr, const EndGameEvent& e) override {
        ends.push_back(e);
        MatchEventServices::onEndGameEvent(mgr, e);
    }
    void onSpawnGlitchEvent(EventMgr& mgr, const SpawnGlitchEvent& e) override {
        ++glitches;
        MatchEventServices::onSpawnGlitchEvent(mgr, e);
    }
    std::vector<EndGameEvent> ends;
    int glitches = 0;
};

// The game's own answers, with the outro and the glitch as the running game gives them.
class LessonServices : public TestModeServices {
public:
    bool isGlitchActive() override { return GameModeServices::isGlitchActive(); }
    void startOutro(int32_t slot) override { GameModeServices::startOutro(slot); }
};

// Each shipped lesson laid out by the game engine over the shipped templates and played by a
// scripted player: the player's character is steered only through the player's keys, and the goal
// comes about through the game's own movement, collisions and rules on fixed-step frames.
class ShippedLessons : public testing::Test {
protected:
    void SetUp() override {
        registerEventTypes();
        resetPlayerRecords();
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        // The shipped tuning, as the game application reads it at start-up.
        m_savedBattle = getBattleConfig();
        m_savedLearn = getLearnConfig();
        ASSERT_TRUE(loadBattleConfig());
        ASSERT_TRUE(loadLearnConfig());
        LearnMode::install(&rules);
        mgr.setServices(&events);
        GameEventHooks::install(&mgr);
        testing::internal::CaptureStdout();
        game.world().initDataManagers();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        game.engine->unloadLevel();
        GameEventHooks::install(&game.events);
        LearnMode::install(nullptr);
        getBattleConfig() = m_savedBattle;
        getLearnConfig() = m_savedLearn;
        FileMgr::setRoot(m_savedRoot.c_str());
    }
    void play(int32_t lesson) {
        PlayerSlots::get().levelIndex = lesson;
        std::string error;
        const std::string path = rules.getLevelPath(1, lesson);
        ASSERT_TRUE(LevelFile::load(level, game.world(), path, &error)) << error;
        game.engine->setLevel(&level);
        testing::internal::CaptureStdout();
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->startMatch();
        testing::internal::GetCapturedStdout();
        game.startPlay();
    }
    // The live actors of the level and its tiles that pass the test.
    std::vector<Entity*> find(const std::function<bool(Entity*)>& test) {
        std::vector<Entity*> out;
        for (Entity* e : game.engine->getActiveActors()) {
            if (!DeadSystem::isDead(e) && test(e)) out.push_back(e);
        }
        if (TiledWorld* tiles = game.engine->getTiledWorld()) {
            for (int32_t y = 0; y < tiles->getHeight(); ++y) {
                for (int32_t x = 0; x < tiles->getWidth(); ++x) {
                    Entity* tile = tiles->getTile(x, y);
                    if (tile && test(tile)) out.push_back(tile);
                }
            }
        }
        return out;
    }
    // Of the entities, the one the player's character reaches in the fewest moves (null: none).
    static Entity* nearest(const Entity& player, const std::vector<Entity*>& candidates) {
        const MazePlan plan = ScriptedPlayer::planFor(player);
        Entity* best = nullptr;
        int32_t bestDistance = INT_MAX;
        for (Entity* e : candidates) {
            const int32_t d = plan.distanceTo(ScriptedPlayer::tileOf(*e));
            if (d >= 0 && d < bestDistance) best = e, bestDistance = d;
        }
        return best;
    }
    // The player's character as the lesson rules see it: its title character or its ghost.
    static Entity* player() { return findLowestPlayerGulper(); }
    // Frames of play, the player pressing the keys choose gives for its character, until the
    // lesson ends or the lesson's time (and a second more) has been played.
    void playUntilEnd(const std::function<Direction(Entity&)>& choose, int32_t seconds) {
        const int32_t frames = (seconds + 1) * 1000 / static_cast<int32_t>(ScriptedPlayer::kFrameMs);
        for (int32_t i = 0; i < frames && events.ends.empty(); ++i) {
            Entity* p = player();
            scripted.frame(game, p, p ? choose(*p) : NONE);
            ++framesPlayed;
        }
    }
    // Toward the entity's tile; NONE without one.
    static Direction toward(const Entity& player, const Entity* target) {
        return target ? ScriptedPlayer::towards(player, ScriptedPlayer::tileOf(*target)) : NONE;
    }
    void expectWon() {
        ASSERT_FALSE(events.ends.empty()) << "no end after " << framesPlayed << " frames";
        EXPECT_EQ(events.ends[0].endKind, 0) << "lost after " << framesPlayed << " frames";
        EXPECT_GT(scripted.presses(), 0);
    }

    IPFileMgr files;
    LessonMatch match;
    LessonServices services;
    LearnRules rules;
    GameTestWorld game;
    LessonEvents events;
    EventMgr mgr{&game.engine->getOnlineMgr()};
    Level level{&game.world()};
    ScriptedPlayer scripted;
    int32_t framesPlayed = 0;
    std::string m_savedRoot;
    BattleConfig m_savedBattle;
    LearnConfig m_savedLearn;
};

TEST_F(ShippedLessons, ControlsIsWonByWalkingToTheMarkedPosition) {
    play(0);
    const auto marks = find([](Entity* e) { return e->hasTag(kTagPosToReach); });
    ASSERT_EQ(marks.size(), 1u);
    const Vector2i mark = ScriptedPlayer::tileOf(*marks.front());
    ASSERT_NE(player(), nullptr);
    EXPECT_GT(ScriptedPlayer::planFor(*player()).distanceTo(mark), 0);
    playUntilEnd([&](Entity& p) { return ScriptedPlayer::towards(p, mark); }, 20);
    expectWon();
    EXPECT_EQ(GameStatistics::get().positionsReached, 1);
}

TEST_F(ShippedLessons, GulpDotsIsWonOnTheHundredthDotEaten) {
    play(1);
    auto dots = [&] { return find([](Entity* e) { return e->hasTag(kTagGulpDot); }); };
    ASSERT_GE(dots().size(), 100u);
    playUntilEnd([&](Entity& p) { return toward(p, nearest(p, dots())); }, 40);
    expectWon();
    EXPECT_EQ(GameStatistics::get().gulpDotsEaten, 100);
}

TEST_F(ShippedLessons, EnergizerIsWonByEatingTheGhostWhileEnergized) {
    play(2);
    auto energizers = [&] { return find([](Entity* e) { return e->getGDHash() == HashedName("battle_powerup_energizer").value; }); };
    auto ghosts = [&] { return find([](Entity* e) { return e->getComponent<GhostControllerCpt>() != nullptr; }); };
    ASSERT_FALSE(energizers().empty());
    ASSERT_EQ(ghosts().size(), 1u);
    bool energized = false;
    playUntilEnd(
        [&](Entity& p) {
            const GulperCpt* g = p.getComponent<GulperCpt>();
            if (g && g->holdsPowerUp()) {
                energized = true;
                return toward(p, nearest(p, ghosts()));
            }
            return toward(p, nearest(p, energizers()));
        },
        60);
    expectWon();
    EXPECT_TRUE(energized);
    EXPECT_EQ(GameStatistics::get().ghostsEaten, 1);
}

TEST_F(ShippedLessons, EatOrEatenIsWonByCatchingATitleCharacterAsAGhost) {
    play(3);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->getComponent<GulperCpt>(), nullptr);
    auto bots = [&] { return find([](Entity* e) { return e->getComponent<GulperCpt>() && e->getComponent<GulperAIControllerCpt>(); }); };
    ASSERT_FALSE(bots().empty());
    playUntilEnd([&](Entity& p) { return toward(p, nearest(p, bots())); }, 60);
    expectWon();
    ASSERT_NE(player(), nullptr);
    EXPECT_NE(player()->getComponent<GulperCpt>(), nullptr);
}

TEST_F(ShippedLessons, GlitchwaveIsWonBySurvivingInTheSafeZone) {
    play(4);
    GlitchwaveSystem& glitch = *game.world().m_glitchwaveSystem;
    // Toward the zone's centre (before the zone, the maze's centre: where it comes), or the
    // reachable tile nearest to it.
    auto centre = [&] {
        const Entity* zone = glitch.getZone();
        const TransformCpt* t = zone ? zone->getComponent<TransformCpt>() : nullptr;
        return t ? t->position : getLevelCenter();
    };
    const int32_t savesBefore = services.counts.progressionSaves;
    playUntilEnd(
        [&](Entity& p) {
            const MazePlan plan = ScriptedPlayer::planFor(p);
            return plan.firstMove(plan.nearestReachableTo(centre()));
        },
        120);
    EXPECT_EQ(events.glitches, 1);
    expectWon();
    EXPECT_TRUE(find([](Entity* e) { return e->getComponent<GulperCpt>() && e->getComponent<GulperAIControllerCpt>(); }).empty());
    EXPECT_TRUE(services.progression().m_hasCompletedTutorial);
    EXPECT_GT(services.counts.progressionSaves, savesBefore);
}

} // namespace
