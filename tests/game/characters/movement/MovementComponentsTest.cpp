/*
 * Checks the data the movement states run on and the switching between those states. The first
 * tests read definitions from Lua text, build components from them or from null, and compare what
 * the getters return; a direction also goes through JSON and copyFrom. The state tests share a
 * fixture with one spawned hero, whose stateTypeId has to name the state component it currently
 * carries, since the next switch removes the component by that id.
 */
#include "engine/ecs/EntityJson.h"
#include "engine/reflection/JReflect.h"
#include "engine/reflection/ReadLua.h"
#include "game/characters/CharacterComponents.h"
#include "game/world/GameParams.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

// A list counts from three entries up: with none or two the flag stays false and getSpeed() gives
// 0.5, while a fourth entry, 9, is ignored.
TEST(MoveStateCptGDTest, SpeedsByDifficultyAreUsedOnlyWhenThreeWereRead) {
    const struct {
        const char* list;
        bool used;
        float level0, level1, level2;
    } rows[] = {
        {"", false, 0.5f, 0.5f, 0.5f},
        {"speedsByDifficulty = { 2, 3 },", false, 0.5f, 0.5f, 0.5f},
        {"speedsByDifficulty = { 2, 3, 4 },", true, 2, 3, 4},
        {"speedsByDifficulty = { 2, 3, 4, 9 },", true, 2, 3, 4},
    };
    for (const auto& row : rows) {
        ReadLua reader;
        // The list text brings its own trailing comma, so the empty row still forms a valid table.
        // wallEffect stands after it to show that reading goes on past a short or overlong list.
        const std::string text = std::string("m = { ") + row.list + " wallEffect = 3 }";
        ASSERT_TRUE(reader.loadBuffer(text.c_str(), 0)) << text;
        MoveStateCptGD gd;
        reflectTop(reader, gd, "m");
        EXPECT_EQ(gd.hasSpeedsByDifficulty, row.used) << row.list;
        EXPECT_EQ(gd.wallEffect, 3);
        EXPECT_TRUE(gd.speedAffectedByHurryUp);

        GameTestWorld game;
        Entity* e = game.world().createEntity(false);
        MoveStateCpt* move = e->addComponent<MoveStateCpt>(&gd, false);
        // Levels outside 0..2 read the nearest entry and never leave the array.
        const float expected[] = {row.level0, row.level0, row.level1, row.level2, row.level2};
        // Shifted by one because the levels start at -1: level -1 reads expected[0], which is
        // level0 again, and level 3 reads expected[4], which is level2.
        for (int32_t level = -1; level <= 3; ++level) EXPECT_EQ(move->getSpeed(level), expected[level + 1]) << row.list << " " << level;
        EXPECT_EQ(move->getWallEffect(), 3);
    }
}

TEST(MovementDefinitionsTest, DefaultsWithAndWithoutDefinitions) {
    GameTestWorld game;
    Entity* e = game.world().createEntity(false);
    EXPECT_EQ(e->addComponent<MoveStateCpt>(nullptr, false)->getSpeed(1), 0.5f);
    const BumpStateCpt* bump = e->addComponent<BumpStateCpt>(nullptr, false);
    EXPECT_EQ(bump->getBumpDuration(), 200);
    EXPECT_EQ(bump->getBumpSpeed(), 1.0f);
    EXPECT_EQ(bump->getBumpLength(), 3.0f);
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer("b = { bumpDuration = 120, bumpSpeed = 6, bumpLength = 2.5 }", 0));
    BumpStateCptGD gd;
    reflectTop(reader, gd, "b");
    Entity* other = game.world().createEntity(false);
    const BumpStateCpt* read = other->addComponent<BumpStateCpt>(&gd, false);
    EXPECT_EQ(read->getBumpDuration(), 120);
    EXPECT_EQ(read->getBumpSpeed(), 6.0f);
    EXPECT_EQ(read->getBumpLength(), 2.5f);
}

TEST(DirectionCptTest, TheInitialDirectionTravelsAsAnIntegerAndCopiesTakeEveryField) {
    GameTestWorld game;
    Entity* source = game.world().createEntity(false);
    DirectionCpt* direction = source->addComponent<DirectionCpt>();
    direction->direction = DOWN;
    direction->motion = {1, 0};
    direction->wishedDirection = {0, 1};
    JWriter writer;
    serializeEntity(*source, writer, false);
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    // DOWN is written as the number 3, so renumbering the Direction values would change what
    // stored text means. The search has no space after the colon and therefore needs unspaced
    // output.
    EXPECT_NE(text.find("\"direction\":3"), std::string::npos) << text;

    Entity* read = game.world().createEntity(false);
    JReader reader(text.c_str(), text.size());
    ASSERT_TRUE(reader.parsed());
    serializeEntity(*read, reader, false);
    ASSERT_NE(read->getComponent<DirectionCpt>(), nullptr) << text;
    EXPECT_EQ(read->getComponent<DirectionCpt>()->direction, DOWN);
    // motion was (1, 0) in the source and is zero here: the JSON does not carry it, while copyFrom
    // below does.
    EXPECT_TRUE(read->getComponent<DirectionCpt>()->motion == Vector2());

    Entity* copy = game.world().createEntity(false);
    copy->addComponent<DirectionCpt>()->copyFrom(*direction);
    EXPECT_EQ(copy->getComponent<DirectionCpt>()->direction, DOWN);
    EXPECT_TRUE(copy->getComponent<DirectionCpt>()->motion == Vector2(1, 0));
    EXPECT_TRUE(copy->getComponent<DirectionCpt>()->wishedDirection == Vector2(0, 1));
}

TEST(BattleConfigTest, AHurryUpDividerOfZeroIsRefusedAtLoad) {
    const struct {
        const char* value;
        float kept;
    } rows[] = {{"0", 2.0f}, {"-0.0", 2.0f}, {"0/0", 2.0f}, {"3", 3.0f}, {"-4", -4.0f}};
    // In Lua 0/0 is NaN, which compares unequal to zero, so a plain test against 0 would let it
    // through; -0.0 compares equal to 0. A negative divider is accepted.
    for (const auto& row : rows) {
        ReadLua reader;
        const std::string text = std::string("params = { hurryUpSpeedMultiplierDivider = ") + row.value + " }";
        ASSERT_TRUE(reader.loadBuffer(text.c_str(), 0));
        BattleConfig config;
        testing::internal::CaptureStdout();
        reflectTop(reader, config, "params");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(config.hurryUpSpeedMultiplierDivider, row.kept) << row.value;
        // A kept value of 2 doubles as the mark of a refused row, which must print the field's
        // name; a row that validly sets 2 would fail here.
        EXPECT_EQ(out.find("hurryUpSpeedMultiplierDivider") != std::string::npos, row.kept == 2.0f) << row.value << out;
    }
}

class StateSwitchTest : public testing::Test {
protected:
    StateSwitchTest() : maze(game, {"....", "...."}) {
        maze.defineCharacter("hero");
        hero = maze.spawn("hero", 1.5f, 0.5f);
        character = hero->getComponent<CharacterCpt>();
    }
    // Leaves the move state for a state of type T, the way the character system switches.
    template <class T>
    T* switchTo() {
        // Removal goes by the old id, so it has to come before the id is overwritten; the other
        // way round the old state would stay attached.
        hero->removeComponent(character->stateTypeId, true);
        character->stateTypeId = Component<T>::GetTypeId();
        return static_cast<T*>(hero->addComponentFromGD(Component<T>::GetTypeId()));
    }
    // Members are built in this order, and the maze's constructor needs the finished game.
    GameTestWorld game;
    TestMaze maze;
    Entity* hero = nullptr;
    CharacterCpt* character = nullptr;
};

TEST_F(StateSwitchTest, SwitchingToMoveTwiceKeepsTheSameComponent) {
    MoveStateCpt* first = hero->getComponent<MoveStateCpt>();
    ASSERT_NE(first, nullptr);
    // The flag marks this instance: a rebuilt component might land at the same address, but the
    // mark would be gone.
    first->hitWall = true;
    EXPECT_EQ(CharacterCpt::switchToMoveState(*character), first);
    EXPECT_EQ(CharacterCpt::switchToMoveState(*character), first);
    EXPECT_TRUE(first->hitWall);
    EXPECT_EQ(character->stateTypeId, Component<MoveStateCpt>::GetTypeId());
}

TEST_F(StateSwitchTest, LeavingABumpDropsItsValuesAndTheNextBumpStartsFromReset) {
    BumpStateCpt* bump = switchTo<BumpStateCpt>();
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(hero->getComponent<MoveStateCpt>(), nullptr);
    // These differ from the reset values 1.0, 0 and -1, so leftovers would show in the second
    // bump.
    bump->speedFactor = 1.7f;
    bump->elapsed = 90;
    bump->bumperId = 4;
    ASSERT_NE(CharacterCpt::switchToMoveState(*character), nullptr);
    EXPECT_EQ(hero->getComponent<BumpStateCpt>(), nullptr);
    const BumpStateCpt* again = switchTo<BumpStateCpt>();
    EXPECT_EQ(again->speedFactor, 1.0f);
    EXPECT_EQ(again->elapsed, 0);
    EXPECT_EQ(again->bumperId, -1);

    StopStateCpt* stop = switchTo<StopStateCpt>();
    EXPECT_EQ(hero->getComponent<BumpStateCpt>(), nullptr);
    EXPECT_EQ(stop->duration, -1);
    ASSERT_NE(CharacterCpt::switchToMoveState(*character), nullptr);
    EXPECT_EQ(hero->getComponent<StopStateCpt>(), nullptr);
}

TEST_F(StateSwitchTest, WithoutAMoveDefinitionTheCharacterIsLeftWithoutAState) {
    Entity* bare = game.world().createEntity(false);
    CharacterCpt* c = bare->addComponent<CharacterCpt>();
    EXPECT_EQ(c->stateTypeId, kNoComponentType);
    bare->addComponent<StopStateCpt>();
    // Set by hand to match the component just added, so that the switch has a state to remove.
    // With no move definition to build from, the character ends up with neither state.
    c->stateTypeId = Component<StopStateCpt>::GetTypeId();
    EXPECT_EQ(CharacterCpt::switchToMoveState(*c), nullptr);
    EXPECT_EQ(bare->getComponent<StopStateCpt>(), nullptr);
    EXPECT_EQ(bare->getComponent<MoveStateCpt>(), nullptr);
}

} // namespace
