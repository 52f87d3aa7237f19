/*
 * Implements shader descriptions and the names their binding slots carry. A description keeps its
 * defines in two parallel lists and hashes them together with the path; a program hash folds the
 * hashes of its present stages. Default binding names and their hashes are built once, and each
 * binding table copies the hashes for as many slots as the graphics settings allow. The settings
 * must therefore be in place before a binding table or program description is constructed.
 */
#include "engine/graphics/ShaderDesc.h"

#include <cstdio>

#include "engine/core/log/Log.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/ShaderDescHash.h"
#include "engine/reflection/Reflective.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(ShaderDescription, "Kesto::ShaderDescription", nullptr)

namespace {
// The initialiser runs during static initialisation, which registers the class without an explicit
// call.
[[maybe_unused]] const bool s_shaderDescriptionRegistered = [] {
    ClassesSet::staticDefault().registerClass(&ShaderDescription::classDesc());
    return true;
}();
} // namespace

// Entry i of defineValues belongs to entry i of defines, so both lists must grow together. Setting
// a name again overwrites its value in place and keeps its position.
void ShaderDescription::setDefine(const char* name, int32_t value) {
    if (!name || !*name) return;
    for (size_t i = 0; i < defines.size(); ++i)
        if (defines[i] == name) {
            defineValues[i] = value;
            return;
        }
    defines.emplace_back(name);
    defineValues.push_back(value);
}

void ShaderDescription::clearDefines() {
    defines.clear();
    defineValues.clear();
}

uint32_t ShaderDescription::hash() const {
    return hashShaderSource(
        path.c_str(), defines.size(), [this](size_t i) { return defines[i].c_str(); },
        [this](size_t i) { return i < defineValues.size() ? defineValues[i] : 0; });
}

void ShaderDescription::reflect(ReflectiveFunctor& visitor) {
    visitor.reflect(&path, "path", nullptr);
    reflectVectorField(visitor, defines, "defines");
    reflectVectorField(visitor, defineValues, "defineValues");
    // Restores the pairing when the stored lists differ in length: three defines with two values
    // get 0 for the third, and surplus values are dropped.
    if (visitor.isReading()) defineValues.resize(defines.size(), 0);
}

const NamedIndex& ShaderDescription::getVersionTag() {
    static const NamedIndex tag{1, "Kesto::ShaderDescription"};
    return tag;
}

namespace {

// The default binding names: 13 attribute names and, per group 1-5, a "vs" and a "u" family of 32.
struct BindingNames {
    std::string attributes[BindingTable::kAttributeCount];
    uint32_t attributeHashes[BindingTable::kAttributeCount] = {};
    // Indexed by group, family (0 for "vs", 1 for "u") and slot. The row of group 0 stays empty,
    // because attributes have their own array.
    std::string families[kBindGroupCount][2][BindingTable::kNamesPerFamily];
    uint32_t hashes[kBindGroupCount][2][BindingTable::kNamesPerFamily] = {};

    BindingNames() {
        for (uint32_t s = 0; s < BindingTable::kAttributeCount; ++s) {
            // Its entry keeps an empty string and hash 0.
            if (s == kSemPadding) continue; // the padding semantic carries no name
            attributes[s] = std::string("a") + getSemanticName(uint8_t(s));
            attributeHashes[s] = djb2Hash(attributes[s].c_str());
            registerHashedName(attributeHashes[s], attributes[s].c_str());
        }
        static const char* const kKinds[kBindGroupCount] = {"", "Texture", "Sampler", "CBuffer", "RWTexture",
                                                            "RWBuffer"};
        static const char* const kPrefixes[2] = {"vs", "u"};
        // Starts at 1 to skip the attribute group. The longest name, "vsRWTexture31", fits the
        // 32-byte buffer easily.
        for (uint32_t g = 1; g < kBindGroupCount; ++g)
            for (uint32_t f = 0; f < 2; ++f)
                for (uint32_t j = 0; j < BindingTable::kNamesPerFamily; ++j) {
                    char text[32];
                    std::snprintf(text, sizeof(text), "%s%s%u", kPrefixes[f], kKinds[g], j);
                    families[g][f][j] = text;
                    hashes[g][f][j] = djb2Hash(text);
                    registerHashedName(hashes[g][f][j], text);
                }
    }
};

const BindingNames& bindingNames() {
    // A function-local static is built on first use, so static constructors in other places can
    // ask for names before the reference below is initialised.
    static const BindingNames names;
    return names;
}

// Built before main so that the names can be shown as text from the start.
const BindingNames& s_bindingNamesAtStartUp = bindingNames();

// slotCounts holds runs of three, one entry per stage: constant buffers from 0, textures from 3,
// read-write buffers from 6 and read-write textures from 9. Fragment textures thus use entry 3 + 1
// = 4. Samplers share the texture count, and only the vertex stage has attributes.
uint32_t stageLimit(uint32_t group, uint32_t stage) {
    const uint8_t* counts = getGraphicsSettings().slotCounts;
    switch (group) {
    case kBindAttribute: return stage == 0 ? BindingTable::kAttributeCount : 0;
    case kBindTexture:
    case kBindSampler: return counts[3 + stage];
    case kBindConstantBuffer: return counts[stage];
    case kBindRWTexture: return counts[9 + stage];
    case kBindRWBuffer: return counts[6 + stage];
    default: return 0;
    }
}

} // namespace

BindingTable::BindingTable() {
    (void)s_bindingNamesAtStartUp;
    for (uint32_t g = 0; g < kBindGroupCount; ++g)
        for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
            const uint32_t n = stageLimit(g, s);
            std::vector<uint32_t>& v = m_names[g][s];
            v.reserve(n);
            // Slots past the 32 default names would start with hash 0. The sizes are fixed here;
            // set() replaces entries but doesn't add any.
            for (uint32_t j = 0; j < n; ++j) v.push_back(defaultNameHash(g, s, j));
        }
}

uint32_t BindingTable::get(uint32_t group, uint32_t stage, uint32_t slot) const {
    KESTO_ASSERT(group < kBindGroupCount && stage < ShaderStage::kCount && slot < m_names[group][stage].size(),
                 "binding (%u, %u, %u) outside the table", group, stage, slot);
    return m_names[group][stage][slot];
}

void BindingTable::set(uint32_t group, uint32_t stage, uint32_t slot, uint32_t nameHash) {
    KESTO_ASSERT(group < kBindGroupCount && stage < ShaderStage::kCount && slot < m_names[group][stage].size(),
                 "binding (%u, %u, %u) outside the table", group, stage, slot);
    m_names[group][stage][slot] = nameHash;
}

// Fragment and compute share the "u" family: texture slot 3 is "vsTexture3" in the vertex stage
// and "uTexture3" in the other two. The padding attribute gives an empty string, not null. The
// pointers refer to the static name tables and must not be freed.
const char* BindingTable::defaultName(uint32_t group, uint32_t stage, uint32_t slot) {
    const BindingNames& names = bindingNames();
    if (group == kBindAttribute) return stage == 0 && slot < kAttributeCount ? names.attributes[slot].c_str() : nullptr;
    if (group >= kBindGroupCount || stage >= ShaderStage::kCount || slot >= kNamesPerFamily) return nullptr;
    return names.families[group][stage == 0 ? 0 : 1][slot].c_str();
}

// Follows the same rules as defaultName. A result of 0 means either the padding attribute or a
// slot outside the tables.
uint32_t BindingTable::defaultNameHash(uint32_t group, uint32_t stage, uint32_t slot) {
    const BindingNames& names = bindingNames();
    if (group == kBindAttribute) return stage == 0 && slot < kAttributeCount ? names.attributeHashes[slot] : 0;
    if (group >= kBindGroupCount || stage >= ShaderStage::kCount || slot >= kNamesPerFamily) return 0;
    return names.hashes[group][stage == 0 ? 0 : 1][slot];
}

// Absent stages are skipped, and a program without stages returns the starting value. Neither the
// stage numbers nor the bindings enter the hash, so changing a binding leaves it as it was.
uint32_t ShaderProgramDescription::hash() const {
    uint32_t h = 0x811c9dc5u;
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s)
        if (hasStage(s)) h = fnv1aFold32(h, stage(s).hash());
    return h;
}

} // namespace Kesto
