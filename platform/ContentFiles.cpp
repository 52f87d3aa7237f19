/*
 * Writes whole files by temporary name and rename, creates folders and measures files, reporting
 * failure by return value. The file at the target path is touched only by the final rename, so
 * earlier failures leave an existing one as it was.
 */
#include "platform/ContentFiles.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace Kesto::ContentFiles {

bool writeAtomically(const std::string& path, const char* data, size_t size) {
    static std::atomic<unsigned> s_counter{0};
    // Process id and counter keep simultaneous writers apart: "a.bin" may become
    // "a.bin.part-42-3".
    const std::string temporary =
        path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter.fetch_add(1));
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // The call stands before "&& ok" so that it runs even after a failure; fclose below must do so
    // to release the file.
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool makeDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // create_directories returns false for a folder that already exists, so the folder itself is
    // tested.
    return std::filesystem::is_directory(path, error);
}

long long fileSize(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return -1;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<long long>(size);
}

} // namespace Kesto::ContentFiles
