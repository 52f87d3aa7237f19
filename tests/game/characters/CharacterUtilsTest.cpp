#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/world/OnlineComponents.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/world/ActorFactory.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Match services whose answers are plain fields. The object installs itself for its own lifetime,
// so a test can change the fields between two calls and the next helper call sees the new answer.
class SetupMatch : public MatchServices {
public:
    SetupMatch() { MatchServices::install(this); }
    ~SetupMatch() override { MatchServices::install(nullptr); }
    bool isOnlineGame() override { return online; }
    int32_t getGameKind() override { return gameKind; }
    bool online = false;
    int32_t gameKind = 0;
};

class CharacterUtilsTest : public testing::Test {
protected:
    Entity* entity() { return game.world().createEntity(false); }
    // Members are built in this order and destroyed in reverse: the match services are installed
    // once the world exists and are uninstalled before it goes.
    GameTestWorld game;
    SetupMatch match;
};

TEST_F(CharacterUtilsTest, WhoSimulatesACharacter) {
    enum Controller { None,
                      Local,
                      Bot,
                      Ghost };
    // Offline, the local machine simulates the character whatever controls it. Online, a local
    // player's character is simulated with or without the host role, bots and ghosts need the host
    // role, and a character without a controller is not simulated even on the host.
    const struct {
        bool online, host;
        Controller controller;
        bool expected;
    } rows[] = {
        {false, false, None, true},
        {false, false, Local, true},
        {false, false, Bot, true},
        {false, true, Ghost, true},
        {true, false, Local, true},
        {true, true, Local, true},
        {true, true, Bot, true},
        {true, false, Bot, false},
        {true, true, Ghost, true},
        {true, false, Ghost, false},
        {true, true, None, false},
        {true, false, None, false},
    };
    for (const auto& row : rows) {
        match.online = row.online;
        game.engine->getOnlineMgr().setHost(row.host);
        // A new entity per row keeps the controller of an earlier row from counting in a later
        // one.
        Entity* e = entity();
        if (row.controller == Local) e->addComponent<LocalPlayerControllerCpt>();
        if (row.controller == Bot) e->addComponent<GulperAIControllerCpt>();
        if (row.controller == Ghost) e->addComponent<GhostControllerCpt>();
        EXPECT_EQ(isSimulatedLocally(e), row.expected) << row.online << row.host << row.controller;
    }
    EXPECT_FALSE(isSimulatedLocally(nullptr));
}

TEST_F(CharacterUtilsTest, EntityNamesOfPlayersAndBots) {
    // Indices are zero-based but names count from one, so index 2 gives "...3". The "humanskin"
    // part appears for bots in game kind 3 and is absent for bots in kinds 0 and 1.
    const struct {
        int32_t gameKind;
        bool ghost, bot, asGhost;
        uint16_t index;
        const char* expected;
    } rows[] = {
        {3, false, true, false, 2, "battlegulpbothumanskin3"},
        {0, false, true, false, 2, "battlegulpbot3"},
        {3, false, false, false, 0, "battlegulper1"},
        {0, true, false, true, 1, "battleplayer2ghost"},
        {3, true, true, true, 3, "battlebothumanskin4ghost"},
        {1, true, true, true, 3, "battlebot4ghost"},
    };
    for (const auto& row : rows) {
        match.gameKind = row.gameKind;
        Entity* e = entity();
        if (row.ghost) {
            e->addComponent<GhostCpt>()->playerIndex = row.index;
            // The controller is given index + 1, which is also the number that ends the expected
            // name: index 3 puts 4 here and 4 in "battlebot4ghost".
            if (row.bot) e->addComponent<GhostControllerCpt>()->playerIndex = row.index + 1;
        } else {
            e->addComponent<GulperCpt>()->playerIndex = row.index;
            if (row.bot) e->addComponent<GulperAIControllerCpt>()->playerIndex = row.index + 1;
        }
        EXPECT_EQ(getCharacterEntityName(e, row.asGhost), djb2Hash(row.expected)) << row.expected;
        // The hash must also turn back into its text, so building a name has to leave the string
        // where the lookup can find it.
        EXPECT_STREQ(lookupHashedName(getCharacterEntityName(e, row.asGhost)), row.expected);
    }
}

TEST_F(CharacterUtilsTest, ACharacterOfNoPlayerFallsBackToItsDefaultName) {
    GulperCptGD gd;
    gd.setGhostEntityName("GhostOfTheMaze");
    Entity* gulper = entity();
    gulper->addComponent<GulperCpt>(&gd, false); // no player: index -1
    EXPECT_EQ(getOwnerPlayerIndex(gulper), -1);
    // Without a player the name comes from the component's definition, and asking for the ghost
    // variant does not change it.
    EXPECT_EQ(getCharacterEntityName(gulper, false), djb2Hash("GhostOfTheMaze"));
    EXPECT_EQ(getCharacterEntityName(gulper, true), djb2Hash("GhostOfTheMaze"));
    Entity* ghost = entity();
    ghost->setGDHash(djb2Hash("ghostRed"));
    ghost->addComponent<GhostCpt>();
    // This ghost component was added without a definition, so the name falls back to the template
    // hash of the entity. An entity with neither source answers 0.
    EXPECT_EQ(getCharacterEntityName(ghost, true), djb2Hash("ghostRed"));
    EXPECT_EQ(getDefaultCharacterEntityName(entity()), 0u);
}

TEST_F(CharacterUtilsTest, DisplayNameKeys) {
    uint32_t seed = 77;
    for (int32_t kind : {0, 1, 2, 3}) {
        match.gameKind = kind;
        // Slots 4 and -1 lie outside the player slots and give the yellow key in all four game
        // kinds, even kind 3, where slot 0 gets a nickname.
        EXPECT_EQ(getCharacterDisplayName(4, nullptr, false, seed), "STR_GULPERPLAYER_YELLOW");
        EXPECT_EQ(getCharacterDisplayName(-1, nullptr, false, seed), "STR_GULPERPLAYER_YELLOW");
    }
    match.gameKind = 0;
    EXPECT_EQ(getCharacterDisplayName(2, nullptr, false, seed), "STR_GULPERPLAYER_PINK");
    match.gameKind = 3;
    // 77 x 48271 = 3716867 -> 3716867 mod 999 + 1 = 588.
    seed = 77;
    EXPECT_EQ(getCharacterDisplayName(0, nullptr, false, seed), "STR_UI_BATTLE_ARENA_NICKNAMES_588");
    // The caller's seed has moved on to the product itself, which is below 2147483647 and so
    // passes the modulo unchanged. The next draw continues from there.
    EXPECT_EQ(seed, 3716867u);
}

TEST_F(CharacterUtilsTest, ArenaNicknamesOfOneSetAreDistinctAndBounded) {
    match.gameKind = 3;
    const std::string prefix = "STR_UI_BATTLE_ARENA_NICKNAMES_";
    for (uint32_t start : {1u, 12345u, 0u, 2147483646u}) {
        uint32_t seed = start;
        // One set is shared by the four slots of a seed. It is what keeps their numbers apart, and
        // each draw adds its number to it.
        std::set<uint32_t> used;
        std::set<std::string> names;
        for (int32_t slot = 0; slot < 4; ++slot) {
            const std::string key = getCharacterDisplayName(slot, &used, true, seed);
            ASSERT_EQ(key.rfind(prefix, 0), 0u) << key;
            const std::string digits = key.substr(prefix.size());
            // Three digits are required even for numbers below 100, so the key has to be padded
            // with zeros.
            EXPECT_EQ(digits.size(), 3u) << key;
            const int n = std::stoi(digits);
            EXPECT_GE(n, 1) << key;
            EXPECT_LE(n, 999) << key;
            names.insert(key);
        }
        EXPECT_EQ(names.size(), 4u) << start;
        EXPECT_EQ(used.size(), 4u) << start;
    }
}

TEST_F(CharacterUtilsTest, TheGeneratorNeverStallsAtZeroAndFullSetsEnd) {
    uint32_t seed = 0;
    EXPECT_NE(stepRandomSeed(seed), 0u);
    // 1622613393 x 48271 wraps to 2147483647, which the modulo turns into 0: the step restarts
    // instead of reaching the fixed point.
    seed = 1622613393u;
    // Proves the premise in plain 32-bit arithmetic first, so that a failure below points at the
    // step function.
    EXPECT_EQ((seed * 48271u) % 2147483647u, 0u);
    EXPECT_NE(stepRandomSeed(seed), 0u);
    EXPECT_NE(stepRandomSeed(seed), 0u);

    match.gameKind = 3;
    std::set<uint32_t> used;
    for (uint32_t n = 1; n <= 999; ++n) {
        // Leaves 500 as the one free number. The call must find it whatever the seed draws first,
        // and must then record it, which brings the set to 999.
        if (n != 500) used.insert(n);
    }
    seed = 5;
    EXPECT_EQ(getCharacterDisplayName(1, &used, true, seed), "STR_UI_BATTLE_ARENA_NICKNAMES_500");
    EXPECT_EQ(used.size(), 999u);
    // Full: the call ends with a number in range, logged as used twice.
    setLogConsole(stdout);
    // Log output reaches the console only between the two setLogConsole calls, so the capture
    // holds what this single draw reported.
    testing::internal::CaptureStdout();
    const std::string key = getCharacterDisplayName(1, &used, true, seed);
    const std::string out = testing::internal::GetCapturedStdout();
    setLogConsole(nullptr);
    // The number always fills the last three characters of the key, so they can be cut off without
    // knowing the prefix.
    const int n = std::stoi(key.substr(key.size() - 3));
    EXPECT_TRUE(n >= 1 && n <= 999) << key;
    EXPECT_NE(out.find("nickname"), std::string::npos) << out;
}

// The save game's running league ends at the date.
void setLeagueEnd(const Date& end) {
    // Only the end date is set. It is the part of the league that the ranking tests vary.
    League league;
    league.m_endDate = end;
    SaveGame::get().getLeagueMgr().setCurrentLeague(league);
}

TEST_F(CharacterUtilsTest, LeagueRankingIsStableForANameInAPeriod) {
    setLeagueEnd(Date(2026, 12, 31));
    std::set<LeagueRanking> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "bot" + std::to_string(i);
        const LeagueRanking r = pickLeagueRankingForName(name);
        // Asking twice must give the same rank, so the draw may depend on the name and the period
        // but not on a seed that advances between calls.
        EXPECT_EQ(pickLeagueRankingForName(name), r) << name;
        EXPECT_TRUE(r.isValid()) << name;
        EXPECT_TRUE(r.isAtLeast(LeagueRanking(LeagueRanking::BRONZE, 1))) << name;
        EXPECT_TRUE(r.isAtMost(LeagueRanking(LeagueRanking::GOLD, 1))) << name;
        seen.insert(r);
    }
    // 200 names are enough for seven different ranks to turn up between BRONZE 1 and GOLD 1.
    EXPECT_EQ(seen.size(), 7u);
    // Another period reshuffles some names.
    int changed = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string name = "bot" + std::to_string(i);
        setLeagueEnd(Date(2026, 12, 31));
        const LeagueRanking before = pickLeagueRankingForName(name);
        setLeagueEnd(Date(2027, 1, 31));
        // A name may land on the same rank in both periods, so the test asks for at least one
        // change among the 50 names, not for a change in each.
        changed += pickLeagueRankingForName(name) != before;
    }
    EXPECT_GT(changed, 0);
    // The save game is global, so the league end is put back to an empty date for whatever runs
    // next.
    setLeagueEnd(Date());
}

TEST_F(CharacterUtilsTest, BoxTests) {
    const AARectangle box(1, 2, 3, 5);
    // A flip mirrors x before the rotation. For the last row, x 1..3 becomes -3..-1, then the
    // quarter turn maps (x, y) to (-y, x), giving x -5..-2 and y -3..-1; turning first would give
    // a different box. An angle that is no quarter turn, such as 45, gives a zero box.
    const struct {
        bool flip;
        int32_t degrees;
        AARectangle expected;
    } rows[] = {
        {false, 0, {1, 2, 3, 5}},
        {false, 90, {-5, 1, -2, 3}},
        {false, 180, {-3, -5, -1, -2}},
        {false, 270, {2, -3, 5, -1}},
        {true, 0, {-3, 2, -1, 5}},
        {false, 45, {0, 0, 0, 0}},
        {true, 90, {-5, -3, -2, -1}},
    };
    for (const auto& row : rows) {
        const AARectangle got = getOrientedBox(box, row.flip, row.degrees);
        EXPECT_TRUE(got.minX == row.expected.minX && got.minY == row.expected.minY && got.maxX == row.expected.maxX &&
                    got.maxY == row.expected.maxY)
            << row.flip << " " << row.degrees;
    }

    Entity* e = entity();
    e->addComponent<TransformCpt>()->setPosition({10, 10});
    e->addComponent<BoundingBoxCpt>()->box = AARectangle(-0.5f, -0.5f, 0.5f, 0.5f);
    // The entity's box spans 9.5 to 10.5 in x, so the two boxes share just the edge at 10.5. The
    // last argument decides whether such a touch counts as being inside.
    const AARectangle touching(10.5f, 9.0f, 12.0f, 11.0f);
    EXPECT_TRUE(isEntityInRect(e, touching, true));
    EXPECT_FALSE(isEntityInRect(e, touching, false));
    Entity* wall = entity();
    wall->addComponent<CollisionCpt>()->sideTypes = {1, 1, 1, 1};
    EXPECT_TRUE(isWallEntity(wall));
    // One side of another type is enough to stop the entity from being a wall.
    wall->getComponent<CollisionCpt>()->sideTypes[2] = 3;
    EXPECT_FALSE(isWallEntity(wall));
}

TEST_F(CharacterUtilsTest, GuidsAndControllers) {
    Entity* e = entity();
    EXPECT_EQ(getEntityGuid(e), kInvalidActorGuid);
    setEntityGuid(e, 0);
    // 0 is a usable id and must not be mistaken for the invalid one.
    EXPECT_EQ(getEntityGuid(e), 0u);
    EXPECT_EQ(getCharacterPlayerIndex(e), -1);
    EXPECT_FALSE(isBotCharacter(e));
    e->addComponent<GhostControllerCpt>();
    EXPECT_FALSE(isBotCharacter(e)); // index -1: a plain ghost
    e->getComponent<GhostControllerCpt>()->playerIndex = 2;
    EXPECT_TRUE(isBotCharacter(e));
    EXPECT_EQ(getCharacterPlayerIndex(e), 2);
    e->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
    // With both controllers present the local player's number, 1, wins over the ghost controller's
    // index, 2.
    EXPECT_EQ(getCharacterPlayerIndex(e), 1);
    EXPECT_TRUE(isLocalPlayerCharacter(e));
    EXPECT_FALSE(isLocalPlayerCharacter(nullptr));
    EXPECT_FALSE(isBotCharacter(nullptr));
    EXPECT_EQ(getOnlinePlayerIndex(e), 0xFFFF);
    e->addComponent<OnlinePlayerCpt>()->onlineIndex = 3;
    EXPECT_EQ(getOnlinePlayerIndex(e), 3);
}

} // namespace
