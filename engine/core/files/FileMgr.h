#pragma once
// Files under the resource root and the documents folder. One instance per process.

#include <string>

namespace Kesto {

class FileMgr {
public:
    FileMgr();
    virtual ~FileMgr();

    static FileMgr* getSingleton() { return s_singleton; }

    virtual void init() {}
    virtual void close() {}

    // The resource root, kept with a trailing '/'.
    static void setRoot(const char* root);
    static const std::string& getRoot();
    static std::string getRootedPath(const char* path);

    // The writable documents folder (saves, caches), kept with a trailing '/'.
    static void setDocumentsPath(const char* path);
    static const std::string& getDocumentsPath();

private:
    static FileMgr* s_singleton;
};

} // namespace Kesto
