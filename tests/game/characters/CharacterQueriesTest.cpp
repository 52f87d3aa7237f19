/*
 * Checks queries about players, bounds and scare radius, the choice of character animation, the
 * removal of marker children, and random costumes. Many answers depend on services installed for
 * the whole process, so the fixture installs its own and the tests switch their fields between
 * questions. The characters stand in a small open maze, and some queries are asked after a frame
 * has run over them. The costume test installs a league service as well and takes it out again at
 * its end.
 */
#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/world/OnlineComponents.h"
#include "game/playerdata/League.h"
#include "game/playerdata/SkinMgr.h"
#include "engine/core/threads/Thread.h"
#include "engine/time/TimeMgr.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

const std::vector<std::string> kOpen = {"##########", "#........#", "#........#", "#........#", "#........#", "##########"};

class SetupMatch : public MatchServices {
public:
    // The installed pointer is global, so the destructor has to take it back before this object is
    // gone; ToggleServices does the same. Tests change the fields directly, and the next query
    // sees the new answer.
    SetupMatch() { MatchServices::install(this); }
    ~SetupMatch() override { MatchServices::install(nullptr); }
    bool isOnlineGame() override { return online; }
    int32_t getGameKind() override { return kind; }
    bool online = false;
    int32_t kind = 0;
};

class ToggleServices : public CharacterServices {
public:
    ToggleServices() { CharacterServices::install(this); }
    ~ToggleServices() override { CharacterServices::install(nullptr); }
    bool botSkinsToggle() override { return toggle; }
    float getElectricFieldRadius() override { return fieldRadius; }
    bool toggle = false;
    float fieldRadius = 0.0f;
};

// A view with named animations; remembers what it plays.
class AnimatedView : public GameElement {
public:
    int32_t getStateIndex(uint32_t hashedName) override {
        const auto it = names.find(hashedName);
        return it == names.end() ? -1 : it->second;
    }
    int32_t getState() override { return state; }
    // plays grows on every call, even for the index already playing, so a needless restart shows
    // as a higher count.
    void setState(int32_t index) override {
        state = index;
        ++plays;
    }
    std::map<uint32_t, int32_t> names;
    int32_t state = -1;
    int plays = 0;
};

class CharacterQueriesTest : public testing::Test {
protected:
    // The members are constructed in their declared order before this body runs, so both services
    // are already installed when the maze starts.
    CharacterQueriesTest() : maze(game, kOpen) { maze.start(); }
    // The slots outlive the test; without this reset a bot placed in slot 1 by one test would leak
    // into the next.
    ~CharacterQueriesTest() override { PlayerSlots::get() = PlayerSlots(); }

    Entity* character(float x, float y, bool gulper) {
        const std::string name = "q" + std::to_string(m_count++);
        maze.defineCharacter(name.c_str());
        return maze.spawn(name.c_str(), x, y, NONE, gulper);
    }

    GameTestWorld game;
    TestMaze maze;
    SetupMatch match;
    ToggleServices services;
    int m_count = 0;
};

TEST_F(CharacterQueriesTest, PlayerListsHoldBotsOnlyWhereTheyAreSimulated) {
    // Player 2 is made before player 1, so taking the first one made would give the wrong answer
    // below.
    Entity* human2 = character(2.5f, 2.5f, true);
    human2->addComponent<LocalPlayerControllerCpt>()->controllerNum = 2;
    Entity* human1 = character(3.5f, 2.5f, true);
    human1->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
    Entity* bot = character(4.5f, 2.5f, true);
    bot->addComponent<GulperAIControllerCpt>()->playerIndex = 0;
    game.frame();

    EXPECT_EQ(getLocalPlayerCharacters().size(), 2u);
    EXPECT_EQ(findLowestPlayerGulper(), human1);
    const std::vector<Entity*> offline = getPlayerCharacters();
    ASSERT_EQ(offline.size(), 3u);
    // The list is ordered by entity address, not by player number, so its front says nothing about
    // who is lowest. The bot, with index 0, comes before controllers 1 and 2.
    EXPECT_TRUE(std::is_sorted(offline.begin(), offline.end()));
    EXPECT_EQ(findLowestPlayerCharacter(), bot);
    // An online client holds only its own players.
    match.online = true;
    game.engine->getOnlineMgr().setHost(false);
    EXPECT_EQ(getPlayerCharacters().size(), 2u);
    EXPECT_EQ(findLowestPlayerCharacter(), human1);
    game.engine->getOnlineMgr().setHost(true);
    EXPECT_EQ(getPlayerCharacters().size(), 3u);
}

TEST_F(CharacterQueriesTest, LocalSlotsAndBotSkins) {
    // Online, slot 2 is local because it equals the local player index. Offline that index no
    // longer matters: slot 0 is local and slot 1, marked as a bot, is not.
    match.online = true;
    game.engine->getOnlineMgr().setLocalPlayerIndex(2);
    EXPECT_TRUE(isLocalPlayerSlot(2));
    EXPECT_FALSE(isLocalPlayerSlot(0));
    match.online = false;
    PlayerSlots::get()[1].kind = PlayerSlot::kBot;
    EXPECT_TRUE(isLocalPlayerSlot(0));
    EXPECT_FALSE(isLocalPlayerSlot(1));
    EXPECT_FALSE(isLocalPlayerSlot(7));

    const struct {
        int32_t kind;
        bool toggle, expected;
    } rows[] = {{0, true, true}, {0, false, false}, {3, true, false}, {2, true, true}};
    // Kind 3 says no even with the toggle on; kind 0 follows the toggle.
    for (const auto& row : rows) {
        match.kind = row.kind;
        services.toggle = row.toggle;
        EXPECT_EQ(botsUseBotSkins(), row.expected) << row.kind << row.toggle;
    }
}

TEST_F(CharacterQueriesTest, BoundsAtAPositionAndTheElectricFieldsScare) {
    Entity* e = character(2.5f, 2.5f, true);
    AARectangle box;
    EXPECT_FALSE(getEntityBoundsAt(e, {1, 1}, box));
    e->addComponent<BoundingBoxCpt>()->box = AARectangle(-0.5f, -0.25f, 0.5f, 0.25f);
    // The local box is moved to the position passed in, not to the entity's own (2.5, 2.5): minX
    // is 4 - 0.5 = 3.5 and maxY is 1 + 0.25 = 1.25.
    ASSERT_TRUE(getEntityBoundsAt(e, {4, 1}, box));
    EXPECT_EQ(box.minX, 3.5f);
    EXPECT_EQ(box.maxY, 1.25f);
    EXPECT_FALSE(getEntityBoundsAt(nullptr, {4, 1}, box));

    // The holder of the electric field scares from its radius plus the field's.
    Entity* target = character(5.5f, 2.5f, false); // 3 tiles away; the scare radius is 2
    services.fieldRadius = 1.5f;
    EXPECT_FALSE(isInScareRadius(target, e));
    // Power-up type 1 adds the field: 2 + 1.5 = 3.5 covers the distance of 3. Type 0 leaves the
    // radius at 2.
    e->getComponent<GulperCpt>()->powerUpType = 1;
    EXPECT_TRUE(isInScareRadius(target, e));
    e->getComponent<GulperCpt>()->powerUpType = 0;
    EXPECT_FALSE(isInScareRadius(target, e));
}

TEST_F(CharacterQueriesTest, FrightenedByTitleCharactersAndLethalGhosts) {
    CharacterSystem& characters = *game.world().m_characterSystem;
    Entity* target = character(2.5f, 2.5f, false);
    // At 4 tiles this title character is outside the radius of 2, while the ghost made next is 1.5
    // tiles away. Moving it to x = 3 later brings it to 0.5.
    Entity* far = character(6.5f, 2.5f, true);
    game.frame();
    EXPECT_FALSE(characters.isFrightened(target));
    Entity* ghost = character(4.0f, 2.5f, false);
    ghost->addComponent<GhostCpt>();
    game.frame();
    EXPECT_TRUE(characters.isFrightened(target));
    ghost->addComponent<PowerDownPelletCpt>(); // a pellet carrier is no lethal ghost
    EXPECT_FALSE(characters.isFrightened(target));
    far->getComponent<TransformCpt>()->position = {3.0f, 2.5f};
    EXPECT_TRUE(characters.isFrightened(target));
    // Nobody frightens itself.
    EXPECT_FALSE(characters.isFrightened(far));
}

TEST_F(CharacterQueriesTest, TwoDimensionalAnimationsFollowTheWishAndDeath) {
    Entity* e = character(2.5f, 2.5f, false);
    e->addComponent<DrawableCpt>();
    AnimatedView view;
    const char* names[] = {"Idle_Up", "Idle_Down", "Idle_Left", "Idle_Right", "Walk_Up", "Walk_Down", "Walk_Left", "Walk_Right", "DieAndBlink"};
    // The index in the array is the state number the rows expect: 0 to 3 idle, 4 to 7 walking, 8
    // death.
    for (int32_t i = 0; i < 9; ++i) view.names[HashedName(names[i]).value] = i;
    game.views.entityViews.emplace_back(e, &view);
    CharacterSystem& characters = *game.world().m_characterSystem;
    DirectionCpt* d = e->getComponent<DirectionCpt>();
    const struct {
        Vector2 motion, wish;
        int32_t expected;
    } rows[] = {
        {{0, 0}, {0, 1}, 0}, {{0, 0}, {-1, 0}, 2}, {{1, 0}, {1, 0}, 7}, {{0, -1}, {0, -1}, 5}, {{1, 0}, {0, 0}, 5}, // no wish: unchanged
    };
    // The rows run on one entity and build on each other: while it stands, the wish picks the idle
    // direction, and while it moves, the walk. The last row has no wish and expects the 5 left by
    // the row before, so their order matters.
    for (const auto& row : rows) {
        d->motion = row.motion;
        d->wishedDirection = row.wish;
        characters.updateDrawableAnims();
        EXPECT_EQ(view.state, row.expected);
    }
    const int plays = view.plays;
    characters.updateDrawableAnims();
    EXPECT_EQ(view.plays, plays); // the animation playing is not restarted
    DeadSystem::setDead(e, true);
    characters.updateDrawableAnims();
    EXPECT_EQ(view.state, 8);
    // view is a local and dies before the game, so the list must let go of its address here.
    game.views.entityViews.clear();
}

TEST_F(CharacterQueriesTest, PlayerMarkersAreRemoved) {
    Entity* e = character(2.5f, 2.5f, true);
    ChildTransformSystem& children = *game.world().m_childTransformSystem;
    const uint32_t decal = HashedName("ground_decal").value, imhere = HashedName("imhere").value, other = HashedName("hat").value;
    // No frame runs after this, so the children are still waiting in pending, and the removal has
    // to clean that list.
    for (const uint32_t id : {decal, imhere, other}) children.createChildReturn(e, id, id);
    CharacterSystem::removePlayerMarkers(e);
    const auto& pending = e->getComponent<ChildTransformCpt>()->pending;
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, other);
}

// The network date for the content stage.
class DatedServices : public LeagueServices {
public:
    Kesto::Date getNetworkDate() override { return date; }
    Kesto::Date date;
};

TEST_F(CharacterQueriesTest, RandomCostumesDressTheContentStagesParts) {
    SkinMgr& skins = SkinMgr::get();
    // The catalogue is shared by the whole process; it is emptied so that only the six pieces
    // added here can be picked, two for each part.
    skins.clearCatalogue();
    for (const char* name : {"A1", "A2"}) skins.addArmsToCatalogue(name, false);
    for (const char* name : {"L1", "L2"}) skins.addLegsToCatalogue(name, false);
    for (const char* name : {"H1", "H2"}) skins.addHatToCatalogue(name, false);
    DatedServices services;
    LeagueServices::install(&services);
    // Stage 1 before the date is known and up to 2021-10-22, 2 up to 2021-10-29, 3 after.
    const std::pair<Kesto::Date, int32_t> stages[] = {
        {Kesto::Date(), 1}, {Kesto::Date(2021, 10, 22, 0, 0, 1), 2}, {Kesto::Date(2021, 11, 1), 3}};
    for (const auto& [date, stage] : stages) {
        services.date = date;
        int mostDressed = 0;
        for (uint32_t start = 1; start < 40; ++start) {
            // The pick advances the state it is given, so the loop counter is copied. Of the 39
            // seeds none may dress more parts than the stage allows, and at least one must reach
            // that number.
            uint32_t seed = start;
            const SkinCostume costume = pickRandomSkin("Bob", seed, 12);
            int dressed = 0;
            for (int32_t part = 0; part < 3; ++part) {
                EXPECT_EQ(costume.elements[static_cast<size_t>(part)].partType, part);
                dressed += costume.elements[static_cast<size_t>(part)].name != "Default";
            }
            EXPECT_LE(dressed, stage) << start;
            mostDressed = std::max(mostDressed, dressed);
        }
        EXPECT_EQ(mostDressed, stage);
    }
    // The same name, week and generator state always give the same costume.
    uint32_t a = 77, b = 77;
    EXPECT_EQ(pickRandomSkin("Bob", a, 12), pickRandomSkin("Bob", b, 12));
    // A running game dresses its bots through the player services with its own random state.
    services.date = Kesto::Date(2021, 11, 1);
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    // The costume depends on the week, so the direct call must use the same one as the running
    // game, with 0 when there is no time manager.
    const int32_t week = time ? time->getCurrentWeekOfYear() : 0;
    int dressedBots = 0;
    for (uint32_t start = 1; start < 20; ++start) {
        uint32_t gameState = start, builderState = start;
        const SkinCostume costume = PlayerServices::get().pickRandomSkin("Bob", &gameState);
        EXPECT_EQ(costume, pickRandomSkin("Bob", builderState, week)) << start;
        EXPECT_EQ(gameState, builderState) << start;
        // Without this count the comparison would also pass if every costume stayed at the
        // default.
        dressedBots += costume != SkinCostume();
    }
    EXPECT_GT(dressedBots, 0);
    // The thread's own seed goes through the bot picks of the catalogue alike.
    uint32_t& thread = *Kesto::getRandomSeed();
    // The test borrows the thread's own state and puts it back below, so that later random picks
    // are not disturbed.
    const uint32_t saved = thread;
    uint32_t c = 77;
    thread = 77;
    EXPECT_EQ(pickRandomSkin("Bob", thread, 12), pickRandomSkin("Bob", c, 12));
    EXPECT_EQ(thread, c);
    thread = saved;
    // With empty catalogues everything stays "Default".
    skins.clearCatalogue();
    uint32_t seed = 5;
    EXPECT_EQ(pickRandomSkin("Bob", seed, 12), SkinCostume());
    // The service is a local object and must not stay installed. The checks above are all EXPECTs,
    // which do not leave the test early, so this line is reached even after a failure.
    LeagueServices::install(nullptr);
}

} // namespace
