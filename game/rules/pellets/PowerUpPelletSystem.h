#pragma once
// The power-up pellet system: one fleeing power-up pellet at a time, placed away from the title
// characters and the power-down pellet; its eater gets the pellet's power-up.

#include "game/rules/pellets/PowerPelletSystem.h"
#include "game/world/PowerUpPelletCpt.h"


class PowerUpPelletSystem : public PowerPelletSystem<PowerUpPelletCpt, PowerUpPelletSystem> {
public:
    explicit PowerUpPelletSystem(Kesto::World* world) : PowerPelletSystem(world, "PowerUpPelletSystem") {}

    const char* getName() const override { return "Power Up Pellet System"; }
    bool canSpawn() override;
    int32_t getSpawnDelay() override;
    // Online on a device that is not the host, the pellet loses its own controller: its moves
    // come from the host.
    void onPelletCreated(Kesto::Entity* pellet) override;

    // The pellet is marked eaten and dies; a title character eater leaves any power-down and,
    // unless it already holds a power-up, gets the pellet's power.
    void onEatenEvent(const PowerPelletEatenPayload& event) override;

protected:
    uint32_t getSpawnActor() override;
    bool isPowerUpKind() const override { return true; }
    float getGlitchMargin() const override;
    PowerPelletSystemBase* getOtherPelletSystem() const override;
    void postSpawnEvent(int64_t gameClock, uint64_t location, int32_t guid, uint32_t actor) override;
    bool isPowerOfKindHeld() const override;
};
