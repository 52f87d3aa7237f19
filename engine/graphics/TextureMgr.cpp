/*
 * Creates, rebuilds and destroys the textures that are shared by path. getTexture maps the name
 * and asks the resource manager, whose create loads the file through the texture loader, builds
 * the texture and releases the loaded data. When loading fails, create substitutes a placeholder,
 * and reload can later rebuild that same object from its file.
 */
#include "engine/graphics/TextureMgr.h"

#include "engine/core/log/Log.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/resources/LoadingThread.h"

#include <string>

namespace Kesto {

TexResourceMgr::TexResourceMgr() { setReportOnDestroy(true); }
TexResourceMgr::~TexResourceMgr() = default;

Texture* TexResourceMgr::createPlaceholder() {
    // Static because createFromPixels keeps only a pointer; the colour is filled in once and
    // shared by later placeholders.
    static const struct Pixels {
        uint32_t rgba[kPlaceholderSize * kPlaceholderSize];
        Pixels() {
            for (uint32_t& p : rgba) p = kPlaceholderColour;
        }
    } pixels;
    TextureLoader* loader = getTextureLoader();
    // Format 6 is RGBA8, four bytes a pixel, which matches one uint32_t per pixel.
    TextureData* data = loader->createFromPixels(pixels.rgba, kPlaceholderSize, kPlaceholderSize, 6, 1);
    Texture* texture = createTextureFromData(*data, 0);
    loader->releaseData(data);
    return texture;
}

Texture* TexResourceMgr::create(const char* key) {
    TextureLoader* loader = getTextureLoader();
    Texture* texture = nullptr;
    if (TextureData* data = loader->load(key)) {
        texture = createTextureFromData(*data, 0);
        loader->releaseData(data);
    } else {
        printText("Texture: \"%s\" could not be loaded; a placeholder stands in for it\n", key ? key : "");
        texture = createPlaceholder();
        texture->setState(kResourceStateFailed);
    }
    texture->setName(key);
    return texture;
}

void TexResourceMgr::destroy(Resource* r) { destroyTexture(static_cast<Texture*>(r)); }

bool TexResourceMgr::reload(uint32_t id) {
    Texture* texture = find(id);
    if (!texture || texture->getName().empty()) return false;
    // A copy, because the name is needed again after the texture has been torn down.
    const std::string name = texture->getName();
    const uint32_t flags = texture->getFlags();
    const int32_t loads = getLoads(id);
    TextureLoader* loader = getTextureLoader();
    TextureData* data = loader->load(name.c_str());
    // Loading comes before any change, so a missing file leaves the existing texture usable.
    if (!data) return false;
    // Lets background loads finish first, so that none is working on the texture while it is
    // rebuilt.
    if (LoadingThread* thread = LoadingThread::getInstance()) thread->waitUntilIdle();
    // Unload and the later load run once each, however many loads are counted; a texture with no
    // loads is rebuilt but stays unloaded.
    if (loads > 0) texture->unload();
    destroyTextureInPlace(texture);
    reinitTexture(texture, *data, flags);
    loader->releaseData(data);
    texture->setName(name.c_str());
    // Drops the failed state that a placeholder carried.
    texture->setState(0);
    if (loads > 0) texture->load();
    texture->setOwner(this);
    return true;
}

Texture* TexResourceMgr::getTexture(const char* name) {
    // Mapping before the lookup gives "a.dds" and "a.png" the same key, and so one shared texture.
    const std::string mapped = mapDdsToPng(name);
    return TexResH::getResourceMgr()->useAndLoad(mapped.c_str());
}

void TexResourceMgr::addTexture(Texture* texture) {
    if (texture) ResourceMgr::addResource(TexResH::getResourceMgr(), texture);
}

} // namespace Kesto
