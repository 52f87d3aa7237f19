/*
 * Fills a source entity with links to another entity and with plain values, copies it along
 * several routes and checks each copy with the same helper. Links must be gone, because a copy
 * would otherwise act on entities that belong to its source, while plain values must arrive
 * unchanged. Copying an entity onto itself is the exception and keeps its links. The sources come
 * both from the pool and from the heap, and the heap ones are collected for the fixture to
 * destroy.
 */
#include "game/root/GameWorld.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityMgr.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// Copies of entities whose components link to other entities: the copy keeps the plain state and
// none of the links, whichever way it is made.
class ComponentCopyTest : public testing::Test {
protected:
    // The source entity: every linking component filled with links to `other` and plain values.
    Entity* makeSource(bool outOfContext) {
        // Heap entities are remembered for TearDown; the pooled ones are left to the world.
        Entity* source = world.getEntityMgr().createEmptyEntity(outOfContext, false);
        if (outOfContext) heap.push_back(source);
        auto* children = source->addComponent<ChildTransformCpt>(nullptr, false);
        // Key 7, id 3 and the pointer are told apart later: the entry and its id must survive
        // while its entity becomes null.
        children->children[7] = ChildTransformCpt::ChildEntry{3, other};
        children->pending.push_back(ChildTransformCpt::PendingChild{11, 12, nullptr});
        auto* parent = source->addComponent<ParentTransformCpt>(nullptr, false);
        parent->parent = other;
        parent->childId = 99;
        auto* follower = source->addComponent<FollowerCpt>(nullptr, false);
        follower->m_target = other;
        follower->m_followDistance = 5.0f;
        // The sample holds only numbers, so unlike the target it belongs to the state that is
        // copied.
        follower->m_samples.push_back({0.5f, 1.0f, 2.0f});
        auto* strike = source->addComponent<AirStrikeCpt>(nullptr, false);
        strike->availableTargets.push_back(other);
        strike->targetedCharacters.push_back(other);
        strike->strikeTargets.push_back(other);
        strike->timings.push_back(3.0f);
        strike->nextStrike = 1;
        auto* target = source->addComponent<StrikeTargetCpt>(nullptr, false);
        target->missile = other;
        target->effects.push_back(other);
        target->explosions.push_back(other);
        target->waveStep = 4;
        return source;
    }
    // Two rules for links: a pointer stored beside other data is set to null and its entry stays,
    // while a list of bare pointers is emptied. The sizes of 1 also show that copying replaces the
    // old contents; appending would give 2 on the route that copies twice. A failed ASSERT leaves
    // only this helper, so the remaining routes still run.
    static void expectCopiedWithoutLinks(Entity* copy) {
        ASSERT_NE(copy, nullptr);
        auto* children = copy->getComponent<ChildTransformCpt>();
        ASSERT_NE(children, nullptr);
        // The size is asserted first because at(7) throws if the entry is absent.
        ASSERT_EQ(children->children.size(), 1u);
        EXPECT_EQ(children->children.at(7).id, 3u);
        EXPECT_EQ(children->children.at(7).entity, nullptr);
        ASSERT_EQ(children->pending.size(), 1u);
        EXPECT_EQ(children->pending[0].id, 11u);
        EXPECT_EQ(children->pending[0].templateHash, 12u);
        auto* parent = copy->getComponent<ParentTransformCpt>();
        EXPECT_EQ(parent->parent, nullptr);
        EXPECT_EQ(parent->childId, 99u);
        auto* follower = copy->getComponent<FollowerCpt>();
        EXPECT_EQ(follower->m_target, nullptr);
        EXPECT_EQ(follower->m_followDistance, 5.0f);
        EXPECT_EQ(follower->m_samples.size(), 1u);
        auto* strike = copy->getComponent<AirStrikeCpt>();
        EXPECT_TRUE(strike->availableTargets.empty());
        EXPECT_TRUE(strike->targetedCharacters.empty());
        EXPECT_TRUE(strike->strikeTargets.empty());
        EXPECT_EQ(strike->timings.size(), 1u);
        EXPECT_EQ(strike->nextStrike, 1);
        auto* target = copy->getComponent<StrikeTargetCpt>();
        EXPECT_EQ(target->missile, nullptr);
        EXPECT_TRUE(target->effects.empty());
        EXPECT_TRUE(target->explosions.empty());
        EXPECT_EQ(target->waveStep, 4);
    }
    // Runs while the world member still exists, which the entity manager needs to destroy the heap
    // sources.
    void TearDown() override {
        for (Entity* e : heap) world.getEntityMgr().destroyEntity(e, false);
    }

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    // Made through the world, so it must stay declared after it: members are initialised in
    // declaration order.
    Entity* other = world.createEntity(false);
    std::vector<Entity*> heap;
};

TEST_F(ComponentCopyTest, CopiesDropLinksToOtherEntities) {
    // Each route is a function, so its source is built when the loop reaches it, inside the trace
    // that names the route in a failure.
    const std::vector<std::pair<const char*, std::function<Entity*()>>> ways = {
        {"createEntityFrom a pooled entity",
         [&] { return world.getEntityMgr().createEntityFrom(*makeSource(false), false, true); }},
        {"createEntityFrom a heap prototype",
         [&] { return world.getEntityMgr().createEntityFrom(*makeSource(true), false, true); }},
        {"copyFrom onto an existing entity",
         [&] {
             Entity* copy = world.createEntity(false);
             copy->copyFrom(*makeSource(false), true);
             return copy;
         }},
        {"copyFrom onto components the entity already has",
         [&] {
             // The follower exists beforehand, so the copy meets a component already in place
             // instead of adding one; its link must be dropped there as well.
             Entity* copy = world.createEntity(false);
             copy->addComponent<FollowerCpt>(nullptr, false);
             copy->copyFrom(*makeSource(false), false);
             return copy;
         }},
        {"updateComponentsFrom",
         [&] {
             // The first copy gives the entity all the components; the update then writes over
             // them from a second, heap-made source, whose links must not come through either.
             Entity* copy = world.createEntity(false);
             copy->copyFrom(*makeSource(false), false);
             copy->updateComponentsFrom(*makeSource(true));
             return copy;
         }},
    };
    for (const auto& [name, make] : ways) {
        SCOPED_TRACE(name);
        expectCopiedWithoutLinks(make());
    }
}

// Source and copy are the same object here, so dropping links as for a normal copy would wipe the
// entity's own.
TEST_F(ComponentCopyTest, CopyOntoItselfKeepsTheLinks) {
    Entity* source = makeSource(false);
    source->copyFrom(*source, false);
    EXPECT_EQ(source->getComponent<ParentTransformCpt>()->parent, other);
    EXPECT_EQ(source->getComponent<ChildTransformCpt>()->children.at(7).entity, other);
    // Still one effect: the list was neither cleared nor doubled.
    EXPECT_EQ(source->getComponent<StrikeTargetCpt>()->effects.size(), 1u);
}

} // namespace
