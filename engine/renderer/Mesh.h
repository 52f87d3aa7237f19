#pragma once
// The renderer's mesh: a file of bounds, submeshes (vertex streams and indices) and the inverse
// bind pose, turned at load into GPU vertex and index buffers per submesh and one constant buffer
// of bone matrices. The CPU copy exists only while loading.
//
// Refused with state 2 (and no GPU buffer): a short or malformed stream, more than 4 streams, a
// submesh without vertices, an element ending past its stream's stride (the end of the last
// element), element types or component counts the GPU cannot take, an index at or past the vertex
// count, a declaration the state table refuses, 512 bones or more. 8-bit indices are widened to
// 16 bits.

#include <cstdint>
#include <vector>

#include "engine/brim/SkeletonPose.h"
#include "engine/core/geometry/GeometryBlocks.h"
#include "engine/files/SerializeStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {
class ConstantBuffer;
class IndexBuffer;
class VertexBuffer;
} // namespace Kesto

namespace Kesto::BrimCpu {

using VertexStreamData = NamedDataBlock;

struct SubMeshData {
    static constexpr uint32_t kMaxStreams = 4;

    std::vector<VertexStreamData> streams;
    IndexData indices;
    int32_t materialIndex = -1;

    template <class Stream>
    bool serialize(Stream& stream);
};

struct MeshData {
    static constexpr uint32_t kMaxBones = 511;

    float box[6] = {-3.4028235e37f, -3.4028235e37f, -3.4028235e37f, 3.4028235e37f, 3.4028235e37f, 3.4028235e37f};
    float sphere[4] = {0.0f, 0.0f, 0.0f, 3.4028235e37f};
    uint32_t reserved = 0;
    std::vector<SubMeshData> submeshes;
    Brim::SkeletonPose pose;

    static const NamedIndex& getVersionTag();
    // Stops at the first failing field.
    template <class Stream>
    bool serialize(Stream& stream);
};

struct SubMeshGpu {
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t materialIndex = -1;
    uint8_t created = 0;
    uint32_t gpuBytes = 0;
};

class Mesh : public PathBasedResource {
public:
    enum : int32_t { kStateNoFile = 1,
                     kStateMalformed = 2 };

    explicit Mesh(const char* path);
    ~Mesh() override;

    void load() override;
    void unload() override;

    // The first reason the data cannot be uploaded (empty when it can).
    static std::string checkData(const MeshData& data);
    // Builds the GPU data from checked data (load checks first).
    void buildGpuData(const MeshData& data);

    uint32_t getBoneCount() const;
    const float* getBoundingBox() const { return m_box; }
    const float* getBoundingSphere() const { return m_sphere; }
    ConstantBuffer* getBoneBuffer() const { return m_boneBuffer; }
    const std::vector<SubMeshGpu>& getSubMeshes() const { return m_submeshes; }
    float getMeanTriangleArea() const { return m_meanTriangleArea; }

    // Geometric mean of the non-zero triangle areas over all triangles of the submeshes' stream 0
    // (float positions only); 0 without triangles.
    static float meanTriangleArea(const MeshData& data);

    // Reads the mesh's file; false with failure set to kStateNoFile or kStateMalformed.
    bool readData(MeshData& data, int32_t& failure) const;

private:
    float m_box[6] = {-3.4028235e37f, -3.4028235e37f, -3.4028235e37f, 3.4028235e37f, 3.4028235e37f, 3.4028235e37f};
    float m_sphere[4] = {0.0f, 0.0f, 0.0f, 3.4028235e37f};
    ConstantBuffer* m_boneBuffer = nullptr;
    std::vector<SubMeshGpu> m_submeshes;
    float m_meanTriangleArea = 0.0f;
};

class MeshResourceMgr : public ThreadSafeResourceMgrT<Mesh, const char*> {
public:
    MeshResourceMgr() { setReportOnDestroy(true); }
    Mesh* create(const char* key) override { return new Mesh(key); }
    const char* getTypeName() override { return "Mesh"; }
    // Once the loading thread is idle: reads the mesh's file again and, when it reads and passes
    // the checks, rebuilds its GPU data. The state is not changed.
    bool reload(uint32_t id) override;
};

using MeshResH = TResH<MeshResourceMgr, 12u>;

template <class Stream>
bool SubMeshData::serialize(Stream& stream) {
    uint32_t count = uint32_t(streams.size());
    if (!stream.serializeU32(count)) return false;
    if (stream.isReading()) {
        if (count > kMaxStreams) return false;
        streams.clear();
        streams.resize(count);
    }
    for (VertexStreamData& s : streams)
        if (!s.serialize(stream)) return false;
    return indices.serialize(stream) && stream.serializeI32(materialIndex);
}

template <class Stream>
bool MeshData::serialize(Stream& stream) {
    if (!stream.serializeVersion(getVersionTag())) return false;
    for (float& v : box)
        if (!stream.serializeF32(v)) return false;
    for (float& v : sphere)
        if (!stream.serializeF32(v)) return false;
    uint32_t count = uint32_t(submeshes.size());
    if (!stream.serializeU32(reserved) || !stream.serializeU32(count)) return false;
    if (stream.isReading()) {
        // Every submesh takes at least 16 bytes.
        if (uint64_t(count) * 16 > stream.bytesLeft()) return false;
        submeshes.clear();
        submeshes.resize(count);
    }
    for (SubMeshData& s : submeshes)
        if (!s.serialize(stream)) return false;
    return pose.serialize(stream, kMaxBones);
}

} // namespace Kesto::BrimCpu
