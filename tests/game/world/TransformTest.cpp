/*
 * Drives entity positions and parent-child links through a running game world. Tests spawn
 * entities from small layouts, act on them through TransformSystem or ChildTransformSystem, then
 * call game.frame() and look at the components. A requested child waits in the parent's pending
 * list until a frame creates it, while addChild() links an existing entity at once. A link is held
 * at both ends, ChildTransformCpt on the parent and ParentTransformCpt on the child, and the tests
 * check that both ends are undone together.
 */
#include "support/GameTestWorld.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// GoogleTest constructs the fixture anew for each test, so layouts and entities do not carry over.
class TransformTest : public testing::Test {
protected:
    // Each layout gets a TransformCpt because the tests read that component from spawned entities
    // without checking for null.
    TransformTest() {
        game.startPlay();
        game.makeLayout("hero")->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("imhere")->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("ground_decal")->addComponent<TransformCpt>(nullptr, false);
    }

    ChildTransformSystem& children() { return *game.world().m_childTransformSystem; }
    // Walks all entities and adds 1 for each that has the component. It takes a run-time type ID,
    // so one function serves for different components.
    size_t countWith(uint32_t typeId) {
        size_t n = 0;
        game.world().getEntityMgr().forEachEntity([&](Entity* e) { n += e->getComponent(typeId) != nullptr; });
        return n;
    }
    // Compares floats exactly. That works because the tests use values such as 1.5 or 0.25 that
    // binary floats hold without rounding; a computed 0.1 could fail here.
    static bool at(const Vector2& p, float x, float y) { return p.x == x && p.y == y; }

    GameTestWorld game;
};

TEST_F(TransformTest, SetPositionAddsTheComponentAndTeleportKeepsTheStart) {
    Entity* e = game.world().createEntity();
    // On an entity without a transform, teleport does nothing and adds no component, unlike
    // setPosition below.
    TransformSystem::teleport(e, {3, 4});
    EXPECT_EQ(e->getComponent<TransformCpt>(), nullptr);
    TransformSystem::setPosition(e, 1.5f, 2.5f);
    TransformCpt* t = e->getComponent<TransformCpt>();
    ASSERT_NE(t, nullptr);
    // setPosition writes all three positions, so it also redefines where the entity started.
    EXPECT_TRUE(at(t->startPosition, 1.5f, 2.5f) && at(t->previousPosition, 1.5f, 2.5f) && at(t->position, 1.5f, 2.5f));
    TransformSystem::teleport(e, {7, 8});
    EXPECT_TRUE(at(t->startPosition, 1.5f, 2.5f));
    // Previous and current position move together, so a teleport leaves no distance between them,
    // while the start stays at 1.5, 2.5.
    EXPECT_TRUE(at(t->previousPosition, 7, 8) && at(t->position, 7, 8));
}

TEST_F(TransformTest, TheEndOfFrameCopySkipsTilesAndInactiveEntities) {
    Entity* mover = game.spawnActive("hero", 1, 1);
    Entity* tile = game.spawnActive("hero", 2, 2);
    tile->addTag(kTagTile, true);
    // Created through the factory and not activated, unlike the two entities above.
    Entity* parked = game.factory().createActorAt(HashedName("hero").value, {3, 3});
    // A direct write changes the current position only; previousPosition lags until the end of the
    // frame copies it.
    for (Entity* e : {mover, tile, parked}) e->getComponent<TransformCpt>()->position.x += 0.25f;
    game.frame();
    // The mover went from 1 to 1.25 and was copied. The other two now stand at 2.25 and 3.25, yet
    // keep 2 and 3 as their previous position.
    EXPECT_EQ(mover->getComponent<TransformCpt>()->previousPosition.x, 1.25f);
    EXPECT_EQ(tile->getComponent<TransformCpt>()->previousPosition.x, 2.0f);
    EXPECT_EQ(parked->getComponent<TransformCpt>()->previousPosition.x, 3.0f);
    // Paused (odd UI state): the display steps, and with them the copy, stop.
    game.engine->setUIState(1);
    mover->getComponent<TransformCpt>()->position.x = 9;
    game.frame();
    EXPECT_EQ(mover->getComponent<TransformCpt>()->previousPosition.x, 1.25f);
}

TEST_F(TransformTest, ADeclaredChildIsCreatedOnceAtTheParentAndEndsWithIt) {
    // The component is given the address of this definition, so it stays in scope for the whole
    // test. It names "imhere" twice, once as the single child and once in the list.
    ChildTransformCptGD gd;
    gd.setChildName("imhere");
    gd.children.emplace_back();
    gd.children.back().set("marker", "imhere");
    game.makeLayout("player")->addComponent<TransformCpt>(nullptr, false);
    // Added to the layout's prototype, so that the spawned player starts with the component.
    game.layouts->findLoaded(HashedName("player").value)->m_prototype->addComponent<ChildTransformCpt>(&gd, false);

    Entity* parent = game.spawnActive("player", 3.5f, 4.5f);
    ASSERT_NE(parent, nullptr);
    ChildTransformCpt* links = parent->getComponent<ChildTransformCpt>();
    // Spawning only queues the requests: both are waiting and no child exists yet.
    ASSERT_EQ(links->pending.size(), 2u);
    EXPECT_TRUE(links->children.empty());

    game.frame();
    // Children are keyed by the hash of their layout, so two requests for "imhere" end as one
    // child and the second is discarded, not kept for later.
    ASSERT_EQ(links->children.size(), 1u);
    EXPECT_TRUE(links->pending.empty());
    const ChildTransformCpt::ChildEntry& entry = links->children.begin()->second;
    EXPECT_EQ(links->children.begin()->first, HashedName("imhere").value);
    // The ID is 0, not the hash of "marker": the request from the single name was the one served.
    EXPECT_EQ(entry.id, 0u);
    Entity* child = entry.entity;
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->hasTag(kTagActive));
    EXPECT_NE(getEntityGuid(child), kInvalidActorGuid);
    EXPECT_TRUE(at(child->getComponent<TransformCpt>()->position, 3.5f, 4.5f));
    const ParentTransformCpt* link = child->getComponent<ParentTransformCpt>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->parent, parent);
    EXPECT_EQ(link->childId, 0u);
    EXPECT_EQ(ChildTransformSystem::getChild(parent, 0), child);
    // Counted over the whole world, so a stray second child would show up even if the parent did
    // not list it.
    EXPECT_EQ(countWith(Component<ParentTransformCpt>::GetTypeId()), 1u);
    // The engine activates it with its next frame.
    ASSERT_EQ(game.engine->getSpawnedActors().size(), 1u);
    EXPECT_EQ(game.engine->getSpawnedActors()[0], child);

    // Leaving the culling region takes the parent out of the filter: its children go.
    game.engine->deactivateActor(parent);
    game.frame();
    // The component that links and entry refer to is gone by now, so the test fetches it afresh
    // and uses only the child pointer copied earlier.
    EXPECT_EQ(parent->getComponent<ChildTransformCpt>(), nullptr);
    EXPECT_NE(child->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_FALSE(child->hasTag(kTagActive));
    EXPECT_EQ(child->getComponent<ParentTransformCpt>(), nullptr);
}

TEST_F(TransformTest, AChildThatIsNoLongerActiveIsDetachedButNotDestroyed) {
    Entity* parent = game.spawnActive("hero", 1, 1);
    children().createChildReturn(parent, kChildIdImHere, HashedName("imhere").value);
    game.frame();
    Entity* child = ChildTransformSystem::getChild(parent, kChildIdImHere);
    ASSERT_NE(child, nullptr);
    child->removeTag(kTagActive, true);
    // The update finds an inactive child and cuts the link at both ends. The parent keeps its
    // component, with an empty list.
    game.frame();
    EXPECT_TRUE(parent->getComponent<ChildTransformCpt>()->children.empty());
    EXPECT_EQ(child->getComponent<ParentTransformCpt>(), nullptr);
    EXPECT_EQ(child->getComponent<DestroyEntityCpt>(), nullptr);
}

TEST_F(TransformTest, AChildLayoutThatNamesNoLayoutIsDroppedWithALogLine) {
    Entity* parent = game.spawnActive("hero", 1, 1);
    children().createChild(parent, HashedName("no_such_layout").value);
    // Taken after the request but before the frame, so equality afterwards shows that the failed
    // creation left no entity behind.
    const uint64_t before = game.world().getEntityMgr().getLiveCount();
    testing::internal::CaptureStdout();
    game.frame();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("no_such_layout"), std::string::npos);
    EXPECT_NE(log.find("request dropped"), std::string::npos);
    EXPECT_EQ(game.world().getEntityMgr().getLiveCount(), before);
    EXPECT_TRUE(parent->getComponent<ChildTransformCpt>()->children.empty());
    // The request is gone from the queue as well, so it is not tried again on each frame.
    EXPECT_TRUE(parent->getComponent<ChildTransformCpt>()->pending.empty());
}

TEST_F(TransformTest, AttachingDetachingAndDestroyingChildren) {
    Entity* parent = game.spawnActive("hero", 2, 2);
    Entity* first = game.spawnActive("imhere", 0, 0);
    Entity* second = game.spawnActive("imhere", 0, 0);
    Entity* decal = game.spawnActive("ground_decal", 0, 0);

    EXPECT_TRUE(children().addChild(parent, 5, first));
    // Refused although ID 6 is free: the parent already has a child of the layout "imhere", and
    // the layout is the key. The refused entity stays untouched.
    EXPECT_FALSE(children().addChild(parent, 6, second));
    EXPECT_EQ(second->getComponent<ParentTransformCpt>(), nullptr);
    // Attaching moves the child to the parent's position immediately, without waiting for a frame.
    EXPECT_TRUE(at(first->getComponent<TransformCpt>()->position, 2, 2));
    EXPECT_EQ(ChildTransformSystem::getChild(parent, 5), first);
    EXPECT_TRUE(children().addChild(parent, kChildIdGroundDecal, decal));

    // Detached without destruction: alive, no longer following.
    EXPECT_EQ(children().removeChild(parent, 5, false), first);
    EXPECT_EQ(first->getComponent<ParentTransformCpt>(), nullptr);
    EXPECT_EQ(first->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(ChildTransformSystem::getChild(parent, 5), nullptr);

    // Teleporting the parent's children.
    parent->getComponent<TransformCpt>()->position = {6, 7};
    // Writing the parent's position does not move its children by itself; this call does, from the
    // component alone.
    ChildTransformSystem::teleportChildren(*parent->getComponent<ChildTransformCpt>());
    EXPECT_TRUE(at(decal->getComponent<TransformCpt>()->position, 6, 7));

    // Destroying the last child by template removes the parent's component.
    children().createChild(parent, HashedName("ground_decal").value);
    // Here the child is named by its layout, where removeChild takes its ID. The request queued
    // just before goes too, since the component is removed, which leaves nothing pending.
    children().destroyChild(parent, HashedName("ground_decal").value);
    EXPECT_NE(decal->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(parent->getComponent<ChildTransformCpt>(), nullptr);
    EXPECT_EQ(decal->getComponent<ParentTransformCpt>(), nullptr);

    // Operations on a parent without children do nothing.
    EXPECT_EQ(children().removeChild(parent, 5, true), nullptr);
    children().destroyChild(parent, HashedName("imhere").value);
    children().releaseAllChildren(parent);
    EXPECT_EQ(ChildTransformSystem::getChild(parent, 0), nullptr);
}

TEST_F(TransformTest, AChildDestroyedAtOnceElsewhereIsForgottenAtTheNextUpdate) {
    Entity* parent = game.spawnActive("hero", 1, 1);
    children().createChild(parent, HashedName("imhere").value);
    game.frame();
    Entity* child = ChildTransformSystem::getChild(parent, 0);
    ASSERT_NE(child, nullptr);
    // The parent is not told, so its entry outlives the child until the next update. The local
    // child pointer must not be used after this line.
    ActorFactory::destroyActor(child, true);
    game.frame();
    EXPECT_TRUE(parent->getComponent<ChildTransformCpt>()->children.empty());
    // A new request for the same template makes a new child.
    children().createChild(parent, HashedName("imhere").value);
    game.frame();
    EXPECT_NE(ChildTransformSystem::getChild(parent, 0), nullptr);
}

TEST_F(TransformTest, TheCallbackOfARequestReceivesTheChild) {
    Entity* parent = game.spawnActive("hero", 1, 1);
    Entity* seen = nullptr;
    // The callback writes to a local variable by reference, which is fine because the frame that
    // creates the child runs inside this test.
    children().createChildCallback(parent, HashedName("imhere").value, [&](Entity* child) { seen = child; });
    game.frame();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(seen, ChildTransformSystem::getChild(parent, 0));
}

TEST_F(TransformTest, TheDefinitionHashesItsChildNames) {
    ChildTransformCptGD gd;
    gd.setChildName("imhere");
    gd.children.resize(1);
    gd.children[0].set("decal", "ground_decal");
    // The setters store hashes and register the text, so the name can still be looked up from the
    // number. In set() the first argument becomes the ID and the second the layout name.
    EXPECT_EQ(gd.childNameHash, djb2Hash("imhere"));
    EXPECT_EQ(gd.children[0].idHash, djb2Hash("decal"));
    EXPECT_EQ(gd.children[0].nameHash, djb2Hash("ground_decal"));
    EXPECT_STREQ(lookupHashedName(djb2Hash("ground_decal")), "ground_decal");
    EXPECT_STREQ(ChildTransformCptGD::ChildInfo::classDesc().name, "ChildTransformCptGD::ChildInfo");
    EXPECT_EQ(ChildTransformCptGD::ChildInfo::classDesc().parent, nullptr);
}

} // namespace
