#pragma once
// A paged vector: elements live in pages of a fixed count that are allocated one at a time and
// never move, so element addresses stay valid while the vector grows. Pages come from the engine
// heap with the vector's own alignment (at least the element's). reset() empties the vector but
// keeps its pages, so that the next appends reuse the same memory; clear() frees them.

#include "engine/core/memory/Memory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace Kesto {

template <typename T, uint32_t PageSize = 64>
class PersistentVector {
public:
    explicit PersistentVector(uint32_t alignment = alignof(T))
        : m_alignment(alignment < alignof(T) ? static_cast<uint32_t>(alignof(T)) : alignment) {}
    ~PersistentVector() { clear(); }
    PersistentVector(const PersistentVector&) = delete;
    PersistentVector& operator=(const PersistentVector&) = delete;

    uint64_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Pages owned, in use or kept for reuse.
    size_t pageCount() const { return m_pages.size(); }
    uint32_t alignment() const { return m_alignment; }
    T& operator[](uint64_t index) { return page(index)[index % PageSize]; }
    const T& operator[](uint64_t index) const { return page(index)[index % PageSize]; }

    template <typename... Args>
    T& emplaceBack(Args&&... args) {
        if (m_fill == PageSize) {
            ++m_page;
            m_fill = 0;
            if (static_cast<size_t>(m_page) >= m_pages.size()) {
                m_pages.push_back(static_cast<T*>(
                    memAlignedAlloc(sizeof(T) * PageSize, m_alignment, "PersistentVector", __LINE__)));
            }
        }
        T* slot = m_pages[static_cast<size_t>(m_page)] + m_fill;
        new (slot) T(std::forward<Args>(args)...);
        ++m_fill;
        ++m_count;
        return *slot;
    }

    // Destroys the elements in index order and empties the vector; the pages are kept.
    void reset() {
        for (uint64_t i = 0; i < m_count; ++i) (*this)[i].~T();
        m_count = 0;
        m_page = -1;
        m_fill = PageSize;
    }

    // Destroys the elements and frees every page.
    void clear() {
        reset();
        for (T* p : m_pages) memFreeChecked(p, "PersistentVector", __LINE__);
        m_pages.clear();
        m_pages.shrink_to_fit();
    }

private:
    T* page(uint64_t index) const { return m_pages[static_cast<size_t>(index / PageSize)]; }

    std::vector<T*> m_pages;
    uint64_t m_count = 0;
    int64_t m_page = -1;        // page being filled; -1 while empty
    uint32_t m_fill = PageSize; // elements in that page
    uint32_t m_alignment;
};

} // namespace Kesto
