#pragma once
// The definition of an entity's 3D body: either a 3D assembly ("brim3DA", a Lua file of skinned
// objects) or one skinned draw object made of a draw resource, an optional skeleton and animation
// clip databases (one per layer, with bone masks), with alternatives chosen at random per
// instance. It preloads every resource it names while the template is loaded: one use and one
// load each of the draw resources, clip databases and skeletons (a clip database also brings the
// skeleton it names), given back by unloadResources.

#include "engine/ecs/ComponentGD.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto::BrimCpu {
class AnimClipDataBase;
class BoneMask;
class DrawResource;
class Skeleton;
} // namespace Kesto::BrimCpu

class Skinned3DObjectCpt;

// One alternative of "random": the three paths of a single object.
class Skinned3DObjectPaths : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor);

    std::string skeletonPath;
    std::string animClipDataBasePath;
    std::string drawResourcePath;
};

// One bone of a layer's mask; the bone's hashed name is kept beside its text (registered when read).
class Skinned3DObjectAnimLayerMask : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor);
    void setBone(const char* name);

    std::string bone;
    uint32_t boneHash = 0;
    bool enable = false;
};

// One animation layer: its clip database and its bone mask (every bone set to "defaultMask",
// then each listed bone to its "enable").
class Skinned3DObjectAnimLayer : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor);

    std::string name;
    std::string animClipDataBasePath;
    bool defaultMask = false;
    std::vector<Skinned3DObjectAnimLayerMask> mask;
};

class Skinned3DObjectCptGD : public Kesto::ComponentGD<Skinned3DObjectCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    Skinned3DObjectCptGD();
    ~Skinned3DObjectCptGD() override;
    Skinned3DObjectCptGD(const Skinned3DObjectCptGD&) = delete;
    Skinned3DObjectCptGD& operator=(const Skinned3DObjectCptGD&) = delete;

    // "scale" and "offset" read at most three values; the missing ones keep their defaults.
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // A new component takes the scale and the angles.
    void initComponent(Kesto::ComponentBase* component) const override;
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;

    // The bone masks of the layers, built once over the skeleton of the component's single object
    // (nothing without layers, or without an animation player with a skeleton).
    void buildLayerMasks(const Skinned3DObjectCpt& component);
    // Null until built.
    std::vector<Kesto::BrimCpu::BoneMask>* getLayerMasks() const { return m_masks.get(); }
    int32_t getLayerMaskBuilds() const { return m_maskBuilds; }

    // The i-th value of "offset" (0 to 2).
    float getOffset(size_t i) const { return i < 3 ? offset[i] : 0.0f; }

    // The preloaded resources (one use and one load held on each).
    const std::vector<Kesto::BrimCpu::DrawResource*>& getPreloadedDrawResources() const { return m_drawResources; }
    const std::vector<Kesto::BrimCpu::AnimClipDataBase*>& getPreloadedClipDataBases() const { return m_clipDataBases; }
    const std::vector<Kesto::BrimCpu::Skeleton*>& getPreloadedSkeletons() const { return m_skeletons; }

    std::string brim3DA;
    std::string skeletonPath;
    std::string animClipDataBasePath;
    std::string drawResourcePath;
    std::vector<Skinned3DObjectPaths> random;
    std::vector<std::string> drawResourcePathStates;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    // Red, green, blue as 0..1 (read from 0..255), alpha 1.
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Skinned3DObjectAnimLayer> layers;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float angleX = 0.0f;
    float angleY = 0.0f;
    float angleZ = 0.0f;

private:
    void preloadDrawResource(const std::string& path);
    void preloadClipDataBase(const std::string& path);
    void preloadSkeleton(const std::string& path);

    std::vector<Kesto::BrimCpu::DrawResource*> m_drawResources;
    std::vector<Kesto::BrimCpu::AnimClipDataBase*> m_clipDataBases;
    std::vector<Kesto::BrimCpu::Skeleton*> m_skeletons;
    std::unique_ptr<std::vector<Kesto::BrimCpu::BoneMask>> m_masks;
    int32_t m_maskBuilds = 0;
};
