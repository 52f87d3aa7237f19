#pragma once
// Files: File loads a whole file into memory as a shared resource; IPFile streams through the C
// library; MemFile is a growable buffer in memory; FileReader is a read cursor over a loaded file.

#include "engine/reflection/Reflective.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Kesto {

class File : public PathBasedResource {
public:
    enum : int32_t { kModeRead = 0,
                     kModeWrite = 1 };

    // rooted: the full path is the root joined to path; otherwise path itself.
    File(const char* path, bool rooted);
    ~File() override;

    void load() override;
    void unload() override;

    virtual bool isLoaded() const { return m_data != nullptr; }
    virtual uint32_t getSize() { return m_size; }
    virtual bool isOpen() { return false; }
    virtual bool open(int32_t) { return false; }
    virtual void close() {}
    // Copies min(n, size - position) bytes from the loaded data; 0 at or past the end.
    virtual uint32_t read(void* destination, uint32_t n);
    virtual uint32_t write(const void*, uint32_t) { return 0; }
    virtual uint32_t tell() { return m_position; }
    virtual void seek(uint32_t position) { m_position = position; }

    // Whether all n bytes were written (write answers a count, or 1 for a whole item).
    virtual bool writeFully(const void* source, uint32_t n) { return n == 0 || write(source, n) == n; }
    // A 32-bit length, then the bytes; false unless every byte was written.
    bool writeString(const std::string& text);
    bool writeCString(const char* text);
    const uint8_t* getData(uint32_t* size = nullptr) const {
        if (size) *size = m_size;
        return m_data;
    }
    const std::string& getFullPath() const { return m_fullPath; }
    int32_t getMode() const { return m_mode; }

protected:
    std::string m_fullPath;
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    int32_t m_mode = kModeRead;
    bool m_dataFromArchive = false;
};

// A file streamed through the C library on an already resolved path. Given a write path, opening
// for writing goes there instead (the file manager's documents folder; an empty write path
// refuses writing), so that a file found in the resource root is never overwritten.
class IPFile : public File {
public:
    explicit IPFile(const char* resolvedPath);
    IPFile(const char* resolvedPath, const std::string& writePath);
    ~IPFile() override;
    uint32_t getSize() override;
    bool isOpen() override { return m_handle != nullptr; }
    bool open(int32_t mode) override;
    void close() override;
    uint32_t read(void* destination, uint32_t n) override;
    uint32_t write(const void* source, uint32_t n) override;
    bool writeFully(const void* source, uint32_t n) override { return n == 0 || write(source, n) == 1; }
    void seek(uint32_t position) override;
    // Flushes and reports whether everything written reached the file.
    bool flush();

private:
    std::FILE* m_handle = nullptr;
    bool m_writeFailed = false;
    bool m_hasWritePath = false;
    std::string m_writePath;
};

// A buffer in memory. Over caller data it is never reallocated: writes stop at its capacity.
class MemFile : public File {
public:
    MemFile(void* data, uint32_t size);  // caller's data, not owned
    explicit MemFile(uint32_t capacity); // owned, empty
    ~MemFile() override;
    void load() override {}
    void unload() override {}
    bool isOpen() override { return m_open; }
    bool open(int32_t mode) override;
    void close() override { m_open = false; }
    uint32_t read(void* destination, uint32_t n) override;
    // Writes n bytes at the position (fewer when a buffer it does not own is full); the count.
    uint32_t write(const void* source, uint32_t n) override;
    uint32_t getCapacity() const { return m_capacity; }
    bool ownsData() const { return m_owned; }

private:
    bool m_owned;
    bool m_open = false;
    uint32_t m_capacity;
};

class FileReader {
public:
    explicit FileReader(File* file);
    uint32_t read(void* destination, uint32_t n);
    // A 32-bit length then the bytes. A length larger than the bytes left is refused (nothing
    // allocated, the string emptied, the reader at the end) and answers false.
    bool readString(std::string& out);
    void skip(uint64_t n);
    uint64_t tell() const { return m_position; }
    uint64_t size() const { return m_size; }
    uint64_t remaining() const { return m_position < m_size ? m_size - m_position : 0; }

private:
    File* m_file;
    uint64_t m_position = 0;
    uint64_t m_size = 0;
};

// Path helpers.
void normalizeSlashes(std::string& path);
std::string concatStrings(const std::string& a, const std::string& b);
// The first '.' of the last path component, or the terminator when it has none.
const char* getFileExtension(const char* path);

// A path value: the text with '/' separators and where the file name starts. Reflected as its
// text under "path"; reading it sets the name offset again.
class Path : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    Path() = default;
    void reflect(ReflectiveFunctor& f);
    explicit Path(const char* path) { setPath(path); }
    void setPath(const char* path);
    void setExtension(const char* extension);
    std::string getExtension() const;
    std::string getFileName() const { return m_path.substr(m_nameOffset); }
    const std::string& getPath() const { return m_path; }
    uint32_t getNameOffset() const { return m_nameOffset; }
    void assign(const Path& other) {
        m_path = other.m_path;
        m_nameOffset = other.m_nameOffset;
    }

private:
    std::string m_path;
    uint32_t m_nameOffset = 0;
};

} // namespace Kesto
