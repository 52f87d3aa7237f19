/*
 * Turns a compressed Vorbis stream into PCM, either whole through decodeAll() or piece by piece
 * through readChunk(). Both call open(), which does nothing once the stream is open, and pull data
 * from the file through static callbacks that get the File as their source pointer. close() undoes
 * a successful open(); decodeAll() calls it when done, while readChunk() leaves the stream open so
 * that the next call goes on from there.
 */
#include "engine/audio/OggLoader.h"

#include "engine/audio/AudioFiles.h"
#include "engine/core/log/Log.h"
#include "engine/files/File.h"

#include <cstdio>

namespace Kesto {

namespace {
// The room in bytes offered to ov_read() in each round of decodeAll().
constexpr uint32_t kStep = 44100;
} // namespace

OggLoader::OggLoader(const char* path) : m_file(openSoundFile(path)) {}

OggLoader::OggLoader(File* file) : m_file(file) {}

OggLoader::~OggLoader() {
    // The decoder state is cleared before the file it was opened on is deleted.
    close();
    delete m_file;
}

size_t OggLoader::readCallback(void* destination, size_t size, size_t count, void* source) {
    auto* file = static_cast<File*>(source);
    if (size == 0 || count == 0) return 0;
    const uint64_t wanted = static_cast<uint64_t>(size) * count;
    const uint32_t n = file->read(destination, wanted > 0x7fffffffu ? 0x7fffffffu : static_cast<uint32_t>(wanted));
    // The decoder counts whole items, not bytes: 22 bytes read with size 4 give 5.
    return n / size;
}

int OggLoader::seekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<File*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->tell();
    } else if (whence == SEEK_END) {
        base = file->getSize();
    } else if (whence != SEEK_SET) {
        return -1;
    }
    const ogg_int64_t target = base + offset;
    // The end itself is a legal target: in a file of 1000 bytes, SEEK_END with offset 0 gives 1000
    // and passes, while offset 1 gives 1001 and fails.
    if (target < 0 || target > static_cast<ogg_int64_t>(file->getSize())) return -1; // a failed seek
    file->seek(static_cast<uint32_t>(target));
    return 0;
}

long OggLoader::tellCallback(void* source) { return static_cast<long>(static_cast<File*>(source)->tell()); }

bool OggLoader::open() {
    if (m_opened) return true;
    if (!m_file || m_refused) return false;
    if (!m_file->open(File::kModeRead)) return false;
    // The close callback is null, so ov_clear() leaves the file open and this class has to close
    // it.
    const ov_callbacks callbacks = {readCallback, seekCallback, nullptr, tellCallback};
    if (ov_open_callbacks(m_file, &m_vorbis, nullptr, 0, callbacks) != 0) {
        m_file->close();
        return false;
    }
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        printText("OggLoader: %s has %d channels; only mono or stereo is played\n", m_file->getPath().c_str(),
                  info ? info->channels : 0);
        ov_clear(&m_vorbis);
        m_file->close();
        // This refusal is final, so its log line appears once; a file that failed to open above is
        // tried again at the next call.
        m_refused = true;
        return false;
    }
    m_opened = true;
    return true;
}

void OggLoader::report(uint8_t& channels, int32_t& frequency) {
    if (const vorbis_info* info = ov_info(&m_vorbis, -1)) {
        channels = static_cast<uint8_t>(info->channels);
        frequency = static_cast<int32_t>(info->rate);
    }
}

uint8_t* OggLoader::decodeAll(std::vector<uint8_t>& buffer, uint8_t& channels, int32_t& frequency, uint32_t& size) {
    size = 0;
    if (!open()) return nullptr;
    report(channels, frequency);
    // One scratch buffer per decoding thread grows to the longest sound met.
    thread_local std::vector<uint8_t> scratch;
    uint64_t total = 0;
    for (;;) {
        // Room for a full step is made before each read: with 4096 bytes decoded, the scratch
        // buffer needs 4096 + 44100 = 48196.
        if (scratch.size() < total + kStep) scratch.resize(total + kStep);
        int section = 0;
        const long n = ov_read(&m_vorbis, reinterpret_cast<char*>(scratch.data() + total), static_cast<int>(kStep), 0,
                               2, 1, &section);
        if (n <= 0) break; // the end, or corrupt data: the sound ends there
        total += static_cast<uint64_t>(n);
        // Stops before another step could take the total past 32 bits, the width of size.
        if (total > 0xffffffffull - kStep) break;
    }
    close();
    size = static_cast<uint32_t>(total);
    buffer.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(total));
    return size ? buffer.data() : nullptr;
}

bool OggLoader::readChunk(uint32_t size, uint8_t* destination, uint8_t& channels, int32_t& frequency,
                          uint32_t& bytesRead) {
    bytesRead = 0;
    if (!open()) return false;
    if (size == 0) return true;
    uint32_t got = 0;
    bool wrapped = false; // wrapped with nothing read since: the stream holds no samples
    while (got < size) {
        m_endReached = false;
        int section = 0;
        const uint32_t room = size - got;
        long n = ov_read(&m_vorbis, reinterpret_cast<char*>(destination + got),
                         static_cast<int>(room > 0x7fffffffu ? 0x7fffffffu : room), 0, 2, 1, &section);
        if (n <= 0) {
            m_endReached = true;
            // Without looping, a request for 1000 bytes with 300 left ends here with bytesRead 300
            // and false. An error ends a looping stream too, since going back would meet it again.
            if (!m_looping || n < 0 || wrapped) {
                if (got > 0) report(channels, frequency);
                bytesRead = got;
                return false;
            }
            ov_raw_seek(&m_vorbis, 0);
            wrapped = true;
            continue;
        }
        wrapped = false;
        got += static_cast<uint32_t>(n);
    }
    report(channels, frequency);
    bytesRead = got;
    return true;
}

void OggLoader::close() {
    if (!m_opened) return;
    ov_clear(&m_vorbis);
    if (m_file && m_file->isOpen()) m_file->close();
    m_opened = false;
}

void OggLoader::rewind() {
    if (m_opened) ov_raw_seek(&m_vorbis, 0);
}

void OggLoader::seekTo(int32_t position) {
    // The position counts PCM samples, not bytes; a closed stream is opened first.
    if (open()) ov_pcm_seek(&m_vorbis, position);
}

int32_t OggLoader::tellPosition() { return m_opened ? static_cast<int32_t>(ov_pcm_tell(&m_vorbis)) : -1; }

} // namespace Kesto
