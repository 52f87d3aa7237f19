#pragma once
// Library of entity templates (EntityGD) or layout layers (EntityLD): one record per file name
// hash, sorted by hash, with the loaded object once read. A child of the world in the service
// tree. The folder scan and the loaders fill the records.

#include "engine/ecs/Dependency.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class EntityMgr;

template <class T>
class EntityDataManager : public Dependency {
public:
    struct Record {
        uint32_t hash = 0;
        std::string path;
        std::string name;
        T* loaded = nullptr;
    };

    EntityDataManager(Dependency* parent, const std::string& folder, EntityMgr* entityMgr)
        : Dependency(Private::DependencyTypeIdGenerator<EntityDataManager<T>>::GetId(), parent),
          m_folder(folder),
          m_entityMgr(entityMgr) {}
    ~EntityDataManager() override {
        for (Record& r : m_records) delete r.loaded;
    }

    // Binary search by hash; null when no record has it.
    Record* findRecord(uint32_t hash) {
        auto it = lowerBound(hash);
        return it != m_records.end() && it->hash == hash ? &*it : nullptr;
    }
    // The record of the hash, inserted empty at its sorted place when absent.
    Record& findOrInsertRecord(uint32_t hash) {
        auto it = lowerBound(hash);
        if (it != m_records.end() && it->hash == hash) return *it;
        Record r;
        r.hash = hash;
        return *m_records.insert(it, std::move(r));
    }
    // The loaded object of the hash, or null.
    T* findLoaded(uint32_t hash) {
        Record* r = findRecord(hash);
        return r ? r->loaded : nullptr;
    }

    const std::vector<Record>& getRecords() const { return m_records; }
    const std::string& getFolder() const { return m_folder; }
    EntityMgr* getEntityMgr() const { return m_entityMgr; }

protected:
    typename std::vector<Record>::iterator lowerBound(uint32_t hash) {
        return std::lower_bound(m_records.begin(), m_records.end(), hash,
                                [](const Record& r, uint32_t h) { return r.hash < h; });
    }

    std::vector<Record> m_records;
    std::string m_folder;
    EntityMgr* m_entityMgr;
};

} // namespace Kesto
