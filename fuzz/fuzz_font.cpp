// The bitmap font parser over any bytes: no crash, no read outside the data, pages only ever
// named beside the font and within the page count.
#include "engine/graphics/TextureMgr.h"
#include "engine/text/FontResource.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Kesto {
// The parser below never asks the texture manager (its pages are answered by the loader itself);
// this keeps the graphics code out of the target.
Texture* TexResourceMgr::getTexture(const char*) { std::abort(); }
} // namespace Kesto

namespace {

class PageCheckingLoader : public Kesto::FontResourceLoader {
public:
    using FontResourceLoader::FontResourceLoader;

protected:
    Kesto::Texture* fetchPage(const char* path) override {
        static const char kFolder[] = "gfx/Fonts/";
        if (std::strncmp(path, kFolder, sizeof(kFolder) - 1) != 0) std::abort();
        const char* name = path + sizeof(kFolder) - 1;
        if (!*name || std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) std::abort();
        return nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly size bytes, so a read past the end is caught.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);
    Kesto::FontResource font("gfx/Fonts/fuzz.fnt");
    PageCheckingLoader loader(bytes, uint32_t(size), &font, "gfx/Fonts/fuzz.fnt");
    const bool loaded = loader.load();
    if (font.getPageCount() > uint32_t(Kesto::FontResource::kMaxPages)) std::abort();
    if (!loaded && (font.getGlyphCount() != 0 || font.getPageCount() != 0)) std::abort();
    if (font.getSize() < 0.0f) std::abort();
    for (int32_t c : {0, 9, 32, 63, 65, 86, 255, 0x627, -1}) {
        const Kesto::FontGlyph& g = font.findGlyph(c);
        (void)g.getAdvance('V');
        (void)font.getPage(g.page);
    }
    std::free(bytes);
    return 0;
}
