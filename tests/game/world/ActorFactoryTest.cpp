/*
 * Checks how the factory turns a layout name into a live actor and how it numbers it. An
 * identifier holds the kind in the bits from 24 up and a counter of that kind below, so most
 * expectations are built as (kind << 24) + n. The counters, the allocation ban and the network
 * numbers are reached through static calls, so order within a test matters: each creation shifts
 * the next number. Later tests cover the factory without an engine and the shipped resource tree.
 */
#include "ResourceRoot.h"
#include "support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ActorFactoryTest : public testing::Test {
protected:
    // The two layouts differ on purpose. "dot" is not a kind name, so it counts as kind 0 and its
    // identifiers are plain numbers; "Chest" is kind 2 and has no transform, which the position
    // test relies on.
    ActorFactoryTest() {
        game.makeLayout("dot")->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("Chest");
    }
    Entity* make(const char* layout) { return game.factory().createActor(HashedName(layout).value); }

    GameTestWorld game;
};

// Creation is interleaved (dot, Chest, dot, dot, Chest) to show that the counters are separate:
// the dots get 0, 1, 2 although a chest came between them, and the chests get 33554432 and
// 33554433.
TEST_F(ActorFactoryTest, ActorsAreActiveAndNumberedPerKind) {
    Entity* a = make("dot");
    Entity* chest = make("Chest");
    Entity* b = make("dot");
    Entity* c = make("dot");
    Entity* chest2 = make("Chest");
    for (Entity* e : {a, b, c, chest, chest2}) {
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->hasTag(kTagActive));
        EXPECT_FALSE(e->hasTag(kTagCulled));
        EXPECT_NE(e->getComponent<OnlineCpt>(), nullptr);
    }
    EXPECT_EQ(getEntityGuid(a), 0u);
    EXPECT_EQ(getEntityGuid(b), 1u);
    EXPECT_EQ(getEntityGuid(c), 2u);
    EXPECT_EQ(getEntityGuid(chest), (2u << 24) + 0);
    EXPECT_EQ(getEntityGuid(chest2), (2u << 24) + 1);
    EXPECT_EQ(game.engine->findEntityByOnlineId((2u << 24) + 1), chest2);
    EXPECT_EQ(game.engine->findEntityByOnlineId(77), nullptr);

    // A reset starts every kind from 0 again.
    ActorFactory::resetActorGuids();
    // The earlier actors still hold these same identifiers, so after a reset an identifier no
    // longer singles out one actor, and no lookup follows here.
    EXPECT_EQ(getEntityGuid(make("Chest")), 2u << 24);
    EXPECT_EQ(getEntityGuid(make("dot")), 0u);
}

TEST_F(ActorFactoryTest, KindsAreNamedByTheTemplate) {
    // Matching goes by the hash of the exact spelling, so "chest" in lower case falls back to kind
    // 0 instead of 2.
    const struct {
        const char* name;
        uint32_t kind;
    } rows[] = {{"TYPE_NONE", 0}, {"KeyA", 1}, {"Chest", 2}, {"Tomb", 3}, {"Trap", 4}, {"Crystal", 5}, {"chest", 0}, {"", 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(ActorFactory::kindOf(djb2Hash(row.name)), row.kind) << row.name;
        // Several names map to kind 0, so the way back from kind to name is checked for the other
        // kinds alone.
        if (row.kind) {
            EXPECT_STREQ(ActorFactory::kindName(row.kind), row.name);
        }
    }
    EXPECT_STREQ(lookupHashedName(djb2Hash("Crystal")), "Crystal");
}

TEST_F(ActorFactoryTest, AGivenIdentifierLeavesTheCountersAlone) {
    make("dot");
    // The given 7 is taken as it stands. The counter of kind 0 stays at 1 from the first dot, so
    // the next dot gets 1 and not 8.
    Entity* e = game.factory().createActorWithGuid(HashedName("dot").value, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(getEntityGuid(e), 7u);
    EXPECT_TRUE(e->hasTag(kTagActive));
    EXPECT_EQ(ActorFactory::getCounter(0), 1u);
    EXPECT_EQ(getEntityGuid(make("dot")), 1u);
}

TEST_F(ActorFactoryTest, PositionsAndImmediateDestruction) {
    Entity* placed = game.factory().createActorAt(HashedName("dot").value, {2.5f, 3.5f});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getComponent<TransformCpt>()->startPosition.x, 2.5f);
    EXPECT_EQ(placed->getComponent<TransformCpt>()->position.y, 3.5f);
    // A layout without a transform has nowhere to keep the position; the actor is still made and
    // no transform is added for it.
    Entity* bare = game.factory().createActorAt(HashedName("Chest").value, {1, 1});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getComponent<TransformCpt>(), nullptr);

    // A bare entity skips the actor steps: it gets neither the active tag nor the OnlineCpt that
    // created actors carry.
    Entity* empty = game.factory().createEntity(false, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getComponents().empty());
    EXPECT_FALSE(empty->hasTag(kTagActive));

    // The count is taken just before the call and compared just after it, with no world update
    // between, so the destruction must be complete when the call returns.
    const uint64_t live = game.world().getEntityMgr().getLiveCount();
    ActorFactory::destroyActor(placed, true);
    EXPECT_EQ(game.world().getEntityMgr().getLiveCount(), live - 1);
    EXPECT_FALSE(game.world().getEntityMgr().isLive(placed));
}

TEST_F(ActorFactoryTest, TheSkinRemapsTheLayout) {
    // The remap has to come before the kind is chosen: asking for "dot" yields an identifier from
    // the Chest counter, not 0.
    game.views.skinRemaps.emplace_back(HashedName("dot").value, HashedName("Chest").value);
    Entity* e = make("dot");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getGDHash(), djb2Hash("Chest"));
    EXPECT_EQ(getEntityGuid(e), 2u << 24);
}

TEST_F(ActorFactoryTest, ACopyOfAPrototypeIsAnActor) {
    // The prototype took chest number 0, so the copy must draw number 1 instead of inheriting the
    // prototype's identifier.
    Entity* prototype = make("Chest");
    Entity* copy = game.factory().createActorFrom(*prototype, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, prototype);
    EXPECT_TRUE(copy->hasTag(kTagActive));
    EXPECT_EQ(getEntityGuid(copy), (2u << 24) + 1);
}

TEST_F(ActorFactoryTest, AnUnknownLayoutGivesNoActorAndALogLine) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(make("nowhere"), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("nowhere"), std::string::npos) << log;
    // A failed creation must not use up a number, or the next actor of kind 0 would start at 1.
    EXPECT_EQ(ActorFactory::getCounter(0), 0u);
}

TEST_F(ActorFactoryTest, AForbiddenAllocationIsLoggedOncePerIdentifierAndStillMade) {
    // The ban only reports: both actors are still numbered 0 and 1, with one log line each. It is
    // set through a static call, so it is lifted again before the last creation.
    ActorFactory::setGuidAllocForbidden(true);
    testing::internal::CaptureStdout();
    Entity* a = make("dot");
    Entity* b = make("dot");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(log, "ActorGUID - Alloc Actor Guid Forbidden\n"), 2u);
    EXPECT_EQ(getEntityGuid(a), 0u);
    EXPECT_EQ(getEntityGuid(b), 1u);
    ActorFactory::setGuidAllocForbidden(false);
    testing::internal::CaptureStdout();
    make("dot");
    EXPECT_EQ(occurrences(testing::internal::GetCapturedStdout(), "Forbidden"), 0u);
}

TEST_F(ActorFactoryTest, AFullCounterNeverSpillsIntoTheKindBits) {
    // The last number that fits gives 0x2FFFFFF. One more would give 0x3000000, which is the first
    // Tomb, so the allocation is refused with the invalid identifier.
    ActorFactory::setCounter(2, ActorFactory::kMaxCounter);
    EXPECT_EQ(ActorFactory::allocActorGuid(djb2Hash("Chest")), (2u << 24) | 0xFFFFFFu);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ActorFactory::allocActorGuid(djb2Hash("Chest")), kInvalidActorGuid);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("kind Chest"), std::string::npos);
    // The successful allocation already moved the counter one past the limit; the refused one
    // leaves it there.
    EXPECT_EQ(ActorFactory::getCounter(2), ActorFactory::kMaxCounter + 1);
    // The other kinds go on.
    EXPECT_EQ(ActorFactory::allocActorGuid(djb2Hash("Tomb")), 3u << 24);
}

// Blocks are 100000 apart, starting at (index + 1) * 100000, and a negative index uses the block
// of index 0. Reserving several returns the first of the run: for index 2, 300000 is taken, then
// 300001 to 300004, then 300005.
TEST(ActorNetworkIdsTest, EachDeviceNumbersFromItsOwnBlock) {
    const struct {
        int32_t index;
        int32_t first;
    } rows[] = {{0, 100000}, {2, 300000}, {-1, 100000}, {3, 400000}};
    for (const auto& row : rows) {
        ActorFactory::setNetworkIdBase(row.index);
        EXPECT_EQ(ActorFactory::reserveActorGuid(), row.first) << row.index;
        EXPECT_EQ(ActorFactory::reserveActorGuids(4), row.first + 1) << row.index;
        EXPECT_EQ(ActorFactory::reserveActorGuid(), row.first + 5) << row.index;
    }
}

// With the instance cleared, the first request makes a factory and later ones return the same
// object. It has no world, so it creates nothing and logs that. The test deletes the factories
// made this way itself.
TEST(ActorFactoryInstanceTest, AFactoryIsMadeWhenNoneWasSet) {
    ASSERT_EQ(GameEngine::getInstance(), nullptr);
    ActorFactory::setInstance(nullptr);
    ActorFactory* made = ActorFactory::getInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->world, nullptr);
    EXPECT_EQ(ActorFactory::getInstance(), made);
    testing::internal::CaptureStdout();
    EXPECT_EQ(made->createEntity(false, true), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no world"), std::string::npos);
    delete made;
    {
        // The inner scope ends the engine before the next request, which must then find no factory
        // and make one without a world.
        KestoTest::GameTestWorld game;
        EXPECT_EQ(ActorFactory::getInstance(), &game.factory());
        EXPECT_EQ(game.factory().world, &game.world());
    }
    // The engine's factory unregistered itself with the engine.
    made = ActorFactory::getInstance();
    EXPECT_EQ(made->world, nullptr);
    delete made;
}

} // namespace

// The program creates an actor only from a loaded layer, and a layer is read from its description
// under LD: a shipped template without one can never be created (a child named by a character
// would be dropped at every level start).
TEST(ShippedTemplatesTest, EveryTemplateHasItsLayerDescription) {
    namespace fs = std::filesystem;
    const fs::path root = GameWorldTest::shippedResources();
    // Names are compared without folder or extension, so a template and its layer may lie in
    // different subfolders.
    std::set<std::string> layers;
    for (const auto& entry : fs::recursive_directory_iterator(root / "LD"))
        if (entry.path().extension() == ".ld") layers.insert(entry.path().stem().string());
    size_t templates = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "GD/Entities")) {
        if (entry.path().extension() != ".gd") continue;
        ++templates;
        EXPECT_TRUE(layers.count(entry.path().stem().string())) << entry.path().lexically_relative(root) << " has no layer description";
    }
    // Without a lower bound, an empty template folder would pass the loop unchecked.
    EXPECT_GT(templates, 100u);
}
