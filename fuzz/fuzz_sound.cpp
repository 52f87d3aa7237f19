// The sound decoders over arbitrary bytes: the wave and Ogg loaders decode the whole input, then
// read it in chunks, plain and looping, as streams do.
#include "engine/audio/OggLoader.h"
#include "engine/audio/WaveLoader.h"
#include "engine/files/File.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

template <class Loader>
void decode(std::vector<uint8_t>& bytes) {
    Loader whole(new Kesto::MemFile(bytes.data(), static_cast<uint32_t>(bytes.size())));
    std::vector<uint8_t> out;
    uint8_t channels = 0;
    int32_t rate = 0;
    uint32_t size = 0;
    const uint8_t* samples = whole.decodeAll(out, channels, rate, size);
    if (samples && (size != out.size() || channels < 1 || channels > 2)) std::abort();
    if constexpr (std::is_same_v<Loader, Kesto::WaveLoader>) {
        if (samples && size % (2u * channels) != 0) std::abort(); // whole sample frames only
    }

    std::vector<uint8_t> chunk(4096);
    for (bool looping : {false, true}) {
        Loader stream(new Kesto::MemFile(bytes.data(), static_cast<uint32_t>(bytes.size())));
        stream.setLooping(looping);
        for (int i = 0; i < 8; ++i) {
            uint32_t got = 0;
            const bool more = stream.readChunk(static_cast<uint32_t>(chunk.size()), chunk.data(), channels, rate, got);
            if (got > chunk.size()) std::abort();
            if (!more) break;
        }
        stream.close();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    decode<Kesto::WaveLoader>(bytes);
    decode<Kesto::OggLoader>(bytes);
    return 0;
}
