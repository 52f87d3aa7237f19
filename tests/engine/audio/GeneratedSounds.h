#pragma once
// Sound files made by the tests: RIFF WAVE bytes with chosen chunks, and Ogg Vorbis files encoded
// here from a generated tone.

#include <vorbis/vorbisenc.h>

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
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto emit = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0) emit(page);
    const long frames = static_cast<long>(seconds * static_cast<float>(rate));
    long done = 0;
    bool eos = false;
    while (!eos) {
        const long n = std::min(1024L, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.5f * std::sin(6.2831853f * (440.0f + 220.0f * c) *
                                                   static_cast<float>(done + i) / static_cast<float>(rate));
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    emit(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace AudioTest
