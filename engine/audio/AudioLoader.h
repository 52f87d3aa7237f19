#pragma once
// Turns one sound file into signed 16-bit PCM, whole or chunk by chunk. This base decodes nothing.

#include <cstdint>
#include <vector>

namespace Kesto {

class AudioLoader {
public:
    virtual ~AudioLoader() = default;

    // The samples of the whole file in buffer (its address answered), null when there are none.
    virtual uint8_t* decodeAll(std::vector<uint8_t>& buffer, uint8_t& channels, int32_t& frequency, uint32_t& size) {
        (void)buffer, (void)channels, (void)frequency;
        size = 0;
        return nullptr;
    }
    // Up to size bytes into destination; true while data may follow.
    virtual bool readChunk(uint32_t size, uint8_t* destination, uint8_t& channels, int32_t& frequency,
                           uint32_t& bytesRead) {
        (void)size, (void)destination, (void)channels, (void)frequency;
        bytesRead = 0;
        return false;
    }
    virtual void close() {}
    virtual void setLooping(bool looping) { m_looping = looping; }
    bool isLooping() const { return m_looping; }
    virtual bool endReached() { return false; }
    virtual void rewind() {}
    virtual void seekTo(int32_t position) { (void)position; }
    virtual int32_t tellPosition() { return -1; }

protected:
    bool m_looping = false;
    bool m_endReached = false;
    bool m_opened = false;
};

} // namespace Kesto
