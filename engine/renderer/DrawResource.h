#pragma once
// The drawable form of one 3D model (a ".drc" JSON document): up to seven levels of detail, each
// a list of entries of one mesh and one material per submesh, and the per-instance layout that
// every draw object of the resource carries: a parameter table sorted by name hash, block 0 (the
// "CB_INSTANCE" members) and block 1 ("CB_SKINNING" and the other per-instance buffers), and up to
// three material constant buffers with their common data.
//
// A document that is not JSON, not an object or has no "LODs" gives no LODs (load: state 2), with
// one message naming the file; entries without a string "mesh" and paths that leave the resource
// root are skipped with a message.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Material.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto::BrimCpu {

class Mesh;

// One per-instance parameter: name hash, byte offset in one instance's copy of its block, and a
// size word (bits 0-14 the size, bit 15 set for block 1).
struct ParameterRecord {
    static constexpr uint16_t kSharedBlock = 0x8000;

    uint32_t name = 0;
    uint16_t offset = 0;
    uint16_t sizeWord = 0;

    bool inSharedBlock() const { return (sizeWord & kSharedBlock) != 0; }
    uint32_t size() const { return sizeWord & 0x7FFFu; }
};

class DrawResource : public Resource {
public:
    static constexpr uint32_t kMaxLods = 7;
    static constexpr uint32_t kMaxConstantBuffers = 3;

    // A material constant buffer with per-instance members.
    struct ConstantBufferRow {
        uint32_t name = 0;
        uint16_t firstMember = 0;
        uint8_t commonCount = 0;
        uint8_t perInstanceCount = 0;
        uint32_t commonSize = 0;
        uint32_t perInstanceSize = 0;
        std::unique_ptr<uint64_t[]> commonData; // 16-byte aligned (two words per 16 bytes)
    };

    // Stores the path and parses its document through the file resource manager.
    explicit DrawResource(const char* path);
    ~DrawResource() override;

    void load() override;
    void unload() override;
    std::string getDebugName() const override;
    uint32_t getId() const override { return m_id; }

    // Building: a new empty LOD (false, nothing changed, past seven); an entry of the last LOD
    // (nothing for a set without materials); the LOD scale.
    bool addLOD();
    void addEntry(Mesh* mesh, const MaterialSet& materials);
    void setLODScale(float scale);
    // Reads a ".drc" document from bytes (a UTF-8 byte-order mark is skipped).
    void parse(const char* text, size_t size);

    uint32_t getLodCount() const { return uint32_t(m_lodBounds.size()) - 1; }
    uint32_t getLodBegin(uint32_t lod) const { return m_lodBounds[lod]; }
    uint32_t getEntryCount(uint32_t lod) const { return m_lodBounds[lod + 1] - m_lodBounds[lod]; }
    Mesh* getMesh(uint32_t entry) const { return m_meshes[entry]; }
    const MaterialSet& getMaterials(uint32_t entry) const { return *m_materialLists[entry]; }

    int32_t findConstantBuffer(uint32_t name) const;
    uint32_t getConstantBufferCount() const { return uint32_t(m_buffers.size()); }
    const ConstantBufferRow& getConstantBuffer(uint32_t i) const { return m_buffers[i]; }
    uint32_t getCommonSize(int32_t i) const { return i < 0 ? 0 : m_buffers[size_t(i)].commonSize; }
    uint8_t* getCommonData(int32_t i) const {
        return i < 0 ? nullptr : reinterpret_cast<uint8_t*>(m_buffers[size_t(i)].commonData.get());
    }
    // Member arrays of the buffers (common members first, then per-instance ones, per buffer).
    const std::vector<uint32_t>& getMemberNames() const { return m_memberNames; }
    const std::vector<uint32_t>& getMemberOffsets() const { return m_memberOffsets; }
    const std::vector<uint16_t>& getMemberSizes() const { return m_memberSizes; }

    uint32_t getInstanceBlockSize() const { return m_instanceBlockSize; }
    uint32_t getSharedBlockSize() const { return m_sharedBlockSize; }
    uint32_t getInstanceDataSize() const { return m_instanceBlockSize + m_sharedBlockSize; }
    const std::vector<ParameterRecord>& getParameters() const { return m_parameters; }
    const ParameterRecord* findParameterRecord(uint32_t name) const;
    // One bit per pass (its registry index) of the variants the names select, over all materials.
    uint64_t getPassMask(const uint32_t* names, uint32_t count) const;
    // "BoneMatrices" size / 64; 0 without it.
    uint32_t getBoneCount() const;

    // Selectors: two (buffer name, per-instance member name) pairs and one buffer name, resolved at
    // load into buffer indices (255 = none) and member offsets. All 0 unless set.
    void setSelectorKeys(const uint32_t keys[5]) { std::memcpy(m_selectorKeys, keys, sizeof(m_selectorKeys)); }
    uint8_t getSelectorBuffer(uint32_t i) const { return m_selectorBuffers[i]; }
    uint16_t getSelectorOffset(uint32_t i) const { return m_selectorOffsets[i]; }

    const float* getBounds() const { return m_bounds; }
    float getLodScale() const { return m_lodScale; }
    float getLodDistanceFactor() const { return m_lodDistanceFactor; }
    float getLodOffset() const { return m_lodOffset; }
    float getFixedLodValue() const { return m_fixedLodValue; }
    bool isLoaded() const { return m_loaded != 0; }
    const std::string& getPath() const { return m_path; }

private:
    void addConstantBuffer(uint32_t name, const BufferDescription& description);
    void insertParameter(uint32_t name, uint32_t offset, uint32_t size, bool shared);
    void repointLists();
    void readFile();

    uint32_t m_instanceBlockSize = 0;
    uint32_t m_sharedBlockSize = 0;
    std::vector<ParameterRecord> m_parameters;
    uint16_t m_selectorOffsets[2] = {0, 0};
    uint8_t m_selectorBuffers[3] = {255, 255, 255};
    uint8_t m_loaded = 0;
    float m_bounds[6] = {-3.4028235e37f, -3.4028235e37f, -3.4028235e37f, 3.4028235e37f, 3.4028235e37f, 3.4028235e37f};
    uint32_t m_id = 0;
    std::string m_path;
    std::vector<ConstantBufferRow> m_buffers;
    std::vector<uint32_t> m_memberNames;
    std::vector<uint32_t> m_memberOffsets;
    std::vector<uint16_t> m_memberSizes;
    float m_lodScale = 1.0f;
    float m_lodDistanceFactor = 1.0f;
    float m_lodOffset = 0.0f;
    float m_fixedLodValue = 999.0f;
    std::vector<uint32_t> m_lodBounds{0};
    std::vector<Mesh*> m_meshes;
    std::vector<uint32_t> m_poolKeys;
    std::vector<Material*> m_poolMaterials;
    std::vector<uint32_t> m_poolStarts;
    // Each list views its window of the pool; destroyed before the pool.
    std::vector<std::unique_ptr<MaterialSet>> m_materialLists;
    uint32_t m_selectorKeys[5] = {0, 0, 0, 0, 0};
};

class DrawResourceMgr : public ThreadSafeResourceMgrT_NoCreate<DrawResource, const char*> {
public:
    DrawResource* create(const char* key) override { return new DrawResource(key); }
    void destroy(Resource* r) override { delete r; }
    // The djb2 hash of the path as written (0 for an empty one).
    uint32_t keyToId(const char* key) override;
    const char* getTypeName() override { return "DrawResource"; }
};

using DrawResH = TResH<DrawResourceMgr, 12u>;

} // namespace Kesto::BrimCpu
