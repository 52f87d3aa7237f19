// Builds the renderer's model content into the resource tree: every material source (a Lua file
// whose table "material" holds the material description by key name) is checked as the engine
// checks it, written in the key-less binary form as "assets3d/<name>.bin" and read back before
// the build goes on. The tool writes the current description and layout versions itself.
//
//   model_build <resource root> <model source folder> <stamp file>
#include "engine/reflection/ReadBin.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteBin.h"
#include "engine/renderer/Material.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

bool readBytes(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

// Writes only when the content differs, so that an unchanged file keeps its time stamp.
bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::string old;
    if (readBytes(path, old) && old.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), old.begin(),
                                                                         [](uint8_t a, char b) { return a == uint8_t(b); }))
        return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return static_cast<bool>(out);
}

bool buildMaterial(const fs::path& source, const fs::path& root, std::string& error) {
    std::string text;
    if (!readBytes(source, text)) return (error = "cannot read the file"), false;
    ReadLua reader;
    if (!reader.loadBuffer(text.c_str(), text.size(), source.filename().string().c_str()))
        return (error = reader.errorLine()), false;
    MaterialReflect material;
    reflectTop(reader, material, "material");
    if (!reader.errorText.empty()) return (error = reader.errorLine()), false;
    material.version = MaterialReflect::kVersion;
    material.binaryVersion = MaterialReflect::getExpectedBinaryVersion();
    if (std::string reason = Material::checkDescription(material); !reason.empty()) return (error = reason), false;

    WriteBin writer;
    reflectTop(writer, material, nullptr);
    const std::vector<uint8_t>& bytes = writer.getBytes();
    MaterialReflect back;
    ReadBin check;
    std::string readError;
    if (!readMaterialReflect(check, bytes.data(), bytes.size(), back, &readError))
        return (error = "the written form does not read back: " + readError), false;
    if (std::string reason = Material::checkDescription(back); !reason.empty())
        return (error = "the written form reads back wrong: " + reason), false;
    const fs::path out = root / "assets3d" / (source.stem().string() + ".bin");
    if (!writeBytes(out, bytes)) return (error = "cannot write " + out.string()), false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: model_build <resource root> <model source folder> <stamp file>\n");
        return 2;
    }
    const fs::path root = argv[1], sources = argv[2];
    std::vector<fs::path> materials;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sources / "materials", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".lua") materials.push_back(entry.path());
    std::sort(materials.begin(), materials.end());
    int failures = 0;
    for (const fs::path& source : materials) {
        std::string error;
        if (!buildMaterial(source, root, error)) {
            std::fprintf(stderr, "model_build: %s: %s\n", source.string().c_str(), error.c_str());
            ++failures;
        }
    }
    if (failures) return 1;
    std::ofstream stamp(argv[3], std::ios::trunc);
    stamp << materials.size() << " materials\n";
    return stamp ? 0 : 1;
}
