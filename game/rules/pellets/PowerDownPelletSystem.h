#pragma once
// The power-down pellet system: one power-down pellet at a time, placed away from the title
// characters, the power-up pellet and the hazards; a title character that is not invincible and
// eats it suffers the pellet's power-down.

#include "engine/core/math/Vector2.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/rules/pellets/PowerPelletSystem.h"

class PowerDownPelletSystem : public PowerPelletSystem<PowerDownPelletCpt, PowerDownPelletSystem> {
public:
    explicit PowerDownPelletSystem(Kesto::World* world) : PowerPelletSystem(world, "PowerDownPelletSystem") {}

    const char* getName() const override { return "Power Down Pellet System"; }
    bool canSpawn() override;
    int32_t getSpawnDelay() override;

    // An invincible eater leaves the pellet in place. Otherwise the pellet is marked eaten and a
    // title character without a power-down suffers it, unless it holds the Energizer.
    void onEatenEvent(const PowerPelletEatenPayload& event) override;
    // A power-down pellet died: unless a ghost or a title character ate it, the system is
    // released and the pellet explodes.
    void onPelletKilled(Kesto::Entity* pellet, int32_t cause);
    // The actor "powerdown1_explosion" at the position, activated at the next frame.
    static void spawnPowerDownExplosion(const Kesto::Vector2& position);

protected:
    uint32_t getSpawnActor() override;
    bool isPowerUpKind() const override { return false; }
    float getGlitchMargin() const override;
    bool isInDanger(const Kesto::Vector2& centre) override;
    PowerPelletSystemBase* getOtherPelletSystem() const override;
    void postSpawnEvent(int64_t gameClock, uint64_t location, int32_t guid, uint32_t actor) override;
    bool isPowerOfKindHeld() const override;
};
