#include "game/world/TiledWorld.h"
#include "tests/support/GameTestWorld.h"
#include "tests/tools/levels/ContentChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

class LessonMode : public MatchServices {
public:
    int32_t getGameMode() override { return kModeLearn; }
};

// The shipped levels laid out by the game engine over the shipped templates and layouts.
class ShippedLevelsInGame : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((fs::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        game.world().initDataManagers();
    }
    void TearDown() override {
        game.engine->unloadLevel();
        MatchServices::install(nullptr);
        FileMgr::setRoot(m_savedRoot.c_str());
    }
    // Loads the level file and lays it out; false with the reason when the files do not load.
    void layOut(Level& level, const std::string& path) {
        std::string error;
        ASSERT_TRUE(LevelFile::load(level, game.world(), path, &error)) << error;
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
    }
    int32_t countTiles(bool dots) {
        TiledWorld* tiles = game.engine->getTiledWorld();
        int32_t n = 0;
        for (int32_t y = 0; y < tiles->getHeight(); ++y) {
            for (int32_t x = 0; x < tiles->getWidth(); ++x) {
                const Entity* tile = tiles->getTile(x, y);
                if (tile && tile->hasTag(kTagGulpDot) == dots) ++n;
            }
        }
        return n;
    }

    IPFileMgr files;
    KestoTest::GameTestWorld game;
    std::string m_savedRoot;
};

TEST_F(ShippedLevelsInGame, ABattleArenaGivesItsSpawnPointsAndTiles) {
    for (const char* path : {"Levels/GameModes/Battle_Royal/2p/S.lvl", "Levels/GameModes/Battle_Royal/3p/0.lvl",
                             "Levels/GameModes/Battle_Royal/4p/L.lvl"}) {
        SCOPED_TRACE(path);
        ContentCheck::LevelFacts facts;
        ASSERT_TRUE(ContentCheck::levelProblems(game.world(), path, facts).empty());
        Level level(&game.world());
        layOut(level, path);
        // No title character is made in a battle: its cells are the spawn points, at cell centres.
        const std::vector<Vector2>& spawns = game.engine->getSpawnPoints();
        EXPECT_EQ(static_cast<int32_t>(spawns.size()), facts.spawns);
        for (const Vector2& p : spawns) {
            EXPECT_EQ(p.x - static_cast<float>(static_cast<int32_t>(p.x)), 0.5f);
            EXPECT_EQ(p.y - static_cast<float>(static_cast<int32_t>(p.y)), 0.5f);
        }
        EXPECT_EQ(countTiles(true), facts.dots);
        int32_t walls = 0;
        for (const std::string& row : facts.walls) walls += static_cast<int32_t>(std::count(row.begin(), row.end(), '#'));
        // The wormholes are tiles of the maze too, where the movement finds them.
        int32_t wormholes = 0, gulpers = 0;
        TiledWorld* tiles = game.engine->getTiledWorld();
        for (int32_t y = 0; y < tiles->getHeight(); ++y) {
            for (int32_t x = 0; x < tiles->getWidth(); ++x) {
                const Entity* tile = tiles->getTile(x, y);
                wormholes += tile && tile->getComponent<WormholeCpt>() != nullptr;
            }
        }
        EXPECT_EQ(countTiles(false), walls + wormholes);
        for (const Entity* actor : game.engine->getActiveActors()) {
            EXPECT_EQ(actor->getComponent<WormholeCpt>(), nullptr);
            gulpers += actor->getComponent<GulperCpt>() != nullptr;
        }
        EXPECT_EQ(wormholes, facts.wormholes);
        EXPECT_EQ(gulpers, 0);
        game.engine->unloadLevel();
    }
}

TEST_F(ShippedLevelsInGame, ALessonMakesThePlayerAndTheBots) {
    LessonMode lessons;
    MatchServices::install(&lessons);
    Level level(&game.world());
    layOut(level, "Levels/GameModes/Learn/Glitchwave.lvl");
    EXPECT_TRUE(game.engine->getSpawnPoints().empty());
    int32_t players = 0, bots = 0;
    for (const Entity* actor : game.engine->getActiveActors()) {
        if (!actor->getComponent<GulperCpt>()) continue;
        players += actor->getComponent<LocalPlayerControllerCpt>() != nullptr;
        bots += actor->getComponent<GulperAIControllerCpt>() != nullptr;
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(bots, 3);
    // The level is torn down while the lesson's services still exist (the systems ask the game
    // mode when the level ends).
    game.engine->unloadLevel();
    MatchServices::install(nullptr);
}

} // namespace
