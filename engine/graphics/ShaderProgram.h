#pragma once
// Shader programs: linked stage shaders with a copy of their binding table and the program's
// uniform parameters. Parameters write into the backend's uniform memory (up to one destination per
// stage that declares them). The built-in matrix parameters sit at fixed indices 0 to 5.

#include <cstdint>
#include <vector>

#include "engine/graphics/Shader.h"
#include "engine/graphics/ShaderDesc.h"
#include "engine/resources/Resource.h"

namespace Kesto {

// Parameter kinds: 0-3 float..vec4, 4-7 their arrays; 8-11 bool..bvec4, 12-15 arrays; 16-19 int,
// 20-23 arrays; 24-27 uint, 28-31 arrays; 32 mat4, 33 mat4 array; 34 mat2, 35 mat2 array.
namespace ShaderParamKind {
constexpr uint32_t kFloat = 0, kVec2 = 1, kVec3 = 2, kVec4 = 3;
constexpr uint32_t kFloatArray = 4, kVec4Array = 7;
constexpr uint32_t kBool = 8, kInt = 16, kUInt = 24;
constexpr uint32_t kMat4 = 32, kMat4Array = 33, kMat2 = 34, kMat2Array = 35;
constexpr uint32_t kNone = 36;
} // namespace ShaderParamKind

// Bytes of one element of a kind (0 above 35).
uint32_t shaderParamElementSize(uint32_t kind);
bool isShaderParamArrayKind(uint32_t kind);

class ShaderParam {
public:
    static constexpr uint32_t kMaxDestinations = 3;
    static constexpr uint32_t kNameSize = 32;

    // At most 31 characters of the name are kept.
    ShaderParam(const char* name, uint32_t kind, uint16_t arrayLength, void* destination, uint32_t destinationStride);
    virtual ~ShaderParam() = default;
    ShaderParam(const ShaderParam&) = delete;
    ShaderParam& operator=(const ShaderParam&) = delete;

    // Per-frame hook.
    virtual void update() {}

    // A further stage's copy; false (with a message) beyond three.
    bool addDestination(void* destination);
    // count elements packed at the element size. A count above the array length stops the
    // program with a message (nothing is written).
    void setValues(const void* source, uint32_t count);
    // As setValues with the given element size and destination stride; the written count stays.
    void setRawValues(const void* source, uint32_t count, uint32_t elementSize, uint32_t destinationStride);
    // 16 floats (one 4x4 matrix).
    void setMatrix(const float* matrix16);

    const char* getName() const { return m_name; }
    uint32_t getKind() const { return m_kind; }
    uint16_t getArrayLength() const { return m_arrayLength; }
    uint16_t getWrittenCount() const { return m_writtenCount; }
    uint16_t getElementSize() const { return m_elementSize; }
    bool isDirty() const { return m_dirty != 0; }
    void clearDirty() { m_dirty = 0; }
    uint32_t getDestinationStride() const { return m_destinationStride; }
    uint32_t getDestinationCount() const { return m_destinationCount; }
    void* getDestination(uint32_t i) const { return i < m_destinationCount ? m_destinations[i] : nullptr; }

private:
    void copyTo(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t elementSize,
                uint32_t stride) const;

    char m_name[kNameSize];
    uint32_t m_kind;
    uint16_t m_arrayLength;
    uint16_t m_writtenCount = 0;
    uint16_t m_elementSize;
    uint8_t m_dirty = 0;
    uint32_t m_destinationStride;
    uint32_t m_destinationCount = 0;
    void* m_destinations[kMaxDestinations] = {};
};

class ShaderProgram : public Resource {
public:
    enum BuiltInParam : int32_t {
        kParamModelView = 0,
        kParamProjection = 1,
        kParamModelViewProjection = 2,
        kParamModelViewIT = 3,
        kParamTextureMatrix = 4,
        kParamBoneMatrices = 5,
        kBuiltInParamCount = 6,
    };
    static const char* builtInParamName(int32_t index);

    // Takes one use of each present stage's shader.
    explicit ShaderProgram(const ShaderProgramDescription& description);
    ~ShaderProgram() override;

    void load() override {}
    void unload() override {}
    uint32_t getId() const override { return m_id; }
    virtual void updateParams();

    // Last match first (names compared over 32 characters); -1 when none.
    int32_t findParam(const char* name) const;
    // Built-in names go to their fixed index, others are appended; the index. Owned from then on.
    int32_t addParam(ShaderParam* param);
    ShaderParam* getParam(int32_t index) const {
        return index >= 0 && size_t(index) < m_params.size() ? m_params[size_t(index)] : nullptr;
    }
    uint32_t getParamCount() const { return uint32_t(m_params.size()); }
    // By name; null when the program has no such uniform.
    ShaderParam* getParam(const char* name) const { return getParam(findParam(name)); }

    Shader* getShader(uint8_t stage) const { return m_shaders[stage]; }
    const BindingTable& getBindings() const { return m_bindings; }

protected:
    uint32_t m_id;
    Shader* m_shaders[ShaderStage::kCount] = {};
    BindingTable m_bindings;
    std::vector<ShaderParam*> m_params;
};

} // namespace Kesto
