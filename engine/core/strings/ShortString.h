#pragma once
// Scratch string with an optional local buffer: texts that fit never touch the heap; longer
// ones move to a malloc'd block, and back to the local buffer on clear. Capacities are held in
// 21 bits: a text needing more than 2,097,151 bytes is refused with a message and the string is
// left as it was.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Kesto {

class ShortString {
public:
    static constexpr uint32_t kMaxCapacity = (1u << 21) - 1;

    ShortString() : ShortString(nullptr, 0) {}
    ~ShortString();
    ShortString(const ShortString&) = delete;
    ShortString& operator=(const ShortString&) = delete;

    const char* c_str() const { return m_data; }
    char* data() { return m_data; }
    uint32_t capacity() const { return m_word & kMaxCapacity; }
    uint32_t localSize() const { return (m_word >> 21) & 0x3FF; }
    bool holdsText() const { return (m_word & 0x80000000u) != 0; }
    bool isLocal() const { return m_local && m_data == m_local; }
    bool onHeap() const { return holdsText() && !isLocal(); }
    uint32_t length() const;

    void clear();
    // Makes room for n bytes (terminator included); the old text is lost when it grows.
    // False (with a message) when n is beyond the capacity limit.
    bool reserve(uint32_t n);
    // printf-style; the text's length, or -1 when it was refused.
    int32_t format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int32_t formatV(const char* fmt, va_list args);
    // Writes [first, last) (up to first's terminator when last is null) at position, ending the
    // text after it. Returns the characters written; 0 when refused (position past the end of the
    // text, or a result beyond the capacity limit).
    uint32_t insert(uint32_t position, const char* first, const char* last = nullptr);
    uint32_t append(const char* first, const char* last = nullptr);
    bool assign(const char* first, const char* last = nullptr);

protected:
    ShortString(char* local, uint32_t localSize);

private:
    void release();
    bool takeStorage(uint32_t need); // local buffer when need fits it, else a heap block
    char* m_data;
    uint32_t m_word;
    char* m_local;
};

template <uint32_t N>
class ShortStringN : public ShortString {
    static_assert(N > 0 && N <= 1023, "the local buffer size is held in 10 bits");

public:
    ShortStringN() : ShortString(m_buffer, N) {}

private:
    char m_buffer[N];
};

} // namespace Kesto
