#pragma once
// The animation player of a skinned object: layers of clips sampled into a stack of poses,
// blended (layers above the first override the bones of their mask), turned into model matrices
// in render space and written into the output pose. An update shows the state the previous
// update reached, then advances. Without layers (mode 0) the output is the skeleton's bind pose.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/brim/AnimLayer.h"
#include "engine/brim/PoseStack.h"
#include "engine/brim/SkeletonPose.h"

namespace Kesto::BrimCpu {

class BoneMask;
class Skeleton;

class AnimPlayer {
public:
    enum Mode : int32_t { kBindPose = 0,
                          kLayered = 1 };
    // Poses the pose memory holds.
    static constexpr uint32_t kPoses = 4;

    // n empty layers without masks (mode 1 when n > 0).
    explicit AnimPlayer(int32_t layerCount);
    // One layer per mask; the vector stays the caller's (null or empty: mode 0).
    explicit AnimPlayer(std::vector<BoneMask>* masks);
    // The owner unloads first.
    ~AnimPlayer();
    AnimPlayer(const AnimPlayer&) = delete;
    AnimPlayer& operator=(const AnimPlayer&) = delete;

    void setSkeletonPath(const char* path) { m_skeletonPath = path ? path : ""; }
    void setLayerMasks(std::vector<BoneMask>* masks) { m_masks = masks; }
    // Hands over a skeleton held by the caller (never given back by the player); load then
    // sizes the poses for it.
    void setSkeleton(Skeleton* skeleton);

    void load();
    void unload();
    // Every layer starts on its database's default clip.
    void start();
    void stop();
    void update(bool chain, float dt);
    // The clocks of update (weights faded, clips advanced, deferred transitions taken) without
    // the pose: for a player whose pose nobody looks at this frame.
    void advance(bool chain, float dt);

    // Layer and clip indices out of range are ignored.
    void setLayerClip(int32_t layer, uint32_t nameHash);
    void setLayerClipIndex(int32_t layer, int32_t clipIndex);
    void transitionLayerTo(int32_t layer, uint32_t nameHash);
    void transitionLayerToIndex(int32_t layer, int32_t clipIndex);
    // An empty layer, one out of range, or a finished top instance.
    bool isLayerFinished(int32_t layer) const;

    int32_t findBone(uint32_t nameHash) const;
    uint32_t getBoneCount() const { return m_output.getBoneCount(); }
    const float* getBoneMatrices() const { return m_output.getMatrices(); }
    const Brim::SkeletonPose& getOutputPose() const { return m_output; }

    int32_t getLayerCount() const { return int32_t(m_layers.size()); }
    // The layer, or null out of range.
    AnimLayer* getLayer(int32_t layer) const;
    // The top instance of the layer, or null.
    AnimClipInstance* getLayerCurrentClip(int32_t layer) const;
    const Skeleton* getSkeleton() const { return m_skeleton; }
    const std::string& getSkeletonPath() const { return m_skeletonPath; }
    int32_t getMode() const { return m_mode; }
    Brim::PoseStack& getPoseStack() { return m_poseStack; }
    size_t getPoseMemorySize() const { return m_poseMemorySize; }

    // Samples the layers into one pose and builds the output from it.
    void blendLayers();
    void buildModelMatrices();
    // Takes the skeleton of the path when the player has none yet (used by the layers' load).
    void loadSkeleton();

private:
    AnimClip* clipAt(int32_t layer, int32_t clipIndex) const;

    std::string m_skeletonPath;
    Skeleton* m_skeleton = nullptr;
    bool m_ownsSkeleton = false;
    Brim::PoseStack m_poseStack;
    uint8_t* m_poseMemory = nullptr;
    size_t m_poseMemorySize = 0;
    Brim::SkeletonPose m_output;
    Brim::SkeletonPose m_scratch;
    std::vector<std::unique_ptr<AnimLayer>> m_layers;
    std::vector<BoneMask>* m_masks = nullptr;
    int32_t m_mode = kBindPose;
};

} // namespace Kesto::BrimCpu
