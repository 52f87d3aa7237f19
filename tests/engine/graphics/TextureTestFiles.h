#pragma once
// Image files made in memory for the texture tests: PNG through the encoder, PVR containers by
// hand, and a file manager that serves them.

#include "engine/files/FileMgr.h"

#include <lodepng.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace KestoTest {

inline const uint8_t kPngSignatureBytes[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Raw samples as the encoder takes them (16-bit samples big-endian), stored without conversion.
inline std::vector<uint8_t> makePng(unsigned w, unsigned h, LodePNGColorType type, unsigned depth,
                                    const std::vector<uint8_t>& raw) {
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_raw.colortype = type;
    state.info_raw.bitdepth = depth;
    state.info_png.color.colortype = type;
    state.info_png.color.bitdepth = depth;
    std::vector<uint8_t> out;
    lodepng::encode(out, raw, w, h, state);
    return out;
}

inline uint32_t paletteEntry(uint32_t i) { return (0x10u + i) << 24 | (0x20u + i) << 16 | (0x30u + i) << 8 | 0xFFu; }

inline std::vector<uint8_t> makePalettePng(unsigned w, unsigned h, const std::vector<uint8_t>& indices,
                                           uint32_t paletteSize) {
    lodepng::State state;
    state.encoder.auto_convert = 0;
    for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
        mode->colortype = LCT_PALETTE;
        mode->bitdepth = 8;
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const uint32_t e = paletteEntry(i);
            lodepng_palette_add(mode, e >> 24, (e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF);
        }
    }
    std::vector<uint8_t> out;
    lodepng::encode(out, indices, w, h, state);
    return out;
}

struct PvrPixelFormat {
    uint32_t low = 0;
    uint32_t high = 0;
};

inline PvrPixelFormat pvrChannels(const char* names, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    PvrPixelFormat f;
    for (int i = 0; i < 4 && names[i]; ++i) f.low |= uint32_t(uint8_t(names[i])) << (8 * i);
    f.high = uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
    return f;
}

inline void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Version 3 header, metadata of metadataSize bytes, then the levels (bytes numbered) for faces of
// the given pixel format; levelSize gives each level's bytes.
inline std::vector<uint8_t> makePvr(uint32_t w, uint32_t h, PvrPixelFormat format, uint32_t faces, uint32_t mips,
                                    uint32_t depth, uint32_t metadataSize = 0, uint32_t bytesPerPixel = 4) {
    std::vector<uint8_t> b(52 + metadataSize, 0);
    putU32(b, 0, 0x03525650);
    putU32(b, 8, format.low);
    putU32(b, 12, format.high);
    putU32(b, 24, h);
    putU32(b, 28, w);
    putU32(b, 32, depth);
    putU32(b, 36, 1);
    putU32(b, 40, faces);
    putU32(b, 44, mips);
    putU32(b, 48, metadataSize);
    uint32_t lw = w, lh = h;
    for (uint32_t m = 0; m < mips && m < 16; ++m) {
        // Enough bytes for any of the test formats (block formats need at least one block).
        const uint32_t level = std::max<uint32_t>(lw * lh * bytesPerPixel, 64);
        const uint32_t exact = format.high ? lw * lh * bytesPerPixel : level;
        for (uint32_t f = 0; f < faces; ++f)
            for (uint32_t i = 0; i < exact; ++i) b.push_back(uint8_t(m * 16 + f + i));
        lw = lw > 1 ? lw / 2 : 1;
        lh = lh > 1 ? lh / 2 : 1;
    }
    return b;
}

// A version 2 header: the tag "PVR!" at byte 44.
inline std::vector<uint8_t> makePvr2() {
    std::vector<uint8_t> b(52 + 64, 0);
    putU32(b, 0, 52);
    std::memcpy(b.data() + 44, "PVR!", 4);
    return b;
}

// Serves registered files from memory by their path below the root; counts the buffers given back.
class MemoryFileMgr : public Kesto::FileMgr {
public:
    void add(const std::string& path, std::vector<uint8_t> bytes) { m_files[path] = std::move(bytes); }
    uint8_t* readWhole(const char* path, uint32_t* size) override {
        if (size) *size = 0;
        auto it = m_files.find(stripRoot(path));
        if (it == m_files.end()) return nullptr;
        auto* copy = new uint8_t[it->second.size() + 1];
        if (!it->second.empty()) std::memcpy(copy, it->second.data(), it->second.size());
        copy[it->second.size()] = 0;
        if (size) *size = uint32_t(it->second.size());
        std::lock_guard<std::mutex> lock(m_countLock);
        ++reads;
        return copy;
    }
    void freeData(uint8_t* data) override {
        {
            std::lock_guard<std::mutex> lock(m_countLock);
            ++freed;
        }
        delete[] data;
    }
    // Counted under a lock, since loaders may read from several threads; read them once those
    // threads are joined.
    int reads = 0;
    int freed = 0;

private:
    std::mutex m_countLock;
    std::map<std::string, std::vector<uint8_t>> m_files;
};

} // namespace KestoTest
