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
// Then the menu content of tools/models/ContentTable.h: the title characters ("assets3d/gulpers/"),
// one skinned body split into two jaws with eyes, arms, legs and hat on a five-bone skeleton, in
// four colours and as bots (a visor ring), with every clip the game plays, and each model's costume
// parts (the default ones and those of the skin catalogue) where the catalogue looks for them
// ("assets3d/gulpers/gulperN/"); and the league badges
// ("assets3d/badges/"), a disc with one to three notches per tier and level and a grey ring for
// none, with the medal clips; and, static on the lit material, the ghosts ("assets3d/ghosts/", a
// dome on a skirt with a top hat in four pale colours, and each player ghost's costume hats where
// the skin catalogue looks, "assets3d/ghost/") and the maze props ("assets3d/maze/": dot,
// power-up and power-down pellets, cherry, missile, ground tile, and the wall cube on the wall
// cubes' own lit material), and the maze skins' ground pieces (on the ground material) and
// backgrounds. A path of the table that would leave "assets3d/" stops the build. Any failure names
// the asset and leaves no stamp, so the next build runs the generation again.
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
#include "tools/models/ContentTable.h"
#include "tools/models/UnitCube.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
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
    if (readBytes(path, old) && old.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), old.begin(), [](uint8_t a, char b) { return a == uint8_t(b); }))
        return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return static_cast<bool>(out);
}

// Writes the material in its binary form as "assets3d/<name>.bin" once it reads back as the engine
// reads it.
bool writeMaterial(MaterialReflect& material, const fs::path& root, const std::string& name, std::string& error) {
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
    const fs::path out = root / "assets3d" / (name + ".bin");
    if (!writeBytes(out, bytes)) return (error = "cannot write " + out.string()), false;
    return true;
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
    return writeMaterial(material, root, source.stem().string(), error);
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
    const int failed = writeAndReadBack(
        bytes, 4096, [&](SerializeStream& s) { return cube.serialize(s); },
        [&](SerializeStream& s) { return back.serialize(s); });
    if (failed == 1) return (error = "the cube could not be written"), false;
    if (failed == 2) return (error = "the written cube does not read back"), false;
    if (std::string reason = Mesh::checkData(back); !reason.empty()) return (error = "the cube: " + reason), false;
    if (!writeBytes(root / "assets3d" / "Cube.mesh", bytes)) return (error = "cannot write the cube"), false;

    const std::string drc =
        "{\n  \"LODScale\": 1.0,\n  \"LODs\": [\n    { \"Meshes\": [ { \"mesh\": \"assets3d/Cube.mesh\", "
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
    const int failed = writeAndReadBack(
        bytes, 1024, [&](SerializeStream& s) { return skeleton.serialize(s); },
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
    const int failed = writeAndReadBack(
        bytes, 2048, [&](SerializeStream& st) { return skeleton.serialize(st); },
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
    const int failed = writeAndReadBack(
        bytes, 8192, [&](SerializeStream& st) { return mesh.serialize(st); },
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

// A draw resource of one mesh per level of detail, all on one material; the LOD scale sets how far
// the main scene's distance choice reaches the later levels.
std::string drcOf(const std::vector<std::string>& lodMeshes, const char* material, float lodScale = 1.0f) {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.3g", double(lodScale));
    if (!std::strchr(scale, '.')) std::strcat(scale, ".0");
    std::string lods;
    for (const std::string& mesh : lodMeshes)
        lods += std::string(lods.empty() ? "" : ",\n") + "    { \"Meshes\": [ { \"mesh\": \"" + mesh +
                "\", \"material\": [ \"" + material + "\" ] } ] }";
    return std::string("{\n  \"LODScale\": ") + scale + ",\n  \"LODs\": [\n" + lods + "\n  ]\n}\n";
}

std::string drcOf(const std::string& mesh, const char* material) { return drcOf(std::vector<std::string>{mesh}, material); }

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


// ---- The generated menu content (tools/models/ContentTable.h) ---------------------------------

// A mesh being built: positions and normals, one bone per vertex, triangles turned to face along
// their vertices' normals.
struct MeshBuilder {
    std::vector<float> positionsNormals;
    std::vector<float> bones;
    std::vector<uint16_t> indices;

    uint16_t vertex(const Vector3& p, const Vector3& n, uint16_t bone) {
        positionsNormals.insert(positionsNormals.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        bones.push_back(float(bone));
        return uint16_t(bones.size() - 1);
    }
    // Merges the vertices equal in position, normal and bone (the shapes below make them at poles,
    // seams and shared edges) and drops those no triangle uses, keeping the first of each in order:
    // the vertex stage then runs once per distinct point.
    void weld() {
        std::vector<bool> used(bones.size(), false);
        for (uint16_t i : indices) used[i] = true;
        std::map<std::array<float, 7>, uint16_t> seen;
        std::vector<uint16_t> remap(bones.size(), 0);
        std::vector<float> keptPositionsNormals, keptBones;
        for (size_t v = 0; v < bones.size(); ++v) {
            if (!used[v]) continue;
            std::array<float, 7> key;
            std::copy_n(positionsNormals.data() + 6 * v, 6, key.begin());
            key[6] = bones[v];
            const auto [found, fresh] = seen.emplace(key, uint16_t(keptBones.size()));
            if (fresh) {
                keptPositionsNormals.insert(keptPositionsNormals.end(), key.begin(), key.begin() + 6);
                keptBones.push_back(bones[v]);
            }
            remap[v] = found->second;
        }
        for (uint16_t& i : indices) i = remap[i];
        positionsNormals.swap(keptPositionsNormals);
        bones.swap(keptBones);
    }
    Vector3 at(uint16_t v, int offset) const {
        const float* p = positionsNormals.data() + 6 * v + offset;
        return {p[0], p[1], p[2]};
    }
    void triangle(uint16_t a, uint16_t b, uint16_t c) {
        const Vector3 pa = at(a, 0), pb = at(b, 0), pc = at(c, 0);
        const Vector3 u{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z}, w{pc.x - pa.x, pc.y - pa.y, pc.z - pa.z};
        const Vector3 cross{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        if (cross.x * cross.x + cross.y * cross.y + cross.z * cross.z < 1e-12f) return;
        const Vector3 na = at(a, 3), nb = at(b, 3), nc = at(c, 3);
        const float facing = cross.x * (na.x + nb.x + nc.x) + cross.y * (na.y + nb.y + nc.y) + cross.z * (na.z + nb.z + nc.z);
        if (facing >= 0.0f)
            indices.insert(indices.end(), {a, b, c});
        else
            indices.insert(indices.end(), {a, c, b});
    }
    void box(const Vector3& centre, const Vector3& size, uint16_t bone) {
        std::vector<float> unit;
        std::vector<uint16_t> unitIndices;
        ModelTools::buildUnitCube(unit, unitIndices);
        const uint16_t first = uint16_t(bones.size());
        for (size_t v = 0; v < unit.size() / 6; ++v) {
            const float* p = unit.data() + 6 * v;
            vertex({centre.x + p[0] * size.x, centre.y + p[1] * size.y, centre.z + p[2] * size.z}, {p[3], p[4], p[5]}, bone);
        }
        for (size_t i = 0; i + 2 < unitIndices.size(); i += 3)
            triangle(uint16_t(first + unitIndices[i]), uint16_t(first + unitIndices[i + 1]), uint16_t(first + unitIndices[i + 2]));
    }
    // A flat rectangle facing +z: the top face of a box of that size, without the rest.
    void rectangle(const Vector3& centre, float width, float height, uint16_t bone) {
        const Vector3 up{0.0f, 0.0f, 1.0f};
        const float x0 = centre.x - 0.5f * width, x1 = centre.x + 0.5f * width;
        const float y0 = centre.y - 0.5f * height, y1 = centre.y + 0.5f * height;
        const uint16_t a = vertex({x0, y0, centre.z}, up, bone), b = vertex({x1, y0, centre.z}, up, bone);
        const uint16_t c = vertex({x1, y1, centre.z}, up, bone), d = vertex({x0, y1, centre.z}, up, bone);
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A tube along the axis (0 x, 1 y, 2 z) between radii inner (0: solid) and outer, of the given
    // length, centred on centre: outer and inner walls and both caps.
    void tube(const Vector3& centre, int axis, float inner, float outer, float length, int segments, uint16_t bone) {
        auto place = [&](float radial0, float radial1, float along) {
            float v[3];
            v[axis] = along;
            v[(axis + 1) % 3] = radial0;
            v[(axis + 2) % 3] = radial1;
            return Vector3{centre.x + v[0], centre.y + v[1], centre.z + v[2]};
        };
        auto direction = [&](float radial0, float radial1, float along) {
            float v[3];
            v[axis] = along;
            v[(axis + 1) % 3] = radial0;
            v[(axis + 2) % 3] = radial1;
            return Vector3{v[0], v[1], v[2]};
        };
        const float half = 0.5f * length;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 6.2831853f * float(s) / float(segments), a1 = 6.2831853f * float(s + 1) / float(segments);
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            // Outer wall.
            uint16_t q[4] = {vertex(place(outer * c0, outer * s0, -half), direction(c0, s0, 0), bone),
                             vertex(place(outer * c1, outer * s1, -half), direction(c1, s1, 0), bone),
                             vertex(place(outer * c1, outer * s1, half), direction(c1, s1, 0), bone),
                             vertex(place(outer * c0, outer * s0, half), direction(c0, s0, 0), bone)};
            triangle(q[0], q[1], q[2]);
            triangle(q[0], q[2], q[3]);
            if (inner > 0.0f) {
                uint16_t r[4] = {vertex(place(inner * c0, inner * s0, -half), direction(-c0, -s0, 0), bone),
                                 vertex(place(inner * c1, inner * s1, -half), direction(-c1, -s1, 0), bone),
                                 vertex(place(inner * c1, inner * s1, half), direction(-c1, -s1, 0), bone),
                                 vertex(place(inner * c0, inner * s0, half), direction(-c0, -s0, 0), bone)};
                triangle(r[0], r[1], r[2]);
                triangle(r[0], r[2], r[3]);
            }
            for (float side : {-1.0f, 1.0f}) {
                const Vector3 n = direction(0, 0, side);
                const uint16_t o0 = vertex(place(outer * c0, outer * s0, side * half), n, bone);
                const uint16_t o1 = vertex(place(outer * c1, outer * s1, side * half), n, bone);
                const uint16_t i0 = vertex(place(inner * c0, inner * s0, side * half), n, bone);
                const uint16_t i1 = vertex(place(inner * c1, inner * s1, side * half), n, bone);
                triangle(o0, o1, i1);
                triangle(o0, i1, i0);
            }
        }
    }
    // A UV sphere: rings from pole to pole, segments around the z axis.
    void sphere(const Vector3& centre, float radius, int rings, int segments, uint16_t bone) {
        const float pi = 3.1415927f;
        std::vector<uint16_t> grid;
        for (int i = 0; i <= rings; ++i)
            for (int j = 0; j <= segments; ++j) {
                // The seam's column repeats the first one exactly, so that welding joins them.
                const float polar = pi * float(i) / float(rings), around = 2.0f * pi * float(j % segments) / float(segments);
                const Vector3 n{std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar)};
                grid.push_back(vertex({centre.x + radius * n.x, centre.y + radius * n.y, centre.z + radius * n.z}, n, bone));
            }
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                const uint16_t a = grid[size_t(i * (segments + 1) + j)], b = grid[size_t(i * (segments + 1) + j + 1)];
                const uint16_t c = grid[size_t((i + 1) * (segments + 1) + j)], d = grid[size_t((i + 1) * (segments + 1) + j + 1)];
                triangle(a, c, d);
                triangle(a, d, b);
            }
    }
    // Moves the triangles facing up (+z) before the others, keeping their order otherwise: a plate
    // seen from above then writes its top's depth first, and its bottom, drawn when the plate is
    // two-sided, fails the depth test instead of being shaded and painted over.
    void upwardFacesFirst() {
        std::vector<uint16_t> up, rest;
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vector3 a = at(indices[i], 0), b = at(indices[i + 1], 0), c = at(indices[i + 2], 0);
            const float z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            std::vector<uint16_t>& to = z > 0.0f ? up : rest;
            to.insert(to.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
        indices = up;
        indices.insert(indices.end(), rest.begin(), rest.end());
    }
    void bounds(float out[6]) const {
        for (int i = 0; i < 3; ++i) {
            out[i] = 1e30f;
            out[3 + i] = -1e30f;
        }
        for (size_t v = 0; v < bones.size(); ++v)
            for (int i = 0; i < 3; ++i) {
                out[i] = std::min(out[i], positionsNormals[6 * v + size_t(i)]);
                out[3 + i] = std::max(out[3 + i], positionsNormals[6 * v + size_t(i)]);
            }
    }
};

// Refuses a path from the content table that would leave the generated folder.
bool checkContentPath(const std::string& path, std::string& error) {
    if (ModelContent::isContentPath(path)) return true;
    return (error = "\"" + path + "\" leaves the generated folder " + ModelContent::kFolder), false;
}

// Writes the mesh (its box padded so that animated parts stay inside), its coarser level of detail
// when one is given (as "<base>_lod1.mesh"), and their draw resource on the skinned lit material.
bool writeModelPart(const fs::path& root, const std::string& base, const MeshBuilder& mesh, const Brim::SkeletonPose& bind,
                    float padding, std::string& error, const MeshBuilder* distant = nullptr) {
    std::vector<std::string> lods{base + ".mesh"};
    if (distant) lods.push_back(base + "_lod1.mesh");
    float box[6];
    mesh.bounds(box);
    for (int i = 0; i < 3; ++i) {
        box[i] -= padding;
        box[3 + i] += padding;
    }
    for (size_t lod = 0; lod < lods.size(); ++lod) {
        MeshBuilder built = lod == 0 ? mesh : *distant;
        built.weld();
        if (!checkContentPath(lods[lod], error)) return false;
        if (built.bones.size() > 65535) return (error = lods[lod] + ": too many vertices"), false;
        // Every level keeps the full mesh's box, so that the choice and the culling see one size.
        if (!buildSkinnedMesh(root, lods[lod].c_str(), built.positionsNormals, built.indices, built.bones, bind, box, error))
            return false;
    }
    const float lodScale = distant ? ModelContent::kCharacterLodScale : 1.0f;
    return writeText(root / (base + ".drc"), drcOf(lods, "assets3d/LitSkinned", lodScale), error);
}

// The Lua text of a clip database: (name, animation file, loops) in order, the first the default.
std::string clipTable(const std::vector<std::tuple<std::string, std::string, bool>>& clips, const char* skeleton) {
    std::string tags, files, list;
    for (const auto& [name, file, loops] : clips) {
        const std::string hash = std::to_string(djb2Hash(name.c_str()));
        tags += "    { name = \"" + name + "\" },\n";
        files += "    { name = " + hash + ", path = \"" + file + "\", fps = 30 },\n";
        list += "    { name = " + hash + ", file = { refHash = " + hash + " }, loop = { type = " + (loops ? "0" : "1") +
                " } },\n";
    }
    return "-- Written by the model build.\nanimClips = {\n  tags = {\n" + tags + "  },\n  files = {\n" + files +
           "  },\n  clips = {\n" + list + "  },\n  defaultClip = { refHash = " +
           std::to_string(djb2Hash(std::get<0>(clips.front()).c_str())) + " },\n  skeletonPath = \"" + skeleton +
           "\",\n}\n";
}

// A quaternion turning by angle (radians) about a render-space axis, as animation space holds it.
void setTurn(float* q, const Vector3& renderAxis, float angle) {
    const Vector3 axis = getRenderToAnimRotation().transformDirection(renderAxis);
    const float s = std::sin(0.5f * angle);
    q[0] = axis.x * s;
    q[1] = axis.y * s;
    q[2] = axis.z * s;
    q[3] = std::cos(0.5f * angle);
}

// A small deterministic variation per clip name, 0 to 1.
float variation(const char* name) { return float(djb2Hash(name) % 1000u) / 1000.0f; }

ModelClips::AuthoredClip characterClip(const ModelContent::ClipEntry& entry) {
    using ModelContent::Motion;
    const std::vector<Vector3> rest(ModelContent::kCharacterBones.size(), Vector3{0.0f, 0.0f, 0.0f});
    const uint32_t frames = entry.motion == Motion::Idle ? 61u : 31u;
    ModelClips::AuthoredClip clip = restClip(rest, frames);
    const float var = variation(entry.name);
    const Vector3 xAxis{1.0f, 0.0f, 0.0f}, yAxis{0.0f, 1.0f, 0.0f};
    const Vector3 up = getRenderToAnimRotation().transformDirection(yAxis);
    for (uint32_t f = 0; f < frames; ++f) {
        const float t = float(f) / float(frames - 1); // 0 to 1 over the clip
        float jaw = 0.0f, lift = 0.0f, turn = 0.0f;
        switch (entry.motion) {
        case Motion::Idle: // a slow breath: the mouth half closes and opens, a small bob
            jaw = 0.20f * (1.0f - std::cos(6.2831853f * t)) * 0.5f;
            lift = 0.03f * std::sin(6.2831853f * t);
            break;
        case Motion::Chew: // two bites
            jaw = 0.45f * std::fabs(std::sin(6.2831853f * t));
            break;
        case Motion::Bounce: // one hop with the mouth open at its top
            lift = (0.25f + 0.1f * var) * std::sin(3.1415927f * t);
            jaw = 0.25f * std::sin(3.1415927f * t);
            break;
        case Motion::Turn: // a turn about the vertical axis, back again when it loops
            turn = (var < 0.5f ? 1.0f : -1.0f) * 1.5707964f * std::sin(3.1415927f * t);
            break;
        }
        setTurn(clip.rotations[ModelContent::kBoneJawUpper].values.data() + 4 * f, xAxis, -jaw);
        setTurn(clip.rotations[ModelContent::kBoneJawLower].values.data() + 4 * f, xAxis, jaw);
        setTurn(clip.rotations[ModelContent::kBoneHips].values.data() + 4 * f, yAxis, turn);
        float* hips = clip.translations[ModelContent::kBoneHips].values.data() + 3 * f;
        hips[0] = up.x * lift;
        hips[1] = up.y * lift;
        hips[2] = up.z * lift;
    }
    return clip;
}

// The body: a sphere of radius 0.5 whose mouth wedge (30 degrees each side of +z about the x axis)
// is cut away, split at the hinge into the upper and the lower jaw, each closed by flat faces.
MeshBuilder characterBody(int around, int profile) {
    MeshBuilder mesh;
    const float r = 0.5f, wedge = 0.5235988f, pi = 3.1415927f;
    auto point = [&](float a, float b) { return Vector3{r * std::cos(b), r * std::sin(b) * std::sin(a), r * std::sin(b) * std::cos(a)}; };
    for (int half = 0; half < 2; ++half) {
        const uint16_t bone = half == 0 ? ModelContent::kBoneJawUpper : ModelContent::kBoneJawLower;
        const float a0 = half == 0 ? wedge : pi, a1 = half == 0 ? pi : 2.0f * pi - wedge;
        std::vector<uint16_t> grid;
        for (int i = 0; i <= around; ++i)
            for (int j = 0; j <= profile; ++j) {
                const Vector3 p = point(a0 + (a1 - a0) * float(i) / float(around), pi * float(j) / float(profile));
                grid.push_back(mesh.vertex(p, {p.x / r, p.y / r, p.z / r}, bone));
            }
        for (int i = 0; i < around; ++i)
            for (int j = 0; j < profile; ++j) {
                const uint16_t v00 = grid[size_t(i * (profile + 1) + j)], v01 = grid[size_t(i * (profile + 1) + j + 1)];
                const uint16_t v10 = grid[size_t((i + 1) * (profile + 1) + j)], v11 = grid[size_t((i + 1) * (profile + 1) + j + 1)];
                mesh.triangle(v00, v10, v11);
                mesh.triangle(v00, v11, v01);
            }
        // The flat faces at both ends of the half, facing away from it.
        for (int end = 0; end < 2; ++end) {
            const float a = end == 0 ? a0 : a1;
            const float sign = end == 0 ? -1.0f : 1.0f;
            const Vector3 n{0.0f, sign * std::cos(a), -sign * std::sin(a)};
            const uint16_t centre = mesh.vertex({0.0f, 0.0f, 0.0f}, n, bone);
            for (int j = 0; j < profile; ++j)
                mesh.triangle(centre, mesh.vertex(point(a, pi * float(j) / float(profile)), n, bone),
                              mesh.vertex(point(a, pi * float(j + 1) / float(profile)), n, bone));
        }
    }
    return mesh;
}

bool buildCharacters(const fs::path& root, std::string& error) {
    using namespace ModelContent;
    const std::vector<Vector3> rest(kCharacterBones.size(), Vector3{0.0f, 0.0f, 0.0f});
    const std::vector<const char*> names(kCharacterBones.begin(), kCharacterBones.end());
    Brim::SkeletonPose bind;
    if (!checkContentPath(kCharacterSkeleton, error) ||
        !buildSkeleton(root, kCharacterSkeleton, names, {-1, 0, 1, 1, 1}, rest, bind, error))
        return false;

    // The parts, shared by every colour: the body, the eyes (with a visor ring for bots), and the
    // arms, legs and hat that costumes swap. The round parts also come with a coarser level of
    // detail (LOD 1), which the main scene draws once a character is a few dozen pixels tall; menus
    // and close cameras keep the full one.
    MeshBuilder eyes, botEyes[2], arms, legs, hat[2];
    for (float side : {-1.0f, 1.0f}) {
        eyes.box({side * 0.17f, 0.30f, 0.33f}, {0.10f, 0.16f, 0.10f}, kBoneJawUpper);
        for (MeshBuilder& lod : botEyes) lod.box({side * 0.17f, 0.30f, 0.33f}, {0.14f, 0.08f, 0.10f}, kBoneJawUpper);
        arms.box({side * 0.62f, -0.05f, 0.0f}, {0.24f, 0.08f, 0.08f}, kBoneHips);
        legs.box({side * 0.18f, -0.62f, 0.0f}, {0.09f, 0.24f, 0.09f}, kBoneHips);
        legs.box({side * 0.18f, -0.76f, 0.06f}, {0.14f, 0.06f, 0.20f}, kBoneHips);
    }
    for (int lod = 0; lod < 2; ++lod) {
        botEyes[lod].tube({0.0f, 0.30f, 0.0f}, 1, 0.44f, 0.50f, 0.10f, lod ? 12 : 24, kBoneJawUpper);
        // A small hat on the crown: from above (the maze camera) the body's colour shows all round it.
        hat[lod].tube({0.0f, 0.48f, 0.0f}, 1, 0.0f, 0.20f, 0.03f, lod ? 10 : 20, kBoneJawUpper);
        hat[lod].tube({0.0f, 0.56f, 0.0f}, 1, 0.0f, 0.12f, 0.14f, lod ? 10 : 20, kBoneJawUpper);
    }
    const MeshBuilder body[2] = {characterBody(12, 12), characterBody(8, 6)};
    const std::string folder = "assets3d/gulpers/parts/";
    const struct {
        const char* name;
        const MeshBuilder* lods[2];
    } parts[] = {{"body", {&body[0], &body[1]}}, {"eyes", {&eyes, nullptr}}, {"boteyes", {&botEyes[0], &botEyes[1]}}, {"arms", {&arms, nullptr}}, {"legs", {&legs, nullptr}}, {"hat", {&hat[0], &hat[1]}}};
    for (const auto& part : parts)
        if (!writeModelPart(root, folder + part.name, *part.lods[0], bind, 0.6f, error, part.lods[1])) return false;

    std::vector<std::tuple<std::string, std::string, bool>> clips;
    for (const ClipEntry& entry : characterClips()) {
        const std::string anim = std::string(kCharacterAnimFolder) + animFileName(entry.name);
        if (!checkContentPath(anim, error) || !writeClip(root, anim.c_str(), characterClip(entry), error)) return false;
        clips.emplace_back(entry.name, anim, entry.loops);
    }
    const std::string database = std::string(kCharacterClips) + ".lua";
    if (!checkContentPath(database, error) || !writeText(root / database, clipTable(clips, kCharacterSkeleton), error))
        return false;

    auto colour = [](const float* c) {
        char text[96];
        std::snprintf(text, sizeof text, "color_alpha = { %.3f, %.3f, %.3f, %.3f }", double(c[0]), double(c[1]),
                      double(c[2]), double(c[3]));
        return std::string(text);
    };
    // Whether the named part comes with a coarser level of detail.
    const auto hasCoarserLevel = [&parts](const std::string& name) {
        for (const auto& own : parts)
            if (name == own.name) return own.lods[1] != nullptr;
        return false;
    };
    // The floor's reflection draws a resource's first level of detail at any distance: its copies
    // of the characters get draw resources whose only level is the round parts' coarser one.
    for (const auto& part : parts) {
        if (!part.lods[1]) continue;
        const std::string far = folder + part.name + "_far.drc";
        if (!checkContentPath(far, error) ||
            !writeText(root / far, drcOf(folder + part.name + "_lod1.mesh", "assets3d/LitSkinned"), error))
            return false;
    }
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, dark[4] = {0.15f, 0.15f, 0.2f, 1.0f};
    for (int model = 1; model <= 4; ++model)
        for (bool bot : {false, true})
            for (bool mirror : {false, true}) {
                const std::string path = mirror ? characterMirrorPath(model, bot) : characterMenuPath(model, bot);
                if (!checkContentPath(path, error)) return false;
                const float* body = kCharacterColours[model - 1];
                auto object = [&](const char* name, const std::string& part, const float* c) {
                    const bool far = mirror && hasCoarserLevel(part);
                    return std::string("    { name = \"") + name + "\", " + colour(c) + ", states = { { name = \"" +
                           name + "\", drc = \"" + folder + part + (far ? "_far" : "") + ".drc\" } } },\n";
                };
                const std::string text =
                    std::string("-- Written by the model build: a title character") + (bot ? " (bot)" : "") +
                    (mirror ? " as the floor reflects it" : "") +
                    ". Objects 2 to 4 are the parts costumes swap.\n"
                    "assembly = {\n  anim_layers = {\n"
                    "    { name = \"body\", animClipDataBasePath = \"" +
                    kCharacterClips +
                    "\" },\n"
                    "    { name = \"face\", animClipDataBasePath = \"" +
                    kCharacterClips +
                    "\", defaultMask = false, mask = { { bone = \"JawUpper\" }, { bone = \"JawLower\" } } },\n"
                    "  },\n  objects = {\n" +
                    object("body", "body", body) + object("eyes", bot ? "boteyes" : "eyes", bot ? dark : white) +
                    object("arms", "arms", body) + object("legs", "legs", body) + object("hat", "hat", dark) +
                    "  },\n}\n";
                if (!writeText(root / path, text, error)) return false;
            }
    // The default costume of every model: its parts as generated.
    for (int model = 1; model <= 4; ++model)
        for (int part = 0; part < int(kCostumeParts.size()); ++part) {
            const std::string path = costumePartPath(model, part, kDefaultSkinSet);
            // The part's own meshes, levels of detail included.
            const std::string base = folder + kCostumeParts[size_t(part)];
            std::vector<std::string> lods{base + ".mesh"};
            if (hasCoarserLevel(kCostumeParts[size_t(part)])) lods.push_back(base + "_lod1.mesh");
            const float lodScale = lods.size() > 1 ? kCharacterLodScale : 1.0f;
            if (!checkContentPath(path, error) || !writeText(root / path, drcOf(lods, "assets3d/LitSkinned", lodScale), error))
                return false;
        }
    // The catalogue's other parts: the generated part (when the costume keeps it) with the
    // costume's pieces, arms and legs on both sides, on the part's bone; one mesh for the four models.
    const MeshBuilder* generated[3] = {&arms, &legs, &hat[0]};
    for (const CostumePiece& piece : costumePieces()) {
        if (piece.partType < 0 || piece.partType > 2) return (error = std::string("costume ") + piece.name + ": no part type"), false;
        MeshBuilder mesh;
        if (piece.keepsGeneratedPart) mesh = *generated[piece.partType];
        const uint16_t bone = piece.partType == 2 ? kBoneJawUpper : kBoneHips;
        for (const CostumeBox& b : piece.boxes) {
            mesh.box({b.x, b.y, b.z}, {b.w, b.h, b.d}, bone);
            if (piece.partType != 2) mesh.box({-b.x, b.y, b.z}, {b.w, b.h, b.d}, bone);
        }
        const std::string base = costumeMeshBase(piece);
        if (!writeModelPart(root, base, mesh, bind, 0.6f, error)) return false;
        for (int model = 1; model <= 4; ++model) {
            const std::string path = costumePartPath(model, piece.partType, piece.name);
            if (!checkContentPath(path, error) || !writeText(root / path, drcOf(base + ".mesh", "assets3d/LitSkinned"), error))
                return false;
        }
    }
    return true;
}

// A static mesh of positions and normals (no bones) and its draw resource on the material (the lit
// one unless told).
bool writeStaticPart(const fs::path& root, const std::string& base, const MeshBuilder& shape, std::string& error,
                     const char* material = "assets3d/Lit") {
    MeshBuilder built = shape;
    built.weld();
    if (!checkContentPath(base + ".mesh", error)) return false;
    if (built.bones.size() > 65535) return (error = base + ": too many vertices"), false;
    MeshData mesh;
    built.bounds(mesh.box);
    float radius = 0.0f;
    for (int i = 0; i < 3; ++i) {
        mesh.sphere[i] = 0.5f * (mesh.box[i] + mesh.box[3 + i]);
        radius += (mesh.box[3 + i] - mesh.box[i]) * (mesh.box[3 + i] - mesh.box[i]);
    }
    mesh.sphere[3] = 0.5f * std::sqrt(radius);
    SubMeshData sub;
    sub.streams.resize(1);
    const NamedDataBlock::Element elements[2] = {{0, kSemPosition, kElemF32, 3}, {12, kSemNormal, kElemF32, 3}};
    if (!sub.streams[0].setElements(elements, 2)) return (error = base + ": elements refused"), false;
    sub.streams[0].setVertices(uint32_t(built.bones.size()), built.positionsNormals.data());
    if (!sub.indices.setIndices(3, uint32_t(built.indices.size()), built.indices.data()))
        return (error = base + ": indices refused"), false;
    sub.materialIndex = 0;
    mesh.submeshes.push_back(std::move(sub));
    std::vector<uint8_t> bytes;
    MeshData back;
    const int failed = writeAndReadBack(
        bytes, 8192, [&](SerializeStream& st) { return mesh.serialize(st); },
        [&](SerializeStream& st) { return back.serialize(st); });
    if (failed) return (error = base + ".mesh does not read back"), false;
    if (std::string reason = Mesh::checkData(back); !reason.empty()) return (error = base + ": " + reason), false;
    if (!writeBytes(root / (base + ".mesh"), bytes)) return (error = "cannot write " + base + ".mesh"), false;
    return writeText(root / (base + ".drc"), drcOf(base + ".mesh", material), error);
}

// The ghosts (a dome on a skirt with a top hat and two eyes, facing -y), the ghosts' default
// costume hats and the maze props, all static.
bool buildGhostsAndProps(const fs::path& root, std::string& error) {
    using namespace ModelContent;
    MeshBuilder body, eyes, hat;
    body.sphere({0.0f, 0.0f, 0.45f}, 0.42f, 8, 16, 0);
    body.tube({0.0f, 0.0f, 0.25f}, 2, 0.0f, 0.42f, 0.4f, 16, 0);
    for (int k = 0; k < 4; ++k) // the skirt's four feet
        body.box({0.28f * ((k & 1) ? 1.0f : -1.0f), 0.28f * ((k & 2) ? 1.0f : -1.0f), 0.06f}, {0.16f, 0.16f, 0.12f}, 0);
    for (float side : {-1.0f, 1.0f}) eyes.box({side * 0.15f, -0.38f, 0.55f}, {0.12f, 0.08f, 0.16f}, 0);
    // A brim ringing the dome below its top, and the crown over the top.
    hat.tube({0.0f, 0.0f, 0.80f}, 2, 0.0f, 0.34f, 0.04f, 16, 0);
    hat.tube({0.0f, 0.0f, 0.93f}, 2, 0.0f, 0.20f, 0.22f, 16, 0);
    if (!writeStaticPart(root, kGhostBodyBase, body, error) || !writeStaticPart(root, kGhostEyesBase, eyes, error) ||
        !writeStaticPart(root, kGhostHatBase, hat, error))
        return false;
    for (int model = 1; model <= kGhostModels; ++model) {
        const std::string path = ghostPath(model);
        if (!checkContentPath(path, error)) return false;
        const float* c = kGhostColours[model - 1];
        char colour[96];
        std::snprintf(colour, sizeof colour, "{ %.3f, %.3f, %.3f, %.3f }", double(c[0]), double(c[1]), double(c[2]), double(c[3]));
        static_assert(kGhostHatObject == 1, "the hat is written second");
        const std::string text = std::string(
                                     "-- Written by the model build: a ghost. Object 1 is the hat a costume swaps.\n"
                                     "assembly = {\n  objects = {\n") +
                                 "    { name = \"body\", color_alpha = " + colour + ", states = { { name = \"body\", drc = \"" +
                                 kGhostBodyBase + ".drc\" } } },\n" +
                                 "    { name = \"hat\", color_alpha = { 0.15, 0.15, 0.2, 1 }, states = { { name = \"hat\", drc = \"" +
                                 kGhostHatBase + ".drc\" } } },\n" +
                                 "    { name = \"eyes\", color_alpha = { 0.1, 0.1, 0.2, 1 }, states = { { name = \"eyes\", drc = \"" +
                                 kGhostEyesBase + ".drc\" } } },\n  },\n}\n";
        if (!writeText(root / path, text, error)) return false;
    }
    // The default costume's hat of the players' ghosts: the generated hat.
    for (int model = 1; model <= 4; ++model) {
        const std::string path = ghostHatPath(model, kDefaultSkinSet);
        if (!checkContentPath(path, error) || !writeText(root / path, drcOf(std::string(kGhostHatBase) + ".mesh", "assets3d/Lit"), error))
            return false;
    }
    // The catalogue's hats for the players' ghosts: the character's pieces (y up, facing +z) stood on
    // the ghost's crown (z up, facing -y).
    for (const CostumePiece& piece : costumePieces()) {
        if (piece.partType != 2) continue;
        MeshBuilder ghostHat;
        for (const CostumeBox& b : piece.boxes) ghostHat.box({b.x, -b.z, b.y + 0.37f}, {b.w, b.d, b.h}, 0);
        const std::string base = std::string(kGhostHatBase) + "_" + piece.name;
        if (!writeStaticPart(root, base, ghostHat, error)) return false;
        for (int model = 1; model <= 4; ++model) {
            const std::string path = ghostHatPath(model, piece.name);
            if (!checkContentPath(path, error) || !writeText(root / path, drcOf(base + ".mesh", "assets3d/Lit"), error))
                return false;
        }
    }
    for (const PropModel& prop : kProps) {
        MeshBuilder mesh;
        switch (prop.shape) {
        // A dot is about six pixels wide in a battle and hundreds are on screen: three rings of six
        // segments (24 triangles) still read as round there.
        case PropModel::Dot: mesh.sphere({0.0f, 0.0f, 0.3f}, 0.12f, 3, 6, 0); break;
        case PropModel::PowerUp: mesh.sphere({0.0f, 0.0f, 0.35f}, 0.28f, 8, 14, 0); break;
        case PropModel::PowerDown:
            mesh.box({0.0f, 0.0f, 0.35f}, {0.4f, 0.4f, 0.4f}, 0);
            mesh.box({0.0f, 0.0f, 0.35f}, {0.2f, 0.2f, 0.56f}, 0);
            break;
        case PropModel::Cherry:
            mesh.sphere({-0.14f, 0.0f, 0.2f}, 0.16f, 6, 12, 0);
            mesh.sphere({0.14f, -0.05f, 0.2f}, 0.16f, 6, 12, 0);
            mesh.box({0.0f, 0.0f, 0.5f}, {0.05f, 0.05f, 0.3f}, 0);
            break;
        // The missile points along +x, the direction its facing turns to where it flies.
        case PropModel::Missile:
            mesh.tube({0.0f, 0.0f, 0.0f}, 0, 0.0f, 0.14f, 0.6f, 12, 0);
            mesh.sphere({0.3f, 0.0f, 0.0f}, 0.14f, 6, 12, 0);
            for (int k = 0; k < 4; ++k)
                mesh.box({-0.24f, 0.14f * ((k & 1) ? 1.0f : -1.0f) * float(k < 2), 0.14f * ((k & 1) ? 1.0f : -1.0f) * float(k >= 2)},
                         {0.12f, k < 2 ? 0.16f : 0.04f, k < 2 ? 0.04f : 0.16f}, 0);
            break;
        case PropModel::Ground: mesh.box({0.0f, 0.0f, -0.05f}, {1.0f, 1.0f, 0.1f}, 0); break;
        // The wall cubes' unit cube stands on z = 0, so that their height scale raises it.
        case PropModel::WallCube: mesh.box({0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, 0); break;
        }
        // The wall cubes are drawn with their own program, which the jelly skin colours.
        const char* material = prop.shape == PropModel::WallCube ? kWallCubeMaterial : "assets3d/Lit";
        if (!writeStaticPart(root, prop.base, mesh, error, material)) return false;
    }
    return true;
}

// The maze skins' ground pieces (on the ground material, flat at z = 0: only their tops are ever
// seen, and hundreds are drawn each frame) and backgrounds.
bool buildSkinGroundsAndBackgrounds(const fs::path& root, std::string& error) {
    using namespace ModelContent;
    for (const GroundPiece& piece : groundPieces()) {
        MeshBuilder mesh;
        if (piece.disc) mesh.tube({0.0f, 0.0f, -0.05f}, 2, 0.0f, 0.5f, 0.1f, 24, 0);
        for (const GroundRect& r : piece.rects) mesh.rectangle({r.x, r.y, 0.0f}, r.w, r.h, 0);
        // The teleporters' pads keep their own colour on the lit material.
        if (!writeStaticPart(root, piece.base, mesh, error, piece.disc ? "assets3d/Lit" : kGroundMaterial)) return false;
    }
    const float half = 0.5f * kBackgroundSize;
    for (const BackgroundModel& background : kBackgrounds) {
        MeshBuilder mesh;
        mesh.box({0.0f, 0.0f, kBackgroundTop - 0.1f}, {kBackgroundSize, kBackgroundSize, 0.2f}, 0);
        switch (background.relief) {
        case BackgroundModel::Plain: break;
        case BackgroundModel::Posts:
            for (int i = 0; i < 8; ++i)
                for (float side : {-1.0f, 1.0f})
                    mesh.box({-half + 5.0f + 11.0f * float(i), side * (half - 4.0f), kBackgroundTop + 1.0f}, {1.2f, 1.2f, 2.0f}, 0);
            break;
        case BackgroundModel::Stripes:
            for (int i = 0; i < 15; ++i)
                mesh.box({-half + 3.0f + 6.0f * float(i), 0.0f, kBackgroundTop + 0.02f}, {0.4f, kBackgroundSize, 0.04f}, 0);
            break;
        case BackgroundModel::Cones:
            for (int i = 0; i < 8; ++i)
                for (float side : {-1.0f, 1.0f})
                    mesh.tube({-half + 5.0f + 11.0f * float(i), side * (half - 4.0f), kBackgroundTop + 1.0f}, 2, 0.0f, 1.0f, 2.0f, 10, 0);
            break;
        }
        mesh.upwardFacesFirst();
        if (!writeStaticPart(root, background.base, mesh, error, kBackgroundMaterial)) return false;
    }
    return true;
}

ModelClips::AuthoredClip medalClip(const char* name) {
    const std::vector<Vector3> rest(ModelContent::kBadgeBones.size(), Vector3{0.0f, 0.0f, 0.0f});
    const std::string n = name;
    const uint32_t frames = n == "Spin" || n == "Spin biased" || n == "Idle swing" ? 61u : 21u;
    ModelClips::AuthoredClip clip = restClip(rest, frames);
    const Vector3 yAxis{0.0f, 1.0f, 0.0f};
    for (uint32_t f = 0; f < frames; ++f) {
        const float t = float(f) / float(frames - 1);
        float scale = 1.0f, turn = 0.0f;
        if (n == "appear bounce")
            scale = t < 0.6f ? 1.2f * t / 0.6f : 1.2f - 0.2f * (t - 0.6f) / 0.4f;
        else if (n == "disappear anticipation")
            scale = t < 0.4f ? 1.0f + 0.2f * t / 0.4f : 1.2f * (1.0f - (t - 0.4f) / 0.6f);
        else if (n == "scale up")
            scale = 1.0f + t;
        else if (n == "scale down")
            scale = 2.0f - t;
        else if (n == "Idle scalex2")
            scale = 2.0f;
        else if (n == "Idle swing")
            turn = 0.35f * std::sin(6.2831853f * t);
        else if (n == "Spin")
            turn = 6.2831853f * t;
        else if (n == "Spin biased")
            turn = 6.2831853f * (t - std::sin(6.2831853f * t) / 6.2831853f);
        setTurn(clip.rotations[1].values.data() + 4 * f, yAxis, turn);
        for (int i = 0; i < 3; ++i) clip.scales[1].values[3 * f + uint32_t(i)] = scale;
    }
    return clip;
}

bool buildBadges(const fs::path& root, std::string& error) {
    using namespace ModelContent;
    const std::vector<Vector3> rest(kBadgeBones.size(), Vector3{0.0f, 0.0f, 0.0f});
    const std::vector<const char*> names(kBadgeBones.begin(), kBadgeBones.end());
    Brim::SkeletonPose bind;
    if (!checkContentPath(kBadgeSkeleton, error) || !buildSkeleton(root, kBadgeSkeleton, names, {-1, 0}, rest, bind, error))
        return false;
    // The grey ring of no badge, and a disc with its rim and 1 to 3 notches below its centre.
    for (int notches = 0; notches <= 3; ++notches) {
        MeshBuilder mesh;
        if (notches == 0) {
            mesh.tube({0.0f, 0.0f, 0.0f}, 2, 0.36f, 0.5f, 0.12f, 32, 1);
        } else {
            mesh.tube({0.0f, 0.0f, 0.0f}, 2, 0.0f, 0.5f, 0.1f, 32, 1);
            mesh.tube({0.0f, 0.0f, 0.0f}, 2, 0.42f, 0.52f, 0.16f, 32, 1);
            for (int k = 0; k < notches; ++k)
                mesh.box({0.16f * (float(k) - 0.5f * float(notches - 1)), -0.22f, 0.07f}, {0.1f, 0.1f, 0.06f}, 1);
            mesh.box({0.0f, 0.1f, 0.07f}, {0.3f, 0.06f, 0.06f}, 1);
        }
        if (!writeModelPart(root, "assets3d/badges/parts/badge" + std::to_string(notches), mesh, bind, 0.6f, error))
            return false;
    }
    std::vector<std::tuple<std::string, std::string, bool>> clips;
    for (const MedalClip& entry : kMedalClips) {
        const std::string anim = std::string(kBadgeAnimFolder) + animFileName(entry.name);
        if (!checkContentPath(anim, error) || !writeClip(root, anim.c_str(), medalClip(entry.name), error)) return false;
        clips.emplace_back(entry.name, anim, entry.loops);
    }
    const std::string database = std::string(kBadgeClips) + ".lua";
    if (!checkContentPath(database, error) || !writeText(root / database, clipTable(clips, kBadgeSkeleton), error))
        return false;
    for (const BadgeEntry& badge : badges()) {
        if (!checkContentPath(badge.path, error)) return false;
        char colour[96];
        std::snprintf(colour, sizeof colour, "{ %.3f, %.3f, %.3f, %.3f }", double(badge.colour[0]),
                      double(badge.colour[1]), double(badge.colour[2]), double(badge.colour[3]));
        const std::string text =
            std::string("-- Written by the model build: a league badge.\nassembly = {\n  anim_layers = {\n") +
            "    { name = \"medal\", animClipDataBasePath = \"" + kBadgeClips + "\" },\n" +
            "    { name = \"swing\", animClipDataBasePath = \"" + kBadgeClips + "\" },\n" +
            "  },\n  objects = {\n    { name = \"badge\", color_alpha = " + colour +
            ", states = { { name = \"badge\", drc = \"assets3d/badges/parts/badge" + std::to_string(badge.notches) +
            ".drc\" } } },\n  },\n}\n";
        if (!writeText(root / badge.path, text, error)) return false;
    }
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
    if (!buildBar(root, error)) {
        std::fprintf(stderr, "model_build: the bar: %s\n", error.c_str());
        ++failures;
    }
    if (!buildProp(root, error)) {
        std::fprintf(stderr, "model_build: the prop: %s\n", error.c_str());
        ++failures;
    }
    if (!buildCharacters(root, error)) {
        std::fprintf(stderr, "model_build: the title characters: %s\n", error.c_str());
        ++failures;
    }
    if (!buildGhostsAndProps(root, error)) {
        std::fprintf(stderr, "model_build: the ghosts and props: %s\n", error.c_str());
        ++failures;
    }
    if (!buildSkinGroundsAndBackgrounds(root, error)) {
        std::fprintf(stderr, "model_build: the skins' grounds and backgrounds: %s\n", error.c_str());
        ++failures;
    }
    if (!buildBadges(root, error)) {
        std::fprintf(stderr, "model_build: the badges: %s\n", error.c_str());
        ++failures;
    }
    if (failures) return 1;
    std::ofstream stamp(argv[3], std::ios::trunc);
    stamp << materials.size() << " materials, the fixtures, " << ModelContent::characterClips().size()
          << " character clips, " << ModelContent::badges().size() << " badges\n";
    return stamp ? 0 : 1;
}
