#pragma once
// Sound files made by the tests: RIFF WAVE bytes with chosen chunks, and Ogg Vorbis files encoded
// here from a generated tone.

#include "tools/sounds/OggVorbisEncode.h"

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace AudioTest {

inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

struct WaveSpec {
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;
    bool listChunkFirst = false;
    uint32_t dataBytes = 1000;
    int64_t statedDataSize = -1; // -1: dataBytes
};

// The data bytes count 0, 1, 2, ... (mod 256), so any byte read shows where it came from.
inline std::vector<uint8_t> makeWave(const WaveSpec& spec) {
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    putU32(out, 0);
    putTag(out, "WAVE");
    if (spec.listChunkFirst) {
        putTag(out, "LIST");
        putU32(out, 6);
        out.insert(out.end(), {'I', 'N', 'F', 'O', 'x', 'y'});
    }
    putTag(out, "fmt ");
    putU32(out, spec.fmtSize);
    putU16(out, 1);
    putU16(out, spec.channels);
    putU32(out, spec.rate);
    putU32(out, spec.rate * spec.channels * spec.bits / 8);
    putU16(out, static_cast<uint16_t>(spec.channels * spec.bits / 8));
    putU16(out, spec.bits);
    for (uint32_t i = 16; i < spec.fmtSize; ++i) out.push_back(0);
    putTag(out, "data");
    putU32(out, spec.statedDataSize >= 0 ? static_cast<uint32_t>(spec.statedDataSize) : spec.dataBytes);
    for (uint32_t i = 0; i < spec.dataBytes; ++i) out.push_back(static_cast<uint8_t>(i));
    return out;
}

// Encodes seconds of a tone (a different pitch per channel) at quality 0.3.
inline std::vector<uint8_t> makeOgg(int channels, long rate, float seconds) {
    const long frames = static_cast<long>(seconds * static_cast<float>(rate));
    std::vector<float> samples(static_cast<size_t>(std::max(0L, frames) * std::max(0, channels)));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] =
                0.5f * std::sin(6.2831853f * (440.0f + 220.0f * c) * static_cast<float>(i) / static_cast<float>(rate));
    return SoundTools::encodeOggVorbis(samples, channels, rate, 0.3f, 7);
}

} // namespace AudioTest
