#pragma once
// Keeps the use and load counts of resources built elsewhere, keyed by their address.

#include "engine/resources/Resource.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Kesto {

class ResourceMemMgr {
public:
    virtual ~ResourceMemMgr() = default;
    virtual void use(Resource* r) = 0;
    virtual void touch(Resource*) {}
    virtual void unuse(Resource* r) = 0;
    virtual void unuseLater(Resource* r) = 0;
    virtual void load(Resource* r) = 0;
    virtual void unload(Resource* r) = 0;
    virtual void unloadAll() = 0;
    virtual void reloadAll() = 0;
    virtual void flushDeferredUnuses(int64_t dt = 0) = 0;
};

// Counting memory manager guarded by one mutex; the process-wide default manager is one of these.
class ThreadSafeResourceMemMgr : public ResourceMemMgr {
public:
    // Created on first demand, registered with the application, never destroyed.
    static ThreadSafeResourceMemMgr* getDefault();

    void use(Resource* r) override;
    void unuse(Resource* r) override;
    void unuseLater(Resource* r) override;
    void load(Resource* r) override;
    void unload(Resource* r) override;
    void unloadAll() override;
    void reloadAll() override;
    void flushDeferredUnuses(int64_t dt = 0) override;

    int32_t uses(Resource* r);
    int32_t loads(Resource* r);

private:
    struct Record {
        int32_t uses = 0;
        int32_t loads = 0;
    };
    std::recursive_mutex m_mutex;
    std::map<Resource*, Record> m_records;
    std::vector<Resource*> m_deferred;
};

} // namespace Kesto
