#pragma once
// Files under the resource root and the documents folder. One instance per process (the platform
// builds an IPFileMgr); the root and the documents folder are process-wide settings.
//
// Every path a caller gives is relative to the root or the documents folder. A path that would
// leave them ("..", an absolute path) or that is too long for the engine's path buffers is
// refused with a log line, never cut or followed.

#include "engine/core/paths/DataFolders.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace Kesto {

class File;

class FileMgr : public DataFolders::Resolver {
public:
    static constexpr size_t kMaxPath = 1024; // bytes, terminator included

    FileMgr();
    virtual ~FileMgr();

    static FileMgr* getSingleton() { return s_singleton; } // process-wide by nature: the file manager

    virtual void init() {}
    virtual void close() {}
    // A File on the resolved path (not opened), or null.
    virtual File* openFile(const char*) { return nullptr; }
    virtual File* createFile(const char*, const char*) { return nullptr; }
    virtual bool exists(const char*) { return false; }
    // The platform path a caller's path is read from (this manager: below the root), or "" when
    // the path is refused.
    std::string resolvePath(const char* path) override;
    // The whole file followed by a 0 byte (operator new[]; give it back with freeData), or null.
    virtual uint8_t* readWhole(const char*, uint32_t* size) {
        if (size) *size = 0;
        return nullptr;
    }
    virtual void freeData(uint8_t* data) { delete[] data; }
    virtual std::string join(const char* a, const char* b);
    // "%s%s" into buffer; 0 and an empty buffer when it does not fit.
    virtual int32_t makePath(const char* directory, const char* name, char* buffer, size_t size);
    virtual std::string getFileName(const std::string& path);
    virtual char* duplicateText(const char* text);
    virtual int32_t unzipAsync(const char*, const char*) { return 0; }
    virtual bool unzipFile(const char*, const char*) { return false; }
    virtual int32_t download(const char*) { return -1; }
    virtual float getDownloadCompletion(const char*) { return 0.0f; }

    struct DirectoryIterator;
    enum : uint32_t { kListFiles = 1,
                      kListDirectories = 2 };
    virtual DirectoryIterator* openDirectory(const char*) { return nullptr; }
    // Next entry of the kinds asked for ("." directories never), or null at the end.
    virtual const char* nextEntry(DirectoryIterator*, uint32_t) { return nullptr; }
    virtual void closeDirectory(DirectoryIterator*) {}

    // The resource root, kept with a trailing '/'.
    static void setRoot(const char* root);
    static const std::string& getRoot();
    static std::string getRootedPath(const char* path);

    // The writable documents folder (saves, caches), kept with a trailing '/'.
    static void setDocumentsPath(const char* path);
    static const std::string& getDocumentsPath();

    // Why a caller's path is refused (kNone: it is not).
    enum class PathRefusal : uint8_t { kNone,
                                       kNull,
                                       kTooLong,
                                       kAbsolute,
                                       kLeavesFolder };
    // Whether a caller's path stays inside the folder it is resolved in: relative, no ".."
    // component, shorter than kMaxPath. Logs why when it does not (what names the path there).
    static PathRefusal checkRelativePath(const char* path, const char* what = "path");
    static bool isSafeRelativePath(const char* path, const char* what = "path") {
        return checkRelativePath(path, what) == PathRefusal::kNone;
    }
    // The part of path below the root when it begins with it, else path itself.
    static std::string stripRoot(const char* path);

    // The shared File of name in directory (through the file resource manager), created when missing.
    File* findOrCreateFile(const char* name, const char* directory);
    // findOrCreateFile, then one load.
    File* loadFile(const char* name, const char* directory);
    // Bytes of a file held in a registered archive (BigFileMgr), or null.
    static uint8_t* loadFromArchive(const char* path, uint32_t* size);

private:
    static FileMgr* s_singleton;
};

} // namespace Kesto
