// The texture readers: PNG and PVR version 3 files, chosen by content as the loader does.
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"

#include <lodepng.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFF0u) return 0;
    // The decoder sizes its output from the header: images above four million pixels are left
    // out here so that a tiny input cannot ask for gigabytes.
    unsigned w = 0, h = 0;
    LodePNGState state;
    lodepng_state_init(&state);
    const bool header = lodepng_inspect(&w, &h, &state, data, size) == 0;
    lodepng_state_cleanup(&state);
    if (header && uint64_t(w) * h > (1u << 22)) return 0;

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
