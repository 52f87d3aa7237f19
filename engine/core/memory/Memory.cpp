/*
 * Stacks the global operators on the heap manager, and the manager's global heap on posix_memalign
 * and free. The new operators ask the global heap, while the delete operators look up the owner by
 * address, so a block inside a registered range returns to that heap. The manager is set up by
 * whichever call needs it first, which lets allocations in static initialisers work in any order.
 * On failure, plain new ends the program and the nothrow forms return null.
 */
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/memory/OutOfMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace Kesto {

int kestoMemoryLinkAnchor = 0; // C linkage from the declaration

namespace {

// Raw storage, so no destructor is run at exit and late deletes still find a working manager.
alignas(MemoryMgr) unsigned char s_mgrStorage[sizeof(MemoryMgr)];
unsigned char s_mgrConstructed = 0;

// The allocation paths must not allocate while reporting: plain stdio on stderr.
void reportAlignFailure(int code) {
    std::fprintf(stderr, "posix_memalign : %d\n", code);
}

// The message is built on the stack, because the heap has just failed.
[[noreturn]] void outOfMemory(size_t size) {
    char what[96];
    std::snprintf(what, sizeof what, "the engine heap could not allocate %zu bytes", size);
    exitOutOfMemory(what);
}

} // namespace

// _Exit runs no atexit handlers or static destructors, so pending standard output is flushed
// first.
void exitOutOfMemory(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "Error: out of memory: %s; the program ends\n", what ? what : "");
    std::fflush(stderr);
    std::_Exit(1);
}

void* memAlloc(size_t size, const char*, int32_t) { return std::malloc(size); }
void memFree(void* block, const char*, int32_t) { std::free(block); }
void* memRealloc(void* block, size_t size, const char*, int32_t) { return std::realloc(block, size); }
void memFreeChecked(void* block, const char*, int32_t) {
    if (block) std::free(block);
}

void* memAlignedAlloc(uint64_t size, uint64_t align, const char*, int32_t) {
    // posix_memalign wants a power of two that is a multiple of the pointer size. An align of 4 is
    // raised to 8, but 12 passes through and fails with a null result.
    const size_t effective = align > 8 ? static_cast<size_t>(align) : 8;
    void* result = nullptr;
    const int code = posix_memalign(&result, effective, static_cast<size_t>(size));
    if (code != 0) {
        reportAlignFailure(code);
        return nullptr;
    }
    return result;
}

// Moves the data to a new block even when shrinking, so pointers into the old block become invalid
// on success.
void* memAlignedRealloc(void* block, uint64_t newSize, uint64_t align, const char* file, int32_t line) {
    void* fresh = memAlignedAlloc(newSize, align, file, line);
    if (!fresh) return nullptr; // the old block stays valid, as with realloc
    if (block) {
        // Works only for blocks of the C library's allocator, not for addresses inside a
        // registered heap. The usable size may exceed what was requested: with 104 usable bytes, a
        // newSize of 200 copies 104 and a newSize of 64 copies 64.
        const size_t oldSize = malloc_usable_size(block);
        const size_t n = oldSize < newSize ? oldSize : static_cast<size_t>(newSize);
        std::memcpy(fresh, block, n);
        std::free(block);
    }
    return fresh;
}

void* MemoryMgr::GlobalHeap::alloc(uint64_t size, uint64_t align, const char* file, int32_t line) {
    return memAlignedAlloc(size, align, file, line);
}
void* MemoryMgr::GlobalHeap::realloc(void* block, uint64_t newSize, uint64_t align, const char* file, int32_t line) {
    return memAlignedRealloc(block, newSize, align, file, line);
}
void MemoryMgr::GlobalHeap::free(void* block, const char* file, int32_t line) { memFreeChecked(block, file, line); }

void* MemoryHeap::allocFrom(uint64_t size, MemoryHeap* heap, const char* file, int32_t line) {
    return heap->alloc(size, 16, file, line);
}
void MemoryHeap::freeFrom(void* block, MemoryHeap* heap, const char* file, int32_t line) {
    heap->free(block, file, line);
}

// The manager's constructor does not run on the static buffer, so this sets every field. The
// placement new gives m_global its virtual table, without which alloc and free could not be
// called.
void MemoryMgr::init() {
    new (&m_global) GlobalHeap();
    m_count = 0;
    std::memset(m_ranges, 0, sizeof m_ranges);
    std::memset(m_heaps, 0, sizeof m_heaps);
}

MemoryMgr* MemoryMgr::GetSingleton() {
    MemoryMgr* mgr = reinterpret_cast<MemoryMgr*>(s_mgrStorage);
    // The flag and buffer are zero before any initialiser runs, so this test is valid however
    // early the first allocation comes.
    if (s_mgrConstructed != 1) {
        // First use happens during static initialisation, before any other thread exists.
        s_mgrConstructed = 1;
        mgr->init();
    }
    return mgr;
}

MemoryHeap* MemoryMgr::getGlobalHeap() { return &GetSingleton()->m_global; }

// The begin address belongs to the range and the end does not: for [0x1000, 0x2000), 0x1FFF
// matches and 0x2000 does not. Where ranges overlap, the heap registered first wins.
MemoryHeap* MemoryMgr::findHeap(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (int32_t i = 0; i < m_count; ++i)
        if (m_ranges[i].begin <= a && a < m_ranges[i].end) return m_heaps[i];
    return &m_global;
}

// There is no way to unregister, so a heap must outlive any lookup of an address in its range.
bool MemoryMgr::registerHeap(MemoryHeap* heap, const void* begin, const void* end) {
    if (!heap || m_count >= kMaxHeaps) return false;
    m_ranges[m_count] = {reinterpret_cast<uintptr_t>(begin), reinterpret_cast<uintptr_t>(end)};
    m_heaps[m_count] = heap;
    ++m_count;
    return true;
}

void heapAllocatorFailed() { exitOutOfMemory("the engine heap could not serve a container allocation"); }

} // namespace Kesto

// ---- Global operators: every new and delete of the program goes through the engine heap. ----

namespace {
inline void* engineNew(size_t size, size_t align) {
    Kesto::MemoryMgr* mgr = Kesto::MemoryMgr::GetSingleton();
    // A request for zero bytes becomes one byte, because new must return a non-null, distinct
    // pointer and posix_memalign may return null for size 0.
    return mgr->getGlobalHeap()->alloc(size ? size : 1, align, "", 0);
}
// Ends the program instead of throwing std::bad_alloc; no new-handler is called.
inline void* engineNewChecked(size_t size, size_t align) {
    void* p = engineNew(size, align);
    if (!p) Kesto::outOfMemory(size);
    return p;
}
// Deleting null normally reaches the global heap, whose free ignores it.
inline void engineDelete(void* block) {
    Kesto::MemoryMgr* mgr = Kesto::MemoryMgr::GetSingleton();
    mgr->findHeap(block)->free(block, "", 0);
}
} // namespace

void* operator new(size_t size) { return engineNewChecked(size, 16); }
void* operator new[](size_t size) { return engineNewChecked(size, 16); }
// The nothrow forms skip the check, so their callers must test for null.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return engineNew(size, 16); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return engineNew(size, 16); }
void* operator new(size_t size, std::align_val_t align) { return engineNewChecked(size, static_cast<size_t>(align)); }
void* operator new[](size_t size, std::align_val_t align) { return engineNewChecked(size, static_cast<size_t>(align)); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return engineNew(size, static_cast<size_t>(align));
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return engineNew(size, static_cast<size_t>(align));
}

// Size and alignment arguments are dropped in the forms below, since the address alone identifies
// the heap and the block.
void operator delete(void* block) noexcept { engineDelete(block); }
void operator delete[](void* block) noexcept { engineDelete(block); }
void operator delete(void* block, size_t) noexcept { engineDelete(block); }
void operator delete[](void* block, size_t) noexcept { engineDelete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { engineDelete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { engineDelete(block); }
void operator delete(void* block, std::align_val_t) noexcept { engineDelete(block); }
void operator delete[](void* block, std::align_val_t) noexcept { engineDelete(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { engineDelete(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { engineDelete(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { engineDelete(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { engineDelete(block); }
