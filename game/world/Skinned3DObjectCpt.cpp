/*
 * Builds and owns what an entity draws: either an assembly of several parts or a single skinned
 * object, chosen by the definition. initObject creates, loads and starts it; later queries go to
 * whichever of the two exists. Placement and pose may be deferred, and the queries that depend on
 * them settle them first. Replacement draw resources for parts are kept until a loaded assembly
 * can take them.
 */
#include "game/world/Skinned3DObjectCpt.h"

#include "engine/brim/AnimPlayer.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Random.h"
#include "game/world/Skinned3DObjectCptGD.h"

#include <cstring>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

const HashedName kMainVariant("Main");
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// One function for the whole process, shared by all components; while it is null, settling a
// placement only clears the flag.
Skinned3DObjectCpt::DeferredPlacer g_deferredPlacer = nullptr;

// Unloads before deleting, but only what was loaded, so it can be called on an empty or never
// loaded object.
template <class T>
void unloadAndDelete(std::unique_ptr<T>& object) {
    if (!object) return;
    if (object->isLoaded()) object->unload();
    object.reset();
}

} // namespace

Skinned3DObjectCpt::Skinned3DObjectCpt(Entity* entity, const ComponentGDBase* gd) : Component<Skinned3DObjectCpt>(entity, gd) {}

// A pool cleared without onDestroy still gives its objects back.
Skinned3DObjectCpt::~Skinned3DObjectCpt() { releaseObjects(); }

// Null without a definition and also when the definition is of another class.
const Skinned3DObjectCptGD* Skinned3DObjectCpt::getDefinition() const {
    return dynamic_cast<const Skinned3DObjectCptGD*>(getGD());
}

void Skinned3DObjectCpt::reset() {
    randomIndex = -1;
    // Zeroes first, so a component without a definition ends with zero scale and angles.
    for (int i = 0; i < 3; ++i) scale[i] = angles[i] = 0.0f;
    if (const Skinned3DObjectCptGD* gd = getDefinition()) applyDefinition(*gd);
    // A single object still held goes properly (unloaded, out of the pipeline).
    unloadAndDelete(m_object);
}

void Skinned3DObjectCpt::applyDefinition(const Skinned3DObjectCptGD& gd) {
    for (int i = 0; i < 3; ++i) scale[i] = gd.scale[i];
    angles[0] = gd.angleX;
    angles[1] = gd.angleY;
    angles[2] = gd.angleZ;
}

// Copies the single object only; the assembly and the waiting part resources stay as they are.
void Skinned3DObjectCpt::copyFrom(const ComponentBase& source) {
    if (&source == static_cast<const ComponentBase*>(this)) return;
    const auto& other = static_cast<const Skinned3DObjectCpt&>(source);
    if (other.m_object) {
        // Assigning onto a missing object would write through null: nothing is copied then.
        if (m_object) *m_object = *other.m_object;
        return;
    }
    // The source has no single object, so this component gives its own up too.
    unloadAndDelete(m_object);
}

// Only constructs the assembly, after dropping the previous one; the caller loads and starts it.
// The returned pointer stays owned by the component.
Brim3DA* Skinned3DObjectCpt::createAssembly(SkinnedDrawObjectBase* pipeline, const char* path) {
    unloadAndDelete(m_assembly);
    m_assembly = std::make_unique<Brim3DA>(pipeline, path);
    return m_assembly.get();
}

void Skinned3DObjectCpt::releaseObjects() {
    unloadAndDelete(m_object);
    unloadAndDelete(m_assembly);
}

// Stops without unloading, so the objects remain held until releaseObjects or a new initObject.
void Skinned3DObjectCpt::stopObjects() {
    if (m_object) m_object->stop();
    if (m_assembly) m_assembly->stop();
}

void Skinned3DObjectCpt::initObject(SkinnedDrawObjectBase* pipeline) {
    const Skinned3DObjectCptGD* gd = getDefinition();
    if (!gd) return;
    // Objects of an earlier instantiation (the entity left the filter and came back) were only
    // stopped: they go before the new ones are made.
    releaseObjects();
    // An assembly path takes precedence: the single-object settings below are then not used.
    if (!gd->brim3DA.empty()) {
        Brim3DA* assembly = createAssembly(pipeline, gd->brim3DA.c_str());
        assembly->load();
        // Needs the loaded assembly, so part paths set before this point take effect here, ahead
        // of the variant and the start.
        applyPartDrawResources();
        assembly->enableMaterialVariant(kMainVariant.value);
        assembly->start();
        assembly->update(true, 0.0f);
        return;
    }
    randomIndex = -1;
    // The conversion to unsigned comes before the remainder, so a negative random number still
    // gives a valid index: -1 with 4 entries becomes 4294967295 % 4 = 3.
    if (!gd->random.empty()) randomIndex = int32_t(uint32_t(randomInt()) % uint32_t(gd->random.size()));
    m_object = std::make_unique<SkinnedDrawObject>(pipeline);
    SkinnedDrawObject& object = *m_object;
    std::string skeleton, database, resource;
    if (randomIndex >= 0) {
        const Skinned3DObjectPaths& entry = gd->random[size_t(randomIndex)];
        skeleton = entry.skeletonPath;
        database = entry.animClipDataBasePath;
        resource = entry.drawResourcePath;
    } else {
        skeleton = gd->skeletonPath;
        database = gd->animClipDataBasePath;
        // When draw states are listed, the first one is the starting resource and the plain path
        // is ignored.
        resource = gd->drawResourcePathStates.empty() ? gd->drawResourcePath : gd->drawResourcePathStates.front();
    }
    // A clip database or a layer list selects the layered setup, even when the skeleton path is
    // empty; only without both does the skeleton path decide between static and skeletal.
    const bool layered = !database.empty() || !gd->layers.empty();
    if (layered) {
        // A database without listed layers still gets one layer.
        object.setupLayers(resource.c_str(), database.c_str(), gd->layers.empty() ? 1 : int32_t(gd->layers.size()));
        for (size_t i = 0; i < gd->layers.size(); ++i)
            object.setLayerClipDataBase(int32_t(i), gd->layers[i].animClipDataBasePath.c_str());
    } else if (skeleton.empty()) {
        object.setupStatic(resource.c_str());
    } else {
        object.setupSkeleton(resource.c_str(), skeleton.c_str());
    }
    // The whole list of states is handed over before load.
    if (!gd->drawResourcePathStates.empty()) object.setDrawResources(gd->drawResourcePathStates);
    object.load();
    object.enableMaterialVariant(kMainVariant.value);
    // Built once per definition, shared by its components.
    if (!gd->getLayerMasks()) const_cast<Skinned3DObjectCptGD*>(gd)->buildLayerMasks(*this);
    // The masks belong to the definition, which must therefore have built them by now; objects
    // without layers get none.
    if (layered) object.setLayerMasks(gd->getLayerMasks());
    object.start();
    object.update(true, 0.0f);
    // Back to the identity quaternion, so no turn survives from an earlier instantiation.
    orientation[0] = orientation[1] = orientation[2] = 0.0f;
    orientation[3] = 1.0f;
}

AnimPlayer* Skinned3DObjectCpt::getAnimPlayer() const {
    if (m_assembly) return m_assembly->getAnimPlayer();
    return m_object ? m_object->getAnimPlayer() : nullptr;
}

void Skinned3DObjectCpt::setDeferredPlacer(DeferredPlacer placer) { g_deferredPlacer = placer; }

// Const because the getters call it; the deferred flag changes all the same.
void Skinned3DObjectCpt::settlePlacement() const {
    if (!m_placementDeferred) return;
    // Cleared before the call, so a placer that reads this component's matrix does not come back
    // in here endlessly.
    m_placementDeferred = false;
    if (g_deferredPlacer && getEntity()) g_deferredPlacer(getEntity());
}

// Catches up on a postponed pose with an update of zero time, once per deferral.
void Skinned3DObjectCpt::settlePose() const {
    if (!m_poseDeferred) return;
    m_poseDeferred = false;
    if (m_object) m_object->update(true, 0.0f);
    if (m_assembly) m_assembly->update(true, 0.0f);
}

// Returns a copy, so the caller's matrix does not follow later moves. The single object is asked
// first, then the assembly; with neither, the result is a default Matrix44.
Matrix44 Skinned3DObjectCpt::getWorldMatrix() const {
    settlePlacement();
    Matrix44 out;
    const float* source = m_object ? m_object->getWorldMatrix() : m_assembly ? m_assembly->getWorldMatrix()
                                                                             : nullptr;
    if (source) std::memcpy(out.m, source, sizeof(out.m));
    return out;
}

// The pointer refers to the drawn object's own values, or to constant white without one, so it
// must not be kept past the object's release.
const float* Skinned3DObjectCpt::getColorAlpha() const {
    settlePlacement();
    if (m_object) return m_object->getColorAlpha();
    return m_assembly ? m_assembly->getColorAlpha() : kWhite;
}

// Answers only the bone's position. Both the pose and the placement are settled first, since a
// bone's world position depends on each.
Vector3 Skinned3DObjectCpt::getBoneWorldMatrix(uint32_t boneNameHash) const {
    settlePose();
    settlePlacement();
    Matrix44 bone;
    if (m_object) {
        bone = m_object->getBoneWorldMatrix(boneNameHash);
    } else if (m_assembly) {
        bone = m_assembly->getBoneWorldMatrix(boneNameHash);
    }
    // The translation sits in the last column of a row-by-row matrix, at elements 3, 7 and 11.
    return Vector3{bone.m[3], bone.m[7], bone.m[11]};
}

std::string Skinned3DObjectCpt::getDrawResourcePath() const {
    const Skinned3DObjectCptGD* gd = getDefinition();
    if (!gd) return std::string();
    // The index is checked against the list again, so one that no longer fits falls back to the
    // definition's plain paths.
    if (randomIndex >= 0 && size_t(randomIndex) < gd->random.size()) return gd->random[size_t(randomIndex)].drawResourcePath;
    return gd->drawResourcePathStates.empty() ? gd->drawResourcePath : gd->drawResourcePathStates.front();
}

// A second path for the same part replaces the first while it waits. Without a loaded assembly the
// entry stays until initObject applies it.
void Skinned3DObjectCpt::setPartDrawResource(uint64_t partIndex, const std::string& path) {
    partResources[partIndex] = path;
    if (m_assembly && m_assembly->isLoaded()) applyPartDrawResources();
}

void Skinned3DObjectCpt::applyPartDrawResources() {
    if (!m_assembly || !m_assembly->isLoaded()) return;
    for (const auto& [index, path] : partResources) {
        // An index beyond the assembly's parts is skipped, and the clear at the end drops it with
        // the rest.
        if (index >= m_assembly->getObjectCount()) continue;
        SkinnedDrawObject* object = m_assembly->getObject(uint32_t(index));
        // The object that plays the animation owns the pose the others share: unloading it would
        // free that pose, so it keeps its draw resource.
        if (object->getAnimPlayer()) continue;
        // Taken before the unload, because the new setup attaches the part to this same shared
        // pose.
        const Brim::SkeletonPose* pose = object->getSkeletonPose();
        // Remembered before the stop below, so a part that was stopped stays stopped after the
        // swap.
        const bool stopped = object->isStopped();
        object->stop();
        object->unload();
        object->setupSharedPose(path.c_str(), pose);
        object->load();
        object->enableMaterialVariant(kMainVariant.value);
        if (!stopped) object->start();
    }
    // Each request is handled once; the next call does not reload the parts again.
    partResources.clear();
}
