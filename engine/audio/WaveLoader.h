#pragma once
// Reads RIFF WAVE files of 16-bit PCM, mono or stereo, whole or chunk by chunk. The header is
// checked against the file: a chunk that passes the end of the file ends the parse as a failure,
// the data is clamped to the bytes the file holds and trimmed to whole sample frames, and a file
// of other samples (not 16-bit, no channel, more than two, rate 0) is refused with one log line.

#include "engine/audio/AudioLoader.h"

#include <cstdint>

namespace Kesto {

class File;

class WaveLoader : public AudioLoader {
public:
    // The file of the path, as the file manager opens it.
    explicit WaveLoader(const char* path);
    // Takes the file object (null: a loader without samples).
    explicit WaveLoader(File* file);
    ~WaveLoader() override;
    WaveLoader(const WaveLoader&) = delete;
    WaveLoader& operator=(const WaveLoader&) = delete;

    uint8_t* decodeAll(std::vector<uint8_t>& buffer, uint8_t& channels, int32_t& frequency, uint32_t& size) override;
    bool readChunk(uint32_t size, uint8_t* destination, uint8_t& channels, int32_t& frequency,
                   uint32_t& bytesRead) override;
    void close() override;
    bool endReached() override { return m_endReached; }
    void rewind() override;
    void seekTo(int32_t position) override;
    int32_t tellPosition() override;
    virtual bool parseHeader();

    uint32_t getDataSize() const { return m_dataSize; }
    uint32_t getDataStart() const { return m_dataStart; }
    uint32_t getReadPosition() const { return m_readPosition; }

private:
    // Opens the file and parses the header when needed; justOpened tells whether it opened now.
    bool prepare(bool* justOpened);
    void closeFile();

    File* m_file;
    bool m_headerParsed = false;
    bool m_headerFailed = false;
    uint32_t m_frequency = 0;
    uint16_t m_channels = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_dataStart = 44;
    uint32_t m_readPosition = 44;
};

} // namespace Kesto
