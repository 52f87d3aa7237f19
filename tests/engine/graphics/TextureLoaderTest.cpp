// Texture loaders: PNG conversions, the PVR version 3 reader, the ".dds" name mapping, refusals.

#include "engine/files/FileMgr.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"
#include "tests/engine/graphics/TextureTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Decodes a PNG made in memory (the decoder does not take the buffer).
TextureData* decode(const std::vector<uint8_t>& png, const char** reason = nullptr) {
    // The two null pointers mean that the caller wants no palette back.
    return decodePng(png.data(), static_cast<uint32_t>(png.size()), nullptr, nullptr, reason);
}

} // namespace

TEST(TextureLoader, MapsDdsNamesToPng) {
    // Only the exact endings ".dds" and ".DDS" are replaced here; the mixed case "a.Dds" stays as
    // it is. A ".dds" in the middle, a trailing dot or a dot in a directory name changes nothing.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ui/logo.DDS", "ui/logo.png"},
        {"ui/logo.dds", "ui/logo.png"},
        {"a.dds.png", "a.dds.png"},
        {"a.Dds", "a.Dds"},
        {"name.", "name."},
        {"noext", "noext"},
        {"dir.d/file", "dir.d/file"},
        {".dds", ".png"},
    };
    for (const auto& c : cases) EXPECT_EQ(mapDdsToPng(c.in), c.out) << c.in;
}

TEST(TextureLoader, PngConversions) {
    // RGB 16 bits -> RGBA8; grey 16 -> R16 byte-swapped; palette -> R8 indices; RGBA8 kept;
    // grey-alpha 8 -> RG8.
    TextureData* rgb16 = decode(makePng(2, 1, LCT_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0, 0, 0x80, 0}));
    // The PNG bytes were a temporary that is already gone, so the pixels read below must be in
    // memory of the texture's own.
    ASSERT_NE(rgb16, nullptr);
    EXPECT_EQ(rgb16->format, 6);
    EXPECT_EQ(rgb16->channelKind, 1);
    EXPECT_EQ(rgb16->layer(0).size[0], 8u);
    // Each 16-bit sample keeps its high byte, so 0x1234 becomes 0x12, and each pixel gains an
    // alpha of 0xFF. Two pixels therefore take 8 bytes.
    const uint8_t rgbaExpected[8] = {0x12, 0x56, 0x9A, 0xFF, 0xFF, 0x00, 0x80, 0xFF};
    EXPECT_EQ(std::memcmp(rgb16->layer(0).data[0], rgbaExpected, 8), 0);
    delete rgb16;

    TextureData* grey16 = decode(makePng(2, 1, LCT_GREY, 16, {0x12, 0x34, 0xAB, 0xCD}));
    ASSERT_NE(grey16, nullptr);
    EXPECT_EQ(grey16->format, 15);
    EXPECT_EQ(grey16->channelKind, 3);
    // PNG stores 16-bit samples with the high byte first. Copying them into uint16_t values checks
    // that they now read correctly in the machine's own byte order.
    uint16_t samples[2];
    std::memcpy(samples, grey16->layer(0).data[0], 4);
    EXPECT_EQ(samples[0], 0x1234);
    EXPECT_EQ(samples[1], 0xABCD);
    delete grey16;

    TextureData* indexed = decode(makePalettePng(3, 1, {2, 0, 1}, 3));
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->format, 3);
    // The bytes are still palette indices, in the order given to makePalettePng, and not looked-up
    // colours.
    EXPECT_EQ(indexed->layer(0).data[0][0], 2);
    EXPECT_EQ(indexed->layer(0).data[0][2], 1);
    delete indexed;

    const std::vector<uint8_t> rgba = {1, 2, 3, 4};
    TextureData* rgba8 = decode(makePng(1, 1, LCT_RGBA, 8, rgba));
    ASSERT_NE(rgba8, nullptr);
    EXPECT_EQ(rgba8->format, 6);
    EXPECT_EQ(rgba8->width, 1);
    EXPECT_EQ(rgba8->depth, 1);
    EXPECT_EQ(rgba8->mipCount, 1);
    EXPECT_EQ(std::memcmp(rgba8->layer(0).data[0], rgba.data(), 4), 0);
    delete rgba8;

    TextureData* greyAlpha = decode(makePng(1, 1, LCT_GREY_ALPHA, 8, {7, 9}));
    ASSERT_NE(greyAlpha, nullptr);
    EXPECT_EQ(greyAlpha->format, 4);
    delete greyAlpha;
}

TEST(TextureLoader, PngPaletteIsReturnedOnRequest) {
    const std::vector<uint8_t> png = makePalettePng(2, 1, {0, 1}, 2);
    uint32_t count = 0;
    uint32_t* palette = nullptr;
    TextureData* data = decodePng(png.data(), uint32_t(png.size()), &count, &palette);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(count, 2u);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[0], paletteEntry(0));
    EXPECT_EQ(palette[1], paletteEntry(1));
    // The palette is an array separate from the texture data. The caller owns it and must free
    // both.
    delete[] palette;
    delete data;
}

TEST(TextureLoader, PngRefusals) {
    std::vector<uint8_t> good = makePng(4, 4, LCT_RGBA, 8, std::vector<uint8_t>(64, 0x55));
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> corrupt = good;
    // Starting at 40 keeps the signature and the header chunk, which end at byte 33, and stopping
    // 12 bytes early keeps the closing chunk. The damage falls between them, so the header still
    // reads correctly.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5A;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated", truncated},
        {"corrupt", corrupt},
        {"grey-alpha 16", makePng(1, 1, LCT_GREY_ALPHA, 16, {1, 2, 3, 4})},
        {"4-bit grey", makePng(2, 1, LCT_GREY, 4, {0x12})},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
    };
    // A refusal has two parts: a null result and a reason for the caller to report.
    for (const auto& c : cases) {
        const char* reason = nullptr;
        EXPECT_EQ(decode(c.bytes, &reason), nullptr) << c.what;
        EXPECT_NE(reason, nullptr) << c.what;
    }
}

// The header's size is held to the decoding budget before any pixel is decoded.
TEST(TextureLoader, PngBeyondTheDecodingBudgetIsRefusedFromItsHeader) {
    const std::vector<uint8_t> small = makePng(4, 4, LCT_RGBA, 8, std::vector<uint8_t>(64, 0x55));
    // Builds a PNG whose header claims another size while its pixel data stays that of a 4 x 4
    // image.
    auto resized = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> bytes = small;
        for (int i = 0; i < 4; ++i) {
            // Width is at bytes 16 to 19 and height at 20 to 23, highest byte first. For 23000 the
            // four bytes are 00 00 59 D8.
            bytes[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
        // The header chunk starts at byte 8, after the signature. Without a fresh checksum the
        // image could be refused for its CRC before its size mattered.
        lodepng_chunk_generate_crc(bytes.data() + 8);
        return bytes;
    };
    const char* budget = "PNG image would decode to more than the 64 MiB budget";
    const struct {
        uint32_t w, h;
        // At 4 bytes a pixel, 4096 x 4096 and 16384 x 1024 are exactly 64 MiB and still allowed;
        // 4097 x 4096 is 16 KiB over.
        bool overBudget;
    } cases[] = {{23000, 23000, true}, {4097, 4096, true}, {65535, 1025, true}, {4096, 4096, false}, {16384, 1024, false}};
    for (const auto& c : cases) {
        const char* reason = nullptr;
        // The sizes within the budget fail as well, since the pixel data is far too short for
        // them. Only the reason tells the two kinds of refusal apart.
        EXPECT_EQ(decode(resized(c.w, c.h), &reason), nullptr) << c.w << "x" << c.h;
        // This has to stop the test on null, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(std::string(reason) == budget, c.overBudget) << c.w << "x" << c.h << ": " << reason;
    }
}

TEST(TextureLoader, PvrLevelSizes) {
    // Formats 3 to 6 take 1 to 4 bytes a pixel. Formats 32 to 34 round up to whole 4 x 4 blocks: 1
    // x 1 in format 32 still takes one 8-byte block, and 5 x 5 in format 34 takes four blocks of
    // 16 bytes, 64 in all. Format 7 answers 0.
    const struct {
        uint8_t format;
        uint32_t w, h, size;
    } cases[] = {
        {3, 8, 8, 64},
        {4, 8, 8, 128},
        {5, 2, 2, 12},
        {6, 8, 8, 256},
        {32, 8, 8, 32},
        {32, 1, 1, 8},
        {33, 8, 8, 64},
        {34, 5, 5, 64},
        {39, 4, 4, 32},
        {40, 4, 4, 32},
        {43, 9, 4, 16},
        {44, 8, 8, 32},
        {7, 8, 8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pvrLevelSize(c.format, c.w, c.h), c.size) << int(c.format);
}

TEST(TextureLoader, PvrFacesAndMips) {
    // Six faces of 8 x 8 RGBA8 with three levels: each face has the levels 8x8, 4x4 and 2x2.
    const std::vector<uint8_t> file = makePvr(8, 8, pvrChannels("rgba", 8, 8, 8, 8), 6, 3, 1, 4);
    // The vector owns the bytes, so deleting the texture data later must not free them.
    TextureData* data = PVRTextureData::parseHeader(file.data(), uint32_t(file.size()), false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->format, 6);
    // The six faces come back as six layers, with cube left at 0.
    EXPECT_EQ(data->layerCount, 6);
    EXPECT_EQ(data->mipCount, 3);
    EXPECT_EQ(data->cube, 0);
    const uint32_t sizes[3] = {256, 64, 16};
    // Pixels begin after the 52-byte header and the 4 bytes of metadata requested from makePvr.
    const uint8_t* position = file.data() + 52 + 4;
    // The file holds all faces of one level before the next level, so mip is the outer loop. Face
    // 1 of level 0 starts 256 bytes in, and level 1 starts at 6 x 256 = 1536.
    for (uint32_t mip = 0; mip < 3; ++mip)
        for (uint32_t face = 0; face < 6; ++face) {
            EXPECT_EQ(data->layer(face).size[mip], sizes[mip]);
            // Comparing addresses shows that the layers point into the file buffer instead of at a
            // copy, so the buffer must outlive the texture data.
            EXPECT_EQ(data->layer(face).data[mip], position);
            position += sizes[mip];
        }
    // The levels use up the file exactly: 6 x (256 + 64 + 16) = 2016 bytes of pixels.
    EXPECT_EQ(position, file.data() + file.size());
    delete data;
}

TEST(TextureLoader, PvrFormatsAndRefusals) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int format; // -1: refused
    } cases[] = {
        {"depth 1", makePvr(4, 4, {7, 0}, 1, 1, 1), 32},
        {"luminance", makePvr(4, 4, pvrChannels("l", 8), 1, 1, 1), 3},
        {"la", makePvr(4, 4, pvrChannels("la", 8, 8), 1, 1, 1), 4},
        {"rgb 888", makePvr(4, 4, pvrChannels("rgb", 8, 8, 8), 1, 1, 1, 0, 3), 5},
        {"rgb 565", makePvr(4, 4, pvrChannels("rgb", 5, 6, 5), 1, 1, 1), -1},
        {"pvrtc 4", makePvr(8, 8, {3, 0}, 1, 2, 1), 42},
        {"depth 2", makePvr(4, 4, {7, 0}, 1, 1, 2), -1},
        {"17 mips", makePvr(4, 4, {7, 0}, 1, 17, 1), -1},
        {"rgba 4444", makePvr(4, 4, pvrChannels("rgba", 4, 4, 4, 4), 1, 1, 1), -1},
        {"ETC", makePvr(4, 4, {6, 0}, 1, 1, 1), -1},
        {"version 2", makePvr2(), -1},
    };
    // RGB 888 keeps format 5 at this stage; the widening to format 6 shows up when the same kind
    // of file goes through IPTextureLoader.
    for (const auto& c : cases) {
        const char* reason = nullptr;
        TextureData* data = PVRTextureData::parseHeader(c.bytes.data(), uint32_t(c.bytes.size()), false, &reason);
        if (c.format < 0) {
            EXPECT_EQ(data, nullptr) << c.what;
            EXPECT_NE(reason, nullptr) << c.what;
        } else {
            ASSERT_NE(data, nullptr) << c.what;
            EXPECT_EQ(data->format, c.format) << c.what;
        }
        // After a refusal data is null, and deleting null does nothing.
        delete data;
    }
    // Levels that run past the end of the file: every cut of a good file is refused.
    const std::vector<uint8_t> good = makePvr(8, 8, pvrChannels("rgba", 8, 8, 8, 8), 1, 4, 1);
    // Cuts start at 0, the empty file, and those up to 49 fall inside the 52-byte header. Later
    // ones leave the header whole but the levels short.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        TextureData* data = PVRTextureData::parseHeader(good.data(), uint32_t(cut), false);
        EXPECT_EQ(data, nullptr) << cut;
        delete data;
    }
}

TEST(TextureLoader, ChoosesTheReaderByContent) {
    IPTextureLoader loader;
    std::vector<uint8_t> png = makePng(1, 1, LCT_RGBA, 8, {1, 2, 3, 4});
    std::vector<uint8_t> pvr = makePvr(4, 4, pvrChannels("rgba", 8, 8, 8, 8), 1, 1, 1);
    std::vector<uint8_t> other(64, 0x42);
    // The type hints are deliberately swapped. Both loads must still succeed, and the widths 1 and
    // 4 show that each image went to the right reader.
    TextureData* a = loader.loadFromMemory(png.data(), uint32_t(png.size()), "pvr", false);
    TextureData* b = loader.loadFromMemory(pvr.data(), uint32_t(pvr.size()), "png", false);
    const char* reason = nullptr;
    TextureData* c = loader.loadFromMemory(other.data(), uint32_t(other.size()), "png", false, &reason);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->width, 1);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(reason, nullptr);
    loader.releaseData(a);
    loader.releaseData(b);
    // Releasing null is allowed, so callers can pass on the result of a failed load.
    loader.releaseData(nullptr);
}

TEST(TextureLoader, CreateFromPixelsKeepsTheCallersPixels) {
    IPTextureLoader loader;
    uint8_t pixels[16] = {};
    TextureData* data = loader.createFromPixels(pixels, 2, 2, 6, 1);
    EXPECT_EQ(data->depth, 1);
    EXPECT_EQ(data->mipCount, 1);
    EXPECT_EQ(data->layerCount, 1);
    EXPECT_EQ(data->layer(0).data[0], pixels);
    // The recorded size stays 0 although the pixels take 16 bytes, so it cannot be relied on as a
    // byte count for such textures.
    EXPECT_EQ(data->layer(0).size[0], 0u);
    // The pixels are a stack array, so the release may free the texture record but not what its
    // layer points to.
    loader.releaseData(data);
}

TEST(TextureLoader, LoadsThroughTheFileManagerAndGivesBuffersBack) {
    MemoryFileMgr files;
    files.add("ui/logo.png", makePng(1, 1, LCT_RGBA, 8, {1, 2, 3, 4}));
    files.add("ui/cube.pvr", makePvr(4, 4, pvrChannels("rgba", 8, 8, 8, 8), 6, 1, 1));
    // A bare signature is enough to be recognised as PNG but not to decode, which exercises the
    // refusal after a successful read.
    files.add("ui/bad.png", std::vector<uint8_t>(kPngSignatureBytes, kPngSignatureBytes + 8));
    IPTextureLoader loader;
    // The file was added as "ui/logo.png", so this load works only if the name is mapped before
    // the file is read.
    TextureData* logo = loader.load("ui/logo.DDS");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(files.freed, 1); // the PNG file buffer goes back after decoding
    TextureData* cube = loader.load("ui/cube.pvr");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->layerCount, 6);
    EXPECT_EQ(files.freed, 1); // the PVR data keeps its file
    loader.releaseData(cube);
    // Releasing the texture is what returns the PVR file, as its layers were using that buffer
    // until then.
    EXPECT_EQ(files.freed, 2);
    // Both failures are reported on stdout, each with its own message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.load("ui/bad.png"), nullptr);
    EXPECT_EQ(loader.load("ui/missing.png"), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"ui/bad.png\" refused"), std::string::npos) << out;
    EXPECT_NE(out.find("could not read \"ui/missing.png\""), std::string::npos) << out;
    // The refused PNG still gives its buffer back, taking the count from 2 to 3. The missing file
    // never had a buffer, so it adds nothing.
    EXPECT_EQ(files.freed, 3);
    loader.releaseData(logo);
}

TEST(TextureLoader, LayerRecordsGrowPastTheInsideOne) {
    TextureData data;
    // This value is written before the growth, so finding it afterwards shows that the existing
    // record was carried over.
    data.layer(0).size[0] = 5;
    data.setLayerCount(6);
    EXPECT_EQ(data.layerCount, 6);
    EXPECT_EQ(data.layer(0).size[0], 5u);
    // Added layers must start with null pointers up to the highest level slot read here, so that
    // unused levels can be told apart.
    EXPECT_EQ(data.layer(5).data[15], nullptr);
}

TEST(TextureLoader, Rgb8IsExpandedToRgba8) {
    std::vector<uint8_t> file = makePvr(2, 1, pvrChannels("rgb", 8, 8, 8), 1, 1, 1, 0, 3);
    IPTextureLoader loader;
    TextureData* data = loader.loadFromMemory(file.data(), uint32_t(file.size()), "pvr", false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->format, 6);
    // Two pixels grow from 6 bytes in the file to 8, so the result cannot simply point at the
    // file's pixels.
    EXPECT_EQ(data->layer(0).size[0], 8u);
    const uint8_t* p = data->layer(0).data[0];
    // No metadata was requested, so the pixels follow the 52-byte header directly.
    const uint8_t* in = file.data() + 52;
    EXPECT_EQ(p[0], in[0]);
    EXPECT_EQ(p[2], in[2]);
    EXPECT_EQ(p[3], 0xFF);
    // The second pixel starts at byte 3 in the file but at byte 4 in the result, after the 0xFF
    // alpha added to the first.
    EXPECT_EQ(p[4], in[3]);
    EXPECT_EQ(p[7], 0xFF);
    loader.releaseData(data);
}
