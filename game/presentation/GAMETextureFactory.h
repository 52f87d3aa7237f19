#pragma once
// The game's texture manager: every texture asked for by name goes through it. It adds to plain
// texture loading sampler wrapping chosen by substrings of the name and a per-texture scale chosen by
// path prefix and extension (both from "assets3d/GameTextureFactory.json", read once at the first
// request), premultiplied alpha for 2D images, and the graphics folder substituted in names.

#include "engine/graphics/TextureMgr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Kesto {
class TextureData;
struct JsonTextError;
}

struct TextureWrappingRule {
    std::string nameIncludes;
    uint32_t flags = 0;
};

struct DeviceImageInfo {
    std::string path;
    std::string extension;
    float scale = 1.0f;
};

class GAMETextureFactory : public Kesto::TexResourceMgr {
public:
    static constexpr const char* kDescriptionPath = "assets3d/GameTextureFactory.json";

    // Installs itself as the texture manager; folder is the graphics folder ("gfx" for the game).
    explicit GAMETextureFactory(const char* folder);
    ~GAMETextureFactory() override;

    Kesto::Texture* create(const char* name) override;
    Kesto::Resource* getOrCreateFromKey(const void* key) override;

    // The flags word of a wrapping name; an unknown name counts as "REPEAT" (0).
    static uint32_t wrappingFlags(const char* name);
    // Reads a description (a UTF-8 byte-order mark first is skipped); false with no rules when it is
    // not a JSON object. A text that is not JSON at all (parseJsonText) also says why in error.
    bool parseDescription(const char* bytes, size_t size, Kesto::JsonTextError* error = nullptr);
    // The bitwise OR of the flags of every wrapping rule whose substring the name holds.
    uint32_t flagsFor(const std::string& name) const;
    // The scale of the last high-end entry matching the name, or current when none does.
    float scaleFor(const std::string& name, float current) const;
    // The request name with the first "gfx/" replaced by the folder (".dds" names are kept).
    std::string mapName(const char* name) const;
    static bool isPremultipliedHere(const std::string& name);
    // Each colour channel times alpha / 255 for 32-bit RGBA data; the data leaves marked premultiplied.
    static void premultiply(Kesto::TextureData& data);

    const std::vector<TextureWrappingRule>& getWrappingRules() const { return m_wrappingRules; }
    const std::vector<DeviceImageInfo>& getHighEndInfos() const { return m_highEndInfos; }
    const std::vector<DeviceImageInfo>& getLowEndInfos() const { return m_lowEndInfos; }
    const std::string& getFolder() const { return m_folder; }
    // How many times the description file has been read (once per factory).
    int getDescriptionReads() const { return m_descriptionReads.load(); }

private:
    void loadDescription();
    void clearRules();

    std::vector<TextureWrappingRule> m_wrappingRules;
    std::vector<DeviceImageInfo> m_highEndInfos;
    std::vector<DeviceImageInfo> m_lowEndInfos;
    std::string m_folder;
    std::once_flag m_descriptionOnce;
    std::atomic<int> m_descriptionReads{0};
    Kesto::TexResourceMgr* m_previous = nullptr;
};
