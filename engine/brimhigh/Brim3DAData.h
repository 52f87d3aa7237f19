#pragma once
// The description of a 3D assembly as its Lua file gives it (table "assembly"): animation layers
// with their clip database and bone mask, objects with their states (one draw resource each) and
// an optional state bone, and the map telling which layer's clip drives each state bone.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/reflection/Reflective.h"

namespace Kesto::BrimCpu {

// One bone of a layer's mask.
class Skinned3DObjectAnimLayerMaskData : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    std::string bone;
    uint32_t boneHash = 0; // of bone, set when read
};

// One animation layer. With defaultMask true the layer animates every bone except those of mask;
// with false only those.
class Skinned3DObjectAnimLayerData : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);
    bool animates(uint32_t boneHash) const;

    std::string name;
    std::string animClipDataBasePath;
    bool defaultMask = true;
    std::vector<Skinned3DObjectAnimLayerMaskData> mask;
};

// One state of an object: its name and draw resource.
class Skinned3DObjectStateData : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    std::string name;
    uint32_t nameHash = 0;
    std::string drc;
};

class Skinned3DObjectData : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    std::string name;
    uint32_t nameHash = 0;
    // A bone whose animated z translation chooses the shown state; empty for none.
    std::string stateBoneController;
    uint32_t stateBoneControllerHash = 0;
    // The first is shown at first.
    std::vector<Skinned3DObjectStateData> states;
    // The object's own colour (red, green, blue, alpha), a tint under every colour set on it later;
    // empty leaves it white. Only a list of four is used.
    std::vector<float> colorAlpha;
};

class Brim3DAData : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // At most this many (bone, layer) pairs are read or written.
    static constexpr int32_t kMaxBoneControllers = 100;

    void reflect(ReflectiveFunctor& f);
    // After reading: each object's state bone goes to the first layer that animates it when its
    // mapped layer does not (or it has none); left as it is when no layer animates it.
    void checkBoneControllers();

    std::vector<Skinned3DObjectAnimLayerData> animLayers;
    std::vector<Skinned3DObjectData> objects;
    // Bone name hash to layer index.
    std::map<uint32_t, int32_t> boneControllers;

private:
    void reflectBoneControllers(ReflectiveFunctor& f);
};

} // namespace Kesto::BrimCpu
