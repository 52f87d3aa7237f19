#pragma once
// The game's editor over the level tests' world and temporary resource root: levels written as
// files and opened through the editor, the layer views it made counted as they go, and cell
// contents placed by hand with their editor drawables, view layer, transform and view offset.

#include "editor/BrovaEditor.h"
#include "editor/LayerView.h"
#include "editor/LevelView.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/presentation/ViewOffsetCpt.h"
#include "game/world/EditorComponents.h"
#include "game/world/WorldComponents.h"
#include "tests/editor/LevelViewTestWorld.h"
#include "tests/game/level/LevelTestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace EditorTest {

// Layer views that count their deletions by the name of their level view.
class CountedLayerView : public LayerView {
public:
    CountedLayerView(LevelView* levelView, Grid* grid, std::map<std::string, int>& deleted)
        : LayerView(levelView, grid), m_deleted(deleted) {}
    ~CountedLayerView() override { ++m_deleted[getLevelView()->getName()]; }

private:
    std::map<std::string, int>& m_deleted;
};

class CountingEditor : public BrovaEditor {
public:
    // The counts are still there while the levels close.
    ~CountingEditor() override { closeAllLevels(); }
    LayerView* createLayerView(LevelView& levelView, Grid* grid) override {
        ++made[levelView.getName()];
        return new CountedLayerView(&levelView, grid, deleted);
    }
    // Layer views made and deleted, by level file.
    std::map<std::string, int> made;
    std::map<std::string, int> deleted;
};

// What a cell content shows and carries.
struct Content {
    Content(const char* drawableName) : drawable(drawableName) {}
    Content(const char* drawableName, ViewLayerState layer) : drawable(drawableName), viewLayer(layer) {}

    const char* drawable;
    std::optional<ViewLayerState> viewLayer;
    float orientation = 0.0f;
    bool flipped = false;
    std::optional<Kesto::Vector2> offset;
    bool transform = false;
};

class EditorWorld : public LevelTest::LevelWorldTest {
protected:
    void SetUp() override {
        LevelTest::LevelWorldTest::SetUp();
        editor = std::make_unique<CountingEditor>();
        editor->init(&world);
    }
    void TearDown() override {
        editor.reset();
        gds.clear();
        LevelTest::LevelWorldTest::TearDown();
    }

    // Writes Levels/<name>.pal (n elements) and .lvl (x × y, empty, layers of the types).
    std::string writeLevel(const std::string& name, int paletteSize, int x, int y, const std::vector<int>& types) {
        write("Levels/" + name + ".pal", LevelTest::paletteOf(paletteSize));
        write("Levels/" + name + ".lvl", LevelViewTest::emptyLevelOf(x, y, types));
        return "Levels/" + name + ".lvl";
    }
    LevelView& open(const std::string& name, int x = 10, int y = 10, const std::vector<int>& types = {0, 1, 2},
                    int paletteSize = 2) {
        const std::string path = writeLevel(name, paletteSize, x, y, types);
        EXPECT_TRUE(editor->openLevel(path, nullptr, 1.0f)) << path;
        return *editor->getCurrentLevelView();
    }
    // Places a hand-made content of palette element 1 in a cell and registers its drawables.
    Kesto::Entity* place(LevelView& view, int layer, int column, int row, const Content& content, int paletteIndex = 1) {
        auto& gd = gds.emplace_back();
        gd.setDrawable(content.drawable);
        Kesto::Entity* e = world.getEntityMgr().createEmptyEntity(true, false);
        e->setGDHash(Kesto::HashedName(content.drawable).value);
        e->addComponent<EditorCellCpt>(&gd, false)->paletteIndex = static_cast<uint16_t>(paletteIndex);
        if (content.viewLayer) static_cast<ViewLayerState&>(*e->addComponent<ViewLayerCpt>(nullptr, false)) = *content.viewLayer;
        if (content.transform || content.orientation != 0.0f || content.flipped) {
            auto* transform = e->addComponent<TransformCpt>(nullptr, false);
            transform->orientation = content.orientation;
            transform->horizontalFlipped = content.flipped;
        }
        if (content.offset) e->addComponent<ViewOffsetCpt>(nullptr, false)->offset = *content.offset;
        Kesto::Entity** cell = view.getLayer(layer)->getCell(column, row);
        EXPECT_NE(cell, nullptr);
        if (*cell) world.getEntityMgr().destroyEntity(*cell, false);
        *cell = e;
        view.getCellDrawableCache().registerCellDrawables(e);
        return e;
    }

    std::unique_ptr<CountingEditor> editor;
    std::deque<EditorCellCptGD> gds;
};

} // namespace EditorTest
