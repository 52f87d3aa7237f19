#pragma once
// Shader descriptions: a source path with preprocessor defines (whose hash names the compiled
// file and is the shader's resource id), and program descriptions grouping one description per
// stage with the binding table that tells the backend which variable names the engine's vertex
// attributes and binding slots carry.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/SerializeStream.h"
#include "engine/reflection/Reflective.h"

namespace Kesto {

namespace ShaderStage {
constexpr uint8_t kVertex = 0;
constexpr uint8_t kFragment = 1;
constexpr uint8_t kCompute = 2;
constexpr uint8_t kCount = 3;
} // namespace ShaderStage

// Registered in the default class set as "Kesto::ShaderDescription".
class ShaderDescription : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    ShaderDescription() = default;
    explicit ShaderDescription(const char* path) : path(path ? path : "") {}

    // An empty name is ignored; an existing name (case-sensitive) gets the new value.
    void setDefine(const char* name, int32_t value);
    void clearDefines();
    bool hasDefines() const { return !defines.empty(); }
    // The same for the same path and set of (name, value) pairs, whatever their order.
    uint32_t hash() const;
    // "path", "defines", "defineValues"; reading resizes the values to the number of defines.
    void reflect(ReflectiveFunctor& visitor);
    static const NamedIndex& getVersionTag();

    std::string path;
    std::vector<std::string> defines;
    std::vector<int32_t> defineValues;
};

enum BindingGroup : uint32_t {
    kBindAttribute = 0,
    kBindTexture = 1,
    kBindSampler = 2,
    kBindConstantBuffer = 3,
    kBindRWTexture = 4,
    kBindRWBuffer = 5,
    kBindGroupCount = 6,
};

// For each group and stage, entry j is the hashed name binding slot j of that kind carries.
class BindingTable {
public:
    static constexpr uint32_t kAttributeCount = 13;
    static constexpr uint32_t kNamesPerFamily = 32;

    // Sized from the graphics settings at construction and filled with the default names.
    BindingTable();

    uint32_t size(uint32_t group, uint32_t stage) const { return uint32_t(m_names[group][stage].size()); }
    // The slot must lie below the vector's length (asserted).
    uint32_t get(uint32_t group, uint32_t stage, uint32_t slot) const;
    void set(uint32_t group, uint32_t stage, uint32_t slot, uint32_t nameHash);
    const std::vector<uint32_t>& names(uint32_t group, uint32_t stage) const { return m_names[group][stage]; }

    // The default name of a slot ("aPosition", "vsTexture0", "uCBuffer3", ...) and its hash; null
    // / 0 beyond the tables.
    static const char* defaultName(uint32_t group, uint32_t stage, uint32_t slot);
    static uint32_t defaultNameHash(uint32_t group, uint32_t stage, uint32_t slot);

private:
    std::vector<uint32_t> m_names[kBindGroupCount][ShaderStage::kCount];
};

class ShaderProgramDescription {
public:
    ShaderDescription& stage(uint32_t s) { return s == 0 ? vertex : (s == 1 ? fragment : compute); }
    const ShaderDescription& stage(uint32_t s) const { return s == 0 ? vertex : (s == 1 ? fragment : compute); }
    bool hasStage(uint32_t s) const { return !stage(s).path.empty(); }

    // FNV-1a over the hashes of the present stages (vertex, fragment, compute).
    uint32_t hash() const;
    void setBinding(uint32_t group, uint32_t stage, uint32_t slot, uint32_t nameHash) {
        bindings.set(group, stage, slot, nameHash);
    }
    uint32_t getBinding(uint32_t group, uint32_t stage, uint32_t slot) const { return bindings.get(group, stage, slot); }

    ShaderDescription vertex;
    ShaderDescription fragment;
    ShaderDescription compute;
    BindingTable bindings;
};

} // namespace Kesto
