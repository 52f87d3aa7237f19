/*
 * Decodes JPEG bytes held in memory with libjpeg and hands the result to the texture loader as
 * RGBA pixels. decodePlatformImage sets up the decompressor and its error handler, runJpeg does
 * the decoding, and control comes back to decodePlatformImage for the cleanup whether runJpeg
 * finished or was cut short by an error jump. The pixel buffer belongs to the job until a
 * CGTextureData takes it over.
 */
#include "platform/PlatformImageDecoding.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Kesto {

CGTextureData::CGTextureData(uint16_t w, uint16_t h, uint8_t* pixels) {
    width = w;
    height = h;
    depth = 1;
    format = 6;
    layer(0).data[0] = pixels;
    layer(0).size[0] = uint32_t(w) * uint32_t(h) * 4u;
}

// Frees with memFree, so the constructor must be given a buffer from memAlloc that nothing else
// frees.
CGTextureData::~CGTextureData() { memFree(const_cast<uint8_t*>(layer(0).data[0]), __FILE__, __LINE__); }

namespace {

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to it, which onJpegError casts to
    // the whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    // libjpeg expects its error handler not to return, so this jumps back to the setjmp in
    // runJpeg.
    std::longjmp(error->jump, 1);
}

void onJpegMessage(j_common_ptr, int) {}

bool isJpeg(const uint8_t* data, uint32_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

// Kept outside the function that calls setjmp, so nothing in it is clobbered by the jump.
struct JpegJob {
    jpeg_decompress_struct info{};
    JpegError error{};
    uint8_t* pixels = nullptr;
    uint8_t* row = nullptr;
};

bool runJpeg(JpegJob& job, const uint8_t* data, uint32_t size) {
    if (setjmp(job.error.jump)) return false;
    jpeg_read_header(&job.info, TRUE);
    // Set after reading the header, which picks a default, and before the start, which fixes the
    // output. Grey files then also come out as three bytes per pixel.
    job.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&job.info);
    const uint32_t w = job.info.output_width;
    const uint32_t h = job.info.output_height;
    // At the limit of 16384 x 16384 the RGBA size is 1073741824 bytes, which still fits the 32-bit
    // layer size, and both sides fit 16 bits.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || job.info.output_components != 3) {
        std::snprintf(job.error.message, sizeof(job.error.message), "unsupported size %ux%u", w, h);
        return false;
    }
    // Both buffers are stored in the job at once, so decodePlatformImage can still free them after
    // a jump.
    job.pixels = static_cast<uint8_t*>(memAlloc(size_t(w) * h * 4, __FILE__, __LINE__));
    job.row = static_cast<uint8_t*>(memAlloc(size_t(w) * 3, __FILE__, __LINE__));
    while (job.info.output_scanline < h) {
        const uint32_t y = job.info.output_scanline;
        JSAMPROW rows[1] = {job.row};
        jpeg_read_scanlines(&job.info, rows, 1);
        uint8_t* out = job.pixels + size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x) {
            out[x * 4 + 0] = job.row[x * 3 + 0];
            out[x * 4 + 1] = job.row[x * 3 + 1];
            out[x * 4 + 2] = job.row[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&job.info);
    (void)data;
    (void)size;
    return true;
}

} // namespace

TextureData* decodePlatformImage(const uint8_t* data, uint32_t size) {
    if (!data || !isJpeg(data, size)) return nullptr;
    JpegJob job;
    job.info.err = jpeg_std_error(&job.error.base);
    job.error.base.error_exit = onJpegError;
    job.error.base.emit_message = onJpegMessage;
    job.error.message[0] = 0;
    jpeg_create_decompress(&job.info);
    jpeg_mem_src(&job.info, data, size);
    // A truncated stream is filled with an end marker by the library and only warned about: count
    // the warnings and refuse such an image.
    const bool decoded = runJpeg(job, data, size) && job.error.base.num_warnings == 0;
    if (!decoded) {
        printText("Image: JPEG refused: %s\n", job.error.message[0] ? job.error.message : "the data is truncated or damaged");
    }
    const uint16_t w = uint16_t(job.info.output_width);
    const uint16_t h = uint16_t(job.info.output_height);
    jpeg_destroy_decompress(&job.info);
    if (job.row) memFree(job.row, __FILE__, __LINE__);
    if (!decoded) {
        if (job.pixels) memFree(job.pixels, __FILE__, __LINE__);
        return nullptr;
    }
    return new CGTextureData(w, h, job.pixels);
}

TextureData* PlatformImageDecoderImpl::decode(const uint8_t* data, uint32_t size, const char*) {
    return decodePlatformImage(data, size);
}

void installPlatformImageDecoder() {
    // The loader is given a pointer, so the decoder must outlive this call; calling again installs
    // the same object.
    static PlatformImageDecoderImpl decoder;
    setPlatformImageDecoder(&decoder);
}

} // namespace Kesto
