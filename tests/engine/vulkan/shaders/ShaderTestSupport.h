#pragma once
// Shared set-up of the shader tests: the resource root, the basic programs and a quad to draw.

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/RenderStates.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/reflection/ReflectionFiles.h"
#include "tests/engine/vulkan/VulkanTestSupport.h"

namespace KestoTest {

inline std::string sourceRoot() {
    const char* root = std::getenv("GULPER_SOURCE_ROOT");
    return root ? root : ".";
}
inline void useResourceRoot() { Kesto::ReflectionFiles::setRoot(sourceRoot() + "/resIOS/"); }
inline void useSourceRoot() { Kesto::ReflectionFiles::setRoot(sourceRoot() + "/"); }

// A basic program: vertex and fragment defines as the game sets them (value 1).
inline Kesto::ShaderProgramDescription basicProgram(std::initializer_list<const char*> vertexDefines,
                                                    std::initializer_list<const char*> fragmentDefines) {
    Kesto::ShaderProgramDescription d;
    d.vertex = Kesto::ShaderDescription("shaders/Basic_vs.shl");
    d.fragment = Kesto::ShaderDescription("shaders/Basic_fs.shl");
    for (const char* name : vertexDefines) d.vertex.setDefine(name, 1);
    for (const char* name : fragmentDefines) d.fragment.setDefine(name, 1);
    return d;
}

// Positions only: x, y, z floats.
inline uint8_t positionDeclaration() {
    Kesto::VertexElement elements[2] = {{0, Kesto::kSemPosition, Kesto::kElemF32, 3}, {}};
    return Kesto::registerVertexDeclaration(elements);
}

// Two triangles covering [x0, x1] x [y0, y1] in clip space, as transient vertices.
inline Kesto::BufferSlice quad(float x0, float y0, float x1, float y1) {
    const uint8_t declaration = positionDeclaration();
    Kesto::BufferSlice slice = Kesto::allocTransientVertices(declaration, 6, 0);
    const float v[18] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0};
    if (slice.data) std::memcpy(slice.data, v, sizeof(v)); // copied into the buffer when bound
    return slice;
}

inline const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace KestoTest
