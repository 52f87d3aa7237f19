/*
 * Moves a material description through a reflective functor, where one reflect method per type
 * serves both reading and writing, so the order of the calls inside it is the order of the stored
 * fields. The path overload of readMaterialReflect loads the file and hands its bytes to the
 * memory overload, which descends from MaterialReflect::reflect into buffer descriptions, initial
 * values, passes and variants. Once a pass is read, its slot and name lists are turned into its
 * program's binding table. Lists that disagree leave a text in the pass's fault while the read
 * goes on, so a successful read still needs its faults and binary version checked.
 */
#include "engine/renderer/MaterialReflect.h"

#include <algorithm>
#include <cstring>

#include "engine/files/FileResMgr.h"
#include "engine/reflection/ReadBin.h"

namespace Kesto::BrimCpu {

KESTO_DEFINE_CLASS_DESC(BufferDescription, "Kesto::BrimCpu::BufferDescription", nullptr)
KESTO_DEFINE_CLASS_DESC(BufferDescription::Member, "Kesto::BrimCpu::BufferDescription::Member", nullptr)
KESTO_DEFINE_CLASS_DESC(BuffDataElt, "Kesto::BrimCpu::BuffDataElt", nullptr)
KESTO_DEFINE_CLASS_DESC(PassVariantReflect, "Kesto::BrimCpu::PassVariantReflect", nullptr)
KESTO_DEFINE_CLASS_DESC(MaterialVariantReflect, "Kesto::BrimCpu::MaterialVariantReflect", nullptr)
KESTO_DEFINE_CLASS_DESC(MaterialReflect, "Kesto::BrimCpu::MaterialReflect", nullptr)

namespace {
// Runs during static initialisation, which puts the classes in the default set with no explicit
// call; the bool exists just to carry that side effect.
[[maybe_unused]] const bool s_registered = [] {
    ClassesSet& set = ClassesSet::staticDefault();
    set.registerClass(&BufferDescription::classDesc());
    set.registerClass(&BufferDescription::Member::classDesc());
    set.registerClass(&BuffDataElt::classDesc());
    set.registerClass(&PassVariantReflect::classDesc());
    set.registerClass(&MaterialVariantReflect::classDesc());
    set.registerClass(&MaterialReflect::classDesc());
    return true;
}();
} // namespace

// ---- buffer descriptions ----

void BufferDescription::Member::reflect(ReflectiveFunctor& f) {
    // The plain u32 goes through a HashedName in both directions: copied in first so that writing
    // sees it, copied back afterwards so that reading keeps it.
    HashedName hashed;
    hashed.value = name;
    f.reflectHashedName(&hashed, "name", nullptr);
    name = hashed.value;
    f.reflect(&offset, "offset", nullptr);
    f.reflect(&size, "size", nullptr);
    f.reflect(&padding, "padding", nullptr);
}

// The member with the highest offset decides the size, so the list need not be sorted: for offsets
// 16, 32 and 0 the result is the end of the member at 32. An empty list gives 0.
uint32_t BufferDescription::listSize(const std::vector<Member>& members) {
    const Member* last = nullptr;
    for (const Member& m : members)
        if (!last || m.offset > last->offset) last = &m;
    return last ? last->end() : 0;
}

// Order within a list does not matter. With equal lengths and distinct members, finding each
// member of one list in the other is enough, so the reverse search is left out.
bool BufferDescription::equals(const BufferDescription& other) const {
    auto sameList = [](const std::vector<Member>& a, const std::vector<Member>& b) {
        if (a.size() != b.size()) return false;
        for (const Member& m : a)
            if (std::find(b.begin(), b.end(), m) == b.end()) return false;
        return true;
    };
    return sameList(common, other.common) && sameList(perInstance, other.perInstance);
}

void BufferDescription::reflect(ReflectiveFunctor& f) {
    reflectVectorField(f, common, "common");
    reflectVectorField(f, perInstance, "perInstance");
}

// ---- initial values ----

uint32_t BuffDataElt::valueSize(int32_t dtype, uint32_t count) {
    // Bytes by dtype, for a lone value and for an array element. Elements are spaced at least 16
    // bytes apart, so dtype 0 takes 4 bytes alone but 3 x 16 = 48 as an array of three. A count of
    // 0 is sized like a count of 1.
    static constexpr uint32_t kSingle[5] = {4, 8, 16, 64, 4};
    static constexpr uint32_t kStride[5] = {16, 16, 16, 64, 16};
    if (dtype < 0 || dtype > 4) return 0;
    return count <= 1 ? kSingle[dtype] : count * kStride[dtype];
}

// Discards the old value and zeroes the storage, so words that the file does not supply stay 0.
// The heap is counted in 4-byte words: 48 bytes make 12.
void BuffDataElt::resizeValue() {
    m_size = valueSize(dtype, count);
    std::memset(m_inline, 0, sizeof(m_inline));
    if (isOnHeap()) m_heap.assign(m_size / 4, 0u);
    else m_heap.clear();
}

void BuffDataElt::reflect(ReflectiveFunctor& f) {
    f.reflect(&count, "count", nullptr);
    f.reflect(&dtype, "dtype", nullptr);
    // Must come after count and dtype are read, which decide the size, and before the pointer to
    // the words is taken, since resizing can move them. When writing it would wipe the value about
    // to be written.
    if (f.isReading()) resizeValue();
    if (dtype < 0 || dtype > 4) return;
    const uint32_t words = wordCount();
    uint32_t* value = this->words();
    const int32_t n = f.beginVector(value, static_cast<int32_t>(words), "data", nullptr);
    for (int32_t i = 0; i < n; ++i) {
        // Words past the value are read and dropped so that the fields after them stay in place.
        uint32_t dropped = 0;
        uint32_t* word = static_cast<uint32_t>(i) < words ? &value[i] : &dropped;
        f.setIndex(i, "data", word);
        if (dtype == 4) {
            f.reflect(word, nullptr, nullptr);
        } else {
            // Words hold raw bits, so a float is copied out and back with memcpy instead of being
            // converted or aliased: 1.0 is kept as 0x3F800000. dtype 4 goes through as an integer.
            float v;
            std::memcpy(&v, word, 4);
            f.reflect(&v, nullptr, nullptr);
            std::memcpy(word, &v, 4);
        }
        f.endElement();
    }
    f.endVector("data");
}

// ---- passes ----

namespace {

// Fills one group's bindings from parallel slot and name lists; false with a reason when the
// lists differ in length or a slot lies outside the table.
bool bindGroup(ShaderProgramDescription& program, uint32_t group, uint32_t secondGroup,
               const std::vector<uint16_t>& slots, const std::vector<uint32_t>& names,
               const std::vector<uint32_t>* secondNames, const char* what, std::string& fault) {
    if (names.size() != slots.size() || (secondNames && secondNames->size() != slots.size())) {
        fault = std::string("the ") + what + " slot and name lists differ in length";
        return false;
    }
    // The slots are all checked before the first one is bound, so a refused group leaves the table
    // as it was. With a second group the index must fit both tables, as one slot addresses the
    // two.
    for (uint16_t slot : slots) {
        const uint32_t stage = slotStage(slot), index = slotIndex(slot);
        if (stage >= ShaderStage::kCount || index >= program.bindings.size(group, stage) ||
            (secondNames && index >= program.bindings.size(secondGroup, stage))) {
            fault = std::string("a ") + what + " slot (stage " + std::to_string(stage) + ", index " +
                    std::to_string(index) + ") lies outside the binding table";
            return false;
        }
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        program.setBinding(group, slotStage(slots[i]), slotIndex(slots[i]), names[i]);
        if (secondNames) program.setBinding(secondGroup, slotStage(slots[i]), slotIndex(slots[i]), (*secondNames)[i]);
    }
    return true;
}

void reflectHashVector(ReflectiveFunctor& f, std::vector<uint32_t>& v, const char* key) {
    const int32_t n = f.beginVector(&v, static_cast<int32_t>(v.size()), key, nullptr);
    // A negative count leaves the vector as it was, yet endVector below still closes the field.
    if (n >= 0) {
        v.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            HashedName hashed;
            hashed.value = v[size_t(i)];
            f.setIndex(i, key, &hashed);
            f.reflectHashedName(&hashed, nullptr, nullptr);
            f.endElement();
            v[size_t(i)] = hashed.value;
        }
    }
    f.endVector(key);
}

} // namespace

void PassVariantReflect::reflect(ReflectiveFunctor& f) {
    // Stages are stored by position, so the count is the highest stage present plus one: a program
    // with stages 0 and 2 gives three entries, the middle one without a shader.
    uint32_t stages = 0;
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s)
        if (program.hasStage(s)) stages = s + 1;
    const int32_t n = f.beginVector(&program, static_cast<int32_t>(stages), "shaders", nullptr);
    for (int32_t i = 0; i < n; ++i) {
        // Entries beyond the known stages are still parsed, into a throwaway, so that the fields
        // behind them are read from the right place.
        ShaderDescription dropped;
        ShaderDescription& stage = i < int32_t(ShaderStage::kCount) ? program.stage(uint32_t(i)) : dropped;
        f.setIndex(i, "shaders", &stage);
        reflectObject(f, stage, nullptr);
        f.endElement();
    }
    f.endVector("shaders");
    reflectObject(f, states, "states");
    f.reflect(&priority, "priority", nullptr);
    f.reflect(&instanceBufferCount, "instanceBufferCount", nullptr);
    f.reflect(&materialBufferCount, "materialBufferCount", nullptr);
    reflectVectorField(f, bufferSlots, "bufferSlots");
    reflectHashVector(f, bufferNames, "bufferNames");
    reflectHashVector(f, bufferVarNames, "bufferVarNames");
    reflectVectorField(f, rwBufferSlots, "rwBufferSlots");
    reflectHashVector(f, rwBufferNames, "rwBufferNames");
    reflectHashVector(f, rwBufferVarNames, "rwBufferVarNames");
    f.reflect(&materialTextureCount, "materialTextureCount", nullptr);
    reflectVectorField(f, textureSlots, "textureSlots");
    reflectHashVector(f, textureNames, "textureNames");
    reflectHashVector(f, textureVarNames, "textureVarNames");
    reflectHashVector(f, samplerVarNames, "samplerVarNames");
    if (!f.isReading()) return;
    // Keeps the count as the file gave it, dropped entries included, so a surplus remains visible
    // after the read.
    shaderCount = n < 0 ? 0u : uint32_t(n);
    fault.clear();
    // bindGroup below receives the variable names, so the length of textureNames has to be
    // compared here.
    if (textureNames.size() != textureSlots.size()) {
        fault = "the texture slot and name lists differ in length";
        return;
    }
    // The chain stops at the first group that fails, which keeps the first reason in fault; groups
    // bound before it stay bound. Textures and samplers share their slots, hence the second group
    // there; the 0 passed for the buffers goes unused because their second name list is null.
    bindGroup(program, kBindTexture, kBindSampler, textureSlots, textureVarNames, &samplerVarNames, "texture",
              fault) &&
        bindGroup(program, kBindConstantBuffer, 0, bufferSlots, bufferVarNames, nullptr, "buffer", fault) &&
        bindGroup(program, kBindRWBuffer, 0, rwBufferSlots, rwBufferVarNames, nullptr, "read-write buffer", fault);
    if (fault.empty() && (bufferNames.size() != bufferSlots.size() || rwBufferNames.size() != rwBufferSlots.size()))
        fault = "a buffer slot and name list differ in length";
}

void MaterialVariantReflect::reflect(ReflectiveFunctor& f) {
    reflectHashVector(f, passNames, "passNames");
    reflectVectorField(f, passVariants, "passVariants");
}

// ---- the material ----

const NamedIndex& MaterialReflect::getVersionTag() {
    static const NamedIndex tag{uint32_t(kVersion), "Kesto::Brim::Material"};
    return tag;
}

const NamedIndex& MaterialReflect::getBinaryVersionTag() {
    static const NamedIndex tag{9, "Kesto::Brim::Material_Binary"};
    return tag;
}

// The sum changes when either the material layout or the shader description layout raises its
// version: 9 with a shader version of 4 would give 13.
int32_t MaterialReflect::getExpectedBinaryVersion() {
    return int32_t(getBinaryVersionTag().version + ShaderDescription::getVersionTag().version);
}

void MaterialReflect::reflect(ReflectiveFunctor& f) {
    f.reflect(&version, "version", nullptr);
    f.reflect(&binaryVersion, "binaryVersion", nullptr);
    // On another version the remaining fields keep their previous contents and the reader is not
    // marked as failed, so the caller has to compare binaryVersion itself. A value of -1 is let
    // through and read with the current layout.
    if (f.isReading() && binaryVersion != getExpectedBinaryVersion() && binaryVersion != -1) return;
    reflectHashVector(f, dynamicFlags, "dynamicFlags");
    reflectHashVector(f, bufferDescriptorNames, "bufferDescriptorNames");
    reflectVectorField(f, bufferDescriptors, "bufferDescriptors");
    reflectVectorField(f, bufferData, "bufferData");
    reflectHashVector(f, textureNames, "textureNames");
    reflectVectorField(f, texturePaths, "texturePaths");
    reflectVectorField(f, passVariants, "passVariants");
    reflectVectorField(f, materialVariants, "materialVariants");
}

// Returns false when the reader failed, in which case description may be partly filled. The error
// text is fetched before the source is cleared, and clearing it keeps the reader from holding on
// to the caller's bytes.
bool readMaterialReflect(ReadBin& reader, const void* data, size_t size, MaterialReflect& description,
                         std::string* error) {
    reader.setSource(data, size);
    reflectTop(reader, description, nullptr);
    const bool ok = !reader.failed();
    if (!ok && error) *error = reader.getErrorText();
    reader.clearSource();
    return ok;
}

bool readMaterialReflect(ReadBin& reader, const char* path, MaterialReflect& description, const ClassesSet* set,
                         std::string* error) {
    FileResMgr* files = FileResMgrHandle::getResourceMgr();
    File* file = files->useAndLoad(path);
    if (!file) {
        if (error) *error = "the file could not be read";
        return false;
    }
    bool ok = false;
    // A file can be returned and still have failed to load. This branch falls through to the
    // release below instead of returning, unlike the null case, where there is nothing to give
    // back.
    if (file->getState() != kResourceStateNone) {
        if (error) *error = "the file could not be read";
    } else {
        uint32_t size = 0;
        const uint8_t* data = file->getData(&size);
        reader.setClassesSet(set);
        ok = readMaterialReflect(reader, data, data ? size : 0, description, error);
        if (!ok && error) *error = "the file is truncated (" + *error + ")";
    }
    // Gives back the load and then the use taken by useAndLoad, on success and failure alike. It
    // has to follow the parse, which works directly on the file's own bytes.
    Resource::release(file);
    Resource::unuse(file);
    return ok;
}

} // namespace Kesto::BrimCpu
