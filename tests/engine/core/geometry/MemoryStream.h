#pragma once
// Two-way byte streams over memory for the serialisers' tests: one that can tell the bytes left
// while reading, and one that cannot.

#include <cstdint>
#include <cstring>
#include <vector>

namespace KestoTest {

class BlindMemoryStream {
public:
    bool isReading() const { return m_reading; }
    void startReading() {
        m_reading = true;
        m_pos = 0;
    }
    bool serializeU32(uint32_t& v) { return serializeBytes(&v, 4); }
    bool serializeBytes(void* data, uint64_t n) {
        if (m_reading) {
            if (m_bytes.size() - m_pos < n) {
                m_pos = m_bytes.size();
                return false;
            }
            std::memcpy(data, m_bytes.data() + m_pos, n);
            m_pos += n;
            return true;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return true;
    }
    void putU32(uint32_t v) { serializeBytes(&v, 4); }

    std::vector<uint8_t> m_bytes;

protected:
    bool m_reading = false;
    size_t m_pos = 0;
};

class MemoryStream : public BlindMemoryStream {
public:
    uint64_t bytesLeft() const { return m_bytes.size() - m_pos; }
};

} // namespace KestoTest
