/*
 * Builds a material from its binary description into passes that hold textures, buffers, names,
 * slots and state ids ready to bind. load reads the description, checkDescription tests it, and
 * build creates textures and constant buffers first, passes from them next, and variants that
 * point into the passes last; unload gives them back. reloadInPlace instead writes new values and
 * textures into the existing objects, so pointers to passes and buffers stay valid. A MaterialSet
 * maps keys to materials, in arrays of its own or in arrays lent to it, and holds a use on its
 * entries, plus a load while the set is loaded.
 */
#include "engine/renderer/Material.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log/Log.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureMgr.h"
#include "engine/reflection/ReadBin.h"
#include "engine/resources/LoadingThread.h"

namespace Kesto::BrimCpu {

namespace {

template <typename T>
int32_t indexIn(const std::vector<T>& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

// Writes the common members' initial values at their offsets over a zeroed buffer: the value's
// bytes (at most the member's size), then zeros up to the member's end.
void writeCommonValues(ConstantBuffer* buffer, const BufferDescription& description,
                       const std::vector<BuffDataElt>& values) {
    uint8_t* bytes = buffer ? buffer->map(0, kMapToEnd) : nullptr;
    if (!bytes) return;
    const uint32_t size = buffer->getByteSize();
    std::memset(bytes, 0, size);
    for (size_t k = 0; k < description.common.size() && k < values.size(); ++k) {
        const BufferDescription::Member& member = description.common[k];
        // A 16-byte value for a 12-byte member with 4 bytes of padding copies 12 bytes and clears
        // 4; an 8-byte value copies 8 and clears 4 + 4.
        const uint32_t n = std::min(member.size, values[k].byteSize());
        if (member.end() > size) continue;
        std::memcpy(bytes + member.offset, values[k].bytes(), n);
        std::memset(bytes + member.offset + n, 0, member.size - n + member.padding);
    }
    buffer->unmap();
}

// Why a pass's codes cannot make its states; null when they can.
const char* stateCodeFault(const GraphicStates& states) {
    // The records are thrown away; only the conversion results matter. checkDescription calls this
    // so that a bad code refuses the material before any state is registered. Kinds that are
    // switched off are not tested, as the id methods do not build them either.
    BlendState blend;
    DepthState depth;
    StencilState stencil;
    RasterizerState rasterizer;
    if (states.blend && !states.buildBlendState(blend)) return "a blend state code lies outside its family";
    if (states.depthTest && !states.buildDepthState(depth)) return "a depth state code lies outside its family";
    if (states.stencilTest && !states.buildStencilState(stencil))
        return "a stencil state code lies outside its family";
    if (!states.buildRasterizerState(rasterizer)) return "a cull mode code lies outside its family";
    return nullptr;
}

void releaseResource(Resource* r) {
    if (!r) return;
    Resource::release(r);
    Resource::unuse(r);
}

} // namespace

// ---- passes ----

void Material::Pass::allocateBindings(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
    // The block holds six sections of 8-byte entries, then six runs of 2-byte slots in the same
    // order. offsets[0] to [5] are the ends of the entry sections, and [5] is also the start of
    // the first slot run; [6] to [10] start the other runs and [11] is the total. Counts 2, 1, 1,
    // 1, 0, 1 give 16, 24, 32, 40, 40, 48, then 52, 54, 56, 58, 58 and 60.
    const uint32_t counts[kSectionCount] = {a, b, c, d, e, f};
    uint32_t entries = 0;
    for (uint32_t s = 0; s < kSectionCount; ++s) {
        entries += counts[s];
        offsets[s] = uint16_t(8 * entries);
    }
    uint32_t slotOffset = offsets[5] + 2 * a;
    for (uint32_t s = 1; s < kSectionCount; ++s) {
        offsets[5 + s] = uint16_t(slotOffset);
        slotOffset += 2 * counts[s];
    }
    offsets[11] = uint16_t(slotOffset);
    // Whole 64-bit words keep the pointer entries aligned: 60 bytes take (60 + 7) / 8 + 1 = 9
    // words. They start uninitialised, so buildPass has to fill each entry and slot it counts.
    m_block.reset(new uint64_t[(slotOffset + 7) / 8 + 1]);
    bindings = reinterpret_cast<uint8_t*>(m_block.get());
    for (uint32_t s : {uint32_t(kTextureNames), uint32_t(kInstanceBuffers), uint32_t(kOtherBuffers)})
        std::memset(bindings + entryStart(s), 0, 4 * counts[s]);
}

void Material::Pass::freeBindings() {
    m_block.reset();
    bindings = nullptr;
    std::memset(offsets, 0, sizeof(offsets));
}

Material::Pass* Material::Variant::findPass(uint32_t passName) const {
    // The binary search relies on the ascending order that buildVariant gives passNames, with
    // passes moved along.
    const auto it = std::lower_bound(passNames.begin(), passNames.end(), passName);
    if (it == passNames.end() || *it != passName) return nullptr;
    return passes[size_t(it - passNames.begin())];
}

// ---- material ----

Material::Material(const char* path) { setPath(path ? path : ""); }

Material::~Material() { unload(); }

bool Material::readFile(MaterialReflect& description, std::string& reason) const {
    const std::string file = m_path + ".bin";
    ReadBin reader;
    return readMaterialReflect(reader, file.c_str(), description, nullptr, &reason);
}

void Material::refuse(const std::string& reason) {
    // Unloading comes first because build may already have made textures, buffers and some of the
    // passes.
    unload();
    setState(kStateUnreadable);
    logMessage("Material %s.bin: %s; the material is not built\n", m_path.c_str(), reason.c_str());
}

void Material::load() {
    MaterialReflect description;
    std::string reason;
    if (!readFile(description, reason)) {
        refuse(reason);
        return;
    }
    if (description.binaryVersion != getExpectedBinaryVersion()) {
        unload();
        setState(kStateWrongVersion);
        logMessage("Material %s.bin: binary version %d, expected %d\n", m_path.c_str(), description.binaryVersion,
                   getExpectedBinaryVersion());
        return;
    }
    build(description);
}

// Returns an empty string when the description can be built, else the reason. It reads nothing but
// the description, so it can run before anything is created or changed; build and buildPass index
// lists and subtract counts on the strength of it.
std::string Material::checkDescription(const MaterialReflect& d) {
    const size_t buffers = d.bufferDescriptorNames.size();
    if (d.bufferDescriptors.size() != buffers)
        return "\"bufferDescriptors\" and \"bufferDescriptorNames\" differ in length";
    if (d.bufferData.size() != buffers) return "\"bufferData\" and \"bufferDescriptorNames\" differ in length";
    std::vector<uint32_t> materialBuffers;
    for (size_t j = 0; j < buffers; ++j) {
        const BufferDescription& description = d.bufferDescriptors[j];
        const uint32_t size = description.getCommonSize();
        // Summed in 64 bits so that a large offset cannot wrap: 0xFFFFFFF0 + 32 would come to 16
        // in 32 bits and pass.
        for (const BufferDescription::Member& member : description.common)
            if (uint64_t(member.offset) + member.size + member.padding > size)
                return "a member of buffer description " + std::to_string(j) + " runs past its buffer";
        // A buffer without values is not the material's own: build creates none for it, and passes
        // bind it by name.
        if (d.bufferData[j].empty()) continue;
        if (d.bufferData[j].size() != description.common.size())
            return "\"bufferData\" entry " + std::to_string(j) + " has " + std::to_string(d.bufferData[j].size()) +
                   " values for " + std::to_string(description.common.size()) + " common members";
        materialBuffers.push_back(d.bufferDescriptorNames[j]);
    }
    if (d.texturePaths.size() != d.textureNames.size())
        return "\"texturePaths\" and \"textureNames\" differ in length";
    for (const std::string& path : d.texturePaths)
        if (!FileMgr::isSafeRelativePath(path.c_str(), "texture path"))
            return "the texture path \"" + path + "\" leaves the resource root";
    if (d.dynamicFlags.size() > 16) return "more than 16 dynamic flags";
    // getVariant makes one bit of each flag, so n flags can form indices up to 2^n - 1: three
    // flags need at least eight variants.
    if (d.materialVariants.size() < (size_t(1) << d.dynamicFlags.size()))
        return "a variant index formed from the " + std::to_string(d.dynamicFlags.size()) +
               " dynamic flags lies past the " + std::to_string(d.materialVariants.size()) + " variants";
    for (size_t v = 0; v < d.materialVariants.size(); ++v) {
        const MaterialVariantReflect& variant = d.materialVariants[v];
        if (variant.passNames.size() != variant.passVariants.size())
            return "variant " + std::to_string(v) + " lists pass names and pass indices of unequal length";
        for (int32_t index : variant.passVariants)
            if (index < 0 || size_t(index) >= d.passVariants.size())
                return "variant " + std::to_string(v) + " names pass " + std::to_string(index) + " of " +
                       std::to_string(d.passVariants.size());
    }
    for (size_t p = 0; p < d.passVariants.size(); ++p) {
        const PassVariantReflect& pass = d.passVariants[p];
        const std::string where = "pass " + std::to_string(p) + ": ";
        if (!pass.fault.empty()) return where + pass.fault;
        if (pass.shaderCount > ShaderStage::kCount)
            return where + std::to_string(pass.shaderCount) + " shaders, at most 3";
        for (uint32_t s = 0; s < ShaderStage::kCount; ++s)
            if (pass.program.hasStage(s) && !FileMgr::isSafeRelativePath(pass.program.stage(s).path.c_str(), "shader path"))
                return where + "the shader path \"" + pass.program.stage(s).path + "\" leaves the resource root";
        if (const char* fault = stateCodeFault(pass.states)) return where + fault;
        const size_t textures = pass.textureSlots.size(), bufferBindings = pass.bufferNames.size();
        if (pass.materialTextureCount < 0 || size_t(pass.materialTextureCount) > textures)
            return where + "\"materialTextureCount\" " + std::to_string(pass.materialTextureCount) + " for " +
                   std::to_string(textures) + " textures";
        // The signs are tested before the casts because the sum could wrap: -1 and 2 would add up
        // to 1 and pass as one binding.
        if (pass.materialBufferCount < 0 || pass.instanceBufferCount < 0 ||
            size_t(pass.materialBufferCount) + size_t(pass.instanceBufferCount) > bufferBindings)
            return where + "the material and instance buffer counts exceed the " + std::to_string(bufferBindings) +
                   " buffer bindings";
        // Pass::allocateBindings keeps byte offsets in 16 bits and spends ten bytes on a binding,
        // eight for the entry and two for the slot, so the number needs a limit.
        if (textures + bufferBindings + pass.rwBufferNames.size() > Pass::kMaxEntries)
            return where + "too many bindings";
        for (size_t i = 0; i < textures; ++i) {
            // Material textures must come first: with three textures and a count of 2, bindings 0
            // and 1 have to be material textures and 2 must not.
            const bool material = indexIn(d.textureNames, pass.textureNames[i]) >= 0;
            if (material != (i < size_t(pass.materialTextureCount)))
                return where + "texture binding " + std::to_string(i) +
                       (material ? " is a material texture past \"materialTextureCount\""
                                 : " is not a material texture (malformed)");
        }
        // The order of choice is that of buildPass: a buffer with values is the material's, else
        // one with per-instance members is an instance buffer, else it falls in the remaining
        // section. The counts must agree exactly because they size the sections.
        size_t ownBuffers = 0, instanceBuffers = 0;
        for (uint32_t name : pass.bufferNames) {
            if (indexIn(materialBuffers, name) >= 0) {
                ++ownBuffers;
            } else if (const int32_t j = indexIn(d.bufferDescriptorNames, name);
                       j >= 0 && !d.bufferDescriptors[size_t(j)].perInstance.empty()) {
                ++instanceBuffers;
            }
        }
        if (ownBuffers != size_t(pass.materialBufferCount) || instanceBuffers != size_t(pass.instanceBufferCount))
            return where + "the buffer bindings hold " + std::to_string(ownBuffers) + " material and " +
                   std::to_string(instanceBuffers) + " instance buffers, the counts say " +
                   std::to_string(pass.materialBufferCount) + " and " + std::to_string(pass.instanceBufferCount);
    }
    return {};
}

void Material::build(const MaterialReflect& d) {
    unload();
    if (d.version != -1 && d.version != MaterialReflect::kVersion) {
        setState(kStateWrongVersion);
        logMessage("Material %s.bin: version %d, expected %d\n", m_path.c_str(), d.version, MaterialReflect::kVersion);
        return;
    }
    if (std::string reason = checkDescription(d); !reason.empty()) {
        refuse(reason);
        return;
    }
    // Set before the textures are fetched, because a texture that is null or reports an error
    // lowers it to unreadable below. The build still goes on after that.
    setState(kStateReady);
    m_dynamicFlags = d.dynamicFlags;
    m_textureNames = d.textureNames;
    m_texturePaths = d.texturePaths;
    for (const std::string& path : d.texturePaths) {
        Texture* texture = TexResourceMgr::getTexture(path.c_str());
        m_textures.push_back(texture);
        if (!texture || texture->getState() != kResourceStateNone) setState(kStateUnreadable);
    }
    m_bufferDescriptionNames = d.bufferDescriptorNames;
    m_bufferDescriptions = d.bufferDescriptors;
    for (size_t j = 0; j < d.bufferData.size(); ++j) {
        if (d.bufferData[j].empty()) continue;
        ConstantBuffer* buffer = createConstantBuffer(d.bufferDescriptors[j].getCommonSize(), 0);
        writeCommonValues(buffer, d.bufferDescriptors[j], d.bufferData[j]);
        m_constantBufferNames.push_back(d.bufferDescriptorNames[j]);
        m_constantBuffers.push_back(buffer);
    }
    // Sized once, before buildVariant takes addresses of the elements: a later resize could move
    // the passes and leave the variants' pointers dangling.
    m_passes.resize(d.passVariants.size());
    for (size_t i = 0; i < m_passes.size(); ++i) {
        std::string reason;
        if (!buildPass(m_passes[i], d.passVariants[i], reason)) {
            refuse("pass " + std::to_string(i) + ": " + reason);
            return;
        }
    }
    m_variants.resize(d.materialVariants.size());
    for (size_t v = 0; v < m_variants.size(); ++v) buildVariant(m_variants[v], d.materialVariants[v]);
}

bool Material::buildPass(Pass& pass, const PassVariantReflect& d, std::string& reason) {
    pass.priority = uint8_t(std::clamp(d.priority, 0, 15));
    const uint32_t a = uint32_t(d.materialTextureCount), c = uint32_t(d.materialBufferCount),
                   dd = uint32_t(d.instanceBufferCount);
    // The remainders cannot go below zero after checkDescription. Five textures of which two are
    // the material's give a = 2 and b = 3; four buffers with counts 1 and 2 leave e = 1.
    const uint32_t b = uint32_t(d.textureSlots.size()) - a, e = uint32_t(d.bufferNames.size()) - c - dd,
                   f = uint32_t(d.rwBufferNames.size());
    pass.allocateBindings(a, b, c, dd, e, f);
    pass.program = ShaderProgResMgr::getProgram(d.program);

    // The next free index in each section. An entry and its slot are written at the same index,
    // which is what pairs them later.
    uint32_t filled[Pass::kSectionCount] = {};
    auto add = [&](uint32_t section, uint64_t entry, bool pointer, uint16_t slot) {
        const uint32_t i = filled[section]++;
        if (pointer) std::memcpy(pass.bindings + pass.entryStart(section) + 8 * i, &entry, 8);
        else pass.names(section)[i] = uint32_t(entry);
        pass.slots(section)[i] = slot;
    };
    for (size_t i = 0; i < d.textureSlots.size(); ++i) {
        const int32_t index = indexIn(m_textureNames, d.textureNames[i]);
        Texture* texture = index >= 0 ? m_textures[size_t(index)] : nullptr;
        // A null material texture is sorted among the names, which have places only for the real
        // names, so one section overflows and the pass is refused.
        if (texture && filled[Pass::kTextures] < a) add(Pass::kTextures, uint64_t(uintptr_t(texture)), true, d.textureSlots[i]);
        else if (!texture && filled[Pass::kTextureNames] < b) add(Pass::kTextureNames, d.textureNames[i], false, d.textureSlots[i]);
        else return (reason = "a material texture could not be had"), false;
    }
    for (size_t i = 0; i < d.bufferNames.size(); ++i) {
        const uint32_t name = d.bufferNames[i];
        const int32_t own = indexIn(m_constantBufferNames, name);
        const BufferDescription* description = findBufferDescription(name);
        uint32_t section = Pass::kOtherBuffers;
        if (own >= 0 && m_constantBuffers[size_t(own)]) section = Pass::kBuffers;
        else if (description && !description->perInstance.empty()) section = Pass::kInstanceBuffers;
        // A buffer that could not be created is likewise sorted as if it were not the material's;
        // a section then runs full, and the pass fails here before anything is written past its
        // end.
        if (filled[section] >= pass.count(section)) return (reason = "a material buffer could not be had"), false;
        if (section == Pass::kBuffers) add(section, uint64_t(uintptr_t(m_constantBuffers[size_t(own)])), true, d.bufferSlots[i]);
        else add(section, name, false, d.bufferSlots[i]);
    }
    for (size_t i = 0; i < d.rwBufferNames.size(); ++i) add(Pass::kRWBuffers, d.rwBufferNames[i], false, d.rwBufferSlots[i]);

    bool blend = true, rasterizer = true, depth = true, stencil = true;
    // An id of kNoRenderState is no failure by itself, as a disabled kind has it too, so the flags
    // decide. checkDescription has already refused bad codes, which leaves a full table as the
    // cause.
    pass.blendId = d.states.getBlendStateId(&blend);
    pass.rasterizerId = d.states.getRasterizerStateId(&rasterizer);
    pass.depthId = d.states.getDepthStateId(&depth);
    pass.stencilId = d.states.getStencilStateId(&stencil);
    if (!(blend && rasterizer && depth && stencil)) return (reason = "a state table is full"), false;
    return true;
}

void Material::buildVariant(Variant& variant, const MaterialVariantReflect& d) {
    variant.passNames = d.passNames;
    variant.passes.clear();
    for (int32_t index : d.passVariants) variant.passes.push_back(&m_passes[size_t(index)]);
    // Selection sort: the first smallest remaining name at each position, its pass moved along.
    for (size_t i = 0; i < variant.passNames.size(); ++i) {
        // Equal names can change places: 5, 5, 3 becomes 3, 5, 5 with the two fives exchanged, and
        // findPass returns the first of them.
        size_t smallest = i;
        for (size_t j = i + 1; j < variant.passNames.size(); ++j)
            if (variant.passNames[j] < variant.passNames[smallest]) smallest = j;
        std::swap(variant.passNames[i], variant.passNames[smallest]);
        std::swap(variant.passes[i], variant.passes[smallest]);
    }
}

void Material::unload() {
    m_dynamicFlags.clear();
    // Variants point into m_passes, so they go before the passes do.
    m_variants.clear();
    // The references are held by m_textures and m_constantBuffers; the passes' bindings hold plain
    // copies of the pointers, for which nothing is given back.
    for (Texture* texture : m_textures) releaseResource(texture);
    m_textures.clear();
    m_texturePaths.clear();
    for (ConstantBuffer* buffer : m_constantBuffers) destroyConstantBuffer(buffer);
    m_constantBuffers.clear();
    m_constantBufferNames.clear();
    // Each pass gives back the use and load it took on its program.
    for (Pass& pass : m_passes) {
        releaseResource(pass.program);
        pass.program = nullptr;
        pass.freeBindings();
    }
    m_passes.clear();
}

const Material::Variant& Material::getVariant(const uint32_t* flags, uint32_t count) const {
    // A shared empty result lets callers hold a valid reference even when the material has no
    // variants.
    static const Variant kNone;
    if (m_variants.empty()) return kNone;
    // Bit j of the index stands for m_dynamicFlags[j]. With flags A, B, C in the list, a request
    // for C and A sets bits 2 and 0 and picks variant 5. Unknown flags are ignored, repeated ones
    // set the same bit, and a null or empty request gives variant 0.
    uint32_t index = 0;
    for (uint32_t i = 0; flags && i < count; ++i)
        for (size_t j = 0; j < m_dynamicFlags.size(); ++j)
            if (m_dynamicFlags[j] == flags[i]) {
                index |= 1u << (j % 32);
                break;
            }
    return index < m_variants.size() ? m_variants[index] : m_variants[0];
}

const BufferDescription* Material::findBufferDescription(uint32_t name) const {
    const int32_t i = indexIn(m_bufferDescriptionNames, name);
    return i >= 0 && size_t(i) < m_bufferDescriptions.size() ? &m_bufferDescriptions[size_t(i)] : nullptr;
}

// Each return of false comes before the first write, so a refused reload leaves the material as it
// was. Buffer values and textures are taken over; passes, states, shaders and variants of the new
// description are neither compared nor applied and need a full load.
bool Material::reloadInPlace() {
    MaterialReflect d;
    std::string reason;
    if (!readFile(d, reason)) {
        logMessage("Material %s.bin: not reloaded: %s\n", m_path.c_str(), reason.c_str());
        return false;
    }
    if (d.binaryVersion != getExpectedBinaryVersion() || (d.version != -1 && d.version != MaterialReflect::kVersion))
        return false;
    if (reason = checkDescription(d); !reason.empty()) {
        logMessage("Material %s.bin: not reloaded: %s\n", m_path.c_str(), reason.c_str());
        return false;
    }
    // The structure must be the same: buffer descriptions by name, texture names.
    if (d.bufferDescriptorNames.size() != m_bufferDescriptionNames.size() ||
        d.textureNames.size() != m_textureNames.size())
        return false;
    for (size_t i = 0; i < m_bufferDescriptionNames.size(); ++i) {
        // Matched by name, so the new description may list its buffers in another order. A changed
        // layout refuses the reload, since the existing buffers were sized from the old one.
        const int32_t j = indexIn(d.bufferDescriptorNames, m_bufferDescriptionNames[i]);
        if (j < 0 || !m_bufferDescriptions[i].equals(d.bufferDescriptors[size_t(j)])) return false;
    }
    for (uint32_t name : m_textureNames)
        if (indexIn(d.textureNames, name) < 0) return false;

    for (size_t i = 0; i < m_constantBuffers.size(); ++i) {
        // The index cannot be -1: these names came from m_bufferDescriptionNames, and the loop
        // above found each of those in the new description. A buffer that now has no values keeps
        // its present contents.
        const size_t j = size_t(indexIn(d.bufferDescriptorNames, m_constantBufferNames[i]));
        if (!d.bufferData[j].empty()) writeCommonValues(m_constantBuffers[i], d.bufferDescriptors[j], d.bufferData[j]);
    }
    bool textureFailed = false;
    for (size_t i = 0; i < m_textures.size(); ++i) {
        const std::string& path = d.texturePaths[size_t(indexIn(d.textureNames, m_textureNames[i]))];
        // Paths that differ only in case count as the same, and the texture is kept.
        if (stringCompareNoCase(path.c_str(), m_texturePaths[i].c_str()) == 0) continue;
        Texture* old = m_textures[i];
        Texture* texture = TexResourceMgr::getTexture(path.c_str());
        for (Pass& pass : m_passes)
            for (uint32_t k = 0; k < pass.count(Pass::kTextures); ++k)
                if (pass.textures()[k] == old) pass.textures()[k] = texture;
        releaseResource(old);
        m_textures[i] = texture;
        m_texturePaths[i] = path;
        if (!texture || texture->getState() != kResourceStateNone) textureFailed = true;
    }
    setState(textureFailed ? kStateUnreadable : kStateReady);
    return true;
}

bool MaterialResourceMgr::reload(uint32_t id) {
    // The loading thread has to be idle, or a load could run on the material while its textures
    // and buffers are being replaced.
    if (LoadingThread* thread = LoadingThread::getInstance()) thread->waitUntilIdle();
    Material* material = find(id);
    return material && material->reloadInPlace();
}

// ---- material sets ----

MaterialSet::MaterialSet(uint32_t* keys, Material** materials, uint32_t capacity)
    : m_ownsStorage(0), m_capacity(capacity), m_keys(keys), m_materials(materials) {}

// The kind of storage is taken over first because assign decides by it: a copy of an owning set
// gets arrays of its own, a copy of a view looks at the same arrays.
MaterialSet::MaterialSet(const MaterialSet& source) : m_ownsStorage(source.m_ownsStorage) { assign(source); }

MaterialSet::~MaterialSet() {
    dropAll();
    freeStorage();
}

// The count and the loaded flag stay as they are, so this suits only a caller that overwrites them
// next, as assign does, or the destructor. The arrays must still exist.
void MaterialSet::dropAll() {
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_loaded) Resource::release(m_materials[i]);
        Resource::unuse(m_materials[i]);
    }
}

void MaterialSet::freeStorage() {
    if (!m_ownsStorage) return;
    delete[] m_keys;
    delete[] m_materials;
    m_keys = nullptr;
    m_materials = nullptr;
    m_capacity = 0;
}

void MaterialSet::assign(const MaterialSet& source) {
    if (&source == this) return;
    // A view cannot grow, so it takes entries from an owning set only when its capacity equals
    // their number: a view of 3 stays unchanged for a source of 2.
    if (!m_ownsStorage && source.m_ownsStorage && m_capacity != source.m_count) return;
    MaterialResourceMgr* manager = MaterialResH::getResourceMgr();
    // The new entries are taken before dropAll gives up the old ones; a material held by both sets
    // could otherwise lose its last use in between.
    for (uint32_t i = 0; i < source.m_count; ++i) ResourceMgr::addIfManaged(manager, source.m_materials[i]);
    if (source.m_loaded)
        for (uint32_t i = 0; i < source.m_count; ++i) Resource::requestLoad(source.m_materials[i]);
    dropAll();
    if (m_ownsStorage) {
        if (m_capacity < source.m_count) {
            freeStorage();
            m_keys = new uint32_t[source.m_count];
            m_materials = new Material*[source.m_count];
            m_capacity = source.m_count;
        }
    } else if (!source.m_ownsStorage) {
        // From view to view only the pointers are copied. Both sets then look at the same arrays,
        // which must outlive them.
        m_loaded = source.m_loaded;
        m_count = source.m_count;
        m_capacity = source.m_capacity;
        m_keys = source.m_keys;
        m_materials = source.m_materials;
        return;
    }
    m_loaded = source.m_loaded;
    m_count = source.m_count;
    std::copy_n(source.m_keys, source.m_count, m_keys);
    std::copy_n(source.m_materials, source.m_count, m_materials);
}

void MaterialSet::setStorage(uint32_t* keys, Material** materials, uint32_t capacity) {
    // m_count is left alone and nothing is copied, so the arrays passed in must already hold the
    // set's entries.
    freeStorage();
    m_ownsStorage = 0;
    m_keys = keys;
    m_materials = materials;
    m_capacity = capacity;
}

Material* MaterialSet::find(uint32_t key) const {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_keys[i] == key) return m_materials[i];
    return nullptr;
}

void MaterialSet::set(uint32_t key, Material* material) {
    // A full view accepts no change, a replacement or removal included, since this test comes
    // before the search.
    if (!m_ownsStorage && m_count == m_capacity) return;
    uint32_t index = 0;
    while (index < m_count && m_keys[index] != key) ++index;
    const bool present = index < m_count;
    if (!present && !material) return;
    if (material) {
        // The set's own use: publishes a material no manager holds yet.
        material = static_cast<Material*>(ResourceMgr::addResource(MaterialResH::getResourceMgr(), material));
        if (m_loaded) Resource::requestLoad(material);
    }
    if (present) {
        // The new material already has its use and load at this point, so setting the one that is
        // already present does not let it go in between.
        Material* old = m_materials[index];
        if (m_loaded) Resource::release(old);
        Resource::unuse(old);
        if (material) {
            m_materials[index] = material;
        } else {
            // The last entry fills the hole, so order is not kept: removing B from A, B, C, D
            // leaves A, D, C.
            --m_count;
            m_keys[index] = m_keys[m_count];
            m_materials[index] = m_materials[m_count];
        }
        return;
    }
    if (m_count == m_capacity) {
        // Only an owning set gets here, since a full view has returned above. Capacity grows from
        // 0 to 4, 8, 16 and so on.
        const uint32_t capacity = m_capacity ? 2 * m_capacity : 4;
        uint32_t* keys = new uint32_t[capacity];
        Material** materials = new Material*[capacity];
        std::copy_n(m_keys, m_count, keys);
        std::copy_n(m_materials, m_count, materials);
        const uint32_t count = m_count;
        freeStorage();
        m_keys = keys;
        m_materials = materials;
        m_capacity = capacity;
        m_count = count;
    }
    m_keys[m_count] = key;
    m_materials[m_count] = material;
    ++m_count;
}

void MaterialSet::load() {
    // The flag keeps a repeated call from taking a second load per entry. set, assign and dropAll
    // read it as well, so that each load taken is given back once.
    if (m_loaded) return;
    for (uint32_t i = 0; i < m_count; ++i) Resource::requestLoad(m_materials[i]);
    m_loaded = 1;
}

void MaterialSet::unload() {
    if (!m_loaded) return;
    for (uint32_t i = 0; i < m_count; ++i) Resource::release(m_materials[i]);
    m_loaded = 0;
}

// Gives the first state other than 0 in entry order; null entries are skipped and an empty set
// gives 0.
int32_t MaterialSet::getErrorState() const {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_materials[i] && m_materials[i]->getState() != 0) return m_materials[i]->getState();
    return 0;
}

} // namespace Kesto::BrimCpu
