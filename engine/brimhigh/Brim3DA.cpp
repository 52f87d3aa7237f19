/*
 * Builds a group of skinned objects from a Lua description and keeps their poses and visible
 * states in step. Both loading paths end in instantiate, which drops the previous objects, creates
 * the new ones in description order and prepares the memory for sampling state bones. Each update
 * runs the objects first; then an assembly with a parent copies the parent's states, while one
 * without samples its state bones to choose them. The parent must be set before loading, since it
 * decides how the objects are set up. Unloading releases the objects and the sampling memory but
 * keeps the name, parent and description.
 */
#include "engine/brimhigh/Brim3DA.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/brim/AnimClipInstance.h"
#include "engine/brim/AnimPlayer.h"
#include "engine/brim/Skeleton.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"
#include "engine/reflection/ReadLua.h"

namespace Kesto::BrimCpu {

namespace {

constexpr const char* kRootKey = "assembly";
// Parents followed at most (a longer chain is a cycle).
constexpr int32_t kMaxParentDepth = 64;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Reads the "assembly" table of a loaded reader into data; false (data empty) without one.
bool readDescription(ReadLua& reader, Brim3DAData& data, const char* source) {
    // The endObject call below runs whether or not the table was found, so the two calls stay
    // paired.
    const bool present = reader.beginObject(&data, &Brim3DAData::classDesc(), kRootKey, nullptr);
    if (present) data.reflect(reader);
    reader.endObject(kRootKey);
    if (!present) {
        data = Brim3DAData();
        logMessage("Assembly %s: no \"%s\" table; the assembly has no object\n", source, kRootKey);
    }
    return present;
}

} // namespace

Brim3DA::Brim3DA(SkinnedDrawObjectBase* pipeline, const char* path) : m_pipeline(pipeline) {
    m_name = path ? path : "";
    m_id = djb2Hash(m_name.c_str());
    // An id of 0 is not registered.
    if (m_id) registerHashedName(m_id, m_name.c_str());
}

Brim3DA::~Brim3DA() {
    // The objects normally went with unload; an assembly destroyed loaded gives them back here.
    unload();
}

std::string Brim3DA::getDebugName() const {
    if (!m_name.empty()) return m_name;
    char text[64];
    std::snprintf(text, sizeof(text), "%s 0x%p", "DrawResource", static_cast<const void*>(this));
    return text;
}

void Brim3DA::setName(const char* path) {
    // The objects belong to the old name, so they go first. Nothing is loaded here; the new name
    // takes effect at the next load.
    if (m_loaded) unload();
    m_name = path ? path : "";
    m_id = djb2Hash(m_name.c_str());
    if (m_id) registerHashedName(m_id, m_name.c_str());
}

// ---- loading ----

void Brim3DA::load() {
    Brim3DAData data;
    ReadLua reader;
    reader.setClassesSet(nullptr);
    // The resource's load state (GameElement::setState is the element's state index).
    Resource::setState(kResourceStateNone);
    // The error text and the table are both taken from the reader before it is closed.
    if (!reader.loadFile(m_name.c_str())) {
        logMessage("Assembly %s: %s; the assembly has no object\n", m_name.c_str(), reader.errorLine().c_str());
        Resource::setState(kResourceStateFailed);
    } else if (!readDescription(reader, data, m_name.c_str())) {
        Resource::setState(kResourceStateFailed);
    }
    reader.close();
    // Also reached after a failure, with an empty description, so the objects of an earlier load
    // do not stay on show.
    instantiate(data);
}

bool Brim3DA::loadText(const char* text, size_t length, const char* chunkName) {
    const char* source = chunkName ? chunkName : "(text)";
    Brim3DAData data;
    ReadLua reader;
    reader.setClassesSet(nullptr);
    bool ok = reader.loadBuffer(text, length, chunkName);
    if (!ok) {
        logMessage("Assembly %s: %s; the assembly has no object\n", source, reader.errorLine().c_str());
    } else {
        ok = readDescription(reader, data, source);
    }
    reader.close();
    instantiate(data);
    return ok;
}

const Brim3DA* Brim3DA::topmost() const {
    const Brim3DA* top = this;
    // Stops at an assembly without a parent, at one that is its own parent, or after 64 steps.
    // With two assemblies that are each other's parent, the 64th step lands on the one it started
    // from. The result is never null.
    for (int32_t depth = 0; top->m_parent && top->m_parent != this && depth < kMaxParentDepth; ++depth)
        top = top->m_parent;
    return top;
}

const Brim::SkeletonPose* Brim3DA::topmostPose() const {
    const Brim3DA* top = topmost();
    // Null while the topmost assembly has no object. During instantiate of a parentless assembly
    // this is the pose of the object just added to m_objects, so the first object has to be pushed
    // before the others are set up.
    return top->m_objects.empty() ? nullptr : top->m_objects[0]->getSkeletonPose();
}

void Brim3DA::instantiate(const Brim3DAData& description) {
    if (m_loaded) unload();
    // The references below point into this member copy, not into the caller's description;
    // updateStateBones reads the same copy every frame.
    m_description = description;
    const std::vector<Skinned3DObjectAnimLayerData>& layers = m_description.animLayers;
    const std::vector<Skinned3DObjectData>& objects = m_description.objects;
    auto drcs = [](const Skinned3DObjectData& object) {
        std::vector<std::string> paths;
        for (const Skinned3DObjectStateData& state : object.states) paths.push_back(state.drc);
        return paths;
    };

    // The first object owns the animation; without a state it is not created.
    if (!objects.empty() && objects[0].states.empty()) {
        logMessage("Assembly %s: its first object has no state and is not created\n", getDebugName().c_str());
    } else if (!objects.empty()) {
        const Skinned3DObjectData& data = objects[0];
        const char* p0 = data.states[0].drc.c_str();
        auto first = std::make_unique<SkinnedDrawObject>(m_pipeline);
        // A parent takes precedence over layers: the object is then set up on the topmost pose and
        // the clip databases of the layers are not used. Without parent or layers it is set up
        // static.
        if (m_parent) {
            first->setupSharedPose(p0, topmostPose());
        } else if (layers.empty()) {
            first->setupStatic(p0);
        } else {
            first->setupLayers(p0, layers[0].animClipDataBasePath.c_str(), int32_t(layers.size()));
            // The setup above receives only the first layer's path and the layer count; this loop
            // gives each layer its own path, the first included.
            for (size_t i = 0; i < layers.size(); ++i)
                first->setLayerClipDataBase(int32_t(i), layers[i].animClipDataBasePath.c_str());
        }
        first->setDrawResources(drcs(data));
        first->load();
        // The tint is passed as a bare pointer to four floats, so a list of any other length is
        // ignored.
        if (data.colorAlpha.size() == 4) first->setTint(data.colorAlpha.data());

        const AnimPlayer* player = first->getAnimPlayer();
        const Skeleton* skeleton = player ? player->getSkeleton() : nullptr;
        if (skeleton && !layers.empty()) {
            m_masks.clear();
            for (const Skinned3DObjectAnimLayerData& layer : layers) {
                BoneMask mask(skeleton);
                mask.setAll(layer.defaultMask);
                // Listed bones get the opposite of the default. With a default of true the mask
                // covers the whole skeleton except the listed bones; with false it covers the
                // listed bones alone.
                for (const Skinned3DObjectAnimLayerMaskData& bone : layer.mask) mask.setBone(bone.boneHash, !layer.defaultMask);
                m_masks.push_back(std::move(mask));
            }
            // Passed by address, so the vector must be complete here; unload clears the objects
            // before it clears the masks.
            first->setLayerMasks(&m_masks);
        }
        m_objects.push_back(std::move(first));
        m_objectSources.push_back(0);
    }

    for (size_t i = 1; i < objects.size(); ++i) {
        const Skinned3DObjectData& data = objects[i];
        const Brim::SkeletonPose* pose = topmostPose();
        auto object = std::make_unique<SkinnedDrawObject>(m_pipeline);
        // An object without states can still be set up when there is a pose to share, with an
        // empty path in place of the first state's.
        const char* p0 = data.states.empty() ? "" : data.states[0].drc.c_str();
        if (pose) {
            object->setupSharedPose(p0, pose);
        } else if (data.states.empty()) {
            // Neither a pose nor a state: the object is left out, and later objects move down one
            // place in m_objects.
            continue;
        } else {
            object->setupStatic(p0);
        }
        object->setDrawResources(drcs(data));
        object->load();
        if (data.colorAlpha.size() == 4) object->setTint(data.colorAlpha.data());
        m_objects.push_back(std::move(object));
        // Keeps the link to the description when objects were left out: if only description
        // objects 0 and 2 were created, this holds {0, 2}, and m_objects[1] finds its controller
        // in entry 2.
        m_objectSources.push_back(i);
    }

    // The state-bone workspace: two poses of the pose stack's own layout.
    if (!m_parent && !layers.empty() && !m_objects.empty()) {
        const AnimPlayer* player = m_objects[0]->getAnimPlayer();
        m_skeleton = player ? player->getSkeleton() : nullptr;
        if (m_skeleton) {
            const Brim::PoseSkeleton poseSkeleton = m_skeleton->getPoseSkeleton();
            const size_t size = size_t(Brim::PoseLayout::of(poseSkeleton.boneCount, poseSkeleton.floatCount, 0).stride) * 2;
            m_poseMemory = static_cast<uint8_t*>(memAlignedAlloc(size, 16, __FILE__, __LINE__));
            // A size of 0 records a failed allocation; updateStateBones checks the pointer and
            // then leaves the states as they are.
            m_poseMemorySize = m_poseMemory ? size : 0;
            if (m_poseMemory) m_poseStack.init(m_poseMemory, size, poseSkeleton);
        }
    }
    m_loaded = 1;
}

void Brim3DA::freePoseMemory() {
    std::free(m_poseMemory);
    m_poseMemory = nullptr;
    m_poseMemorySize = 0;
    // The stack was initialised over the memory released above, so it is replaced too.
    m_poseStack = Brim::PoseStack();
    m_skeleton = nullptr;
}

void Brim3DA::unload() {
    m_loaded = 0;
    freePoseMemory();
    m_clipInstance.reset();
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->unload();
    m_objects.clear();
    m_objectSources.clear();
    m_masks.clear();
    m_state = kStoppedState;
}

// ---- life cycle ----

void Brim3DA::start() {
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->start();
    m_state = kStarted;
}

void Brim3DA::stopNow() {
    // A new assembly is already in the stopped state, so its objects receive no stop before the
    // first start.
    if (isFinished()) return;
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->stop();
    m_state = kStoppedState;
}

void Brim3DA::setStateByName(uint32_t clipNameHash) { setClip(0, clipNameHash); }

// ---- per frame ----

int32_t Brim3DA::updateMs(float milliseconds, bool chain) {
    // Converts to seconds and swaps the argument order: 16 milliseconds arrive as 0.016.
    update(chain, milliseconds / 1000.0f);
    return -1;
}

void Brim3DA::update(bool chain, float dt) {
    // Runs before the state bones are read, so that they see the player's clip and frame after
    // this update.
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->update(chain, dt);
    if (m_parent) {
        followParent();
        return;
    }
    updateStateBones();
}

void Brim3DA::advance(bool chain, float dt) {
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->advance(chain, dt);
}

void Brim3DA::followParent() {
    if (m_objects.empty()) return;
    m_objects[0]->setSharedPose(topmostPose());
    // States come from the direct parent, paired by position, while the pose comes from the
    // topmost one. With three objects here and two in the parent, the third keeps its state.
    // Update the parent first, or the states copied are those of its previous update.
    const size_t n = std::min(m_objects.size(), m_parent->m_objects.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t wanted = m_parent->m_objects[i]->getActiveDrawResource();
        if (m_objects[i]->getActiveDrawResource() == wanted) continue;
        m_objects[i]->setActiveDrawResource(wanted);
        m_objects[i]->updateBoneMatrices();
    }
}

void Brim3DA::updateStateBones() {
    if (m_description.animLayers.empty() || m_objects.empty() || !m_skeleton || !m_poseMemory) return;
    AnimPlayer* player = m_objects[0]->getAnimPlayer();
    // The bone indices and the pose memory belong to the skeleton found at instantiate, so a
    // player with another skeleton is not sampled.
    if (!player || player->getSkeleton() != m_skeleton) return;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        SkinnedDrawObject& object = *m_objects[i];
        const uint32_t controller = m_description.objects[m_objectSources[i]].stateBoneControllerHash;
        if (!controller) continue;
        const int32_t bone = m_skeleton->findBone(controller);
        if (bone < 0) continue;
        const auto mapped = m_description.boneControllers.find(controller);
        // The bone exists but no layer is mapped to it, so the object goes back to its first
        // state.
        if (mapped == m_description.boneControllers.end()) {
            if (object.getActiveDrawResource() != 0) {
                object.setActiveDrawResource(0);
                object.updateBoneMatrices();
            }
            continue;
        }
        const AnimLayer* layer = mapped->second < player->getLayerCount() ? player->getLayer(mapped->second) : nullptr;
        const AnimClipInstance* top = layer ? layer->getCurrentInstance() : nullptr;
        if (!top || !top->clip) continue;
        // One instance serves all objects and is rebuilt only when the clip changes, so objects
        // driven by the same clip reuse it.
        if (!m_clipInstance || m_clipInstance->clip != top->clip) {
            m_clipInstance = std::make_unique<AnimClipInstance>(m_skeleton, top->clip);
            m_clipInstance->reset();
        }
        const float frame = top->getFramePosition();
        // Samples at a whole frame, dropping the fraction: 12.7 becomes 12. The range test keeps
        // the integer conversion defined; a value outside it, or not a number, samples frame 0.
        m_clipInstance->setFramePosition(frame > -2147483648.0f && frame < 2147483648.0f ? float(int32_t(frame)) : 0.0f);
        if (!m_clipInstance->sample(m_poseStack)) continue;
        // The third translation component holds the state number counted from 1, and adding 0.5
        // rounds it to the nearest: 2.0 gives 2.5, cut to 2, which is state 1.
        const float z = m_poseStack.getPose(0).transforms[bone].translation[2] + 0.5f;
        // Takes off the pose that sample pushed, before any of the exits below, so the two-pose
        // stack is free for the next object.
        m_poseStack.pop(1);
        // Below 1 (or not a number) the state stays; a state past the object's list changes nothing.
        if (!(z >= 1.0f) || z >= 2147483648.0f) continue;
        const uint32_t state = uint32_t(int32_t(z)) - 1u;
        if (state == object.getActiveDrawResource() || state >= object.getDrawResourcePaths().size()) continue;
        // The bone matrices are refreshed after the switch because the object's own update has
        // already run this frame.
        object.setActiveDrawResource(state);
        object.updateBoneMatrices();
    }
}

// ---- forwarding ----

void Brim3DA::enableMaterialVariant(uint32_t nameHash) {
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->enableMaterialVariant(nameHash);
}

void Brim3DA::setWorldMatrix(const float* matrix) {
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->setWorldMatrix(matrix);
}

void Brim3DA::setColorAlpha(const float* colour) {
    for (std::unique_ptr<SkinnedDrawObject>& object : m_objects) object->setColorAlpha(colour);
}

const float* Brim3DA::getWorldMatrix() const { return m_objects.empty() ? kIdentity : m_objects[0]->getWorldMatrix(); }

const float* Brim3DA::getColorAlpha() const { return m_objects.empty() ? kWhite : m_objects[0]->getColorAlpha(); }

Matrix44 Brim3DA::getBoneWorldMatrix(uint32_t boneNameHash) const {
    return m_objects.empty() ? Matrix44() : m_objects[0]->getBoneWorldMatrix(boneNameHash);
}

AnimPlayer* Brim3DA::getAnimPlayer() const { return m_objects.empty() ? nullptr : m_objects[0]->getAnimPlayer(); }

void Brim3DA::setClip(int32_t layer, uint32_t clipNameHash) {
    if (AnimPlayer* player = getAnimPlayer()) player->setLayerClip(layer, clipNameHash);
}

void Brim3DA::transitionToClip(int32_t layer, uint32_t clipNameHash) {
    if (AnimPlayer* player = getAnimPlayer()) player->transitionLayerTo(layer, clipNameHash);
}

AnimClipInstance* Brim3DA::getLayerCurrentClip(int32_t layer) const {
    const AnimPlayer* player = getAnimPlayer();
    return player ? player->getLayerCurrentClip(layer) : nullptr;
}

} // namespace Kesto::BrimCpu
