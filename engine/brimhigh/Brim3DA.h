#pragma once
// A 3D assembly: a character or prop made of skinned draw objects that move together, read from
// a Lua file (table "assembly", Brim3DAData). The first object owns the animation (one player with
// the assembly's layers); the others are skinned with its pose. Each object shows one of its
// states (draw resources); an object's state bone, sampled from the clip of the layer the bone
// controller map names, chooses the state. An assembly with a parent has no animation of its own:
// it is skinned with the topmost parent's pose and shows the parent's states.
//
// A file that does not load, or has no "assembly" table, gives an assembly without objects (one
// message); every operation of the first object is then a no-op.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GameElement.h"
#include "engine/brim/AnimPlayer.h"
#include "engine/brim/PoseStack.h"
#include "engine/brim/SkeletonPose.h"
#include "engine/brimhigh/Brim3DAData.h"
#include "engine/core/math/Matrix44.h"

namespace Kesto::BrimCpu {

class AnimClipInstance;
class AnimPlayer;
class BoneMask;
class Skeleton;
class SkinnedDrawObject;
class SkinnedDrawObjectBase;

class Brim3DA : public GameElement {
public:
    enum : int32_t { kStarted = 0,
                     kStoppedState = 4 };

    // Keeps both; nothing is read.
    Brim3DA(SkinnedDrawObjectBase* pipeline, const char* path);
    ~Brim3DA() override;

    // Reads the file named by the name and builds the objects.
    void load() override;
    void unload() override;
    std::string getDebugName() const override;
    uint32_t getId() const override { return m_id; }
    void start() override;
    void stop() override { stopNow(); }
    void stopNow() override;
    bool isStopped() override { return m_state == kStoppedState || m_state == 2; }
    bool isFinished() override { return m_state == kStoppedState; }
    // Layer 0 of the first object's player switches to the clip of that name.
    void setStateByName(uint32_t clipNameHash) override;

    // The same as load with the Lua text given (chunkName names it in messages).
    bool loadText(const char* text, size_t length, const char* chunkName = nullptr);
    // Builds the objects from a description already read (what load does after reading).
    void instantiate(const Brim3DAData& description);

    // Unloads first when loaded.
    void setName(const char* path);
    const std::string& getName() const { return m_name; }
    void setParentAssembly(Brim3DA* parent) { m_parent = parent; }
    Brim3DA* getParentAssembly() const { return m_parent; }

    void update(bool chain, float dt);
    // Every object's clocks only (SkinnedDrawObject::advance): no pose, no shared pose taken
    // from the parent, no state bones.
    void advance(bool chain, float dt);
    int32_t updateMs(float milliseconds, bool chain);

    // On every object.
    void enableMaterialVariant(uint32_t nameHash);
    void setWorldMatrix(const float* matrix);
    void setColorAlpha(const float* colour);
    // Of the first object (identity and white without one).
    const float* getWorldMatrix() const;
    const float* getColorAlpha() const;
    Matrix44 getBoneWorldMatrix(uint32_t boneNameHash) const;
    // The first object's player, or null.
    AnimPlayer* getAnimPlayer() const;

    // Through the first object's player: a switch without blending, a transition by the rules.
    void setClip(int32_t layer, uint32_t clipNameHash);
    void transitionToClip(int32_t layer, uint32_t clipNameHash);
    // The top instance of the layer's blend stack; null without player, for a layer out of range
    // or an empty one.
    AnimClipInstance* getLayerCurrentClip(int32_t layer) const;

    uint32_t getObjectCount() const { return uint32_t(m_objects.size()); }
    SkinnedDrawObject* getObject(uint32_t i) const { return i < m_objects.size() ? m_objects[i].get() : nullptr; }
    const Brim3DAData& getDescription() const { return m_description; }
    const std::vector<BoneMask>& getLayerMasks() const { return m_masks; }
    bool isLoaded() const { return m_loaded != 0; }
    int32_t getAssemblyState() const { return m_state; }
    // Bytes of the state-bone pose memory (0 when none is prepared).
    size_t getStateBoneMemorySize() const { return m_poseMemorySize; }

private:
    // The topmost assembly following parents up (cycles end at the last one met).
    const Brim3DA* topmost() const;
    const Brim::SkeletonPose* topmostPose() const;
    void followParent();
    void updateStateBones();
    void freePoseMemory();

    Brim3DAData m_description;
    std::unique_ptr<AnimClipInstance> m_clipInstance;
    const Skeleton* m_skeleton = nullptr;
    Brim::PoseStack m_poseStack;
    uint8_t* m_poseMemory = nullptr;
    size_t m_poseMemorySize = 0;
    uint8_t m_loaded = 0;
    std::vector<BoneMask> m_masks;
    std::vector<std::unique_ptr<SkinnedDrawObject>> m_objects;
    // The description's object of each created object.
    std::vector<size_t> m_objectSources;
    Brim3DA* m_parent = nullptr;
    uint32_t m_id = 0;
    std::string m_name;
    SkinnedDrawObjectBase* m_pipeline;
    int32_t m_state = kStoppedState;
};

} // namespace Kesto::BrimCpu
