// Mesh files over any bytes: the mesh reader and its checks over the bytes themselves, then the
// whole load of a mesh whose file holds them, into the CPU graphics backend. A mesh that loads
// must have vertex buffers whose declarations lie inside each vertex and hold the stream's
// stride, index buffers of the read indices, all below the vertex count, and a bone buffer of
// the pose.
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/files/SerializeStream.h"
#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/RenderStates.h"
#include "engine/renderer/Mesh.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Kesto;
using namespace Kesto::BrimCpu;

// The file manager of the target: every path reads as the current input.
class InputFileMgr : public FileMgr {
public:
    uint8_t* readWhole(const char*, uint32_t* size) override {
        auto* copy = new uint8_t[m_input.size() + 1];
        if (!m_input.empty()) std::memcpy(copy, m_input.data(), m_input.size());
        copy[m_input.size()] = 0;
        if (size) *size = uint32_t(m_input.size());
        return copy;
    }
    void setInput(const uint8_t* data, size_t size) { m_input.assign(data, data + size); }

private:
    std::vector<uint8_t> m_input;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// What a loaded mesh's buffers must agree with: the data read again from the same bytes.
void checkBuffers(const Mesh& mesh, const MeshData& data) {
    if (mesh.getSubMeshes().size() != data.submeshes.size()) fail("a submesh count differs from the file");
    for (size_t s = 0; s < data.submeshes.size(); ++s) {
        const SubMeshData& sub = data.submeshes[s];
        const SubMeshGpu& gpu = mesh.getSubMeshes()[s];
        const VertexStreamData& stream = sub.streams[0];
        VertexBuffer* vertices = gpu.vertexBuffer;
        if (!vertices || !gpu.indexBuffer) fail("a loaded submesh lacks a buffer");
        const uint8_t id = vertices->getDeclarationId();
        const uint32_t stride = getVertexStride(id);
        if (stride != stream.getStride() || vertices->getStride() != stride)
            fail("a vertex buffer's stride is not its stream's");
        const VertexElement* elements = getVertexElements(id);
        for (int i = 0; i < kMaxVertexElements && !elements[i].isEnd(); ++i)
            if (elements[i].offset + elements[i].count * getVertexElementTypeSize(elements[i].type) > stride)
                fail("a declared element reaches past the vertex");
        if (vertices->getCount() != stream.getVertexCount()) fail("a vertex buffer's count is not its stream's");
        IndexBuffer* indices = gpu.indexBuffer;
        const uint32_t count = sub.indices.getCount();
        if (indices->getCount() != count || indices->has32BitIndices() != (sub.indices.getType() == 5))
            fail("an index buffer is not the file's indices");
        if (const uint8_t* bytes = count ? indices->map(0, kMapToEnd) : nullptr) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t index = 0;
                std::memcpy(&index, bytes + i * (indices->has32BitIndices() ? 4 : 2), indices->has32BitIndices() ? 4 : 2);
                if (index != sub.indices.getIndex(i) || index >= stream.getVertexCount())
                    fail("an uploaded index is not the file's or lies past the vertices");
            }
            indices->unmap();
        }
    }
    if (mesh.getBoneCount() != data.pose.getBoneCount()) fail("the bone buffer is not the pose");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InputFileMgr* files = [] {
        auto* mgr = new InputFileMgr();
        static FileResMgr fileResources;
        fileResources.setFlags(0); // loads on the calling thread
        FileResMgrHandle::s_customResMgr = &fileResources;
        return mgr;
    }();
    if (size > 0xFFFFFFF0u) return 0;

    // The reader and the checks over exactly the input's bytes.
    std::vector<uint8_t> bytes(data, data + size);
    MemFile file(bytes.data(), uint32_t(size));
    SerializeStream stream;
    stream.initRead(&file);
    MeshData read;
    const bool readOk = read.serialize(stream);
    stream.close();
    const bool usable = readOk && Mesh::checkData(read).empty();
    if (usable) (void)Mesh::meanTriangleArea(read);

    // The load: the same bytes as the mesh's file.
    files->setInput(data, size);
    Mesh mesh("fuzz/mesh.bin");
    mesh.load();
    if ((mesh.getState() == 0) != usable) fail("the load and the checks disagree");
    if (usable) checkBuffers(mesh, read);
    else if (!mesh.getSubMeshes().empty() || mesh.getBoneBuffer()) fail("a refused mesh kept GPU data");
    return 0;
}
