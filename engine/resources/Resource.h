#pragma once
// Base of everything the engine loads and of every game element. Uses and loads are counted
// outside the object, by the manager that keeps it.

#include <cstdint>
#include <string>

namespace Kesto {

class ResourceMgr;
class ResourceMemMgr;

// How a container holds its resources.
enum ResourcePolicy : int32_t {
    kPolicyDirect = 1,       // load/unload call the resource itself; nothing is counted
    kPolicyShared = 2,       // through the resource's own memory manager, nothing without one
    kPolicySharedOrDefault = 3, // through its memory manager, the default one when it has none
    kPolicyOwned = 4,        // as direct, and release deletes the object
};

class Resource {
public:
    Resource() = default;
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual void load() = 0;
    virtual void reload() { load(); }
    virtual bool isValid() { return true; }
    virtual void unload() = 0;
    virtual std::string getDebugName() const;
    virtual void updateFactoryKey() {}
    virtual uint32_t getId() const;
    virtual Resource* getResource() { return this; }

    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    ResourceMgr* getOwner() const { return m_owner; }
    void setOwner(ResourceMgr* owner) { m_owner = owner; }
    ResourceMemMgr* getMemMgr() const { return m_memMgr; }
    void setMemMgr(ResourceMemMgr* mgr) { m_memMgr = mgr; }

    // Shortcuts through the resource's memory manager (all ignore a null resource).
    static void memUse(Resource* r);
    static void memUnuse(Resource* r);
    static void memLoad(Resource* r);
    static void memUnload(Resource* r);
    static void memUseOrDefault(Resource* r);
    static void attachDefaultMemMgrAndLoad(Resource* r);
    static void unuseNullSafe(Resource* r);
    static void unloadNullSafe(Resource* r);

    // Taking and dropping a resource by a container's policy.
    static void useByPolicy(Resource* r, int32_t policy);
    static void unuseByPolicy(Resource* r, int32_t policy);
    static void loadByPolicy(Resource* r, int32_t policy);
    static void unloadByPolicy(Resource* r, int32_t policy);

protected:
    int32_t m_state = 0;
    ResourceMgr* m_owner = nullptr;
    ResourceMemMgr* m_memMgr = nullptr;
};

} // namespace Kesto
