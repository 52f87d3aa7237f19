/*
 * Drives the end of an entity's life in a test world: marking and removal, the auto-kill countdown
 * with its follow-up entity, and the wait of a dead ghost before its respawn is asked for. A test
 * builds entities from two small layouts, calls a system's update with a chosen time, and reads
 * the result from components, recorded events or the spawned actors. Auto-kill takes the
 * milliseconds that have passed, whereas the dead system takes the current time and compares it
 * with the time of death. A kill shows first as a DestroyEntityCpt; the entity itself goes in a
 * later pass of the destroy manager.
 */
#include "support/GameTestWorld.h"

#include "engine/graphics/GameElement.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/reflection/ReadLua.h"
#include "game/characters/CharacterComponents.h"
#include "game/world/OnlineComponents.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/RulesComponents.h"
#include "game/rules/powers/ElectricFieldCpt.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Supplies the game mode and the hurry-up state from plain fields that a test can change between
// updates. It installs itself on construction and installs null on destruction, so two of them
// must not overlap: the first to go would uninstall the other.
class TestMatch : public MatchServices {
public:
    TestMatch() { install(this); }
    ~TestMatch() override { install(nullptr); }
    int32_t getGameMode() override { return mode; }
    bool isHurryUp() override { return hurryUp; }

    int32_t mode = kModeBattle;
    bool hurryUp = false;
};

// A view that plays until told to stop.
class PlayingView : public GameElement {
public:
    PlayingView() { start(); }
};

class LifeCycleTest : public testing::Test {
protected:
    // Copies the shared battle configuration before a test can change it; the destructor writes
    // the copy back so that changed values do not leak into the next test. The two layouts carry
    // just a transform, and tests add the other components they need.
    LifeCycleTest() : savedConfig(getBattleConfig()) {
        spark = game.makeLayout("spark");
        spark->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("hero")->addComponent<TransformCpt>(nullptr, false);
    }
    ~LifeCycleTest() override { getBattleConfig() = savedConfig; }

    bool isLive(Entity* e) { return game.world().getEntityMgr().isLive(e); }
    // An active entity with an AutoKillCpt of the definition.
    Entity* timed(const AutoKillCptGD& gd, bool drawable = false) {
        // The component is given the address of the definition, so callers keep the definition in
        // a local that lives as long as they update the entity.
        Entity* e = game.spawnActive("hero", 3.0f, 4.0f);
        if (drawable) e->addComponent<DrawableCpt>();
        e->addComponent<AutoKillCpt>(&gd);
        return e;
    }
    static AutoKillCptGD definition(int32_t type, float timeOut, const char* next = "") {
        AutoKillCptGD gd;
        gd.type = type;
        gd.timeOut = timeOut;
        gd.setNextEntity(next);
        return gd;
    }
    // A dead ghost at (x, y), active, died at the time.
    Entity* deadGhost(float x, float y, int64_t diedAt) {
        // diedAt is on the same clock as the time later passed to the dead system's update; the
        // difference between the two is what the respawn delay is measured against.
        Entity* e = game.spawnActive("hero", x, y);
        e->addComponent<GhostCpt>();
        DeadSystem::setDead(e, true, diedAt);
        return e;
    }
    Entity* titleCharacter(float x, float y) {
        Entity* e = game.spawnActive("hero", x, y);
        e->addComponent<GulperCpt>();
        return e;
    }
    // Collects the respawn requests among the posted events, oldest first. The list is cumulative:
    // a test that wants a fresh count has to clear game.events.posted. The payload is raw bytes,
    // hence the memcpy into a typed event instead of a cast.
    std::vector<RespawnGhostEvent> respawns() {
        std::vector<RespawnGhostEvent> found;
        for (const auto& p : game.events.posted) {
            if (p.type != BaseEvent<RespawnGhostEvent>::getTypeId()) continue;
            EXPECT_EQ(p.payload.size(), 32u);
            RespawnGhostEvent e;
            std::memcpy(&e, p.payload.data(), sizeof e);
            found.push_back(e);
        }
        return found;
    }
    DeadSystem& dead() { return *game.world().m_deadSystem; }
    AutoKillSystem& autoKill() { return *game.world().m_autoKillSystem; }

    BattleConfig savedConfig;
    Entity* spark = nullptr;
    // Declared before game on purpose of order: members are built top to bottom and destroyed in
    // reverse, so the match services are installed before the world exists and stay until it is
    // gone.
    TestMatch match;
    GameTestWorld game;
};

TEST_F(LifeCycleTest, MarkedEntitiesLiveOneMoreFrameWithoutActiveOrGoAtOnceOnRequest) {
    Entity* e = game.spawnActive("hero", 1, 1);
    game.frame(); // frame N: marked after its step 2
    game.engine->destroyActor(e);
    game.engine->destroyActor(e); // a second mark changes nothing
    EXPECT_FALSE(e->hasTag(kTagActive));
    EXPECT_EQ(e->getComponent<DestroyEntityCpt>()->waitCounter, 0);
    game.frame(); // N + 1: still there
    ASSERT_TRUE(isLive(e));
    EXPECT_EQ(e->getComponent<DestroyEntityCpt>()->waitCounter, 1);
    game.frame(); // N + 2: gone
    EXPECT_FALSE(isLive(e));

    Entity* f = game.spawnActive("hero", 1, 1);
    game.engine->destroyActor(f);
    // With true the pass does not wait for the counter. Other tests use the pair destroyActor and
    // update(true) to clear away their entities.
    game.world().m_destroyEntityMgr->update(true);
    EXPECT_FALSE(isLive(f));
    EXPECT_STREQ(game.world().m_destroyEntityMgr->getAllFilter()->getName(), "Destroy All Entities Filter");
}

TEST_F(LifeCycleTest, AMarkedEntityInTheCullingRegionButNotListedHasItsViewReleased) {
    // A tile inside the visible rectangle: Culled without being an active actor.
    Entity* tile = game.world().createEntity();
    tile->addTag(kTagTile, true);
    tile->addTag(kTagCulled, true);
    tile->addComponent<ViewLayerCpt>();
    Entity* listed = game.spawnActive("hero", 1, 1);
    listed->addTag(kTagCulled, true);
    for (Entity* e : {tile, listed}) game.engine->destroyActor(e);
    game.world().m_destroyEntityMgr->update(true);
    // The count is compared with exactly 1, so a view released twice fails as much as one that is
    // kept.
    EXPECT_EQ(std::count(game.views.released.begin(), game.views.released.end(), tile), 1);
    EXPECT_EQ(std::count(game.views.released.begin(), game.views.released.end(), listed), 1);
    EXPECT_FALSE(isLive(tile));
    EXPECT_FALSE(isLive(listed));
}

TEST_F(LifeCycleTest, AutoKillCountsTheTimeOutDownByType) {
    struct Case {
        int32_t type;
        float timeOut;
        bool drawable;
        bool playing;
        int killedAtFrame; // 100 ms frames; 0: never within 10
    };
    // timeOut is in seconds and a frame takes off 100 ms. 0.5 s is 500 ms and reaches 0 in frame
    // 5, so reaching 0 is enough to kill. 0.1234 s leaves about 23 ms after frame 1 and ends in
    // frame 2. Type 1 counts down like types 0 and 2 when the entity has no DrawableCpt; with one
    // it waits, even if no view is listed for it. Type 3 does not count down.
    const Case cases[] = {
        {0, 0.5f, false, false, 5},
        {2, 0.5f, false, false, 5},
        {0, 0.0f, false, false, 1},
        {0, 0.1234f, false, false, 2},
        {1, 0.5f, false, false, 5},
        {1, 0.5f, true, false, 0},
        {1, 0.5f, true, true, 0},
        {3, 0.5f, false, false, 0},
    };
    for (const Case& c : cases) {
        const AutoKillCptGD gd = definition(c.type, c.timeOut);
        Entity* e = timed(gd, c.drawable);
        PlayingView view;
        if (c.playing) game.views.entityViews.push_back({e, &view});
        int killedAt = 0;
        for (int frame = 1; frame <= 10 && killedAt == 0; ++frame) {
            autoKill().update(100);
            if (e->getComponent<DestroyEntityCpt>()) killedAt = frame;
        }
        EXPECT_EQ(killedAt, c.killedAtFrame) << "type " << c.type << " timeOut " << c.timeOut << " drawable " << c.drawable;
        // The list holds a pointer to the local view, so it is emptied before the view goes out of
        // scope.
        game.views.entityViews.clear();
        game.engine->destroyActor(e);
        game.world().m_destroyEntityMgr->update(true);
    }
    // A finished view lets a type-1 entity count down.
    const AutoKillCptGD gd = definition(1, 0.0f);
    Entity* e = timed(gd, true);
    PlayingView finished;
    finished.stop();
    game.views.entityViews.push_back({e, &finished});
    // No time passes here: a time-out of 0 is already used up, so the stopped view alone decides
    // the kill.
    autoKill().update(0);
    EXPECT_NE(e->getComponent<DestroyEntityCpt>(), nullptr);
    game.views.entityViews.clear();
}

TEST_F(LifeCycleTest, NextEntityTakesThePlaceAndTheChildIdOnceWhileKillsCreateEntities) {
    const AutoKillCptGD gd = definition(0, 0.1f, "spark");
    EXPECT_EQ(gd.nextEntityHash, HashedName("spark").value);
    Entity* parent = game.spawnActive("hero", 1, 1);
    Entity* child = timed(gd);
    ChildTransformSystem& children = *game.world().m_childTransformSystem;
    ASSERT_TRUE(children.addChild(parent, 77, child));
    // Moved after linking, so the child's own place differs from its parent's (1, 1) and the later
    // check can tell which of them the replacement ended up with.
    child->getComponent<TransformCpt>()->position = Vector2(6.5f, 7.5f);
    Entity* loose = timed(gd);
    loose->getComponent<TransformCpt>()->position = Vector2(2.0f, 3.0f);
    // The follow-up carries a lifetime of its own: it joins the filter while the walk runs.
    spark->addComponent<AutoKillCpt>(&gd, false);

    autoKill().update(100);
    EXPECT_NE(child->getComponent<DestroyEntityCpt>(), nullptr);
    Entity* replacement = ChildTransformSystem::getChild(parent, 77);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, child);
    EXPECT_EQ(replacement->getGDHash(), HashedName("spark").value);
    // Its place: the old child's, then its parent's as the parent links it.
    EXPECT_EQ(replacement->getComponent<TransformCpt>()->position, Vector2(1.0f, 1.0f));
    EXPECT_EQ(replacement->getComponent<ParentTransformCpt>()->childId, 77u);
    const auto& spawned = game.engine->getSpawnedActors();
    // One follow-up for each of the two killed entities. The spark's own definition names spark
    // again, so ticking the new ones in the same pass would kill them at once, 100 ms against 100
    // ms, and spawn more.
    ASSERT_EQ(spawned.size(), 2u);
    // The spawn order is left open; the loose one is found as whichever is not the replacement.
    Entity* other = spawned[0] == replacement ? spawned[1] : spawned[0];
    EXPECT_EQ(other->getComponent<TransformCpt>()->position, Vector2(2.0f, 3.0f));
    // The new ones were not ticked yet; a dead one is not killed twice.
    EXPECT_EQ(replacement->getComponent<DestroyEntityCpt>(), nullptr);
    autoKill().update(0);
    EXPECT_EQ(game.engine->getSpawnedActors().size(), 2u);
    EXPECT_EQ(replacement->getComponent<DestroyEntityCpt>(), nullptr);
    // 0.1 s is 100 ms, and the full amount is still there after a pass of 0 ms.
    EXPECT_FLOAT_EQ(replacement->getComponent<AutoKillCpt>()->countdown, 100.0f);
}

TEST_F(LifeCycleTest, ADeadGhostAsksForItsRespawnOnceAfterTheDelay) {
    struct Case {
        int32_t respawnTime;
        int64_t delay;
    };
    // Configured times of 0 and 2000 both give 1200, so the delay is not simply proportional to
    // the setting.
    for (const Case& c : {Case{2000, 1200}, Case{3000, 1700}, Case{0, 1200}}) {
        getBattleConfig().gulpGhostRespawnTime = c.respawnTime;
        EXPECT_EQ(DeadSystem::getGhostRespawnDelay(), c.delay);
    }
    getBattleConfig().gulpGhostRespawnTime = 3000;
    getBattleConfig().ghostRespawnOnlyWhenSafe = false;
    game.engine->getOnlineMgr().setLocalPlayerIndex(2);
    Entity* ghost = deadGhost(4.5f, 6.5f, 10000);
    titleCharacter(4.5f, 7.0f); // next to it: no safety wait without the flag
    // Death at 10000 plus a delay of 1700 gives 11700. The delay must be exceeded, not just
    // reached: 11700 posts nothing and 11701 does.
    dead().update(11700);
    EXPECT_TRUE(respawns().empty());
    dead().update(11701);
    const std::vector<RespawnGhostEvent> posted = respawns();
    ASSERT_EQ(posted.size(), 1u);
    // The sender is the local player index set above.
    EXPECT_EQ(posted[0].senderSlot, 2);
    EXPECT_EQ(posted[0].targetSlot, -1);
    EXPECT_EQ(posted[0].value, 0u);
    EXPECT_EQ(posted[0].x, 4.5f);
    EXPECT_EQ(posted[0].y, 6.5f);
    EXPECT_EQ(posted[0].guid, static_cast<int32_t>(getEntityGuid(ghost)));
    // Refused (the ghost is still dead): not asked again; a new death asks again.
    dead().update(11800);
    EXPECT_EQ(respawns().size(), 1u);
    DeadSystem::setDead(ghost, true, 20000);
    // The new death at 20000 starts a new delay, which ends at 21700.
    dead().update(21701);
    EXPECT_EQ(respawns().size(), 2u);
}

TEST_F(LifeCycleTest, TheSafetyWaitHoldsWhileATitleCharacterIsNear) {
    struct Case {
        int32_t mode;
        bool onlyWhenSafe;
        float distance;
        bool posted;
    };
    // The radius of 5 is inclusive: a hero at exactly 5.0 still holds the ghost back, 5.01 does
    // not. Battle mode applies the wait just when the flag is set, while learn mode applies it
    // with the flag off.
    const Case cases[] = {
        {MatchServices::kModeBattle, true, 4.99f, false},
        {MatchServices::kModeBattle, true, 5.0f, false},
        {MatchServices::kModeBattle, true, 5.01f, true},
        {MatchServices::kModeBattle, false, 1.0f, true},
        {MatchServices::kModeLearn, false, 1.0f, false},
        {MatchServices::kModeLearn, false, 6.0f, true},
    };
    for (const Case& c : cases) {
        match.mode = c.mode;
        getBattleConfig().ghostRespawnOnlyWhenSafe = c.onlyWhenSafe;
        getBattleConfig().ghostRespawnSafetyRadius = 5.0f;
        Entity* ghost = deadGhost(10.0f, 10.0f, 0);
        Entity* hero = titleCharacter(10.0f + c.distance, 10.0f);
        // Parked off the screen, it counts the same.
        if (c.mode == MatchServices::kModeLearn) {
            game.engine->deactivateActor(hero);
            game.engine->getActorGrid().add(AARectangle(10.0f + c.distance, 10.0f, 10.0f + c.distance, 10.0f), hero);
        }
        game.events.posted.clear();
        // With death at 0 the delay is long over at 5000, so distance, mode and flag decide the
        // outcome.
        dead().update(5000);
        EXPECT_EQ(respawns().size(), c.posted ? 1u : 0u) << c.mode << " " << c.onlyWhenSafe << " " << c.distance;
        // A dead title character does not count (its own respawn is asked for too).
        DeadSystem::setDead(hero, true, 0);
        dead().update(5000);
        const auto all = respawns();
        // Each row ends with one request for the ghost, whichever pass made it. A ghost held back
        // before is asked for now that the hero is dead, and one already asked for is not asked
        // for again. The hero's own request brings the total to 2.
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const RespawnGhostEvent& r) { return r.guid == static_cast<int32_t>(getEntityGuid(ghost)); }), 1);
        EXPECT_EQ(all.size(), 2u);
        // Both are removed so that the next row measures its ghost against its own hero only.
        for (Entity* e : {ghost, hero}) game.engine->destroyActor(e);
        game.world().m_destroyEntityMgr->update(true);
    }
}

// An active electric field widened by the safety radius holds the respawn back as a title character
// would; once the field is off, the ghost comes back.
TEST_F(LifeCycleTest, TheSafetyWaitHoldsWhileAnElectricFieldReachesTheGhost) {
    game.world().activateAll();
    getBattleConfig().ghostRespawnOnlyWhenSafe = true;
    getBattleConfig().ghostRespawnSafetyRadius = 5.0f;
    Entity* ghost = deadGhost(10.0f, 10.0f, 0);
    Entity* fieldActor = game.spawnActive("hero", 16.5f, 10.0f);
    ElectricFieldCpt* field = fieldActor->addComponent<ElectricFieldCpt>();
    field->active = true;
    field->radius = 2.0f; // 6.5 tiles away: inside 2 + 5
    dead().update(5000);
    EXPECT_TRUE(respawns().empty());
    field->active = false;
    // A held ghost is not dropped: its delay is already over, so the first update after the field
    // is off posts the request.
    dead().update(5016);
    ASSERT_EQ(respawns().size(), 1u);
    EXPECT_EQ(respawns()[0].guid, static_cast<int32_t>(getEntityGuid(ghost)));
}

TEST_F(LifeCycleTest, HurryUpDestroysDeadGhostsAndDeadThingsThatAreNotCharactersGo) {
    match.hurryUp = true;
    Entity* ghost = deadGhost(1, 1, 0);
    Entity* player = deadGhost(2, 2, 0);
    // This one is also known by a guid, so its removal is checked through the guid lookup.
    player->addComponent<OnlinePlayerCpt>()->onlineIndex = 3;
    game.engine->registerActorGuid(3, player);
    Entity* crate = game.spawnActive("hero", 3, 3);
    // The crate has no GhostCpt, yet being dead for longer than the delay is enough for it to go.
    DeadSystem::setDead(crate, true, 0);
    Entity* pellet = deadGhost(4, 4, 0);
    pellet->addComponent<PowerDownPelletCpt>();
    // 1000 ms have passed since this death at the time of the update, which is below 1200, the
    // shortest delay the respawn test expects.
    Entity* fresh = deadGhost(5, 5, 4000); // its delay is not over: waits
    dead().update(5000);
    EXPECT_TRUE(respawns().empty());
    EXPECT_NE(ghost->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(game.engine->findActorByGuid(3), nullptr);
    EXPECT_NE(crate->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_NE(pellet->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(fresh->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_TRUE(DeadSystem::isDead(fresh));
    DeadSystem::setDead(fresh, false);
    // Clearing the dead state a second time must do no harm.
    DeadSystem::setDead(fresh, false);
    EXPECT_FALSE(DeadSystem::isDead(fresh));
}

TEST_F(LifeCycleTest, ComponentsCopyTheirStateAndDefinitionsReadTheirKeys) {
    Entity* a = game.world().createEntity();
    Entity* b = game.world().createEntity();
    a->addComponent<AutoKillCpt>()->countdown = 12.0f;
    a->addComponent<DeadCpt>()->timeOfDeath = 34;
    a->addComponent<DestroyEntityCpt>()->waitCounter = 5;
    b->addComponent<AutoKillCpt>()->copyFrom(*a->getComponent<AutoKillCpt>());
    b->addComponent<DeadCpt>()->copyFrom(*a->getComponent<DeadCpt>());
    b->addComponent<DestroyEntityCpt>()->copyFrom(*a->getComponent<DestroyEntityCpt>());
    EXPECT_EQ(b->getComponent<AutoKillCpt>()->countdown, 12.0f);
    EXPECT_EQ(b->getComponent<DeadCpt>()->timeOfDeath, 34);
    EXPECT_EQ(b->getComponent<DestroyEntityCpt>()->waitCounter, 5);
    b->getComponent<DestroyEntityCpt>()->reset();
    EXPECT_EQ(b->getComponent<DestroyEntityCpt>()->waitCounter, 0);
    EXPECT_FALSE(a->getComponent<DeadCpt>()->hasDebugView(4));
    AutoKillCptGD gd = definition(0, 0.0f, "");
    EXPECT_EQ(gd.nextEntityHash, 0u);

    ReadLua reader;
    const char* text = "ak = { type = 1, timeOut = 1.2345, nextEntity = 'puff_of_smoke' } k = { infiniteKiller = true }";
    ASSERT_TRUE(reader.loadBuffer(text, 0));
    reflectTop(reader, gd, "ak");
    EXPECT_EQ(gd.type, 1);
    EXPECT_FLOAT_EQ(gd.timeOut, 1.2345f);
    // The definition was built with another name, so reading the table must set the hash as well
    // as the text key. The reverse lookup then shows that the name was recorded along with its
    // hash.
    EXPECT_EQ(gd.nextEntityHash, HashedName("puff_of_smoke").value);
    EXPECT_STREQ(lookupHashedName(gd.nextEntityHash), "puff_of_smoke");
    KillerCptGD killer;
    reflectTop(reader, killer, "k");
    EXPECT_TRUE(killer.infiniteKiller);
    // 1.2345 s counts down from 1234 ms.
    Entity* e = timed(gd);
    gd.type = 0;
    autoKill().update(0);
    // Exact comparison works because the half millisecond of 1234.5 is dropped before counting,
    // and the update takes off 0 ms.
    EXPECT_EQ(e->getComponent<AutoKillCpt>()->countdown, 1234.0f);
    game.engine->destroyActor(e);
    game.world().m_destroyEntityMgr->update(true);
}

} // namespace
