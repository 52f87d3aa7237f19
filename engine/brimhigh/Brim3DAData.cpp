/*
 * Reads and writes the description of a 3D assembly through one reflect method per class, the same
 * code serving both directions. Brim3DAData::reflect goes through the layers, the objects and then
 * the bone map, and on reading ends with a pass that needs all three. Bones are matched by name
 * hash throughout, and those hashes are derived while reading rather than stored beside the names.
 */
#include "engine/brimhigh/Brim3DAData.h"

#include <algorithm>

#include "engine/core/hash/HashedName.h"

namespace Kesto::BrimCpu {

KESTO_DEFINE_CLASS_DESC(Skinned3DObjectAnimLayerMaskData, "Kesto::BrimCpu::Skinned3DObjectAnimLayerMaskData", nullptr)
KESTO_DEFINE_CLASS_DESC(Skinned3DObjectAnimLayerData, "Kesto::BrimCpu::Skinned3DObjectAnimLayerData", nullptr)
KESTO_DEFINE_CLASS_DESC(Skinned3DObjectStateData, "Kesto::BrimCpu::Skinned3DObjectStateData", nullptr)
KESTO_DEFINE_CLASS_DESC(Skinned3DObjectData, "Kesto::BrimCpu::Skinned3DObjectData", nullptr)
KESTO_DEFINE_CLASS_DESC(Brim3DAData, "Kesto::BrimCpu::Brim3DAData", nullptr)

namespace {

// The value itself is unused; its initializer registers the classes as a side effect, so nobody
// has to call a registration function.
[[maybe_unused]] const bool s_registered = [] {
    ClassesSet& set = ClassesSet::staticDefault();
    for (Reflective::ClassDesc* desc :
         {&Skinned3DObjectAnimLayerMaskData::classDesc(), &Skinned3DObjectAnimLayerData::classDesc(),
          &Skinned3DObjectStateData::classDesc(), &Skinned3DObjectData::classDesc(), &Brim3DAData::classDesc()})
        set.registerClass(desc);
    return true;
}();

// A text field whose hash is kept beside it (computed and registered when read).
void reflectNamed(ReflectiveFunctor& f, std::string& text, uint32_t& hash, const char* key) {
    f.reflect(&text, key, nullptr);
    if (!f.isReading()) return;
    // Writing leaves the hash alone, so code that changes the text by hand must set the hash too.
    hash = djb2Hash(text.c_str());
    // Zero counts as no name: it is not registered here, and checkBoneControllers skips it.
    if (hash) registerHashedName(hash, text.c_str());
}

// Up to max numbers of a list; fewer when the list is shorter. Writing writes them all.
template <class T>
void reflectNumbers(ReflectiveFunctor& f, std::vector<T>& values, int32_t max, const char* key) {
    const int32_t present = f.beginVector(&values, int32_t(values.size()), key, nullptr);
    if (present >= 0) {
        const int32_t count = f.isReading() ? std::min(present, max) : present;
        // Sized in full before the loop, so the element addresses handed to f stay valid. With max
        // 4, a list of 6 gives its first 4 numbers and a list of 3 gives 3.
        if (f.isReading()) values.assign(size_t(count), T{});
        for (int32_t i = 0; i < count; ++i) {
            f.setIndex(i, key, &values[size_t(i)]);
            f.reflect(&values[size_t(i)], nullptr, nullptr);
            f.endElement();
        }
    } else if (f.isReading()) {
        // Without a list, values from an earlier read must not survive.
        values.clear();
    }
    f.endVector(key);
}

} // namespace

void Skinned3DObjectAnimLayerMaskData::reflect(ReflectiveFunctor& f) { reflectNamed(f, bone, boneHash, "bone"); }

void Skinned3DObjectAnimLayerData::reflect(ReflectiveFunctor& f) {
    f.reflect(&name, "name", nullptr);
    f.reflect(&animClipDataBasePath, "animClipDataBasePath", nullptr);
    f.reflect(&defaultMask, "defaultMask", nullptr);
    reflectVectorField(f, mask, "mask");
}

bool Skinned3DObjectAnimLayerData::animates(uint32_t boneHash) const {
    const bool listed = std::any_of(mask.begin(), mask.end(),
                                    [&](const Skinned3DObjectAnimLayerMaskData& m) { return m.boneHash == boneHash; });
    // With an empty mask, defaultMask true animates every bone and false animates none.
    return defaultMask ? !listed : listed;
}

void Skinned3DObjectStateData::reflect(ReflectiveFunctor& f) {
    reflectNamed(f, name, nameHash, "name");
    f.reflect(&drc, "drc", nullptr);
}

void Skinned3DObjectData::reflect(ReflectiveFunctor& f) {
    reflectNamed(f, name, nameHash, "name");
    reflectNamed(f, stateBoneController, stateBoneControllerHash, "state_bone_controller");
    reflectVectorField(f, states, "states");
    reflectNumbers(f, colorAlpha, 4, "color_alpha");
}

void Brim3DAData::reflect(ReflectiveFunctor& f) {
    reflectVectorField(f, animLayers, "anim_layers");
    reflectVectorField(f, objects, "objects");
    reflectBoneControllers(f);
    if (f.isReading()) checkBoneControllers();
}

void Brim3DAData::reflectBoneControllers(ReflectiveFunctor& f) {
    std::vector<uint32_t> hashes;
    std::vector<int32_t> layers;
    if (!f.isReading())
        for (const auto& [hash, layer] : boneControllers) {
            // The map iterates by ascending hash, so the pairs beyond the limit that are dropped
            // are those with the highest hashes.
            if (int32_t(hashes.size()) == kMaxBoneControllers) break;
            hashes.push_back(hash);
            layers.push_back(layer);
        }
    reflectNumbers(f, hashes, kMaxBoneControllers, "boneControllersHashesArray");
    // Limited by the hashes just read: 3 hashes and 5 layers give 3 layers, while 3 hashes and 2
    // layers leave the third hash without a pair.
    reflectNumbers(f, layers, int32_t(hashes.size()), "boneControllersLayersArray");
    if (!f.isReading()) return;
    boneControllers.clear();
    // As many pairs as both lists give; a later pair of one hash replaces the earlier one.
    for (size_t i = 0; i < layers.size() && i < hashes.size(); ++i) boneControllers[hashes[i]] = layers[i];
}

void Brim3DAData::checkBoneControllers() {
    for (const Skinned3DObjectData& object : objects) {
        const uint32_t bone = object.stateBoneControllerHash;
        if (!bone) continue;
        const auto it = boneControllers.find(bone);
        // The layer index comes from the data, so its range is tested before it is used. With 3
        // layers, a bone mapped to layer 7 falls through to the search below.
        if (it != boneControllers.end() && it->second >= 0 && size_t(it->second) < animLayers.size() &&
            animLayers[size_t(it->second)].animates(bone))
            continue;
        for (size_t layer = 0; layer < animLayers.size(); ++layer)
            if (animLayers[layer].animates(bone)) {
                // Adds the pair or replaces the unusable one; a later object with the same bone
                // then passes the test above.
                boneControllers[bone] = int32_t(layer);
                break;
            }
    }
}

} // namespace Kesto::BrimCpu
