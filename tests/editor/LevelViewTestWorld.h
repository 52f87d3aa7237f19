#pragma once
// An editor over the level tests' world and temporary resource root, with small levels to open and
// the cells of a view listed for comparison.

#include "editor/Editor.h"
#include "editor/LevelView.h"
#include "engine/ecs/Entity.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "tests/game/level/LevelTestWorld.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace LevelViewTest {

// A level of x × y cells on layers of the given types, every cell empty.
inline std::string emptyLevelOf(int x, int y, const std::vector<int>& layerTypes) {
    std::string text = "{\"level\": {\"levelVersion\": 1, \"cellCountX\": " + std::to_string(x) +
                       ", \"cellCountY\": " + std::to_string(y) + ", \"grids\": [";
    for (size_t i = 0; i < layerTypes.size(); ++i) {
        text += std::string(i ? ", " : "") + "{\"layerType\": " + std::to_string(layerTypes[i]) + "}";
    }
    return text + "]}}";
}

class EditorWorldTest : public LevelTest::LevelWorldTest {
protected:
    void SetUp() override {
        LevelTest::LevelWorldTest::SetUp();
        editor.init(&world);
    }
    void TearDown() override {
        view.reset();
        LevelTest::LevelWorldTest::TearDown();
    }

    // Writes Levels/<name>.pal and .lvl (palette of n elements, an empty level) and opens it.
    LevelView& open(const std::string& name, int paletteSize, int x, int y, const std::vector<int>& layerTypes) {
        write("Levels/" + name + ".pal", LevelTest::paletteOf(paletteSize));
        write("Levels/" + name + ".lvl", emptyLevelOf(x, y, layerTypes));
        view = std::make_unique<LevelView>(&editor);
        std::string error;
        EXPECT_TRUE(view->load("Levels/" + name + ".lvl", world, nullptr, 1.0f, &error)) << error;
        return *view;
    }
    // Places a new entity of the palette element in a cell of a layer of the view.
    void paint(LevelView& on, int layer, int column, int row, int element) {
        Kesto::Entity** cell = on.getLayer(layer)->getCell(column, row);
        ASSERT_NE(cell, nullptr);
        LevelCells::setCellFromPalette(*cell, element, on.getLevel()->palette, world, true);
    }
    // (layer, column, row, palette index) of every placed cell.
    static std::vector<std::tuple<int, int, int, int>> cellsOf(const LevelView& of) {
        std::vector<std::tuple<int, int, int, int>> cells;
        const Level& level = *of.getLevel();
        for (size_t g = 0; g < level.grids.size(); ++g) {
            for (int r = 0; r < level.cellCountY; ++r) {
                for (int c = 0; c < level.cellCountX; ++c) {
                    if (const Kesto::Entity* e = level.grids[g]->getEntity(c, r)) {
                        cells.emplace_back(static_cast<int>(g), c, r, LevelCells::paletteIndexOf(e));
                    }
                }
            }
        }
        return cells;
    }

    Editor editor;
    std::unique_ptr<LevelView> view;
};

} // namespace LevelViewTest
