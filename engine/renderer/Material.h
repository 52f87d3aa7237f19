#pragma once
// The renderer's material: read from its material file and compiled into what draw calls need:
// passes (shader program, state ids, priority and a binding block that says what feeds each
// shader slot), variants that pick passes by pass name, the material's own constant buffers
// filled with their initial values, and its textures.
//
// A file whose lists disagree (counts, indices, parallel lengths, slots, state codes, paths
// leaving the resource root) is refused whole: state 2, one message naming the file and the
// reason, and nothing of it is kept.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/MaterialReflect.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {
class ConstantBuffer;
class ShaderProgram;
class Texture;
} // namespace Kesto

namespace Kesto::BrimCpu {

class Material : public PathBasedResource {
public:
    enum : int32_t { kStateReady = 0,
                     kStateUnreadable = 2,
                     kStateWrongVersion = 3 };

    // One compiled pass.
    struct Pass {
        // Sections of the binding block: A material textures, B other textures (names), C material
        // buffers, D per-instance buffers (names), E other buffers (names), F read-write buffers
        // (names). Entries are 8 bytes; named sections keep the u32 name in the first 4 x count bytes.
        enum Section : uint32_t { kTextures,
                                  kTextureNames,
                                  kBuffers,
                                  kInstanceBuffers,
                                  kOtherBuffers,
                                  kRWBuffers };
        static constexpr uint32_t kSectionCount = 6;
        // At most this many entries in all: the block size (10 bytes an entry) fits 16 bits.
        static constexpr uint32_t kMaxEntries = 6553;

        ShaderProgram* program = nullptr;
        uint8_t* bindings = nullptr;
        // Starts of B-F's entries, end of the entries, starts of B-F's slot arrays, total size.
        uint16_t offsets[12] = {};
        uint8_t blendId = 255, depthId = 255, stencilId = 255, rasterizerId = 255;
        uint8_t priority = 0;

        // Lays the block out for the counts a-f (8-byte aligned; sections B, D and E zeroed).
        void allocateBindings(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f);
        void freeBindings();

        uint32_t entryStart(uint32_t section) const { return section == 0 ? 0u : offsets[section - 1]; }
        uint32_t count(uint32_t section) const { return (offsets[section] - entryStart(section)) / 8u; }
        uint32_t slotStart(uint32_t section) const { return section == 0 ? offsets[5] : offsets[5 + section]; }
        uint16_t* slots(uint32_t section) { return reinterpret_cast<uint16_t*>(bindings + slotStart(section)); }
        const uint16_t* slots(uint32_t section) const {
            return reinterpret_cast<const uint16_t*>(bindings + slotStart(section));
        }
        Texture** textures() { return reinterpret_cast<Texture**>(bindings); }
        Texture* const* textures() const { return reinterpret_cast<Texture* const*>(bindings); }
        ConstantBuffer** buffers() { return reinterpret_cast<ConstantBuffer**>(bindings + entryStart(kBuffers)); }
        ConstantBuffer* const* buffers() const {
            return reinterpret_cast<ConstantBuffer* const*>(bindings + entryStart(kBuffers));
        }
        // The names of a named section (B, D, E or F).
        uint32_t* names(uint32_t section) { return reinterpret_cast<uint32_t*>(bindings + entryStart(section)); }
        const uint32_t* names(uint32_t section) const {
            return reinterpret_cast<const uint32_t*>(bindings + entryStart(section));
        }

    private:
        std::unique_ptr<uint64_t[]> m_block;
    };

    struct Variant {
        // Sorted ascending (unsigned), with the passes moved along.
        std::vector<uint32_t> passNames;
        std::vector<Pass*> passes;
        // Binary search; null for a name the variant does not offer.
        Pass* findPass(uint32_t passName) const;
    };

    static int32_t getExpectedBinaryVersion() { return MaterialReflect::getExpectedBinaryVersion(); }

    explicit Material(const char* path);
    ~Material() override;

    void load() override;
    void unload() override;

    // Builds from a description read elsewhere (load reads the file, then calls this); the
    // resulting state as load leaves it.
    void build(const MaterialReflect& description);
    // Rereads the file of a loaded material and rewrites buffer values and textures in place;
    // false, changing nothing, when the file is unreadable, of another version or structure.
    bool reloadInPlace();

    // The variant of the dynamic flags given (bit j for the first flag equal to dynamic flag j);
    // variant 0 without flags or without dynamic flags.
    const Variant& getVariant(const uint32_t* flags, uint32_t count) const;
    const BufferDescription* findBufferDescription(uint32_t name) const;
    const BufferDescription& getBufferDescription(uint32_t index) const { return m_bufferDescriptions[index]; }

    const std::vector<uint32_t>& getDynamicFlags() const { return m_dynamicFlags; }
    const std::vector<Variant>& getVariants() const { return m_variants; }
    const std::vector<uint32_t>& getBufferDescriptionNames() const { return m_bufferDescriptionNames; }
    const std::vector<BufferDescription>& getBufferDescriptions() const { return m_bufferDescriptions; }
    const std::vector<uint32_t>& getTextureNames() const { return m_textureNames; }
    const std::vector<Texture*>& getTextures() const { return m_textures; }
    const std::vector<uint32_t>& getConstantBufferNames() const { return m_constantBufferNames; }
    const std::vector<ConstantBuffer*>& getConstantBuffers() const { return m_constantBuffers; }
    const std::vector<Pass>& getPasses() const { return m_passes; }

    // The first reason the description cannot be built (empty when it can).
    static std::string checkDescription(const MaterialReflect& description);

private:
    bool buildPass(Pass& pass, const PassVariantReflect& description, std::string& reason);
    void buildVariant(Variant& variant, const MaterialVariantReflect& description);
    void refuse(const std::string& reason);
    bool readFile(MaterialReflect& description, std::string& reason) const;

    std::vector<uint32_t> m_dynamicFlags;
    std::vector<Variant> m_variants;
    std::vector<uint32_t> m_bufferDescriptionNames;
    std::vector<BufferDescription> m_bufferDescriptions;
    std::vector<uint32_t> m_textureNames;
    std::vector<Texture*> m_textures;
    // The paths the textures were asked for (reload compares them).
    std::vector<std::string> m_texturePaths;
    std::vector<uint32_t> m_constantBufferNames;
    std::vector<ConstantBuffer*> m_constantBuffers;
    std::vector<Pass> m_passes;
};

class MaterialResourceMgr : public ThreadSafeResourceMgrT<Material, const char*> {
public:
    MaterialResourceMgr() { setReportOnDestroy(true); }
    Material* create(const char* key) override { return new Material(key); }
    const char* getTypeName() override { return "Material"; }
    // Once the loading thread is idle: the material's own reload; false without such a material.
    bool reload(uint32_t id) override;
};

using MaterialResH = TResH<MaterialResourceMgr, 8u>;

// Materials by u32 key (draw resources key them by submesh). Every material in a set holds one
// use, and one load while the set is loaded. An owning set grows its arrays (4, then doubling);
// a set over external storage never grows.
class MaterialSet {
public:
    MaterialSet() = default;
    MaterialSet(uint32_t* keys, Material** materials, uint32_t capacity);
    MaterialSet(const MaterialSet& source);
    MaterialSet& operator=(const MaterialSet& source) {
        if (this != &source) assign(source);
        return *this;
    }
    ~MaterialSet();

    // An external set takes an owning source only when its capacity equals the source's count.
    void assign(const MaterialSet& source);
    void setStorage(uint32_t* keys, Material** materials, uint32_t capacity);
    void getStorage(uint32_t*& keys, Material**& materials) const {
        keys = m_keys;
        materials = m_materials;
    }
    // Replaces, adds (non-null) or removes (null) the material of a key.
    void set(uint32_t key, Material* material);
    Material* find(uint32_t key) const;
    void load();
    void unload();
    // The first non-zero state among the materials, else 0.
    int32_t getErrorState() const;

    uint32_t getCount() const { return m_count; }
    uint32_t getCapacity() const { return m_capacity; }
    bool isLoaded() const { return m_loaded != 0; }
    bool ownsStorage() const { return m_ownsStorage != 0; }
    uint32_t keyAt(uint32_t i) const { return m_keys[i]; }
    Material* materialAt(uint32_t i) const { return m_materials[i]; }

private:
    void dropAll();
    void freeStorage();

    uint8_t m_loaded = 0;
    uint8_t m_ownsStorage = 1;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t* m_keys = nullptr;
    Material** m_materials = nullptr;
};

} // namespace Kesto::BrimCpu
