/*
 * Checks how ghosts are animated, killed, respawned and replaced, by running the real systems on a
 * small maze and reading the components they leave behind. The fixture builds ghosts and title
 * characters with animation clips, and each test sets a state, calls the ghost system directly or
 * runs whole frames, then looks at clips, child effects and spawned or marked actors. Calls that
 * leave the ghost code are caught by two recording services, which a test installs by declaring
 * them. The battle parameters are global, so they are put back to their defaults after use.
 */
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/ghosts/CharParticlesSystem.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/world/OnlineComponents.h"
#include "game/world/AnimAssembly.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/RulesComponents.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "support/GameTestWorld.h"
#include "support/CharacterLayouts.h"
#include "support/StandInPowers.h"
#include "support/TestMaze.h"
#include "tests/support/GameAnimClips.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

const Vector2 kNone{0, 0}, kLeft{-1, 0}, kRight{1, 0}, kUp{0, 1}, kDown{0, -1};
// Ten columns by seven rows, walled all round. Cells are one unit wide, so a position such as
// (3.5, 3.5) is the centre of an open cell, and x = 10 or y = 7 is just outside the level.
const std::vector<std::string> kOpen = {"##########", "#........#", "#........#", "#........#",
                                        "#........#", "#........#", "##########"};

// Clips and layouts are identified by the hash of their name, so expected names pass through here
// before they are compared.
uint32_t hashOf(const char* name) { return HashedName(name).value; }

// Records the title-character side of a come-back.
class RecordingCharacters : public CharacterServices {
public:
    // The object makes itself the installed service for as long as it lives, so a test only has to
    // declare it. The destructor installs null, which keeps the service pointer from outliving the
    // test's local object.
    RecordingCharacters() { CharacterServices::install(this); }
    ~RecordingCharacters() override { CharacterServices::install(nullptr); }
    // The call is only noted and the ghost is left as it was. A marked ghost therefore stays
    // marked and can be reported again in a later frame.
    void comeBackAsGulper(Entity* ghost) override { cameBack.push_back(ghost); }
    bool completeWithBots() override { return bots; }
    std::vector<Entity*> cameBack;
    bool bots = false;
};

// A glitch zone over the whole maze when asked, and the pellets let go.
class TestGhostServices : public GhostServices {
public:
    TestGhostServices() { GhostServices::install(this); }
    ~TestGhostServices() override { GhostServices::install(nullptr); }
    // The position is ignored: one flag answers for the whole maze, so a test can put any respawn
    // point inside a glitch without placing a zone.
    bool isInsideGlitch(const Vector2&) override { return glitchEverywhere; }
    void releasePowerDownPellet(Entity* ghost) override { released.push_back(ghost); }
    bool glitchEverywhere = false;
    std::vector<Entity*> released;
};

// The generated clips outlive the world whose assemblies play them.
class GhostSystemTest : public testing::Test, protected KestoTest::GameAnimClips {
protected:
    GhostSystemTest() : maze(game, kOpen) {
        maze.start();
        for (const char* name : {"fx_scared", "fx_gulper_dead", "powerdown1_explosion", "particles"}) {
            game.makeLayout(name)->addComponent<TransformCpt>(nullptr, false);
        }
        // The particles actor needs its own state and a 3D object, because the tests follow it
        // from waiting to respawning and read the clip it plays.
        game.makeLayout("particles")->addComponent<CharParticlesCpt>(nullptr, false);
        game.makeLayout("particles")->addComponent<Skinned3DObjectCpt>(nullptr, false);
    }
    // Several tests change the global battle parameters. Resetting them here also covers a test
    // that stops early at a failed ASSERT.
    ~GhostSystemTest() override { getBattleConfig() = BattleConfig(); }

    GhostSystem& ghosts() { return *game.world().m_ghostSystem; }
    ChildTransformSystem& children() { return *game.world().m_childTransformSystem; }

    // A ghost of its own template at (x, y), with a 3D object; a level ghost unless given a slot.
    Entity* ghost(float x, float y, int32_t slot = -1) {
        // The counter is shared with gulper(), so template names never repeat within a test. It is
        // raised before the identifier is set: the first ghost is "g0" with identifier 0x101.
        const std::string name = "g" + std::to_string(m_count++);
        maze.defineCharacter(name.c_str());
        Entity* e = maze.spawn(name.c_str(), x, y);
        // The slot is stored as 16 unsigned bits, so the default -1 is kept as 65535, a value that
        // no test uses as a player's slot.
        e->addComponent<GhostCpt>()->playerIndex = static_cast<uint16_t>(slot);
        e->addComponent<Skinned3DObjectCpt>();
        animate(e);
        setEntityGuid(e, 0x100u + static_cast<uint32_t>(m_count));
        return e;
    }
    // A title character of player slot 0 (a local player's) at (x, y).
    Entity* gulper(float x, float y) {
        const std::string name = "t" + std::to_string(m_count++);
        maze.defineCharacter(name.c_str());
        // The last argument asks for a title character, and the next line relies on it: the
        // GulperCpt is used without a null check.
        Entity* e = maze.spawn(name.c_str(), x, y, NONE, true);
        e->getComponent<GulperCpt>()->playerIndex = 0;
        e->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
        // Identifiers start from 0x200 here and from 0x100 for ghosts. With one counter for both,
        // the two ranges stay apart as long as a test makes fewer than 256 characters.
        setEntityGuid(e, 0x200u + static_cast<uint32_t>(m_count));
        return e;
    }
    // The layout of the ghost a character turns into, built like a player's ghost.
    void defineSuccessorOf(Entity* character) {
        // The name is derived from the character's present components, so they must be set before
        // this call. The function gives a hash, which is turned back into text because layouts are
        // made by name.
        const std::string name = lookupHashedName(getCharacterEntityName(character, true));
        Entity* layout = KestoTest::makeGhostLayout(game, name.c_str());
        layout->addComponent<CollisionCpt>(nullptr, false);
        // Both a player's and an AI's controller are put on the layout. The system has to remove
        // the one that does not fit, and the tests for a dead player and for a leaving player each
        // check one side of that choice.
        layout->addComponent<LocalPlayerControllerCpt>(nullptr, false);
        layout->addComponent<GhostControllerCpt>(nullptr, false);
        maze.defineCharacter(name.c_str());
    }
    bool hasChild(Entity* parent, uint32_t templateHash) {
        const ChildTransformCpt* c = parent->getComponent<ChildTransformCpt>();
        if (!c) return false;
        // A child that was asked for but not yet made sits in the pending list until its parent's
        // next update, so both lists are searched. Looking only at the made children would miss an
        // effect requested in the current call.
        if (c->children.count(templateHash)) return true;
        for (const auto& p : c->pending) {
            if (p.templateHash == templateHash) return true;
        }
        return false;
    }
    bool spawned(const char* layout) {
        // Only the list of newly spawned actors is searched, so this has to be asked before
        // activateSpawnedActors() is called.
        for (Entity* e : game.engine->getSpawnedActors()) {
            if (e->getGDHash() == hashOf(layout)) return true;
        }
        return false;
    }

    // The maze is built on the game, so the game must be declared first: members are constructed
    // in this order and destroyed in reverse.
    GameTestWorld game;
    TestMaze maze;
    int m_count = 0;
};

TEST(GhostRules, RespawnDelayAndKeptDotsFollowTheBattleParameters) {
    const struct {
        int32_t respawnTime;
        int64_t delay;
    } delays[] = {{2000, 1200}, {4000, 2700}, {2500, 1200}, {0, 1200}};
    // The rows fit the respawn time less 1300 ms, with a floor of 1200: 4000 gives 2700 and 2500
    // gives exactly 1200, while 2000 would give 700 and is raised to 1200. Both functions must
    // agree on every row.
    for (const auto& row : delays) {
        getBattleConfig().gulpGhostRespawnTime = row.respawnTime;
        EXPECT_EQ(getGhostRespawnDelay(), row.delay) << row.respawnTime;
        EXPECT_EQ(DeadSystem::getGhostRespawnDelay(), row.delay) << row.respawnTime;
    }
    const struct {
        float lost;
        int32_t dots, kept;
    } dots[] = {{100.0f, 7, 0}, {25.0f, 7, 5}, {0.0f, 7, 7}, {200.0f, 7, 0}, {25.0f, 0, 0}};
    // What is left is rounded down: 25% of 7 is 1.75, which leaves 5.25, so 5 dots are kept. A
    // loss of 200% would leave -7 and must give 0 instead of a negative count.
    for (const auto& row : dots) {
        getBattleConfig().percentageGulpDotLostOnDeath = row.lost;
        EXPECT_EQ(GhostSystem::keptDots(row.dots), row.kept) << row.lost << "% of " << row.dots;
    }
    getBattleConfig() = BattleConfig();
}

TEST(GhostRules, DirectionClipsFollowMotionThenWish) {
    const struct {
        Vector2 motion, wish;
        const char* clip;
    } rows[] = {
        {kRight, kUp, "Right To Up"},
        {kRight, kDown, "Right To Down"},
        {kRight, kLeft, "Right"},
        {kDown, kRight, "Down To Right"},
        {kDown, kLeft, "Down To Left"},
        {kDown, kNone, "Down"},
        {kLeft, kUp, "Left To Up"},
        {kLeft, kDown, "Left To Down"},
        {kLeft, kRight, "Left"},
        {kUp, kRight, "Up To Right"},
        {kUp, kLeft, "Up To Left"},
        {kUp, kDown, "Up"},
        {kNone, kNone, "Down"},
        {kNone, kLeft, "Left"},
        {kNone, kUp, "Up"},
        {{0.5f, 0}, kUp, "Down"},
    };
    // A wish across the motion gives a turning clip, while a wish straight back keeps the clip of
    // the motion. Without motion the wish alone decides, and with neither the answer is "Down". In
    // the last row the motion (0.5, 0) is not one of the four unit directions, and "Down" comes
    // out although the wish is up.
    for (const auto& row : rows) {
        const int32_t index = GhostSystem::getGhostDirectionClipIndex(row.motion, row.wish);
        EXPECT_EQ(GhostSystem::getLayer0Clip(index), hashOf(row.clip)) << row.clip;
    }
}

TEST_F(GhostSystemTest, LayerZeroPlaysTheDirectionOrTheOverrideOfTheStateClip) {
    Entity* moving = ghost(2.5f, 2.5f);
    moving->getComponent<DirectionCpt>()->motion = kRight;
    moving->getComponent<DirectionCpt>()->wishedDirection = kUp;
    Entity* standing = ghost(5.5f, 2.5f);
    Entity* ejected = ghost(7.5f, 4.5f);
    ejected->getComponent<CharacterCpt>()->isEjected = true;

    // Spawn first (layer 0 "Idle"), then the normal state.
    ghosts().updateAnims(16);
    EXPECT_EQ(clipOn(moving, 1), hashOf("Spawn"));
    EXPECT_EQ(clipOn(moving, 0), hashOf("Idle"));
    // Playing each ghost by 1.5 takes its "Spawn" clip past the end. The next update can then
    // clear isSpawning and choose the clips of the normal or ejected state.
    for (Entity* e : {moving, standing, ejected}) play(e, 1.5f);
    ghosts().updateAnims(16);
    EXPECT_FALSE(moving->getComponent<GhostCpt>()->isSpawning);
    EXPECT_EQ(moving->getComponent<GhostCpt>()->animState, kGhostAnimNormal);
    EXPECT_EQ(clipOn(moving, 1), hashOf("Idle"));
    EXPECT_EQ(clipOn(moving, 0), hashOf("Right To Up"));
    // This ghost has neither motion nor wish, so it falls back to "Down". The ejected one below
    // stands just as still but gets "Idle Down", because its state replaces the direction clip on
    // layer 0.
    EXPECT_EQ(clipOn(standing, 0), hashOf("Down"));
    EXPECT_EQ(ejected->getComponent<GhostCpt>()->animState, kGhostAnimEjected);
    EXPECT_EQ(clipOn(ejected, 1), hashOf("Ejected"));
    EXPECT_EQ(clipOn(ejected, 0), hashOf("Idle Down"));

    // Dead without a death event: "Dead" on both layers; eaten: "Eaten" and the direction.
    DeadSystem::setDead(standing, true);
    ghosts().updateAnims(16);
    EXPECT_EQ(clipOn(standing, 1), hashOf("Dead"));
    EXPECT_EQ(clipOn(standing, 0), hashOf("Dead"));
    DeadSystem::setDead(moving, true);
    // isEaten alone separates the two ways of being dead. The eaten ghost keeps its motion and
    // wish, so layer 0 still shows "Right To Up" where the other dead ghost shows "Dead".
    moving->getComponent<GhostCpt>()->isEaten = true;
    ghosts().updateAnims(16);
    EXPECT_EQ(clipOn(moving, 1), hashOf("Eaten"));
    EXPECT_EQ(clipOn(moving, 0), hashOf("Right To Up"));
}

TEST_F(GhostSystemTest, AScaredGhostThatDiesLosesItsEffectInTheSameFrame) {
    Entity* g = ghost(3.5f, 3.5f);
    // The ghost is taken out of its appearing phase by hand, so the first frame can already choose
    // the scared state.
    g->getComponent<GhostCpt>()->isSpawning = false;
    Entity* hunter = gulper(4.5f, 3.5f);
    // Stands in for the real power-ups and has to exist before applyPowerUp() is called on the
    // next line. A null result would mean that nothing frightens the ghosts, so the test stops
    // there.
    KestoTest::StandInPowers powers;
    ASSERT_NE(CharacterServices::get().applyPowerUp(hunter, 0), nullptr);
    game.frame();
    EXPECT_EQ(g->getComponent<GhostCpt>()->animState, kGhostAnimScared);
    game.frame(); // the effect is made at the parent's next update
    ASSERT_TRUE(hasChild(g, hashOf("fx_scared")));

    // A ghost marked to come back is never scared.
    Entity* marked = ghost(3.5f, 4.5f);
    // This ghost is no longer spawning and the hunter's power-up has not been ended, so the mark
    // set on the next line is what keeps it from being scared.
    marked->getComponent<GhostCpt>()->isSpawning = false;
    marked->getComponent<GhostCpt>()->willComeBack = true;

    DeadSystem::setDead(g, true);
    // One frame must do both: choose the dead state and take the scared effect away. An effect
    // removed a frame later would still be found by hasChild() below.
    game.frame();
    EXPECT_EQ(g->getComponent<GhostCpt>()->animState, kGhostAnimDead);
    EXPECT_FALSE(hasChild(g, hashOf("fx_scared")));
    EXPECT_NE(marked->getComponent<GhostCpt>()->animState, kGhostAnimScared);
    EXPECT_FALSE(hasChild(marked, hashOf("fx_scared")));
}

TEST_F(GhostSystemTest, TheGlitchStartKillsEveryLiveGhostNotMarkedToComeBack) {
    Entity* plain = ghost(2.5f, 2.5f);
    Entity* marked = ghost(3.5f, 2.5f);
    marked->getComponent<GhostCpt>()->willComeBack = true;
    Entity* dead = ghost(4.5f, 2.5f);
    // The early time of death, 5, is a marker. The clock is set to 777 before the glitch starts,
    // so a ghost that was killed a second time would show 777 instead.
    DeadSystem::setDead(dead, true, 5);
    Entity* pellet = ghost(5.5f, 2.5f);
    pellet->addComponent<PowerDownPelletCpt>();
    game.engine->setGameTime(777);

    ghosts().onGlitchStart();
    EXPECT_TRUE(DeadSystem::isDead(plain));
    EXPECT_EQ(plain->getComponent<DeadCpt>()->timeOfDeath, 777);
    EXPECT_FALSE(plain->getComponent<GhostCpt>()->isEaten); // no death event: it dies "Dead"
    EXPECT_FALSE(DeadSystem::isDead(marked));
    EXPECT_EQ(dead->getComponent<DeadCpt>()->timeOfDeath, 5);
    // A power-down ghost gets no exception here and dies like a plain one.
    EXPECT_TRUE(DeadSystem::isDead(pellet));
    // These deaths are set directly on the ghosts. Nothing is posted, so whatever reacts to a
    // death event does not run for them.
    EXPECT_TRUE(game.events.posted.empty());
}

TEST_F(GhostSystemTest, APowerDownGhostExplodesUnlessEaten) {
    TestGhostServices services;
    const struct {
        DeathCause cause;
        bool explodes;
    } rows[] = {{DeathCause::Glitch, true}, {DeathCause::Laser, true}, {DeathCause::AirStrike, true}, {DeathCause::EatenByGulper, false}, {DeathCause::EatenByEnergizer, false}};
    // The explosion and the meal exclude each other. The first three causes spawn the explosion,
    // release the pellet and leave the killer's hasEaten false; the two eaten causes do the
    // reverse. The ghost itself is marked eaten in every row.
    for (const auto& row : rows) {
        Entity* pellet = ghost(5.5f, 2.5f);
        pellet->addComponent<PowerDownPelletCpt>();
        Entity* killer = gulper(6.5f, 2.5f);
        // Counted after the ghost and its killer have been made, so only what the death itself
        // spawns can raise the number.
        const size_t before = game.engine->getSpawnedActors().size();
        ghosts().onCharacterDeath(pellet, killer, row.cause);
        EXPECT_EQ(game.engine->getSpawnedActors().size() > before, row.explodes) << static_cast<int>(row.cause);
        EXPECT_EQ(spawned("powerdown1_explosion"), row.explodes) << static_cast<int>(row.cause);
        EXPECT_EQ(!services.released.empty(), row.explodes);
        EXPECT_EQ(killer->getComponent<CharacterCpt>()->hasEaten, !row.explodes);
        EXPECT_TRUE(pellet->getComponent<GhostCpt>()->isEaten);
        // The explosion is moved on to the active actors and destroyed there, and the released
        // list is emptied. Otherwise the rows for eaten ghosts would still find what an exploding
        // row left behind.
        game.engine->activateSpawnedActors();
        for (Entity* e : game.engine->getActiveActors()) {
            if (e->getGDHash() == hashOf("powerdown1_explosion")) game.engine->destroyActor(e);
        }
        services.released.clear();
    }
}

TEST_F(GhostSystemTest, AGhostDeathLeavesItsParticlesAndStopsItsBody) {
    auto* gd = new GhostCptGD();
    // The second name is the layout of the particles that the death must hang on the ghost. The
    // definition is made by hand and belongs to this test.
    gd->setNames("", "particles");
    Entity* g = ghost(3.5f, 3.5f);
    g->getComponent<GhostCpt>()->setGD(gd);
    Entity* killer = ghost(4.5f, 3.5f);

    ghosts().onCharacterDeath(g, killer, DeathCause::EatenByGhost);
    EXPECT_TRUE(g->getComponent<GhostCpt>()->isEaten);
    EXPECT_TRUE(killer->getComponent<CharacterCpt>()->hasEaten);
    ASSERT_NE(g->getComponent<StopStateCpt>(), nullptr);
    // The stop keeps the body in place for a fixed time after the death, and its length is
    // compared with the system's own constant.
    EXPECT_EQ(g->getComponent<StopStateCpt>()->duration, GhostSystem::kDeadBodyStopMs);
    EXPECT_TRUE(hasChild(g, hashOf("particles")));
    // The ghost lives until the fixture is torn down, which is after this function ends. Its
    // pointer to the definition must be cleared before the definition is deleted.
    g->getComponent<GhostCpt>()->setGD(nullptr);
    delete gd;
}

TEST_F(GhostSystemTest, APlayersGhostComesBackAfterEatPlayerHasFinished) {
    RecordingCharacters characters;
    getBattleConfig().comeBackEnabled = true;
    Entity* g = ghost(3.5f, 3.5f, 0);
    g->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
    Entity* level = ghost(6.5f, 3.5f);
    g->getComponent<GhostCpt>()->isSpawning = level->getComponent<GhostCpt>()->isSpawning = false;
    game.frame();
    EXPECT_TRUE(GhostSystem::canComeBack(g));
    // Coming back is for players' ghosts: this one has no slot and no controller, so it is refused
    // although the parameter is enabled.
    EXPECT_FALSE(GhostSystem::canComeBack(level));

    g->getComponent<GhostCpt>()->willComeBack = true;
    // With the mark and the meal both set, the ghost first plays "EatPlayer". The come-back waits
    // for that clip, so after three frames nothing has been reported, although the ghost is
    // already counted as coming back.
    g->getComponent<CharacterCpt>()->hasEaten = true;
    game.frames(3);
    EXPECT_EQ(g->getComponent<GhostCpt>()->animState, kGhostAnimEatingPlayer);
    EXPECT_EQ(clipOn(g, 1), hashOf("EatPlayer"));
    EXPECT_TRUE(characters.cameBack.empty());
    EXPECT_EQ(ghosts().countComeBackGhosts(), 1);

    play(g, 1.5f);
    game.frame();
    // The size is checked with ASSERT because the next line reads the first element.
    ASSERT_EQ(characters.cameBack.size(), 1u);
    EXPECT_EQ(characters.cameBack[0], g);

    // Once coming back is no longer allowed a marked ghost is turned back at once, even a level one.
    getBattleConfig().comeBackEnabled = false;
    level->getComponent<GhostCpt>()->willComeBack = true;
    characters.cameBack.clear();
    game.frame();
    // The two calls are for both marked ghosts. The first is still marked because the recorder
    // changed nothing on it, and the level ghost is included although canComeBack() refused it
    // earlier.
    EXPECT_EQ(characters.cameBack.size(), 2u);
}

TEST_F(GhostSystemTest, ADeadGhostRespawnsInPlaceWithItsParticles) {
    Entity* g = ghost(3.5f, 3.5f);
    g->getComponent<GhostCpt>()->isSpawning = false;
    game.engine->activateActor(g, true);
    Entity* effect = game.factory().createActor(hashOf("particles"));
    game.engine->activateActor(effect, true);
    // The effect is hung under the name that the particle system itself uses, because respawning
    // looks for it among the ghost's children by that name.
    ASSERT_TRUE(children().addChild(g, CharParticlesSystem::getChildName(), effect));
    animate(effect, 1);

    ghosts().respawnCharacter(g, {3.5f, 3.5f}); // alive: nothing
    // A respawn request for a living ghost must not touch its effect, so the particles are still
    // waiting.
    EXPECT_EQ(effect->getComponent<CharParticlesCpt>()->state, CharParticlesCpt::kWaiting);

    DeadSystem::setDead(g, true);
    ghosts().respawnCharacter(g, {3.5f, 3.5f});
    EXPECT_FALSE(DeadSystem::isDead(g));
    // The same entity is used again: it is no longer dead, goes back to its appearing phase and is
    // held still for kSpawnStopMs, counted from 0.
    EXPECT_TRUE(g->getComponent<GhostCpt>()->isSpawning);
    ASSERT_NE(g->getComponent<StopStateCpt>(), nullptr);
    EXPECT_EQ(g->getComponent<StopStateCpt>()->duration, GhostSystem::kSpawnStopMs);
    EXPECT_EQ(g->getComponent<StopStateCpt>()->elapsed, 0);
    EXPECT_EQ(effect->getComponent<CharParticlesCpt>()->state, CharParticlesCpt::kRespawning);
    EXPECT_EQ(clipOn(effect, 0), hashOf("Respawn"));
    game.world().m_charParticlesSystem->update(16);
    EXPECT_EQ(effect->getComponent<DestroyEntityCpt>(), nullptr) << "its clip plays";
    // Its clip finished, the effect goes at the next update.
    play(effect, 1.5f);
    game.world().m_charParticlesSystem->update(16);
    // The removal is only a mark at this point, so the effect can still be asked for its
    // component.
    EXPECT_NE(effect->getComponent<DestroyEntityCpt>(), nullptr);
}

TEST_F(GhostSystemTest, ADeadTitleCharacterTurnsIntoItsPlayersGhost) {
    // A quarter of the 7 carried dots is lost: 7 less 1.75 is 5.25, rounded down to the 5 expected
    // on the new ghost.
    getBattleConfig().percentageGulpDotLostOnDeath = 25.0f;
    Entity* t = gulper(4.5f, 2.5f);
    t->getComponent<CharacterCpt>()->carriedDots = 7.0f;
    t->getComponent<CharacterCpt>()->characterOffset = 0.15f;
    t->getComponent<DirectionCpt>()->motion = kLeft;
    t->getComponent<DirectionCpt>()->wishedDirection = kUp;
    game.engine->activateActor(t, true);
    // This comes after gulper() has set the slot and the controller, and before the respawn, which
    // needs the layout to build the ghost from.
    defineSuccessorOf(t);
    Entity* effect = game.factory().createActor(hashOf("particles"));
    game.engine->activateActor(effect, true);
    ASSERT_TRUE(children().addChild(t, CharParticlesSystem::getChildName(), effect));
    const ActorGUID guid = getEntityGuid(t);
    DeadSystem::setDead(t, true);

    ghosts().respawnCharacter(t, {5.5f, 3.5f});
    // The character is not changed in place. It is marked for destruction and a new entity takes
    // over its identifier, slot, direction, offset and remaining dots.
    EXPECT_NE(t->getComponent<DestroyEntityCpt>(), nullptr);
    ASSERT_FALSE(game.engine->getSpawnedActors().empty());
    Entity* g = game.engine->getSpawnedActors().back();
    EXPECT_EQ(getEntityGuid(g), guid);
    EXPECT_EQ(g->getComponent<GhostCpt>()->getPlayerSlot(), 0);
    EXPECT_EQ(g->getComponent<TransformCpt>()->position, Vector2(5.5f, 3.5f));
    EXPECT_EQ(g->getComponent<CharacterCpt>()->carriedDots, 5.0f);
    EXPECT_EQ(g->getComponent<CharacterCpt>()->characterOffset, 0.15f);
    EXPECT_EQ(g->getComponent<DirectionCpt>()->motion, kLeft);
    EXPECT_EQ(g->getComponent<DirectionCpt>()->wishedDirection, kUp);
    // A local player's ghost: steered by the player, not by the AI; a ghost's collision type.
    EXPECT_EQ(g->getComponent<GhostControllerCpt>(), nullptr);
    EXPECT_EQ(g->getComponent<LocalPlayerControllerCpt>()->controllerNum, 1);
    EXPECT_EQ(g->getComponent<CollisionCpt>()->sideTypes[0], GhostSystem::kGhostCollisionType);
    ASSERT_NE(g->getComponent<StopStateCpt>(), nullptr);
    EXPECT_EQ(g->getComponent<StopStateCpt>()->duration, GhostSystem::kSpawnStopMs);
    // The effect is handed over, not made again: the new ghost's child is the same entity that
    // hung on the title character, and it now plays its respawn.
    EXPECT_EQ(ChildTransformSystem::getChild(g, CharParticlesSystem::getChildName()), effect);
    EXPECT_EQ(effect->getComponent<CharParticlesCpt>()->state, CharParticlesCpt::kRespawning);
}

TEST_F(GhostSystemTest, WithoutASuccessorTheTitleCharacterStaysDeadAndItsParticlesGo) {
    TestGhostServices services;
    services.glitchEverywhere = true;
    Entity* t = gulper(4.5f, 2.5f);
    game.engine->activateActor(t, true);
    // The successor's layout does exist, so the glitch reported at the respawn point is what
    // prevents the change.
    defineSuccessorOf(t);
    Entity* effect = game.factory().createActor(hashOf("particles"));
    game.engine->activateActor(effect, true);
    ASSERT_TRUE(children().addChild(t, CharParticlesSystem::getChildName(), effect));
    DeadSystem::setDead(t, true);

    ghosts().respawnCharacter(t, {4.5f, 2.5f});
    EXPECT_TRUE(DeadSystem::isDead(t));
    EXPECT_EQ(t->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_TRUE(game.engine->getSpawnedActors().empty());
    // With nobody to take the effect over, it is marked for destruction and also unlinked from the
    // dead character, which itself stays and is not marked.
    EXPECT_NE(effect->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(ChildTransformSystem::getChild(t, CharParticlesSystem::getChildName()), nullptr);
}

TEST_F(GhostSystemTest, RespawnEventsOutsideTheLevelOrOfUnknownCharactersAreDropped) {
    Entity* g = ghost(3.5f, 3.5f);
    DeadSystem::setDead(g, true);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        // Identifier 0 stands for the ghost's own, which is filled in by the loop. The accepted
        // row must come last: it revives the ghost, and the earlier rows check that it is still
        // dead.
        float x, y;
        int32_t guid;
        bool accepted, respawned;
    } rows[] = {
        {"not a number", nan, 3.5f, 0, false, false},
        {"infinite", 3.5f, inf, 0, false, false},
        {"left of the level", -0.5f, 3.5f, 0, false, false},
        {"above the level", 3.5f, 7.0f, 0, false, false},
        {"right of the level", 10.0f, 3.5f, 0, false, false},
        {"unknown identifier", 3.5f, 3.5f, 0x7777, false, false},
        {"no identifier", 3.5f, 3.5f, -1, false, false},
        {"the dead ghost", 3.5f, 3.5f, 0, true, true},
    };
    for (const auto& row : rows) {
        const int32_t guid = row.guid == 0 ? static_cast<int32_t>(getEntityGuid(g)) : row.guid;
        testing::internal::CaptureStdout();
        // The log is sent to the captured output for this one call and switched off again before
        // the capture is read.
        setLogConsole(stdout);
        const bool accepted = ghosts().onRespawnGhost(RespawnGhostEvent::make(row.x, row.y, guid));
        setLogConsole(nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(accepted, row.accepted) << row.what;
        EXPECT_EQ(!DeadSystem::isDead(g), row.respawned) << row.what;
        // The message is only looked for when the position was the reason. Rows with an unknown or
        // absent identifier are checked just for being dropped without effect.
        if (!row.accepted && row.guid == 0) {
            EXPECT_NE(log.find("respawn refused"), std::string::npos) << row.what;
        }
    }
}

TEST_F(GhostSystemTest, ALeavingPlayersGhostIsFollowedByABotsGhostWithTheSameIdentifier) {
    RecordingCharacters characters;
    // Lets the system fill the empty place with a bot.
    characters.bots = true;
    Entity* leaver = ghost(5.5f, 3.5f, 1);
    leaver->addComponent<OnlinePlayerCpt>()->onlineIndex = 1;
    const ActorGUID guid = getEntityGuid(leaver);
    // The layout of the ghost of bot 2.
    leaver->addComponent<GhostControllerCpt>()->playerIndex = 2;
    defineSuccessorOf(leaver);
    leaver->removeComponent<GhostControllerCpt>(true);

    game.world().m_characterSystem->onPlayerLeft(leaver, 1, 100);
    EXPECT_NE(leaver->getComponent<DestroyEntityCpt>(), nullptr);
    ASSERT_FALSE(game.engine->getSpawnedActors().empty());
    Entity* successor = game.engine->getSpawnedActors().back();
    // The identifier passes to the new entity, so whatever refers to the player's ghost by it
    // finds the bot's ghost instead.
    EXPECT_EQ(getEntityGuid(successor), guid);
    EXPECT_EQ(successor->getGDHash(), getCharacterEntityName(leaver, true));
    ASSERT_NE(successor->getComponent<GhostControllerCpt>(), nullptr);
    EXPECT_EQ(successor->getComponent<GhostControllerCpt>()->playerIndex, 2);
    EXPECT_EQ(successor->getComponent<LocalPlayerControllerCpt>(), nullptr);
    // The place in the game stays slot 1, while the bot's controller carries index 2.
    EXPECT_EQ(successor->getComponent<GhostCpt>()->getPlayerSlot(), 1);
    EXPECT_TRUE(isBotCharacter(successor));
}

TEST_F(GhostSystemTest, ParticlesWaitingWithTheDeadAreKeptAndRespawnedOnesWithoutClipGo) {
    Entity* waiting = game.factory().createActor(hashOf("particles"));
    Entity* bare = game.factory().createActor(hashOf("particles"));
    // Without a 3D object there is no clip whose end could be awaited. Once its respawn has
    // started, such an effect must be removed without waiting, or it would stay for good.
    bare->removeComponent<Skinned3DObjectCpt>(true);
    game.engine->activateActor(waiting, true);
    game.engine->activateActor(bare, true);
    // A null effect is accepted and ignored, so a caller need not check whether the character had
    // particles.
    CharParticlesSystem::startRespawn(nullptr);
    CharParticlesSystem::startRespawn(bare);
    for (int i = 0; i < 3; ++i) game.world().m_charParticlesSystem->update(16);
    // This one was never told to respawn, so it outlasts all three updates.
    EXPECT_EQ(waiting->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_EQ(bare->getComponent<CharParticlesCpt>()->state, CharParticlesCpt::kRespawning);
    EXPECT_NE(bare->getComponent<DestroyEntityCpt>(), nullptr);
}

TEST_F(GhostSystemTest, AGhostStillAppearingTakesNoPartInContacts) {
    Entity* g = ghost(3.5f, 3.5f);
    Entity* t = gulper(5.5f, 3.5f);
    // A new ghost counts as appearing even before its "Spawn" clip has been started, so there is
    // no gap in which it could be touched. A title character and null both answer false.
    EXPECT_TRUE(CollisionHooks::get().isGhostSpawning(g));
    EXPECT_FALSE(CollisionHooks::get().isGhostSpawning(t));
    EXPECT_FALSE(CollisionHooks::get().isGhostSpawning(nullptr));
    ghosts().updateAnims(16); // "Spawn" starts
    ghosts().updateAnims(16);
    EXPECT_TRUE(CollisionHooks::get().isGhostSpawning(g)) << "while it plays";
    play(g, 1.5f);
    ghosts().updateAnims(16);
    EXPECT_FALSE(CollisionHooks::get().isGhostSpawning(g));
    DeadSystem::setDead(g, true);
    ghosts().respawnCharacter(g, {3.5f, 3.5f});
    // A respawn opens the same protected phase again.
    EXPECT_TRUE(CollisionHooks::get().isGhostSpawning(g));
}

TEST_F(GhostSystemTest, GhostsOfPlayersAreFoundByTheirSlot) {
    ghost(2.5f, 2.5f);
    Entity* second = ghost(3.5f, 2.5f, 1);
    Entity* pellet = ghost(4.5f, 2.5f, 2);
    pellet->addComponent<PowerDownPelletCpt>();
    EXPECT_EQ(ghosts().findGhostOfPlayer(1), second);
    // Slot 2 is held by a ghost that is a power-down pellet, and such a ghost is not given as the
    // player's. Slot 3 belongs to nobody, and the answer is null in both cases.
    EXPECT_EQ(ghosts().findGhostOfPlayer(2), nullptr);
    EXPECT_EQ(ghosts().findGhostOfPlayer(3), nullptr);
}

} // namespace

namespace {

TEST(GhostDefinition, ReadsItsTwoNamesAsHashes) {
    GhostCptGD gd;
    Kesto::ReadLua reader;
    const std::string text = "gd = { gulperEntityName = \"battlegulper1\", charparticles = \"fx_charparticles\" }";
    ASSERT_TRUE(reader.loadBuffer(text.c_str(), text.size())) << reader.errorText;
    // The two texts in the table are turned into hashes while reading. The text of the particle
    // name can still be looked up from its hash afterwards.
    Kesto::reflectTop(reader, gd, "gd");
    reader.close();
    EXPECT_EQ(gd.gulperEntityHash, hashOf("battlegulper1"));
    EXPECT_EQ(gd.charParticlesHash, hashOf("fx_charparticles"));
    EXPECT_STREQ(lookupHashedName(gd.charParticlesHash), "fx_charparticles");
    gd.setNames("", nullptr);
    EXPECT_EQ(gd.gulperEntityHash, 0u);
    // A missing name, given as null, is stored as hash 0.
    EXPECT_EQ(gd.charParticlesHash, 0u);
}

} // namespace
