#pragma once
// Marks a character steered by a player sitting at this device: the player's controller number
// (1 to 4, the key of the input mapper's player table). The game engine sets it when it creates a
// local human player; the definition gives it otherwise ("controllerNum", 1 by default).

#include "game/world/GameComponent.h"

#include <cstdint>

// 0 until a reset or the game engine sets it.
struct LocalPlayerControllerState {
    int32_t controllerNum = 0;
};

class LocalPlayerControllerCpt : public GameComponent<LocalPlayerControllerCpt, LocalPlayerControllerState> {
public:
    LocalPlayerControllerCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "LocalPlayerControllerCpt"; }
    // Takes the controller number of the definition (1 without one).
    void reset() override;

    int32_t getControllerNum() const { return controllerNum; }
    void setControllerNum(int32_t value) { controllerNum = value; }
};

class LocalPlayerControllerCptGD : public Kesto::ComponentGD<LocalPlayerControllerCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "controllerNum".
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    int32_t controllerNum = 1;
};
