// Usable zones: the activation and deactivation circles count the players' characters inside them
// (border included, radius -1 never), from 0 at every update; the other radii change nothing, and
// the component's keys travel through JSON.

#include "support/GameTestWorld.h"

#include "engine/ecs/Entity.h"
#include "engine/reflection/JReflect.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Drives the world's usable system by hand and reads the counts it leaves on the usable component.
// The fixture builds bare layouts, from which a test spawns a usable, sets its radii and adds
// characters. A spawned entity is counted as a character once it is registered with the engine,
// which addPlayer does; the usable itself stands at its own position yet adds nothing to the
// count. Counts change when update runs, so a test sets positions and radii first, calls update,
// and then reads.
class UsableZonesTest : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameTestWorld>();
        game->world().activateAll();
        Entity* usable = game->makeLayout("usable");
        usable->addComponent<TransformCpt>(nullptr, false);
        usable->addComponent<UsableCpt>(nullptr, false);
        game->makeLayout("walker")->addComponent<TransformCpt>(nullptr, false);
        // A layout with no components at all, so a character spawned from it has no transform.
        game->makeLayout("ghostly");
    }

    // Gives null when the spawn fails, so a test that must not crash on that checks the pointer
    // before setting radii.
    UsableCpt* spawnUsable(float x, float y) {
        Entity* e = game->spawnActive("usable", x, y);
        return e ? e->getComponent<UsableCpt>() : nullptr;
    }
    // A player character at (x, y), listed by the engine under the next key.
    Entity* addPlayer(const char* layout, float x, float y) {
        Entity* e = game->spawnActive(layout, x, y);
        // The key grows after each use, so two players in one test get 0 and 1 and neither
        // replaces the other. A failed spawn takes no key.
        if (e) game->engine->registerActorGuid(m_nextKey++, e);
        return e;
    }

    std::unique_ptr<GameTestWorld> game;
    uint16_t m_nextKey = 0;
};

// Radii, centre offset and expected counts of one case. The offset moves the centre of the
// circles, while dx and dy place the character from the entity and not from that centre.
struct ZoneCase {
    const char* name;
    float activation, deactivation;
    float offsetX, offsetY;
    // The character relative to the entity.
    float dx, dy;
    int32_t inActivation, inDeactivation;
};

class UsableZoneCases : public UsableZonesTest, public testing::WithParamInterface<ZoneCase> {};

TEST_P(UsableZoneCases, CountTheCharacterInsideEachCircle) {
    const ZoneCase& c = GetParam();
    // The entity stands at (5, 5) and not at the origin, so a count that measured from the world's
    // origin would fail the cases.
    UsableCpt* usable = spawnUsable(5.0f, 5.0f);
    ASSERT_NE(usable, nullptr);
    usable->activationZoneRadius = c.activation;
    usable->deactivationZoneRadius = c.deactivation;
    usable->offset = Vector2(c.offsetX, c.offsetY);
    ASSERT_NE(addPlayer("walker", 5.0f + c.dx, 5.0f + c.dy), nullptr);
    game->world().m_usableSystem->update(0);
    EXPECT_EQ(usable->charactersInActivationZone, c.inActivation);
    EXPECT_EQ(usable->charactersInDeactivationZone, c.inDeactivation);
}

// For TheBorderCounts the character is 2 away: 2 <= 2 counts for activation, 2 > 1 misses
// deactivation. With offset 0.5 the centre is at x 5.5, so a character at 6.5 is exactly 1 away
// and counts, while one at 6.6 is 1.1 away and does not. In the last case the character stands on
// the entity, 0.5 from the centre, outside 0.4. Each name becomes part of a test name, so it must
// be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Zones, UsableZoneCases,
    testing::Values(ZoneCase{"NoZoneNeverCountsEvenOnTheCentre", -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
                    ZoneCase{"RadiusZeroCountsExactlyOnTheCentre", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1},
                    ZoneCase{"RadiusZeroMissesJustBeside", 0.0f, 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0, 0},
                    ZoneCase{"TheBorderCounts", 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 1, 0},
                    ZoneCase{"TheCirclesCountApart", 1.0f, 3.0f, 0.0f, 0.0f, -2.0f, 0.0f, 0, 1},
                    ZoneCase{"OffsetCentreReachesOnePointFive", 1.0f, -1.0f, 0.5f, 0.0f, 1.5f, 0.0f, 1, 0},
                    ZoneCase{"OffsetCentreMissesOnePointSix", 1.0f, -1.0f, 0.5f, 0.0f, 1.6f, 0.0f, 0, 0},
                    ZoneCase{"OffsetMovesTheCentreAwayFromTheEntity", 0.4f, -1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0, 0}),
    [](const testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST_F(UsableZonesTest, CountsStartFromZeroAtEveryUpdateAndFollowTheCharacters) {
    UsableCpt* usable = spawnUsable(2.0f, 2.0f);
    usable->activationZoneRadius = 1.0f;
    usable->deactivationZoneRadius = 1.0f;
    addPlayer("walker", 2.0f, 2.5f);
    Entity* second = addPlayer("walker", 2.5f, 2.0f);
    UsableSystem* system = game->world().m_usableSystem;
    system->update(0);
    // Nobody has moved since the first update. Counts carried over would now read 4 instead of 2.
    system->update(16);
    EXPECT_EQ(usable->charactersInActivationZone, 2);
    EXPECT_EQ(usable->charactersInDeactivationZone, 2);
    // The position is written straight to the transform, about 9.9 from the usable, and the next
    // update must see it without any other notice.
    second->getComponent<TransformCpt>()->position = Vector2(9.0f, 9.0f);
    system->update(32);
    EXPECT_EQ(usable->charactersInActivationZone, 1);
    EXPECT_EQ(usable->charactersInDeactivationZone, 1);
}

TEST_F(UsableZonesTest, ActionAndNeutralRadiiChangeNothing) {
    UsableCpt* plain = spawnUsable(2.0f, 2.0f);
    UsableCpt* tuned = spawnUsable(2.0f, 2.0f);
    // Both usables share one position and one activation radius, so only the action and neutral
    // radii set below can make their counts differ.
    for (UsableCpt* u : {plain, tuned}) u->activationZoneRadius = 1.0f;
    tuned->actionZoneRadius = 50.0f;
    tuned->neutralZoneRadius = 50.0f;
    addPlayer("walker", 2.0f, 2.5f);
    // This character is 4 away: outside the activation radius of 1 but well inside 50, so it would
    // show up if either large radius were used for counting.
    addPlayer("walker", 6.0f, 2.0f);
    game->world().m_usableSystem->update(0);
    EXPECT_EQ(tuned->charactersInActivationZone, plain->charactersInActivationZone);
    EXPECT_EQ(tuned->charactersInDeactivationZone, plain->charactersInDeactivationZone);
    // The comparisons above would also hold if both usables counted nobody, so the real number is
    // checked as well.
    EXPECT_EQ(tuned->charactersInActivationZone, 1);
}

TEST_F(UsableZonesTest, ACharacterWithoutTransformIsLeftOut) {
    UsableCpt* usable = spawnUsable(2.0f, 2.0f);
    // Wide enough that distance cannot be what leaves the character out.
    usable->activationZoneRadius = 100.0f;
    ASSERT_NE(addPlayer("ghostly", 2.0f, 2.0f), nullptr);
    addPlayer("walker", 2.0f, 2.0f);
    game->world().m_usableSystem->update(0);
    EXPECT_EQ(usable->charactersInActivationZone, 1);
}

TEST_F(UsableZonesTest, AnInactiveUsableIsNotCounted) {
    UsableCpt* usable = spawnUsable(2.0f, 2.0f);
    usable->activationZoneRadius = 1.0f;
    addPlayer("walker", 2.0f, 2.0f);
    // The character stands on the centre and would count as 1. The usable is deactivated before
    // the first update, so its count must still be the starting 0.
    game->engine->deactivateActor(usable->getEntity());
    game->world().m_usableSystem->update(0);
    EXPECT_EQ(usable->charactersInActivationZone, 0);
}

TEST_F(UsableZonesTest, ResetGivesTheRadiiTheirStartingValues) {
    UsableCpt* usable = spawnUsable(2.0f, 2.0f);
    EXPECT_EQ(usable->deactivationZoneRadius, -1.0f);
    EXPECT_EQ(usable->activationZoneRadius, -1.0f);
    // The action radius starts at 0, unlike the other three, which start at -1.
    EXPECT_EQ(usable->actionZoneRadius, 0.0f);
    EXPECT_EQ(usable->neutralZoneRadius, -1.0f);
    EXPECT_TRUE(usable->hasDebugView(2));
    EXPECT_TRUE(usable->hasDebugView(4));
    EXPECT_FALSE(usable->hasDebugView(1));
    EXPECT_FALSE(usable->hasDebugView(8));
}

TEST_F(UsableZonesTest, TheKeysRoundTripThroughJson) {
    UsableCpt* usable = spawnUsable(2.0f, 2.0f);
    // Each radius gets a different value, so two swapped keys would show, and all the numbers are
    // exact in binary, so the text and the equality checks need no tolerance.
    usable->offset = Vector2(0.5f, -1.25f);
    usable->deactivationZoneRadius = 3.0f;
    usable->activationZoneRadius = 2.0f;
    usable->actionZoneRadius = 1.5f;
    usable->neutralZoneRadius = 4.0f;
    JWriter writer;
    usable->reflect(writer);
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    // The whole text is compared, so the order in which reflect visits the fields matters too:
    // deactivation comes before activation.
    EXPECT_EQ(text, R"({"offset":{"x":0.5,"y":-1.25},"deactivationZoneRadius":3.0,"activationZoneRadius":2.0,)"
                    R"("actionZoneRadius":1.5,"neutralZoneRadius":4.0})");

    // A fresh component with its starting values, so whatever matches below must have come from
    // the text.
    UsableCpt* back = spawnUsable(0.0f, 0.0f);
    JReader reader(text.c_str(), text.size());
    ASSERT_TRUE(reader.parsed());
    back->reflect(reader);
    EXPECT_EQ(back->offset, usable->offset);
    EXPECT_EQ(back->deactivationZoneRadius, 3.0f);
    EXPECT_EQ(back->activationZoneRadius, 2.0f);
    EXPECT_EQ(back->actionZoneRadius, 1.5f);
    EXPECT_EQ(back->neutralZoneRadius, 4.0f);
}

} // namespace
