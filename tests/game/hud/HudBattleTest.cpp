// A whole battle of four bots driven through the in-game interface with the game's own drawables:
// the countdown opens the first game of new parameters in its state 7, runs through the digits
// and "go" at its layout's own pace, and only then does the game run; the battle then ends with one
// winner and its outro as a battle without the countdown's drawables does.

#include "engine/files/FileMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/hud/Battle321Drawable.h"
#include "game/hud/GameUI.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace Kesto;

namespace {

class HudBattle : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    void TearDown() override {
        m_repository.reset();
        FileMgr::setRoot(m_savedRoot.c_str());
    }

    IPFileMgr files;
    std::string m_savedRoot;
    std::unique_ptr<DrawableRepository> m_repository;
};

TEST_F(HudBattle, FourBotsWaitForTheCountdownThenPlayToOneWinner) {
    BotBattleOptions options;
    options.seed = 11;
    options.players = 4;
    options.levelIndex = 11;
    options.glitchEnabled = true;
    options.durationMs = 120000;
    BotBattle battle(options);
    testing::internal::CaptureStdout();
    bool ok = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
    GameUI* ui = ok ? battle.engine().getGameUI() : nullptr;
    Battle321Drawable* countdown = ui ? ui->getCountdown() : nullptr;
    // Frames until the game runs, noting the countdown's states on the way.
    std::set<int32_t> seen;
    int64_t waitedMs = 0;
    while (countdown && !battle.engine().isGameStarted() && waitedMs < 20000) {
        seen.insert(countdown->getState());
        battle.step();
        waitedMs += options.frameMs;
    }
    ok = ok && battle.playToTheEnd();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(countdown, nullptr) << battle.result().error;
    ASSERT_NE(countdown->getShownElement(), nullptr) << "the game's drawables hold \"Countdown_battle_set\"";
    EXPECT_TRUE(ui->isGameRunning());
    // State 7 for a second, then the five states of 1 to 5 of a second each, each left at the first
    // frame past its time.
    EXPECT_GE(waitedMs, 6000);
    EXPECT_LT(waitedMs, 6000 + 6 * options.frameMs + options.frameMs);
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5, 7})) << "every state of the countdown shows";

    ASSERT_TRUE(ok) << battle.result().error;
    const BotBattleResult& r = battle.result();
    EXPECT_EQ(r.endGameEvents, 1);
    EXPECT_EQ(r.endKind, 0) << "one winner";
    EXPECT_EQ(battle.livingSlots(), std::vector<int32_t>{r.winnerSlot});
    EXPECT_EQ(r.outroFreezeMs, 2000);
    EXPECT_GE(r.outroInterfaceMs, 3000);
}

} // namespace
