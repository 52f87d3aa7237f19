#include "game/playerdata/SkinMgr.h"

#include "engine/core/log/Log.h"

#include <algorithm>
#include <array>

namespace {

std::array<std::vector<std::string>, SkinMgr::kPartCount>& catalogues() {
    static std::array<std::vector<std::string>, SkinMgr::kPartCount> lists;
    return lists;
}

int32_t g_contentStage = 1;

bool isPart(int32_t part) { return part >= 0 && part < SkinMgr::kPartCount; }

bool isSafeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

uint32_t stepSeed(uint32_t& seed) {
    seed = (seed * 48271u) % 2147483647u;
    return seed;
}

} // namespace

const std::vector<std::string>& SkinMgr::getCatalogue(int32_t part) {
    static const std::vector<std::string> none;
    return isPart(part) ? catalogues()[static_cast<size_t>(part)] : none;
}

void SkinMgr::setCatalogue(int32_t part, std::vector<std::string> names) {
    if (isPart(part)) catalogues()[static_cast<size_t>(part)] = std::move(names);
}

bool SkinMgr::isKnownSkinSet(int32_t part, const std::string& name) {
    if (name == kDefaultSet) return true;
    const auto& list = getCatalogue(part);
    return std::find(list.begin(), list.end(), name) != list.end();
}

SkinElement SkinMgr::pickPart(int32_t part, uint32_t selector, float keepDefaultChance, uint32_t& seed) {
    SkinElement element{kDefaultSet, part};
    const auto& list = getCatalogue(part);
    if (list.empty()) return element;
    const float draw = static_cast<float>(stepSeed(seed)) * (1.0f / 2147483648.0f);
    if (draw > keepDefaultChance) element.name = list[selector % list.size()];
    return element;
}

std::string SkinMgr::getAssetPath(const SkinElement& element, bool ghost, int32_t digit) {
    static const char* const kFolders[kPartCount] = {"/Arms/", "/Legs/", "/Hats/"};
    if (!isPart(element.partType)) return std::string();
    if (!isSafeName(element.name) || !isKnownSkinSet(element.partType, element.name)) {
        Kesto::logMessage("[skins] skin set \"%s\" is not in the catalogue; no model path\n", element.name.c_str());
        return std::string();
    }
    return std::string("assets3d/") + (ghost ? "ghost/ghost" : "gulper/gulper") + std::to_string(digit) +
           kFolders[element.partType] + element.name + ".drc";
}

int32_t SkinMgr::getContentStage() { return g_contentStage; }
void SkinMgr::setContentStage(int32_t stage) { g_contentStage = std::clamp(stage, 1, 3); }
