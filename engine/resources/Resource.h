#pragma once
// Base of everything the engine loads and of every game element. Uses (the object's life) and
// loads (its data) are counted outside the object, by the manager that keeps it: a thread-safe
// resource manager (its owner, ThreadSafeResourceMgr.h) or a resource memory manager
// (ResourceMemMgr.h).

#include <cstdint>
#include <string>

namespace Kesto {

class ResourceMgr;
class ResourceMemMgr;

// How a container holds its resources.
enum ResourcePolicy : int32_t {
    kPolicyDirect = 1,          // load/unload call the resource itself; nothing is counted
    kPolicyShared = 2,          // through the resource's own memory manager, nothing without one
    kPolicySharedOrDefault = 3, // through its memory manager, the default one when it has none
    kPolicyOwned = 4,           // as direct, and release deletes the object
};

// Load states used by derived classes.
enum ResourceState : int32_t {
    kResourceStateNone = 0,
    kResourceStateFailed = 2,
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
    // "Resource %p" unless a derived class names itself.
    virtual std::string getDebugName() const;
    // When the memory manager is a resource factory, moves the record to the current name's hash.
    virtual void updateFactoryKey();
    // djb2 of the debug name (registered with the name database).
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

    // Through the owner (a thread-safe resource manager), dispatched by its flags
    // (LoadingThread.cpp): one more load, one use less, one load less. The IfManaged forms do
    // nothing for a resource without owner; the others log and do nothing then.
    static void requestLoad(Resource* r);
    static void loadIfManaged(Resource* r);
    static void unuse(Resource* r);
    static void unuseIfManaged(Resource* r);
    static void release(Resource* r);
    static void releaseIfManaged(Resource* r);

protected:
    int32_t m_state = 0;
    ResourceMgr* m_owner = nullptr;
    ResourceMemMgr* m_memMgr = nullptr;
};

// A resource named by a path; its id is the path hash (A-Z lowered, '\\' read as '/').
class PathBasedResource : public Resource {
public:
    void setPath(const char* path);
    const std::string& getPath() const { return m_path; }
    std::string getDebugName() const override { return m_path; }
    uint32_t getId() const override { return m_id; }

    // The id a path gets, without registering the folded text.
    static uint32_t hashPath(const char* path);

protected:
    std::string m_path;
    uint32_t m_id = 0;
};

} // namespace Kesto
