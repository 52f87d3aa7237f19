/*
 * Puts archived data, whole files on disk, C library streams and memory buffers behind one File
 * interface. File::load fills m_data, trying the archives first; once m_data is set, IPFile reads
 * from it instead of its stream, and unload gives it back to the allocator it came from. IPFile
 * needs a successful open before it streams, while MemFile has its buffer from construction.
 * FileReader keeps its own cursor over a file's loaded data, and Path holds the normalised text
 * that files are looked up by.
 */
#include "engine/files/File.h"

#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <cstring>
#include <filesystem>

namespace Kesto {

// ---- File ----

File::File(const char* path, bool rooted) {
    setPath(path ? path : "");
    m_fullPath = rooted ? FileMgr::getRootedPath(m_path.c_str()) : m_path;
}

// The call is qualified because virtual dispatch no longer reaches a derived class here; a class
// that manages m_data itself has to null it first.
File::~File() {
    if (m_data) File::unload();
}

// Archives are searched by m_path and the file manager by m_fullPath, so an archived copy wins
// over one on disk. A failed load leaves m_data null, and the next call tries again.
void File::load() {
    if (m_data) return;
    uint32_t size = 0;
    if (uint8_t* archived = FileMgr::loadFromArchive(m_path.c_str(), &size)) {
        m_data = archived;
        m_size = size;
        m_position = 0;
        m_dataFromArchive = true;
        return;
    }
    FileMgr* files = FileMgr::getSingleton();
    uint8_t* data = files ? files->readWhole(m_fullPath.c_str(), &size) : nullptr;
    m_position = 0;
    if (!data) {
        m_size = 0;
        setState(kResourceStateFailed);
        return;
    }
    m_data = data;
    m_size = size;
    m_dataFromArchive = false;
}

void File::unload() {
    if (!m_data) return;
    // Archive bytes come from memAlloc, the others from the manager's readWhole. When the manager
    // is already gone, delete[] matches the operator new[] that readWhole promises.
    if (m_dataFromArchive) memFree(m_data, __FILE__, __LINE__);
    else if (FileMgr* files = FileMgr::getSingleton()) files->freeData(m_data);
    else delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

uint32_t File::read(void* destination, uint32_t n) {
    if (!m_data || m_position >= m_size) return 0;
    // The check above keeps the subtraction from wrapping. With size 10 and position 8, a request
    // for 5 copies 2.
    const uint32_t count = n < m_size - m_position ? n : m_size - m_position;
    std::memcpy(destination, m_data + m_position, count);
    m_position += count;
    return count;
}

// FileReader::readString reads this layout back. If writing the text fails, the length has already
// gone out.
bool File::writeString(const std::string& text) {
    if (text.size() > 0xFFFFFFFFull) return false;
    const uint32_t length = static_cast<uint32_t>(text.size());
    return writeFully(&length, 4) && writeFully(text.data(), length);
}

// Writes neither a length nor a terminator. Null counts as empty and succeeds, since writeFully
// accepts 0 bytes without touching the pointer.
bool File::writeCString(const char* text) {
    const uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    return writeFully(text, length);
}

// ---- IPFile ----

IPFile::IPFile(const char* resolvedPath) : File(resolvedPath, false) {}

IPFile::IPFile(const char* resolvedPath, const std::string& writePath)
    : File(resolvedPath, false), m_hasWritePath(true), m_writePath(writePath) {}

IPFile::~IPFile() { IPFile::close(); }

bool IPFile::open(int32_t mode) {
    // Reopening has to release the earlier handle before m_handle is overwritten.
    close();
    m_mode = mode;
    if (mode == kModeWrite && m_hasWritePath) {
        if (m_writePath.empty()) {
            printText("IPFile: \"%s\" cannot be written: there is no documents folder\n", m_path.c_str());
            return false;
        }
        // From now on the file is the one in the documents folder, for reading back too.
        m_fullPath = m_writePath;
        const std::filesystem::path folder = std::filesystem::path(m_fullPath).parent_path();
        // A folder that cannot be made shows up as a failed fopen below.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    if (mode != kModeWrite) {
        // Only regular files are streamed: opening a FIFO would wait for a writer.
        std::error_code error;
        // The error_code overload reports instead of throwing. A missing path passes this test and
        // is left for fopen to refuse.
        const auto status = std::filesystem::status(m_fullPath, error);
        if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            printText("IPFile: \"%s\" is not a regular file; not opened\n", m_fullPath.c_str());
            return false;
        }
    }
    m_handle = std::fopen(m_fullPath.c_str(), mode == kModeWrite ? "wb" : "rb");
    if (!m_handle) return false;
    m_writeFailed = false;
    m_position = 0;
    if (mode == kModeWrite) {
        m_size = 0;
    } else {
        std::fseek(m_handle, 0, SEEK_END);
        const long length = std::ftell(m_handle);
        std::fseek(m_handle, 0, SEEK_SET);
        m_size = length > 0 ? static_cast<uint32_t>(length) : 0;
    }
    return true;
}

void IPFile::close() {
    if (m_handle) {
        std::fclose(m_handle);
        m_handle = nullptr;
    }
}

// m_writeFailed stays set until the next successful open, so an earlier failed write is still
// reported when this flush itself succeeds.
bool IPFile::flush() { return m_handle && std::fflush(m_handle) == 0 && !m_writeFailed; }

// Measures an unopened file through a temporary handle. A nonzero result is kept, while zero is
// measured again on the next call.
uint32_t IPFile::getSize() {
    if (m_data || m_handle || m_size) return m_size;
    if (std::FILE* f = std::fopen(m_fullPath.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        const long length = std::ftell(f);
        std::fclose(f);
        m_size = length > 0 ? static_cast<uint32_t>(length) : 0;
    }
    return m_size;
}

uint32_t IPFile::read(void* destination, uint32_t n) {
    if (m_data) return File::read(destination, n);
    if (!m_handle) return 0;
    const size_t count = std::fread(destination, 1, n, m_handle);
    m_position += static_cast<uint32_t>(count);
    return static_cast<uint32_t>(count);
}

uint32_t IPFile::write(const void* source, uint32_t n) {
    if (!m_handle || n == 0) return 0;
    // Written as one item of n bytes, so the answer is 1 or 0 and not a byte count; writeFully is
    // overridden to compare with 1.
    if (std::fwrite(source, n, 1, m_handle) != 1) {
        m_writeFailed = true;
        return 0;
    }
    m_position += n;
    // Overwriting after a seek back leaves the size alone; it grows only when the position passes
    // it.
    if (m_position > m_size) m_size = m_position;
    return 1;
}

void IPFile::seek(uint32_t position) {
    // Without a stream in use only the cursor moves, and it may lie past the end, where File::read
    // answers 0.
    if (m_data || !m_handle) {
        m_position = position;
        return;
    }
    std::fseek(m_handle, static_cast<long>(position), SEEK_SET);
    // The position is taken from the stream itself, so a refused seek does not leave m_position
    // out of step with it.
    const long at = std::ftell(m_handle);
    m_position = at > 0 ? static_cast<uint32_t>(at) : 0;
}

// ---- MemFile ----

MemFile::MemFile(void* data, uint32_t size) : File("", false), m_owned(false), m_capacity(size) {
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
}

MemFile::MemFile(uint32_t capacity) : File("", false), m_owned(true), m_capacity(capacity) {
    // Zero bytes are never asked for, but m_capacity stays 0, so the first write still goes
    // through the growth path.
    m_data = static_cast<uint8_t*>(memAlloc(capacity ? capacity : 1, __FILE__, __LINE__));
    m_size = 0;
}

MemFile::~MemFile() {
    if (m_owned) memFree(m_data, __FILE__, __LINE__);
    m_data = nullptr; // the File destructor must not give it to the file manager
}

bool MemFile::open(int32_t mode) {
    m_mode = mode;
    // Both modes only rewind; unlike IPFile, opening for writing keeps the content and size.
    seek(0);
    m_open = true;
    return true;
}

uint32_t MemFile::read(void* destination, uint32_t n) {
    if (!m_data || m_position >= m_size) return 0;
    const uint32_t count = n < m_size - m_position ? n : m_size - m_position;
    std::memcpy(destination, m_data + m_position, count);
    seek(m_position + count);
    return count;
}

uint32_t MemFile::write(const void* source, uint32_t n) {
    if (n == 0) return 0;
    // Computed in 64 bits because position plus n can wrap in 32.
    const uint64_t end = static_cast<uint64_t>(m_position) + n;
    if (end > m_capacity) {
        if (m_owned) {
            // Doubles, or goes straight to the needed end when that is larger: capacity 16,
            // position 10 and 30 bytes give 40, not 32.
            uint64_t capacity = 2ull * m_capacity;
            if (capacity < end) capacity = end;
            if (capacity > 0xFFFFFFFFull) {
                printText("MemFile: a write of %u bytes at %u exceeds 4 GiB; refused\n", n, m_position);
                return 0;
            }
            auto* grown = static_cast<uint8_t*>(memRealloc(m_data, static_cast<size_t>(capacity), __FILE__, __LINE__));
            if (!grown) {
                printText("MemFile: out of memory growing to %llu bytes\n", static_cast<unsigned long long>(capacity));
                return 0;
            }
            // Pointer and capacity change only after the growth has succeeded, so the returns
            // above leave the file's state as it was.
            m_data = grown;
            m_capacity = static_cast<uint32_t>(capacity);
        } else {
            // Memory the file does not own is never reallocated: write what fits.
            if (m_position >= m_capacity) return 0;
            // With capacity 16 and position 12, a write of 10 stores 4 and answers 4, which
            // writeFully reports as false.
            n = m_capacity - m_position;
        }
    }
    // A seek past the end leaves a gap that must not expose old memory. With size 4 and position
    // 8, bytes 4 to 7 become 0. This has to run before m_size moves.
    if (m_position > m_size) std::memset(m_data + m_size, 0, m_position - m_size);
    std::memcpy(m_data + m_position, source, n);
    if (m_position + n > m_size) m_size = m_position + n;
    seek(m_position + n);
    return n;
}

// ---- FileReader ----

FileReader::FileReader(File* file) : m_file(file) {
    if (file) m_size = file->getSize();
}

// Fetches the data pointer on each call, so the file must be loaded by then and outlive the
// reader. The file's own position is not touched.
uint32_t FileReader::read(void* destination, uint32_t n) {
    uint32_t dataSize = 0;
    const uint8_t* data = m_file ? m_file->getData(&dataSize) : nullptr;
    if (!data || m_position >= m_size) return 0;
    const uint64_t count = n < m_size - m_position ? n : m_size - m_position;
    std::memcpy(destination, data + m_position, static_cast<size_t>(count));
    m_position += count;
    return static_cast<uint32_t>(count);
}

bool FileReader::readString(std::string& out) {
    out.clear();
    uint32_t length = 0;
    if (read(&length, 4) != 4) return false;
    if (length > remaining()) {
        printText("FileReader: a string of %u bytes with %llu bytes left; refused\n", length,
                  static_cast<unsigned long long>(remaining()));
        // Moving to the end makes later reads answer 0 instead of taking the text's bytes for new
        // fields.
        m_position = m_size;
        return false;
    }
    out.resize(length);
    if (length) read(out.data(), length);
    return true;
}

// Stops at the end, which keeps m_position from passing m_size.
void FileReader::skip(uint64_t n) { m_position += n < remaining() ? n : remaining(); }

// ---- paths ----

void normalizeSlashes(std::string& path) {
    for (char& c : path)
        if (c == '\\') c = '/';
}

std::string concatStrings(const std::string& a, const std::string& b) { return a + b; }

// Differs from Path::getExtension: "a.b/c.tar.gz" gives ".tar.gz" here, dot included, and "gz"
// there.
const char* getFileExtension(const char* path) {
    if (!path) return "";
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') last = p + 1;
    const char* dot = std::strchr(last, '.');
    return dot ? dot : last + std::strlen(last);
}

void Path::setPath(const char* path) {
    m_path = path ? path : "";
    normalizeSlashes(m_path);
    const size_t slash = m_path.rfind('/');
    // "a\\b.txt" is stored as "a/b.txt" with offset 2; without a slash the whole text is the name.
    m_nameOffset = slash == std::string::npos ? 0 : static_cast<uint32_t>(slash + 1);
}

void Path::setExtension(const char* extension) {
    if (m_nameOffset >= m_path.size()) return;
    const size_t dot = m_path.rfind('.');
    // A dot before the name belongs to a folder: "dir.v2/name" with "txt" becomes
    // "dir.v2/name.txt". A null or empty extension only strips the old one.
    if (dot != std::string::npos && dot >= m_nameOffset) m_path.resize(dot);
    if (extension && *extension) {
        m_path += '.';
        m_path += extension;
    }
}

std::string Path::getExtension() const {
    if (m_nameOffset >= m_path.size()) return std::string();
    const size_t dot = m_path.rfind('.');
    if (dot == std::string::npos || dot < m_nameOffset) return std::string();
    return m_path.substr(dot + 1);
}

KESTO_DEFINE_CLASS_DESC(Path, "Kesto::Path", nullptr)

namespace {
[[maybe_unused]] const bool s_pathRegistered = [] {
    ClassesSet::staticDefault().registerClass(&Path::classDesc());
    return true;
}();
} // namespace

void Path::reflect(ReflectiveFunctor& f) {
    // Reflection works on a copy so that a value read in passes through setPath, which keeps the
    // separators and m_nameOffset consistent.
    std::string text = m_path;
    reflectField(f, text, "path");
    if (f.isReading()) setPath(text.c_str());
}

} // namespace Kesto
