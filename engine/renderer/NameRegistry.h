#pragma once
// The renderer's name registry: stable small indices of pass names and material-variant names,
// used as bits of the 64-bit masks of views, draw objects and draw resources. Lookups of known
// names take no lock; only adding a name does. The registry exists while the BrimManager that
// made it does.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/services/Manager.h"

namespace Kesto::BrimCpu {

// An append-only table of 32-bit name hashes in fixed-size chunks.
class HashIndexTable {
public:
    static constexpr uint32_t kChunkSize = 64;
    static constexpr uint32_t kChunkLimit = 1;
    static constexpr uint32_t kCapacity = kChunkSize * kChunkLimit;

    HashIndexTable() = default;
    ~HashIndexTable();
    HashIndexTable(const HashIndexTable&) = delete;
    HashIndexTable& operator=(const HashIndexTable&) = delete;

    // The index of the hash, added when new; -1 when the table is full.
    int32_t findOrAdd(uint32_t hash);
    // The hash at an index below size(); 0 past it.
    uint32_t at(uint32_t index) const;
    uint32_t size() const;

private:
    int32_t find(uint32_t chunks, uint32_t fill, uint32_t hash) const;

    std::atomic<uint32_t> m_fill{kChunkSize};
    std::atomic<uint32_t> m_chunkCount{0};
    std::atomic<uint32_t*> m_chunks[kChunkLimit] = {};
    std::mutex m_lock;
};

class NameRegistry {
public:
    // Returned by the getters for a name that does not fit a full table.
    static constexpr uint8_t kNoIndex = 255;

    // The registry, or null while no BrimManager exists.
    static NameRegistry* getInstance() { return s_instance.load(std::memory_order_acquire); } // process-wide by nature: the renderer's names

    // Index of a pass or material-variant name, added when new; kNoIndex (with one log line per
    // table) when the table is full.
    uint8_t getPassIndex(uint32_t nameHash);
    uint8_t getVariantIndex(uint32_t nameHash);
    // The variant name at an index below the number registered.
    uint32_t getVariantName(uint32_t index) const { return m_variants.at(index); }
    uint32_t getPassName(uint32_t index) const { return m_passes.at(index); }
    uint32_t getPassCount() const { return m_passes.size(); }
    uint32_t getVariantCount() const { return m_variants.size(); }

private:
    friend class BrimManager;
    NameRegistry() = default;
    static uint8_t indexOf(HashIndexTable& table, uint32_t nameHash, std::atomic<bool>& reported, const char* kind);

    HashIndexTable m_passes;
    HashIndexTable m_variants;
    std::atomic<bool> m_passesFullReported{false};
    std::atomic<bool> m_variantsFullReported{false};
    static std::atomic<NameRegistry*> s_instance;
};

// The renderer's manager: creates the name registry and declares the display ranges of the draw
// database's counters. Its per-frame work is nothing. The program makes one; the registry belongs
// to the first manager made and goes with it. A manager made while another owns the registry is
// refused it (one log line): it leaves the registry as it is, also when it is destroyed.
class BrimManager : public Manager {
public:
    static constexpr const char* kCounterCategory = "DrawDatabase";

    BrimManager();
    ~BrimManager() override;
    BrimManager(const BrimManager&) = delete;
    BrimManager& operator=(const BrimManager&) = delete;

    void init() override {}
    void close() override {}
    int32_t update(int64_t) override { return 0; }

    // Whether this manager made the registry (and destroys it).
    bool ownsRegistry() const { return m_ownsRegistry; }

private:
    bool m_ownsRegistry = false;
};

} // namespace Kesto::BrimCpu
