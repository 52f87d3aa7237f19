#pragma once
// The skinned 3D objects of the game world's entities: made when an entity with a
// Skinned3DObjectCpt is active and in the culling region (tags Active and Culled), stopped when it
// leaves, animated every frame at the component's speed, and placed: the 2D game state becomes
// each body's world matrix, colour and shader parameters (powers, invincibility, moving, scare,
// strike timers, the flattening reference point).

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
struct Matrix44;
namespace BrimCpu {
class SkinnedDrawObjectBase;
}
} // namespace Kesto

class RenderPipeLine;
class Skinned3DObjectCpt;

class Skinned3DObjectSystem : public GameSystem<Skinned3DObjectSystem> {
public:
    explicit Skinned3DObjectSystem(Kesto::World* world) : GameSystem<Skinned3DObjectSystem>(world, "Skinned3DObjectSystem") {}

    // "skinned object 3D Filter": Skinned3DObjectCpt, tags Active and Culled, with its lists of
    // entities just added and just removed.
    bool userActivate() override;
    // Stops every filtered entity's objects, then destroys the filter.
    bool userDeactivate() override;

    // The objects of the entities that entered the filter, in order.
    void initSkinned3DObjects();
    // The objects of the entities that left the filter are stopped (released with the component).
    void shutdownSkinned3DObjects();
    // Animation by the frame step in seconds times each component's speed.
    void execute(float seconds);
    // World matrix, colour and shader parameters of every filtered entity. While nothing draws the
    // bodies (no initialised pipeline) each is only marked, and placed when first read; the
    // animation step of the same frame marks them as it walks them.
    void updateRenderingParams(float seconds);
    // A pipeline that draws the bodies is in place.
    bool drawsBodies() const;
    // The game engine's stop: every filtered entity's objects stopped.
    void stopAll();

    // Placement of one entity (nothing without a TransformCpt).
    void place(Kesto::Entity* entity);

    // The pipeline that owns the objects and takes their parameters: by default the 3D scene
    // system's; a set one is used instead.
    void setPipeline(RenderPipeLine* pipeline) { m_pipeline = pipeline; }
    RenderPipeLine* getPipeline() const;
    Kesto::EntityFilter* getFilter() const { return m_filter; }

    // The rotation part of the matrix as a quaternion (x, y, z, w); returns the branch taken
    // (0 w, 1 x, 2 y, 3 z: the largest of the four candidates, the earlier on a tie).
    static int rotationToQuaternion(const Kesto::Matrix44& r, float out[4]);
    // The facing of a missile moving along (dx, dy).
    static Kesto::Matrix44 missileFacing(float dx, float dy);

private:
    Kesto::EntityFilter* m_filter = nullptr;
    RenderPipeLine* m_pipeline = nullptr;
    // The last animation step marked every body for placement (nothing draws them).
    bool m_placementsDeferred = false;
};
