/*
 * Turns image files or memory blocks into TextureData. load maps the name, reads the whole file
 * and hands the buffer to loadFromMemory, which picks a reader from the leading bytes and settles
 * who gives the buffer back. The active loader and the platform decoder sit in atomic pointers
 * that can be replaced at run time.
 */
#include "engine/graphics/TextureLoader.h"

#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/TextureData.h"

#include <atomic>
#include <cstring>

namespace Kesto {

namespace {

std::atomic<TextureLoader*> s_loader{nullptr};
PlatformImageDecoder s_noDecoder;
// Starts at the refusing decoder and returns to it when null is set, so loadFromMemory can call
// through it without a null test.
std::atomic<PlatformImageDecoder*> s_decoder{&s_noDecoder};

const uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Without a file manager the buffer is taken to be new[] memory.
void giveBack(uint8_t* data) {
    if (FileMgr* files = FileMgr::getSingleton()) files->freeData(data);
    else delete[] data;
}

} // namespace

std::string mapDdsToPng(const char* name) {
    if (!name) return std::string();
    std::string text(name);
    const size_t dot = text.rfind('.');
    // A name with no dot, or ending in one, has no extension to replace.
    if (dot == std::string::npos || dot + 1 == text.size()) return text;
    const std::string extension = text.substr(dot + 1);
    if (extension == "dds" || extension == "DDS") return text.substr(0, dot + 1) + "png";
    return text;
}

void setPlatformImageDecoder(PlatformImageDecoder* decoder) { s_decoder.store(decoder ? decoder : &s_noDecoder); }

// The loader constructed last becomes the process's loader.
IPTextureLoader::IPTextureLoader() { s_loader.store(this); }

IPTextureLoader::~IPTextureLoader() {
    TextureLoader* self = this;
    // Clears the pointer only while it still names this loader, so destroying an older loader does
    // not unregister a newer one.
    s_loader.compare_exchange_strong(self, nullptr);
}

TextureLoader* getTextureLoader() {
    if (TextureLoader* loader = s_loader.load()) return loader;
    // The constructor registers the fallback in s_loader, so later calls return at the first test.
    // It is never deleted.
    static IPTextureLoader* fallback = new IPTextureLoader();
    return fallback;
}

TextureData* IPTextureLoader::load(const char* path) {
    // A null or empty path gives null without a message.
    if (!path || !*path) return nullptr;
    const std::string name = mapDdsToPng(path);
    const size_t dot = name.rfind('.');
    // Taken from the mapped name: "a/b.dds" is read as "a/b.png" and passes "png" as the
    // extension.
    const std::string extension = dot == std::string::npos || dot + 1 == name.size() ? std::string() : name.substr(dot + 1);
    FileMgr* files = FileMgr::getSingleton();
    uint32_t size = 0;
    uint8_t* data = files ? files->readWhole(FileMgr::getRootedPath(name.c_str()).c_str(), &size) : nullptr;
    if (!data) {
        printText("Texture: could not read \"%s\"\n", name.c_str());
        return nullptr;
    }
    const char* reason = "unknown image format";
    // Passing true hands the buffer over, so load must not free it, even when null comes back.
    TextureData* result = loadFromMemory(data, size, extension.c_str(), true, &reason);
    if (!result) printText("Texture: \"%s\" refused: %s\n", name.c_str(), reason);
    return result;
}

TextureData* IPTextureLoader::loadFromMemory(uint8_t* data, uint32_t size, const char* extension, bool freeData,
                                             const char** reason) {
    if (!data) {
        if (reason) *reason = "no data";
        return nullptr;
    }
    const bool pvr3 = size >= 4 && data[0] == 'P' && data[1] == 'V' && data[2] == 'R' && data[3] == 3;
    // The second PVR layout has its mark at bytes 44-47, hence the minimum of 48 bytes before
    // comparing.
    const bool pvr2 = size >= 48 && std::memcmp(data + 44, "PVR!", 4) == 0;
    // The parser receives freeData along with the buffer, so this path returns before giveBack;
    // freeing here as well would release the buffer twice.
    if (pvr3 || pvr2) return expandRgb8ToRgba8(PVRTextureData::parseHeader(data, size, freeData, reason));
    TextureData* result = nullptr;
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        result = decodePng(data, size, nullptr, nullptr, reason);
    } else {
        result = expandRgb8ToRgba8(s_decoder.load()->decode(data, size, extension));
        if (!result && reason) *reason = "unknown image format";
    }
    // Runs after success and failure alike, so a decoder's result must not point into data.
    if (freeData) giveBack(data);
    return result;
}

TextureData* IPTextureLoader::createFromPixels(const void* pixels, uint16_t width, uint16_t height, uint8_t format,
                                               uint8_t channelKind) {
    auto* data = new TextureData();
    data->width = width;
    data->height = height;
    data->depth = 1;
    data->format = format;
    data->channelKind = channelKind;
    // Only the pointer is stored: the pixels must stay valid for as long as the data is read.
    data->layer(0).data[0] = static_cast<const uint8_t*>(pixels);
    data->layer(0).size[0] = 0;
    return data;
}

void IPTextureLoader::releaseData(TextureData* data) { delete data; }

} // namespace Kesto
