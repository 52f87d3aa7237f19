/*
 * Runs the same serialize calls in either direction, chosen by initWrite or initRead. Writing goes
 * straight to the File, while reading goes through a FileReader made for it. The File is borrowed
 * and must stay alive until close or the next init. Without an open file, the serialize calls
 * return false.
 */
#include "engine/files/SerializeStream.h"

namespace Kesto {

void SerializeStream::initWrite(File* file) {
    close();
    m_reading = false;
    m_file = file;
}

void SerializeStream::initRead(File* file, uint32_t startOffset) {
    close();
    m_reading = true;
    m_file = file;
    m_reader = std::make_unique<FileReader>(file);
    m_reader->skip(startOffset);
}

void SerializeStream::close() {
    m_reader.reset();
    m_file = nullptr;
}

uint64_t SerializeStream::bytesLeft() const {
    // The mode outlives close, so a closed writer still answers all ones and a closed reader 0.
    if (!m_reading) return ~0ull;
    return m_reader ? m_reader->remaining() : 0;
}

bool SerializeStream::serializeVersion(const NamedIndex& tag) {
    // A copy is used because reading overwrites it, while the tag must stay intact for the
    // comparison.
    uint32_t version = tag.version;
    if (!m_reading) return m_file && m_file->writeFully(&version, 4);
    return m_reader && m_reader->read(&version, 4) == 4 && version == tag.version;
}

bool SerializeStream::serializeBytes(void* buffer, uint32_t n) {
    if (m_reading) return m_reader && m_reader->read(buffer, n) == n;
    return m_file && m_file->writeFully(buffer, n);
}

bool SerializeStream::serializeString(std::string& text) {
    if (m_reading) return m_reader && m_reader->readString(text);
    return m_file && m_file->writeString(text);
}

} // namespace Kesto
