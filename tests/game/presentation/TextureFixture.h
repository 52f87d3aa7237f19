#pragma once
// A game texture factory over files served from memory, on a backend that keeps the first pixel of
// the last texture made from data.

#include "engine/files/FileResMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/resources/Resource.h"
#include "game/presentation/GAMETextureFactory.h"
#include "tests/engine/graphics/TextureTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace GulperTest {

class PixelBackend : public Kesto::GraphicsBackend {
public:
    Kesto::Texture* createTextureFromData(const Kesto::TextureData& data, uint32_t flags) override {
        uint32_t first = 0;
        if (data.layer(0).data[0]) std::memcpy(&first, data.layer(0).data[0], 4);
        lastFirstPixel = first;
        return GraphicsBackend::createTextureFromData(data, flags);
    }
    std::atomic<uint32_t> lastFirstPixel{0};
};

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A 1 x 1 RGBA image of one pixel.
inline std::vector<uint8_t> onePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return KestoTest::makePng(1, 1, LCT_RGBA, 8, {r, g, b, a});
}

class TextureFactoryTest : public testing::Test {
protected:
    void SetUp() override {
        Kesto::setGraphicsBackend(&backend);
        Kesto::FileResMgrHandle::getResourceMgr()->setFlags(0);
    }
    void TearDown() override {
        if (factory) dropTextures(*factory);
        factory.reset();
        Kesto::setGraphicsBackend(nullptr);
    }
    // Gives back every load and use the requests took, so the textures are destroyed.
    static void dropTextures(GAMETextureFactory& f) {
        uint32_t ids[64];
        const uint32_t n = f.listIds(ids, 64);
        for (uint32_t i = 0; i < n; ++i) {
            while (Kesto::Texture* t = f.find(ids[i])) {
                if (f.getLoads(ids[i]) > 0) Kesto::Resource::release(t);
                else Kesto::Resource::unuse(t);
            }
        }
    }
    GAMETextureFactory& make(const char* folder = "gfx") {
        factory = std::make_unique<GAMETextureFactory>(folder);
        factory->setFlags(0); // on the calling thread
        return *factory;
    }
    PixelBackend backend;
    KestoTest::MemoryFileMgr files;
    Kesto::IPTextureLoader loader;
    std::unique_ptr<GAMETextureFactory> factory;
};

} // namespace GulperTest
