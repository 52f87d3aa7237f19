/*
 * Turns a mesh file into GPU buffers. Loading reads the file into a temporary MeshData, looks for
 * the first reason to refuse it, and only then creates a vertex and an index buffer per submesh
 * plus one buffer of bone matrices. Reloading takes the same path on an existing mesh but sets no
 * state. The order matters: buildGpuData uses streams and declarations without testing them, so
 * unchecked data must not reach it. What was built is destroyed at the start of the next build, on
 * unload and in the destructor.
 */
#include "engine/renderer/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileResMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/RenderStates.h"
#include "engine/resources/LoadingThread.h"

namespace Kesto::BrimCpu {

namespace {

// Element types the GPU takes: the twelve with a vertex format.
constexpr uint8_t kGpuElementTypes = 12;

// The declaration of a stream, padded at the end to the stream's 4-byte-rounded stride.
bool buildDeclaration(const VertexStreamData& stream, VertexElement (&elements)[kMaxVertexElements + 1]) {
    const uint32_t n = stream.getElementCount();
    for (uint32_t i = 0; i < n; ++i) {
        const NamedDataBlock::Element& e = stream.getElement(i);
        elements[i] = VertexElement{e.offset, e.semantic, e.type, e.count};
    }
    elements[n] = VertexElement{};
    const uint32_t end = computeVertexStride(elements);
    // Elements ending at byte 15 in a stream of stride 16 get one padding byte at offset 15, so
    // the declared stride matches the distance between vertices in the data.
    if (end < stream.getStride()) {
        // The padding needs a slot of its own, and the array has room for kMaxVertexElements
        // entries plus the closing default one.
        if (n >= uint32_t(kMaxVertexElements)) return false;
        elements[n] = VertexElement{uint8_t(end), kSemPadding, kElemU8, uint8_t(stream.getStride() - end)};
        elements[n + 1] = VertexElement{};
    }
    return true;
}

// Gives back the file that readData got from useAndLoad. Both of its paths that hold a file end
// here once, after any stream over the file is closed.
void releaseFile(File* file) {
    Resource::release(file);
    Resource::unuse(file);
}

} // namespace

// MeshData::serialize passes this tag before any field, and a refusal there ends the reading at
// once.
const NamedIndex& MeshData::getVersionTag() {
    static const NamedIndex tag{5, "Kesto::Brim::Mesh"};
    return tag;
}

Mesh::Mesh(const char* path) { setPath(path ? path : ""); }

Mesh::~Mesh() { unload(); }

// Undoes the multiplication by the matrix size in buildGpuData, so 64 has to stay equal to
// SkeletonPose::kMatrixBytes: a 640-byte buffer means 10 bones.
uint32_t Mesh::getBoneCount() const { return m_boneBuffer ? m_boneBuffer->getByteSize() / 64 : 0; }

// On failure data may be partly filled and must not be used. On success failure keeps the value it
// came with.
bool Mesh::readData(MeshData& data, int32_t& failure) const {
    FileResMgr* files = FileResMgrHandle::getResourceMgr();
    File* file = files->useAndLoad(m_path.c_str());
    if (!file) {
        failure = kStateNoFile;
        return false;
    }
    if (file->getState() != kResourceStateNone) {
        releaseFile(file);
        failure = kStateNoFile;
        return false;
    }
    SerializeStream stream;
    stream.initRead(file, 0);
    const bool ok = data.serialize(stream);
    stream.close();
    releaseFile(file);
    if (!ok) failure = kStateMalformed;
    return ok;
}

// Stops at the first problem. Streams after the first are tested for their stride only, since
// buildGpuData uploads stream 0 alone. The declaration is built after the element types and counts
// have passed.
std::string Mesh::checkData(const MeshData& data) {
    for (size_t s = 0; s < data.submeshes.size(); ++s) {
        const SubMeshData& sub = data.submeshes[s];
        const std::string where = "submesh " + std::to_string(s) + ": ";
        if (sub.streams.empty() || sub.streams[0].getElementCount() == 0) return where + "no vertex stream";
        // The stride is taken from the last element: an earlier one ending past it would be read
        // (and declared to the device) beyond each vertex.
        for (size_t k = 0; k < sub.streams.size(); ++k) {
            const VertexStreamData& block = sub.streams[k];
            for (uint32_t i = 0; i < block.getElementCount(); ++i) {
                const NamedDataBlock::Element& e = block.getElement(i);
                // Three 4-byte floats at offset 12 end at byte 24, which fits a stride of 24 but
                // not one of 20.
                const uint32_t end = e.offset + e.count * GeometryDetail::elementTypeSize(e.type);
                if (end > block.getStride())
                    return where + "stream " + std::to_string(k) + " element " + std::to_string(i) + " ends at byte " +
                           std::to_string(end) + ", past the stride of " + std::to_string(block.getStride());
            }
        }
        const VertexStreamData& stream = sub.streams[0];
        for (uint32_t i = 0; i < stream.getElementCount(); ++i) {
            const NamedDataBlock::Element& e = stream.getElement(i);
            if (e.type >= kGpuElementTypes) return where + "element type " + std::to_string(e.type) + " has no vertex format";
            if (e.count < 1 || e.count > 4) return where + "a component count of " + std::to_string(e.count);
        }
        VertexElement elements[kMaxVertexElements + 1];
        // Registering the declaration here shows in advance whether it is accepted, which is why
        // buildGpuData can use the returned id without a test.
        if (!buildDeclaration(stream, elements) || tryRegisterVertexDeclaration(elements) == kNoRenderState)
            return where + "the vertex declaration is refused";
        const uint8_t type = sub.indices.getType();
        // Type 1 is 8-bit, 3 is 16-bit and 5 is 32-bit, as the copy in buildGpuData treats them.
        if (type != 1 && type != 3 && type != 5) return where + "index type " + std::to_string(type);
        // This bound also keeps the vertex reads of meanTriangleArea inside the stream. With 4
        // vertices, index 3 passes and 4 is refused; a submesh without indices passes.
        for (uint32_t i = 0; i < sub.indices.getCount(); ++i)
            if (sub.indices.getIndex(i) >= stream.getVertexCount())
                return where + "index " + std::to_string(i) + " lies past the " + std::to_string(stream.getVertexCount()) +
                       " vertices";
    }
    if (data.pose.getBoneCount() > MeshData::kMaxBones) return "more than 511 bones";
    return {};
}

void Mesh::load() {
    MeshData data;
    int32_t failure = 0;
    if (!readData(data, failure)) {
        setState(failure);
        if (failure == kStateMalformed) logMessage("Mesh %s: the file is malformed or truncated\n", m_path.c_str());
        return;
    }
    // Nothing has been built or destroyed up to here, so a refusal leaves the mesh's GPU data as
    // it was.
    if (std::string reason = checkData(data); !reason.empty()) {
        setState(kStateMalformed);
        logMessage("Mesh %s: %s; the mesh is not built\n", m_path.c_str(), reason.c_str());
        return;
    }
    buildGpuData(data);
}

// Averages logarithms and takes the exponential at the end, which avoids multiplying many areas
// together. Areas 2 and 8 give exp((ln 2 + ln 8) / 2) = 4.
float Mesh::meanTriangleArea(const MeshData& data) {
    double logSum = 0.0;
    uint64_t triangles = 0;
    for (const SubMeshData& sub : data.submeshes) {
        if (sub.streams.empty()) continue;
        const VertexStreamData& stream = sub.streams[0];
        const NamedDataBlock::Element* position = nullptr;
        for (uint32_t i = 0; i < stream.getElementCount() && !position; ++i)
            if (stream.getElement(i).semantic == kSemPosition) position = &stream.getElement(i);
        // Areas are measured on three float components only.
        if (!position || position->offset == 255 || position->type != kElemF32 || position->count < 3) continue;
        const uint8_t* vertices = stream.getData();
        const uint32_t stride = stream.getStride();
        // Copies the bytes because a position inside a packed vertex need not be aligned for float
        // access.
        auto point = [&](uint32_t index, float(&p)[3]) {
            std::memcpy(p, vertices + size_t(stride) * index + position->offset, sizeof(p));
        };
        // One or two indices left over at the end form no triangle: 7 indices give two. Adding to
        // t rather than subtracting from the unsigned count keeps short lists from wrapping.
        for (uint32_t t = 0; t + 2 < sub.indices.getCount(); t += 3) {
            float p0[3], p1[3], p2[3];
            point(sub.indices.getIndex(t), p0);
            point(sub.indices.getIndex(t + 1), p1);
            point(sub.indices.getIndex(t + 2), p2);
            const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double area = 0.5 * std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2]);
            // The logarithm of 0 is minus infinity and would ruin the sum. A degenerate triangle
            // adds nothing but still counts in the divisor, so areas 2, 8 and 0 give exp(ln 16 /
            // 3), about 2.52.
            if (area != 0.0) logSum += std::log(area);
            ++triangles;
        }
    }
    return triangles ? float(std::exp(logSum / double(triangles))) : 0.0f;
}

void Mesh::buildGpuData(const MeshData& data) {
    // Frees the buffers of an earlier build first; a reload would otherwise lose the pointers to
    // them.
    unload();
    std::memcpy(m_box, data.box, sizeof(m_box));
    std::memcpy(m_sphere, data.sphere, sizeof(m_sphere));
    // Buffers keep their name text: the path interned for the life of the program.
    const char* name = registerHashedName(hashPathName(m_path.c_str()), m_path.c_str());
    m_submeshes.resize(data.submeshes.size());
    for (size_t s = 0; s < data.submeshes.size(); ++s) {
        const SubMeshData& sub = data.submeshes[s];
        SubMeshGpu& gpu = m_submeshes[s];
        const VertexStreamData& stream = sub.streams[0];
        VertexElement elements[kMaxVertexElements + 1];
        buildDeclaration(stream, elements);
        gpu.vertexBuffer = createVertexBufferById(tryRegisterVertexDeclaration(elements), stream.getVertexCount(), 0);
        // When mapping yields null the copy is skipped, but the buffer is kept and the build goes
        // on.
        if (uint8_t* bytes = gpu.vertexBuffer->map(0, kMapToEnd)) {
            std::memcpy(bytes, stream.getData(), size_t(stream.getDataSize()));
            gpu.vertexBuffer->unmap();
        }
        const bool wide = sub.indices.getType() == 5;
        const uint32_t count = sub.indices.getCount();
        // Only 32-bit sources get a 32-bit buffer. Both 8-bit and 16-bit ones take 2 bytes per
        // index, so 100 8-bit indices fill 200 bytes.
        gpu.indexBuffer = createIndexBuffer(count, wide ? BufferFlags::kIndex32 : 0);
        if (uint8_t* bytes = count ? gpu.indexBuffer->map(0, kMapToEnd) : nullptr) {
            if (sub.indices.getType() == 1) {
                // 8-bit indices are widened to 16 bits.
                for (uint32_t i = 0; i < count; ++i) {
                    const uint16_t index = uint16_t(sub.indices.getIndex(i));
                    std::memcpy(bytes + 2 * i, &index, 2);
                }
            } else {
                std::memcpy(bytes, sub.indices.getData(), size_t(count) * (wide ? 4 : 2));
            }
            gpu.indexBuffer->unmap();
        }
        gpu.gpuBytes = gpu.vertexBuffer->getByteSize() + gpu.indexBuffer->getByteSize();
        gpu.materialIndex = sub.materialIndex;
        // unload destroys the buffers of marked entries only, so the mark follows their creation.
        gpu.created = 1;
        gpu.vertexBuffer->setDebugName(name);
        gpu.indexBuffer->setDebugName(name);
    }
    // Without bones m_boneBuffer stays null from the unload above, and getBoneCount reports 0.
    if (const uint32_t bones = data.pose.getBoneCount()) {
        m_boneBuffer = createConstantBuffer(bones * Brim::SkeletonPose::kMatrixBytes, 0);
        if (uint8_t* bytes = m_boneBuffer->map(0, kMapToEnd)) {
            std::memcpy(bytes, data.pose.getMatrices(), size_t(bones) * Brim::SkeletonPose::kMatrixBytes);
            m_boneBuffer->unmap();
        }
    }
    // Has to be computed now, from the CPU data, which the callers drop after this call.
    m_meanTriangleArea = meanTriangleArea(data);
}

// Bounds and mean triangle area keep their last values; only the GPU buffers and the submesh list
// go.
void Mesh::unload() {
    destroyConstantBuffer(m_boneBuffer);
    // Cleared so that a repeated unload does not destroy the same buffer twice and getBoneCount
    // does not read a destroyed one.
    m_boneBuffer = nullptr;
    for (SubMeshGpu& gpu : m_submeshes) {
        if (!gpu.created) continue;
        gpu.gpuBytes = 0;
        destroyVertexBuffer(gpu.vertexBuffer);
        destroyIndexBuffer(gpu.indexBuffer);
    }
    m_submeshes.clear();
}

bool MeshResourceMgr::reload(uint32_t id) {
    // Waiting comes first because the rebuild destroys and replaces buffers that a load still
    // running on that thread could be working on.
    if (LoadingThread* thread = LoadingThread::getInstance()) thread->waitUntilIdle();
    Mesh* mesh = find(id);
    if (!mesh) return false;
    MeshData data;
    int32_t failure = 0;
    // Reading and checking work on a local copy, so a failure here leaves the mesh with its
    // previous buffers.
    if (!mesh->readData(data, failure) || !Mesh::checkData(data).empty()) return false;
    mesh->buildGpuData(data);
    return true;
}

} // namespace Kesto::BrimCpu
