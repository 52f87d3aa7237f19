#include "game/rules/RulesSystems.h"

#include "engine/core/hash/HashedName.h"
#include "game/characters/movement/Direction.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

std::vector<float> stampsOf(const FollowerCpt& follower) {
    std::vector<float> stamps;
    for (const FollowerSample& s : follower.m_samples) stamps.push_back(s.stamp);
    return stamps;
}

class FollowerWorld : public testing::Test {
protected:
    FollowerWorld() {
        game.makeLayout("target")->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("ball")->addComponent<TransformCpt>(nullptr, false);
        game.startPlay();
        target = game.spawnActive("target", 2.0f, 2.0f);
    }
    FollowerSystem& followers() { return *game.world().m_followerSystem; }
    Vector2& targetAt() { return target->getComponent<TransformCpt>()->position; }
    Vector2 positionOf(FollowerCpt* f) { return f->getEntity()->getComponent<TransformCpt>()->position; }
    // A follower at the given distance, in the world's filters.
    FollowerCpt* spawn(float distance) {
        FollowerCpt* f = followers().spawnFollower(HashedName("ball").value, target);
        if (f) f->m_followDistance = distance;
        game.engine->activateSpawnedActors();
        return f;
    }

    GameTestWorld game;
    Entity* target = nullptr;
};

// The path is sampled every 0.03 tiles of a move of at most a tile; a longer jump adds one sample.
TEST_F(FollowerWorld, ATargetsPathIsSampledEvery3Hundredths) {
    FollowerCpt* f = spawn(2.0f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_target, target);
    followers().update(16);
    ASSERT_EQ(stampsOf(*f), std::vector<float>{0.0f});
    // Standing still adds nothing.
    followers().update(16);
    EXPECT_EQ(f->m_samples.size(), 1u);

    targetAt().x += 0.1f;
    followers().update(16);
    const std::vector<float> stamps = stampsOf(*f);
    ASSERT_EQ(stamps.size(), 5u);
    EXPECT_NEAR(stamps[1], 0.03f, 1e-5f);
    EXPECT_NEAR(stamps[2], 0.06f, 1e-5f);
    EXPECT_NEAR(stamps[3], 0.09f, 1e-5f);
    EXPECT_NEAR(stamps[4], 0.1f, 1e-5f);
    EXPECT_NEAR(f->m_pathLength, 0.1f, 1e-5f);
    // The last sample lies on the target.
    EXPECT_FLOAT_EQ(f->m_samples.back().x, targetAt().x);
    EXPECT_FLOAT_EQ(f->m_samples.back().y, targetAt().y);
    EXPECT_TRUE(positionOf(f) == Vector2(2.0f, 2.0f));

    // A 5-tile jump adds one sample covering it; the follower, 2 behind, stays before the jump
    // until the path beyond it is more than 2 long, then stands past the jump.
    const size_t before = f->m_samples.size();
    const float length = f->m_pathLength;
    targetAt().x += 5.0f;
    followers().update(16);
    ASSERT_EQ(f->m_samples.size(), before + 1);
    EXPECT_NEAR(f->m_samples.back().stamp, length + 5.0f, 1e-4f);
    const float beforeJump = positionOf(f).x;
    for (int step = 0; step < 2; ++step) {
        targetAt().x += 0.5f;
        followers().update(16);
    }
    EXPECT_LT(positionOf(f).x, beforeJump + 0.2f);
    for (int step = 0; step < 2; ++step) {
        targetAt().x += 0.6f;
        followers().update(16);
    }
    // The follower moves at the start of an update, on the path as the last update left it.
    followers().update(16);
    EXPECT_GE(positionOf(f).x, 7.1f - 1e-4f);
    EXPECT_LE(positionOf(f).x, targetAt().x - 2.0f + 0.03f);
}

// A follower at distance 0 shows its target's positions of the same frame; a dead target's
// follower goes at the next update.
TEST_F(FollowerWorld, AFollowerSitsOnItsTargetAndGoesWithIt) {
    FollowerCpt* f = spawn(0.0f);
    ASSERT_NE(f, nullptr);
    targetAt() = Vector2(5.0f, 1.0f);
    target->getComponent<TransformCpt>()->previousPosition = Vector2(4.5f, 1.0f);
    followers().update(16);
    EXPECT_TRUE(positionOf(f) == Vector2(5.0f, 1.0f));
    EXPECT_TRUE(f->getEntity()->getComponent<TransformCpt>()->previousPosition == Vector2(4.5f, 1.0f));

    DeadSystem::setDead(target, true, 1);
    followers().update(16);
    EXPECT_NE(f->getEntity()->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_FALSE(f->getEntity()->hasTag(kTagActive));
    // Destroying is null-safe.
    followers().destroyFollower(nullptr);
}

// A follower's layout without a FollowerCpt gets one; outside a running game none is made.
TEST_F(FollowerWorld, SpawningNeedsARunningGame) {
    game.engine->setGameOver(true);
    EXPECT_EQ(followers().spawnFollower(HashedName("ball").value, target), nullptr);
    game.engine->setGameOver(false);
    game.engine->setGameStarted(false);
    EXPECT_EQ(followers().spawnFollower(HashedName("ball").value, target), nullptr);
    game.engine->setGameStarted(true);
    EXPECT_EQ(followers().spawnFollower(HashedName("ball").value, nullptr), nullptr);
    FollowerCpt* f = followers().spawnFollower(HashedName("ball").value, target);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(positionOf(f) == Vector2(2.0f, 2.0f));
    f->m_samples.push_back({1.0f, 2.0f, 3.0f});
    f->m_pathLength = 1.0f;
    f->m_followDistance = 0.5f;
    f->reset();
    EXPECT_EQ(f->m_target, nullptr);
    EXPECT_TRUE(f->m_samples.empty());
    EXPECT_EQ(f->m_pathLength, 0.0f);
    EXPECT_EQ(f->m_followDistance, 0.5f);
}

class WormholeWorld : public testing::Test {
protected:
    WormholeWorld() {
        Entity* prototype = game.makeLayout("wormhole");
        prototype->addComponent<TransformCpt>(nullptr, false);
        prototype->addComponent<WormholeCpt>(nullptr, false);
        game.makeLayout("decoration")->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("spark")->addComponent<TransformCpt>(nullptr, false);
    }
    Entity* wormholeAt(float x, float y, int32_t direction) {
        Entity* e = game.spawnActive("wormhole", x, y);
        e->getComponent<WormholeCpt>()->direction = direction;
        return e;
    }
    WormholeSystem& wormholes() { return *game.world().m_wormholeSystem; }

    GameTestWorld game;
};

// A wormhole faces its entry direction: UP 180 degrees, RIGHT 90, LEFT 270, DOWN 360.
TEST_F(WormholeWorld, WormholesFaceTheirEntryDirection) {
    const struct {
        int32_t direction;
        float orientation;
    } rows[] = {{UP, 180.0f}, {RIGHT, 90.0f}, {LEFT, 270.0f}, {DOWN, 360.0f}};
    std::vector<Entity*> placed;
    for (const auto& row : rows) placed.push_back(wormholeAt(1.5f + static_cast<float>(placed.size()), 1.5f, row.direction));
    wormholes().onLevelStart();
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_FLOAT_EQ(placed[i]->getComponent<TransformCpt>()->orientation, rows[i].orientation) << rows[i].direction;
        EXPECT_FLOAT_EQ(WormholeSystem::orientationOf(rows[i].direction), rows[i].orientation);
    }
    EXPECT_TRUE(wormholes().hasWormholes());
    EXPECT_EQ(placed[0]->getComponent<WormholeCpt>()->destinationRef.column, -1);
}

// The nearest wormhole strictly within range; range 0 finds nothing; equals give the earlier.
TEST_F(WormholeWorld, TheNearestWormholeWithinRange) {
    EXPECT_FALSE(wormholes().hasWormholes());
    EXPECT_EQ(wormholes().findNearestWormhole(Vector2(0, 0), 100.0f), nullptr);
    Entity* a = wormholeAt(1.0f, 0.0f, UP);
    Entity* b = wormholeAt(-1.0f, 0.0f, UP);
    Entity* c = wormholeAt(0.0f, 3.0f, UP);
    const Entity* first = game.world().m_wormholeSystem->getFilter()->getEntities().front();
    EXPECT_TRUE(first == a || first == b);
    const struct {
        Vector2 at;
        float range;
        const Entity* found;
    } rows[] = {{{0, 0}, 0.0f, nullptr}, {{0, 0}, 1.0f, nullptr}, {{0, 0}, 1.01f, first}, {{0, 2.5f}, 1.0f, c}, {{0.9f, 0}, 0.2f, a}, {{0, 0}, -5.0f, first}};
    for (const auto& row : rows) EXPECT_EQ(wormholes().findNearestWormhole(row.at, row.range), row.found) << row.range;
}

// Closing destroys every child but the cube skin's decoration, once.
TEST_F(WormholeWorld, ClosingAWormholeKeepsItsDecoration) {
    Entity* w = wormholeAt(1.5f, 1.5f, LEFT);
    ChildTransformSystem& children = *game.world().m_childTransformSystem;
    Entity* spark = game.spawnActive("spark", 1.5f, 1.5f);
    ASSERT_TRUE(children.addChild(w, 7, spark));
    // The default (jelly) cube skin's wormhole decoration.
    ASSERT_EQ(game.engine->getCubeSkinValue(), HashedName("teleporterjellyground").value);
    game.makeLayout("teleporterjellyground")->addComponent<TransformCpt>(nullptr, false);
    Entity* decoration = game.spawnActive("teleporterjellyground", 1.5f, 1.5f);
    ASSERT_TRUE(children.addChild(w, 0, decoration));
    wormholes().disableWormhole(w);
    EXPECT_FALSE(w->getComponent<WormholeCpt>()->m_active);
    EXPECT_NE(spark->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(decoration->getComponent<DestroyEntityCpt>(), nullptr);
    wormholes().disableWormhole(w);
    wormholes().disableWormhole(nullptr);
    EXPECT_FALSE(w->getComponent<WormholeCpt>()->m_active);
}

// Damage zones are registered and kept in their filter; nothing acts on them.
TEST(DamageZoneTest, DamageZonesAreOnlyKept) {
    GameTestWorld game;
    Entity* prototype = game.makeLayout("zone");
    prototype->addComponent<TransformCpt>(nullptr, false);
    prototype->addComponent<DamageZoneCpt>(nullptr, false);
    game.makeLayout("character")->addComponent<TransformCpt>(nullptr, false);
    game.startPlay();
    Entity* zone = game.spawnActive("zone", 1.5f, 1.5f);
    Entity* walker = game.spawnActive("character", 1.5f, 1.5f);
    game.frames(5);
    EXPECT_EQ(game.world().m_damageZoneSystem->getDamageFilter()->size(), 1u);
    EXPECT_EQ(game.world().m_damageZoneSystem->getDropperFilter()->size(), 0u);
    EXPECT_EQ(walker->getComponent<DeadCpt>(), nullptr);
    EXPECT_TRUE(zone->hasTag(kTagActive));
    EXPECT_EQ(std::string(DamageZoneCptGD::classDesc().name), "DamageZoneCptGD");
    EXPECT_EQ(DamageZoneCptGD().activationDelay, 0);
}

} // namespace
