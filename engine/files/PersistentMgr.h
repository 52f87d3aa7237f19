#pragma once
// Named blobs of save data. On this platform each blob is one file in the documents folder; a
// save writes a temporary file and renames it over the old one, so a crash during a save leaves
// the old blob whole. Container calls exist for platforms with save containers and are ignored.

#include <cstdint>
#include <string>

namespace Kesto {

class PersistentMgr {
public:
    // kNotFound: there is no such blob; kFailed: there is one, but it cannot be read (or, saving,
    // written).
    enum Result : int32_t { kOk = 0,
                            kNotFound = 1,
                            kFailed = 5 };
    struct Container {
        uint8_t bytes[64] = {};
    };

    PersistentMgr();
    virtual ~PersistentMgr();
    static PersistentMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device's persistent store

    virtual void init() {}
    virtual Container openContainer(const char*, int32_t, uint32_t) { return Container{}; }
    virtual void closeContainer(Container*) {}
    // The blob (operator new[], exactly its length, no terminator; free with delete[]).
    virtual int32_t load(const char*, uint8_t** data, uint32_t* size, int32_t flag = 1, Container* container = nullptr);
    virtual int32_t save(const char*, const void* data, uint32_t size, int32_t flag = 1, Container* container = nullptr);

private:
    static PersistentMgr* s_singleton;
};

// The documents-folder implementation.
class IPPersistentMgr : public PersistentMgr {
public:
    int32_t load(const char* name, uint8_t** data, uint32_t* size, int32_t flag = 1,
                 Container* container = nullptr) override;
    int32_t save(const char* name, const void* data, uint32_t size, int32_t flag = 1,
                 Container* container = nullptr) override;

protected:
    // The last step of a save: the complete temporary file takes the blob's place in one step.
    virtual bool replaceFile(const std::string& temporary, const std::string& path);
};

} // namespace Kesto
