#pragma once
// A vector that keeps its first N elements inside its owner and moves them to the heap only when
// it needs room for more. Once on the heap it stays there (clear keeps the storage).

#include <array>
#include <cstddef>
#include <vector>

template <class T, size_t N>
class InlineVector {
public:
    size_t size() const { return m_onHeap ? m_heap.size() : m_size; }
    bool empty() const { return size() == 0; }
    bool usesHeap() const { return m_onHeap; }

    T* data() { return m_onHeap ? m_heap.data() : m_inline.data(); }
    const T* data() const { return m_onHeap ? m_heap.data() : m_inline.data(); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    void push_back(const T& value) {
        if (m_onHeap) {
            m_heap.push_back(value);
            return;
        }
        if (m_size == N) {
            moveToHeap(2 * N);
            m_heap.push_back(value);
            return;
        }
        m_inline[m_size++] = value;
    }
    void pop_back() {
        if (m_onHeap) {
            m_heap.pop_back();
        } else if (m_size) {
            --m_size;
        }
    }
    void clear() {
        if (m_onHeap) {
            m_heap.clear();
        } else {
            m_size = 0;
        }
    }
    // New elements are copies of value.
    void resize(size_t count, const T& value = T()) {
        if (!m_onHeap && count > N) moveToHeap(count);
        if (m_onHeap) {
            m_heap.resize(count, value);
            return;
        }
        for (size_t i = m_size; i < count; ++i) m_inline[i] = value;
        m_size = count;
    }
    // Removes the element at index; the others keep their order.
    void erase(size_t index) {
        const size_t count = size();
        if (index >= count) return;
        T* items = data();
        for (size_t i = index + 1; i < count; ++i) items[i - 1] = items[i];
        pop_back();
    }

private:
    void moveToHeap(size_t capacity) {
        m_heap.reserve(capacity);
        m_heap.assign(m_inline.begin(), m_inline.begin() + static_cast<std::ptrdiff_t>(m_size));
        m_size = 0;
        m_onHeap = true;
    }

    std::array<T, N> m_inline{};
    std::vector<T> m_heap;
    size_t m_size = 0;
    bool m_onHeap = false;
};
