/*
 * Checks the answers BotServices gives by itself, reading player slots, names, the battle
 * configuration and components put on bare entities. A single test builds its world step by step,
 * so later checks lean on earlier state: the holder linked to the laser is also the one whose
 * phase decides whether the laser is charged.
 */
#include "game/characters/ai/BotServices.h"
#include "game/characters/CharacterComponents.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/RulesComponents.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "game/world/WorldComponents.h"
#include "support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace Kesto;

namespace {

TEST(BotServicesTest, DefaultsReadTheGameTablesAndPowerComponents) {
    KestoTest::GameTestWorld game;
    BotServices services;
    GameEngine::setPlayerName(1, "Zed");
    EXPECT_EQ(services.getPlayerName(1), "Zed");
    // Slots run from 0 to 3, so -2 and 4 fall off either end and give an empty name; the win
    // counts below give 0 for such slots.
    EXPECT_EQ(services.getPlayerName(-2), "");
    EXPECT_EQ(services.getPlayerName(4), "");
    PlayerSlots::get()[3].roundsWon = 2;
    EXPECT_EQ(services.getPlayerWins(3), 2);
    EXPECT_EQ(services.getPlayerWins(4), 0);
    EXPECT_EQ(services.getPlayerWins(-1), 0);
    // The slot table is reached through a static accessor, not through this test's world, so the
    // count is put back by hand.
    PlayerSlots::get()[3].roundsWon = 0;

    Entity* holder = game.world().createEntity(false);
    GulperCpt* gulper = holder->addComponent<GulperCpt>();
    Entity* power = game.world().createEntity(false);
    LaserCpt* laser = power->addComponent<LaserCpt>();
    EXPECT_EQ(services.getPowerHolder(power), nullptr);
    laser->holder = holder;
    EXPECT_EQ(services.getPowerHolder(power), holder);
    // Without a beam box the distance is the largest float, which puts the laser beyond any
    // distance it is compared with.
    EXPECT_EQ(services.getLaserBeamDistance(power, Vector2(0.5f, 0.5f)), FLT_MAX);
    // A beam box from (3, 0) to (6, 1) around a laser at the origin: 2.5 tiles to its near side.
    laser->box[0] = 3.0f, laser->box[1] = 0.0f, laser->box[2] = 6.0f, laser->box[3] = 1.0f;
    EXPECT_FLOAT_EQ(services.getLaserBeamDistance(power, Vector2(0.5f, 0.5f)), 2.5f);
    // The point (4, 0.5) lies within 3 to 6 and 0 to 1, and a point inside the box is at distance
    // zero.
    EXPECT_FLOAT_EQ(services.getLaserBeamDistance(power, Vector2(4.0f, 0.5f)), 0.0f);
    gulper->powerPhase = 0;
    EXPECT_FALSE(services.isLaserCharged(power));
    gulper->powerPhase = 1;
    EXPECT_TRUE(services.isLaserCharged(power));

    // Ghosts are lethal unless dead or a power-down pellet's.
    Entity* ghost = game.world().createEntity(false);
    ghost->addComponent<GhostCpt>();
    EXPECT_TRUE(services.isLethalGhost(ghost));
    // The entity keeps its GhostCpt; the added component alone turns the answer.
    ghost->addComponent<PowerDownPelletCpt>();
    EXPECT_FALSE(services.isLethalGhost(ghost));
    EXPECT_FALSE(services.isLethalGhost(nullptr));
    EXPECT_EQ(&BotServices::get(), &BotServices::get());

    // The glitch zone's and the electric field's radii are the current ones of their components.
    Entity* zone = game.world().createEntity(false);
    // Without a GlitchwaveCpt the radius falls back to the configured initial one, while an entity
    // without an ElectricFieldCpt gives 0.
    EXPECT_FLOAT_EQ(services.getGlitchSafeRadius(zone), getBattleConfig().glitchwaveInitialRadius);
    zone->addComponent<GlitchwaveCpt>()->m_radius = 12.5f;
    EXPECT_FLOAT_EQ(services.getGlitchSafeRadius(zone), 12.5f);
    Entity* field = game.world().createEntity(false);
    EXPECT_EQ(services.getElectricFieldRadius(field), 0.0f);
    field->addComponent<ElectricFieldCpt>()->radius = 4.0f;
    EXPECT_FLOAT_EQ(services.getElectricFieldRadius(field), 4.0f);
}

} // namespace
