#pragma once
// Decodes Ogg Vorbis files (mono or stereo) into 16-bit PCM through vorbisfile, reading the file
// through the engine's file object. A stream of more than two channels is refused with one log
// line; corrupt data ends the sound where it starts.

#include "engine/audio/AudioLoader.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>

namespace Kesto {

class File;

class OggLoader : public AudioLoader {
public:
    // The file of the path, as the file manager opens it.
    explicit OggLoader(const char* path);
    // Takes the file object (null: a loader without samples).
    explicit OggLoader(File* file);
    ~OggLoader() override;
    OggLoader(const OggLoader&) = delete;
    OggLoader& operator=(const OggLoader&) = delete;

    uint8_t* decodeAll(std::vector<uint8_t>& buffer, uint8_t& channels, int32_t& frequency, uint32_t& size) override;
    bool readChunk(uint32_t size, uint8_t* destination, uint8_t& channels, int32_t& frequency,
                   uint32_t& bytesRead) override;
    void close() override;
    bool endReached() override { return m_endReached; }
    void rewind() override;
    void seekTo(int32_t position) override;
    int32_t tellPosition() override;

private:
    bool open();
    void report(uint8_t& channels, int32_t& frequency);

    static size_t readCallback(void* destination, size_t size, size_t count, void* source);
    static int seekCallback(void* source, ogg_int64_t offset, int whence);
    static long tellCallback(void* source);

    File* m_file;
    OggVorbis_File m_vorbis{};
    bool m_refused = false;
};

} // namespace Kesto
