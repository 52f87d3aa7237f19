#include "engine/text/TextDrawerRegistry.h"

#include <unordered_map>

namespace Kesto {

namespace {

// Created by the first registration or lookup and kept for the life of the program.
std::unordered_map<uint32_t, TextDrawerFactory>& registry() {
    static auto* factories = new std::unordered_map<uint32_t, TextDrawerFactory>();
    return *factories;
}

} // namespace

void registerTextDrawerFactory(uint32_t fontId, TextDrawerFactory factory) {
    if (factory) registry().emplace(fontId, factory);
}

TextDrawer* getTextDrawer(uint32_t fontId) {
    const auto& factories = registry();
    const auto found = factories.find(fontId);
    return found == factories.end() ? nullptr : found->second();
}

} // namespace Kesto
