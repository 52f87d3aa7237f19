// A shipped battle level laid out by the game engine with a pooled test decoration added to its
// palette: the pool is reserved before the entities are made, every decoration borrows one of its
// views, and the frames run each pooled view exactly once.

#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"
#include "tests/game/presentation/CountingViews.h"

#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelFile.h"
#include "game/level/PaletteElement.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;
using namespace PresentationTest;

namespace {

constexpr const char* kDecoration = "test_pooled_deco";
constexpr const char* kSprite = "test_pooled_deco_sprite";

class ShippedLevelPools : public testing::Test {
protected:
    void SetUp() override {
        registerEventTypes();
        resetPlayerRecords();
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        m_savedBattle = getBattleConfig();
        ASSERT_TRUE(loadBattleConfig());
        testing::internal::CaptureStdout();
        game.world().initDataManagers();
        testing::internal::GetCapturedStdout();
        decorationGD.setName(kSprite);
        decorationGD.useSharedPool = true;
        decorationGD.poolSize = 4;
    }
    void TearDown() override {
        game.engine->unloadLevel();
        getBattleConfig() = m_savedBattle;
        FileMgr::setRoot(m_savedRoot.c_str());
    }
    // Adds the pooled decoration to the palette and places it on up to count empty cells of the
    // level's layers, in order; returns how many were placed.
    int addDecorations(int count) {
        Entity* decoration = game.world().getEntityMgr().createEmptyEntity(true, false);
        decoration->setGDHash(HashedName(kDecoration).value);
        decoration->addComponent<TransformCpt>(nullptr, false);
        decoration->addComponent<DrawableCpt>(&decorationGD, false);
        decoration->addTag(kTagDecoration, false);
        auto* element = new PaletteElement();
        element->setFromEntity(decoration, game.world(), kDecoration);
        game.world().getEntityMgr().destroyEntity(decoration, false);
        // The element is read back from its JSON; no template stands behind the test decoration,
        // so its prototype takes the test definition, template hash and tag again.
        Entity* prototype = element->getPrototype();
        if (!prototype) return 0;
        prototype->setGDHash(HashedName(kDecoration).value);
        prototype->addComponent<DrawableCpt>(&decorationGD, false)->setGD(&decorationGD);
        prototype->addTag(kTagDecoration, false);
        level.palette.push_back(element);
        const auto index = static_cast<int32_t>(level.palette.size() - 1);
        int placed = 0;
        for (Grid* grid : level.grids) {
            for (int32_t y = 0; y < level.cellCountY && placed < count; ++y) {
                for (int32_t x = 0; x < level.cellCountX && placed < count; x += 3) {
                    if (!grid->isEmpty(x, y)) continue;
                    LevelCells::setCellFromPalette(*grid->getCell(x, y), index, level.palette, game.world(), true);
                    ++placed;
                }
            }
        }
        return placed;
    }

    IPFileMgr files;
    TestMatchSetup match;
    DrawableCptGD decorationGD;
    GameTestWorld game;
    Level level{&game.world()};
    SpriteRepository sprites{{kSprite}};
    std::string m_savedRoot;
    BattleConfig m_savedBattle;
};

TEST_F(ShippedLevelPools, DecorationsOfAShippedLevelShareViewsRunOncePerFrame) {
    std::string error;
    ASSERT_TRUE(LevelFile::load(level, game.world(), "Levels/GameModes/Battle_Royal/2p/A.lvl", &error)) << error;
    ASSERT_FALSE(level.grids.empty());
    const int placed = addDecorations(30);
    ASSERT_GE(placed, 10);

    // The pool exists before any entity of the level is made: every decoration finds one of its
    // four views, and none made a view of its own.
    const uint32_t key = HashedName(kDecoration).value;
    game.engine->setLevel(&level);
    testing::internal::CaptureStdout();
    game.engine->loadLevel(0, nullptr, 1.0f);
    testing::internal::GetCapturedStdout();
    const DrawableManager::Entry* entry = game.engine->getDrawableManager()->findEntry(key);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->rows.size(), 1u);
    const DrawableManager::Row pool = entry->rows[0];
    ASSERT_EQ(pool.size(), 4u);
    EXPECT_EQ(sprites.factory.made.size(), 4u);

    std::vector<Entity*> decorations;
    for (Entity* e : game.engine->getActiveActors()) {
        if (e->getGDHash() == key) decorations.push_back(e);
    }
    ASSERT_EQ(decorations.size(), static_cast<size_t>(placed));
    for (Entity* e : decorations) {
        const DrawableCpt* drawable = e->getComponent<DrawableCpt>();
        ASSERT_NE(drawable, nullptr);
        EXPECT_TRUE(drawable->pooled);
        EXPECT_NE(std::find(pool.begin(), pool.end(), drawable->view), pool.end());
    }

    std::map<GameElement*, size_t> before;
    for (GameElement* view : pool) before[view] = dynamic_cast<CountingView*>(view)->executed.size();
    game.startPlay();
    game.frames(100);
    for (GameElement* view : pool) {
        const auto& executed = dynamic_cast<CountingView*>(view)->executed;
        ASSERT_EQ(executed.size(), before[view] + 100);
        EXPECT_TRUE(std::all_of(executed.end() - 100, executed.end(), [](int64_t ms) { return ms == GameTestWorld::kFrameMs; }));
    }

    // Unloading the level releases the pools.
    game.engine->unloadLevel();
    EXPECT_TRUE(game.engine->getDrawableManager()->getEntries().empty());
    EXPECT_EQ(CountingView::live(), 0);
}

} // namespace
