/*
 * Serves hand-built materials, meshes and draw documents from memory and loads them through the
 * engine's resource managers. materialOf makes the reflected material that addMaterial serialises,
 * while entry and lods compose the JSON text that loadDrc stores and loads. Files a document names
 * have to be added before loadDrc, and a resource it returns goes back through drop. The managers
 * are reached through static pointers, set in SetUp and cleared in TearDown.
 */
#pragma once
// Draw resources over hand-written ".drc" documents, mesh files and material files served from
// memory, with the renderer's manager (name registry) up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/FileResMgr.h"
#include "engine/graphics/TextureTestFiles.h"
#include "engine/reflection/WriteBin.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/NameRegistry.h"
#include "tests/engine/renderer/MeshFixtures.h"

namespace KestoTest {

using Members = std::vector<BufferDescription::Member>;

struct Buffer {
    const char* name;
    Members perInstance;
    Members common = {};
};

// A material of buffer descriptions only (no pass), or with one pass of the given name.
inline MaterialReflect materialOf(const std::vector<Buffer>& buffers, const char* pass = nullptr,
                                  const std::vector<const char*>& bufferBindings = {}) {
    MaterialReflect m;
    m.version = 5;
    m.binaryVersion = MaterialReflect::getExpectedBinaryVersion();
    for (const Buffer& b : buffers) {
        m.bufferDescriptorNames.push_back(H(b.name));
        BufferDescription d;
        d.perInstance = b.perInstance;
        d.common = b.common;
        m.bufferDescriptors.push_back(d);
        // An empty data entry per descriptor keeps bufferData as long as the name and descriptor
        // lists.
        m.bufferData.emplace_back();
    }
    MaterialVariantReflect variant;
    if (pass) {
        PassVariantReflect p;
        p.program.vertex.path = "shaders/Lit_vs.shl";
        p.program.fragment.path = "shaders/Lit_fs.shl";
        // Bindings by name: a ":1" suffix binds in the fragment stage; per-instance buffers count.
        uint16_t next[2] = {0, 0};
        for (const char* binding : bufferBindings) {
            std::string text = binding;
            const uint32_t stage = text.size() > 2 && text.substr(text.size() - 2) == ":1" ? 1 : 0;
            if (stage) text.resize(text.size() - 2);
            // Slot numbers count up separately per stage: "CB_A", "CB_B:1", "CB_C" give stage 0
            // slot 0, stage 1 slot 0 and stage 0 slot 1.
            p.bufferSlots.push_back(makeSlot(stage, next[stage]++));
            p.bufferNames.push_back(H(text.c_str()));
            p.bufferVarNames.push_back(H(text.c_str()));
            for (const Buffer& b : buffers)
                if (text == b.name && !b.perInstance.empty()) ++p.instanceBufferCount;
        }
        m.passVariants.push_back(p);
        variant.passNames = {H(pass)};
        variant.passVariants = {0};
    }
    m.materialVariants = {variant};
    return m;
}

inline const Members kInstanceMembers = {member("WorldMatrix", 0, 64, 0), member("ColorAlpha", 64, 16, 0)};

class DrawResourceTest : public testing::Test {
protected:
    void SetUp() override {
        setGraphicsBackend(&backend);
        FileResMgrHandle::s_customResMgr = &fileResources;
        MaterialResH::s_customResMgr = &materials;
        MeshResH::s_customResMgr = &meshes;
        DrawResH::s_customResMgr = &resources;
        for (ThreadSafeResourceMgr* m : std::initializer_list<ThreadSafeResourceMgr*>{&fileResources, &materials, &meshes, &resources})
            m->setFlags(0);
        addMaterial("mat/instance", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD"));
        files.add("mesh/a", meshFile({SubMesh{}}).b);
    }
    void TearDown() override {
        // The static pointers refer to members of this fixture, which is destroyed after TearDown;
        // left set, they would dangle into the next test.
        DrawResH::s_customResMgr = nullptr;
        MeshResH::s_customResMgr = nullptr;
        MaterialResH::s_customResMgr = nullptr;
        FileResMgrHandle::s_customResMgr = nullptr;
        setGraphicsBackend(nullptr);
    }
    void addMaterial(const std::string& path, MaterialReflect m) {
        WriteBin writer;
        reflectTop(writer, m, nullptr);
        // Documents name a material without the ".bin" suffix that its file carries here.
        files.add(path + ".bin", writer.getBytes());
    }
    DrawResource* loadDrc(const std::string& path, const std::string& text) {
        files.add(path, std::vector<uint8_t>(text.begin(), text.end()));
        return resources.useAndLoad(path.c_str());
    }
    static void drop(Resource* r) {
        // Undoes useAndLoad in reverse: first the load, then the use.
        Resource::release(r);
        Resource::unuse(r);
    }
    // The mesh is quoted here, but materials is raw JSON, so a caller can pass "[]" or a list with
    // null in it.
    static std::string entry(const char* mesh, const char* materials) {
        return std::string("{\"mesh\": \"") + mesh + "\", \"material\": " + materials + "}";
    }
    // Wraps each string as the "Meshes" list of one LOD, so a string of several comma-joined
    // entries puts them all in the same LOD. The extra text goes before "LODs" and must bring its
    // own trailing comma, as in "\"LODScale\": 2, ".
    static std::string lods(std::initializer_list<std::string> lodEntries, const char* extra = "") {
        std::string text = std::string("{") + extra + "\"LODs\": [";
        bool first = true;
        for (const std::string& e : lodEntries) {
            text += (first ? "" : ", ") + std::string("{\"Meshes\": [") + e + "]}";
            first = false;
        }
        return text + "]}";
    }

    // Members are destroyed in reverse order, so the draw resources go before the meshes,
    // materials and files they were loaded from, and brim goes last.
    BrimManager brim;
    CountingBackend backend;
    MemoryFileMgr files;
    FileResMgr fileResources;
    MaterialResourceMgr materials;
    MeshResourceMgr meshes;
    DrawResourceMgr resources;
};

} // namespace KestoTest
