#pragma once
// The platform file manager: a caller's path resolves under the resource root when a file or
// directory exists there, else under the documents folder. A file opened for writing is always
// written in the documents folder (never with no documents folder set). Paths that would leave those folders
// are refused (FileMgr::isSafeRelativePath).

#include "engine/files/FileMgr.h"

#include <memory>
#include <string>

namespace Kesto {

class AsynchronousDownloadProxy;

class IPFileMgr : public FileMgr {
public:
    IPFileMgr();
    ~IPFileMgr() override;

    File* openFile(const char* path) override;
    bool exists(const char* path) override;
    std::string resolvePath(const char* path) override { return resolve(path); }
    uint8_t* readWhole(const char* path, uint32_t* size) override;
    void freeData(uint8_t* data) override { delete[] data; }
    // Unpacks in the background through the download proxy; 1 when started.
    int32_t unzipAsync(const char* from, const char* to) override;
    bool unzipFile(const char*, const char*) override { return true; }
    // Downloads into the documents folder through the manager's download proxy: 0 when started,
    // -1 when not; the completion of the address's file name in percent (-1 when unknown).
    int32_t download(const char* address) override;
    float getDownloadCompletion(const char* address) override;
    AsynchronousDownloadProxy* getDownloadProxy() { return m_downloads.get(); }

    DirectoryIterator* openDirectory(const char* path) override;
    const char* nextEntry(DirectoryIterator* iterator, uint32_t flags) override;
    void closeDirectory(DirectoryIterator* iterator) override;

    // Lookup mode 1: a copy of the whole path; otherwise the part after the last '/'.
    char* getLocalName(const char* path);
    uint32_t nextId() { return m_counter++; }
    void setLookupMode(uint32_t mode) { m_lookupMode = mode; }

    // The platform path of a caller's path (root or documents), or "" when refused.
    static std::string resolve(const char* path, bool directory = false);

private:
    uint32_t m_lookupMode = 1;
    uint32_t m_counter = 0;
    std::unique_ptr<AsynchronousDownloadProxy> m_downloads;
};

} // namespace Kesto
