#pragma once
// The thread-safe manager that shares File resources by path (rooted files), reached through
// TResH<FileResMgr, 2u>::getResourceMgr (flags 2: use inline, load on the loading thread).

#include "engine/files/File.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {

class FileResMgr : public ThreadSafeResourceMgrT<File, const char*> {
public:
    File* create(const char* key) override { return new File(key, true); }
    const char* getTypeName() override { return "File"; }
};

using FileResMgrHandle = TResH<FileResMgr, 2u>;

} // namespace Kesto
