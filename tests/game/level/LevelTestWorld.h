#pragma once
// A game world with a layer library, a temporary resource root and texts of small levels for the
// level tests.

#include "engine/files/FileMgr.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"
#include "game/level/Level.h"
#include "game/level/LevelFile.h"
#include "game/root/GameWorld.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace LevelTest {

class LevelWorldTest : public testing::Test {
protected:
    void SetUp() override {
        m_savedRoot = Kesto::FileMgr::getRoot();
        m_root = std::filesystem::temp_directory_path() /
                 ("gulper_level_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "Levels");
        Kesto::FileMgr::setRoot((m_root.string() + "/").c_str());
        layers = world.getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string("LD"), &world.getEntityMgr());
        level = std::make_unique<Level>(&world);
    }
    void TearDown() override {
        level.reset();
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
        std::filesystem::remove_all(m_root);
    }

    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path, std::ios::binary) << text;
    }
    std::string read(const std::string& path) {
        std::ifstream in(m_root / path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool loadTexts(const std::string& pal, const std::string& lvl, std::string* error = nullptr) {
        return LevelFile::loadTexts(*level, world, pal, lvl, nullptr, error);
    }
    void save(std::string& pal, std::string& lvl) { LevelFile::writeTexts(*level, world, pal, lvl); }
    // Layouts loaded in the library.
    size_t loadedLayouts() const {
        size_t n = 0;
        for (const auto& record : layers->getRecords()) n += record.loaded != nullptr;
        return n;
    }

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Kesto::EntityDataManager<Kesto::EntityLD>* layers = nullptr;
    std::unique_ptr<Level> level;
    std::filesystem::path m_root;
    std::string m_savedRoot;
};

// A palette of the empty element and n elements "palette.E<i>", each with a TransformCpt.
inline std::string paletteOf(int n) {
    std::string text = "{\"contents\": [{\"type\": 0, \"ldName\": \"\"}";
    for (int i = 0; i < n; ++i) {
        text += ", {\"type\": 1, \"ldName\": \"palette.E" + std::to_string(i) +
                "\", \"Components\": {\"TransformCpt\": {}}}";
    }
    return text + "]}";
}

// A JSON string body: quotes and backslashes escaped.
inline std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One entity per palette element of paletteOf(n), placed once each along one row of n cells,
// coded with the given row text.
inline std::string rowLevelOf(int n, const std::string& row) {
    std::string text = "{\"level\": {\"levelVersion\": 1, \"cellCountX\": " + std::to_string(n > 0 ? n : 1) +
                       ", \"cellCountY\": 1, \"entities\": [";
    for (int i = 0; i < n; ++i) text += std::string(i ? ", " : "") + "{\"LDs\": [\"palette.E" + std::to_string(i) + "\"]}";
    return text + "], \"grids\": [{\"layerType\": 1, \"line000\": \"" + escaped(row) + "\"}]}}";
}

} // namespace LevelTest
