#pragma once
// Pins an entity to a named bone of its parent's 3D body (ParentTransformCpt), so that an effect
// follows an animated limb; the bone hook system moves it there every frame.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

class HookToBoneCpt : public GameComponent<HookToBoneCpt> {
public:
    HookToBoneCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "HookToBoneCpt"; }
};

// "boneId" (the bone's name, kept with its hashed name, 0 when empty) and "applyRotation" (the
// hooked entity takes its parent's orientation).
class HookToBoneCptGD : public Kesto::ComponentGD<HookToBoneCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void setBoneId(const char* name);
    const std::string& getBoneId() const { return m_boneId; }

    uint32_t boneHash = 0;
    bool applyRotation = false;

private:
    std::string m_boneId;
};
