/*
 * Turns a wave file into raw sample bytes, either in one go or piece by piece with optional
 * looping. Each reading call first goes through prepare, which opens the file on demand and parses
 * the header once. The header fixes where the samples start and how many there are, and later
 * reads stay inside that window. m_readPosition remembers the place across a close, so chunked
 * reading can go on after the file is reopened.
 */
#include "engine/audio/WaveLoader.h"

#include "engine/audio/AudioFiles.h"
#include "engine/core/log/Log.h"
#include "engine/files/File.h"

#include <algorithm>
#include <cstring>

namespace Kesto {

WaveLoader::WaveLoader(const char* path) : m_file(openSoundFile(path)) {}

WaveLoader::WaveLoader(File* file) : m_file(file) {}

WaveLoader::~WaveLoader() {
    closeFile();
    delete m_file;
}

// Keeps the header results and m_readPosition, so a later read reopens the file without parsing it
// again.
void WaveLoader::closeFile() {
    if (m_file && m_file->isOpen()) m_file->close();
    m_opened = false;
}

// A bad header is remembered and refuses every later call, while a failed open is not, so the next
// call tries again.
bool WaveLoader::prepare(bool* justOpened) {
    if (justOpened) *justOpened = false;
    if (!m_file || m_headerFailed) return false;
    if (!m_opened) {
        if (!m_file->open(File::kModeRead)) return false;
        m_opened = true;
        if (justOpened) *justOpened = true;
    }
    if (!m_headerParsed && !parseHeader()) {
        m_headerFailed = true;
        closeFile();
        return false;
    }
    return true;
}

namespace {

// Reads exactly n bytes, or answers false.
bool readExactly(File& file, void* into, uint32_t n) { return file.read(into, n) == n; }

// Building the value byte by byte gives the same result on any host byte order: 44 AC 00 00 in hex
// is 68 + 172 * 256 = 44100.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Finds the chunk with the id from the current position, skipping others; on success the file
// stands at the chunk's body and size holds its stated size.
bool findChunk(File& file, uint64_t fileSize, const char* id, uint32_t& size) {
    uint8_t header[8];
    while (readExactly(file, header, 8)) {
        size = le32(header + 4);
        if (std::memcmp(header, id, 4) == 0) return true;
        // Added in 64 bits: position 36 plus a stated size of 4294967295 would wrap to 35 in 32
        // bits and send the search backwards.
        const uint64_t next = static_cast<uint64_t>(file.tell()) + size;
        if (next > fileSize) return false; // past the end: no endless skip, no wrap
        file.seek(static_cast<uint32_t>(next));
    }
    return false;
}

} // namespace

bool WaveLoader::parseHeader() {
    if (!m_opened || !m_file) return false;
    const uint64_t fileSize = m_file->getSize();
    m_file->seek(0);
    uint8_t riff[12];
    if (!readExactly(*m_file, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    uint32_t fmtSize = 0;
    if (!findChunk(*m_file, fileSize, "fmt ", fmtSize) || fmtSize < 16) return false;
    uint8_t fmt[16];
    if (!readExactly(*m_file, fmt, 16)) return false;
    // The format chunk may be longer than the 16 bytes used here; with a size of 18 the two extra
    // bytes are stepped over to reach the next chunk.
    const uint64_t afterFmt = static_cast<uint64_t>(m_file->tell()) + (fmtSize - 16);
    if (afterFmt > fileSize) return false;
    m_file->seek(static_cast<uint32_t>(afterFmt));
    m_channels = le16(fmt + 2);
    m_frequency = le32(fmt + 4);
    const uint16_t bits = le16(fmt + 14);
    uint32_t dataSize = 0;
    if (!findChunk(*m_file, fileSize, "data", dataSize)) return false;
    if (bits != 16 || m_channels == 0 || m_channels > 2 || m_frequency == 0) {
        printText("WaveLoader: %s holds %u-bit samples in %u channels at %u Hz; only 16-bit mono or stereo is played\n",
                  m_file->getPath().c_str(), static_cast<unsigned>(bits), static_cast<unsigned>(m_channels),
                  static_cast<unsigned>(m_frequency));
        return false;
    }
    m_dataStart = m_file->tell();
    // The stated size may pass the end of the file: only the bytes there are read, in whole frames.
    const uint64_t available = fileSize > m_dataStart ? fileSize - m_dataStart : 0;
    const uint32_t frame = static_cast<uint32_t>(m_channels) * 2u;
    m_dataSize = static_cast<uint32_t>(std::min<uint64_t>(dataSize, available));
    // A stereo frame is 4 bytes, so 1003 available bytes become 1000 and no read ends in half a
    // frame.
    m_dataSize -= m_dataSize % frame;
    m_readPosition = m_dataStart;
    m_headerParsed = true;
    return true;
}

// The returned pointer is into buffer and goes stale when the caller resizes it. m_readPosition is
// left alone, so a chunked read in progress can continue afterwards.
uint8_t* WaveLoader::decodeAll(std::vector<uint8_t>& buffer, uint8_t& channels, int32_t& frequency, uint32_t& size) {
    size = 0;
    if (!prepare(nullptr)) return nullptr;
    m_file->seek(m_dataStart);
    buffer.resize(m_dataSize);
    size = m_dataSize ? m_file->read(buffer.data(), m_dataSize) : 0;
    buffer.resize(size);
    channels = static_cast<uint8_t>(m_channels);
    frequency = static_cast<int32_t>(m_frequency);
    closeFile();
    return size ? buffer.data() : nullptr;
}

// False does not mean that nothing was read: bytesRead may still hold the last piece. With 1000
// data bytes and a request for 1500 from the start, a plain read gives 1000 and false; a looping
// one wraps, gives 1500 and true, and sets m_endReached.
bool WaveLoader::readChunk(uint32_t size, uint8_t* destination, uint8_t& channels, int32_t& frequency,
                           uint32_t& bytesRead) {
    bytesRead = 0;
    bool justOpened = false;
    if (!prepare(&justOpened)) return false;
    // A freshly opened file does not stand where the last chunk ended, so the saved position is
    // restored.
    if (justOpened) m_file->seek(m_readPosition);
    m_endReached = false;
    if (size == 0) return true;
    const uint32_t end = m_dataStart + m_dataSize;
    uint32_t got = 0;
    bool wrapped = false; // wrapped with nothing read since: the data cannot be read
    while (got < size) {
        const uint32_t position = m_file->tell();
        // Clamped to 0, since the unsigned difference would turn huge once the position is past
        // the end.
        const uint32_t left = end > position ? end - position : 0;
        const uint32_t n = m_file->read(destination + got, std::min(size - got, left));
        got += n;
        m_readPosition += n;
        if (n > 0) wrapped = false;
        if (m_file->tell() >= end || n == 0) {
            m_endReached = true;
            if (!m_looping || m_dataSize == 0 || (n == 0 && wrapped)) {
                if (got > 0) {
                    channels = static_cast<uint8_t>(m_channels);
                    frequency = static_cast<int32_t>(m_frequency);
                }
                bytesRead = got;
                return false;
            }
            m_file->seek(m_dataStart);
            m_readPosition = m_dataStart;
            wrapped = true;
        }
    }
    channels = static_cast<uint8_t>(m_channels);
    frequency = static_cast<int32_t>(m_frequency);
    bytesRead = got;
    return true;
}

void WaveLoader::close() { closeFile(); }

// Works on a closed file too: the saved position takes effect at the next open in readChunk.
void WaveLoader::rewind() {
    m_readPosition = m_dataStart;
    if (m_opened) m_file->seek(m_dataStart);
}

// The position counts from the start of the file, like the one tellPosition gives, so the first
// sample lies at m_dataStart and not at 0.
void WaveLoader::seekTo(int32_t position) {
    if (!prepare(nullptr)) return;
    m_file->seek(static_cast<uint32_t>(position));
    m_readPosition = m_file->tell();
}

int32_t WaveLoader::tellPosition() { return m_opened ? static_cast<int32_t>(m_file->tell()) : -1; }

} // namespace Kesto
