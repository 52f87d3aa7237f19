#pragma once
// The mirrored copies of the game world's 3D bodies: made for entities with a MirrorEffectCpt
// that are active and in the culling region (tags Active and Culled), stopped when they leave,
// animated every frame, and placed after their bodies: the body's world matrix reflected through
// the mirror plane, its colour tinted, and the shader parameters a reflection shows (powers and
// scare, the flattening reference point, explosions). Invincibility, moving, timer and bait
// threat are never written on copies.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class RenderPipeLine;

class MirrorEffectSystem : public GameSystem<MirrorEffectSystem> {
public:
    explicit MirrorEffectSystem(Kesto::World* world) : GameSystem<MirrorEffectSystem>(world, "MirrorEffectSystem") {}

    // The tracking filter "skinned object 3D Filter": MirrorEffectCpt, tags Active and Culled.
    bool userActivate() override;
    // Stops the copies of every filtered entity, then destroys the filter.
    bool userDeactivate() override;

    // Copies for the entities that entered the filter.
    void initMirrorEffects();
    // The copies of the entities that left the filter are stopped.
    void shutdownMirrorEffects();
    // Animation by the frame step in seconds.
    void execute(float seconds);
    // New copies first, then every copy's world matrix, colour and shader parameters.
    void updateRenderingParams(float seconds);
    // The game engine's stop: every copy stopped.
    void stopAll();

    // Placement of one entity's copies (nothing without copies or without a body).
    void place(Kesto::Entity* entity);

    // The pipeline owning the copies: the skinned-object system's.
    RenderPipeLine* getPipeline() const;
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
