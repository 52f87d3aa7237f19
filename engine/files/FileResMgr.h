#pragma once
// The thread-safe manager that shares File resources by path (rooted files), reached through
// TResH<FileResMgr, 2u>::getResourceMgr (flags 2: use inline, load on the loading thread).

#include "engine/core/debug/DebugStats.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {

class FileResMgr : public ThreadSafeResourceMgrT<File, const char*> {
public:
    File* create(const char* key) override { return new File(key, true); }
    const char* getTypeName() override { return "File"; }

    // A load asked for a watched file (by its key, a path below the root, or by the file itself)
    // stops in the debugger (debugBreakOnWatchedFile).
    void onKeyRequest(uint32_t kind, const void* key) override {
        if ((kind & kKindLoad) && key)
            debugBreakOnWatchedFile(FileMgr::getRootedPath(static_cast<const char*>(key)).c_str());
    }
    void onResourceRequest(uint32_t kind, Resource* resource) override {
        if ((kind & kKindLoad) && resource) debugBreakOnWatchedFile(static_cast<File*>(resource)->getFullPath().c_str());
    }
};

using FileResMgrHandle = TResH<FileResMgr, 2u>;

} // namespace Kesto
