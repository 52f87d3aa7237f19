/*
 * Checks the values that component types hold straight after construction, that their pools take
 * them in and release them, and that copying a component copies the containers it owns. Components
 * are made on entities of a real GameWorld, so they pass through the same registry and pools as in
 * the game. The constructor values sit in one table of named checks; a macro list covers creation
 * and release. The remaining tests take two or more components of a kind, change one and look at
 * the others.
 */
#include "game/root/GameWorld.h"

#include "engine/ecs/Entity.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// The fixture holds a world without an engine or a level, which is enough for components on bare
// entities. Each test gets a fresh fixture, so pool counts start again with each test.
class ComponentDefaultsTest : public testing::Test {
protected:
    // Puts the component on a new entity at each call, so two components of one type can exist
    // side by side, as the copy tests need. The pointer is borrowed from the entity: the tests
    // never delete it.
    template <class T>
    T* make() {
        Entity* entity = world.createEntity(false);
        return entity->addComponent<T>(nullptr, false);
    }
    // Compares exactly: negative zero passes, NaN fails.
    static bool isZero(const Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }
    static bool isZeroBox(const AARectangle& box) {
        return box.minX == 0 && box.minY == 0 && box.maxX == 0 && box.maxY == 0;
    }

    // Members are built in the order of declaration and destroyed in reverse, so the fake time
    // manager exists during the whole life of the world. Keep it above the world.
    KestoTest::FakeTimeMgr time;
    GameWorld world;
};

// The constructor's values of the component types that set more than their ComponentBase part.
TEST_F(ComponentDefaultsTest, ConstructorValuesOfEachType) {
    // Wrapping the checks in std::function lets lambdas about unrelated types share one table.
    // They capture the fixture by reference and are run before the test body ends, so nothing they
    // use can be gone by then.
    const std::vector<std::pair<const char*, std::function<void()>>> rows = {
        {"TransformCpt", [&] {
             auto* c = make<TransformCpt>();
             // All three positions start at (-1, -1), not at the origin; a transform that was
             // never placed therefore differs from one placed at (0, 0).
             for (const Vector2& p : {c->position, c->previousPosition, c->startPosition}) {
                 EXPECT_EQ(p.x, -1.0f);
                 EXPECT_EQ(p.y, -1.0f);
             }
             EXPECT_EQ(c->orientation, 0.0f);
             EXPECT_EQ(c->height, 0.0f);
             EXPECT_FALSE(c->horizontalFlipped);
         }},
        {"ParentTransformCpt", [&] { auto* c = make<ParentTransformCpt>(); EXPECT_EQ(c->childId, 0u); EXPECT_EQ(c->parent, nullptr); }},
        {"ChildTransformCpt", [&] { auto* c = make<ChildTransformCpt>(); EXPECT_TRUE(c->children.empty()); EXPECT_TRUE(c->pending.empty()); }},
        {"BoundingBoxCpt", [&] { EXPECT_TRUE(make<BoundingBoxCpt>()->isUnset()); }},
        {"CullingCpt", [&] { EXPECT_TRUE(isZeroBox(make<CullingCpt>()->box)); }},
        {"ViewBoundingBoxCpt", [&] { EXPECT_TRUE(isZeroBox(make<ViewBoundingBoxCpt>()->box)); }},
        {"ViewOffsetCpt", [&] { EXPECT_TRUE(isZero(make<ViewOffsetCpt>()->offset)); }},
        {"UsableCpt", [&] { EXPECT_TRUE(isZero(make<UsableCpt>()->offset)); }},
        {"DrawableCpt", [&] { for (float v : make<DrawableCpt>()->color) EXPECT_EQ(v, 1.0f); }},
        {"FillRectViewCpt", [&] { for (float v : make<FillRectViewCpt>()->color) EXPECT_EQ(v, 1.0f); }},
        {"GulperTrailCpt", [&] {
             auto* c = make<GulperTrailCpt>();
             EXPECT_TRUE(c->segments.empty());
             EXPECT_EQ(c->angle, -1.0f);
             for (float v : c->colour) EXPECT_EQ(v, 1.0f);
         }},
        {"JellyBounceCpt", [&] {
             auto* c = make<JellyBounceCpt>();
             for (float v : c->restColour) EXPECT_EQ(v, 1.0f);
             // Nothing has been added yet, so the room for three entries is there from the start
             // and is not the result of growth.
             EXPECT_EQ(c->active.capacity(), 3u);
             EXPECT_FALSE(c->fadeActive);
             // EXPECT_FLOAT_EQ allows a difference of four units in the last place. It is used for
             // values such as 0.05 that binary floats can only approximate; 1.0f and the like are
             // compared exactly.
             EXPECT_FLOAT_EQ(c->minimumFactor, 0.05f);
         }},
        {"DirectionCpt", [&] {
             auto* c = make<DirectionCpt>();
             EXPECT_EQ(c->direction, NONE);
             EXPECT_TRUE(isZero(c->motion));
             EXPECT_TRUE(isZero(c->wishedDirection));
         }},
        {"GulperCpt", [&] {
             auto* c = make<GulperCpt>();
             EXPECT_EQ(c->hat.name, "Default");
             EXPECT_EQ(c->hat.partType, 2);
             EXPECT_EQ(c->power, nullptr);
             EXPECT_EQ(c->powerUpType, -1);
             // A character that no controller claims keeps this -1 after a level load; a
             // controllerNum of 2 turns it into 1, as the tutorial test of the engine shows.
             EXPECT_EQ(c->playerIndex, -1);
             EXPECT_TRUE(c->comeIn);
         }},
        {"CharacterCpt", [&] {
             auto* c = make<CharacterCpt>();
             EXPECT_EQ(c->stateTypeId, Kesto::kNoComponentType);
             EXPECT_EQ(c->carriedDots, 0.0f);
             EXPECT_EQ(c->lastBumperId, -1);
             EXPECT_EQ(c->lastBumpTime, -1);
             EXPECT_EQ(c->characterOffset, 0.0f);
         }},
        {"BumpStateCpt", [&] {
             auto* c = make<BumpStateCpt>();
             EXPECT_EQ(c->speedFactor, 1.0f);
             EXPECT_EQ(c->elapsed, 0);
             EXPECT_TRUE(isZero(c->origin));
             EXPECT_EQ(c->bumperId, -1);
         }},
        {"StopStateCpt", [&] { auto* c = make<StopStateCpt>(); EXPECT_EQ(c->elapsed, 0); EXPECT_EQ(c->duration, -1); }},
        {"GulperAIControllerCpt", [&] {
             auto* c = make<GulperAIControllerCpt>();
             // The extra parentheses keep the commas inside the braces from being read as
             // separators of the macro's arguments.
             EXPECT_EQ(c->flipChanceByDifficulty, (std::array<float, 3>{75, 50, 25}));
             // Samples from rows 0, 3 and 5 stand in for the whole table. The radii differ, 18
             // against 20, so a table filled with one repeated row would fail.
             EXPECT_EQ(c->profiles[0].influenceRadius, 18.0f);
             EXPECT_EQ(c->profiles[3].influenceRadius, 20.0f);
             EXPECT_FLOAT_EQ(c->profiles[5].baitedOther, 10.0f);
             EXPECT_FLOAT_EQ(c->profiles[0].plainOther, -0.7f);
             EXPECT_EQ(c->playerIndex, -1);
         }},
        {"CharacterSenderCpt", [&] {
             auto* c = make<CharacterSenderCpt>();
             EXPECT_EQ(c->lastSendTime, 0);
             EXPECT_EQ(c->lastSentState.targetSlot, 0xFFFF);
             EXPECT_EQ(c->lastSentState.guid, kInvalidActorGuid);
             EXPECT_EQ(c->lastSentState.stateCode, 2);
         }},
        {"CharacterReceiverCpt", [&] {
             auto* c = make<CharacterReceiverCpt>();
             EXPECT_EQ(c->lastState.value, 0xFFFF);
             EXPECT_EQ(c->mode, CharacterReceiverState::kModeWaiting);
             EXPECT_TRUE(c->snapped);
             EXPECT_EQ(c->receiveTime, 0);
         }},
        {"ViewTransformCpt", [&] {
             auto* c = make<ViewTransformCpt>();
             EXPECT_EQ(c->scale, 1.0f);
             EXPECT_EQ(c->z, 0.0f);
             for (float v : c->color) EXPECT_EQ(v, 1.0f);
         }},
        {"TextLabelCpt", [&] { auto* c = make<TextLabelCpt>(); EXPECT_NE(c->getFactoryView(), nullptr); EXPECT_EQ(c->getLabel(), nullptr); }},
        {"CameraModifierCpt", [&] {
             auto* c = make<CameraModifierCpt>();
             // The inner box is 200 units wide and the outer one 400, both centred on the origin,
             // so the inner box lies wholly within the outer one from the start.
             EXPECT_EQ(c->inBox, AARectangle(-100.0f, -100.0f, 100.0f, 100.0f));
             EXPECT_EQ(c->outBox, AARectangle(-200.0f, -200.0f, 200.0f, 200.0f));
             EXPECT_EQ(c->shake, 0.0f);
             EXPECT_EQ(c->camera, nullptr);
         }},
        {"CameraScaleModifierCpt", [&] {
             auto* c = make<CameraScaleModifierCpt>();
             EXPECT_EQ(c->inBox, AARectangle(-100.0f, -100.0f, 100.0f, 100.0f));
             EXPECT_EQ(c->transitionDuration, 1000);
         }},
        {"Skinned3DObjectCpt", [&] {
             auto* c = make<Skinned3DObjectCpt>();
             EXPECT_EQ(c->animationSpeed, 1.0f);
             // Scale starts at 0 here, while the scale of ViewTransformCpt starts at 1. Code that
             // adds this component has to set a scale before it relies on one.
             for (float v : c->scale) EXPECT_EQ(v, 0.0f);
             for (float v : c->angles) EXPECT_EQ(v, 0.0f);
             EXPECT_EQ(c->randomIndex, -1);
             EXPECT_EQ(c->orientation[3], 1.0f);
             EXPECT_EQ(c->getAssembly(), nullptr);
             EXPECT_EQ(c->getSingleObject(), nullptr);
             EXPECT_TRUE(c->partResources.empty());
         }},
        {"FollowerCpt", [&] {
             auto* c = make<FollowerCpt>();
             EXPECT_EQ(c->m_target, nullptr);
             EXPECT_EQ(c->m_followDistance, 0.0f);
             EXPECT_EQ(c->m_pathLength, 0.0f);
             EXPECT_TRUE(c->m_samples.empty());
         }},
        {"WormholeCpt", [&] {
             auto* c = make<WormholeCpt>();
             // Level cells count from 0, so (0, 0) is a real cell and could not mean that no
             // destination is set; -1 can.
             EXPECT_EQ(c->destinationRef.column, -1);
             EXPECT_EQ(c->destinationRef.row, -1);
             EXPECT_TRUE(c->m_active);
         }},
        {"LaserCpt", [&] {
             auto* c = make<LaserCpt>();
             EXPECT_FALSE(c->firing);
             EXPECT_EQ(c->direction, 4);
             EXPECT_EQ(c->chargeTime, 0.0f);
             EXPECT_EQ(c->holder, nullptr);
         }},
        {"AirStrikeCpt", [&] {
             auto* c = make<AirStrikeCpt>();
             EXPECT_TRUE(c->strikeTargets.empty());
             EXPECT_EQ(c->nextStrike, 0);
             EXPECT_EQ(c->playerIndex, -1);
         }},
        {"SlowDownCpt", [&] {
             auto* c = make<SlowDownCpt>();
             EXPECT_EQ(c->smallBall, nullptr);
             EXPECT_EQ(c->largeBall, nullptr);
             EXPECT_EQ(c->holder, nullptr);
         }},
        {"StrikeTargetCpt", [&] {
             auto* c = make<StrikeTargetCpt>();
             EXPECT_EQ(c->active, 0);
             EXPECT_EQ(c->timeLeft, 0.0f);
             EXPECT_EQ(c->missile, nullptr);
         }},
        {"StrikeExplosionCpt", [&] {
             auto* c = make<StrikeExplosionCpt>();
             EXPECT_EQ(c->elapsed, 0.0f);
             EXPECT_EQ(c->phase2, 0.0f);
         }},
        {"CubeJellyCpt", [&] {
             auto* c = make<CubeJellyCpt>();
             for (float v : c->colour) EXPECT_EQ(v, 1.0f);
             EXPECT_EQ(c->height, 1.0f);
             EXPECT_EQ(c->restHeight, 1.0f);
         }},
        {"PowerUpPelletCpt", [&] { auto* c = make<PowerUpPelletCpt>(); EXPECT_FALSE(c->taken || c->spawned); }},
        {"PowerDownPelletCpt", [&] { EXPECT_FALSE(make<PowerDownPelletCpt>()->taken); }},
        {"GlitchwaveCpt", [&] {
             auto* c = make<GlitchwaveCpt>();
             EXPECT_FALSE(c->m_active);
             EXPECT_EQ(c->m_radius, 0.0f);
             EXPECT_EQ(c->m_speed, 0.0f);
         }},
        {"EnergizedPowerupCpt", [&] { EXPECT_EQ(make<EnergizedPowerupCpt>()->holder, nullptr); }},
    };
    // The type's name is attached to each failure inside the check. EXPECT macros do not stop the
    // test, so one wrong type does not hide the rows after it.
    for (const auto& [name, check] : rows) {
        SCOPED_TRACE(name);
        check();
    }
}

// Every type can be created, names itself and is released through its pool.
TEST_F(ComponentDefaultsTest, EveryTypeIsCreatedAndDestroyedThroughItsPool) {
    // One entity carries a component of each listed type, which is why each pool is expected to
    // hold exactly one live component.
    Entity* entity = world.createEntity(false);
// The braces give each expansion its own c, so the macro can be repeated in one function.
// ASSERT_NE leaves the test on null, as the lines after it dereference c. The type is spelled once
// and turned into text with #X, so a registered name that differs from the class name fails, both
// as a string and as a hash.
#define ADD(X)                                                                              \
    {                                                                                       \
        ComponentBase* c = entity->addComponent(Component<X>::GetTypeId(), nullptr, false); \
        ASSERT_NE(c, nullptr) << #X;                                                        \
        EXPECT_STREQ(c->getName(), #X);                                                     \
        EXPECT_EQ(c->getHashedName().value, djb2Hash(#X));                                  \
        EXPECT_EQ(world.getComponentRegistry().getPool(c->getTypeId())->liveCount(), 1u);   \
    }
    GULPER_COMPONENT_TYPES(ADD)
#undef ADD
    world.destroyEntity(entity, false);
    // Ids 0 to 79 are walked, and each must have a pool because getPool(id) is dereferenced at
    // once. The bound is written by hand, so a change in the number of component types has to be
    // carried over to it.
    for (uint32_t id = 0; id < 80; ++id) EXPECT_EQ(world.getComponentRegistry().getPool(id)->liveCount(), 0u) << id;
}

// A capacity of 5 together with usesHeap() being false means that the room lies inside the
// component: up to five hooks can be added without an allocation.
TEST_F(ComponentDefaultsTest, HookableKeepsFiveHooksInside) {
    auto* c = make<HookableCpt>();
    EXPECT_TRUE(c->triggersRef.empty());
    EXPECT_EQ(c->hooks.capacity(), 5u);
    EXPECT_FALSE(c->hooks.usesHeap());
}

// The two reasons for being unavailable are tested apart: the first pellet is dead but not taken,
// the second is taken but not dead.
TEST_F(ComponentDefaultsTest, APelletIsAvailableUntilTakenOrDead) {
    auto* pellet = make<PowerUpPelletCpt>();
    EXPECT_TRUE(pellet->isAvailable());
    // Nothing in the pellet itself changes here, so isAvailable() has to look at the other
    // components of its entity when it is asked.
    pellet->getEntity()->addComponent<DeadCpt>(nullptr, false);
    EXPECT_FALSE(pellet->isAvailable());
    auto* other = make<PowerDownPelletCpt>();
    other->taken = true;
    EXPECT_FALSE(other->isAvailable());
    auto* copy = make<PowerDownPelletCpt>();
    // The taken flag travels with the copy although it is state gained during play, so a copy of a
    // taken pellet is taken too.
    copy->copyFrom(*other);
    EXPECT_TRUE(copy->taken);
    EXPECT_STREQ(PowerUpPelletCptGD().getComponentName(), "PowerUpPelletCpt");
}

// Each controller holds its own set of profiles. A change to one reaches neither another
// controller nor the built-in table, until copyFrom() carries it across.
TEST_F(ComponentDefaultsTest, BotAIProfilesAreCopiedWhole) {
    auto* first = make<GulperAIControllerCpt>();
    auto* second = make<GulperAIControllerCpt>();
    // 99 differs from the built-in 5 of this row, so a shared table would show up in both of the
    // next two checks.
    first->profiles[2].energizedOther = 99.0f;
    EXPECT_EQ(second->profiles[2].energizedOther, 5.0f);
    EXPECT_EQ(builtInBotAIProfiles()[2].energizedOther, 5.0f);
    second->copyFrom(*first);
    EXPECT_EQ(second->profiles[2], first->profiles[2]);
}

// Source and target stay alive together after the copy and are torn down with the same world, so
// each must own its text and segments; shared storage would be released twice.
TEST_F(ComponentDefaultsTest, CopyingAComponentCopiesItsOwnedStorage) {
    auto* source = make<GulperCpt>();
    // 64 characters are more than the common std::string implementations keep inside the object,
    // so the text lives in an allocation of its own and the copy has to make another.
    source->hat.name = std::string(64, 's');
    auto* target = make<GulperCpt>();
    target->applyFrom(*source);
    EXPECT_EQ(target->hat.name, source->hat.name);
    auto* trail = make<GulperTrailCpt>();
    // Segment i lies at x = i. Finding x = 4 at index 4 of the copy shows that the order is kept
    // as well as the number of segments.
    for (int i = 0; i < 5; ++i) trail->segments.push_back({Kesto::Vector2(float(i), 0.0f), nullptr, 90.0f, -1});
    auto* trailCopy = make<GulperTrailCpt>();
    trailCopy->copyFrom(*trail);
    EXPECT_EQ(trailCopy->segments.size(), 5u);
    EXPECT_EQ(trailCopy->segments[4].position.x, 4.0f);
}

} // namespace
