#pragma once
// GPU buffers as the engine sees them: vertex, index and constant buffers written by mapping a
// range and unmapping it. The graphics backend implements them. Buffer creation flags: bits 0-1
// storage use, 0x04 32-bit indices, 0x08 host-visible memory mapped directly, 0x10 no CPU copy in
// the transient pools and device-local memory without staging.

#include <cstdint>

namespace Kesto {

namespace BufferFlags {
constexpr uint32_t kStorageMask = 0x3;
constexpr uint32_t kIndex32 = 0x4;
constexpr uint32_t kHostVisible = 0x8;
constexpr uint32_t kNoCpuCopy = 0x10;
} // namespace BufferFlags

constexpr uint32_t kMapToEnd = 0xFFFFFFFFu;

// The byte count of a map range (offset, size; size kMapToEnd = to the end) of a buffer of total
// bytes; false, with a warning naming the buffer, when the range does not lie inside the buffer.
bool resolveMapRange(uint32_t offset, uint32_t size, uint32_t total, const char* name, uint32_t* resolved);

class GpuBufferBase {
public:
    GpuBufferBase() = default;
    virtual ~GpuBufferBase() = default;
    GpuBufferBase(const GpuBufferBase&) = delete;
    GpuBufferBase& operator=(const GpuBufferBase&) = delete;

    // Address of byte offset of a writable copy of the range, or null when the range is refused.
    // The range reaches the GPU at unmap.
    virtual uint8_t* map(uint32_t offset, uint32_t size = kMapToEnd) = 0;
    virtual void unmap() = 0;
    // The text is not copied: it must outlive the buffer.
    virtual void setDebugName(const char* name) { m_debugName = name ? name : "No debug name"; }
    const char* getDebugName() const { return m_debugName; }
    virtual uint32_t getByteSize() const = 0;
    uint32_t getFlags() const { return m_flags; }

protected:
    uint32_t m_flags = 0;
    const char* m_debugName = "No debug name";
};

class VertexBuffer : public GpuBufferBase {
public:
    // stride = the end of the declaration's last element.
    void setFormat(uint8_t declarationId, uint32_t count, uint32_t flags);
    // Declaration 255, stride 1, count = bytes.
    void setRawFormat(uint32_t bytes, uint32_t flags);
    uint8_t getDeclarationId() const { return m_declarationId; }
    uint32_t getStride() const { return m_stride; }
    uint32_t getCount() const { return m_count; }
    uint32_t getByteSize() const override { return m_stride * m_count; }

protected:
    uint8_t m_declarationId = 255;
    uint32_t m_stride = 0;
    uint32_t m_count = 0;
};

class IndexBuffer : public GpuBufferBase {
public:
    void setFormat(uint32_t count, uint32_t flags);
    uint32_t getCount() const { return m_count; }
    bool has32BitIndices() const { return (m_flags & BufferFlags::kIndex32) != 0; }
    uint32_t getByteSize() const override { return m_count * (has32BitIndices() ? 4u : 2u); }

protected:
    uint32_t m_count = 0;
};

class ConstantBuffer : public GpuBufferBase {
public:
    void setFormat(uint32_t size, uint32_t flags) {
        m_size = size;
        m_flags = flags;
    }
    uint32_t getByteSize() const override { return m_size; }

protected:
    uint32_t m_size = 0;
};

} // namespace Kesto
