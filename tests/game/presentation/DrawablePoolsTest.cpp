// The shared view pools of tiles and decorations: their reservation from a template's definition,
// the views entities borrow or own when activated, the pools' frame and their release.

#include "support/GameTestWorld.h"
#include "tests/game/presentation/CountingViews.h"

#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadLua.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/DrawableSystem.h"
#include "game/presentation/TilesetCpt.h"
#include "game/world/GameTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;
using namespace PresentationTest;

namespace {

constexpr const char* kSprite = "deco_sprite";

class DrawablePools : public testing::Test {
protected:
    DrawablePools() { game.world().activateAll(); }

    DrawableManager& pools() { return *game.engine->getDrawableManager(); }
    // A template whose drawable is the test sprite (or the name given), pooled or not, with a
    // tileset of atlasSize pictures when atlasSize > 0, and the tag given (0: none).
    Entity* makeTemplate(const char* name, bool pooled, int32_t poolSize, int32_t atlasSize = 0, uint32_t tag = kTagDecoration,
                         const char* sprite = kSprite) {
        auto& gd = drawableGDs.emplace_back(std::make_unique<DrawableCptGD>());
        gd->setName(sprite);
        gd->useSharedPool = pooled;
        gd->poolSize = poolSize;
        Entity* prototype = game.makeLayout(name);
        prototype->addComponent<TransformCpt>(nullptr, false);
        prototype->addComponent<DrawableCpt>(gd.get(), false);
        if (atlasSize > 0) {
            auto& tileGD = tilesetGDs.emplace_back(std::make_unique<TilesetCptGD>());
            tileGD->atlasSize = atlasSize;
            prototype->addComponent<TilesetCpt>(tileGD.get(), false);
        }
        if (tag) prototype->addTag(tag, false);
        return prototype;
    }
    // An entity of the template, its atlas state set, then given its view as activation does.
    Entity* activate(const char* name, int32_t atlasState = 0) {
        Entity* e = game.factory().createActorAt(HashedName(name).value, {1.5f, 1.5f});
        if (TilesetCpt* tile = e->getComponent<TilesetCpt>()) tile->atlasState = atlasState;
        game.views.createEntityView(e);
        return e;
    }
    static CountingView* counted(GameElement* view) { return dynamic_cast<CountingView*>(view); }
    // The random values the game's generator gives next, without moving it.
    std::vector<uint32_t> peekRandom(size_t count) {
        uint32_t state = *game.engine->getRandomState();
        std::vector<uint32_t> values;
        for (size_t i = 0; i < count; ++i) values.push_back(GameEngine::stepRandom(state));
        return values;
    }

    std::vector<std::unique_ptr<DrawableCptGD>> drawableGDs;
    std::vector<std::unique_ptr<TilesetCptGD>> tilesetGDs;
    GameTestWorld game;
    SpriteRepository sprites{{kSprite}};
};

// A decoration template with a pool of 4 and no tileset: one row of 4 views, each loaded, started
// and in state 0; the first is left as it is and the three others run once, out of step, by the
// game's random values.
TEST_F(DrawablePools, ReservationMakesOneRowOfViewsOutOfStep) {
    Entity* prototype = makeTemplate("deco", true, 4);
    const std::vector<uint32_t> random = peekRandom(3);
    DrawableSystem::preparePooledDrawable(prototype, pools());
    const DrawableManager::Entry* entry = pools().findEntry(HashedName("deco").value);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->rows.size(), 1u);
    ASSERT_EQ(entry->rows[0].size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        CountingView* view = counted(entry->rows[0][i]);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->loads, 1);
        EXPECT_EQ(view->starts, 1);
        EXPECT_EQ(view->states, std::vector<int32_t>{0});
        const std::vector<int64_t> expected = i == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{random[i - 1] % 1000};
        EXPECT_EQ(view->executed, expected) << "view " << i;
    }
    EXPECT_EQ(*game.engine->getRandomState(), random[2]);
}

// 100 activated decorations share the 4 views, each borrowing the one the next random value
// picks; a frame executes each pooled view once, not once per decoration.
TEST_F(DrawablePools, HundredDecorationsShareFourViewsRunOncePerFrame) {
    Entity* prototype = makeTemplate("deco", true, 4);
    DrawableSystem::preparePooledDrawable(prototype, pools());
    const DrawableManager::Row row = pools().findEntry(HashedName("deco").value)->rows[0];
    const std::vector<uint32_t> random = peekRandom(100);
    std::vector<Entity*> decorations;
    for (int i = 0; i < 100; ++i) {
        Entity* e = game.spawnActive("deco", 1.5f + static_cast<float>(i % 10), 1.5f + static_cast<float>(i / 10));
        ASSERT_NE(e, nullptr);
        decorations.push_back(e);
        const DrawableCpt* drawable = e->getComponent<DrawableCpt>();
        EXPECT_TRUE(drawable->pooled);
        EXPECT_EQ(drawable->view, row[random[static_cast<size_t>(i)] % 4]) << "decoration " << i;
    }
    std::vector<size_t> before;
    for (GameElement* view : row) before.push_back(counted(view)->executed.size());
    game.startPlay();
    game.frames(3);
    for (size_t i = 0; i < row.size(); ++i) {
        const CountingView* view = counted(row[i]);
        ASSERT_EQ(view->executed.size(), before[i] + 3) << "view " << i;
        EXPECT_EQ(view->executed.back(), GameTestWorld::kFrameMs);
    }
    EXPECT_EQ(sprites.factory.made.size(), 4u);
    // Deactivation drops the borrowed view and deletes nothing.
    game.engine->deactivateActor(decorations.front());
    EXPECT_EQ(decorations.front()->getComponent<DrawableCpt>()->view, nullptr);
    EXPECT_EQ(CountingView::live(), 4);
}

// Which view an activated entity gets, by its template and tags.
struct ViewCase {
    const char* name;
    bool pooled;
    int32_t poolSize;
    int32_t atlasSize; // 0: no tileset
    int32_t atlasState;
    uint32_t tag; // 0: none
    enum Expect { kFromRow,
                  kFirstOfRow0,
                  kOwn,
                  kNone } expect;
    bool pooledAfter;
};

class DrawableViewChoice : public DrawablePools, public testing::WithParamInterface<ViewCase> {};

TEST_P(DrawableViewChoice, EntityGetsTheViewItsTemplateAndTagsGive) {
    const ViewCase& c = GetParam();
    Entity* prototype = makeTemplate("thing", c.pooled, c.poolSize, c.atlasSize, c.tag);
    DrawableSystem::preparePooledDrawable(prototype, pools());
    const DrawableManager::Entry* entry = pools().findEntry(HashedName("thing").value);
    const uint32_t randomBefore = *game.engine->getRandomState();
    Entity* e = activate("thing", c.atlasState);
    const DrawableCpt* drawable = e->getComponent<DrawableCpt>();
    EXPECT_EQ(drawable->pooled, c.pooledAfter);
    switch (c.expect) {
    case ViewCase::kFromRow: {
        ASSERT_NE(entry, nullptr);
        const DrawableManager::Row& row = entry->rows.at(static_cast<size_t>(c.atlasState));
        EXPECT_NE(std::find(row.begin(), row.end(), drawable->view), row.end());
        EXPECT_NE(*game.engine->getRandomState(), randomBefore);
        break;
    }
    case ViewCase::kFirstOfRow0:
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(drawable->view, entry->rows.at(0).at(0));
        EXPECT_EQ(*game.engine->getRandomState(), randomBefore);
        break;
    case ViewCase::kOwn: {
        const CountingView* view = counted(drawable->view);
        ASSERT_NE(view, nullptr);
        if (entry) {
            for (const DrawableManager::Row& row : entry->rows) EXPECT_EQ(std::find(row.begin(), row.end(), view), row.end());
        }
        EXPECT_EQ(view->loads, 1);
        EXPECT_EQ(view->starts, 1);
        EXPECT_EQ(view->states, std::vector<int32_t>{c.atlasState});
        break;
    }
    case ViewCase::kNone:
        EXPECT_EQ(drawable->view, nullptr);
        EXPECT_EQ(*game.engine->getRandomState(), randomBefore);
        break;
    }
    // Releasing deletes an own view only.
    const int live = CountingView::live();
    game.views.releaseEntityView(e);
    EXPECT_EQ(drawable->view, nullptr);
    EXPECT_EQ(CountingView::live(), live - (c.expect == ViewCase::kOwn ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawableViewChoice,
    testing::Values(ViewCase{"PooledDecorationBorrowsFromRow0", true, 4, 0, 0, kTagDecoration, ViewCase::kFromRow, true},
                    ViewCase{"PooledTileBorrowsFromItsAtlasRow", true, 3, 4, 2, kTagTile, ViewCase::kFromRow, true},
                    ViewCase{"AtlasState3OfTwoRowsTakesFirstOfRow0", true, 3, 2, 3, kTagTile, ViewCase::kFirstOfRow0, true},
                    ViewCase{"PooledNeitherTileNorDecorationOwnsItsView", true, 4, 0, 0, 0, ViewCase::kOwn, false},
                    ViewCase{"PoolSizeZeroGivesNoView", true, 0, 0, 0, kTagDecoration, ViewCase::kNone, true},
                    ViewCase{"UnpooledTileOwnsViewInItsState", false, 4, 3, 2, kTagTile, ViewCase::kOwn, false}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// Level unload: every pooled view is stopped, unloaded and deleted, and no entry is left.
TEST_F(DrawablePools, ClearReleasesEveryPooledView) {
    DrawableSystem::preparePooledDrawable(makeTemplate("deco", true, 4), pools());
    DrawableSystem::preparePooledDrawable(makeTemplate("wall", true, 2, 3, kTagTile), pools());
    ASSERT_EQ(sprites.factory.made.size(), 10u);
    CountingView::retired().clear();
    pools().clear();
    EXPECT_TRUE(pools().getEntries().empty());
    EXPECT_EQ(CountingView::live(), 0);
    ASSERT_EQ(CountingView::retired().size(), 10u);
    for (const CountingView::Retired& view : CountingView::retired()) {
        EXPECT_GE(view.stops, 1);
        EXPECT_EQ(view.unloads, 1);
    }
    pools().update(16); // nothing left to run
}

// Reserving again resizes: surplus rows and views go, the others are made afresh.
TEST_F(DrawablePools, ReservingAgainResizesThePool) {
    Entity* prototype = makeTemplate("wall", true, 3, 3, kTagTile);
    DrawableSystem::preparePooledDrawable(prototype, pools());
    EXPECT_EQ(CountingView::live(), 9);
    pools().reservePool(HashedName("wall").value, HashedName(kSprite).value, 2, 1);
    const DrawableManager::Entry* entry = pools().findEntry(HashedName("wall").value);
    ASSERT_EQ(entry->rows.size(), 2u);
    EXPECT_EQ(entry->rows[0].size(), 1u);
    EXPECT_EQ(entry->rows[1].size(), 1u);
    EXPECT_EQ(counted(entry->rows[1][0])->states, std::vector<int32_t>{1});
    EXPECT_EQ(CountingView::live(), 2);
}

// Faults: an unknown key, or a row outside a pool whose row 0 is missing or empty, gives no view
// and leaves the random state alone.
TEST_F(DrawablePools, AcquiringWhatNoPoolHoldsGivesNothing) {
    const struct {
        const char* name;
        int32_t rows, size, row;
    } cases[] = {{"NeverReserved", -1, 0, 0}, {"RowBeyondEmptyRow0", 2, 0, 5}, {"NegativeRowEmptyRow0", 1, 0, -1}};
    for (const auto& c : cases) {
        const uint32_t key = HashedName(c.name).value;
        if (c.rows >= 0) pools().reservePool(key, HashedName(kSprite).value, c.rows, c.size);
        const uint32_t before = *game.engine->getRandomState();
        EXPECT_EQ(pools().acquireView(key, c.row), nullptr) << c.name;
        EXPECT_EQ(*game.engine->getRandomState(), before) << c.name;
    }
}

// A drawable name no drawable has: no view for the pool or the entity, and one log line.
TEST_F(DrawablePools, UnknownDrawableNameGivesNoViewAndOneLine) {
    Entity* pooled = makeTemplate("ghostly", true, 4, 0, kTagDecoration, "no_such_sprite");
    makeTemplate("ghostly_own", false, 0, 0, kTagDecoration, "no_such_sprite");
    testing::internal::CaptureStdout();
    DrawableSystem::preparePooledDrawable(pooled, pools());
    Entity* a = activate("ghostly");
    Entity* b = activate("ghostly_own");
    Entity* c = activate("ghostly_own");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a->getComponent<DrawableCpt>()->view, nullptr);
    EXPECT_EQ(b->getComponent<DrawableCpt>()->view, nullptr);
    EXPECT_EQ(c->getComponent<DrawableCpt>()->view, nullptr);
    const DrawableManager::Entry* entry = pools().findEntry(HashedName("ghostly").value);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->rows.at(0).empty());
    size_t lines = 0;
    for (size_t at = out.find("no_such_sprite"); at != std::string::npos; at = out.find("no_such_sprite", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << out;
}

// Read definitions: a negative pool size reads as 0, an atlas size below 1 as 1, and sizes above
// their caps as the caps (a level load would otherwise make rows times pool size views, 10^8 for
// the "Huge" case), which the template's load reports once, by the template's name; the names are
// kept as their hashes with the text in the name database.
TEST(DrawableDefinitions, ReadValuesAreBroughtIntoRange) {
    const struct {
        const char* name;
        const char* text;
        int32_t poolSize, atlasSize;
        bool pooled;
        std::vector<std::string> reported;
    } cases[] = {
        {"Plain", "d = { name = 'deco_a', useSharedPool = true, poolSize = 6 } t = { tilesetID = 'Wall', atlasSize = 7 }", 6, 7, true, {}},
        {"Negative", "d = { name = 'deco_a', poolSize = -3 } t = { tilesetID = 'Wall', atlasSize = -2 }", 0, 1, false, {}},
        {"Zero", "d = { name = 'deco_a', poolSize = 0 } t = { tilesetID = 'Wall', atlasSize = 0 }", 0, 1, false, {}},
        {"Defaults", "d = { } t = { }", 0, 1, false, {}},
        {"AtTheCaps", "d = { name = 'deco_a', poolSize = 64 } t = { tilesetID = 'Wall', atlasSize = 64 }", 64, 64, false, {}},
        {"Huge", "d = { name = 'deco_a', useSharedPool = true, poolSize = 100000 } t = { tilesetID = 'Wall', atlasSize = 1000 }", 64, 64, true, {"template \"Deco_Huge\": \"poolSize\" 100000 is above 64; 64 pooled views per row are made\n", "template \"Deco_Huge\": \"atlasSize\" 1000 is above 64; 64 pictures are used\n"}},
        {"PoolOnly", "d = { name = 'deco_a', poolSize = 65 } t = { tilesetID = 'Wall', atlasSize = 3 }", 64, 3, false, {"template \"Deco_Huge\": \"poolSize\" 65 is above 64; 64 pooled views per row are made\n"}},
    };
    const uint32_t templateHash = HashedName("Deco_Huge").value;
    for (const auto& c : cases) {
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(c.text, 0)) << c.name;
        DrawableCptGD drawable;
        TilesetCptGD tileset;
        reflectTop(reader, drawable, "d");
        reflectTop(reader, tileset, "t");
        testing::internal::CaptureStdout();
        for (int load = 0; load < 2; ++load) {
            drawable.onLoaded(nullptr, &templateHash);
            tileset.onLoaded(nullptr, &templateHash);
        }
        const std::string log = testing::internal::GetCapturedStdout();
        std::string expected;
        for (const std::string& line : c.reported) expected += "[game] " + line;
        EXPECT_EQ(log, expected) << c.name;
        EXPECT_EQ(drawable.poolSize, c.poolSize) << c.name;
        EXPECT_EQ(drawable.useSharedPool, c.pooled) << c.name;
        EXPECT_EQ(tileset.atlasSize, c.atlasSize) << c.name;
        if (std::string(c.name) == "Defaults") {
            EXPECT_EQ(drawable.nameHash, 0u);
            EXPECT_EQ(tileset.tilesetID, 0u);
        } else {
            EXPECT_EQ(drawable.nameHash, HashedName("deco_a").value);
            EXPECT_STREQ(lookupHashedName(drawable.nameHash), "deco_a");
            EXPECT_EQ(tileset.tilesetID, HashedName("Wall").value);
        }
    }
}

} // namespace
