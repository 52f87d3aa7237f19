/*
 * Connects standard containers to a MemoryHeap by way of a heap pointer stored in each allocator.
 * Containers rebind the allocator to their internal node types, and the converting constructor
 * passes the same heap along.
 */
#pragma once
// The container allocator: standard containers of the engine allocate through a MemoryHeap
// (the global heap by default).

#include "engine/core/memory/Memory.h"

#include <cstddef>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kesto {

inline constexpr const char* kKestoConfigFile = "engine/core/memory/KestoConfig";

template <typename T>
class HeapAllocator {
public:
    using value_type = T;

    HeapAllocator() noexcept : m_heap(MemoryMgr::getGlobalHeap()) {}
    explicit HeapAllocator(MemoryHeap* heap) noexcept : m_heap(heap) {}
    template <typename U>
    HeapAllocator(const HeapAllocator<U>& other) noexcept : m_heap(other.heap()) {}

    // Alignment is never below 16; a type with alignof 32 gets 32. A null from the heap ends the
    // program, so containers see no exception.
    T* allocate(size_t n) {
        const size_t align = alignof(T) > 16 ? alignof(T) : 16;
        void* p = m_heap->alloc(n * sizeof(T), align, kKestoConfigFile, align > 16 ? 49 : 43);
        if (!p) throwBadAlloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept {
        if (p) m_heap->free(p, kKestoConfigFile, 54);
    }

    MemoryHeap* heap() const noexcept { return m_heap; }
    // Equal allocators can free each other's blocks; containers rely on this when they move or
    // swap storage.
    template <typename U>
    bool operator==(const HeapAllocator<U>& other) const noexcept { return m_heap == other.heap(); }

private:
    [[noreturn]] static void throwBadAlloc();
    MemoryHeap* m_heap;
};

// Defined in Memory.cpp, which keeps the fatal exit out of this template header.
[[noreturn]] void heapAllocatorFailed();
template <typename T>
void HeapAllocator<T>::throwBadAlloc() { heapAllocatorFailed(); }

// Engine containers: the standard ones carrying the engine allocator.
template <typename T>
using EngineVector = std::vector<T, HeapAllocator<T>>;
using EngineString = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;
// The allocator's value type must match the map's own, pair<const K, V>, with the key const.
template <typename K, typename V, typename Less = std::less<K>>
using EngineMap = std::map<K, V, Less, HeapAllocator<std::pair<const K, V>>>;
template <typename K, typename V, typename Hash = std::hash<K>, typename Eq = std::equal_to<K>>
using EngineHashMap = std::unordered_map<K, V, Hash, Eq, HeapAllocator<std::pair<const K, V>>>;

} // namespace Kesto
