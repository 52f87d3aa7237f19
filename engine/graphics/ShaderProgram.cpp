/*
 * Holds the uniform parameters and stage shaders of a program and copies values straight into
 * uniform memory. A program takes its shaders at construction and starts with six empty built-in
 * slots; addParam fills those or appends, and findParam turns a name into the index that getParam
 * accepts. Setting a value writes it to each destination of the parameter at once and marks it
 * dirty, a flag that stays until clearDirty.
 */
#include "engine/graphics/ShaderProgram.h"

#include <cstring>

#include "engine/core/log/Log.h"

namespace Kesto {

// The low two bits hold the component count less one: kind 6 gives 4 * (2 + 1) = 12 bytes. Bools
// take one byte per component, so kind 10 gives 3.
uint32_t shaderParamElementSize(uint32_t kind) {
    if (kind < 8) return 4 * ((kind & 3) + 1);
    if (kind < 16) return (kind & 3) + 1;
    if (kind < 32) return 4 * ((kind & 3) + 1);
    if (kind < 34) return 64;
    if (kind < 36) return 16;
    return 0;
}

// Below 32, bit 2 separates arrays from single values: 5, 12 and 20 have it set, 3, 8 and 16 do
// not.
bool isShaderParamArrayKind(uint32_t kind) { return kind < 32 ? (kind & 4) != 0 : (kind == 33 || kind == 35); }

ShaderParam::ShaderParam(const char* name, uint32_t kind, uint16_t arrayLength, void* destination,
                         uint32_t destinationStride)
    : m_kind(kind), m_arrayLength(arrayLength), m_elementSize(uint16_t(shaderParamElementSize(kind))),
      m_destinationStride(destinationStride) {
    std::memset(m_name, 0, sizeof(m_name));
    if (name) std::strncpy(m_name, name, kNameSize);
    m_name[kNameSize - 1] = 0;
    if (destination) m_destinations[m_destinationCount++] = destination;
}

bool ShaderParam::addDestination(void* destination) {
    if (m_destinationCount >= kMaxDestinations) {
        logMessage("[graphics] shader parameter \"%s\" has %u destinations already; one more refused\n", m_name,
                   m_destinationCount);
        return false;
    }
    m_destinations[m_destinationCount++] = destination;
    return true;
}

void ShaderParam::copyTo(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t elementSize,
                         uint32_t stride) const {
    // Spreads packed elements out to the stride: three 12-byte elements at stride 16 go from
    // offsets 0, 12, 24 to 0, 16, 32. Stride 0 means packed.
    if (stride != 0 && stride != elementSize) {
        for (uint32_t i = 0; i < count; ++i) std::memcpy(destination + i * stride, source + i * elementSize, elementSize);
    } else {
        std::memcpy(destination, source, size_t(count) * elementSize);
    }
}

void ShaderParam::setValues(const void* source, uint32_t count) {
    KESTO_ASSERT(count <= m_arrayLength, "shader parameter \"%s\": %u values for an array of %u", m_name, count,
                 unsigned(m_arrayLength));
    if (count > m_arrayLength) return; // when assertions are configured to go on
    m_writtenCount = uint16_t(count);
    m_dirty = 1;
    for (uint32_t d = 0; d < m_destinationCount; ++d)
        copyTo(static_cast<uint8_t*>(m_destinations[d]), static_cast<const uint8_t*>(source), count, m_elementSize,
               m_destinationStride);
}

void ShaderParam::setRawValues(const void* source, uint32_t count, uint32_t elementSize, uint32_t destinationStride) {
    m_dirty = 1;
    for (uint32_t d = 0; d < m_destinationCount; ++d)
        copyTo(static_cast<uint8_t*>(m_destinations[d]), static_cast<const uint8_t*>(source), count, elementSize,
               destinationStride);
}

void ShaderParam::setMatrix(const float* matrix16) {
    m_writtenCount = 1;
    m_dirty = 1;
    for (uint32_t d = 0; d < m_destinationCount; ++d) {
        auto* destination = static_cast<uint8_t*>(m_destinations[d]);
        if (m_destinationStride == 0 || m_destinationStride == 16) {
            std::memcpy(destination, matrix16, 64);
        } else {
            // Rows of four floats start a stride apart, so at stride 32 row 2 goes from float 8 to
            // byte 64.
            for (uint32_t row = 0; row < 4; ++row)
                std::memcpy(destination + row * m_destinationStride, matrix16 + row * 4, 16);
        }
    }
}

const char* ShaderProgram::builtInParamName(int32_t index) {
    static const char* const kNames[kBuiltInParamCount] = {"uModelView", "uProjection", "uModelViewProjection",
                                                           "uModelViewIT", "uTextureMatrix", "uBoneMatrices"};
    return index >= 0 && index < kBuiltInParamCount ? kNames[index] : nullptr;
}

ShaderProgram::ShaderProgram(const ShaderProgramDescription& description)
    : m_id(description.hash()), m_bindings(description.bindings) {
    for (uint8_t s = 0; s < ShaderStage::kCount; ++s)
        if (description.hasStage(s)) m_shaders[s] = ShaderResMgr::useShader(s, description.stage(s));
    m_params.reserve(16);
    // The built-in slots must exist before addParam indexes them. Slots without a parameter stay
    // null, hence the null checks in updateParams and findParam.
    m_params.assign(kBuiltInParamCount, nullptr);
}

ShaderProgram::~ShaderProgram() {
    for (ShaderParam*& param : m_params) {
        delete param;
        param = nullptr;
    }
    for (Shader*& shader : m_shaders) {
        if (shader) Resource::unuseIfManaged(shader);
        shader = nullptr;
    }
}

void ShaderProgram::updateParams() {
    for (ShaderParam* param : m_params)
        if (param) param->update();
}

int32_t ShaderProgram::findParam(const char* name) const {
    if (!name) return -1;
    // Runs backwards, so of two appended parameters with the same name the later one wins. An
    // empty list ends the loop before an index is used.
    for (size_t i = m_params.size(); i-- > 0;)
        if (m_params[i] && std::strncmp(m_params[i]->getName(), name, ShaderParam::kNameSize) == 0) return int32_t(i);
    return -1;
}

int32_t ShaderProgram::addParam(ShaderParam* param) {
    for (int32_t i = 0; i < kBuiltInParamCount; ++i)
        if (std::strncmp(param->getName(), builtInParamName(i), ShaderParam::kNameSize) == 0) {
            // A second parameter with a built-in name replaces the first, which is deleted here,
            // so pointers to the old one become invalid.
            delete m_params[size_t(i)];
            m_params[size_t(i)] = param;
            return i;
        }
    m_params.push_back(param);
    return int32_t(m_params.size() - 1);
}

} // namespace Kesto
