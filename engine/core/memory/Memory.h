#pragma once
// The engine heap: every allocation of the program goes through the global heap, because the
// global operators new and delete are replaced (Memory.cpp). The global heap sits on the system's
// aligned allocator, so tools that watch malloc (AddressSanitizer, ThreadSanitizer) still see
// every block.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Kesto {

// Abstract heap. File and line name the caller; the heaps of this engine accept and ignore them.
class MemoryHeap {
public:
    virtual ~MemoryHeap() = default;
    virtual void* alloc(uint64_t size, uint64_t align, const char* file, int32_t line) = 0;
    // New block of newSize bytes aligned to align, holding the old contents (no more than the
    // old block held); the old block is freed. A null block acts as alloc.
    virtual void* realloc(void* block, uint64_t newSize, uint64_t align, const char* file, int32_t line) = 0;
    virtual void free(void* block, const char* file, int32_t line) = 0;
    virtual std::pair<uint64_t, uint64_t> getUsage() = 0;
    virtual const char* getName() = 0;
    virtual uint64_t getQueryA() { return 0; }
    virtual uint64_t getQueryB() { return 0; }

    // Placement-style creation on a given heap (16-byte aligned).
    static void* allocFrom(uint64_t size, MemoryHeap* heap, const char* file, int32_t line);
    static void freeFrom(void* block, MemoryHeap* heap, const char* file, int32_t line);
};

class MemoryMgr {
public:
    class GlobalHeap final : public MemoryHeap {
    public:
        void* alloc(uint64_t size, uint64_t align, const char* file, int32_t line) override;
        void* realloc(void* block, uint64_t newSize, uint64_t align, const char* file, int32_t line) override;
        void free(void* block, const char* file, int32_t line) override;
        std::pair<uint64_t, uint64_t> getUsage() override { return {0, 0}; }
        const char* getName() override { return "GlobalHeap"; }
    };

    static constexpr int32_t kMaxHeaps = 8;

    // Built in a static buffer on first use and never destroyed.
    static MemoryMgr* GetSingleton(); // process-wide by nature: the heap
    static MemoryHeap* getGlobalHeap();

    // The registered heap whose range holds the address, else the global heap.
    MemoryHeap* findHeap(const void* address);
    // Registers a heap for [begin, end); false when 8 are registered already.
    bool registerHeap(MemoryHeap* heap, const void* begin, const void* end);
    int32_t getHeapCount() const { return m_count; }

private:
    void init();

    GlobalHeap m_global;
    int32_t m_count = 0;
    struct Range {
        uintptr_t begin;
        uintptr_t end;
    };
    Range m_ranges[kMaxHeaps];
    MemoryHeap* m_heaps[kMaxHeaps];
};

// C-library wrappers (file and line ignored).
void* memAlloc(size_t size, const char* file, int32_t line);
void memFree(void* block, const char* file, int32_t line);
void* memRealloc(void* block, size_t size, const char* file, int32_t line);
void memFreeChecked(void* block, const char* file, int32_t line);

// posix_memalign with the alignment raised to at least 8; null (and a printed line) on failure.
void* memAlignedAlloc(uint64_t size, uint64_t align, const char* file, int32_t line);
// New aligned block of newSize bytes; copies min(old block's size, newSize) bytes; frees the old block.
void* memAlignedRealloc(void* block, uint64_t newSize, uint64_t align, const char* file, int32_t line);

// Anchor referenced by the link options so that the replaced operators are always linked in.
extern "C" int kestoMemoryLinkAnchor;

} // namespace Kesto

#define KESTO_MEM_ALLOC(size) ::Kesto::memAlloc((size), __FILE__, __LINE__)
#define KESTO_MEM_FREE(block) ::Kesto::memFree((block), __FILE__, __LINE__)
#define KESTO_MEM_REALLOC(block, size) ::Kesto::memRealloc((block), (size), __FILE__, __LINE__)
