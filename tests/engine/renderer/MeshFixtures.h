#pragma once
// Hand-written mesh files and a graphics backend that counts the buffers it makes and destroys.

#include <vector>

#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/RenderStates.h"
#include "engine/renderer/Mesh.h"
#include "support/CountingBackend.h"
#include "tests/engine/renderer/MaterialFixtures.h"

namespace KestoTest {

using namespace Kesto;
using namespace Kesto::BrimCpu;

using Element = NamedDataBlock::Element;

inline const Element kPosition{0, kSemPosition, kElemF32, 3};
inline const Element kNormal{12, kSemNormal, kElemF32, 3};

struct SubMesh {
    std::vector<Element> elements = {kPosition};
    uint32_t vertexCount = 3;
    std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    uint32_t indexType = 3;
    std::vector<uint32_t> indices = {0, 1, 2};
    int32_t material = 0;
    uint32_t streams = 1;
    // The elements of the streams after the first (empty: the same as the first).
    std::vector<Element> laterElements;
};

// A mesh file: version 5, bounds, the submeshes, then a pose of the given bones.
inline Bytes meshFile(const std::vector<SubMesh>& subs, uint32_t bones = 0, uint32_t version = 5,
                      std::initializer_list<float> box = {-1.f, -2.f, -3.f, 1.f, 2.f, 3.f}) {
    Bytes b;
    b.u32(version);
    for (float v : box) b.f32(v);
    for (float v : {0.f, 0.f, 0.f, 4.f}) b.f32(v);
    b.u32(0).u32(uint32_t(subs.size()));
    for (const SubMesh& s : subs) {
        b.u32(s.streams);
        for (uint32_t k = 0; k < s.streams; ++k) {
            const std::vector<Element>& elements = k > 0 && !s.laterElements.empty() ? s.laterElements : s.elements;
            b.u32(uint32_t(elements.size()));
            for (const Element& e : elements) b.u8(e.offset).u8(e.semantic).u8(e.type).u8(e.count);
            b.u32(s.vertexCount);
            const size_t start = b.b.size();
            for (float v : s.vertices) b.f32(v);
            // Pad the vertex data to the stream's stride.
            uint32_t end = 0;
            for (const Element& e : elements) end = e.offset + e.count * (e.type == kElemF32 ? 4u : 1u);
            const size_t wanted = size_t(s.vertexCount) * ((end + 3) & ~3u);
            if (b.b.size() - start < wanted) b.zeros(wanted - (b.b.size() - start));
        }
        b.u32(s.indexType).u32(uint32_t(s.indices.size()));
        for (uint32_t i : s.indices) {
            if (s.indexType == 1) b.u8(uint8_t(i));
            else if (s.indexType == 3) b.u16(uint16_t(i));
            else b.u32(i);
        }
        b.i32(s.material);
    }
    b.u32(1).u32(bones);
    for (uint32_t i = 0; i < bones; ++i)
        for (int k = 0; k < 16; ++k) b.f32(float(i * 16 + k));
    return b;
}

} // namespace KestoTest
