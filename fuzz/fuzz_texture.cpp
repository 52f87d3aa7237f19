// The texture readers: PNG and PVR version 3 files, chosen by content as the loader does.
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFF0u) return 0;
    // The reader holds a header's decoded size to its budget itself, so every header reaches it.
    // The loader takes the buffer over (freeData), as it does with files.
    auto* copy = new uint8_t[size + 1];
    if (size) std::memcpy(copy, data, size);
    copy[size] = 0;
    Kesto::IPTextureLoader loader;
    const char* reason = nullptr;
    Kesto::TextureData* texture = loader.loadFromMemory(copy, uint32_t(size), "", true, &reason);
    if (texture) {
        // Every level the reader hands out must lie inside its buffer.
        volatile uint32_t sum = 0;
        for (uint32_t l = 0; l < texture->layerCount; ++l)
            for (uint32_t m = 0; m < texture->mipCount; ++m) {
                const uint8_t* p = texture->layer(l).data[m];
                const uint32_t n = texture->layer(l).size[m];
                if (p && n) sum = sum + p[0] + p[n - 1];
            }
    }
    loader.releaseData(texture);
    return 0;
}
