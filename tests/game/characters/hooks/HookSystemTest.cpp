/*
 * Checks how entities hang on one another: a hook keeps a pointer to its carrier's component, and
 * the carrier keeps a list of its hooks. The tests attach and release actors on a tiled level,
 * move carriers, and run an update that passes each displacement down the tree. Both ends of a
 * link must stay in agreement through re-attaching, death, marked and immediate destruction, and
 * copying. Trigger cells, which attach actors when the level starts, are tested on the level and
 * in their JSON form.
 */
#include "engine/reflection/JReflect.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/hooks/HookSystem.h"
#include "game/characters/paths/PathComponents.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/LifeCycleComponents.h"
#include "support/GameTestWorld.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

void expectNear(const Vector2& got, const Vector2& expected, const std::string& what) {
    // Positions are sums of float displacements, so they are compared within a small tolerance.
    EXPECT_NEAR(got.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-5f) << what;
}

// A 10 x 10 level with a tile in every cell, loaded; actors carry a transform and a box.
class HookSystemTest : public testing::Test {
protected:
    HookSystemTest() : level(10, 10) {
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        Entity* tile = game.makePrototype("wall");
        // The tag marks these entities as tiles. With one in every cell, each trigger cell holds a
        // tile that the system must pass over.
        tile->addTag(kTagTile, false);
        const size_t layer = level.addLayer(LevelLayout::kLayerLD);
        for (int32_t row = 0; row < 10; ++row) {
            for (int32_t col = 0; col < 10; ++col) level.set(layer, col, row, tile);
        }
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
    }
    // The engine holds a pointer to the level member. Unloading in the destructor's body happens
    // before the members are destroyed, while both still exist.
    ~HookSystemTest() override { game.engine->unloadLevel(); }

    HookSystem& hooks() { return *game.world().m_hookSystem; }
    // An active actor whose 0.8 x 0.8 box is centred on (x, y).
    Entity* actor(float x, float y) {
        Entity* e = game.world().createEntity();
        e->addComponent<TransformCpt>()->setPosition({x, y});
        // Centred in a cell, the box stays 0.1 away from each edge: at 4.5 it reaches from 4.1 to
        // 4.9, so it overlaps that cell alone.
        e->addComponent<BoundingBoxCpt>()->box = AARectangle(-0.4f, -0.4f, 0.4f, 0.4f);
        game.engine->activateActor(e, true);
        return e;
    }
    static TransformCpt& transform(Entity* e) { return *e->getComponent<TransformCpt>(); }
    static HookableCpt* carrierOf(Entity* hook) {
        const HookCpt* link = hook->getComponent<HookCpt>();
        // Null has two meanings here: the entity has no hook at all, or its hook has lost its
        // carrier.
        return link ? link->hookable : nullptr;
    }

    GameTestWorld game;
    TestLevel level;
};

TEST_F(HookSystemTest, TreesMoveFromTheRootByEachCarriersDisplacement) {
    for (bool onBone : {false, true}) {
        Entity* root = actor(1.5f, 1.5f);
        Entity* middle = actor(2.5f, 1.5f);
        Entity* leaf = actor(3.5f, 1.5f);
        Entity* second = actor(1.5f, 2.5f);
        // The middle actor is a hook of the root and the carrier of the leaf, so the leaf can only
        // be placed correctly after the middle one has been.
        ASSERT_TRUE(hooks().attach(middle, root));
        ASSERT_TRUE(hooks().attach(second, root));
        ASSERT_TRUE(hooks().attach(leaf, middle));
        if (onBone) {
            middle->addComponent<HookToBoneCpt>();
            transform(middle).position += Vector2(0.0f, 0.25f); // placed by its bone this frame
        }
        // The root moves by (1, 2), so the second hook goes from (1.5, 2.5) to (2.5, 4.5). In the
        // plain pass the same displacement reaches the leaf through the middle: (3.5, 1.5) becomes
        // (4.5, 3.5).
        transform(root).position += Vector2(1.0f, 2.0f);
        hooks().update();
        const std::string what = onBone ? "on a bone" : "plain";
        expectNear(transform(second).position, {2.5f, 4.5f}, what + ": a direct hook");
        if (onBone) {
            // A bone has already placed this hook, so the root's displacement is not added. Its
            // own move of (0, 0.25) is what the leaf receives.
            expectNear(transform(middle).position, {2.5f, 1.75f}, what + ": the bone hook keeps its place");
            expectNear(transform(leaf).position, {3.5f, 1.75f}, what + ": its hook takes its displacement");
        } else {
            expectNear(transform(middle).position, {3.5f, 3.5f}, what + ": the middle hook");
            expectNear(transform(leaf).position, {4.5f, 3.5f}, what + ": the leaf takes the middle's displacement");
        }
        // All four are removed at once, so the second pass starts with new actors and no links
        // from the first.
        for (Entity* e : {root, middle, leaf, second}) game.world().destroyEntity(e, true);
    }
}

TEST_F(HookSystemTest, AttachKeepsOneCarrierAndRefusesLoops) {
    Entity* a = actor(1.5f, 1.5f);
    Entity* b = actor(2.5f, 1.5f);
    Entity* c = actor(3.5f, 1.5f);
    ASSERT_TRUE(hooks().attach(c, a));
    HookableCpt* first = a->getComponent<HookableCpt>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(carrierOf(c), first);
    // Hooked elsewhere: it leaves the first carrier, which carries nothing more.
    ASSERT_TRUE(hooks().attach(c, b));
    EXPECT_EQ(carrierOf(c), b->getComponent<HookableCpt>());
    // A carrier's component lives only as long as it has hooks, so the pointer kept in first must
    // not be used after this.
    EXPECT_EQ(a->getComponent<HookableCpt>(), nullptr);
    ASSERT_EQ(b->getComponent<HookableCpt>()->hooks.size(), 1u);
    // Attaching again to the same carrier lists it once.
    ASSERT_TRUE(hooks().attach(c, b));
    EXPECT_EQ(b->getComponent<HookableCpt>()->hooks.size(), 1u);
    // Neither itself nor a carrier up its own tree.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(hooks().attach(a, a));
    // The third actor already hangs on the second. Accepting this would close a loop, and a walk
    // from the root would find no start.
    EXPECT_FALSE(hooks().attach(b, c));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot hang on itself"), std::string::npos) << out;
    EXPECT_EQ(a->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(b->getComponent<HookCpt>(), nullptr);
    transform(b).position += Vector2(1.0f, 0.0f);
    hooks().update();
    // The carrier moved by 1, so 3.5 becomes 4.5. If the repeated attach had listed the hook
    // twice, it would have been moved to 5.5.
    expectNear(transform(c).position, {4.5f, 1.5f}, "still moved once");
}

TEST_F(HookSystemTest, ReleasingTheLastHookEndsTheCarrier) {
    Entity* carrier = actor(1.5f, 1.5f);
    Entity* h1 = actor(2.5f, 1.5f);
    Entity* h2 = actor(3.5f, 1.5f);
    Entity* h3 = actor(4.5f, 1.5f);
    for (Entity* h : {h1, h2, h3}) hooks().attach(h, carrier);
    // Taking the middle one of three shows that the rest of the list keeps its order.
    hooks().releaseHook(h2);
    const HookableCpt* c = carrier->getComponent<HookableCpt>();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->hooks.size(), 2u);
    EXPECT_EQ(c->hooks[0], h1->getComponent<HookCpt>());
    EXPECT_EQ(c->hooks[1], h3->getComponent<HookCpt>());
    EXPECT_EQ(h2->getComponent<HookCpt>(), nullptr);
    hooks().releaseHook(carrier); // no hook: nothing
    hooks().releaseHook(h1);
    hooks().releaseHook(h3);
    EXPECT_EQ(carrier->getComponent<HookableCpt>(), nullptr);
    // Three real releases. The call on the carrier, which hangs on nothing, is not counted.
    EXPECT_EQ(hooks().releasedCount(), 3u);
}

TEST_F(HookSystemTest, DeathAndDestructionReleaseOnce) {
    Entity* carrier = actor(1.5f, 1.5f);
    Entity* hook = actor(2.5f, 1.5f);
    Entity* other = actor(3.5f, 1.5f);
    hooks().attach(hook, carrier);
    hooks().attach(other, carrier);
    // The carrier and one hook marked in the same frame: released once each, by the carrier's step.
    game.engine->destroyActor(carrier);
    game.engine->destroyActor(hook);
    hooks().update();
    // The marked hook could be released for its own sake and again for its carrier's. The count of
    // 2, one for each hook, shows that this happens once.
    EXPECT_EQ(hooks().releasedCount(), 2u);
    EXPECT_EQ(hook->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(other->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(carrier->getComponent<HookableCpt>(), nullptr);
    hooks().update();
    EXPECT_EQ(hooks().releasedCount(), 2u);

    // A dead carrier lets its hooks go.
    Entity* dead = actor(5.5f, 5.5f);
    hooks().attach(other, dead);
    // Death alone is enough: the carrier is not marked for destruction, yet the next update
    // releases its hook and raises the count to 3.
    dead->addComponent<DeadCpt>();
    hooks().update();
    EXPECT_EQ(other->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(dead->getComponent<HookableCpt>(), nullptr);
    EXPECT_EQ(hooks().releasedCount(), 3u);
}

TEST_F(HookSystemTest, EitherSideGoingAwayLeavesNoPointerBehind) {
    Entity* carrier = actor(1.5f, 1.5f);
    Entity* hook = actor(2.5f, 1.5f);
    Entity* kept = actor(3.5f, 1.5f);
    hooks().attach(hook, carrier);
    hooks().attach(kept, carrier);
    // Destroyed at once, without a release: the carrier's list forgets it.
    game.world().destroyEntity(hook, true);
    ASSERT_NE(carrier->getComponent<HookableCpt>(), nullptr);
    ASSERT_EQ(carrier->getComponent<HookableCpt>()->hooks.size(), 1u);
    EXPECT_EQ(carrier->getComponent<HookableCpt>()->hooks[0], kept->getComponent<HookCpt>());
    // The carrier destroyed at once: its hook follows nothing.
    game.world().destroyEntity(carrier, true);
    // The hook's component stays, with its pointer cleared. Releasing it still works without a
    // carrier and removes the component.
    ASSERT_NE(kept->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(kept->getComponent<HookCpt>()->hookable, nullptr);
    hooks().releaseHook(kept);
    EXPECT_EQ(kept->getComponent<HookCpt>(), nullptr);
}

TEST_F(HookSystemTest, ACopyCarriesAndFollowsNothing) {
    Entity* carrier = actor(1.5f, 1.5f);
    Entity* hook = actor(2.5f, 1.5f);
    hooks().attach(hook, carrier);
    // Gives the carrier one entry of plain data, which a copy must take over, next to its list of
    // hooks, which a copy must not.
    carrier->getComponent<HookableCpt>()->triggersRef.push_back(EntityRef());
    Entity* copy = actor(5.5f, 5.5f);
    copy->addComponent<HookableCpt>()->copyFrom(*carrier->getComponent<HookableCpt>());
    copy->addComponent<HookCpt>()->copyFrom(*hook->getComponent<HookCpt>());
    // A hook has one carrier, so a copied list would claim hooks that still point to the original.
    // The links are left out on both sides of the copy.
    EXPECT_TRUE(copy->getComponent<HookableCpt>()->hooks.empty());
    EXPECT_EQ(copy->getComponent<HookableCpt>()->triggersRef.size(), 1u);
    EXPECT_EQ(copy->getComponent<HookCpt>()->hookable, nullptr);
}

TEST_F(HookSystemTest, TriggerCellsHookTheirActorsButNeverTiles) {
    Entity* carrier = actor(1.5f, 1.5f);
    Entity* a = actor(4.5f, 4.5f);
    // The cell (4, 4) spans 4 to 5 on both axes. This box reaches from 4.2 to 5.0 and from 4.0 to
    // 4.8, so the actor is found without being centred there.
    Entity* b = actor(4.6f, 4.4f);
    Entity* touching = actor(5.4f, 4.5f); // its box starts exactly on the cell's edge: no overlap
    Entity* elsewhere = actor(7.5f, 7.5f);
    // Following a path and being carried would both move the actor, so hooking it must take the
    // path follower away.
    a->addComponent<PathFollowerCpt>();
    HookableCpt* c = carrier->addComponent<HookableCpt>();
    // Its own cell, a cell of two actors, an empty cell (with its tile).
    c->triggersRef.resize(3);
    // The carrier stands in this cell itself, and must not end up hooked on itself.
    c->triggersRef[0].column = 1, c->triggersRef[0].row = 1;
    c->triggersRef[1].column = 4, c->triggersRef[1].row = 4;
    c->triggersRef[2].column = 2, c->triggersRef[2].row = 8;
    // The output of this step is captured and dropped, since only the resulting links matter here.
    testing::internal::CaptureStdout();
    hooks().onLevelStart();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(carrierOf(a), c);
    EXPECT_EQ(carrierOf(b), c);
    EXPECT_EQ(a->getComponent<PathFollowerCpt>(), nullptr);
    EXPECT_EQ(carrier->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(touching->getComponent<HookCpt>(), nullptr);
    EXPECT_EQ(elsewhere->getComponent<HookCpt>(), nullptr);
    // Two triggers found nothing to hook, and the third found two actors in one cell.
    EXPECT_EQ(c->hooks.size(), 2u);
    for (int32_t col = 0; col < 10; ++col) {
        for (int32_t row = 0; row < 10; ++row) {
            Entity* tile = game.engine->getTiledWorld()->getTile(col, row);
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->getComponent<HookCpt>(), nullptr) << col << "," << row;
        }
    }
}

TEST(HeroInteractionTest, ResetClearsItsFirstWordAndCopiesTakeAll) {
    GameTestWorld game;
    Entity* a = game.world().createEntity();
    Entity* b = game.world().createEntity();
    HeroInteractionCpt* source = a->addComponent<HeroInteractionCpt>();
    source->flags = 7;
    source->words = {1, 2, 3};
    HeroInteractionCpt* copy = b->addComponent<HeroInteractionCpt>();
    copy->copyFrom(*source);
    EXPECT_EQ(copy->flags, 7u);
    EXPECT_EQ(copy->words[2], 3u);
    copy->reset();
    // Only flags is cleared by a reset. The words keep their copied values, so a caller cannot
    // count on an empty component afterwards.
    EXPECT_EQ(copy->flags, 0u);
    EXPECT_EQ(copy->words[0], 1u);
    game.world().destroyEntity(a, true);
    game.world().destroyEntity(b, true);
}

TEST(HookableReflectTest, TheCountMustMatchItsArray) {
    GameTestWorld game;
    Entity* e = game.world().createEntity();
    HookableCpt* c = e->addComponent<HookableCpt>();
    const struct {
        const char* json;
        bool accepted;
        size_t size;
    } rows[] = {
        {R"({"sizeOfArray": 2, "Triggers Ref": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]})", true, 2},
        {R"({})", true, 0},
        {R"({"sizeOfArray": 0, "Triggers Ref": []})", true, 0},
        {R"({"sizeOfArray": -1, "Triggers Ref": []})", false, 0},
        {R"({"sizeOfArray": 2000000000, "Triggers Ref": []})", false, 0},
        {R"({"sizeOfArray": 3, "Triggers Ref": [{"x": 1, "y": 2}]})", false, 0},
        {R"({"sizeOfArray": 1, "Triggers Ref": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]})", false, 0},
        {R"({"sizeOfArray": 1})", false, 0},
    };
    for (const auto& row : rows) {
        // Every row starts with one known entry, whose column is 9. An accepted row must replace
        // it, even by an empty list, and a refused row must leave it as it was.
        c->triggersRef.assign(1, EntityRef());
        c->triggersRef[0].column = 9;
        JReader reader(row.json);
        ASSERT_TRUE(reader.parsed()) << row.json;
        testing::internal::CaptureStdout();
        c->reflect(reader);
        const std::string out = testing::internal::GetCapturedStdout();
        if (row.accepted) {
            EXPECT_EQ(c->triggersRef.size(), row.size) << row.json;
            EXPECT_TRUE(out.empty()) << row.json << out;
        } else {
            ASSERT_EQ(c->triggersRef.size(), 1u) << row.json;
            EXPECT_EQ(c->triggersRef[0].column, 9) << row.json;
            EXPECT_NE(out.find("sizeOfArray"), std::string::npos) << row.json << out;
        }
    }
    // The last row was refused and left the marker entry behind, so the good document is read
    // again before its contents are checked and written back.
    JReader reader(rows[0].json);
    c->reflect(reader);
    ASSERT_EQ(c->triggersRef.size(), 2u);
    // In the document x is the column and y the row, so the second entry {3, 4} becomes column 3,
    // row 4.
    EXPECT_EQ(c->triggersRef[1].column, 3);
    EXPECT_EQ(c->triggersRef[1].row, 4);
    JWriter writer;
    c->reflect(writer);
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    // Writing gives the count and the array again in the form that was read, without spaces.
    EXPECT_EQ(text, R"({"sizeOfArray":2,"Triggers Ref":[{"x":1,"y":2},{"x":3,"y":4}]})");
    game.world().destroyEntity(e, true);
}

} // namespace
