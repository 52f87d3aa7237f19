#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"

#include "engine/files/FileMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/level/Level.h"
#include "game/level/LevelFile.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/RulesSystems.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleSystems.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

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
    void onSpawnGlitchEvent(EventMgr&, const SpawnGlitchEvent&) override { glitch = true; }
    std::vector<EndGameEvent> ends;
    bool glitch = false;
};

class LessonServices : public TestModeServices {
public:
    void startOutro(int32_t slot) override { GameModeServices::startOutro(slot); }
};

// Each shipped lesson laid out by the game engine over the shipped templates, played by a script
// that reaches its goal through the game's own rules and events.
class ShippedLessons : public testing::Test {
protected:
    void SetUp() override {
        registerEventTypes();
        resetPlayerRecords();
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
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
    // The actors of the level (and its tiles) that pass the test.
    std::vector<Entity*> find(const std::function<bool(Entity*)>& test) {
        std::vector<Entity*> out;
        for (Entity* e : game.engine->getActiveActors()) {
            if (test(e)) out.push_back(e);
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
    Entity* player() {
        const auto players = find([](Entity* e) { return e->getComponent<LocalPlayerControllerCpt>() != nullptr; });
        return players.empty() ? nullptr : players.front();
    }
    // Frames until the lesson ends (at most 20 s of play).
    void runToTheEnd() {
        for (int i = 0; i < 1250 && events.ends.empty(); ++i) game.frame(16);
    }
    CharacterSystem& characters() { return *game.world().m_characterSystem; }

    IPFileMgr files;
    LessonMatch match;
    LessonServices services;
    LearnRules rules;
    GameTestWorld game;
    LessonEvents events;
    EventMgr mgr{&game.engine->getOnlineMgr()};
    Level level{&game.world()};
    std::string m_savedRoot;
};

TEST_F(ShippedLessons, ControlsIsWonByReachingTheMarkedPosition) {
    play(0);
    const auto marks = find([](Entity* e) { return e->hasTag(kTagPosToReach); });
    ASSERT_FALSE(marks.empty());
    Entity* mark = marks.front();
    const TransformCpt* t = mark->getComponent<TransformCpt>();
    if (mark->hasTag(kTagTile) && t) {
        mgr.postEvent(PickableEvent::make(false, 0, -1, static_cast<int32_t>(t->position.x), static_cast<int32_t>(t->position.y)));
    } else {
        mgr.postEvent(PickableEvent::make(true, 0, static_cast<int32_t>(getEntityGuid(mark)), 0, 0));
    }
    runToTheEnd();
    ASSERT_FALSE(events.ends.empty());
    EXPECT_EQ(events.ends[0].endKind, 0);
}

TEST_F(ShippedLessons, GulpDotsIsWonOnTheHundredthDot) {
    play(1);
    ASSERT_NE(player(), nullptr);
    CharacterCpt* c = player()->getComponent<CharacterCpt>();
    for (int i = 0; i < 100; ++i) characters().addCarriedDot(*c);
    runToTheEnd();
    ASSERT_FALSE(events.ends.empty());
    EXPECT_EQ(events.ends[0].endKind, 0);
}

TEST_F(ShippedLessons, EnergizerIsWonByEatingAGhost) {
    play(2);
    const auto ghosts = find([](Entity* e) { return e->getComponent<GhostControllerCpt>() != nullptr; });
    ASSERT_FALSE(ghosts.empty());
    characters().killCharacter(ghosts.front(), getEntityGuid(player()), DeathCause::EatenByEnergizer);
    runToTheEnd();
    ASSERT_FALSE(events.ends.empty());
    EXPECT_EQ(events.ends[0].endKind, 0);
}

TEST_F(ShippedLessons, EatOrEatenIsWonByComingBackAsATitleCharacter) {
    play(3);
    Entity* ghost = player();
    ASSERT_NE(ghost, nullptr);
    // The player starts as a ghost among the bots: the lesson goes on.
    EXPECT_EQ(ghost->getComponent<GulperCpt>(), nullptr);
    game.frames(30);
    EXPECT_TRUE(events.ends.empty());
    // The come-back: the ghost makes way for the player's title character at its place.
    const Vector2 at = ghost->getComponent<TransformCpt>()->position;
    game.engine->destroyActor(ghost);
    Entity* back = game.factory().createActorAt(HashedName("learngulper1").value, at);
    ASSERT_NE(back, nullptr);
    game.engine->activateActor(back, true);
    back->getComponent<GulperCpt>()->playerIndex = 0;
    ASSERT_NE(back->getComponent<LocalPlayerControllerCpt>(), nullptr);
    runToTheEnd();
    ASSERT_FALSE(events.ends.empty());
    EXPECT_EQ(events.ends[0].endKind, 0);
}

TEST_F(ShippedLessons, GlitchwaveIsWonByTheLastOneStanding) {
    play(4);
    for (int i = 0; i < 100 && !events.glitch; ++i) game.frame(16);
    ASSERT_TRUE(events.glitch);
    for (Entity* bot : find([](Entity* e) { return e->getComponent<GulperAIControllerCpt>() && e->getComponent<GulperCpt>(); })) {
        characters().killCharacter(bot, -1, DeathCause::Glitch);
    }
    runToTheEnd();
    ASSERT_FALSE(events.ends.empty());
    EXPECT_EQ(events.ends[0].endKind, 0);
    EXPECT_TRUE(services.progression().m_hasCompletedTutorial);
}

} // namespace
