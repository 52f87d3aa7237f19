#pragma once
// A scratch folder of the fuzz process (below the system's temporary folder) where a target
// writes its input as the file a reader expects.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace FuzzFiles {

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("gulper-fuzz-" + std::to_string(::getpid()));
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        return path.string() + "/";
    }();
    return folder;
}

inline bool write(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, size, 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

} // namespace FuzzFiles
