// Builds the renderer's model content into the resource tree: every material source (a Lua file
// whose table "material" holds the material description by key name) is checked as the engine
// checks it, written in the key-less binary form as "assets3d/<name>.bin" and read back before
// the build goes on. The tool writes the current description and layout versions itself. Then
// the unit cube: a mesh of positions and normals ("assets3d/Cube.mesh", written through the
// engine's own mesh serialisation and checked as the engine checks it) and its one-LOD draw
// resource on the lit material ("assets3d/Cube.drc"), and its one-bone skeleton ("assets3d/Cube.skel",
// written through the engine's skeleton stream and block layout).
//
//   model_build <resource root> <model source folder> <stamp file>
#include "engine/brim/Skeleton.h"
#include "engine/core/hash/HashedName.h"
#include "engine/files/File.h"
#include "engine/graphics/RenderStates.h"
#include "engine/reflection/ReadBin.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteBin.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"
#include "tools/models/UnitCube.h"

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

// Writes through the engine's stream into bytes, then reads them back as the engine reads a file:
// 0 done, 1 the write failed, 2 the read failed.
template <class Write, class Read>
int writeAndReadBack(std::vector<uint8_t>& bytes, uint32_t reserve, Write write, Read read) {
    MemFile file(reserve);
    file.open(File::kModeWrite);
    SerializeStream writer;
    writer.initWrite(&file);
    if (!write(writer)) return 1;
    writer.close();
    uint32_t size = 0;
    const uint8_t* data = file.getData(&size);
    bytes.assign(data, data + size);
    MemFile readBack(bytes.data(), uint32_t(bytes.size()));
    SerializeStream reader;
    reader.initRead(&readBack, 0);
    return read(reader) ? 0 : 2;
}

// A cube of side 1 centred on the origin: four vertices (position, normal) and two triangles per
// face, counter-clockwise seen from outside.
bool buildCube(const fs::path& root, std::string& error) {
    MeshData cube;
    for (int i = 0; i < 3; ++i) {
        cube.box[i] = -0.5f;
        cube.box[3 + i] = 0.5f;
        cube.sphere[i] = 0.0f;
    }
    cube.sphere[3] = 0.8660254f;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    ModelTools::buildUnitCube(vertices, indices);
    SubMeshData sub;
    sub.streams.resize(1);
    const NamedDataBlock::Element elements[2] = {{0, kSemPosition, kElemF32, 3}, {12, kSemNormal, kElemF32, 3}};
    if (!sub.streams[0].setElements(elements, 2)) return (error = "the cube's vertex elements are refused"), false;
    sub.streams[0].setVertices(uint32_t(vertices.size() / 6), vertices.data());
    if (!sub.indices.setIndices(3, uint32_t(indices.size()), indices.data()))
        return (error = "the cube's indices are refused"), false;
    sub.materialIndex = 0;
    cube.submeshes.push_back(std::move(sub));

    std::vector<uint8_t> bytes;
    MeshData back;
    const int failed = writeAndReadBack(bytes, 4096, [&](SerializeStream& s) { return cube.serialize(s); },
                                        [&](SerializeStream& s) { return back.serialize(s); });
    if (failed == 1) return (error = "the cube could not be written"), false;
    if (failed == 2) return (error = "the written cube does not read back"), false;
    if (std::string reason = Mesh::checkData(back); !reason.empty()) return (error = "the cube: " + reason), false;
    if (!writeBytes(root / "assets3d" / "Cube.mesh", bytes)) return (error = "cannot write the cube"), false;

    const std::string drc = "{\n  \"LODScale\": 1.0,\n  \"LODs\": [\n    { \"Meshes\": [ { \"mesh\": \"assets3d/Cube.mesh\", "
                            "\"material\": [ \"assets3d/Lit\" ] } ] }\n  ]\n}\n";
    if (!writeBytes(root / "assets3d" / "Cube.drc", std::vector<uint8_t>(drc.begin(), drc.end())))
        return (error = "cannot write the cube's draw resource"), false;
    return true;
}

// The cube's skeleton: one bone "root" on the model's origin, its bind pose as the skeleton pose,
// written through the engine's own skeleton stream and read back as the engine reads it.
bool buildCubeSkeleton(const fs::path& root, std::string& error) {
    SkeletonBlockDesc desc;
    desc.boneNames = {djb2Hash("root")};
    desc.restPose.resize(1);
    desc.joints = {{0, SkeletonLayout::kParentIsRoot}};
    const std::vector<uint8_t> block = buildSkeletonBlock(desc);
    Skeleton skeleton("assets3d/Cube.skel");
    if (!skeleton.setBlock(block.data(), uint32_t(block.size())))
        return (error = "the cube's skeleton: " + checkSkeletonBlock(block.data(), uint32_t(block.size()))), false;
    Brim::SkeletonPose pose;
    skeleton.computeBindPose(pose);
    skeleton.setPose(pose);

    std::vector<uint8_t> bytes;
    Skeleton back("assets3d/Cube.skel");
    const int failed = writeAndReadBack(bytes, 1024, [&](SerializeStream& s) { return skeleton.serialize(s); },
                                        [&](SerializeStream& s) { return back.serialize(s); });
    if (failed == 1) return (error = "the cube's skeleton could not be written"), false;
    if (failed == 2 || back.getBoneCount() != 1 || back.getPose().getBoneCount() != 1)
        return (error = "the written skeleton does not read back"), false;
    if (!writeBytes(root / "assets3d" / "Cube.skel", bytes)) return (error = "cannot write the cube's skeleton"), false;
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
    std::string error;
    if (!buildCube(root, error)) {
        std::fprintf(stderr, "model_build: %s\n", error.c_str());
        ++failures;
    }
    if (!buildCubeSkeleton(root, error)) {
        std::fprintf(stderr, "model_build: %s\n", error.c_str());
        ++failures;
    }
    if (failures) return 1;
    std::ofstream stamp(argv[3], std::ios::trunc);
    stamp << materials.size() << " materials, 1 mesh, 1 skeleton\n";
    return stamp ? 0 : 1;
}
