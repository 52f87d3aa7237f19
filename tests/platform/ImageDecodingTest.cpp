/*
 * Follows image bytes through the texture loader: a PNG is decoded without the platform decoder,
 * while a JPEG or unknown data is passed on to it. The fixture installs a decoder that counts its
 * calls, and the memory file manager counts the buffers given back, so the tests can check both
 * the route taken and the release of the input, on success and on failure. The JPEG input is
 * produced in memory with libjpeg.
 */
#include "platform/PlatformImageDecoding.h"

#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/graphics/TextureTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <memory>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// A baseline JPEG of three-byte pixels, every pixel the given colour.
std::vector<uint8_t> makeJpeg(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed. It leaves the release to the caller, hence the free at the end.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set first. The quality comes after,
    // because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(w * 3);
    for (uint32_t x = 0; x < w; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    // All rows are alike, so one row buffer is written h times; jpeg_write_scanlines advances
    // next_scanline, which ends the loop.
    while (info.next_scanline < h) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The pointer and size are final only once jpeg_finish_compress has flushed the last bytes, so
    // the copy can't be made earlier.
    std::vector<uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// Counts the buffers that reach the platform decoder.
class CountingDecoder : public PlatformImageDecoderImpl {
public:
    TextureData* decode(const uint8_t* data, uint32_t size, const char* extension) override {
        ++calls;
        return PlatformImageDecoderImpl::decode(data, size, extension);
    }
    int calls = 0;
};

// GoogleTest builds a new fixture for each test, so both counters start at zero. The decoder is a
// member and dies with the fixture, which is why TearDown unregisters it first.
class ImageDecoding : public testing::Test {
protected:
    void SetUp() override { setPlatformImageDecoder(&decoder); }
    void TearDown() override { setPlatformImageDecoder(nullptr); }

    // A copy the loader may hand back to the file manager.
    static uint8_t* fileCopy(const std::vector<uint8_t>& bytes) {
        auto* copy = new uint8_t[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        return copy;
    }

    CountingDecoder decoder;
    MemoryFileMgr files;
    IPTextureLoader loader;
};

TEST_F(ImageDecoding, AJpegOfThreeBytePixelsGivesOpaqueRgbaOfItsSize) {
    const std::vector<uint8_t> jpeg = makeJpeg(20, 12, 200, 100, 50);
    std::unique_ptr<TextureData> data(loader.loadFromMemory(fileCopy(jpeg), uint32_t(jpeg.size()), "jpg", true));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(decoder.calls, 1);
    EXPECT_EQ(files.freed, 1);
    EXPECT_EQ(data->width, 20);
    EXPECT_EQ(data->height, 12);
    EXPECT_EQ(data->format, 6);
    // Four bytes per pixel although the source has three: 20 * 12 * 4 = 960, with the alpha filled
    // in.
    EXPECT_EQ(data->layer(0).size[0], 20u * 12u * 4u);
    const uint8_t* p = data->layer(0).data[0];
    for (uint32_t i = 0; i < 20 * 12; ++i) {
        // JPEG is lossy, so colours may be off by 4. Alpha isn't stored in the JPEG and must be
        // exactly 255.
        EXPECT_NEAR(p[i * 4], 200, 4);
        EXPECT_NEAR(p[i * 4 + 1], 100, 4);
        EXPECT_NEAR(p[i * 4 + 2], 50, 4);
        ASSERT_EQ(p[i * 4 + 3], 255) << "pixel " << i;
    }
}

TEST_F(ImageDecoding, APngNeverReachesThePlatformDecoder) {
    const std::vector<uint8_t> png = makePng(2, 2, LCT_RGBA, 8, std::vector<uint8_t>(16, 0x40));
    std::unique_ptr<TextureData> data(loader.loadFromMemory(fileCopy(png), uint32_t(png.size()), "png", true));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(decoder.calls, 0);
}

TEST_F(ImageDecoding, ShortDataOfNeitherKindGoesToTheDecoderAndGivesNull) {
    std::vector<uint8_t> bytes(40);
    // The bytes run 1, 8, 15 and so on, which matches neither the PNG nor the JPEG signature.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
    const char* reason = nullptr;
    EXPECT_EQ(loader.loadFromMemory(fileCopy(bytes), 40, "bin", true, &reason), nullptr);
    EXPECT_EQ(decoder.calls, 1);
    EXPECT_EQ(files.freed, 1);
    EXPECT_STREQ(reason, "unknown image format");
}

TEST_F(ImageDecoding, ATruncatedJpegGivesNullAMessageAndTheDataBack) {
    const std::vector<uint8_t> jpeg = makeJpeg(64, 64, 10, 200, 30);
    // Three bytes hold little more than the JPEG start marker, yet they must still be treated as a
    // JPEG and refused with the JPEG message.
    for (const size_t keep : {jpeg.size() / 2, size_t(3), size_t(200)}) {
        SCOPED_TRACE(keep);
        // The counter keeps growing over the loop, so each round compares with its own starting
        // value.
        const int freedBefore = files.freed;
        testing::internal::CaptureStdout();
        TextureData* data = loader.loadFromMemory(fileCopy(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(keep))),
                                                  uint32_t(keep), "jpg", true);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data, nullptr);
        EXPECT_NE(out.find("JPEG refused"), std::string::npos) << out;
        EXPECT_EQ(files.freed, freedBefore + 1);
    }
}

} // namespace
