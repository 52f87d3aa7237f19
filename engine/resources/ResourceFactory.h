#pragma once
// Resource factories: memory managers that also create resources by name and keep their records
// by the djb2 hash of the name (a resource's name is its debug name). Drops of uses and loads can
// be deferred between beginDefer and endDefer, so that objects taken again meanwhile survive.

#include "engine/core/memory/HeapAllocator.h"
#include "engine/resources/ResourceMemMgr.h"

#include <string>

namespace Kesto {

class ResourceFactory : public virtual ResourceMemMgr {
public:
    using ResourceMemMgr::load;
    using ResourceMemMgr::unload;
    using ResourceMemMgr::unuse;
    // The named resource with one more use, created on the first request.
    virtual Resource* get(const std::string& name) = 0;
    virtual void unuse(const std::string& name) = 0;
    virtual void load(const std::string& name) = 0;
    virtual void unload(const std::string& name) = 0;
};

class AbstractResourceFactory : public AbstractResourceMemMgr, public ResourceFactory {
public:
    ~AbstractResourceFactory() override;

    void use(Resource* r) override;
    Resource* get(const std::string& name) override;
    void unuse(Resource* r) override;
    void unuse(const std::string& name) override;
    void load(Resource* r) override;
    void load(const std::string& name) override;
    void unload(Resource* r) override;
    void unload(const std::string& name) override;
    void unloadAll() override;
    void reloadAll() override;
    void unuseLater(Resource* r) override { AbstractResourceMemMgr::unuseLater(r); }
    void flushDeferredUnuses(int64_t dt = 0) override { AbstractResourceMemMgr::flushDeferredUnuses(dt); }

    // Builds a new resource for the name (supplied by the concrete factory).
    virtual Resource* create(const std::string& name) = 0;
    // The resource recorded under the hash, null when there is none.
    virtual Resource* find(uint32_t hash);
    virtual void beginDefer() { m_deferring = true; }
    virtual void endDefer();
    // Moves r's record to the hash of its current name.
    void updateKey(Resource* r);

    bool isDeferring() const { return m_deferring; }
    int32_t getUses(uint32_t hash) const;
    int32_t getLoads(uint32_t hash) const;
    size_t getRecordCount() const { return m_records.size(); }

    // The registered djb2 hash of a name.
    static uint32_t keyOf(const std::string& name);

private:
    struct Record {
        Resource* resource = nullptr;
        int32_t uses = 0;
        int32_t loads = 0;
        int32_t pendingUnloads = 0;
        int32_t pendingUnuses = 0;
    };
    void unuseKey(uint32_t key, Resource* given);
    void loadKey(uint32_t key);
    void unloadKey(uint32_t key);

    bool m_deferring = false;
    EngineMap<uint32_t, Record> m_records;
};

} // namespace Kesto
