/*
 * Checks how the collisions manager turns templates into shapes and active actors into moving
 * bodies, and what it does with the contacts the solver finds. The usual path is to make
 * templates, place actors with a start and an end position, call rebuild() so the solver knows the
 * shapes and responses, and then call checkCollisions(). Results are read from two places: calls
 * recorded by the installed hooks, such as kills and meetings, and events posted by the game, such
 * as pick-ups. The later fixture adds a one-row level of dots to the same set-up. Loops that reuse
 * a world clear the records and deactivate the actors between rounds.
 */
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/input/HapticMgr.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CollisionsMgr.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/rules/RulesComponents.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameTags.h"
#include "support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// The response table of the game: row r, column c is the code given to a side of type r that
// touches a side of type c ('.' for none).
const char* const kResponseTable[21] = {
    "2.03..2..3.0022220022", // 0
    ".....................", // 1
    "3........3...3.3.3...", // 2
    "0........3.....3.0.0.", // 3
    ".....................", // 4
    ".....................", // 5
    "2.....2..3...22220.22", // 6
    ".....................", // 7
    ".....................", // 8
    "0.00..0.....022..0000", // 9
    ".............22..0...", // 10
    "3...........23...3...", // 11
    "3........3.2...3.....", // 12
    "2.0...2..220.22220022", // 13
    "2.....2..22..22220.22", // 14
    "2.00..2.....022..0022", // 15
    "2.....2......22..0.22", // 16
    "3.03..3..330.3333....", // 17
    "3........3...3.3.....", // 18
    "2..3..2..3...2222....", // 19
    "2.....2..3...2222....", // 20
};

// Stands in for the game's answers and records what the collision code asks for. The fields from
// spawning to teleportOffset are answers a test sets beforehand; the vectors and counters are
// results it reads afterwards. Nothing resets itself, so tests clear the vectors or compare
// counters before and after.
struct RecordingHooks : CollisionHooks {
    struct Meet {
        Entity* a;
        Entity* b;
        Vector2 posA, posB, normal;
    };
    struct Kill {
        Entity* victim;
        ActorGUID killer;
        DeathCause cause;
    };
    void onGulpersMeet(const CollisionContact& contact, Entity* a, Entity* b, const Vector2& posA, const Vector2& posB) override {
        // The normal is copied out of the contact, so the record does not depend on how long the
        // contact lives.
        meets.push_back({a, b, posA, posB, contact.normal});
    }
    void killCharacter(Entity* victim, ActorGUID killer, DeathCause cause) override { kills.push_back({victim, killer, cause}); }
    bool isGhostSpawning(Entity*) override { return spawning; }
    int32_t getPowerUpType(Entity*) override { return powerUpType; }
    float getInvincibility(Entity*) override { return invincibility; }
    bool getTeleportOffset(Entity* character, Vector2& offset) override {
        // Just the one chosen character gets a second body; the others answer false and leave the
        // offset untouched.
        if (character != teleporting) return false;
        offset = teleportOffset;
        return true;
    }
    // Every local player of these tests is a person's.
    bool isPlayerHuman(int32_t controllerNum) override { return controllerNum > 0; }
    void playGulperBump(bool local) override { bumps.push_back(local); }
    void playDotEaten() override { ++dotSounds; }
    void setContactFlag() override { ++contactFlags; }

    std::vector<Meet> meets;
    std::vector<Kill> kills;
    std::vector<bool> bumps;
    bool spawning = false;
    int32_t powerUpType = -1;
    float invincibility = 0.0f;
    Entity* teleporting = nullptr;
    Vector2 teleportOffset;
    int dotSounds = 0;
    int contactFlags = 0;
};

// Counts the haptic calls that the tests look at and ignores the rest. Tests merely declare one
// and then see its counters move, so constructing it is enough for the game to reach it.
struct CountingHaptics : HapticMgr {
    void init() override {}
    void close() override {}
    void prepare() override {}
    void impact() override {}
    void impactLight() override { ++light; }
    void impactMedium() override { ++medium; }
    void impactHeavy() override { ++heavy; }
    void selection() override { ++selections; }
    void notifySuccess() override {}
    void selectionOnce() override {}
    void impactHeavyOnce() override {}
    void poll() override {}
    float getLevel() override { return 0.0f; }
    int light = 0, medium = 0, heavy = 0, selections = 0;
};

// A template with a transform, a collision definition of one type on every side and a square
// bounding box of the half size around the position.
struct Template {
    // The pointers lead to the definitions handed to the template's EntityGD, kept so that a test
    // can change them before rebuild() or read the shapeIndex it assigns.
    uint32_t hash = 0;
    CollisionCptGD* collision = nullptr;
    // Stays null for a template made without a bounding box.
    BoundingBoxCptGD* bounds = nullptr;
};

class CollisionsMgrTest : public testing::Test {
protected:
    // The library holds the templates that rebuild() gives shapes to. The hooks go in before a
    // test makes its first actor.
    void SetUp() override {
        library = game.world().getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &game.world().getEntityMgr());
        CollisionHooks::install(&hooks);
    }
    // The hooks are a member of the fixture, so they are uninstalled before they are destroyed.
    void TearDown() override { CollisionHooks::install(nullptr); }

    // Builds a template in memory and registers it as already loaded, so no data file is read. The
    // four sides share one type. A half size of 0.1 gives a local box from -0.1 to 0.1 on both
    // axes.
    Template makeTemplate(const char* name, uint8_t type, float half, bool tile = false, bool withBounds = true) {
        Template t;
        t.hash = HashedName(name).value;
        auto* gd = new EntityGD(library);
        gd->m_definitions.push_back(new TransformCptGD());
        t.collision = new CollisionCptGD();
        t.collision->leftType = t.collision->rightType = t.collision->topType = t.collision->bottomType = type;
        t.collision->tile = tile;
        gd->m_definitions.push_back(t.collision);
        if (withBounds) {
            t.bounds = new BoundingBoxCptGD();
            t.bounds->start = {-half, -half};
            t.bounds->width = t.bounds->height = 2.0f * half;
            // The local box is derived from the start and size, so this has to follow their
            // assignment.
            t.bounds->computeLocalBox();
            gd->m_definitions.push_back(t.bounds);
        }
        library->findOrInsertRecord(t.hash).loaded = gd;
        return t;
    }
    // An active actor of the template at (x, y) moving to (x + dx, y + dy) this frame.
    Entity* actor(const Template& t, Vector2 from, Vector2 to = Vector2(-1, -1)) {
        Entity* e = game.world().createEntity(false);
        e->setGDHash(t.hash);
        auto* transform = e->addComponent<TransformCpt>();
        transform->setPosition(from);
        // An x of -1 is the default and means no move. For a real target just the current position
        // is written: the previous one stays at the start, and the pair describes this frame's
        // motion.
        if (to.x != -1) transform->position = to;
        e->addComponent<BoundingBoxCpt>(t.bounds);
        // Tests that call checkCollisions() without running a frame depend on the box being
        // computed here.
        BoundingBoxSystem::computeBox(e);
        e->addComponent<CollisionCpt>(t.collision);
        // Ids are unique within a test and start at 0x101, so an event or a kill can be traced to
        // one actor.
        setEntityGuid(e, ++m_nextGuid);
        // The tag and the place in the active list are separate. A test can remove the tag and
        // leave the actor listed, to see that it gives no body.
        e->addTag(kTagActive, true);
        game.engine->activateActor(e, true);
        return e;
    }
    Entity* gulper(const Template& t, Vector2 from, Vector2 to = Vector2(-1, -1)) {
        Entity* e = actor(t, from, to);
        e->addComponent<GulperCpt>();
        return e;
    }
    // Starts the next frame's motion where the last one ended. Without the first assignment the
    // swept path would still begin at the older position.
    void moveTo(Entity* e, Vector2 to) {
        auto* transform = e->getComponent<TransformCpt>();
        transform->previousPosition = transform->position;
        transform->position = to;
    }
    CollisionsMgr& mgr() { return game.engine->getCollisionsMgr(); }
    // Dispatched by the frames, then still waiting.
    std::vector<KestoTest::RecordingEventHooks::Posted> allEvents() const {
        // Dispatched events come first because they were posted earlier, so the joined list keeps
        // the order of posting across frames.
        auto all = game.events.dispatched;
        all.insert(all.end(), game.events.posted.begin(), game.events.posted.end());
        return all;
    }
    size_t countPosted(uint16_t type) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : allEvents()) n += e.type == type;
        return n;
    }
    // Collects the payloads of one event type in posting order. The type id is compared first,
    // since the payload is raw bytes and copying them into T is meaningful just for the matching
    // type.
    template <class T>
    std::vector<T> posted() const {
        std::vector<T> out;
        for (const auto& e : allEvents()) {
            if (e.type != BaseEvent<T>::getTypeId()) continue;
            T payload;
            std::memcpy(&payload, e.payload.data(), sizeof(T));
            out.push_back(payload);
        }
        return out;
    }

    KestoTest::GameTestWorld game;
    // Owned by the game world as a child; the fixture keeps a plain pointer, which SetUp() fills.
    EntityDataManager<EntityGD>* library = nullptr;
    RecordingHooks hooks;
    ActorGUID m_nextGuid = 0x100;
};

TEST_F(CollisionsMgrTest, TheLevelSetUpBuildsTheResponseTableOfTheGame) {
    mgr().rebuild();
    const CollisionsSolver& solver = mgr().getSolver();
    ASSERT_EQ(solver.getTypeCount(), 21u);
    int pairs = 0, stops = 0, eats = 0, halfSet = 0;
    for (uint32_t r = 0; r < 21; ++r) {
        for (uint32_t c = 0; c < 21; ++c) {
            const char cell = kResponseTable[r][c];
            // A digit in the table is the response code itself, and a dot stands for Ignore.
            const int32_t expected = cell == '.' ? CollisionResponse::Ignore : cell - '0';
            EXPECT_EQ(solver.getResponse(r, c).code, expected) << r << ", " << c;
            EXPECT_EQ(solver.getResponse(r, c).value, 0.0f);
            // The cell is checked in both halves of the table, but a pair is counted once, from
            // the diagonal upwards.
            if (c < r) continue;
            const int32_t mine = solver.getResponse(r, c).code, theirs = solver.getResponse(c, r).code;
            if (mine == CollisionResponse::Ignore && theirs == CollisionResponse::Ignore) continue;
            ++pairs;
            if (mine == CollisionResponse::Ignore || theirs == CollisionResponse::Ignore) ++halfSet;
            if (mine == CollisionResponse::Stop && theirs == CollisionResponse::Stop) ++stops;
            // In an eating pair one side detects while the other stops and is removed. Using min
            // and max accepts the two roles in either order.
            if (std::min(mine, theirs) == CollisionResponse::Detect && std::max(mine, theirs) == CollisionResponse::StopAndRemove) ++eats;
        }
    }
    // 35 + 32 = 67, so each pair that reacts either stops on both sides or is an eating pair, and
    // none has a response on one side alone.
    EXPECT_EQ(pairs, 67);
    EXPECT_EQ(stops, 35);
    EXPECT_EQ(eats, 32);
    EXPECT_EQ(halfSet, 0);
}

TEST_F(CollisionsMgrTest, TemplatesGetOneShapeEachAndTheExtraOnesAnError) {
    const Template dot = makeTemplate("dot", CollisionType::Edible, 0.1f, true);
    const Template bare = makeTemplate("bare", CollisionType::Edible, 0.1f, true, false);
    mgr().rebuild();
    ASSERT_EQ(mgr().getSolver().getShapeCount(), 1u);
    EXPECT_EQ(dot.collision->shapeIndex, 0);
    // A tile's shape is placed around the centre of a cell: 0.5 - 0.1 = 0.4 to 0.5 + 0.1 = 0.6.
    EXPECT_EQ(mgr().getSolver().getShape(0).box, AARectangle(0.4f, 0.4f, 0.6f, 0.6f));
    // Without a bounding box a template has no shape (not the shape of another template).
    EXPECT_EQ(bare.collision->shapeIndex, CollisionsSolver::kNoShape);

    std::vector<Template> many;
    // With the dot this makes 261 templates that need a shape. 255 fit, which leaves the 6 named
    // in the error; the template without a box is not counted among them.
    for (int i = 0; i < 260; ++i) many.push_back(makeTemplate(("wall" + std::to_string(i)).c_str(), 2, 0.5f, true));
    testing::internal::CaptureStdout();
    mgr().rebuild();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("error: more than 255 templates need a collision shape; 6 of them collide with nothing"), std::string::npos)
        << out;
    EXPECT_EQ(mgr().getSolver().getShapeCount(), 255u);
    int shapeless = 0;
    // The sum covers the walls and the dot, so the test does not depend on which templates are
    // left out.
    for (const Template& t : many) shapeless += t.collision->shapeIndex == CollisionsSolver::kNoShape;
    shapeless += dot.collision->shapeIndex == CollisionsSolver::kNoShape;
    EXPECT_EQ(shapeless, 6);
}

TEST_F(CollisionsMgrTest, DeadAndInactiveActorsGiveNoBodyAndOthersKeepTheirListPlaces) {
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    const Template ghost = makeTemplate("ghost", CollisionType::Ghost, 0.4f);
    Entity* dead = gulper(g, {1, 1});
    dead->addComponent<DeadCpt>();
    Entity* idle = gulper(g, {3, 1});
    // The actor stays in the active list and merely loses its tag, so it still takes up place 1.
    idle->removeTag(kTagActive, true);
    Entity* spook = actor(ghost, {5, 1});
    gulper(g, {7, 1});
    Entity* unset = gulper(g, {9, 1});
    unset->getComponent<BoundingBoxCpt>()->reset(); // not computed yet: a zero box, never the unset corners
    (void)spook;
    mgr().rebuild();
    mgr().checkCollisions();
    const CollisionsSolver& solver = mgr().getSolver();
    ASSERT_EQ(solver.getBodyCount(), 3u);
    // Owners are places in the active list, not a running count of bodies. The dead actor has
    // place 0 and the idle one place 1, so the three bodies belong to places 2, 3 and 4.
    EXPECT_EQ(solver.getBody(2).owner, 4);
    EXPECT_EQ(solver.getBody(2).startBox, AARectangle(0, 0, 0, 0));
    EXPECT_EQ(solver.getBody(0).owner, 2);
    EXPECT_EQ(solver.getBody(0).active, 0); // a ghost only waits to be found
    EXPECT_EQ(solver.getBody(1).owner, 3);
    EXPECT_EQ(solver.getBody(1).active, 1);
    // The actor stands at (7, 1) with a half size of 0.4, hence 6.6 to 7.4 and 0.6 to 1.4.
    EXPECT_EQ(solver.getBody(1).startBox, AARectangle(6.6f, 0.6f, 7.4f, 1.4f));
}

TEST_F(CollisionsMgrTest, ContactsAreStampedWithinTheFrame) {
    game.engine->setGameTime(1000);
    game.engine->setFrameTime(16);
    // The game time is the end of the frame, so a contact at fraction t is stamped 1000 - 16 +
    // 16t: t = 0.5 gives 992, and t = 0 gives the frame's start, 984.
    EXPECT_EQ(getContactGameTime(0.5f), 992);
    EXPECT_EQ(getContactGameTime(1.0f), 1000);
    EXPECT_EQ(getContactGameTime(0.0f), 984);
    // A power pellet met halfway through the frame.
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    const Template pellet = makeTemplate("pellet", CollisionType::EdibleWhenUnpowered, 0.1f);
    Entity* p = actor(pellet, {2, 1});
    // This component, not the collision type, marks the actor as a power pellet; the missile in a
    // later test shares the type.
    p->addComponent<PowerUpPelletCpt>();
    Entity* eater = gulper(g, {0.5f, 1}, {2.5f, 1}); // right side 0.9 -> 2.9 meets 1.9 at t = 0.5
    mgr().rebuild();
    mgr().checkCollisions();
    const auto eaten = posted<PowerPelletEatenEvent<PowerUpPelletSystem>>();
    ASSERT_EQ(eaten.size(), 1u);
    EXPECT_EQ(eaten[0].moment, 992);
    EXPECT_EQ(eaten[0].pellet, static_cast<int32_t>(getEntityGuid(p)));
    EXPECT_EQ(eaten[0].eater, static_cast<int32_t>(getEntityGuid(eater)));
    EXPECT_EQ(eaten[0].taken, 1);
}

TEST_F(CollisionsMgrTest, APowerDownPelletIsPostedNotTakenByAnInvincibleEater) {
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    const Template pellet = makeTemplate("pellet", CollisionType::EdibleWhenUnpowered, 0.1f);
    for (const float invincibility : {0.0f, 500.0f}) {
        // The first round has an ordinary eater, the second an invincible one. Both must post the
        // event, and the difference shows in its taken field alone.
        hooks.invincibility = invincibility;
        actor(pellet, {2, 1})->addComponent<PowerDownPelletCpt>();
        gulper(g, {0.5f, 1}, {2.5f, 1});
        mgr().rebuild();
        mgr().checkCollisions();
        const auto eaten = posted<PowerPelletEatenEvent<PowerDownPelletSystem>>();
        ASSERT_EQ(eaten.size(), 1u);
        EXPECT_EQ(eaten[0].taken, invincibility > 0.0f ? 0 : 1);
        // Events and actors of this round would otherwise be counted again in the next, where
        // exactly one event is expected.
        game.events.posted.clear();
        // The loop walks a copy of the active list because deactivating an actor changes the list
        // itself.
        for (Entity* e : std::vector<Entity*>(game.engine->getActiveActors())) game.engine->deactivateActor(e);
    }
}

// A title character that runs into a missile sets it off where the character stands (cause 1),
// while the game runs; before the play has begun nothing is posted.
TEST_F(CollisionsMgrTest, AMissileMetByATitleCharacterExplodesWhileTheGameRuns) {
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    const Template rocket = makeTemplate("rocket", CollisionType::EdibleWhenUnpowered, 0.25f);
    for (const bool started : {false, true}) {
        // The first round runs before play has begun and must post nothing, although the motion
        // and the contact are the same.
        game.engine->setGameStarted(started);
        Entity* missile = actor(rocket, {2, 1});
        // The value is copied into the event, so an unusual number shows that it came from this
        // missile.
        missile->addComponent<MissileCpt>()->value = 41;
        Entity* eater = gulper(g, {0.5f, 1}, {2.5f, 1});
        mgr().rebuild();
        mgr().checkCollisions();
        const auto explosions = posted<MissileExplosionEvent>();
        if (!started) {
            EXPECT_TRUE(explosions.empty());
        } else {
            ASSERT_EQ(explosions.size(), 1u);
            EXPECT_EQ(explosions[0].missile, static_cast<int32_t>(getEntityGuid(missile)));
            EXPECT_EQ(explosions[0].missileValue, 41);
            EXPECT_EQ(explosions[0].argument, 1);
            // The expected place is read from the eater after the check. It is the eater's
            // position and not the missile's (2, 1) that matters.
            EXPECT_FLOAT_EQ(explosions[0].x, getEntityPosition(eater).x);
            EXPECT_FLOAT_EQ(explosions[0].y, getEntityPosition(eater).y);
        }
        game.events.posted.clear();
        for (Entity* e : std::vector<Entity*>(game.engine->getActiveActors())) game.engine->deactivateActor(e);
    }
}

TEST_F(CollisionsMgrTest, GhostsKillAndDieByTypeUnlessStillAppearing) {
    const Template plain = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    const Template energized = makeTemplate("energized", CollisionType::EnergizedLocal, 0.4f);
    const Template ghostT = makeTemplate("ghost", CollisionType::Ghost, 0.4f);
    // The collision type decides who dies: a plain character loses to the ghost, an energized one
    // wins. The power-up then picks the cause, with 0 reported as EatenByEnergizer and 2 as
    // EatenByGulper. A ghost that is still spawning suppresses the kill both ways.
    const struct {
        const Template* eater;
        bool spawning;
        int32_t powerUp;
        bool ghostDies; // else the title character dies
        size_t kills;
        DeathCause cause;
    } rows[] = {
        {&plain, false, -1, false, 1, DeathCause::EatenByGhost},
        {&plain, true, -1, false, 0, DeathCause::None},
        {&energized, false, 0, true, 1, DeathCause::EatenByEnergizer},
        {&energized, false, 2, true, 1, DeathCause::EatenByGulper},
        {&energized, true, 0, true, 0, DeathCause::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.cause));
        hooks.kills.clear();
        hooks.spawning = row.spawning;
        hooks.powerUpType = row.powerUp;
        Entity* ghost = actor(ghostT, {3, 1});
        ghost->addComponent<GhostCpt>();
        // The right edge goes from 1.4 to 3.4 and reaches the ghost's left edge, 2.6, at t = 0.6.
        Entity* hero = gulper(*row.eater, {1, 1}, {3, 1});
        mgr().rebuild();
        mgr().checkCollisions();
        ASSERT_EQ(hooks.kills.size(), row.kills);
        if (row.kills) {
            // Both sides are checked, so a kill reported with victim and killer swapped would
            // fail.
            EXPECT_EQ(hooks.kills[0].victim, row.ghostDies ? ghost : hero);
            EXPECT_EQ(hooks.kills[0].killer, getEntityGuid(row.ghostDies ? hero : ghost));
            EXPECT_EQ(hooks.kills[0].cause, row.cause);
        }
        for (Entity* e : std::vector<Entity*>(game.engine->getActiveActors())) game.engine->deactivateActor(e);
    }
}

TEST_F(CollisionsMgrTest, TwoTitleCharactersMeetTheSameWayInEitherListOrder) {
    const Template plain = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    const Template remote = makeTemplate("remote", CollisionType::GulperRemote, 0.4f);
    const Template energized = makeTemplate("energized", CollisionType::EnergizedLocal, 0.4f);
    // It lives for the whole test, so the second loop compares counts before and after instead of
    // expecting totals.
    CountingHaptics haptics;
    for (const bool eaterFirst : {true, false}) {
        SCOPED_TRACE(eaterFirst);
        hooks.meets.clear();
        hooks.kills.clear();
        Entity* eater = nullptr;
        Entity* eaten = nullptr;
        if (eaterFirst) {
            // The two approach at equal speed: edges 1.4 -> 2.9 and 3.6 -> 2.1 meet at t = 2.2 /
            // 3, about 0.73. The other branch creates the same pair in reverse, so only the order
            // in the active list differs.
            eater = gulper(energized, {1, 1}, {2.5f, 1});
            eaten = gulper(plain, {4, 1}, {2.5f, 1});
        } else {
            eaten = gulper(plain, {4, 1}, {2.5f, 1});
            eater = gulper(energized, {1, 1}, {2.5f, 1});
        }
        mgr().rebuild();
        mgr().checkCollisions();
        ASSERT_EQ(hooks.meets.size(), 1u);
        // The energized character is reported first whichever was created first, so the hook can
        // rely on the order of its arguments.
        EXPECT_EQ(hooks.meets[0].a, eater);
        EXPECT_EQ(hooks.meets[0].b, eaten);
        EXPECT_EQ(hooks.meets[0].normal, Vector2(-1, 0)); // from the eaten towards the eater
        ASSERT_EQ(hooks.kills.size(), 1u);
        EXPECT_EQ(hooks.kills[0].victim, eaten);
        EXPECT_EQ(hooks.kills[0].cause, DeathCause::EatenByGulper);
        for (Entity* e : std::vector<Entity*>(game.engine->getActiveActors())) game.engine->deactivateActor(e);
    }
    // A local and a remote character both stop where they met; the bump is the local variant
    // when one of them is a local player's, with haptics and the contact flag only then.
    for (const bool local : {false, true}) {
        hooks.meets.clear();
        hooks.kills.clear();
        hooks.bumps.clear();
        Entity* a = gulper(plain, {1, 1}, {3, 1});
        gulper(remote, {4, 1}, {2, 1});
        // Number 1 matters: the recording hooks treat controller numbers above 0 as a person's, so
        // 0 would not count as one.
        if (local) a->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
        const int flags = hooks.contactFlags, medium = haptics.medium;
        mgr().rebuild();
        mgr().checkCollisions();
        ASSERT_EQ(hooks.meets.size(), 1u);
        // Each moves 2 units per frame, so after 0.55 of it they stand at 1 + 1.1 = 2.1 and 4 -
        // 1.1 = 2.9. The gap of 0.8 is the sum of the two half sizes.
        EXPECT_NEAR(hooks.meets[0].posA.x, 2.1f, 1e-5f); // edges 1.4 -> 3.4 and 3.6 -> 1.6 meet at t = 0.55
        EXPECT_NEAR(hooks.meets[0].posB.x, 2.9f, 1e-5f);
        // Comparing with a list of one element checks the number of bumps as well as the variant.
        EXPECT_EQ(hooks.bumps, std::vector<bool>{local});
        EXPECT_EQ(hooks.contactFlags - flags, local ? 1 : 0);
        EXPECT_EQ(haptics.medium - medium, local ? 1 : 0);
        EXPECT_TRUE(hooks.kills.empty());
        for (Entity* e : std::vector<Entity*>(game.engine->getActiveActors())) game.engine->deactivateActor(e);
    }
}

// A level of one row whose cells 1 to count hold dots; the title character's template.
// The hooks the game runs with: a player is a person's when the input mapper (or the player
// services without one) gives it a device that is neither none nor the bot; a character's second
// body is where its teleport collider puts it, while that collider is active.
TEST_F(CollisionsMgrTest, TheDefaultHooksAskThePlayersDevicesAndTheTeleportCollider) {
    // Called directly, beside the recording hooks that stay installed for the fixture.
    CollisionHooks defaults;
    PlayerServices& players = PlayerServices::get();
    const struct {
        int32_t device;
        bool human;
    } rows[] = {{PlayerServices::kNoDevice, false}, {PlayerServices::kBotDevice, false}, {PlayerServices::kFirstRealDevice, true}};
    for (const auto& row : rows) {
        players.setPlayerDevice(2, row.device);
        EXPECT_EQ(defaults.isPlayerHuman(2), row.human) << "device " << row.device;
    }
    // The player services are reached globally, so the device is put back for later tests. Player
    // 0 was given no device here and must not count as human either.
    players.setPlayerDevice(2, PlayerServices::kNoDevice);
    EXPECT_FALSE(defaults.isPlayerHuman(0));

    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    Entity* hero = gulper(g, {0.5f, 0.5f}, {0.5f, 0.5f});
    Vector2 offset;
    EXPECT_FALSE(defaults.getTeleportOffset(hero, offset)) << "no collider";
    TeleportColliderCpt* collider = hero->addComponent<TeleportColliderCpt>(nullptr, false);
    collider->offset = Vector2(7.0f, -2.0f);
    EXPECT_FALSE(defaults.getTeleportOffset(hero, offset)) << "not crossing";
    // An offset alone gives no second body. The collider has to be active as well, and the hook
    // then returns the offset unchanged.
    collider->active = true;
    ASSERT_TRUE(defaults.getTeleportOffset(hero, offset));
    EXPECT_EQ(offset, Vector2(7.0f, -2.0f));
}

// Adds a level whose dots are tiles. They belong to cells and not to actors, so contacts with them
// are reported by column and row.
class CollisionsLevelTest : public CollisionsMgrTest {
protected:
    // Puts count dots into the one row, starting at column first. The template comes first because
    // the prototype shares its collision definition, through which the tiles find their shape.
    void loadDots(int32_t width, int32_t first, int32_t count) {
        dot = makeTemplate("dot", CollisionType::Edible, 0.1f, true);
        Entity* proto = game.makePrototype("dot");
        proto->addComponent<TransformCpt>(nullptr, false);
        proto->addComponent<CollisionCpt>(dot.collision, false);
        proto->addComponent<PickableCpt>(nullptr, false);
        proto->addTag(kTagTile, false);
        proto->addTag(kTagGulpDot, false);
        level = std::make_unique<KestoTest::TestLevel>(width, 1);
        level->addLayer(LevelLayout::kLayerLD);
        for (int32_t x = first; x < first + count; ++x) level->set(0, x, 0, proto);
        game.engine->setLevel(level.get());
        // Loading also prepares the collision data: the first level test reads the shapes of the
        // cells without calling rebuild() itself.
        game.engine->loadLevel(0, nullptr, 1.0f);
    }

    Template dot;
    // The engine is handed a plain pointer, so the fixture keeps the level alive after loadDots()
    // returns.
    std::unique_ptr<KestoTest::TestLevel> level;
};

TEST_F(CollisionsLevelTest, ADotIsEatenOnceUntilTheNextRebuild) {
    loadDots(3, 1, 1);
    // One entry per cell: 255 marks a cell without a shape, and 0 is the index of the dot's shape
    // in the middle cell.
    ASSERT_EQ(mgr().getShapeOfCell(), (std::vector<uint8_t>{255, 0, 255}));
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    Entity* hero = gulper(g, {0.5f, 0.5f}, {2.5f, 0.5f});
    hero->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
    CountingHaptics haptics;
    const uint16_t pick = BaseEvent<PickableEvent>::getTypeId();
    mgr().checkCollisions();
    const auto picks = posted<PickableEvent>();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].eater, static_cast<int32_t>(getEntityGuid(hero)));
    EXPECT_EQ(picks[0].column, 1);
    EXPECT_EQ(picks[0].row, 0);
    // 0 says that the pick-up is identified by its column and row and not by a network id.
    EXPECT_EQ(picks[0].byNetworkId, 0); // a tile
    EXPECT_EQ(hooks.dotSounds, 1);
    EXPECT_EQ(haptics.selections, 1);
    for (int i = 0; i < 3; ++i) {
        // The hero goes back, forth and back over the cell, ending at 0.5. An eaten dot has to
        // stay eaten, so the count remains 1 until rebuild() restores it.
        moveTo(hero, i % 2 ? Vector2(2.5f, 0.5f) : Vector2(0.5f, 0.5f));
        mgr().checkCollisions();
    }
    EXPECT_EQ(countPosted(pick), 1u);
    mgr().rebuild();
    moveTo(hero, {2.5f, 0.5f});
    mgr().checkCollisions();
    EXPECT_EQ(countPosted(pick), 2u);
    // A bot eats in silence.
    hero->removeComponent<LocalPlayerControllerCpt>();
    mgr().rebuild();
    moveTo(hero, {0.5f, 0.5f});
    mgr().checkCollisions();
    EXPECT_EQ(countPosted(pick), 3u);
    // The third dot was picked up, but without a local controller neither the sound nor the haptic
    // count moves past 2.
    EXPECT_EQ(hooks.dotSounds, 2);
    EXPECT_EQ(haptics.selections, 2);
}

TEST_F(CollisionsLevelTest, TheTwoBodiesOfATeleportingCharacterNeverMeetAndBothEat) {
    loadDots(8, 6, 1);
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    g.collision->staticColl = true; // overlapping bodies of different owners meet at once
    Entity* hero = gulper(g, {0.5f, 0.5f}, {0.7f, 0.5f});
    Entity* twin = gulper(g, {0.6f, 0.5f}, {0.6f, 0.5f});
    hooks.teleporting = hero;
    // The bodies start at x 0.1 to 0.9 and 0.4 to 1.2, and the twin covers 0.2 to 1.0. All three
    // overlap, so a meeting between the hero's own bodies would show up as an extra record.
    hooks.teleportOffset = Vector2(0.3f, 0.0f); // the hero's two bodies overlap each other and the twin
    mgr().rebuild();
    mgr().checkCollisions();
    ASSERT_EQ(mgr().getSolver().getBodyCount(), 3u);
    ASSERT_EQ(hooks.meets.size(), 2u); // each body of the hero meets the twin, never the other body
    for (const auto& meet : hooks.meets) {
        EXPECT_EQ(meet.a, hero);
        EXPECT_EQ(meet.b, twin);
    }
    // A contact of the second body is the character's own: here it eats the dot beyond.
    game.engine->deactivateActor(twin);
    // The second body is now near x = 6.5, over the dot in cell 6, while the first is still near
    // the left end, where there is no dot. The pick-up can therefore come from the second body
    // alone, yet it names the hero as eater.
    hooks.teleportOffset = Vector2(6.0f, 0.0f);
    mgr().checkCollisions();
    const auto picks = posted<PickableEvent>();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].eater, static_cast<int32_t>(getEntityGuid(hero)));
    EXPECT_EQ(picks[0].column, 6);
}

TEST_F(CollisionsLevelTest, ATitleCharacterCrossingFiveDotsPostsFivePickUps) {
    loadDots(8, 1, 5);
    const Template g = makeTemplate("gulper", CollisionType::GulperLocal, 0.4f);
    Entity* hero = gulper(g, {0.5f, 0.5f});
    // Unlike the tests above, this one runs whole frames, so events may already be dispatched when
    // they are read; posted() looks in both lists.
    game.startPlay();
    auto* transform = hero->getComponent<TransformCpt>();
    for (int frame = 0; frame < 70; ++frame) {
        // 70 steps of 0.1 lead from 0.5 to 7.5, and the clamp keeps rounding from carrying the
        // hero further.
        transform->position.x = std::min(transform->position.x + 0.1f, 7.5f);
        game.frame();
    }
    // The previous position has caught up with the current one, so the frames themselves advance
    // it and the test needs no moveTo().
    EXPECT_NEAR(transform->previousPosition.x, 7.5f, 1e-4f);
    const auto picks = posted<PickableEvent>();
    ASSERT_EQ(picks.size(), 5u);
    // The columns must come in the order of crossing, 1 to 5, with no dot skipped or reported
    // twice.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(picks[static_cast<size_t>(i)].column, i + 1);
}

} // namespace
