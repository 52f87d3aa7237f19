/*
 * Drives one renderable object from set-up through loading to its per-frame writes. A setup call
 * records paths and a mode, load turns them into draw objects and possibly a player, and start
 * asks the owner to show the active one. Each update then moves the player and copies its bone
 * matrices, or those of a shared pose, into the active draw object. World matrix and colour are
 * kept here as well as in the draw object, so they can be set before loading and written again
 * after a switch. Showing and hiding both resolve the draw object through the active index, which
 * is why that index changes only between a remove and an add.
 */
#include "engine/brimhigh/SkinnedDrawObject.h"

#include <algorithm>
#include <cstring>

#include "engine/brim/AnimPlayer.h"
#include "engine/brim/Skeleton.h"
#include "engine/brimhigh/SkinnedDrawObjectBase.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/GraphicStates.h"

namespace Kesto::BrimCpu {

namespace {

const HashedName kColorAlphaName("ColorAlpha");
const HashedName kSkinningName("Skinning");

// The path when it stays inside the resource root, else empty (with a message).
std::string checkedPath(const char* path, const char* what) {
    if (!path || !*path) return std::string();
    std::string folded = path;
    // Backslashes are folded for the check only, so that both separators are judged alike; the
    // caller gets the path back as it was given.
    for (char& c : folded) c = c == '\\' ? '/' : c;
    if (!FileMgr::isSafeRelativePath(folded.c_str(), what)) {
        logMessage("Skinned object: %s \"%s\" leads out of the resource root; refused\n", what, path);
        return std::string();
    }
    return path;
}

} // namespace

SkinnedDrawObject::SkinnedDrawObject(SkinnedDrawObjectBase* owner) : m_owner(owner) {}

// Defined here because the header only forward-declares AnimPlayer and DrawObject, and the
// unique_ptr members need the complete types to delete them. Draw resources are given back by
// unload, not by this destructor.
SkinnedDrawObject::~SkinnedDrawObject() = default;

SkinnedDrawObject& SkinnedDrawObject::operator=(const SkinnedDrawObject& other) {
    // Without this test, assigning an object to itself would unload it.
    if (this == &other) return *this;
    // Must come before the members change: unload hides the draw object found through the old
    // active index.
    unload();
    m_mode = other.m_mode;
    m_skeletonPath = other.m_skeletonPath;
    m_clipDataBases = other.m_clipDataBases;
    m_drawResourcePaths = other.m_drawResourcePaths;
    // Only the pointer is copied, here and for the masks, so both objects use the same pose and
    // masks, which must outlive them.
    m_sharedPose = other.m_sharedPose;
    m_active = other.m_active;
    m_layerCount = other.m_layerCount;
    m_masks = other.m_masks;
    m_world = other.m_world;
    std::memcpy(m_colour, other.m_colour, sizeof(m_colour));
    std::memcpy(m_tint, other.m_tint, sizeof(m_tint));
    // Copied as well, so getColorAlpha answers the right product before the next load.
    std::memcpy(m_written, other.m_written, sizeof(m_written));
    return *this;
}

void SkinnedDrawObject::resetSetup(const char* drawResource, int32_t mode) {
    // Mode, paths and databases start afresh, while the active index, world matrix, colour and
    // tint are kept from before.
    m_clipDataBases.clear();
    m_drawResourcePaths.clear();
    m_drawResourcePaths.push_back(checkedPath(drawResource, "draw resource"));
    m_skeletonPath.clear();
    m_mode = mode;
}

void SkinnedDrawObject::setupStatic(const char* drawResource) { resetSetup(drawResource, kStatic); }

void SkinnedDrawObject::setupSkeleton(const char* drawResource, const char* skeleton) {
    resetSetup(drawResource, kSkeleton);
    m_skeletonPath = skeleton ? skeleton : "";
}

void SkinnedDrawObject::setupLayers(const char* drawResource, const char* clipDataBase, int32_t layerCount) {
    resetSetup(drawResource, kLayers);
    m_clipDataBases.push_back(checkedPath(clipDataBase, "clip database"));
    m_layerCount = layerCount;
}

void SkinnedDrawObject::setupSharedPose(const char* drawResource, const Brim::SkeletonPose* pose) {
    resetSetup(drawResource, kSharedPose);
    m_sharedPose = pose;
}

void SkinnedDrawObject::setLayerClipDataBase(int32_t layer, const char* path) {
    if (layer < 0) return;
    // With one path in the list, setting layer 2 grows it to three entries and leaves entry 1
    // empty.
    if (m_clipDataBases.size() < size_t(layer) + 1) m_clipDataBases.resize(size_t(layer) + 1);
    m_clipDataBases[size_t(layer)] = checkedPath(path, "clip database");
}

void SkinnedDrawObject::setDrawResources(const std::vector<std::string>& paths) {
    m_drawResourcePaths.clear();
    for (const std::string& path : paths) m_drawResourcePaths.push_back(checkedPath(path.c_str(), "draw resource"));
}

void SkinnedDrawObject::setLayerMasks(std::vector<BoneMask>* masks) {
    // Kept even without a player, since createPlayer takes its layer count from the masks.
    m_masks = masks;
    if (m_player) m_player->setLayerMasks(masks);
}

// ---- life cycle ----

void SkinnedDrawObject::load() {
    if (m_loaded) return;
    // The draw objects come first and the player second; the flag is set last, and a repeated load
    // does nothing until unload clears it.
    buildDrawObjects();
    createPlayer();
    m_loaded = 1;
}

void SkinnedDrawObject::buildDrawObjects() {
    // Paths, resources and draw objects share one index. An empty path or a failed resource
    // therefore keeps its place as a null entry instead of shifting the later states.
    if (m_drawResources.empty())
        for (const std::string& path : m_drawResourcePaths)
            m_drawResources.push_back(path.empty() ? nullptr : DrawResH::getResourceMgr()->useAndLoad(path.c_str()));
    m_drawObjects.clear();
    for (DrawResource* resource : m_drawResources) {
        // A resource that failed to load (its file missing or unreadable) shows nothing.
        if (!resource || resource->getState() == kResourceStateFailed) {
            m_drawObjects.emplace_back();
            continue;
        }
        auto object = std::make_unique<DrawObject>(resource);
        object->setInstanceCount(1);
        // Every mode but static draws with bone matrices and needs the skinning variant of the
        // material.
        if (m_mode != kStatic) object->enableMaterialVariant(kSkinningName.value);
        m_drawObjects.push_back(std::move(object));
    }
    // Fresh draw objects know nothing of the values set earlier, so the stored matrix and colour
    // are written into the active one.
    setWorldMatrix(m_world.m);
    writeColour();
}

void SkinnedDrawObject::createPlayer() {
    if (m_mode == kSkeleton) {
        m_player = std::make_unique<AnimPlayer>(0);
    } else if (m_mode == kLayers) {
        if (m_masks) {
            // Masks decide the number of layers, whatever setupLayers was told: three masks give
            // three layers even if it was given 1.
            m_layerCount = int32_t(m_masks->size());
            m_player = std::make_unique<AnimPlayer>(m_masks);
        } else {
            m_player = std::make_unique<AnimPlayer>(m_layerCount);
        }
        // Layers past the end of the database list get an empty path.
        for (int32_t i = 0; i < m_player->getLayerCount(); ++i)
            m_player->getLayer(i)->setDataBasePath(size_t(i) < m_clipDataBases.size() ? m_clipDataBases[size_t(i)].c_str() : "");
    } else {
        return;
    }
    m_player->setSkeletonPath(m_skeletonPath.c_str());
    m_player->load();
}

void SkinnedDrawObject::unload() {
    if (!m_loaded) return;
    if (m_started) {
        // Hiding needs the active draw object, so it happens before the list is cleared below.
        if (getActiveDrawObject() && m_owner) m_owner->removeSkinnedObject(this);
        m_started = 0;
    }
    m_loaded = 0;
    if (m_player) {
        m_player->unload();
        m_player.reset();
    }
    // Draw objects were built on the resources, so they go before the resources are released.
    m_drawObjects.clear();
    for (DrawResource* resource : m_drawResources) {
        if (!resource) continue;
        Resource::releaseIfManaged(resource);
        Resource::unuseIfManaged(resource);
    }
    // Emptied so that the next load fetches the resources again from the paths, which stay.
    m_drawResources.clear();
}

void SkinnedDrawObject::start() {
    if (m_player) m_player->start();
    // The started test keeps a second start from adding the object to the owner twice.
    if (!m_started && getActiveDrawObject() && m_owner) m_owner->addSkinnedObject(this);
    m_started = 1;
}

void SkinnedDrawObject::stop() {
    if (m_player) m_player->stop();
    if (m_started && getActiveDrawObject() && m_owner) m_owner->removeSkinnedObject(this);
    m_started = 0;
}

void SkinnedDrawObject::setState(int32_t clipIndex) {
    if (m_player) m_player->setLayerClipIndex(0, clipIndex);
}

// Blend time and flags are ignored; the player's transition rules decide how the change looks.
void SkinnedDrawObject::setStateBlended(int32_t clipIndex, int32_t, bool, bool) {
    if (m_player) m_player->transitionLayerToIndex(0, clipIndex);
}

int32_t SkinnedDrawObject::updateMs(float milliseconds, bool chain) {
    // The player counts in seconds: 16 ms become 0.016.
    update(chain, milliseconds / 1000.0f);
    return -1;
}

// ---- per frame ----

void SkinnedDrawObject::update(bool chain, float dt) {
    if (m_player) m_player->update(chain, dt);
    // Copied after the player has moved, so the matrices belong to this frame. A shared pose is
    // read as it stands, so its owner has to update first for it to be current.
    updateBoneMatrices();
}

void SkinnedDrawObject::advance(bool chain, float dt) {
    if (m_player) m_player->advance(chain, dt);
}

DrawObject* SkinnedDrawObject::getActiveDrawObject() const {
    if (m_drawObjects.empty()) return nullptr;
    // With two draw objects, index 5 gives object 0. The result can still be null when that entry
    // had no usable resource.
    return m_active < m_drawObjects.size() ? m_drawObjects[m_active].get() : m_drawObjects[0].get();
}

void SkinnedDrawObject::updateBoneMatrices() {
    if (!m_player && m_mode != kSharedPose) return;
    DrawObject* object = getActiveDrawObject();
    if (!object || !object->type.resource) return;
    const float* matrices = nullptr;
    uint32_t available = 0;
    if (m_mode == kSkeleton || m_mode == kLayers) {
        if (m_player) {
            matrices = m_player->getBoneMatrices();
            available = m_player->getBoneCount();
        }
    } else if (m_mode == kSharedPose && m_sharedPose) {
        matrices = m_sharedPose->getMatrices();
        available = m_sharedPose->getBoneCount();
    }
    if (!matrices) return;
    // A resource asking for more bones than the pose holds gets the pose's bones only.
    const uint32_t n = std::min(object->type.resource->getBoneCount(), available);
    if (n == 0) return;
    object->setParameter(object->findParameter(boneMatricesName.value), 0, matrices, n * Brim::SkeletonPose::kMatrixBytes);
}

void SkinnedDrawObject::setWorldMatrix(const float* matrix) {
    std::memcpy(m_world.m, matrix, sizeof(m_world.m));
    DrawObject* object = getActiveDrawObject();
    if (!object) return;
    // The transpose moves the translation from elements 3, 7 and 11 to 12, 13 and 14; the 64 bytes
    // are its 16 floats.
    const Matrix44 columns = m_world.transposed();
    object->setParameter(object->findParameter(worldMatrixName.value), 0, columns.m, 64);
    object->updateInstanceBounds(0, object->getInstanceCount());
}

void SkinnedDrawObject::writeColour() {
    // Computed even without a draw object, so the product can be read back at once. Alpha 0.5
    // under a tint alpha of 0.8 gives 0.4.
    for (int i = 0; i < 4; ++i) m_written[i] = m_colour[i] * m_tint[i];
    if (DrawObject* object = getActiveDrawObject())
        object->setParameter(object->findParameter(kColorAlphaName.value), 0, m_written, 16);
}

void SkinnedDrawObject::setTint(const float* tint) {
    std::memcpy(m_tint, tint, sizeof(m_tint));
    writeColour();
}

void SkinnedDrawObject::setColorAlpha(const float* colour) {
    std::memcpy(m_colour, colour, sizeof(m_colour));
    writeColour();
}

void SkinnedDrawObject::setActiveDrawResource(uint32_t index) {
    if (index == m_active) return;
    // The old draw object is removed while the index still points to it; after the change the
    // owner would be asked about the new one.
    if (getActiveDrawObject() && m_started && m_owner) m_owner->removeSkinnedObject(this);
    m_active = index;
    if (getActiveDrawObject() && m_started) {
        if (m_owner) m_owner->addSkinnedObject(this);
        setWorldMatrix(m_world.m);
        writeColour();
    }
}

void SkinnedDrawObject::enableMaterialVariant(uint32_t nameHash) {
    for (const std::unique_ptr<DrawObject>& object : m_drawObjects)
        if (object) object->enableMaterialVariant(nameHash);
}

const Brim::SkeletonPose* SkinnedDrawObject::getSkeletonPose() const {
    // Checked before the player, so a shared pose wins whenever one is set.
    if (m_sharedPose) return m_sharedPose;
    return m_player ? &m_player->getOutputPose() : nullptr;
}

Matrix44 SkinnedDrawObject::getBoneWorldMatrix(uint32_t boneNameHash) const {
    if (!m_player) return m_world;
    const float* w = m_world.m;
    // Stays the answer when the bone is unknown.
    Vector3 position{w[3], w[7], w[11]};
    const int32_t bone = m_player->findBone(boneNameHash);
    if (bone >= 0 && uint32_t(bone) < m_player->getBoneCount()) {
        const float* p = m_player->getBoneMatrices() + Brim::SkeletonPose::kMatrixFloats * size_t(bone);
        // Bone matrices hold their translation in elements 12 to 14, unlike the row-major world
        // matrix. With the object at (10, 0, 0) unrotated and unscaled, a bone at (0, 2, 0) with
        // tw 1 ends at (10, 2, 0).
        const float tx = p[12], ty = p[13], tz = p[14], tw = p[15];
        position = Vector3{w[0] * tx + w[1] * ty + w[2] * tz + w[3] * tw, w[4] * tx + w[5] * ty + w[6] * tz + w[7] * tw,
                           w[8] * tx + w[9] * ty + w[10] * tz + w[11] * tw};
    }
    return Matrix44::makeTRS(position, Vector3{0.0f, 0.0f, 0.0f}, Vector3{1.0f, 1.0f, 1.0f}, false);
}

} // namespace Kesto::BrimCpu
