#pragma once
// An entity's mirrored copy: a second 3D object that follows the entity's 3D body
// (Skinned3DObjectCpt), reflected through a horizontal plane, tinted and drawn with its
// materials' "Mirror" variant, the reflection of a character in the maze floor. The definition
// says what the copy is; the mirror system makes, animates, places and stops it; the component
// releases it.

#include "engine/core/math/Matrix44.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/ComponentGD.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto::BrimCpu {
class Brim3DA;
class DrawResource;
class SkinnedDrawObject;
class SkinnedDrawObjectBase;
} // namespace Kesto::BrimCpu

class Skinned3DObjectCpt;

class MirrorEffectCpt : public Kesto::Component<MirrorEffectCpt> {
public:
    MirrorEffectCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd);
    ~MirrorEffectCpt() override;
    static const char* GetName() { return "MirrorEffectCpt"; }

    void onDestroy() override { releaseObjects(); }
    // No copies.
    void reset() override { releaseObjects(); }
    // A component holding a single-object copy takes the source's single-object set-up (nothing
    // when the source holds none); one without keeps none.
    void copyFrom(const Kesto::ComponentBase& source) override;
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }

    // Makes the copy of the body with the pipeline as its owner: an assembly posed by the body's
    // assembly when the definition names "brim3DA", else one skinned object of the definition's
    // draw resource (the body's own when empty) sharing the body's pose when it has one. Copies of
    // an earlier instantiation are released first. Nothing without a body, nor for a single-object
    // copy whose body has no single object (answers false then).
    bool initObject(Kesto::BrimCpu::SkinnedDrawObjectBase* pipeline, const Skinned3DObjectCpt* body);
    // Stop, unload when loaded and delete: the single object, then the assembly.
    void releaseObjects();
    // The assembly, then the single object.
    void stopObjects();

    Kesto::BrimCpu::SkinnedDrawObject* getSingleObject() const { return m_object.get(); }
    Kesto::BrimCpu::Brim3DA* getAssembly() const { return m_assembly.get(); }

private:
    std::unique_ptr<Kesto::BrimCpu::SkinnedDrawObject> m_object;
    std::unique_ptr<Kesto::BrimCpu::Brim3DA> m_assembly;
};

// "brim3DA" (the copy's assembly), "drawResourcePath" (a single-object copy's draw resource; empty
// for the body's), "color" (0..255 tint, alpha 1), "z" (the mirror plane's height) and "angleX"
// (degrees about x in the object's own frame). Reading the definition makes the mirror matrix;
// loading its resources holds one use and one load of the named draw resource.
class MirrorEffectCptGD : public Kesto::ComponentGD<MirrorEffectCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    MirrorEffectCptGD();
    ~MirrorEffectCptGD() override;
    MirrorEffectCptGD(const MirrorEffectCptGD&) = delete;
    MirrorEffectCptGD& operator=(const MirrorEffectCptGD&) = delete;

    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;

    // The reflection through the plane at height z: (x, y, w) -> (x, y, 2z - w).
    static Kesto::Matrix44 mirrorMatrix(float z);
    // Sets z and the matrix.
    void setZ(float height);
    const Kesto::Matrix44& getMirrorMatrix() const { return m_mirror; }
    Kesto::BrimCpu::DrawResource* getPreloadedDrawResource() const { return m_drawResource; }

    std::string brim3DA;
    std::string drawResourcePath;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float z = -0.81f;
    float angleX = 0.0f;

private:
    Kesto::Matrix44 m_mirror;
    Kesto::BrimCpu::DrawResource* m_drawResource = nullptr;
};
