/*
 * Turns texture names into textures under rules read from a JSON description at the first request.
 * getOrCreateFromKey maps the name into the factory's folder, lets the base manager supply the
 * texture and then sets its scale. create picks the wrapping flags, loads the pixels and
 * premultiplies them where the name calls for it, or returns a placeholder when loading fails. The
 * constructor installs the object as the global custom texture manager, and the destructor puts
 * the previous one back.
 */
#include "game/presentation/GAMETextureFactory.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileResMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/reflection/JsonText.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Kesto;

namespace {

struct WrappingName {
    const char* name;
    uint32_t flags;
};

// Sorted byte-wise for the binary search.
constexpr WrappingName kWrappingNames[] = {{"BORDER", 252}, {"CLAMP", 168}, {"MIRROR", 84}, {"REPEAT", 0}};

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The size test comes first because size() - n is unsigned and would wrap for a name shorter
    // than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool isDds(const std::string& name) { return endsWith(name, ".dds") || endsWith(name, ".DDS"); }

// Appends one info per usable entry, and nothing when the key is missing or not an array. Path and
// Extension may be absent and keep their defaults, but one of the wrong type drops the whole
// entry; an unusable Scale only leaves the default scale.
void readInfos(const rapidjson::Value& infos, const char* key, std::vector<DeviceImageInfo>& out) {
    const auto list = infos.FindMember(key);
    if (list == infos.MemberEnd() || !list->value.IsArray()) return;
    for (const rapidjson::Value& e : list->value.GetArray()) {
        if (!e.IsObject()) continue;
        DeviceImageInfo info;
        const auto path = e.FindMember("Path");
        if (path != e.MemberEnd()) {
            if (!path->value.IsString()) continue;
            info.path.assign(path->value.GetString(), path->value.GetStringLength());
        }
        const auto ext = e.FindMember("Extension");
        if (ext != e.MemberEnd()) {
            if (!ext->value.IsString()) continue;
            info.extension.assign(ext->value.GetString(), ext->value.GetStringLength());
        }
        const auto scale = e.FindMember("Scale");
        if (scale != e.MemberEnd() && scale->value.IsNumber()) {
            // Drawing divides by the scale: anything but a positive finite number counts as absent.
            const float s = static_cast<float>(scale->value.GetDouble());
            if (std::isfinite(s) && s > 0.0f) info.scale = s;
        }
        out.push_back(std::move(info));
    }
}

} // namespace

GAMETextureFactory::GAMETextureFactory(const char* folder) : m_folder(folder ? folder : "") {
    // The closing slash lets mapName swap the whole of "gfx/" for this string.
    m_folder += '/';
    setFlags(kFlagLoadOnLoadingThread);
    // Saved before the global is overwritten, since the destructor needs it.
    m_previous = TexResH::s_customResMgr;
    TexResH::s_customResMgr = this;
}

GAMETextureFactory::~GAMETextureFactory() {
    // Restores only while this object is still the installed one, so a manager installed later
    // stays in place.
    if (TexResH::s_customResMgr == this) TexResH::s_customResMgr = m_previous;
}

uint32_t GAMETextureFactory::wrappingFlags(const char* name) {
    const auto* end = std::end(kWrappingNames);
    // The search stops at the first name not below the wanted one, which may be a different name,
    // hence the equality test. "MIRROR" gives 84; "CLAMPED" also lands on MIRROR, fails the test
    // and gives 0, the same as REPEAT.
    const auto* it = std::lower_bound(std::begin(kWrappingNames), end, name, [](const WrappingName& w, const char* n) {
        return std::strcmp(w.name, n) < 0;
    });
    return (it != end && std::strcmp(it->name, name) == 0) ? it->flags : 0;
}

void GAMETextureFactory::clearRules() {
    m_wrappingRules.clear();
    m_highEndInfos.clear();
    m_lowEndInfos.clear();
}

bool GAMETextureFactory::parseDescription(const char* bytes, size_t size, JsonTextError* error) {
    // Old rules go before anything can fail, so a refused description leaves none behind.
    clearRules();
    if (!bytes) size = 0;
    size_t skip = 0;
    // A UTF-8 byte order mark may precede the text and is stepped over before parsing.
    static const uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};
    while (skip < 3 && skip < size && static_cast<uint8_t>(bytes[skip]) == kBom[skip]) ++skip;
    rapidjson::Document doc;
    JsonTextError refused;
    if (!parseJsonText(doc, bytes ? bytes + skip : "", size - skip, &refused)) {
        // The parser counts from after the mark, so the skipped bytes are added back: offset 10
        // behind a full mark is reported as 13.
        if (error) *error = {refused.reason, skip + refused.offset};
        return false;
    }
    if (!doc.IsObject()) return false;
    const auto wrapping = doc.FindMember("TexturesWrapping");
    const auto infos = doc.FindMember("DeviceImagesInfos");
    // Both members are checked before either is read, so a description of the wrong shape cannot
    // leave half its rules in place. An absent member is accepted.
    if ((wrapping != doc.MemberEnd() && !wrapping->value.IsArray()) ||
        (infos != doc.MemberEnd() && !infos->value.IsObject()))
        return false;
    if (wrapping != doc.MemberEnd()) {
        for (const rapidjson::Value& e : wrapping->value.GetArray()) {
            if (!e.IsObject()) continue;
            const auto includes = e.FindMember("NameIncludes");
            const auto mode = e.FindMember("Wrapping");
            if (includes == e.MemberEnd() || mode == e.MemberEnd() || !includes->value.IsString() ||
                !mode->value.IsString())
                continue;
            const std::string modeName(mode->value.GetString(), mode->value.GetStringLength());
            // An unknown mode name still makes a rule, but its flags are 0 and add nothing.
            m_wrappingRules.push_back({std::string(includes->value.GetString(), includes->value.GetStringLength()),
                                       wrappingFlags(modeName.c_str())});
        }
    }
    if (infos != doc.MemberEnd()) {
        const std::string platform = "IOS";
        readInfos(infos->value, ("DeviceImagesInfosHighEnd" + platform).c_str(), m_highEndInfos);
        readInfos(infos->value, ("DeviceImagesInfosLowEnd" + platform).c_str(), m_lowEndInfos);
    }
    return true;
}

void GAMETextureFactory::loadDescription() {
    ++m_descriptionReads;
    FileResMgr* files = FileResMgrHandle::getResourceMgr();
    File* file = files->useAndLoad(kDescriptionPath);
    uint32_t size = 0;
    const uint8_t* data = file ? file->getData(&size) : nullptr;
    JsonTextError error;
    // Parsing copies what it keeps into the factory's own strings, so the file can be released
    // straight afterwards.
    const bool ok = data && size > 0 && parseDescription(reinterpret_cast<const char*>(data), size, &error);
    if (file) {
        files->release(file);
        files->unuse(file);
    }
    if (!ok) {
        clearRules();
        // parseDescription fills the error only when the JSON itself is refused, so a reason here
        // tells a syntax error from a missing file or a wrong shape.
        if (error.reason)
            printText("GAMETextureFactory: \"%s\" is not JSON (%s at byte %zu); no texture rules\n", kDescriptionPath,
                      error.reason, error.offset);
        else
            printText("GAMETextureFactory: \"%s\" is missing or not a description; no texture rules\n",
                      kDescriptionPath);
    }
}

std::string GAMETextureFactory::mapName(const char* name) const {
    std::string copy = name ? name : "";
    // DDS names keep their path as given and are never moved to the folder.
    if (isDds(copy)) return copy;
    const size_t at = copy.find("gfx/");
    // Only the first occurrence is replaced, wherever it stands. With the folder "hd", "gfx/a.png"
    // becomes "hd/a.png".
    if (at != std::string::npos) copy.replace(at, 4, m_folder);
    return copy;
}

uint32_t GAMETextureFactory::flagsFor(const std::string& name) const {
    uint32_t flags = 0;
    // Flags of all matching rules are combined, so order does not matter. A name matching both a
    // CLAMP and a MIRROR rule gets 168 | 84 = 252, the BORDER value. An empty nameIncludes matches
    // every name.
    for (const TextureWrappingRule& rule : m_wrappingRules)
        if (name.find(rule.nameIncludes) != std::string::npos) flags |= rule.flags;
    return flags;
}

// The last matching entry wins, because each match overwrites the scale; general entries therefore
// belong before specific ones. An empty path or extension matches anything, and with no match the
// current scale is returned.
float GAMETextureFactory::scaleFor(const std::string& name, float current) const {
    for (const DeviceImageInfo& info : m_highEndInfos) {
        if (name.compare(0, info.path.size(), info.path) != 0 || info.path.size() > name.size()) continue;
        if (!info.extension.empty() && !endsWith(name, info.extension.c_str())) continue;
        current = info.scale;
    }
    return current;
}

bool GAMETextureFactory::isPremultipliedHere(const std::string& name) {
    // rfind from position 0 can only match at the start, which makes the first test a prefix test.
    return !(name.rfind("assets3d", 0) == 0 || isDds(name) || endsWith(name, "FX/FX.png") ||
             endsWith(name, "FX/UI_gauge.png"));
}

void GAMETextureFactory::premultiply(TextureData& data) {
    // The flag keeps a second call from multiplying the colours by alpha again and darkening them.
    if (!data.premultiplied && data.format == 6) {
        const uint32_t depth = std::max<uint32_t>(1, data.depth);
        for (uint32_t l = 0; l < data.layerCount; ++l) {
            TextureData::Layer& layer = data.layer(l);
            for (uint32_t m = 0; m < data.mipCount && m < TextureData::kMaxMips; ++m) {
                // The pixels are rewritten in place in the loaded data, so this has to run before
                // a texture is made from it.
                auto* px = const_cast<uint8_t*>(layer.data[m]);
                if (!px) continue;
                // Four bytes make a pixel. A layer without a recorded size gets its count from the
                // dimensions, halved per mip and kept at 1 or more: a width of 256 is 64 at mip 2.
                size_t count = layer.size[m] / 4;
                if (!count)
                    count = size_t(std::max(1, data.width >> m)) * size_t(std::max(1, data.height >> m)) *
                            std::max<uint32_t>(1, depth >> m);
                for (size_t i = 0; i < count; ++i, px += 4) {
                    const float a = px[3];
                    // The division truncates: a colour of 200 with alpha 128 becomes 100. Alpha
                    // itself is left alone.
                    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(px[c] * a / 255.0f);
                }
            }
        }
    }
    data.premultiplied = 1;
}

Texture* GAMETextureFactory::create(const char* name) {
    const std::string key = name ? name : "";
    const uint32_t flags = flagsFor(key);
    TextureLoader* loader = getTextureLoader();
    TextureData* data = loader->load(key.c_str());
    // A failed load still yields a texture, marked failed and carrying the name, so the caller
    // gets an object whose state tells what happened.
    if (!data) {
        Texture* placeholder =
            createTextureFromDesc(TextureDesc::make2D(kPlaceholderSize, kPlaceholderSize, 6, 1, 0));
        placeholder->setState(kResourceStateFailed);
        placeholder->setName(key.c_str());
        return placeholder;
    }
    if (isPremultipliedHere(key)) premultiply(*data);
    // Set for the exempt names too, so createTextureFromData sees the same flag whichever branch
    // was taken.
    data->premultiplied = 1;
    Texture* texture = createTextureFromData(*data, flags);
    // Released only after the texture has been created from it.
    loader->releaseData(data);
    texture->setName(key.c_str());
    return texture;
}

Resource* GAMETextureFactory::getOrCreateFromKey(const void* key) {
    // The rules must exist before the name's flags and scale are looked up. call_once also makes
    // other threads arriving during the first read wait for it to end.
    std::call_once(m_descriptionOnce, [this] { loadDescription(); });
    const std::string name = mapName(static_cast<const char*>(key));
    // The base manager receives the mapped name, so requests that map to the same path share one
    // key.
    Resource* r = TexResourceMgr::getOrCreateFromKey(name.c_str());
    // The texture's own scale is passed in as the default, so a name no entry matches keeps it.
    // The cast also covers a null result.
    if (auto* texture = dynamic_cast<Texture*>(r)) texture->setScale(scaleFor(name, texture->getScale()));
    return r;
}
