/*
 * Reads and writes the definition of an entity's 3D body, holds the resources it preloads and
 * builds its layers' bone masks. reflect fills the fields, loadResources turns paths among them
 * into resources kept in three lists, and unloadResources gives those back. The masks need a
 * skeleton, so buildLayerMasks waits for a component whose single object has one and then keeps
 * the result for the whole definition.
 */
#include "game/world/Skinned3DObjectCptGD.h"

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/AnimPlayer.h"
#include "engine/brim/Skeleton.h"
#include "engine/brimhigh/Brim3DAData.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadLua.h"
#include "engine/renderer/DrawResource.h"
#include "game/world/Skinned3DObjectCpt.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;
using namespace Kesto::BrimCpu;

KESTO_DEFINE_CLASS_DESC(Skinned3DObjectPaths, "Skinned3DObjectPaths", nullptr)
KESTO_DEFINE_CLASS_DESC(Skinned3DObjectAnimLayerMask, "Skinned3DObjectAnimLayerMask", nullptr)
KESTO_DEFINE_CLASS_DESC(Skinned3DObjectAnimLayer, "Skinned3DObjectAnimLayer", nullptr)

namespace {

[[maybe_unused]] const bool s_registered = [] {
    ClassesSet& set = ClassesSet::staticDefault();
    for (Reflective::ClassDesc* desc :
         {&Skinned3DObjectPaths::classDesc(), &Skinned3DObjectAnimLayerMask::classDesc(), &Skinned3DObjectAnimLayer::classDesc()})
        set.registerClass(desc);
    return true;
}();

// A list of at most three floats: reading takes the first three values given and leaves the
// others as they were; writing writes all three.
void reflectFloat3(ReflectiveFunctor& f, float (&values)[3], const char* key) {
    // Starts with the present values, so that writing has them to give. With {1, 1, 1} held,
    // reading the single value 2 leaves {2, 1, 1}.
    std::vector<float> list(values, values + 3);
    const int32_t present = f.beginVector(&list, 3, key, nullptr);
    if (present >= 0) {
        const int32_t count = f.isReading() ? std::min(present, 3) : 3;
        for (int32_t i = 0; i < count; ++i) {
            float value = values[i];
            f.setIndex(i, key, &value);
            f.reflect(&value, nullptr, nullptr);
            f.endElement();
            values[i] = value;
        }
    }
    f.endVector(key);
}

// The clip database's file: its name with ".lua" appended, as the animation layers load it.
std::string clipDataBaseFile(const std::string& name) { return name + ".lua"; }

// Undoes useAndLoad for each entry, the load first and then the use. A resource listed twice was
// taken twice and is given back twice.
template <class T>
void releaseAll(std::vector<T*>& list) {
    for (T* resource : list) {
        Resource::release(resource);
        Resource::unuse(resource);
    }
    // Emptied so that the destructor, running after an unload, gives nothing back again.
    list.clear();
}

} // namespace

void Skinned3DObjectPaths::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, skeletonPath, "skeletonPath");
    reflectField(functor, animClipDataBasePath, "animClipDataBasePath");
    reflectField(functor, drawResourcePath, "drawResourcePath");
}

void Skinned3DObjectAnimLayerMask::setBone(const char* name) {
    bone = name ? name : "";
    // Text and hash must change together: the masks are built from the hash alone.
    boneHash = djb2Hash(bone.c_str());
    registerHashedName(boneHash, bone.c_str());
}

void Skinned3DObjectAnimLayerMask::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, bone, "bone");
    // The hash is not a field of the file; it follows from the text.
    if (functor.isReading()) setBone(bone.c_str());
    reflectField(functor, enable, "enable");
}

void Skinned3DObjectAnimLayer::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, name, "name");
    reflectField(functor, animClipDataBasePath, "animClipDataBasePath");
    reflectField(functor, defaultMask, "defaultMask");
    reflectVectorField(functor, mask, "mask");
}

Skinned3DObjectCptGD::Skinned3DObjectCptGD() = default;

// Inside the destructor the virtual call runs this class's own version.
Skinned3DObjectCptGD::~Skinned3DObjectCptGD() { unloadResources(nullptr); }

void Skinned3DObjectCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, brim3DA, "brim3DA");
    reflectField(functor, skeletonPath, "skeletonPath");
    reflectField(functor, animClipDataBasePath, "animClipDataBasePath");
    reflectField(functor, drawResourcePath, "drawResourcePath");
    reflectVectorField(functor, random, "random");
    reflectField(functor, drawResourcePathStates, "drawResourcePathStates");
    reflectFloat3(functor, scale, "scale");
    // The colour as 0..255 numbers; a missing one keeps white.
    std::vector<float> rgb;
    // Filled only for writing; on reading, an empty list is what keeps a missing colour as it was.
    // 0.5 is written as 128 (127.5 rounded) and comes back as 128 / 255, about 0.502.
    if (!functor.isReading())
        for (int i = 0; i < 3; ++i) rgb.push_back(std::round(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
    reflectField(functor, rgb, "color");
    // A short list sets the leading channels only: {255, 0} gives red 1 and green 0 and leaves
    // blue alone. Alpha is not read.
    if (functor.isReading())
        for (size_t i = 0; i < 3 && i < rgb.size(); ++i) color[i] = std::clamp(rgb[i], 0.0f, 255.0f) / 255.0f;
    reflectVectorField(functor, layers, "layers");
    reflectFloat3(functor, offset, "offset");
    reflectField(functor, angleX, "angleX");
    reflectField(functor, angleY, "angleY");
    reflectField(functor, angleZ, "angleZ");
}

void Skinned3DObjectCptGD::initComponent(ComponentBase* component) const {
    if (auto* object = dynamic_cast<Skinned3DObjectCpt*>(component)) object->applyDefinition(*this);
}

// ---- preloading ----

void Skinned3DObjectCptGD::preloadDrawResource(const std::string& path) {
    if (path.empty()) return;
    // A null result is not listed, so the lists hold only resources to give back.
    if (DrawResource* resource = DrawResH::getResourceMgr()->useAndLoad(path.c_str())) m_drawResources.push_back(resource);
}

void Skinned3DObjectCptGD::preloadClipDataBase(const std::string& path) {
    if (path.empty()) return;
    if (AnimClipDataBase* database = AnimClipDataBaseResH::getResourceMgr()->useAndLoad(path.c_str()))
        m_clipDataBases.push_back(database);
}

void Skinned3DObjectCptGD::preloadSkeleton(const std::string& path) {
    if (path.empty()) return;
    if (Skeleton* skeleton = SkeletonResH::getResourceMgr()->useAndLoad(path.c_str())) m_skeletons.push_back(skeleton);
}

void Skinned3DObjectCptGD::loadResources(const int32_t* options) {
    (void)options;
    // Loading twice would hold everything twice: the lists are given back first.
    unloadResources(nullptr);
    if (!brim3DA.empty()) {
        // The assembly file is data: read through the restricted Lua reader.
        Brim3DAData description;
        ReadLua reader;
        reader.setClassesSet(nullptr);
        // A file that does not read preloads nothing; the assembly says so when it loads.
        if (reader.loadFile(brim3DA.c_str())) reflectTop(reader, description, "assembly");
        // What was read now lives in description, so the loops below no longer need the reader.
        reader.close();
        for (const Skinned3DObjectData& object : description.objects)
            for (const Skinned3DObjectStateData& state : object.states) preloadDrawResource(state.drc);
        for (const Skinned3DObjectAnimLayerData& layer : description.animLayers)
            if (!layer.animClipDataBasePath.empty()) preloadClipDataBase(clipDataBaseFile(layer.animClipDataBasePath));
    }
    preloadSkeleton(skeletonPath);
    // Empty names are tested before the suffix is added: an empty one would become ".lua" and pass
    // the empty check in preloadClipDataBase.
    if (!animClipDataBasePath.empty()) preloadClipDataBase(clipDataBaseFile(animClipDataBasePath));
    // The skeletons the clip databases name (taken before the random entries add theirs).
    const size_t databases = m_clipDataBases.size();
    // Appends to m_skeletons, not to the list walked here. A skeleton also named by skeletonPath
    // is held twice, which releaseAll matches.
    for (size_t i = 0; i < databases; ++i) preloadSkeleton(m_clipDataBases[i]->skeletonPath);
    preloadDrawResource(drawResourcePath);
    for (const std::string& path : drawResourcePathStates) preloadDrawResource(path);
    for (const Skinned3DObjectPaths& entry : random) {
        preloadSkeleton(entry.skeletonPath);
        if (!entry.animClipDataBasePath.empty()) preloadClipDataBase(clipDataBaseFile(entry.animClipDataBasePath));
        preloadDrawResource(entry.drawResourcePath);
    }
}

void Skinned3DObjectCptGD::unloadResources(const int32_t* options) {
    (void)options;
    releaseAll(m_skeletons);
    releaseAll(m_clipDataBases);
    releaseAll(m_drawResources);
}

// ---- bone masks ----

void Skinned3DObjectCptGD::buildLayerMasks(const Skinned3DObjectCpt& component) {
    const SkinnedDrawObject* object = component.getSingleObject();
    const AnimPlayer* player = object ? object->getAnimPlayer() : nullptr;
    const Skeleton* skeleton = player ? player->getSkeleton() : nullptr;
    // Without a skeleton nothing is stored, so a later call can still build. Once m_masks is set,
    // further calls leave it alone, and the masks stay those of the first skeleton that got here.
    if (!skeleton || layers.empty() || m_masks) return;
    m_masks = std::make_unique<std::vector<BoneMask>>();
    for (const Skinned3DObjectAnimLayer& layer : layers) {
        BoneMask mask(skeleton);
        // The default must come before the listed bones, or it would overwrite them. With
        // defaultMask false and one bone enabled, that bone alone is on.
        mask.setAll(layer.defaultMask);
        for (const Skinned3DObjectAnimLayerMask& bone : layer.mask) mask.setBone(bone.boneHash, bone.enable);
        // Appended in the order of the layers, so mask i belongs to layer i.
        m_masks->push_back(std::move(mask));
    }
    ++m_maskBuilds;
}
