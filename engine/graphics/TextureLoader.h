#pragma once
// Texture loaders: from a file name to TextureData. The reader is chosen by the file's content:
// PVR version 3 containers are mapped in place, PNG images decoded, anything else goes to the
// platform's image decoder. A ".dds" name always loads the ".png" of the same base name.

#include <cstdint>
#include <string>

namespace Kesto {

class TextureData;

// "a/b.dds" and "a/b.DDS" become "a/b.png"; every other name is returned unchanged.
std::string mapDdsToPng(const char* name);

class TextureLoader {
public:
    virtual ~TextureLoader() {}
    // New data for the file, or null (with a warning naming the file).
    virtual TextureData* load(const char* path) = 0;
    virtual TextureData* loadPath(const char* path) { return load(path); }
    // Chooses the reader by content; with freeData set the buffer is the loader's (given back to
    // the file manager when it is no longer needed). *reason says why null was returned.
    virtual TextureData* loadFromMemory(uint8_t* data, uint32_t size, const char* extension, bool freeData,
                                        const char** reason = nullptr) = 0;
    // Data over pixels the caller keeps: depth 1, one mip, one layer, level size 0.
    virtual TextureData* createFromPixels(const void* pixels, uint16_t width, uint16_t height, uint8_t format,
                                          uint8_t channelKind) = 0;
    virtual void releaseData(TextureData* data) = 0;
};

// The platform's image decoder for content that is neither PNG nor PVR. The default knows no
// other format and refuses everything.
class PlatformImageDecoder {
public:
    virtual ~PlatformImageDecoder() {}
    virtual TextureData* decode(const uint8_t*, uint32_t, const char* /*extension*/) { return nullptr; }
};
void setPlatformImageDecoder(PlatformImageDecoder* decoder);

class IPTextureLoader : public TextureLoader {
public:
    IPTextureLoader();
    ~IPTextureLoader() override;

    TextureData* load(const char* path) override;
    TextureData* loadFromMemory(uint8_t* data, uint32_t size, const char* extension, bool freeData,
                                const char** reason = nullptr) override;
    TextureData* createFromPixels(const void* pixels, uint16_t width, uint16_t height, uint8_t format,
                                  uint8_t channelKind) override;
    void releaseData(TextureData* data) override;
};

// The process's texture loader (the platform application makes it; a default one otherwise).
TextureLoader* getTextureLoader();

} // namespace Kesto
