#include "game/rules/RulesSystems.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/powers/PowerServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadLua.h"
#include "engine/sprites/Easing.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/ai/BotServices.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/AnimAssembly.h"
#include "game/presentation/PresentationComponents.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"
#include "tests/support/CharacterLayouts.h"
#include "tests/support/GameAnimClips.h"
#include "tests/support/TestMaze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

const char* const kColours[4] = {"yellow", "green", "pink", "blue"};

// A generated maze of the size: walls all round, free inside but for the walls listed (column, row).
std::vector<std::string> generatedMaze(int32_t size, const std::vector<Vector2i>& walls = {}) {
    std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    for (int32_t i = 0; i < size; ++i) {
        rows[0][static_cast<size_t>(i)] = rows[static_cast<size_t>(size - 1)][static_cast<size_t>(i)] = '#';
        rows[static_cast<size_t>(i)][0] = rows[static_cast<size_t>(i)][static_cast<size_t>(size - 1)] = '#';
    }
    // The rows are given top first; row 0 is the bottom one.
    for (const Vector2i& w : walls) rows[static_cast<size_t>(size - 1 - w.y)][static_cast<size_t>(w.x)] = '#';
    return rows;
}

// Counts what the air strike asks of the sounds and the presentation.
class RecordingPowerServices : public PowerServices {
public:
    void onPowerSound(PowerSound sound) override {
        if (sound == PowerSound::AirStrikeExplosion) ++explosionSounds;
    }
    int explosionSounds = 0;
};

// A running game on a generated maze with the air strike's layouts built in code, title
// characters "GulperP1".."GulperP4" and ghosts "Ghost". The holder is made by holderAt.
class StrikeWorld {
public:
    explicit StrikeWorld(int32_t size = 20, const std::vector<Vector2i>& walls = {}) : maze(game, generatedMaze(size, walls)) {
        PowerServices::install(&services);
        Entity* strike = game.makeLayout("AirStrike");
        strike->addComponent<TransformCpt>(nullptr, false);
        strike->addComponent<AirStrikeCpt>(&gd, false);
        Entity* target = game.makeLayout("target");
        target->addComponent<TransformCpt>(nullptr, false);
        target->addComponent<StrikeTargetCpt>(&targetGD, false);
        Entity* puff = game.makeLayout("fx_missile_puff");
        puff->addComponent<TransformCpt>(nullptr, false);
        puff->addComponent<ViewTransformCpt>(nullptr, false);
        puff->addComponent<DrawableCpt>(nullptr, false);
        for (const char* name : {"smokeplaneback", "smokeplanefront"}) {
            Entity* smoke = game.makeLayout(name);
            smoke->addComponent<TransformCpt>(nullptr, false);
            smoke->addComponent<StrikeExplosionCpt>(nullptr, false);
        }
        for (const char* colour : kColours) {
            Entity* missile = game.makeLayout(("airStrikeMissile_" + std::string(colour)).c_str());
            missile->addComponent<TransformCpt>(nullptr, false);
            missile->addComponent<MissileCpt>(nullptr, false);
            missile->addComponent<Skinned3DObjectCpt>(nullptr, false);
            Entity* wave = game.makeLayout(("fx_explosion_" + std::string(colour)).c_str());
            wave->addComponent<TransformCpt>(nullptr, false);
            wave->addComponent<StrikeExplosionCpt>(nullptr, false);
            game.makeLayout(("fx_centerExplosion_" + std::string(colour)).c_str())->addComponent<TransformCpt>(nullptr, false);
        }
        for (int n = 1; n <= 4; ++n) makeTitleCharacterLayout(game, ("GulperP" + std::to_string(n)).c_str());
        makeGhostLayout(game, "Ghost");
        maze.start();
    }
    ~StrikeWorld() { PowerServices::install(nullptr); }

    // The title character of the player (0..3), standing still at (x, y).
    Entity* gulper(int32_t player, float x, float y) {
        Entity* e = game.spawnActive(("GulperP" + std::to_string(player + 1)).c_str(), x, y);
        e->getComponent<GulperCpt>()->playerIndex = static_cast<int16_t>(player);
        return e;
    }
    Entity* ghost(float x, float y) { return game.spawnActive("Ghost", x, y); }
    // The holder of an air strike in its active phase.
    Entity* holderAt(float x, float y) {
        holder = gulper(0, x, y);
        GulperCpt& g = *holder->getComponent<GulperCpt>();
        g.powerUpType = AirStrikeCpt::kPowerType;
        g.powerPhase = 1;
        return holder;
    }
    AirStrikeSystem& strikes() { return *game.world().m_airStrikeSystem; }
    AirStrikeCpt* start() {
        AirStrikeCpt* strike = strikes().apply(holder);
        game.engine->activateSpawnedActors();
        return strike;
    }
    void step(int64_t ms = 16) { strikes().update(ms); }
    // Steps until the test holds (at most the given frames); true when it held.
    template <class Test>
    bool stepUntil(Test&& test, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            if (test()) return true;
            step();
        }
        return test();
    }
    StrikeTargetCpt& target(const AirStrikeCpt& strike, size_t i) { return *strike.strikeTargets.at(i)->getComponent<StrikeTargetCpt>(); }
    bool anyActive(const AirStrikeCpt& strike) {
        for (size_t i = 0; i < strike.strikeTargets.size(); ++i) {
            if (target(strike, i).active) return true;
        }
        return false;
    }
    // Air-strike deaths posted for the entity, and the killer ids they name.
    std::vector<int32_t> killersOf(const Entity* e) const {
        std::vector<int32_t> killers;
        for (const auto& posted : game.events.posted) {
            if (posted.type != BaseEvent<PlayerDeathEvent>::getTypeId()) continue;
            PlayerDeathEvent death;
            std::memcpy(&death, posted.payload.data(), sizeof(death));
            if (death.victim == static_cast<int32_t>(getEntityGuid(e)) && death.cause == 7) killers.push_back(death.killer);
        }
        return killers;
    }
    size_t endEvents() const {
        return static_cast<size_t>(std::count_if(game.events.posted.begin(), game.events.posted.end(), [](const auto& posted) {
            return posted.type == BaseEvent<PowerEndEvent<AirStrikeSystem>>::getTypeId();
        }));
    }

    GameTestWorld game;
    AirStrikeCptGD gd;
    StrikeTargetCptGD targetGD;
    RecordingPowerServices services;
    TestMaze maze;
    Entity* holder = nullptr;
};

bool isMarkedForDestruction(const Entity* e) { return e && e->getComponent<DestroyEntityCpt>() && !e->hasTag(kTagActive); }

} // namespace

// Each strike occupies a target from its moment for the fall and the explosion; a target frees
// only strictly before the next moment, so overlapping moments need one target each and moments
// exactly that far apart need two. The air strike makes as many as its drawn pattern needs.
TEST(AirStrikeTargets, OverlappingMomentsNeedTheRightTargetCount) {
    const struct {
        std::vector<float> timings;
        int32_t needed;
    } rows[] = {{{}, 0}, {{0.0f}, 1}, {{0.0f, 1.0f, 2.0f}, 3}, {{0.0f, 4.0f}, 2}, {{0.0f, 4.5f}, 1}, {{0.0f, 1.0f, 5.0f, 6.0f}, 2}, {{0.0f, 0.0f, 0.0f, 9.0f, 9.0f}, 3}};
    for (const auto& row : rows) EXPECT_EQ(AirStrikeSystem::countTargetsNeeded(row.timings, 4.0f), row.needed) << row.timings.size();

    StrikeWorld w;
    w.gd.patterns = {{0.5f, 1.0f, 1.5f, 8.0f}, {0.5f}};
    w.holderAt(3.5f, 3.5f);
    uint32_t seed = *w.game.engine->getRandomState();
    const size_t drawn = GameEngine::stepRandom(seed) % 2u;
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(static_cast<size_t>(strike->patternIndex), drawn);
    EXPECT_EQ(strike->timings, w.gd.patterns[drawn]);
    EXPECT_EQ(strike->strikeTargets.size(), drawn == 0 ? 3u : 1u);
    EXPECT_EQ(strike->playerIndex, 0);
    EXPECT_EQ(strike->holder, w.holder);
}

// With elapsed past several moments in one frame, all those strikes start in that frame.
TEST(AirStrikeTargets, SeveralDueMomentsStartInOneFrame) {
    StrikeWorld w;
    w.gd.patterns = {{0.01f, 0.02f, 0.03f}};
    w.holderAt(3.5f, 3.5f);
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_EQ(strike->strikeTargets.size(), 3u);
    w.step(100);
    EXPECT_EQ(strike->nextStrike, 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(w.target(*strike, i).active, 1) << i;
    EXPECT_TRUE(w.strikes().getCandidateTiles().empty()) << "the cache lasts one launch step";
}

// Strikes within 0.4 s of the pattern's last moment never aim at characters, even with targets
// left; the others aim at random tiles of the inner maze far from every character.
TEST(AirStrikeAim, StrikesNearTheLastMomentNeverAimAtCharacters) {
    StrikeWorld w;
    w.gd.patterns = {{0.1f, 0.95f, 1.0f}};
    w.holderAt(3.5f, 3.5f);
    std::vector<Entity*> others = {w.gulper(1, 10.5f, 10.5f), w.gulper(2, 16.5f, 3.5f), w.gulper(3, 3.5f, 16.5f)};
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_EQ(strike->strikeTargets.size(), 3u);
    ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 3; }));
    EXPECT_EQ(w.target(*strike, 0).aimsAtCharacter, 1);
    EXPECT_EQ(strike->targetedCharacters, std::vector<Entity*>{others[0]});
    EXPECT_EQ(strike->availableTargets.size(), 2u);
    for (size_t i = 1; i < 3; ++i) {
        const StrikeTargetCpt& t = w.target(*strike, i);
        EXPECT_EQ(t.aimsAtCharacter, 0) << i;
        const Vector2i tile = positionToTile(t.position);
        EXPECT_TRUE(tile.x >= 5 && tile.x < 15 && tile.y >= 5 && tile.y < 15) << i;
        for (Entity* c : {w.holder, others[0], others[1], others[2]}) {
            const Vector2 d = getEntityPosition(c) - t.position;
            EXPECT_GT(d.dot(d), 25.0f) << i;
        }
    }
}

// With one other player the first strike aims at it, the next hit random tiles until the first
// target has finished and the player is available again.
TEST(AirStrikeAim, AnAimedPlayerIsAimedAtAgainOnlyOnceItsStrikeIsOver) {
    StrikeWorld w;
    w.gd.patterns = {{0.1f, 0.5f, 9.0f, 9.5f}};
    w.holderAt(3.5f, 3.5f);
    Entity* other = w.gulper(1, 16.5f, 16.5f);
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_EQ(strike->strikeTargets.size(), 2u);
    std::vector<int> aims;
    int launched = 0;
    for (int i = 0; i < 800 && launched < 4; ++i) {
        w.step();
        while (launched < strike->nextStrike) {
            // The target that took this strike is the first inactive one before it: the one now
            // at the strike's place and freshly started.
            bool found = false;
            for (size_t t = 0; t < strike->strikeTargets.size() && !found; ++t) {
                const StrikeTargetCpt& target = w.target(*strike, t);
                if (target.active && target.timeLeft > target.targetGD().timingOfEachStrike - 0.02f) {
                    aims.push_back(target.aimsAtCharacter);
                    found = true;
                }
            }
            ASSERT_TRUE(found) << launched;
            ++launched;
        }
    }
    EXPECT_EQ(aims, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(strike->targetedCharacters.size() + strike->availableTargets.size(), 1u);
    (void)other;
}

// A character standing still is aimed at on its own tile, one facing a wall too; one running
// along a corridor is aimed a few tiles ahead, short of walls.
TEST(AirStrikeAim, TheTileAheadStopsAtWallsAndStandingCharactersAreHitWhereTheyStand) {
    StrikeWorld w(20, {{13, 10}});
    w.holderAt(3.5f, 3.5f);
    Entity* c = w.gulper(1, 10.5f, 10.5f);
    DirectionCpt& direction = *c->getComponent<DirectionCpt>();
    const Vector2 still = w.strikes().aimAhead(c, 4.5f);
    EXPECT_EQ(still, Vector2(10.5f, 10.5f));
    direction.motion = Vector2(1.0f, 0.0f); // the wall at column 13 stops it at column 12
    EXPECT_EQ(w.strikes().aimAhead(c, 4.5f), Vector2(12.5f, 10.5f));
    c->getComponent<TransformCpt>()->position = Vector2(12.5f, 10.5f);
    EXPECT_EQ(w.strikes().aimAhead(c, 4.5f), Vector2(12.5f, 10.5f)) << "facing a wall";
    c->getComponent<TransformCpt>()->position = Vector2(5.5f, 5.5f);
    direction.motion = Vector2(0.0f, 1.0f);
    std::set<float> reached;
    for (int i = 0; i < 16; ++i) reached.insert(w.strikes().aimAhead(c, 4.5f).y);
    EXPECT_EQ(reached, (std::set<float>{8.5f, 9.5f})) << "3 or 4 tiles ahead, by the random draw";
}

// A maze 10 tiles wide or less has no inner tile: random strikes fall on tile (0, 0).
TEST(AirStrikeAim, ASmallMazeGivesTheFallbackTile) {
    StrikeWorld w(10);
    w.gd.patterns = {{0.1f}};
    w.holderAt(3.5f, 3.5f);
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
    EXPECT_EQ(w.target(*strike, 0).position, Vector2(0.5f, 0.5f));
}

// The kills: the holder and invincible title characters survive inside the blast; ghosts die in
// straight sight within the radius, not behind a wall nor beyond it; others die at the centre.
// The killer is the holder, also once it lost the power (found by its player index).
TEST(AirStrikeKills, TheHolderAndTheInvincibleSurviveGhostsDieInStraightSight) {
    for (const bool powerLost : {false, true}) {
        StrikeWorld w(20, {{8, 10}});
        w.gd.patterns = {{0.1f, 30.0f}}; // the last strike never aims at a character; this one is far off
        w.holderAt(10.5f, 8.5f);
        Entity* aimed = w.gulper(1, 10.5f, 10.5f);
        Entity* invincible = w.gulper(2, 10.5f, 12.5f);
        invincible->getComponent<GulperCpt>()->invincibility = 5000.0f;
        Entity* diagonal = w.gulper(3, 12.5f, 12.5f);
        Entity* ghostInSight = w.ghost(14.5f, 10.5f);
        Entity* ghostBehindWall = w.ghost(6.5f, 10.5f);
        Entity* ghostTooFar = w.ghost(10.5f, 16.5f);
        AirStrikeCpt* strike = w.start();
        ASSERT_NE(strike, nullptr);
        ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
        EXPECT_EQ(w.target(*strike, 0).position, Vector2(10.5f, 10.5f));
        if (powerLost) {
            PowerServices::get().onAirStrikePowerUpEnded(w.holder);
            EXPECT_EQ(strike->holder, nullptr);
            EXPECT_TRUE(strike->timings.empty());
        }
        // No kill while the missile falls.
        ASSERT_TRUE(w.stepUntil([&] { return w.target(*strike, 0).timeLeft <= 0.0f; }));
        EXPECT_TRUE(w.killersOf(aimed).empty());
        ASSERT_TRUE(w.stepUntil([&] { return !w.anyActive(*strike); }));
        const int32_t holderId = static_cast<int32_t>(getEntityGuid(w.holder));
        ASSERT_FALSE(w.killersOf(aimed).empty()) << powerLost;
        EXPECT_EQ(w.killersOf(aimed).front(), holderId) << powerLost;
        ASSERT_FALSE(w.killersOf(ghostInSight).empty()) << powerLost;
        for (Entity* survivor : {w.holder, invincible, diagonal, ghostBehindWall, ghostTooFar}) {
            EXPECT_TRUE(w.killersOf(survivor).empty()) << powerLost;
        }
    }
}

// A ghost is killed even when it is the holder's own; the strike target answers for the kill
// when nobody holds the strike any more.
TEST(AirStrikeKills, WithoutAHolderTheStrikeTargetIsTheKiller) {
    StrikeWorld w;
    w.gd.patterns = {{0.1f, 30.0f}}; // the last strike never aims at a character; this one is far off
    w.holderAt(3.5f, 3.5f);
    Entity* aimed = w.gulper(1, 10.5f, 10.5f);
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
    strike->holder = nullptr;
    strike->playerIndex = -1;
    ASSERT_TRUE(w.stepUntil([&] { return !w.anyActive(*strike); }));
    ASSERT_FALSE(w.killersOf(aimed).empty());
    EXPECT_EQ(w.killersOf(aimed).front(), static_cast<int32_t>(getEntityGuid(strike->strikeTargets[0])));
}

// The fall follows the named easing curve, normalised over the part of it the definition cuts.
TEST(AirStrikeLooks, TheFallFollowsItsCurve) {
    const struct {
        int32_t curve;
        float cutAt;
        float (*expected)(float p); // the share of the fall done at progress p
    } cases[] = {
        {kEaseQuadIn, 1.0f, [](float p) { return p * p; }},
        {kEaseSineOut, 0.0f, [](float p) { return std::sin(p * 1.5707964f); }},
        {kEaseCubicIn, 0.5f, [](float p) { return p * p * p; }},
    };
    for (const auto& c : cases) {
        StrikeWorld w;
        w.gd.patterns = {{0.1f, 30.0f}};
        w.targetGD.fallEaseCurve = c.curve;
        w.targetGD.fallEaseCurveCutAt = c.cutAt;
        w.holderAt(3.5f, 3.5f);
        AirStrikeCpt* strike = w.start();
        ASSERT_NE(strike, nullptr);
        ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
        StrikeTargetCpt& t = w.target(*strike, 0);
        for (float left : {1.5f, 0.8f}) {
            ASSERT_TRUE(w.stepUntil([&] { return t.timeLeft <= left; }));
            const float p = 1.0f - t.timeLeft / 2.0f;
            EXPECT_NEAR(t.missile->getComponent<TransformCpt>()->height, 24.0f * (1.0f - c.expected(p)), 1e-3f)
                << "curve " << c.curve << " at " << p;
        }
    }
}

// A cut of the fall curve read outside [0, 1] (where the circular curves have no value) is
// reported with its value and the whole curve is used: the missile falls as with a cut of 1, never
// at a height that is not a number. A value set in code past 1 falls the same way.
TEST(AirStrikeLooks, ACutOutsideTheFallCurveIsReportedAndTheWholeCurveUsed) {
    const struct {
        const char* text;
        int32_t curve;
    } cases[] = {{"1.5", kEaseCircIn}, {"40", kEaseCircOut}, {"-0.5", kEaseCircOut}, {"2", kEaseCircInOut}};
    for (const auto& c : cases) {
        const std::string text = std::string("GD = { fallEaseCurve = ") + std::to_string(c.curve) +
                                 ", fallEaseCurveCutAt = " + c.text + " }";
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(text.data(), text.size()));
        ASSERT_TRUE(reader.beginObject(&StrikeTargetCptGD::classDesc(), "GD", nullptr));
        StrikeTargetCptGD read;
        testing::internal::CaptureStdout();
        read.reflect(reader);
        const std::string message = testing::internal::GetCapturedStdout();
        reader.endObject("GD");
        EXPECT_EQ(read.fallEaseCurve, c.curve);
        EXPECT_EQ(read.fallEaseCurveCutAt, 1.0f) << c.text;
        EXPECT_NE(message.find("\"fallEaseCurveCutAt\""), std::string::npos) << message;
        EXPECT_NE(message.find("outside [0, 1]"), std::string::npos) << message;

        for (const bool inCode : {false, true}) {
            StrikeWorld w;
            w.gd.patterns = {{0.1f, 30.0f}};
            w.targetGD.fallEaseCurve = c.curve;
            w.targetGD.fallEaseCurveCutAt = inCode ? 1.5f : read.fallEaseCurveCutAt;
            w.holderAt(3.5f, 3.5f);
            AirStrikeCpt* strike = w.start();
            ASSERT_NE(strike, nullptr);
            ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
            StrikeTargetCpt& t = w.target(*strike, 0);
            const EasingFunction ease = getEasingFunction(c.curve);
            for (float left : {1.9f, 1.5f, 1.0f, 0.5f, 0.05f}) {
                ASSERT_TRUE(w.stepUntil([&] { return t.timeLeft <= left; }));
                const float p = 1.0f - t.timeLeft / 2.0f;
                const float height = t.missile->getComponent<TransformCpt>()->height;
                ASSERT_TRUE(std::isfinite(height)) << c.text << " at " << p;
                EXPECT_NEAR(height, 24.0f * (1.0f - ease(p) / ease(1.0f)), 1e-3f) << c.text << " at " << p;
            }
        }
    }
}

// The fall, the impact and the wave: the missile takes its "Idle" clip, falls from its start
// height (the puff above it), the impact shakes the camera and sounds once, removes the missile
// and the puff, and the wave spreads its pieces along the corridors until walls stop it; inner
// pieces stay active longer; cubes of the first ring bounce.
TEST(AirStrikeLooks, TheFallTheImpactAndTheWave) {
    const KestoTest::GameAnimClips clips; // outlives the world
    StrikeWorld w(20, {{12, 10}, {8, 10}});
    w.gd.patterns = {{0.1f, 30.0f}}; // the last strike never aims at a character; this one is far off
    w.targetGD.multiplierForActivePart = 1.0f;
    w.holderAt(3.5f, 3.5f);
    w.gulper(1, 10.5f, 10.5f);
    Entity* nearCube = w.game.spawnActive("target", 12.0f, 10.5f);
    Entity* farCube = w.game.spawnActive("target", 13.5f, 10.5f);
    w.services.mazeCubes = {nearCube, farCube};
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
    StrikeTargetCpt& t = w.target(*strike, 0);
    Entity* missile = t.missile;
    Entity* puff = t.puff;
    ASSERT_NE(missile, nullptr);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(getEntityPosition(missile), t.position);
    // The clip starts once the missile's model has its player.
    w.step();
    EXPECT_FALSE(t.missileClipStarted);
    clips.animate(missile, 1);
    w.step();
    EXPECT_EQ(KestoTest::GameAnimClips::clipOn(missile, 0), HashedName("Idle").value);
    EXPECT_TRUE(KestoTest::GameAnimClips::blending(missile, 0));
    ASSERT_TRUE(w.stepUntil([&] { return t.timeLeft <= 1.0f; }));
    const float height = missile->getComponent<TransformCpt>()->height;
    EXPECT_NEAR(height, 24.0f * t.timeLeft / 2.0f, 1e-3f);
    EXPECT_NEAR(puff->getComponent<ViewTransformCpt>()->z, height + 1.0f, 1e-3f);
    EXPECT_NEAR(t.getFallProgress(), 1.0f - t.timeLeft / 2.0f, 1e-5f);
    EXPECT_EQ(w.services.cameraShakes, 0);

    ASSERT_TRUE(w.stepUntil([&] { return t.timeLeft <= 0.0f; }));
    EXPECT_TRUE(isMarkedForDestruction(missile));
    EXPECT_TRUE(isMarkedForDestruction(puff));
    EXPECT_EQ(w.services.cameraShakes, 1);
    EXPECT_FLOAT_EQ(w.services.cameraShakeTotal, 0.24f);
    EXPECT_EQ(w.services.explosionSounds, 1);
    ASSERT_EQ(w.services.jellyBounces.size(), 1u);
    EXPECT_EQ(w.services.jellyBounces[0].first, nearCube);
    EXPECT_EQ(w.services.jellyBounces[0].second, HashedName("airStrike").value);
    ASSERT_EQ(t.explosions.size(), 3u) << "the centre piece: two smoke planes and the wave explosion";
    EXPECT_FLOAT_EQ(t.explosions[0]->getComponent<StrikeExplosionCpt>()->phase2, 2.5f);

    ASSERT_TRUE(w.stepUntil([&] { return t.waveStep >= 6; }));
    // Centre, five steps up and down, two to the right (the wall at column 12), one to the left
    // (the wall at column 8).
    EXPECT_EQ(t.explosions.size(), 3u * (1u + 5u + 5u + 2u + 1u));
    EXPECT_EQ(t.waveOffsets[1], Vector2());
    EXPECT_EQ(t.waveOffsets[3], Vector2());
    EXPECT_EQ(t.waveOffsets[0], Vector2(0.0f, 0.75f));
    std::set<float> phase2;
    for (Entity* piece : t.explosions) phase2.insert(piece->getComponent<StrikeExplosionCpt>()->phase2);
    EXPECT_EQ(phase2.size(), 6u) << "one active length per wave step";
    ASSERT_TRUE(w.stepUntil([&] { return t.timeLeft < -1.5f; }));
    const StrikeExplosionCpt& centre = *t.explosions[0]->getComponent<StrikeExplosionCpt>();
    EXPECT_EQ(centre.getPhase1Progress(), 1.0f);
    EXPECT_GT(centre.getPhase2Progress(), 0.1f);
    EXPECT_LT(centre.getPhase2Progress(), 0.9f);
    EXPECT_EQ(centre.getPhase3Progress(), 0.0f);

    std::vector<Entity*> effects = t.effects;
    ASSERT_TRUE(w.stepUntil([&] { return !t.active; }));
    EXPECT_EQ(w.services.explosionSounds, 1);
    for (Entity* effect : effects) EXPECT_TRUE(isMarkedForDestruction(effect));
    EXPECT_TRUE(t.effects.empty());
}

// The danger: only an exploding target threatens, within its radius or within radius + margin in
// straight sight; the bots' score weighs every target, a finished one at its last place; the
// ghosts' and bots' services answer from the running game.
TEST(AirStrikeDanger, OnlyExplodingStrikesAreADangerAndFinishedOnesStillWeigh) {
    StrikeWorld w;
    w.gd.patterns = {{0.1f, 30.0f}}; // the last strike never aims at a character; this one is far off
    w.holderAt(3.5f, 3.5f);
    w.gulper(1, 10.5f, 10.5f);
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
    const Vector2 at(10.5f, 10.5f);
    AirStrikeSystem& s = w.strikes();
    EXPECT_FALSE(s.isDangerAt(at, 0.0f)) << "a falling missile is no danger";
    EXPECT_FALSE(GhostServices::get().isInAirStrikeDanger(at));
    // 6 tiles off, 1.5 beyond the radius: 4 / (1.5 x (1 + the share of the fall left)).
    const Vector2 off = at + Vector2(0.0f, 6.0f);
    const float falling = AirStrikeSystem::getDangerScore(*strike, off, 10.0f);
    EXPECT_NEAR(falling, 4.0f / (1.5f * 2.0f), 0.05f);
    ASSERT_TRUE(w.stepUntil([&] { return w.target(*strike, 0).timeLeft < 0.0f; }));
    EXPECT_TRUE(s.isDangerAt(at, 0.0f));
    EXPECT_TRUE(GhostServices::get().isInAirStrikeDanger(at));
    EXPECT_TRUE(s.isDangerAt(at + Vector2(4.4f, 0.0f), 0.0f));
    EXPECT_TRUE(s.isDangerAt(at + Vector2(3.0f, 3.0f), 0.0f)) << "within the radius, no sight needed";
    EXPECT_FALSE(s.isDangerAt(at + Vector2(5.0f, 0.0f), 0.0f));
    EXPECT_TRUE(s.isDangerAt(at + Vector2(5.0f, 0.0f), 1.0f)) << "the margin in straight sight";
    EXPECT_FALSE(s.isDangerAt(at + Vector2(3.6f, 3.6f), 1.0f)) << "the margin needs straight sight";
    EXPECT_TRUE(s.isDangerAtEntity(strike->strikeTargets[0], 0.0f));
    EXPECT_FLOAT_EQ(AirStrikeSystem::getDangerScore(*strike, at, 10.0f), 8.0f);
    EXPECT_NEAR(AirStrikeSystem::getDangerScore(*strike, off, 10.0f), 4.0f / 1.5f, 1e-4f) << "an exploding target weighs more";
    EXPECT_FLOAT_EQ(AirStrikeSystem::getDangerScore(*strike, at + Vector2(0.0f, 15.0f), 10.0f), 0.0f) << "beyond maxDistance";
    EXPECT_FLOAT_EQ(BotServices::get().getAirStrikeDanger(strike->getEntity(), at, 10.0f), 8.0f);

    ASSERT_TRUE(w.stepUntil([&] { return !w.anyActive(*strike); }));
    EXPECT_FALSE(s.isDangerAt(at, 0.0f));
    EXPECT_FLOAT_EQ(AirStrikeSystem::getDangerScore(*strike, at, 10.0f), 8.0f) << "a finished target still weighs";
}

// The end: not over while a target is active; once every strike was launched and has finished
// the host (offline) posts the end event, whose handling destroys the targets and the air strike.
// A holder that loses the power launches nothing more; the launched strike finishes first.
TEST(AirStrikeEnd, TheStrikeEndsWhenEveryStrikeIsOverOrTheHolderLostThePower) {
    for (const bool powerLost : {false, true}) {
        StrikeWorld w;
        w.gd.patterns = {{0.1f, 3.0f}};
        w.holderAt(3.5f, 3.5f);
        AirStrikeCpt* strike = w.start();
        ASSERT_NE(strike, nullptr);
        ASSERT_TRUE(w.stepUntil([&] { return strike->nextStrike == 1; }));
        if (powerLost) {
            // The title-character rule ends the power and tells the air strike.
            w.holder->getComponent<GulperCpt>()->powerUpType = -1;
            PowerServices::get().onAirStrikePowerUpEnded(w.holder);
        }
        ASSERT_TRUE(w.stepUntil([&] { return w.endEvents() > 0; }));
        EXPECT_FALSE(w.anyActive(*strike));
        EXPECT_EQ(strike->nextStrike, powerLost ? 1 : 2) << powerLost;
        EXPECT_EQ(w.game.events.posted.back().payload.size(), 6u);
        std::vector<Entity*> targets = strike->strikeTargets;
        Entity* actor = strike->getEntity();
        w.strikes().end(nullptr);
        for (Entity* target : targets) EXPECT_TRUE(isMarkedForDestruction(target));
        EXPECT_TRUE(isMarkedForDestruction(actor));
    }
}

// A definition reads its patterns until the first missing or empty one; one without a pattern is
// refused when it is loaded, with a message, and an air strike with it does not start.
TEST(AirStrikeDefinition, PatternsAreReadInOrderAndNoPatternIsRefused) {
    EXPECT_EQ(AirStrikeCptGD::patternKey(1), "airStrikesTiming01");
    EXPECT_EQ(AirStrikeCptGD::patternKey(10), "airStrikesTiming010");
    const auto read = [](const std::string& text, AirStrikeCptGD& gd) {
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(text.data(), text.size()));
        ASSERT_TRUE(reader.beginObject(&AirStrikeCptGD::classDesc(), "GD", nullptr));
        gd.reflect(reader);
        reader.endObject("GD");
    };
    AirStrikeCptGD two;
    read(
        "GD = { distanceToTheTarget = 3.5, howManyPattern = 3, airStrikesTiming01 = { 0.5, 1.5 }, "
        "airStrikesTiming02 = { 2 }, airStrikesTiming03 = {}, powerBaseDuration = 9000 }",
        two);
    EXPECT_FLOAT_EQ(two.distanceToTheTarget, 3.5f);
    EXPECT_EQ(two.patterns, (std::vector<std::vector<float>>{{0.5f, 1.5f}, {2.0f}}));
    EXPECT_EQ(two.powerBaseDuration, 9000);
    AirStrikeCptGD gap;
    read("GD = { howManyPattern = 3, airStrikesTiming01 = { 1 }, airStrikesTiming03 = { 2 } }", gap);
    EXPECT_EQ(gap.patterns.size(), 1u);

    AirStrikeCptGD none;
    read("GD = { howManyPattern = 0, airStrikesTiming01 = { 1 } }", none);
    EXPECT_TRUE(none.patterns.empty());
    testing::internal::CaptureStdout();
    const uint32_t hash = HashedName("AirStrike").value;
    none.onLoaded(nullptr, &hash);
    const std::string message = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(none.refused);
    EXPECT_NE(message.find("no timing pattern"), std::string::npos) << message;
    two.onLoaded(nullptr, &hash);
    EXPECT_FALSE(two.refused);

    // The world's definition has no pattern: nothing starts and nothing is left behind.
    StrikeWorld w;
    w.holderAt(3.5f, 3.5f);
    const size_t spawned = w.game.engine->getSpawnedActors().size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.start(), nullptr);
    EXPECT_EQ(PowerServices::get().applyPowerUp(3, w.holder), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.game.engine->getSpawnedActors().size(), spawned);
    // With a pattern, the power-up of type 3 starts it in the running game.
    w.gd.patterns = {{0.5f}};
    PowerCptBase* power = PowerServices::get().applyPowerUp(3, w.holder);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->getPowerType(), 3);
    EXPECT_NE(dynamic_cast<AirStrikeCpt*>(power), nullptr);
}

// An end event that reaches a device while a strike still explodes (a client's copy) removes what
// the strike spawned with the targets.
TEST(AirStrikeEnd, AnEndInTheMiddleOfAStrikeRemovesItsEffects) {
    StrikeWorld w;
    w.gd.patterns = {{0.1f, 30.0f}};
    w.holderAt(3.5f, 3.5f);
    AirStrikeCpt* strike = w.start();
    ASSERT_NE(strike, nullptr);
    ASSERT_TRUE(w.stepUntil([&] { return w.target(*strike, 0).waveStep >= 3; }));
    const std::vector<Entity*> effects = w.target(*strike, 0).effects;
    ASSERT_FALSE(effects.empty());
    Entity* target = strike->strikeTargets[0];
    w.strikes().end(nullptr);
    for (Entity* effect : effects) EXPECT_TRUE(isMarkedForDestruction(effect));
    EXPECT_TRUE(isMarkedForDestruction(target));
}

// Explosion phases: sine in-out progress through each; a phase of no length counts as done once
// reached, never 0 / 0.
TEST(AirStrikeLooks, ExplosionPhaseProgress) {
    StrikeWorld w;
    Entity* piece = w.game.spawnActive("smokeplaneback", 5.5f, 5.5f);
    StrikeExplosionCpt& e = *piece->getComponent<StrikeExplosionCpt>();
    e.phase1 = 0.5f;
    e.phase2 = 2.0f;
    e.phase3 = 1.0f;
    e.elapsed = 0.25f;
    EXPECT_NEAR(e.getPhase1Progress(), 0.5f, 1e-6f);
    EXPECT_EQ(e.getPhase2Progress(), 0.0f);
    e.elapsed = 3.0f;
    EXPECT_EQ(e.getPhase1Progress(), 1.0f);
    EXPECT_EQ(e.getPhase2Progress(), 1.0f);
    EXPECT_NEAR(e.getPhase3Progress(), 0.5f, 1e-6f);
    e.phase1 = 0.0f;
    e.elapsed = 0.0f;
    EXPECT_EQ(e.getPhase1Progress(), 1.0f);
    EXPECT_EQ(e.getPhase2Progress(), 0.0f);
}
