#pragma once
// The interface through which resource memory managers register with the application, which
// flushes their deferred unuses every frame.

namespace Kesto {

class ResourceMemMgr;

class ResourceMemMgrExecuter {
public:
    virtual ~ResourceMemMgrExecuter() = default;
    virtual void addResourceMemMgr(ResourceMemMgr* mgr) = 0;
    virtual void removeResourceMemMgr(ResourceMemMgr* mgr) = 0;

    static ResourceMemMgrExecuter* getInstance() { return s_instance; } // process-wide by nature: the application's frame flush
    static void setInstance(ResourceMemMgrExecuter* executer) { s_instance = executer; }

private:
    static inline ResourceMemMgrExecuter* s_instance = nullptr;
};

} // namespace Kesto
