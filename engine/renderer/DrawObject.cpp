/*
 * Holds the per-instance constant data of a drawable and the type fields by which drawables are
 * grouped. setInstanceCount() lays out one allocation from the resource's block sizes; callers
 * then turn a parameter name into a handle with findParameter() and write values through
 * setParameter(). updateInstanceBounds() reads the world matrices back out of that data, so it has
 * to run after they are written. Enabling a variant changes the type's masks and hash but leaves
 * the instance data alone.
 */
#include "engine/renderer/DrawObject.h"

#include <cstring>

#include "engine/core/log/Log.h"
#include "engine/core/math/BoundingBox.h"
#include "engine/core/memory/Memory.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/GraphicStates.h"
#include "engine/renderer/NameRegistry.h"

namespace Kesto::BrimCpu {

DrawObject::DrawObject(DrawResource* resource) {
    type.resource = resource;
    type.passMask = resource ? resource->getPassMask(nullptr, 0) : 0;
}

DrawObject::~DrawObject() { freeData(); }

void DrawObject::freeData() {
    memFreeChecked(m_data, __FILE__, __LINE__);
    m_data = nullptr;
    m_bounds.reset();
    m_headerSize = m_dataSize = 0;
}

// The pass mask is left out because it follows from the resource and the variants. A type without
// a resource hashes the name as 0.
uint64_t DrawObject::ObjectType::typeHash() const {
    uint8_t bytes[12];
    const uint32_t name = resource ? resource->getId() : 0;
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(name >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[4 + i] = uint8_t(variantMask >> (8 * i));
    return fnv1a64(bytes, sizeof(bytes));
}

void DrawObject::enableMaterialVariant(uint32_t nameHash) {
    NameRegistry* registry = NameRegistry::getInstance();
    if (type.variantCount >= kMaxVariants || !registry) return;
    const uint8_t index = registry->getVariantIndex(nameHash);
    if (index == NameRegistry::kNoIndex) {
        logMessage("DrawObject: the material variant 0x%08x has no registry index; not enabled\n", nameHash);
        return;
    }
    const uint64_t bit = uint64_t(1) << (index % 64);
    if (type.variantMask & bit) return;
    ++type.variantCount;
    type.variantMask |= bit;
    uint32_t names[kMaxVariants];
    const uint32_t count = getEnabledVariantNames(names, kMaxVariants, 0);
    // The mask is asked for anew with the whole set of names, not extended by the new one, because
    // the resource picks each material's variant by the full set.
    type.passMask = type.resource ? type.resource->getPassMask(names, count) : 0;
}

// With bits 1, 2 and 4 set, skip 1 and max 2, bit 1 is passed over and the names of bits 2 and 4
// are written. Without a registry the result is 0.
uint32_t DrawObject::ObjectType::enabledVariantNames(uint32_t* out, uint32_t max, uint32_t skip) const {
    NameRegistry* registry = NameRegistry::getInstance();
    uint32_t written = 0, seen = 0;
    for (uint32_t bit = 0; bit < 64 && written < max && registry; ++bit) {
        if (!(variantMask & (uint64_t(1) << bit))) continue;
        if (seen++ < skip) continue;
        out[written++] = registry->getVariantName(bit);
    }
    return written;
}

uint32_t DrawObject::getBlockStride(uint32_t block) const {
    if (!type.resource) return 0;
    return block == 0 ? type.resource->getInstanceBlockSize() : type.resource->getSharedBlockSize();
}

uint32_t DrawObject::getBlockStart(uint32_t block) const {
    return block == 0 ? m_headerSize : m_headerSize + getInstanceCount() * getBlockStride(0);
}

void DrawObject::setInstanceCount(uint32_t n) {
    n &= kCountMask;
    // The same count still allocates while m_data is null, which is how a first call with 0 gets
    // its layout.
    if (getInstanceCount() == n && m_data) return;
    instanceWord = (instanceWord & ~kCountMask) | n;
    freeData();
    const uint32_t buffers = type.resource ? type.resource->getConstantBufferCount() : 0;
    // With 3 buffers, 2 instances and strides of 64 and 32, the header takes 16 bytes, block 1
    // starts at 144 and the data ends at 208, so the header entries read 16, 144, 208.
    m_headerSize = (4 * buffers + 15) & ~15u;
    m_dataSize = m_headerSize + n * (getBlockStride(0) + getBlockStride(1));
    // An empty layout still gets 16 bytes, so that m_data is set and the early return above works
    // for it too.
    m_data = static_cast<uint8_t*>(memAlignedAlloc(m_dataSize ? m_dataSize : 16, 16, __FILE__, __LINE__));
    // Parameters nobody writes (a state flag of a body that is never placed) read as 0.
    std::memset(m_data, 0, m_dataSize ? m_dataSize : 16);
    m_bounds.reset(new float[6 * size_t(n)]);
    static const float kEverything[6] = {-3.4028235e37f, -3.4028235e37f, -3.4028235e37f,
                                         3.4028235e37f, 3.4028235e37f, 3.4028235e37f};
    const float* local = type.resource ? type.resource->getBounds() : kEverything;
    for (uint32_t i = 0; i < n; ++i) std::memcpy(m_bounds.get() + 6 * size_t(i), local, 24);
    for (uint32_t b = 0; b < buffers; ++b) {
        const uint32_t offset = b == 0 ? getBlockStart(0) : b == 1 ? getBlockStart(1)
                                                                   : m_dataSize;
        std::memcpy(m_data + 4 * b, &offset, 4);
    }
}

ParameterHandle DrawObject::findParameter(uint32_t nameHash) const {
    if (!type.resource) return 0;
    const std::vector<ParameterRecord>& table = type.resource->getParameters();
    const ParameterRecord* record = type.resource->findParameterRecord(nameHash);
    if (!record) return 0;
    const uint32_t position = uint32_t(record - table.data());
    // The kind is at least 1, so a parameter at offset 0 still gives a non-zero handle. A shared
    // parameter at position 3 and offset 0x40 gives 0x00400302.
    return (record->inSharedBlock() ? 2u : 1u) | ((position & 0xFFu) << 8) | (uint32_t(record->offset) << 16);
}

bool DrawObject::setParameter(ParameterHandle handle, uint32_t instance, const void* source, uint32_t length) {
    if ((handle & 0xFF) == 0 || !m_data || instance >= getInstanceCount()) return false;
    const uint32_t block = (handle & 0xFF) == 1 ? 0 : 1;
    const uint32_t offset = handle >> 16, stride = getBlockStride(block);
    // The sum is 64-bit so that a huge length cannot wrap past the test. The limit is the
    // instance's stride, not the parameter's own size, so the caller keeps the length within the
    // parameter.
    if (uint64_t(offset) + length > stride) return false;
    std::memcpy(m_data + getBlockStart(block) + size_t(instance) * stride + offset, source, length);
    return true;
}

void DrawObject::updateInstanceBounds(uint32_t first, uint32_t count) {
    const ParameterHandle world = findParameter(worldMatrixName);
    if (!world || !m_data || !type.resource) return;
    const uint32_t block = (world & 0xFF) == 1 ? 0 : 1;
    const uint32_t offset = world >> 16, stride = getBlockStride(block);
    if (offset + 64 > stride) return;
    // Every box starts from the resource's box, not from the instance's previous one, so repeated
    // calls do not make it grow.
    const float* local = type.resource->getBounds();
    for (uint32_t i = first; i < first + count && i < getInstanceCount(); ++i) {
        float stored[16];
        std::memcpy(stored, m_data + getBlockStart(block) + size_t(i) * stride + offset, 64);
        Matrix44 matrix;
        // Transposes the stored matrix: elements 3, 7 and 11 land in m[12], m[13] and m[14].
        for (int k = 0; k < 16; ++k) matrix.m[(k % 4) * 4 + k / 4] = stored[k];
        BoundingBox box{{local[0], local[1], local[2]}, {local[3], local[4], local[5]}};
        box.transform(matrix);
        float* out = m_bounds.get() + 6 * size_t(i);
        const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        std::memcpy(out, values, sizeof(values));
    }
}

} // namespace Kesto::BrimCpu
