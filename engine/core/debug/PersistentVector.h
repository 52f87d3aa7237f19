#pragma once
// A paged vector: elements live in pages of a fixed count that are allocated one at a time and
// never move, so element addresses stay valid while the vector grows.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace Kesto {

template <typename T, uint32_t PageSize = 64>
class PersistentVector {
public:
    PersistentVector() = default;
    ~PersistentVector() { clear(); }
    PersistentVector(const PersistentVector&) = delete;
    PersistentVector& operator=(const PersistentVector&) = delete;

    uint64_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    T& operator[](uint64_t index) { return page(index)[index % PageSize]; }
    const T& operator[](uint64_t index) const { return page(index)[index % PageSize]; }

    template <typename... Args>
    T& emplaceBack(Args&&... args) {
        if (m_freeRoom == 0 || m_lastPage < 0) {
            m_pages.push_back(static_cast<T*>(::operator new(sizeof(T) * PageSize, std::align_val_t(alignof(T)))));
            ++m_lastPage;
            m_freeRoom = PageSize;
        }
        T* slot = m_pages[static_cast<size_t>(m_lastPage)] + (PageSize - m_freeRoom);
        new (slot) T(std::forward<Args>(args)...);
        --m_freeRoom;
        ++m_count;
        return *slot;
    }

    // Destroys the elements page by page and frees every page.
    void clear() {
        for (uint64_t i = 0; i < m_count; ++i) (*this)[i].~T();
        for (T* p : m_pages) ::operator delete(p, std::align_val_t(alignof(T)));
        m_pages.clear();
        m_count = 0;
        m_lastPage = -1;
        m_freeRoom = PageSize;
    }

private:
    T* page(uint64_t index) const { return m_pages[static_cast<size_t>(index / PageSize)]; }

    std::vector<T*> m_pages;
    uint64_t m_count = 0;
    int64_t m_lastPage = -1;
    uint32_t m_freeRoom = PageSize;
};

} // namespace Kesto
