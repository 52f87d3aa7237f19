#pragma once
// An entity's 3D body: a 3D assembly or one skinned draw object, made from the definition
// (Skinned3DObjectCptGD) when the entity enters the skinned-object system's filter, animated and
// placed by that system, and released when the component goes. Other systems read its world
// matrix, colour and bone positions, set its scale and swap parts of an assembly (costumes).

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector3.h"
#include "engine/ecs/Component.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Kesto::BrimCpu {
class AnimPlayer;
class Brim3DA;
class SkinnedDrawObject;
class SkinnedDrawObjectBase;
} // namespace Kesto::BrimCpu

class Skinned3DObjectCptGD;

class Skinned3DObjectCpt : public Kesto::Component<Skinned3DObjectCpt> {
public:
    // Part index that names no part (the callers' -1).
    static constexpr uint64_t kNoPart = ~uint64_t(0);

    Skinned3DObjectCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd);
    ~Skinned3DObjectCpt() override;
    static const char* GetName() { return "Skinned3DObjectCpt"; }

    void onDestroy() override { releaseObjects(); }
    // No random choice, the definition's scale and angles (zeros without one).
    void reset() override;
    // A source holding a single object: its set-up is copied onto this component's own single
    // object (nothing when this one holds none). A source without one: this component's single
    // object is released.
    void copyFrom(const Kesto::ComponentBase& source) override;
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }

    // The definition's scale and angles.
    void applyDefinition(const Skinned3DObjectCptGD& gd);
    // Makes the 3D objects of the definition (none without one) with the pipeline as their owner;
    // objects of an earlier instantiation are released first.
    void initObject(Kesto::BrimCpu::SkinnedDrawObjectBase* pipeline);
    // Unloads and deletes both objects.
    void releaseObjects();
    // Stops the single object, then the assembly.
    void stopObjects();
    // An assembly of that path made for the component (the one it held released first), not loaded.
    Kesto::BrimCpu::Brim3DA* createAssembly(Kesto::BrimCpu::SkinnedDrawObjectBase* pipeline, const char* path);

    Kesto::BrimCpu::Brim3DA* getAssembly() const { return m_assembly.get(); }
    Kesto::BrimCpu::SkinnedDrawObject* getSingleObject() const { return m_object.get(); }
    // The animation player of the assembly, else of the single object; null without one.
    Kesto::BrimCpu::AnimPlayer* getAnimPlayer() const;

    // The single object's, else the assembly's (identity and white without objects). A body whose
    // placement was put off is placed first (these three readers).
    Kesto::Matrix44 getWorldMatrix() const;
    const float* getColorAlpha() const;
    // The bone's world position (the object's own position for an unknown bone).
    Kesto::Vector3 getBoneWorldMatrix(uint32_t boneNameHash) const;
    const float* getScale() const { return scale; }
    const Skinned3DObjectCptGD* getDefinition() const;
    // The chosen random entry's draw resource, else the first of the states, else the definition's.
    std::string getDrawResourcePath() const;

    // Stores the part (replacing an earlier one of the index) and applies the stored parts at once
    // when the assembly is loaded.
    void setPartDrawResource(uint64_t partIndex, const std::string& path);
    // Each stored part whose index lies inside the assembly replaces that object's draw resource,
    // posed by the object's pose as before; then the map is emptied. Nothing without a loaded assembly.
    void applyPartDrawResources();

    // While nothing draws the bodies their placing system puts the placement off: it marks the body,
    // and the first reader of its world matrix, colour or bones has it placed then, through the
    // placer the placing system installs (the entity's own world's).
    using DeferredPlacer = void (*)(Kesto::Entity* entity);
    static void setDeferredPlacer(DeferredPlacer placer);
    void deferPlacement() { m_placementDeferred = true; }
    bool isPlacementDeferred() const { return m_placementDeferred; }
    // The placing system placed the body: nothing is left to do for it.
    void markPlaced() { m_placementDeferred = false; }
    // Likewise its pose: the placing system only advances the clocks and marks the pose, which is
    // posed (an update of no time) when its bones are read.
    void deferPose() { m_poseDeferred = true; }
    bool isPoseDeferred() const { return m_poseDeferred; }
    // A body whose placement was put off is placed now (and a put-off pose posed first, for the
    // bones); nothing otherwise.
    void settlePlacement() const;
    void settlePose() const;

    // Orientation of the last placement (x, y, z, w).
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[3] = {0.0f, 0.0f, 0.0f};
    // Degrees about x, y and z; a ground piece's turn is its z angle.
    float angles[3] = {0.0f, 0.0f, 0.0f};
    // The "random" entry of this instance, -1 for none.
    int32_t randomIndex = -1;
    float animationSpeed = 1.0f;
    std::map<uint64_t, std::string> partResources;

private:
    std::unique_ptr<Kesto::BrimCpu::Brim3DA> m_assembly;
    std::unique_ptr<Kesto::BrimCpu::SkinnedDrawObject> m_object;
    mutable bool m_placementDeferred = false;
    mutable bool m_poseDeferred = false;
};
