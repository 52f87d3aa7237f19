// The cell drawable cache: variation views made once per template, the cursor view, the view that
// follows a tile's variant, the bounds on the variation count and the deletion of every view.

#include "editor/CellDrawableCache.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "game/presentation/TilesetCpt.h"
#include "game/root/GameWorld.h"
#include "game/world/EditorComponents.h"
#include "tests/game/presentation/CountingViews.h"
#include "tests/support/FakeManagers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kesto;
using PresentationTest::CountingView;

namespace {

// Runs the cell drawable cache against a real entity world and a sprite repository whose views
// count their states, loads, stops and unloads. Each test builds entities with cell(), registers
// them, then reads the views back by template hash or by entity and compares them with the views
// the factory made. The cache works from the entities' components, so an entity needs its
// definitions before it is registered. The counts of live and retired views are shared by the
// whole process, so tests compare them with a value taken at their own start.
class CellDrawables : public testing::Test {
protected:
    CellDrawables() {
        cellGD.setDrawable("cell_sprite");
        cellGD.setCursorDrawable("cursor_sprite");
    }
    ~CellDrawables() override {
        // The destructor's body runs before any member is destroyed, so the views go while the
        // entities, the sprite repository and the world still exist.
        cache.clear();
        for (Entity* e : made) world.getEntityMgr().destroyEntity(e, false);
    }
    // A cell entity of the template with the editor definition and, when given, a tileset.
    Entity* cell(const char* templateName, const EditorCellCptGD* editor, const TilesetCptGD* tile = nullptr, int32_t variant = 0) {
        Entity* e = world.getEntityMgr().createEmptyEntity(true, false);
        // The template's hash is the key the cache files views under: two entities given the same
        // name share one entry, and findVariations is asked with the same hash.
        e->setGDHash(HashedName(templateName).value);
        if (editor) e->addComponent<EditorCellCpt>(editor, false);
        // The variant is stored on the tileset component, so it has no effect when no tileset is
        // given.
        if (tile) e->addComponent<TilesetCpt>(tile, false)->atlasState = variant;
        made.push_back(e);
        return e;
    }
    // Gives null when the view is not a CountingView; the tests use the result at once, so pass
    // only views that came from the fixture's sprites.
    static CountingView* counted(GameElement* view) { return dynamic_cast<CountingView*>(view); }

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    PresentationTest::SpriteRepository sprites{{"cell_sprite", "cursor_sprite"}};
    EditorCellCptGD cellGD;
    std::vector<Entity*> made;
    CellDrawableCache cache;
};

TEST_F(CellDrawables, ViewsAreMadeOncePerTemplateAndFollowTheTileVariant) {
    TilesetCptGD tiles;
    tiles.atlasSize = 3;
    Entity* first = cell("wall", &cellGD, &tiles, 2);
    Entity* second = cell("wall", &cellGD, &tiles, 7);
    cache.registerCellDrawables(first);
    cache.registerCellDrawables(second);
    // Three variations and one cursor view come from the first registration; the second entity has
    // the same template and adds none.
    EXPECT_EQ(sprites.factory.made.size(), 4u);
    ASSERT_EQ(cache.getEntryCount(), 1u);
    ASSERT_EQ(cache.getCursorCount(), 1u);

    // This refers to the cache's own list, so it is used only before the next registration.
    const std::vector<GameElement*>& views = *cache.findVariations(HashedName("wall").value);
    ASSERT_EQ(views.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        // View i was given exactly one state, its own index.
        EXPECT_EQ(counted(views[static_cast<size_t>(i)])->states, std::vector<int32_t>{i});
        EXPECT_EQ(counted(views[static_cast<size_t>(i)])->loads, 1);
    }
    EXPECT_EQ(cache.getView(first, false), views[2]);
    EXPECT_EQ(cache.getView(second, false), views[0]); // a variant the tileset does not have
    GameElement* cursor = cache.getView(first, true);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(counted(cursor)->states, std::vector<int32_t>{0});
    EXPECT_EQ(counted(cursor)->getDrawable()->getName(), "cursor_sprite");

    // Without a tileset: one view, variant 0; without a cursor drawable the cursor asks get it too.
    EditorCellCptGD plainGD;
    plainGD.setDrawable("cell_sprite");
    Entity* plain = cell("dot", &plainGD);
    cache.registerCellDrawables(plain);
    ASSERT_EQ(cache.findVariations(HashedName("dot").value)->size(), 1u);
    EXPECT_EQ(cache.getView(plain, true), cache.findVariations(HashedName("dot").value)->front());
    // This entity has a cell definition but was never registered, and asking for its view does not
    // create one.
    EXPECT_EQ(cache.getView(cell("unknown", &cellGD), false), nullptr);
    EXPECT_EQ(cache.getView(nullptr, false), nullptr);
}

TEST_F(CellDrawables, VariationCountsAreBroughtToOneTo256) {
    // Each row has its own template name, because a repeated name would find the earlier row's
    // entry.
    const struct {
        const char* name;
        int32_t atlasSize;
        size_t views;
    } rows[] = {{"none", 0, 1}, {"negative", -4, 1}, {"five", 5, 5}, {"the most", 256, 256}, {"huge", 1000000, 256}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TilesetCptGD tiles;
        tiles.atlasSize = row.atlasSize;
        cache.registerCellDrawables(cell(row.name, &cellGD, &tiles));
        ASSERT_NE(cache.findVariations(HashedName(row.name).value), nullptr);
        EXPECT_EQ(cache.findVariations(HashedName(row.name).value)->size(), row.views);
    }
}

TEST_F(CellDrawables, WithoutADrawableNothingIsKept) {
    EditorCellCptGD missing;
    missing.setDrawable("no_such_sprite");
    missing.setCursorDrawable("no_such_cursor");
    cache.registerCellDrawables(cell("missing", &missing));
    cache.registerCellDrawables(cell("bare", nullptr));
    cache.registerCellDrawables(nullptr);
    // A palette list may hold a null entity, which is passed over.
    cache.registerPaletteDrawables({nullptr});
    EXPECT_EQ(cache.getEntryCount(), 0u);
    EXPECT_EQ(cache.getCursorCount(), 0u);
    EXPECT_TRUE(sprites.factory.made.empty());
}

TEST_F(CellDrawables, ClearingStopsUnloadsAndDeletesEachViewOnce) {
    const int live = CountingView::live();
    TilesetCptGD tiles;
    tiles.atlasSize = 4;
    cache.registerCellDrawables(cell("wall", &cellGD, &tiles));
    cache.registerCellDrawables(cell("dot", &cellGD));
    // "wall" makes four variations and a cursor, "dot" one view and a cursor: 5 + 2 = 7.
    ASSERT_EQ(CountingView::live(), live + 7);
    // Records of views retired earlier stay in the list, so this test's own begin at this index.
    const size_t retired = CountingView::retired().size();
    cache.clear();
    EXPECT_EQ(CountingView::live(), live);
    ASSERT_EQ(CountingView::retired().size(), retired + 7);
    for (size_t i = retired; i < CountingView::retired().size(); ++i) {
        EXPECT_EQ(CountingView::retired()[i].stops, 1);
        EXPECT_EQ(CountingView::retired()[i].unloads, 1);
    }
    EXPECT_EQ(cache.getEntryCount(), 0u);
    // A second clear finds nothing left, so no view is retired twice.
    cache.clear();
    EXPECT_EQ(CountingView::retired().size(), retired + 7);
}

} // namespace
