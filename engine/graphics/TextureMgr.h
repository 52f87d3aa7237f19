#pragma once
// Named textures shared by path. The key is the texture's path; a ".dds" name loads the ".png" of
// the same base name. Loads of named textures may run on the loading thread (manager flags 2). A
// file that cannot be loaded gives a 16 x 16 placeholder of a visible colour in the failed state,
// named after the requested path, so later requests find it by id.

#include <cstdint>

#include "engine/graphics/Texture.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {

class TexResourceMgr : public ThreadSafeResourceMgrT_NoCreate<Texture, const char*> {
public:
    static constexpr uint32_t kPlaceholderSize = 16;
    static constexpr uint32_t kPlaceholderColour = 0xFFFF00FFu; // opaque magenta, RGBA bytes in memory order

    TexResourceMgr();
    ~TexResourceMgr() override;

    Texture* create(const char* key) override;
    void destroy(Resource* r) override;
    uint32_t keyToId(const char* key) override { return hashTexturePath(key); }
    const char* getTypeName() override { return "Texture"; }
    // Rebuilds a named texture in place from its file; false (nothing changed) when the id has no
    // texture, the texture has no name or the file cannot be loaded.
    bool reload(uint32_t id) override;

    // The texture of a path with one use and one load.
    static Texture* getTexture(const char* name);
    // Registers a texture built elsewhere (font atlas, frame-buffer attachments); null is ignored.
    static void addTexture(Texture* texture);
    // The placeholder texture a failed load gives (a new one each time).
    static Texture* createPlaceholder();
};

using TexResH = TResH<TexResourceMgr, 2u>;

} // namespace Kesto
