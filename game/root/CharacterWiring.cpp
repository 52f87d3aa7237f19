/*
 * Fills the character links with callbacks, so that character code can query the rules without
 * knowing their systems. Some callbacks reach shared services or static functions at the moment of
 * the call; others capture the given world's system pointers while wiring. The world must
 * therefore have created those systems beforehand, and they must live as long as the links are
 * used.
 */
#include "game/root/CharacterWiring.h"

#include "game/characters/CharacterLinks.h"
#include "game/root/GameWorld.h"
#include "game/rules/GameMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/rules/powers/AirStrikeSystem.h"
#include "game/rules/powers/ElectricFieldCpt.h"
#include "game/rules/powers/ElectricFieldSystem.h"
#include "game/rules/powers/LaserCpt.h"
#include "game/rules/powers/LaserSystem.h"
#include "game/rules/powers/PowerQueries.h"
#include "game/rules/powers/PowerServices.h"
#include "game/root/GameEngine.h"
#include "game/world/MissileCpt.h"

void wireCharacterRules(GameWorld& world, CharacterLinks& links) {
    links.maxDots = [] { return GameMode::getMaxDots(); };
    links.maxDotSpeedFactor = [] { return GameMode::getMaxDotSpeedFactor(); };
    links.completeWithBots = [] { return GameModeServices::get().isCompleteWithBots(); };
    links.fillPlayerSlot = [](int32_t slot) { GameEngine::fillPlayerSlot(slot); };
    // The pointer is copied into the lambda now. If it is null the answer is false from then on,
    // even if the world gains a system later; the beam, field and air strike links below behave
    // alike.
    links.glitchActive = [glitch = world.m_glitchwaveSystem] { return glitch && glitch->isGlitchActive(); };
    links.insideGlitch = [glitch = world.m_glitchwaveSystem](const Kesto::Vector2& position, float margin) {
        return glitch && glitch->isInsideGlitchWithMargin(position, margin);
    };
    links.inLaserBeam = [lasers = world.m_laserSystem](const Kesto::Vector2& position) {
        return lasers && lasers->isInAnyBeam(position);
    };
    links.inElectricField = [fields = world.m_electricFieldSystem](const Kesto::Vector2& position, float margin,
                                                                   float extraMargin) {
        return fields && fields->isInAnyField(position, margin, extraMargin);
    };
    links.inAirStrikeDanger = [strikes = world.m_airStrikeSystem](const Kesto::Vector2& position, float margin) {
        return strikes && strikes->isDangerAt(position, margin);
    };
    links.missileExploded = [](Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause) {
        postMissileExplosion(missile, position, cause);
    };
    // The service is fetched inside the lambda, not while wiring, so the call reaches whichever
    // instance is current at that time.
    links.airStrikePowerUpEnded = [](Kesto::Entity* holder) { PowerServices::get().onAirStrikePowerUpEnded(holder); };
    links.powerHolder = findPowerHolder;
    links.laserBeamDistance = laserBeamDistance;
    links.electricFieldRadiusOf = electricFieldRadius;
    links.airStrikeDanger = airStrikeDanger;
    // The links carry type ids in place of the types, so their users can refer to these components
    // without their definitions.
    links.laserComponent = Kesto::Component<LaserCpt>::GetTypeId();
    links.electricFieldComponent = Kesto::Component<ElectricFieldCpt>::GetTypeId();
    links.airStrikeComponent = Kesto::Component<AirStrikeCpt>::GetTypeId();
    // One link serves both directions: powerDown picks the call, and its result goes back to the
    // character code.
    links.applyPower = [](int32_t type, Kesto::Entity* holder, bool powerDown) {
        PowerServices& powers = PowerServices::get();
        return powerDown ? powers.applyPowerDown(type, holder) : powers.applyPowerUp(type, holder);
    };
    links.spawnFollower = [](uint32_t layoutHash, Kesto::Entity* owner) {
        return PowerServices::get().spawnFollower(layoutHash, owner);
    };
    links.destroyFollower = [](FollowerCpt* follower) { PowerServices::get().destroyFollower(follower); };
}
