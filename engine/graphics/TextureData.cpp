/*
 * Turns PNG and PVR files into level records that a texture can be made from, and works out level
 * counts and sizes. Both readers check the header and the sizes it implies before they build an
 * object, and return null with an optional reason when they refuse. PNG pixels are decoded into a
 * buffer the result owns, while PVR levels are pointers into the file buffer, which must outlive
 * them. The RGB8 expansion, which the PVR path can call for, builds a new copy and deletes its
 * input, so callers must carry on with the returned pointer.
 */
#include "engine/graphics/TextureData.h"

#include "engine/files/FileMgr.h"
#include "engine/core/memory/Memory.h"

#include <lodepng.h>

#include <algorithm>
#include <cstring>

namespace Kesto {

float getTextureFormatBytesPerPixel(uint8_t format) {
    // Indexed by the format code itself, so the order and count of entries must match the codes:
    // entry 6 is RGBA8 with 4 bytes, entry 32 is BC1 with half a byte.
    static const float kBytes[51] = {
        0, 0, 0,                   // unnamed
        1, 2, 3, 4,                // R8 RG8 RGB8 RGBA8
        1, 2, 3, 4,                // UI
        1, 2, 3, 4,                // I
        2, 4, 8,                   // R16 RG16 RGBA16
        2, 4, 8,                   // 16UI
        2, 4, 8,                   // 16I
        2, 4, 6, 8,                // 16F
        4, 8, 16,                  // 32F
        4,                         // R11F_G11F_B10F
        0.5f, 1, 1, 0.5f, 1, 1, 1, // BC1-BC7
        0.25f, 0.5f, 0.25f, 0.5f,  // PVRTC1
        0.25f, 0.5f,               // PVRTC2
        4, 4, 1, 4, 5,             // depth and stencil
        0};                        // Invalid
    return format < 51 ? kBytes[format] : 0.0f;
}

uint8_t TextureDesc::fullMipCount(uint32_t width, uint32_t height) {
    uint32_t largest = std::max(width, height);
    uint32_t log2 = 0;
    // Counts the halvings down to 1: a 1024x512 image gives 10, so 11 levels.
    while (largest > 1) {
        largest >>= 1;
        ++log2;
    }
    return static_cast<uint8_t>(std::max(1u, log2) + 1);
}

TextureDesc TextureDesc::make2D(uint16_t width, uint16_t height, uint8_t format, uint8_t mips, uint32_t flags) {
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    // Asking for 20 levels at 256x256 gives 9, the full chain.
    desc.mipCount = mips == 0 ? 1 : std::min(mips, fullMipCount(width, height));
    desc.flags = flags;
    return desc;
}

TextureDesc TextureDesc::make2DAttachment(uint16_t width, uint16_t height, uint8_t format, uint8_t mips,
                                          bool attachment) {
    return make2D(width, height, format, mips, attachment ? 0x8000u : 0u);
}

TextureData::TextureData() = default;

TextureData::~TextureData() {
    // Only a grown record array is on the heap; a single layer uses the record inside the object.
    // The pixels that the records point to are left to the derived classes.
    if (m_layers != &m_inside) KESTO_MEM_FREE(m_layers);
}

void TextureData::setLayerCount(uint16_t count) {
    // Capacity grows to exactly count. A smaller or equal count only changes layerCount and keeps
    // the old records as they were. Growth moves the records, so references taken from layer()
    // before the call no longer hold.
    if (count > m_capacity) {
        auto* grown = static_cast<Layer*>(memAlloc(sizeof(Layer) * count, "SmallVector", __LINE__));
        std::memcpy(grown, m_layers, sizeof(Layer) * m_capacity);
        std::memset(grown + m_capacity, 0, sizeof(Layer) * (count - m_capacity));
        if (m_layers != &m_inside) KESTO_MEM_FREE(m_layers);
        m_layers = grown;
        m_capacity = count;
    }
    layerCount = count;
}

PNGTextureData::~PNGTextureData() {
    // The base destructor runs after this one, so the record holding the pointer is still there to
    // read.
    memFree(const_cast<uint8_t*>(layer(0).data[0]), "PNGTextureLoader", 26);
}

PVRTextureData::~PVRTextureData() {
    // The level pointers lead into this buffer and die with it. Without ownership nothing is
    // released here, and the caller must keep the buffer for as long as the data is in use.
    if (m_ownsFile && m_file) {
        if (FileMgr* files = FileMgr::getSingleton()) files->freeData(const_cast<uint8_t*>(m_file));
        else delete[] m_file;
    }
}

// --- PNG ---------------------------------------------------------------------------------------

namespace {

void setReason(const char** reason, const char* text) {
    // The texts passed in are string literals, so the pointer stays valid after the call. On
    // success *reason is not written.
    if (reason) *reason = text;
}

} // namespace

TextureData* decodePng(const uint8_t* data, uint32_t size, uint32_t* paletteCount, uint32_t** palette,
                       const char** reason) {
    if (!data || size < 8) {
        setReason(reason, "not a PNG image");
        return nullptr;
    }
    LodePNGState state;
    lodepng_state_init(&state);
    // A wrong Adler-32 checksum on the compressed stream does not fail the decode.
    state.decoder.zlibsettings.ignore_adler32 = 1;
    // Pixels keep the colour type of the file, so palette images come out as indices. RGB is the
    // exception made below.
    state.decoder.color_convert = 0;
    unsigned width = 0, height = 0;
    // Reads only the header, which gives the size and colour type without decoding. From here on
    // each way out must clean up the state.
    if (lodepng_inspect(&width, &height, &state, data, size) != 0) {
        lodepng_state_cleanup(&state);
        setReason(reason, "PNG header is corrupt");
        return nullptr;
    }
    // Texture sizes are 16-bit, level sizes 32-bit (8 bytes per pixel at the most).
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || uint64_t(width) * height * 8 > 0xFFFFFFFFull) {
        lodepng_state_cleanup(&state);
        setReason(reason, "PNG image size is out of range");
        return nullptr;
    }
    // RGB has no three-byte result here, so the decoder is asked for 8-bit RGBA; 16-bit RGB loses
    // its low bits this way.
    if (state.info_png.color.colortype == LCT_RGB) {
        state.decoder.color_convert = 1;
        state.info_raw.colortype = LCT_RGBA;
        state.info_raw.bitdepth = 8;
    }
    // A small file can describe a huge image: its decoded size is held to the budget first.
    const unsigned bitsPerPixel = state.decoder.color_convert ? 32u : lodepng_get_bpp(&state.info_png.color);
    // Pixels are rounded up to whole bytes. At 4 bytes each, 4096x4096 is exactly 67108864 bytes
    // and still passes; with 16-bit RGBA the limit is half as many pixels.
    if (uint64_t(width) * height * ((bitsPerPixel + 7) / 8) > kMaxDecodedPngBytes) {
        lodepng_state_cleanup(&state);
        setReason(reason, "PNG image would decode to more than the 64 MiB budget");
        return nullptr;
    }
    unsigned char* pixels = nullptr;
    if (lodepng_decode(&pixels, &width, &height, &state, data, size) != 0) {
        std::free(pixels);
        lodepng_state_cleanup(&state);
        setReason(reason, "PNG data is truncated or corrupt");
        return nullptr;
    }
    // This refers into the decoder state, so the palette, depth and type must be read out before
    // the cleanup below.
    const LodePNGColorMode& png = state.info_png.color;
    if (paletteCount) {
        *paletteCount = static_cast<uint32_t>(png.palettesize);
        // With no entries *palette is left unwritten, so the caller should set it to null
        // beforehand.
        if (palette && png.palettesize > 0) {
            auto* entries = new uint32_t[png.palettesize];
            for (size_t i = 0; i < png.palettesize; ++i) {
                const unsigned char* e = png.palette + 4 * i;
                // Red lands in the top byte whatever the byte order of the machine: 10 20 30 FF
                // becomes 0x102030FF.
                entries[i] = uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | uint32_t(e[3]);
            }
            *palette = entries;
        }
    }
    // After a conversion the pixels have the requested layout, not the one the file header names.
    const unsigned depth = state.decoder.color_convert ? 8u : png.bitdepth;
    const LodePNGColorType type = state.decoder.color_convert ? LCT_RGBA : png.colortype;
    lodepng_state_cleanup(&state);

    uint8_t format = 0, bytes = 0, channelKind = 1;
    // Combinations not listed leave format at 0 and are refused below, such as grey or palette
    // images under 8 bits and 16-bit grey with alpha.
    if (depth == 8 && (type == LCT_GREY || type == LCT_PALETTE)) format = 3, bytes = 1;
    else if (depth == 8 && type == LCT_GREY_ALPHA) format = 4, bytes = 2;
    else if (depth == 8 && type == LCT_RGBA) format = 6, bytes = 4;
    else if (depth == 16 && type == LCT_GREY) format = 15, bytes = 2, channelKind = 3;
    else if (depth == 16 && type == LCT_RGBA) format = 17, bytes = 8, channelKind = 3;
    if (format == 0) {
        std::free(pixels);
        setReason(reason, "PNG bit depth or colour type is not supported");
        return nullptr;
    }
    // Cannot overflow: width x height x 8 was checked against 32 bits above, and bytes is at most
    // 8.
    const uint32_t byteSize = width * height * bytes;
    // PNG stores 16-bit samples high byte first; swapping each pair puts the low byte first, so 12
    // 34 becomes 34 12.
    if (channelKind == 3)
        for (uint32_t i = 0; i + 1 < byteSize; i += 2) std::swap(pixels[i], pixels[i + 1]);

    auto* result = new PNGTextureData();
    result->width = static_cast<uint16_t>(width);
    result->height = static_cast<uint16_t>(height);
    result->depth = 1;
    result->format = format;
    result->channelKind = channelKind;
    result->mipCount = 1;
    // The result takes over the decoded buffer and frees it in its destructor.
    result->layer(0).data[0] = pixels;
    result->layer(0).size[0] = byteSize;
    return result;
}

// --- RGB8 -------------------------------------------------------------------------------------

namespace {

// Levels of an expanded copy, all in one block the data owns.
class ExpandedTextureData : public TextureData {
public:
    ~ExpandedTextureData() override { KESTO_MEM_FREE(m_block); }
    uint8_t* m_block = nullptr;
};

} // namespace

TextureData* expandRgb8ToRgba8(TextureData* data) {
    // Null and other formats come back untouched, still owned by the caller.
    if (!data || data->format != 5) return data;
    // A layer record has only 16 entries, so the loops must not go beyond them.
    const uint32_t mips = std::min<uint32_t>(data->mipCount, TextureData::kMaxMips);
    // First pass: add up all levels so that one block can hold them. One 4x4 layer with 3 levels
    // has 16 + 4 + 1 = 21 pixels, so 84 bytes.
    uint64_t total = 0;
    for (uint32_t l = 0; l < data->layerCount; ++l)
        for (uint32_t m = 0; m < mips; ++m) {
            const uint32_t w = std::max(1u, uint32_t(data->width) >> m), h = std::max(1u, uint32_t(data->height) >> m);
            total += uint64_t(w) * h * std::max<uint32_t>(data->depth, 1) * 4;
        }
    auto* result = new ExpandedTextureData();
    result->m_block = static_cast<uint8_t*>(KESTO_MEM_ALLOC(total ? total : 1));
    // The copy below writes only red, green and blue, so this fill supplies the opaque alpha.
    // Pixels the source does not have stay opaque white.
    std::memset(result->m_block, 0xFF, total);
    result->width = data->width;
    result->height = data->height;
    result->depth = data->depth;
    result->mipCount = data->mipCount;
    result->format = 6;
    result->channelKind = data->channelKind;
    result->premultiplied = data->premultiplied;
    result->cube = data->cube;
    // Must come before the loop, which writes to a record for each layer.
    result->setLayerCount(data->layerCount);
    uint8_t* out = result->m_block;
    for (uint32_t l = 0; l < data->layerCount; ++l)
        for (uint32_t m = 0; m < mips; ++m) {
            const uint32_t w = std::max(1u, uint32_t(data->width) >> m), h = std::max(1u, uint32_t(data->height) >> m);
            const uint32_t pixels = w * h * std::max<uint32_t>(data->depth, 1);
            const uint8_t* in = data->layer(l).data[m];
            // A size of 0 stands for a full level. Otherwise only whole pixels count: 10 bytes
            // give 3.
            const uint32_t given = data->layer(l).size[m] ? data->layer(l).size[m] / 3 : pixels;
            for (uint32_t p = 0; in && p < std::min(pixels, given); ++p) {
                out[4 * p] = in[3 * p];
                out[4 * p + 1] = in[3 * p + 1];
                out[4 * p + 2] = in[3 * p + 2];
            }
            // Levels are packed in the order the first pass summed them, layer by layer, so both
            // loops must use the same dimensions.
            result->layer(l).data[m] = out;
            result->layer(l).size[m] = pixels * 4;
            out += uint64_t(pixels) * 4;
        }
    // Only now can the source go, because the copy loop reads through its level pointers.
    delete data;
    return result;
}

// --- PVR ---------------------------------------------------------------------------------------

namespace {

// The bytes 'P', 'V', 'R', 3 read as a little-endian number.
constexpr uint32_t kPvrMagic = 0x03525650;
constexpr uint32_t kPvrHeaderSize = 52;

uint32_t readU32(const uint8_t* p) {
    // Built byte by byte, so it works at any alignment and on any byte order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The engine format of a PVR pixel format; 0 when there is none.
uint8_t mapPvrFormat(uint32_t low, uint32_t high) {
    // A zero high word means low is a code from the format's list of compressed types. Otherwise
    // low holds up to four channel letters and high their bit widths, both from the lowest byte
    // up: "rgba" with 8 bits each is 0x61626772 and 0x08080808, which gives 6.
    if (high == 0) {
        // The numbering differs between the two sides: codes 0 and 1 are both quarter-byte
        // formats, yet map to 39 and 41, because the engine codes alternate between the two sizes.
        switch (low) {
        case 0: return 39;
        case 1: return 41;
        case 2: return 40;
        case 3: return 42;
        case 4: return 43;
        case 5: return 44;
        case 7: return 32;
        case 9: return 33;
        case 11: return 34;
        default: return 0;
        }
    }
    // The fifth byte stays zero, so four letters still form a terminated string.
    char names[5] = {};
    uint8_t bits[4] = {};
    int channels = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((low >> (8 * i)) & 0xFF);
        if (!c) break;
        names[channels] = c;
        bits[channels] = static_cast<uint8_t>((high >> (8 * i)) & 0xFF);
        ++channels;
    }
    if ((!std::strcmp(names, "a") || !std::strcmp(names, "l")) && bits[0] == 8) return 3;
    if (!std::strcmp(names, "la") && bits[0] == 8 && bits[1] == 8) return 4;
    // Three 8-bit channels only: other widths are not three bytes per pixel.
    if (!std::strcmp(names, "rgb") && bits[0] == 8 && bits[1] == 8 && bits[2] == 8) return 5;
    if (!std::strcmp(names, "rgba") && bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8) return 6;
    return 0;
}

// Refusals come before any object exists to own the buffer, so an owned one is released here; the
// caller must not use it afterwards.
TextureData* refusePvr(const uint8_t* file, bool owns, const char** reason, const char* text) {
    setReason(reason, text);
    if (owns && file) {
        if (FileMgr* files = FileMgr::getSingleton()) files->freeData(const_cast<uint8_t*>(file));
        else delete[] file;
    }
    return nullptr;
}

} // namespace

uint32_t pvrLevelSize(uint8_t format, uint32_t w, uint32_t h) {
    // Block counts round up, so a 5x5 level in format 32 takes 2 x 2 x 8 = 32 bytes.
    const uint64_t bw = (uint64_t(w) + 3) / 4, bh = (uint64_t(h) + 3) / 4;
    uint64_t size = 0;
    switch (format) {
    case 3: size = uint64_t(w) * h; break;
    case 4: size = uint64_t(w) * h * 2; break;
    case 5: size = uint64_t(w) * h * 3; break;
    case 6: size = uint64_t(w) * h * 4; break;
    case 32: size = bw * bh * 8; break;
    case 33:
    case 34: size = bw * bh * 16; break;
    case 39:
    // These formats have a smallest stored size: a 4x4 level counts as 16x8 at 2 bits per pixel,
    // 32 bytes.
    case 41: size = (uint64_t(std::max(w, 16u)) * std::max(h, 8u) * 2 + 7) / 8; break;
    case 40:
    case 42: size = (uint64_t(std::max(w, 8u)) * std::max(h, 8u) * 4 + 7) / 8; break;
    // Blocks are 8 pixels wide and 4 high with 8 bytes each: 10x4 needs two, so 16 bytes.
    case 43: size = ((uint64_t(w) + 7) / 8 * 8) * bh; break;
    case 44: size = bw * bh * 8; break;
    default: size = 0; break;
    }
    // Saturating keeps an oversized level too big for any 32-bit file size, so the bounds check in
    // parseHeader refuses it instead of seeing a wrapped, small number.
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

TextureData* PVRTextureData::parseHeader(const uint8_t* file, uint32_t size, bool owns, const char** reason) {
    // The last header field ends at byte 52, so this check covers all the fixed reads below.
    if (!file || size < kPvrHeaderSize) return refusePvr(file, owns, reason, "PVR header is truncated");
    if (readU32(file) != kPvrMagic) {
        if (size >= 48 && std::memcmp(file + 44, "PVR!", 4) == 0)
            return refusePvr(file, owns, reason, "PVR version 2 files are not supported");
        return refusePvr(file, owns, reason, "not a PVR version 3 file");
    }
    const uint32_t height = readU32(file + 24), width = readU32(file + 28), depth = readU32(file + 32);
    const uint32_t faces = readU32(file + 40), mips = readU32(file + 44), metadata = readU32(file + 48);
    if (depth >= 2) return refusePvr(file, owns, reason, "PVR volume textures (depth above 1) are not supported");
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return refusePvr(file, owns, reason, "PVR image size is out of range");
    // Also keeps the loops inside the 16-entry arrays. 16 levels are enough for the largest side,
    // 65535.
    if (mips == 0 || mips > kMaxMips) return refusePvr(file, owns, reason, "PVR mip count is not between 1 and 16");
    const uint8_t format = mapPvrFormat(readU32(file + 8), readU32(file + 12));
    if (format == 0) return refusePvr(file, owns, reason, "PVR pixel format is not supported");
    const uint16_t layers = faces == 6 ? 6 : 1;

    // Lay the levels out before building anything, so a file too short is refused whole.
    uint64_t position = uint64_t(kPvrHeaderSize) + metadata;
    // Worked example: 8x8 RGBA8 with 6 faces, 2 levels and no metadata. Level 0 starts at 52 and
    // takes 6 x 256 = 1536 bytes; level 1 starts at 1588 with 64 bytes a face, so the file needs
    // at least 1972 bytes.
    uint32_t w = width, h = height;
    uint32_t sizes[kMaxMips] = {};
    uint64_t starts[kMaxMips] = {};
    for (uint32_t mip = 0; mip < mips; ++mip) {
        sizes[mip] = pvrLevelSize(format, w, h);
        starts[mip] = position;
        position += uint64_t(sizes[mip]) * layers;
        if (position > size) return refusePvr(file, owns, reason, "PVR levels run past the end of the file");
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }

    // From here the result is responsible for an owned buffer, so refusePvr must not be called any
    // more.
    auto* result = new PVRTextureData_FromFile(file, owns);
    result->width = static_cast<uint16_t>(width);
    result->height = static_cast<uint16_t>(height);
    result->depth = 1;
    result->format = format;
    result->mipCount = static_cast<uint16_t>(mips);
    result->setLayerCount(layers);
    for (uint32_t mip = 0; mip < mips; ++mip)
        for (uint16_t l = 0; l < layers; ++l) {
            // The faces of one level lie next to each other, before the next level: in the example
            // above, face 2 of level 1 is at 1588 + 2 x 64 = 1716.
            result->layer(l).data[mip] = file + starts[mip] + uint64_t(sizes[mip]) * l;
            result->layer(l).size[mip] = sizes[mip];
        }
    return result;
}

} // namespace Kesto
