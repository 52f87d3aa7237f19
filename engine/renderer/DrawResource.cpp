/*
 * Turns a JSON description into LODs of mesh and material entries, and derives from their
 * materials how the constant data of a drawable is laid out. The constructor reads the file and
 * fills flat entry arrays, in which each LOD is a consecutive range. load() then loads the meshes
 * and materials, merges the LOD 0 bounds and builds the parameter table and constant-buffer rows.
 * Those results supply the block sizes, offsets and pass masks that draw objects ask for, so a
 * layout is only meaningful after load(). unload() gives the loaded data back but keeps the
 * entries, so load() can run again.
 */
#include "engine/renderer/DrawResource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <rapidjson/document.h>

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/reflection/JsonText.h"
#include "engine/renderer/GraphicStates.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/NameRegistry.h"

namespace Kesto::BrimCpu {

// The id is the hash of the path, the same value keyToId() gives for that key. A null or empty
// path reads no file.
DrawResource::DrawResource(const char* path) : m_path(path ? path : "") {
    if (!m_path.empty()) {
        m_id = djb2Hash(m_path.c_str());
        registerHashedName(m_id, m_path.c_str());
        readFile();
    }
}

DrawResource::~DrawResource() {
    // load() loads all the lists together, so the first one answers for the rest. Unloading comes
    // before the uses are dropped because it still goes through the mesh pointers.
    if (!m_materialLists.empty() && m_materialLists[0]->isLoaded()) unload();
    for (Mesh* mesh : m_meshes) Resource::unuseIfManaged(mesh);
    // The lists point into the pool arrays, so they are destroyed here, while those members still
    // exist.
    m_materialLists.clear();
}

std::string DrawResource::getDebugName() const {
    if (!m_path.empty()) return m_path;
    char text[64];
    // Resources without a path would all print the same empty name, so the address tells them
    // apart.
    std::snprintf(text, sizeof text, "%s 0x%p", "DrawResource", static_cast<const void*>(this));
    return text;
}

void DrawResource::readFile() {
    File* file = FileResMgrHandle::getResourceMgr()->useAndLoad(m_path.c_str());
    if (!file) {
        logMessage("DrawResource %s: the file could not be read\n", m_path.c_str());
        return;
    }
    uint32_t size = 0;
    const uint8_t* data = file->getState() == kResourceStateNone ? file->getData(&size) : nullptr;
    if (data) parse(reinterpret_cast<const char*>(data), size);
    else logMessage("DrawResource %s: the file could not be read\n", m_path.c_str());
    // The parsed bytes belong to the file, so parsing has to be finished before the release; the
    // two calls undo the load and the use of useAndLoad(), in reverse order.
    Resource::release(file);
    Resource::unuse(file);
}

void DrawResource::parse(const char* text, size_t size) {
    // A byte-order mark is skipped by the reader.
    rapidjson::Document document;
    JsonTextError error;
    if (!parseJsonText(document, text, size, &error)) {
        logMessage("DrawResource %s: not JSON (%s at byte %zu); no LODs\n", m_path.c_str(), error.reason,
                   error.offset);
        return;
    }
    if (!document.IsObject()) {
        logMessage("DrawResource %s: the document is not a JSON object; no LODs\n", m_path.c_str());
        return;
    }
    // A missing scale is the stated default 1.0.
    const auto scale = document.FindMember("LODScale");
    setLODScale(scale != document.MemberEnd() && scale->value.IsNumber() ? float(scale->value.GetDouble()) : 1.0f);
    const auto lods = document.FindMember("LODs");
    if (lods == document.MemberEnd() || !lods->value.IsArray()) {
        logMessage("DrawResource %s: no \"LODs\" list; no LODs\n", m_path.c_str());
        return;
    }
    MeshResourceMgr* meshes = MeshResH::getResourceMgr();
    MaterialResourceMgr* materials = MaterialResH::getResourceMgr();
    for (const rapidjson::Value& lod : lods->value.GetArray()) {
        // The LOD is added before its content is checked, so a malformed one stays as an empty LOD
        // instead of shifting the later ones down; load() then fails the resource because of it.
        addLOD();
        if (!lod.IsObject()) continue;
        const auto entries = lod.FindMember("Meshes");
        if (entries == lod.MemberEnd() || !entries->value.IsArray()) continue;
        for (const rapidjson::Value& entry : entries->value.GetArray()) {
            const auto meshPath = entry.IsObject() ? entry.FindMember("mesh") : entry.MemberEnd();
            if (!entry.IsObject() || meshPath == entry.MemberEnd() || !meshPath->value.IsString()) {
                logMessage("DrawResource %s: an entry without a string \"mesh\" is skipped\n", m_path.c_str());
                continue;
            }
            if (!FileMgr::isSafeRelativePath(meshPath->value.GetString(), "mesh path")) {
                logMessage("DrawResource %s: the mesh path \"%s\" leaves the resource root; the entry is skipped\n",
                           m_path.c_str(), meshPath->value.GetString());
                continue;
            }
            MaterialSet set;
            const auto list = entry.FindMember("material");
            if (list != entry.MemberEnd() && list->value.IsArray()) {
                uint32_t key = 0;
                for (const rapidjson::Value& path : list->value.GetArray()) {
                    // The key advances for skipped elements too, so a material keeps its position
                    // in the list as its key: a path, null and another path give keys 0 and 2.
                    const uint32_t j = key++;
                    if (path.IsNull()) continue;
                    if (!path.IsString() || !FileMgr::isSafeRelativePath(path.GetString(), "material path")) {
                        logMessage("DrawResource %s: material %u is not a path below the resource root; skipped\n",
                                   m_path.c_str(), j);
                        continue;
                    }
                    Material* material = materials->use(path.GetString());
                    if (!material) continue;
                    set.set(j, material);
                    // Balances the use() above, so it has to come after the set has received the
                    // material.
                    Resource::unuse(material);
                }
            }
            Mesh* mesh = meshes->use(meshPath->value.GetString());
            if (!mesh) continue;
            // An entry whose set ended up empty is not added, and the unuse below then drops the
            // only use taken here.
            addEntry(mesh, set);
            // The entry holds its own use of the mesh.
            Resource::unuse(mesh);
        }
    }
}

// m_lodBounds has one element more than there are LODs, and LOD i covers the entries from element
// i up to element i + 1. Repeating the last bound therefore opens an empty LOD, which addEntry()
// grows. Two LODs of 2 and 3 entries give 0, 2, 5.
bool DrawResource::addLOD() {
    if (m_lodBounds.size() == kMaxLods + 1) return false;
    m_lodBounds.push_back(m_lodBounds.back());
    return true;
}

// The lists hold raw pointers into the pool vectors, and a resize may move those vectors, so this
// has to follow every resize before a list is used again.
void DrawResource::repointLists() {
    for (size_t i = 0; i < m_materialLists.size(); ++i)
        m_materialLists[i]->setStorage(m_poolKeys.data() + m_poolStarts[i], m_poolMaterials.data() + m_poolStarts[i],
                                       m_materialLists[i]->getCapacity());
}

// Appends to the last LOD, so addLOD() must have been called before. Each entry owns a slice of
// the pool arrays exactly as long as its set: sets of 2 and 3 materials start at 0 and 2. The use
// taken on the mesh is given back by the destructor.
void DrawResource::addEntry(Mesh* mesh, const MaterialSet& materials) {
    if (materials.getCount() == 0) return;
    ++m_lodBounds.back();
    m_meshes.push_back(mesh);
    ResourceMgr::addIfManaged(MeshResH::getResourceMgr(), mesh);
    const uint32_t start = uint32_t(m_poolKeys.size());
    m_poolKeys.resize(start + materials.getCount(), 0);
    m_poolMaterials.resize(start + materials.getCount(), nullptr);
    // Runs before the new start is recorded, since only the lists that already exist need their
    // pointers renewed.
    repointLists();
    m_poolStarts.push_back(start);
    auto list = std::make_unique<MaterialSet>(m_poolKeys.data() + start, m_poolMaterials.data() + start,
                                              materials.getCount());
    list->assign(materials);
    m_materialLists.push_back(std::move(list));
}

// The distance factor is half the diagonal of the bounds times the scale: a 2 x 2 x 1 box has
// diagonal 3, so scale 2 gives 3. It depends on the bounds, which is why load() calls this again
// once they are known.
void DrawResource::setLODScale(float scale) {
    m_lodScale = scale;
    const float dx = m_bounds[3] - m_bounds[0], dy = m_bounds[4] - m_bounds[1], dz = m_bounds[5] - m_bounds[2];
    m_lodDistanceFactor = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f * m_lodScale;
}

int32_t DrawResource::findConstantBuffer(uint32_t name) const {
    for (size_t i = 0; i < m_buffers.size(); ++i)
        if (m_buffers[i].name == name) return int32_t(i);
    return -1;
}

// The binary search relies on insertParameter() keeping the table sorted by name. The returned
// pointer goes into the table, so a later insertion or load() can invalidate it.
const ParameterRecord* DrawResource::findParameterRecord(uint32_t name) const {
    const auto it = std::lower_bound(m_parameters.begin(), m_parameters.end(), name,
                                     [](const ParameterRecord& r, uint32_t n) { return r.name < n; });
    return it != m_parameters.end() && it->name == name ? &*it : nullptr;
}

void DrawResource::insertParameter(uint32_t name, uint32_t offset, uint32_t size, bool shared) {
    const auto it = std::lower_bound(m_parameters.begin(), m_parameters.end(), name,
                                     [](const ParameterRecord& r, uint32_t n) { return r.name < n; });
    // The first record of a name wins, so the order in which load() visits the buffers decides
    // which one supplies a shared name.
    if (it != m_parameters.end() && it->name == name) return;
    // The size shares its 16-bit word with the shared-block flag, which leaves it 15 bits; the
    // offset has all 16.
    if (offset > 0xFFFFu || size > 0x7FFFu) {
        logMessage("DrawResource %s: parameter 0x%08x (offset %u, size %u) does not fit its record; dropped\n",
                   m_path.c_str(), name, offset, size);
        return;
    }
    m_parameters.insert(it, ParameterRecord{name, uint16_t(offset),
                                            uint16_t(size | (shared ? ParameterRecord::kSharedBlock : 0u))});
}

void DrawResource::addConstantBuffer(uint32_t name, const BufferDescription& description) {
    // A name already present keeps its first row, and a full list ignores further buffers.
    if (findConstantBuffer(name) >= 0 || m_buffers.size() >= kMaxConstantBuffers) return;
    ConstantBufferRow row;
    row.name = name;
    row.firstMember = uint16_t(m_memberNames.size());
    row.commonCount = uint8_t(description.common.size());
    row.perInstanceCount = uint8_t(description.perInstance.size());
    row.commonSize = description.getCommonSize();
    row.perInstanceSize = description.getPerInstanceSize();
    // Common members go first and per-instance members follow, so per-instance member k sits at
    // firstMember + commonCount + k; the selector lookup in load() depends on this.
    for (const auto* list : {&description.common, &description.perInstance})
        for (const BufferDescription::Member& m : *list) {
            m_memberNames.push_back(m.name);
            m_memberOffsets.push_back(m.offset);
            m_memberSizes.push_back(uint16_t(m.size));
        }
    // The size is rounded up to whole 16-byte units: 20 bytes become 4 words of 8 bytes, 32 in
    // all.
    if (row.commonSize) row.commonData.reset(new uint64_t[(row.commonSize + 15) / 16 * 2]);
    m_buffers.push_back(std::move(row));
}

void DrawResource::load() {
    if (getLodCount() == 0) {
        setState(kResourceStateFailed);
        return;
    }
    // An empty LOD fails the resource before anything is loaded. The later steps count on this
    // when they read the first mesh.
    for (uint32_t lod = 0; lod < getLodCount(); ++lod)
        if (getEntryCount(lod) == 0) {
            setState(kResourceStateFailed);
            return;
        }
    setState(kResourceStateNone);
    // Every load lays the parameters out from empty.
    m_parameters.clear();
    // The inserting methods keep the first entry of a name, so rows left from an earlier load
    // would win over the new ones.
    m_instanceBlockSize = m_sharedBlockSize = 0;
    m_buffers.clear();
    m_memberNames.clear();
    m_memberOffsets.clear();
    m_memberSizes.clear();

    for (Mesh* mesh : m_meshes) {
        Resource::loadIfManaged(mesh);
        // Only the first failure is kept as the state. Loading carries on with the remaining
        // meshes and materials, and the layout is still built.
        if (mesh->getState() != 0 && getState() == 0) setState(mesh->getState());
    }
    for (const std::unique_ptr<MaterialSet>& list : m_materialLists) {
        list->load();
        if (const int32_t failure = list->getErrorState(); failure && getState() == 0) setState(failure);
    }

    // Starts inside out, so that the first box replaces every value. Only the entries of LOD 0
    // count towards the bounds.
    float bounds[6] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (uint32_t e = 0; e < getEntryCount(0); ++e) {
        const float* box = m_meshes[e]->getBoundingBox();
        for (int i = 0; i < 3; ++i) {
            bounds[i] = std::min(bounds[i], box[i]);
            bounds[3 + i] = std::max(bounds[3 + i], box[3 + i]);
        }
    }
    std::memcpy(m_bounds, bounds, sizeof(m_bounds));
    setLODScale(m_lodScale);

    const BufferDescription* instance = nullptr;
    const BufferDescription* skinning = nullptr;
    // The first material that describes the instance buffer or the skinning buffer supplies its
    // layout for the whole resource, whichever LOD it belongs to.
    for (Material* material : m_poolMaterials) {
        if (!material) continue;
        if (!instance) instance = material->findBufferDescription(cbInstanceName);
        if (!skinning) skinning = material->findBufferDescription(cbSkinningName);
    }
    // The instance buffer alone makes up block 0. The skinning buffer and the other per-instance
    // buffers go into the shared block.
    if (instance) {
        m_instanceBlockSize = instance->getPerInstanceSize();
        for (const BufferDescription::Member& m : instance->perInstance) insertParameter(m.name, m.offset, m.size, false);
    }
    if (skinning) {
        m_sharedBlockSize = skinning->getPerInstanceSize();
        for (const BufferDescription::Member& m : skinning->perInstance) insertParameter(m.name, m.offset, m.size, true);
    }

    uint32_t previous = 0;
    for (Material* material : m_poolMaterials) {
        if (!material) continue;
        const std::vector<uint32_t>& names = material->getBufferDescriptionNames();
        for (size_t i = 0; i < names.size(); ++i) {
            const BufferDescription& description = material->getBufferDescription(uint32_t(i));
            const uint32_t name = names[i];
            if (description.perInstance.empty()) continue;
            addConstantBuffer(name, description);
            // The instance and skinning buffers get their row above, but their sizes and
            // parameters were already counted before this loop.
            if (name == cbInstanceName || name == cbSkinningName || name == previous) continue;
            m_sharedBlockSize += description.getPerInstanceSize();
            uint32_t end = 0;
            for (const BufferDescription::Member& m : description.perInstance) {
                insertParameter(m.name, m.offset, m.size, true);
                end = std::max(end, m.offset + m.size);
            }
            // The new members keep the offsets of their own buffer, which count from the front of
            // the block, so the bone matrices move behind them to the next multiple of 16. Members
            // ending at 20 put the bones at 32 and add 12 bytes of padding to the block.
            for (ParameterRecord& bones : m_parameters)
                if (bones.name == boneMatricesName) {
                    const uint32_t rounded = (end + 15u) & ~15u;
                    m_sharedBlockSize += rounded - end;
                    bones.offset = uint16_t(rounded);
                }
            previous = name;
        }
    }

    const uint32_t boneCount = m_meshes[0]->getBoneCount();
    for (ParameterRecord& bones : m_parameters) {
        if (bones.name != boneMatricesName || !bones.inSharedBlock() || boneCount == 0) continue;
        // The shader's declared array is cut or extended to the bones of the first mesh, at 64
        // bytes a matrix. If 4096 bytes are declared and the mesh has 30 bones, the size becomes
        // 1920 and the difference is -2176, hence the signed arithmetic.
        const int32_t difference = int32_t(boneCount * 64) - int32_t(bones.size());
        bones.sizeWord = uint16_t((boneCount * 64) | ParameterRecord::kSharedBlock);
        m_sharedBlockSize = uint32_t(int32_t(m_sharedBlockSize) + difference);
        const uint16_t oldOffset = bones.offset;
        // Shared parameters behind the bones move by the same difference, so that they stay
        // directly after the resized array.
        for (ParameterRecord& other : m_parameters)
            if (&other != &bones && other.inSharedBlock() && other.offset > oldOffset)
                other.offset = uint16_t(int32_t(other.offset) + difference);
        if (uint8_t* common = getCommonData(findConstantBuffer(cbSkinningName)))
            std::memcpy(common, &boneCount, 4);
        // Names are unique in the table, so there is no second record to look for.
        break;
    }

    // The selectors: a buffer's index in the list and a member's offset among its per-instance members.
    for (uint32_t i = 0; i < 3; ++i) {
        // The keys come in pairs of buffer name and member name and must be set before load().
        // Index 255 means that there is no such buffer; the third pair uses only its buffer name.
        const uint32_t bufferKey = m_selectorKeys[2 * i];
        const int32_t buffer = bufferKey ? findConstantBuffer(bufferKey) : -1;
        m_selectorBuffers[i] = buffer < 0 ? 255 : uint8_t(buffer);
        if (i == 2 || buffer < 0) continue;
        const ConstantBufferRow& row = m_buffers[size_t(buffer)];
        for (uint32_t k = 0; k < row.perInstanceCount; ++k) {
            const size_t member = size_t(row.firstMember) + row.commonCount + k;
            if (m_memberNames[member] == m_selectorKeys[2 * i + 1]) m_selectorOffsets[i] = uint16_t(m_memberOffsets[member]);
        }
    }
    // Reached even when a mesh or material failed to load, so the resource state, not this flag,
    // tells whether loading succeeded.
    m_loaded = 1;
}

// The entries and their uses stay, as do the bounds and the parameter table. The selector keys are
// cleared, so they have to be set again before the next load().
void DrawResource::unload() {
    for (Mesh* mesh : m_meshes) Resource::releaseIfManaged(mesh);
    for (const std::unique_ptr<MaterialSet>& list : m_materialLists) list->unload();
    m_buffers.clear();
    m_memberNames.clear();
    m_memberOffsets.clear();
    m_memberSizes.clear();
    std::memset(m_selectorKeys, 0, sizeof(m_selectorKeys));
    m_loaded = 0;
}

// The result joins the passes of the materials of all LODs, each in the variant chosen by the
// names. Passes with registry indices 1 and 4 give 0x12; a pass without an index adds nothing.
uint64_t DrawResource::getPassMask(const uint32_t* names, uint32_t count) const {
    NameRegistry* registry = NameRegistry::getInstance();
    if (!registry) return 0;
    uint64_t mask = 0;
    for (Material* material : m_poolMaterials) {
        if (!material) continue;
        for (uint32_t pass : material->getVariant(names, count).passNames) {
            const uint8_t index = registry->getPassIndex(pass);
            if (index != NameRegistry::kNoIndex) mask |= uint64_t(1) << (index % 64);
        }
    }
    return mask;
}

// Each matrix takes 64 bytes, so after load() a resized array gives the first mesh's bone count.
// Without a bone parameter the result is 0.
uint32_t DrawResource::getBoneCount() const {
    const ParameterRecord* bones = findParameterRecord(boneMatricesName);
    return bones ? bones->size() / 64 : 0;
}

uint32_t DrawResourceMgr::keyToId(const char* key) { return key && *key ? djb2Hash(key) : 0; }

} // namespace Kesto::BrimCpu
