/*
 * Tests how the engine turns four player slots into characters: local humans, bots and remote
 * players, with their spawn points, names, costumes, rankings, devices and network components.
 * PlayerWorld loads a small level into a real engine and reports what ended up in each slot, while
 * test services stand in for match setup, player devices and mode settings. Player tables, slot
 * records and the spawn order are reached through statics and outlive a single world, so they are
 * reset for each case. Slots count from 0, but player numbers, which select controllers and
 * devices, count from 1.
 */
#include "support/CharacterLayouts.h"
#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerCharacters.h"
#include "game/world/OnlineComponents.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/online/OnlineMgr.h"
#include "game/characters/PlayerServices.h"
#include "engine/text/TextMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// A battle world with the four title-character layouts and a level of four spawn points, at
// (1.5, 1.5), (6.5, 1.5), (1.5, 6.5) and (6.5, 6.5) in level order.
class PlayerWorld {
public:
    // Layouts and spawn entities must exist before loadLevel, which turns the level's cells into
    // the engine's spawn points. A cell's entity stands at its centre, so cell (6, 1) yields (6.5,
    // 1.5). The output of loading is captured and dropped. GoogleTest allows one stdout capture at
    // a time, so a PlayerWorld must not be built while a test is already capturing.
    PlayerWorld() {
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        for (const char* name : {"GulperP1", "GulperP2", "GulperP3", "GulperP4"}) {
            makeTitleCharacterLayout(game, name)->addComponent<LocalPlayerControllerCpt>(nullptr, false);
        }
        Entity* spawn = game.makePrototype("spawn");
        spawn->addComponent<GulperCpt>(nullptr, false);
        level.addLayer(LevelLayout::kLayerLD);
        level.set(0, 1, 1, spawn);
        level.set(0, 6, 1, spawn);
        level.set(0, 1, 6, spawn);
        level.set(0, 6, 6, spawn);
        game.engine->setLevel(&level);
        testing::internal::CaptureStdout();
        game.engine->loadLevel(0, nullptr, 1.0f);
        testing::internal::GetCapturedStdout();
    }
    GameEngine& engine() { return *game.engine; }
    // The title character of a slot, or null.
    Entity* characterOf(int32_t slot) {
        // Only entities tagged active count. If a slot has had several characters created, the
        // last one visited wins, so tests that create a second one use the returned pointer
        // instead.
        Entity* found = nullptr;
        game.world().getEntityMgr().forEachEntity([&](Entity* e) {
            const GulperCpt* gulper = e->getComponent<GulperCpt>();
            if (gulper && gulper->playerIndex == slot && e->hasTag(kTagActive)) found = e;
        });
        return found;
    }
    // "-" without a character, else "bot", "remote" or "human" with its controller number.
    std::string describe(int32_t slot) {
        Entity* e = characterOf(slot);
        if (!e) return "-";
        // The checks run from the most specific controller to the least, and a character with
        // neither an AI nor an online component is taken for a human. The number after "bot" is
        // the AI controller's one-based index, so slot 2 reads "bot3".
        if (e->getComponent<GulperAIControllerCpt>()) return "bot" + std::to_string(e->getComponent<GulperAIControllerCpt>()->playerIndex);
        if (e->getComponent<OnlinePlayerCpt>()) return "remote";
        const LocalPlayerControllerCpt* local = e->getComponent<LocalPlayerControllerCpt>();
        // A human without a local controller reads "human0", which no expectation here contains,
        // so a lost controller shows up as a mismatch.
        return "human" + std::to_string(local ? local->controllerNum : 0);
    }

    GameTestWorld game;
    TestLevel level{8, 8};
};

class PlayerCharactersTest : public testing::Test {
protected:
    // The body runs after the members below are built, so the records are cleared once the world
    // has loaded and just before the test starts.
    PlayerCharactersTest() { resetPlayerRecords(); }
    PlayerSlots& slots() { return PlayerSlots::get(); }

    TestMatchSetup match;
    TestPlayerServices players;
    TestModeServices modeServices;
    // Declared last on purpose of order: the setup and service objects above are constructed
    // before the world loads its level and are destroyed after it.
    PlayerWorld world;
};

TEST_F(PlayerCharactersTest, FourSlotsLogFourCreationsWithDistinctGuidsOnTheirSpawnPoints) {
    const Vector2 points[] = {{1.5f, 1.5f}, {6.5f, 1.5f}, {1.5f, 6.5f}, {6.5f, 6.5f}};
    // The spawn order below indexes these points, so a level with fewer of them stops the test
    // here.
    ASSERT_EQ(world.engine().getSpawnPoints().size(), 4u);
    // The spawn order arrives with the next game's parameters.
    EventMgr mgr(&world.engine().getOnlineMgr());
    // Entry n is the spawn point of slot n: slot 0 goes to point 3 at (6.5, 6.5), slot 1 to point
    // 0, slot 2 to point 2 and slot 3 to point 1. No reversal or identity order would give the
    // same placement.
    const uint16_t order[4] = {3, 0, 2, 1};
    MatchEventServices::get().onNextGameParamsEvent(mgr, NextGameParamsEvent::make(order, 1, 4, 0, false, 0, 0));

    testing::internal::CaptureStdout();
    for (int32_t slot = 0; slot < 4; ++slot) world.engine().createHumanPlayer(slot, slot + 1);
    const std::string out = testing::internal::GetCapturedStdout();

    // The expected log is rebuilt from the guids found afterwards and compared as a whole, so an
    // extra line, a missing one or a different creation order fails.
    std::string expected;
    std::set<uint32_t> guids;
    for (int32_t slot = 0; slot < 4; ++slot) {
        Entity* e = world.characterOf(slot);
        ASSERT_NE(e, nullptr) << slot;
        const uint32_t guid = getEntityGuid(e);
        guids.insert(guid);
        char line[96];
        std::snprintf(line, sizeof(line), "ActorGUID - Gulper %d created, (guid = %d) \n", slot, static_cast<int32_t>(guid));
        expected += line;
        EXPECT_EQ(e->getComponent<TransformCpt>()->position, points[order[slot]]) << slot;
        // Slots are created in ascending order here, so the offsets run 0, 0.05, 0.1 and 0.15.
        EXPECT_FLOAT_EQ(e->getComponent<CharacterCpt>()->characterOffset, 0.05f * static_cast<float>(slot)) << "offsets in creation order";
        // Created before the match started: a tenth of the invincibility.
        EXPECT_FLOAT_EQ(e->getComponent<GulperCpt>()->invincibility, getBattleConfig().invicibilityTime * 0.1f);
        EXPECT_EQ(slots()[slot].kind, PlayerSlot::kLocalHuman);
        EXPECT_EQ(slots()[slot].name, std::string("text:") + kPlayerColorKeys[static_cast<size_t>(slot)]);
        EXPECT_NE(e->getComponent<CharacterSenderCpt>(), nullptr);
    }
    EXPECT_EQ(out, expected);
    EXPECT_EQ(guids.size(), 4u);
    // Once the match runs, the whole invincibility.
    world.engine().setGameStarted(true);
    testing::internal::CaptureStdout();
    // Slot 1 now has two active characters, so the check uses the returned one.
    Entity* late = world.engine().createPlayerCharacter(1, false, false);
    testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(late->getComponent<GulperCpt>()->invincibility, getBattleConfig().invicibilityTime);
}

TEST_F(PlayerCharactersTest, ABotTakesItsControllerAndItsSlotRecordFromTheTables) {
    SkinCostume costume;
    costume.elements[0].name = "Robe";
    costume.elements[2].name = "Crown";
    GameEngine::setPlayerName(2, "Rex");
    GameEngine::setPlayerRanking(2, LeagueRanking(LeagueRanking::GOLD, 2));
    GameEngine::setPlayerCostume(2, costume);
    // The slot record starts with a different hat from the table's. Finding "Crown" in it later
    // shows that creating the bot overwrote the record.
    slots()[2].costume.elements[2].name = "Cap";
    // The value mirrors match.kind, which is set to 3 at the end of the first pass. The second
    // pass creates another bot for the same slot, hence the back() lookups for the newest entry.
    for (const int32_t kind : {0, 3}) {
        testing::internal::CaptureStdout();
        Entity* bot = world.engine().createBotPlayer(2);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(bot, nullptr);
        ASSERT_NE(bot->getComponent<GulperAIControllerCpt>(), nullptr);
        // Slot 2 is player number 3, the same number under which its device is looked up below.
        EXPECT_EQ(bot->getComponent<GulperAIControllerCpt>()->playerIndex, 3);
        EXPECT_EQ(bot->getComponent<LocalPlayerControllerCpt>(), nullptr);
        const PlayerSlot& s = slots()[2];
        EXPECT_EQ(s.kind, PlayerSlot::kBot);
        EXPECT_EQ(s.name, "Rex");
        EXPECT_EQ(s.ranking, LeagueRanking(LeagueRanking::GOLD, 2));
        EXPECT_EQ(s.costume.elements[0].name, "Robe");
        EXPECT_EQ(s.costume.elements[2].name, "Crown");
        EXPECT_EQ(s.connectionState, PlayerSlot::kConnected);
        EXPECT_EQ(players.getPlayerDevice(3), PlayerServices::kBotDevice);
        EXPECT_EQ(players.attached.back(), bot);
        EXPECT_EQ(players.refreshed.back(), bot);
        EXPECT_NE(bot->getComponent<CharacterSenderCpt>(), nullptr) << "offline, this device drives its bots";
        // Outside the battle arena a bot wears no hat; in the arena it wears its slot's.
        if (kind == 0) EXPECT_TRUE(players.hats.empty());
        else EXPECT_EQ(players.hats, (std::vector<std::pair<Entity*, std::string>>{{bot, "Crown"}}));
        match.kind = 3;
    }
}

TEST_F(PlayerCharactersTest, TheLocalPlayerIsTheFirstLocalHumanAmongTheCountedSlots) {
    // Kind 0 is the local human. In the first row slot 1 is the first of that kind. The second has
    // none and falls back to 0. In the third the humans sit in slots 2 and 3, beyond the two
    // counted slots, so the answer is again 0.
    const struct {
        int32_t kinds[4];
        int32_t counted;
        int32_t expected;
    } rows[] = {
        {{2, 0, 0, 2}, 4, 1},
        {{2, 2, 2, 2}, 4, 0},
        {{2, 2, 0, 0}, 2, 0},
        {{0, 2, 2, 2}, 1, 0},
    };
    for (const auto& row : rows) {
        for (int32_t k = 0; k < 4; ++k) {
            slots()[k].kind = row.kinds[k];
            slots()[k].connectionState = k < row.counted ? PlayerSlot::kConnected : PlayerSlot::kAbsent;
        }
        EXPECT_EQ(world.engine().getLocalPlayerIndex(), row.expected) << row.kinds[0] << row.kinds[1] << row.kinds[2] << row.kinds[3];
    }
    // Online, the index comes from the online manager and not from the slot kinds: the last row
    // left the local human in slot 0, yet 3 is expected.
    match.online = true;
    world.engine().getOnlineMgr().setLocalPlayerIndex(3);
    EXPECT_EQ(world.engine().getLocalPlayerIndex(), 3);
}

// Replaces the random draw with a costume derived from the player's name, so the test can tell
// that each slot drew with its own name. It is never handed to the engine: constructing it is what
// makes it the current services object.
class SkinDrawingServices : public TestPlayerServices {
public:
    SkinCostume pickRandomSkin(const std::string& name, uint32_t*) override {
        SkinCostume costume;
        for (SkinElement& element : costume.elements) element.name = name + "'s";
        return costume;
    }
};

TEST_F(PlayerCharactersTest, InitialisedNamesTakeDefaultRankingsAndCostumesOrDrawnOnes) {
    SkinDrawingServices drawing;
    world.engine().initPlayersNamesAndSkins();
    for (int32_t slot = 0; slot < 4; ++slot) {
        const std::string name = std::string("text:") + kPlayerColorKeys[static_cast<size_t>(slot)];
        EXPECT_EQ(GameEngine::getPlayerName(slot), name);
        EXPECT_EQ(GameEngine::getPlayerRanking(slot), drawing.getBotRanking(name));
        // A drawn ranking must differ from the default one, otherwise the reset to defaults
        // checked further down would prove nothing.
        EXPECT_TRUE(GameEngine::getPlayerRanking(slot).isAbove(LeagueRanking()));
        EXPECT_EQ(GameEngine::getPlayerCostume(slot).elements[1].name, name + "'s");
    }
    // Runs on top of the drawn values, so the defaults below show that this call replaces rankings
    // and costumes as well as names.
    world.engine().initPlayersNames();
    for (int32_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(GameEngine::getPlayerName(slot), std::string("text:") + kPlayerColorKeys[static_cast<size_t>(slot)]);
        EXPECT_EQ(GameEngine::getPlayerRanking(slot), LeagueRanking());
        for (const SkinElement& element : GameEngine::getPlayerCostume(slot).elements) EXPECT_EQ(element.name, "Default");
    }
    // The costume setter copies the names only; a bot taking over a slot fills its record.
    SkinCostume other;
    // The comma keeps both assignments inside the loop, so every element gets the foreign part
    // type too.
    for (SkinElement& element : other.elements) element.name = "X", element.partType = 9;
    GameEngine::setPlayerCostume(1, other);
    EXPECT_EQ(GameEngine::getPlayerCostume(1).elements[2].name, "X");
    // The part type keeps the value 2 that belongs to this element's position; the 9 from the
    // source costume is not taken over.
    EXPECT_EQ(GameEngine::getPlayerCostume(1).elements[2].partType, 2);
    GameEngine::fillPlayerSlot(1);
    EXPECT_EQ(slots()[1].kind, PlayerSlot::kBot);
    EXPECT_EQ(slots()[1].costume.elements[0].name, "X");
    EXPECT_EQ(slots()[1].connectionState, PlayerSlot::kConnected);
}

// A plain test and not the fixture, because each row needs its own records, services and world,
// built after the row's mode and devices are set.
TEST(PlayerCreation, CreatePlayersByDevicesOfflineAndBySeatsOnline) {
    struct Row {
        const char* what;
        int32_t mode;
        bool online;
        // Used offline and ordered by player number: 0 leaves the slot empty, 1 makes a bot and 7
        // a human. The first row's {0, 1, 7, 0} thus gives nothing, "bot2", "human3" and nothing.
        int32_t devices[4];
        // The local and remote seats matter online only, where they replace the devices.
        int16_t local;
        std::vector<int16_t> remote;
        bool completeWithBots;
        bool host;
        const char* expected[4];
        // The connection state of each slot after creation, where 9 means untouched.
        int32_t states[4];
        bool ghostSends;
    };
    // In the third row the local player takes seat 1 and peers take 0 and 3, so the one free seat,
    // 2, becomes "bot3". Without completion by bots that seat stays empty and its state stays 9.
    // Remote seats keep 9 as well, since creation leaves their state alone. Both tutorial rows
    // create no players, whatever the devices or seats say.
    const Row rows[] = {
        {"offline battle", 0, false, {0, 1, 7, 0}, 0, {}, false, false, {"-", "bot2", "human3", "-"}, {0, 1, 1, 0}, false},
        {"offline tutorial", 1, false, {7, 1, 7, 1}, 0, {}, false, false, {"-", "-", "-", "-"}, {9, 9, 9, 9}, false},
        {"online with bots", 0, true, {}, 1, {0, 3}, true, true, {"remote", "human2", "bot3", "remote"}, {9, 1, 1, 9}, true},
        {"online without bots", 0, true, {}, 1, {0, 3}, false, false, {"remote", "human2", "-", "remote"}, {9, 1, 9, 9}, false},
        {"online tutorial", 1, true, {}, 0, {1}, true, true, {"-", "-", "-", "-"}, {9, 9, 9, 9}, true},
    };
    for (const Row& row : rows) {
        resetPlayerRecords();
        TestMatchSetup match;
        TestPlayerServices players;
        TestModeServices modeServices;
        match.mode = row.mode;
        match.online = row.online;
        modeServices.setup.completeWithBots = row.completeWithBots;
        for (int32_t n = 1; n <= 4; ++n) players.devices[static_cast<size_t>(n - 1)] = row.devices[n - 1];
        PlayerWorld world;
        // 9: a state the creation must leave alone.
        for (int32_t k = 0; k < 4; ++k) PlayerSlots::get()[k].connectionState = 9;
        OnlineMgr& online = world.engine().getOnlineMgr();
        online.setLocalPlayerIndex(row.local);
        online.setHost(row.host);
        for (int16_t slot : row.remote) online.addOrUpdatePlayer(PlayerConnection::make(static_cast<uint16_t>(slot), "peer", 0));
        world.game.makeLayout("Ghost")->addComponent<GhostControllerCpt>(nullptr, false);
        // The ghost must be in the world before createPlayers runs, since that call gives existing
        // ghosts their sender or receiver.
        Entity* ghost = world.game.spawnActive("Ghost", 3, 3);

        testing::internal::CaptureStdout();
        world.engine().createPlayers();
        testing::internal::GetCapturedStdout();

        for (int32_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(world.describe(slot), row.expected[slot]) << row.what << " slot " << slot;
            EXPECT_EQ(PlayerSlots::get()[slot].connectionState, row.states[slot]) << row.what << " slot " << slot;
            if (std::string(row.expected[slot]) == "remote") {
                Entity* e = world.characterOf(slot);
                // A remote player's character is registered under its slot number as guid, so it
                // can be found without knowing a generated one.
                EXPECT_EQ(world.engine().findActorByGuid(static_cast<uint16_t>(slot)), e) << row.what;
                EXPECT_EQ(PlayerSlots::get()[slot].name, "peer");
                EXPECT_EQ(e->getComponent<OnlinePlayerCpt>()->onlineIndex, slot);
            }
        }
        // Online, the ghosts are sent by the host and received elsewhere.
        EXPECT_EQ(ghost->getComponent<CharacterSenderCpt>() != nullptr, row.online && row.host) << row.what;
        EXPECT_EQ(ghost->getComponent<CharacterReceiverCpt>() != nullptr, row.online && !row.host) << row.what;
        if (row.online && row.mode == 0) {
            EXPECT_EQ(PlayerSlots::get()[row.local].name, "me") << "the account's name online";
        }
    }
}

TEST_F(PlayerCharactersTest, PlayerCountsFollowTheMapperOfflineAndThePeersOnline) {
    // Player 1 has a real device and player 2 is a bot, so offline there are two players but one
    // human.
    players.devices = {5, 1, 0, 0};
    EXPECT_EQ(world.engine().getPlayerCount(), 2);
    EXPECT_EQ(world.engine().getHumanPlayerCount(), 1);
    EXPECT_TRUE(world.engine().isHostOrOffline());
    match.online = true;
    world.engine().getOnlineMgr().addOrUpdatePlayer(PlayerConnection::make(2, "p", 0));
    // One peer plus the local player. The devices still say one human, so the 2 on the next line
    // shows that the peers are counted instead.
    EXPECT_EQ(world.engine().getPlayerCount(), 2);
    EXPECT_EQ(world.engine().getHumanPlayerCount(), 2);
    modeServices.setup.completeWithBots = true;
    // With completion by bots the human count rises to all four seats, although two people are
    // connected; in mode 1 it returns to the real two.
    EXPECT_EQ(world.engine().getHumanPlayerCount(), 4);
    match.mode = 1;
    EXPECT_EQ(world.engine().getHumanPlayerCount(), 2);
    EXPECT_FALSE(world.engine().isHostOrOffline());
    world.engine().getOnlineMgr().setHost(true);
    EXPECT_TRUE(world.engine().isHostOrOffline());
}

TEST_F(PlayerCharactersTest, AHumanWithoutADeviceIsGivenOne) {
    // Player 2 starts on the bot device, which does not serve a human, so creating the human must
    // replace it with a real one.
    players.devices = {0, 1, 0, 0};
    testing::internal::CaptureStdout();
    world.engine().createHumanPlayer(1, 2);
    world.engine().createHumanPlayer(0, 0); // no player number: the definition's controller (1) stays
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(world.describe(1), "human2");
    EXPECT_EQ(players.getPlayerDevice(2), PlayerServices::kFirstRealDevice + 1);
    EXPECT_EQ(world.describe(0), "human1");
    // Player number 0 assigns no device, so player 1's entry stays empty although the character
    // reads "human1".
    EXPECT_EQ(players.getPlayerDevice(1), 0);
}

// Spawn-point indices from the match-start parameters that the level does not have, a character
// template without a position, a slot outside the four and a layout that is not loaded.
TEST_F(PlayerCharactersTest, BadSpawnIndicesAndTemplatesAreReportedWithoutHarm) {
    // Slot 0 gets an index past the end, slot 2 the valid point 3 at (6.5, 6.5) and slot 3 the
    // valid point 0. Slot 1 fails earlier on its missing layout, so its -1 is never reported; the
    // second order at the end covers the negative case.
    const int16_t order[4] = {7, -1, 3, 0};
    GameEngine::setSpawnOrder(order);
    // The transform is removed from the layout's prototype, so characters made from it later lack
    // one. GulperP4 serves slot 3 and GulperP2 slot 1.
    world.game.layouts->findLoaded(HashedName("GulperP4").value)->m_prototype->removeComponent<TransformCpt>(false);
    world.game.layouts->unload(HashedName("GulperP2").value);
    const struct {
        int32_t slot;
        const char* message;
        bool created;
        bool placed;
    } rows[] = {
        {0, "spawn point 7 of slot 0 is not one of the level's 4 spawn points; ignored", true, false},
        {1, "the character of slot 1 could not be made from its layout", false, false},
        {2, "", true, true},
        {3, "the character of slot 3 has no TransformCpt; it keeps no position", true, false},
        {4, "player character: slot 4 is not a player slot; ignored", false, false},
        {-1, "player character: slot -1 is not a player slot; ignored", false, false},
    };
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        Entity* e = world.engine().createPlayerCharacter(row.slot, false, false);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(e != nullptr, row.created) << row.slot;
        EXPECT_NE(out.find(row.message), std::string::npos) << row.slot << ": " << out;
        if (!e) continue;
        // Slot 3's character has no transform to compare. For slot 0 the check is that the
        // rejected index did not move it to slot 2's point.
        if (TransformCpt* transform = e->getComponent<TransformCpt>()) {
            EXPECT_EQ(transform->position == Vector2(6.5f, 6.5f), row.placed) << row.slot;
        }
    }
    // A negative index from the wire.
    const int16_t negative[4] = {-1, 0, 0, 0};
    GameEngine::setSpawnOrder(negative);
    testing::internal::CaptureStdout();
    EXPECT_NE(world.engine().createPlayerCharacter(0, false, false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("spawn point -1 of slot 0"), std::string::npos);
}

// A text manager with a few English colour texts; other keys read as themselves, as the game's does.
class ColourTexts : public TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        static const std::map<std::string, std::string> texts = {{"STR_GULPERPLAYER_YELLOW", "Yellow"},
                                                                 {"STR_GULPERPLAYER_BLUE", "Blue"}};
        const auto found = texts.find(key);
        // strncpy adds no terminator when the text fills the buffer, so the last byte is set
        // separately. Length includes that byte and must be at least 1, because length - 1 would
        // wrap around at 0.
        std::strncpy(buffer, found != texts.end() ? found->second.c_str() : key, length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// The names the default services give the player slots are the text manager's texts of their
// keys; without a text manager, the keys themselves.
TEST(PlayerServicesTexts, TheDefaultsAskTheTextManager) {
    PlayerServices defaults;
    // The first lookup needs a process without a text manager, so one left alive by an earlier
    // test stops this one here.
    ASSERT_EQ(TextMgr::getSingleton(), nullptr);
    EXPECT_EQ(defaults.getText("STR_GULPERPLAYER_YELLOW"), "STR_GULPERPLAYER_YELLOW");
    // Constructed after the services object, which still finds it: the text manager is looked up
    // at each request and not remembered from construction.
    ColourTexts texts;
    const struct {
        const char* key;
        const char* shown;
    } rows[] = {{"STR_GULPERPLAYER_YELLOW", "Yellow"}, {"STR_GULPERPLAYER_BLUE", "Blue"}, {"Player-1a2b", "Player-1a2b"}};
    for (const auto& row : rows) EXPECT_EQ(defaults.getText(row.key), row.shown) << row.key;
    // The step of 3 visits slots 0 and 3, the two whose colours have a text above.
    for (int32_t slot = 0; slot < 4; slot += 3)
        EXPECT_EQ(defaults.getText(defaults.getCharacterDisplayKey(slot, nullptr)), slot == 0 ? "Yellow" : "Blue");
}

} // namespace
