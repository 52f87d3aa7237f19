/*
 * Plays animation clips on layers and keeps one set of render-space bone matrices from them. load
 * fetches the skeleton first, because the output pose, the scratch pose and the pose memory are
 * sized from its bone count; start then puts default clips on the layers. In layered mode an
 * update samples the layers onto a shared pose stack, merges them into one pose, has
 * buildModelMatrices turn that into matrices and pop it, and only then moves the layer clocks.
 * unload drops the memory and the skeleton, after which load can build them again.
 */
#include "engine/brim/AnimPlayer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/Skeleton.h"
#include "engine/core/memory/Memory.h"

namespace Kesto::BrimCpu {

AnimPlayer::AnimPlayer(int32_t layerCount) {
    // Each layer keeps a pointer back to this player, so the player has to stay at one address
    // while its layers live.
    for (int32_t i = 0; i < layerCount; ++i) m_layers.push_back(std::make_unique<AnimLayer>(this));
    m_mode = layerCount > 0 ? kLayered : kBindPose;
}

AnimPlayer::AnimPlayer(std::vector<BoneMask>* masks) : m_masks(masks) {
    const size_t n = masks ? masks->size() : 0;
    for (size_t i = 0; i < n; ++i) m_layers.push_back(std::make_unique<AnimLayer>(this));
    m_mode = n > 0 ? kLayered : kBindPose;
}

AnimPlayer::~AnimPlayer() {
    m_layers.clear();
    std::free(m_poseMemory);
    if (m_ownsSkeleton && m_skeleton) {
        Resource::release(m_skeleton);
        Resource::unuse(m_skeleton);
    }
}

void AnimPlayer::setSkeleton(Skeleton* skeleton) {
    m_skeleton = skeleton;
    m_ownsSkeleton = false;
}

void AnimPlayer::loadSkeleton() {
    // A skeleton already set wins over the path. When loading fails the pointer stays null and
    // nothing is owned, so a later call tries again.
    if (!m_skeleton && !m_skeletonPath.empty()) {
        m_skeleton = SkeletonResH::getResourceMgr()->useAndLoad(m_skeletonPath.c_str());
        m_ownsSkeleton = m_skeleton != nullptr;
    }
    if (m_skeleton) m_output.setBoneCount(m_skeleton->getBoneCount());
}

void AnimPlayer::load() {
    loadSkeleton();
    for (auto& layer : m_layers) {
        layer->setState(AnimLayer::kStopped);
        layer->load();
    }
    const uint32_t bones = m_skeleton ? m_skeleton->getBoneCount() : 0u;
    // The scratch pose is sized only for two or more layers; its bone count is what makes
    // buildModelMatrices choose it over working in place.
    if (m_layers.size() > 1) m_scratch.setBoneCount(bones);
    // Existing pose memory is kept, so a second load without unload does not resize it for another
    // skeleton.
    if (m_mode == kLayered && bones > 0 && !m_poseMemory) {
        // Room for four poses of the pose stack's own layout, whatever the float tracks.
        const Brim::PoseSkeleton poseSkeleton = m_skeleton->getPoseSkeleton();
        const size_t size = size_t(Brim::PoseLayout::of(poseSkeleton.boneCount, poseSkeleton.floatCount, 0).stride) * kPoses;
        m_poseMemory = static_cast<uint8_t*>(memAlignedAlloc(size, 16, __FILE__, __LINE__));
        m_poseMemorySize = m_poseMemory ? size : 0;
        if (m_poseMemory) m_poseStack.init(m_poseMemory, size, poseSkeleton);
    }
}

void AnimPlayer::unload() {
    if (m_mode == kLayered) {
        std::free(m_poseMemory);
        m_poseMemory = nullptr;
        m_poseMemorySize = 0;
        // The stack was set up on the memory just freed, so it is replaced too, and blendLayers
        // stops at its capacity check.
        m_poseStack = Brim::PoseStack();
    }
    for (auto& layer : m_layers) layer->unload();
    if (m_ownsSkeleton && m_skeleton) {
        Resource::release(m_skeleton);
        Resource::unuse(m_skeleton);
    }
    // A borrowed skeleton is forgotten here as well: the caller must set it again before the next
    // load, or the path is used.
    m_skeleton = nullptr;
    m_ownsSkeleton = false;
}

void AnimPlayer::start() {
    for (auto& layer : m_layers) {
        layer->clearTransition();
        layer->setState(AnimLayer::kPlaying);
        // Old entries go before the default clip is pushed at full weight. A layer without a
        // database or default clip stays empty, and blendLayers skips it.
        layer->clearEntries();
        const AnimClipDataBase* database = layer->getDataBase();
        if (AnimClip* first = database ? database->defaultClip.getClip() : nullptr) layer->pushClip(first, 1.0f);
    }
}

void AnimPlayer::stop() {
    for (auto& layer : m_layers) {
        layer->setState(AnimLayer::kStopped);
        layer->clearEntries();
    }
}

void AnimPlayer::update(bool chain, float dt) {
    // A step that is not a number would spoil every weight; it counts as no time.
    if (!(dt >= 0.0f)) dt = 0.0f;
    if (m_mode == kLayered) {
        blendLayers();
        for (auto& layer : m_layers) layer->update(chain, dt);
    } else if (m_skeleton) {
        m_skeleton->computeBindPose(m_output);
    }
}

void AnimPlayer::advance(bool chain, float dt) {
    // The negated test catches negative steps as well as not-a-number, since both fail the
    // comparison.
    if (!(dt >= 0.0f)) dt = 0.0f;
    if (m_mode != kLayered) return;
    for (auto& layer : m_layers) layer->update(chain, dt);
}

void AnimPlayer::blendLayers() {
    if (m_poseStack.getCapacity() == 0) return;
    // Without masks there is no rule for combining layers, so only the first is sampled, though
    // update still advances the others.
    const size_t count = m_masks ? m_layers.size() : std::min<size_t>(m_layers.size(), 1);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        AnimLayer& layer = *m_layers[i];
        if (layer.getEntryCount() == 0) continue;
        layer.computeEffectiveWeights();
        if (!layer.sample(m_poseStack)) continue;
        any = true;
        // The first layer that yields a pose becomes the base whole, whatever its index. If layer
        // 0 is empty and layers 1 and 2 play, layer 1 is the base and only layer 2 is merged
        // through its mask.
        if (i == 0 || m_poseStack.getCount() < 2) continue;
        // The bones of the layer's mask replace those of the pose below.
        const Brim::Pose top = m_poseStack.getPose(0);
        const Brim::Pose below = m_poseStack.getPose(1);
        // The mask vector belongs to the caller and may be shorter than the layer list; a layer
        // beyond its end changes no bone, but its pose is still popped.
        const BoneMask* mask = i < m_masks->size() ? &(*m_masks)[i] : nullptr;
        const uint32_t bones = std::min(m_output.getBoneCount(), m_poseStack.getSkeleton().boneCount);
        for (uint32_t j = 0; mask && j < bones; ++j)
            if (mask->test(j)) below.transforms[j] = top.transforms[j];
        m_poseStack.pop(1);
    }
    // When no layer gave a pose, the output keeps the matrices of the last one built.
    if (any) buildModelMatrices();
}

void AnimPlayer::buildModelMatrices() {
    if (m_poseStack.getCount() == 0) return;
    const Brim::Pose top = m_poseStack.getPose(0);
    Brim::SkeletonPose& model = m_scratch.getBoneCount() ? m_scratch : m_output;
    const uint32_t bones = std::min(m_output.getBoneCount(), model.getBoneCount());
    if (m_skeleton && bones == m_skeleton->getBoneCount())
        Brim::localToModel(model.getMatrices(), top.transforms, Brim::AnimTransform{}, m_skeleton->getJoints(),
                           m_skeleton->getJointCount());
    for (uint32_t i = 0; i < bones; ++i) {
        float* out = m_output.getMatrix(i);
        if (&model != &m_output) std::copy(model.getMatrix(i), model.getMatrix(i) + 16, out);
        // Conversion to render space waits until localToModel has finished the whole skeleton,
        // because children are built from their parents' unconverted matrices, which may lie in
        // this same output.
        animToRenderSpace(out);
    }
    m_poseStack.pop(1);
}

AnimLayer* AnimPlayer::getLayer(int32_t layer) const {
    return layer >= 0 && layer < int32_t(m_layers.size()) ? m_layers[size_t(layer)].get() : nullptr;
}

AnimClipInstance* AnimPlayer::getLayerCurrentClip(int32_t layer) const {
    const AnimLayer* l = getLayer(layer);
    return l ? l->getCurrentInstance() : nullptr;
}

AnimClip* AnimPlayer::clipAt(int32_t layer, int32_t clipIndex) const {
    const AnimLayer* l = getLayer(layer);
    AnimClipDataBase* database = l ? l->getDataBase() : nullptr;
    if (!database || clipIndex < 0 || size_t(clipIndex) >= database->clips.size()) return nullptr;
    return &database->clips[size_t(clipIndex)];
}

void AnimPlayer::setLayerClip(int32_t layer, uint32_t nameHash) {
    if (AnimLayer* l = getLayer(layer)) l->setClip(nameHash);
}

void AnimPlayer::setLayerClipIndex(int32_t layer, int32_t clipIndex) {
    // A clip from clipAt proves that the layer exists, so getLayer needs no second null check
    // here.
    if (AnimClip* clip = clipAt(layer, clipIndex)) getLayer(layer)->playClip(clip);
}

void AnimPlayer::transitionLayerTo(int32_t layer, uint32_t nameHash) {
    AnimLayer* l = getLayer(layer);
    if (l && l->getDataBase()) l->transitionTo(l->getDataBase()->findClip(nameHash));
}

void AnimPlayer::transitionLayerToIndex(int32_t layer, int32_t clipIndex) {
    if (AnimClip* clip = clipAt(layer, clipIndex)) getLayer(layer)->transitionTo(clip);
}

bool AnimPlayer::isLayerFinished(int32_t layer) const {
    const AnimClipInstance* top = getLayerCurrentClip(layer);
    return !top || top->isFinished();
}

int32_t AnimPlayer::findBone(uint32_t nameHash) const { return m_skeleton ? m_skeleton->findBone(nameHash) : -1; }

} // namespace Kesto::BrimCpu
