// Builds the renderer's model content into the resource tree: every material source (a Lua file
// whose table "material" holds the material description by key name) is checked as the engine
// checks it, written in the key-less binary form as "assets3d/<name>.bin" and read back before
// the build goes on. The tool writes the current description and layout versions itself. Then
// the unit cube: a mesh of positions and normals ("assets3d/Cube.mesh", written through the
// engine's own mesh serialisation and checked as the engine checks it) and its one-LOD draw
// resource on the lit material ("assets3d/Cube.drc"), and its one-bone skeleton ("assets3d/Cube.skel",
// written through the engine's skeleton stream and block layout).
//
// Then two skinned models, each with its skeleton, clips, clip database and assembly on the
// skinned lit material ("assets3d/LitSkinned"):
// - the bar ("assets3d/Bar.lua"): a 2 x 0.2 x 0.2 bar along x from the origin whose half beyond
//   x = 1 follows the bone "tip"; its clip "Bend" turns the tip from 0 to 90 degrees about the
//   render space's z axis over one second;
// - the prop ("assets3d/Prop.lua"): three draw resources (cubes of side 0.5, 1 and 1.5) shown by
//   the state bone "state", whose clips "Small", "Medium" and "Large" hold it at 1, 2 and 3.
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
#include "tools/models/ClipWriter.h"
#include "tools/models/UnitCube.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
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


bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    if (writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()))) return true;
    return (error = "cannot write " + path.string()), false;
}

// A skeleton of bones that are children of the root or of an earlier bone, at rest at the given
// translations; written and read back as the engine reads it (clip databases name skeletons and
// animations in lower case). Its bind pose (render space) is
// returned in bind.
bool buildSkeleton(const fs::path& root, const char* path, const std::vector<const char*>& names,
                   const std::vector<int>& parents, const std::vector<Vector3>& rest, Brim::SkeletonPose& bind,
                   std::string& error) {
    SkeletonBlockDesc desc;
    for (size_t i = 0; i < names.size(); ++i) {
        desc.boneNames.push_back(djb2Hash(names[i]));
        Brim::AnimTransform t;
        t.translation[0] = rest[i].x;
        t.translation[1] = rest[i].y;
        t.translation[2] = rest[i].z;
        desc.restPose.push_back(t);
        desc.joints.push_back({uint16_t(i), parents[i] < 0 ? SkeletonLayout::kParentIsRoot : uint16_t(parents[i])});
    }
    const std::vector<uint8_t> block = buildSkeletonBlock(desc);
    Skeleton skeleton(path);
    if (!skeleton.setBlock(block.data(), uint32_t(block.size())))
        return (error = std::string(path) + ": " + checkSkeletonBlock(block.data(), uint32_t(block.size()))), false;
    skeleton.computeBindPose(bind);
    std::vector<uint8_t> bytes;
    Skeleton back(path);
    const int failed = writeAndReadBack(bytes, 2048, [&](SerializeStream& st) { return skeleton.serialize(st); },
                                        [&](SerializeStream& st) { return back.serialize(st); });
    if (failed || back.getBoneCount() != names.size()) return (error = std::string(path) + " does not read back"), false;
    if (!writeBytes(root / path, bytes)) return (error = std::string("cannot write ") + path), false;
    return true;
}

// A skinned mesh of positions, normals, bone indices and weights (one bone per vertex, weight 1)
// with the inverse of the bind pose.
bool buildSkinnedMesh(const fs::path& root, const char* path, const std::vector<float>& positionsNormals,
                      const std::vector<uint16_t>& indices, const std::vector<float>& bones,
                      const Brim::SkeletonPose& bind, const float box[6], std::string& error) {
    MeshData mesh;
    for (int i = 0; i < 6; ++i) mesh.box[i] = box[i];
    float radius = 0.0f;
    for (int i = 0; i < 3; ++i) {
        mesh.sphere[i] = 0.5f * (box[i] + box[3 + i]);
        radius += (box[3 + i] - box[i]) * (box[3 + i] - box[i]);
    }
    mesh.sphere[3] = 0.5f * std::sqrt(radius);
    std::vector<float> vertices;
    const size_t count = positionsNormals.size() / 6;
    for (size_t v = 0; v < count; ++v) {
        vertices.insert(vertices.end(), positionsNormals.begin() + long(6 * v), positionsNormals.begin() + long(6 * v + 6));
        vertices.insert(vertices.end(), {bones[v], 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f});
    }
    SubMeshData sub;
    sub.streams.resize(1);
    const NamedDataBlock::Element elements[4] = {{0, kSemPosition, kElemF32, 3},
                                                 {12, kSemNormal, kElemF32, 3},
                                                 {24, kSemBoneIndices0, kElemF32, 4},
                                                 {40, kSemBoneWeights0, kElemF32, 4}};
    if (!sub.streams[0].setElements(elements, 4)) return (error = std::string(path) + ": elements refused"), false;
    sub.streams[0].setVertices(uint32_t(count), vertices.data());
    if (!sub.indices.setIndices(3, uint32_t(indices.size()), indices.data()))
        return (error = std::string(path) + ": indices refused"), false;
    sub.materialIndex = 0;
    mesh.submeshes.push_back(std::move(sub));
    // The bind pose is rigid (rotation R, translation t, column by column): its inverse is R
    // transposed with the translation -R^T t.
    mesh.pose.setBoneCount(bind.getBoneCount());
    for (uint32_t b = 0; b < bind.getBoneCount(); ++b) {
        const float* m = bind.getMatrices() + 16 * b;
        float* inverse = mesh.pose.getMatrix(b);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) inverse[4 * c + r] = m[4 * r + c];
        for (int r = 0; r < 3; ++r) {
            inverse[4 * r + 3] = 0.0f;
            inverse[12 + r] = -(m[4 * r] * m[12] + m[4 * r + 1] * m[13] + m[4 * r + 2] * m[14]);
        }
        inverse[15] = 1.0f;
    }
    std::vector<uint8_t> bytes;
    MeshData back;
    const int failed = writeAndReadBack(bytes, 8192, [&](SerializeStream& st) { return mesh.serialize(st); },
                                        [&](SerializeStream& st) { return back.serialize(st); });
    if (failed) return (error = std::string(path) + " does not read back"), false;
    if (std::string reason = Mesh::checkData(back); !reason.empty()) return (error = std::string(path) + ": " + reason), false;
    if (!writeBytes(root / path, bytes)) return (error = std::string("cannot write ") + path), false;
    return true;
}

// An axis-aligned box from lo to hi: four vertices (position, normal) and two triangles per face.
void appendBox(std::vector<float>& vertices, std::vector<uint16_t>& indices, const float lo[3], const float hi[3]) {
    std::vector<float> unit;
    std::vector<uint16_t> unitIndices;
    ModelTools::buildUnitCube(unit, unitIndices);
    const uint16_t first = uint16_t(vertices.size() / 6);
    for (size_t v = 0; v < unit.size(); v += 6) {
        for (int i = 0; i < 3; ++i) vertices.push_back(lo[i] + (unit[v + size_t(i)] + 0.5f) * (hi[i] - lo[i]));
        vertices.insert(vertices.end(), unit.begin() + long(v + 3), unit.begin() + long(v + 6));
    }
    for (uint16_t i : unitIndices) indices.push_back(uint16_t(first + i));
}

// An animation file: a name, the blob's size, the blob.
bool writeClip(const fs::path& root, const char* path, const ModelClips::AuthoredClip& clip, std::string& error) {
    std::vector<uint8_t> blob;
    if (!ModelClips::compressClip(clip, ModelClips::ClipWriteOptions(), blob, error))
        return (error = std::string(path) + ": " + error), false;
    std::vector<uint8_t> bytes;
    const std::string name = fs::path(path).stem().string();
    const uint32_t length = uint32_t(name.size()), size = uint32_t(blob.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    if (!writeBytes(root / path, bytes)) return (error = std::string("cannot write ") + path), false;
    return true;
}

// Every bone at its rest translation, unturned, for frames frames.
ModelClips::AuthoredClip restClip(const std::vector<Vector3>& rest, uint32_t frames) {
    ModelClips::AuthoredClip clip;
    clip.frameCount = frames;
    clip.boneCount = uint32_t(rest.size());
    for (uint16_t b = 0; b < rest.size(); ++b) {
        ModelClips::AuthoredTrack rotation{b, {}}, translation{b, {}}, scale{b, {}};
        for (uint32_t f = 0; f < frames; ++f) {
            rotation.values.insert(rotation.values.end(), {0.0f, 0.0f, 0.0f, 1.0f});
            translation.values.insert(translation.values.end(), {rest[b].x, rest[b].y, rest[b].z});
            scale.values.insert(scale.values.end(), {1.0f, 1.0f, 1.0f});
        }
        clip.rotations.push_back(rotation);
        clip.translations.push_back(translation);
        clip.scales.push_back(scale);
    }
    return clip;
}

// The Lua text of a clip database of looping clips (name, animation file), 30 frames a second.
std::string clipDataBaseLua(const std::vector<std::pair<std::string, std::string>>& clips, const char* skeleton) {
    std::string tags, files, list;
    for (const auto& [name, file] : clips) {
        const std::string hash = std::to_string(djb2Hash(name.c_str()));
        tags += "    { name = \"" + name + "\" },\n";
        files += "    { name = " + hash + ", path = \"" + file + "\", fps = 30 },\n";
        list += "    { name = " + hash + ", file = { refHash = " + hash + " }, loop = { type = 0 } },\n";
    }
    return "-- Written by the model build.\nanimClips = {\n  tags = {\n" + tags + "  },\n  files = {\n" + files +
           "  },\n  clips = {\n" + list + "  },\n  defaultClip = { refHash = " +
           std::to_string(djb2Hash(clips.front().first.c_str())) + " },\n  skeletonPath = \"" + skeleton + "\",\n}\n";
}

std::string drcOf(const std::string& mesh, const char* material) {
    return "{\n  \"LODScale\": 1.0,\n  \"LODs\": [\n    { \"Meshes\": [ { \"mesh\": \"" + mesh + "\", \"material\": [ \"" +
           material + "\" ] } ] }\n  ]\n}\n";
}

bool buildBar(const fs::path& root, std::string& error) {
    const std::vector<Vector3> rest = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    Brim::SkeletonPose bind;
    if (!buildSkeleton(root, "assets3d/bar.skel", {"root", "tip"}, {-1, 0}, rest, bind, error)) return false;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    const float lo0[3] = {0.0f, -0.1f, -0.1f}, hi0[3] = {1.0f, 0.1f, 0.1f};
    const float lo1[3] = {1.0f, -0.1f, -0.1f}, hi1[3] = {2.0f, 0.1f, 0.1f};
    appendBox(vertices, indices, lo0, hi0);
    const size_t rootVertices = vertices.size() / 6;
    appendBox(vertices, indices, lo1, hi1);
    std::vector<float> bones(vertices.size() / 6, 1.0f);
    std::fill(bones.begin(), bones.begin() + long(rootVertices), 0.0f);
    // Room for the bent tip.
    const float box[6] = {-0.2f, -2.2f, -2.2f, 2.2f, 2.2f, 2.2f};
    if (!buildSkinnedMesh(root, "assets3d/Bar.mesh", vertices, indices, bones, bind, box, error)) return false;

    // "Bend": the tip turns about render space's z axis, that is about this axis in animation space.
    const Vector3 axis = getRenderToAnimRotation().transformDirection(Vector3{0.0f, 0.0f, 1.0f});
    ModelClips::AuthoredClip bend = restClip(rest, 31);
    for (uint32_t f = 0; f < 31; ++f) {
        const float half = 0.5f * 1.5707964f * float(f) / 30.0f;
        float* q = bend.rotations[1].values.data() + 4 * f;
        q[0] = axis.x * std::sin(half);
        q[1] = axis.y * std::sin(half);
        q[2] = axis.z * std::sin(half);
        q[3] = std::cos(half);
    }
    ModelClips::AuthoredClip still = restClip(rest, 2);
    if (!writeClip(root, "assets3d/bar_bend.anim", bend, error) || !writeClip(root, "assets3d/bar_rest.anim", still, error))
        return false;
    return writeText(root / "assets3d/BarClips.lua",
                     clipDataBaseLua({{"Rest", "assets3d/bar_rest.anim"}, {"Bend", "assets3d/bar_bend.anim"}},
                                     "assets3d/bar.skel"),
                     error) &&
           writeText(root / "assets3d/Bar.drc", drcOf("assets3d/Bar.mesh", "assets3d/LitSkinned"), error) &&
           writeText(root / "assets3d/Bar.lua",
                     "-- Written by the model build: the bar, one object animated by one layer.\n"
                     "assembly = {\n"
                     "  anim_layers = { { name = \"body\", animClipDataBasePath = \"assets3d/BarClips\" } },\n"
                     "  objects = { { name = \"bar\", states = { { name = \"bar\", drc = \"assets3d/Bar.drc\" } } } },\n"
                     "}\n",
                     error);
}

bool buildProp(const fs::path& root, std::string& error) {
    const std::vector<Vector3> rest = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Brim::SkeletonPose bind;
    if (!buildSkeleton(root, "assets3d/prop.skel", {"root", "state"}, {-1, 0}, rest, bind, error)) return false;
    const char* names[3] = {"Small", "Medium", "Large"};
    std::vector<std::pair<std::string, std::string>> clips;
    std::string states;
    for (int i = 0; i < 3; ++i) {
        const float half = 0.25f * float(i + 1);
        const float lo[3] = {-half, -half, -half}, hi[3] = {half, half, half};
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
        appendBox(vertices, indices, lo, hi);
        const std::vector<float> bones(vertices.size() / 6, 0.0f);
        const float box[6] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
        const std::string base = std::string("assets3d/Prop") + names[i];
        if (!buildSkinnedMesh(root, (base + ".mesh").c_str(), vertices, indices, bones, bind, box, error) ||
            !writeText(root / (base + ".drc"), drcOf(base + ".mesh", "assets3d/LitSkinned"), error))
            return false;
        // The state bone held at i + 1 (animation space z): state i shown.
        ModelClips::AuthoredClip clip = restClip(rest, 2);
        for (uint32_t f = 0; f < 2; ++f) clip.translations[1].values[3 * f + 2] = float(i + 1);
        // Clip databases read animation paths in lower case.
        std::string anim = base + ".anim";
        for (char& c : anim) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!writeClip(root, anim.c_str(), clip, error)) return false;
        clips.emplace_back(names[i], anim);
        states += std::string("      { name = \"") + names[i] + "\", drc = \"" + base + ".drc\" },\n";
    }
    return writeText(root / "assets3d/PropClips.lua", clipDataBaseLua(clips, "assets3d/prop.skel"), error) &&
           writeText(root / "assets3d/Prop.lua",
                     "-- Written by the model build: the prop, whose bone \"state\" chooses one of three cubes.\n"
                     "assembly = {\n"
                     "  anim_layers = { { name = \"state\", animClipDataBasePath = \"assets3d/PropClips\" } },\n"
                     "  objects = {\n    { name = \"prop\", state_bone_controller = \"state\", states = {\n" +
                         states + "    } },\n  },\n}\n",
                     error);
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
    if (!buildBar(root, error)) {
        std::fprintf(stderr, "model_build: the bar: %s\n", error.c_str());
        ++failures;
    }
    if (!buildProp(root, error)) {
        std::fprintf(stderr, "model_build: the prop: %s\n", error.c_str());
        ++failures;
    }
    if (failures) return 1;
    std::ofstream stamp(argv[3], std::ios::trunc);
    stamp << materials.size() << " materials, 5 meshes, 3 skeletons, 5 clips\n";
    return stamp ? 0 : 1;
}
