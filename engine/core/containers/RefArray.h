#pragma once
// Array of element pointers with a 16-bit capacity and count; slots at and after the count are
// null. It never owns the elements.

#include <cstdint>
#include <cstring>

namespace Kesto {

template <typename T>
class RefArray {
public:
    explicit RefArray(uint16_t capacity = 0) { reserve(capacity); }
    ~RefArray() { delete[] m_items; }
    RefArray(const RefArray&) = delete;
    RefArray& operator=(const RefArray&) = delete;

    uint16_t count() const { return m_count; }
    uint16_t capacity() const { return m_capacity; }
    T* operator[](uint16_t i) const { return m_items[i]; }
    T** begin() const { return m_items; }
    T** end() const { return m_items + m_count; }

    void add(T* item) {
        if (m_count == m_capacity) grow();
        m_items[m_count++] = item;
    }

    // Grows when full and again when the last slot is taken, then shifts up from index.
    void insert(uint16_t index, T* item) {
        if (m_count == m_capacity) grow();
        if (m_items[m_capacity - 1] != nullptr) grow();
        std::memmove(m_items + index + 1, m_items + index, sizeof(T*) * (m_capacity - 1 - index));
        m_items[index] = item;
        ++m_count;
    }

    int32_t indexOf(const T* item) const {
        for (uint16_t i = 0; i < m_count; ++i)
            if (m_items[i] == item) return i;
        return -1;
    }

    void removeAt(uint16_t index) {
        std::memmove(m_items + index, m_items + index + 1, sizeof(T*) * (m_count - index - 1));
        m_items[--m_count] = nullptr;
    }

    void clear() {
        for (uint16_t i = 0; i < m_capacity; ++i) m_items[i] = nullptr;
        m_count = 0;
    }

private:
    void reserve(uint16_t capacity) {
        T** items = new T*[capacity ? capacity : 1]();
        if (m_items) std::memcpy(items, m_items, sizeof(T*) * m_capacity);
        delete[] m_items;
        m_items = items;
        m_capacity = capacity ? capacity : 1;
    }
    void grow() { reserve(static_cast<uint16_t>(m_capacity * 2)); }

    T** m_items = nullptr;
    uint16_t m_capacity = 0;
    uint16_t m_count = 0;
};

} // namespace Kesto
