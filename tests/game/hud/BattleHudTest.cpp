// The battle HUD over a test layout: the present players fill the cartridges in slot order and the
// cartridges shift together when fewer than four play; the round label and the pause button
// follow the game kind; the pause button posts a pause event; the HUD paints only while the game
// is neither paused nor over; and a layout lacking pieces leaves them out.

#include "game/hud/GameUIBattle.h"

#include "engine/text/TextView.h"
#include "game/hud/Gauge.h"
#include "game/hud/PlayerCartridge.h"
#include "game/hud/PlayerGauge.h"
#include "game/playerdata/SaveGame.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/root/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/MatchServices.h"
#include "game/online/OnlineMgr.h"

#include "tests/game/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace HudTest;

namespace {

// Hands the HUD whatever game kind a test sets. The fixture installs it before the HUD is built,
// so a test that needs another kind sets the field before its first call to hud().
class KindServices : public MatchServices {
public:
    int32_t getGameKind() override { return kind; }
    int32_t kind = 2;
};

class PostedEvents : public GameEventHooks {
public:
    // Copies the payload at once instead of keeping the pointer, which belongs to the caller. An
    // event of another size still adds a default PauseEvent, so types[i] and pauses[i] describe
    // the same post.
    void postEvent(uint16_t type, const void* payload, uint32_t size) override {
        types.push_back(type);
        PauseEvent e;
        if (size == sizeof e) std::memcpy(&e, payload, sizeof e);
        pauses.push_back(e);
    }
    std::vector<uint16_t> types;
    std::vector<PauseEvent> pauses;
};

// A missing label, view or text gives an empty string, so a broken binding shows up as a failed
// comparison with the expected text instead of a crash.
std::string textOf(MenuUtils::MyTextLabel* label) {
    const TextView* view = label ? label->getTextView() : nullptr;
    return view && view->getText() ? view->getText() : "";
}

class BattleHud : public HudFixture {
protected:
    // The slots and the save settings are shared by the whole process, so both are saved before a
    // test touches them. No HUD is built here; that waits for the first hud() call.
    void SetUp() override {
        HudFixture::SetUp();
        MatchServices::install(&services);
        m_savedSlots = PlayerSlots::get();
        m_savedSnowOff = SaveGame::get().getSettings().m_isSnowEffectDisabled;
    }
    void TearDown() override {
        // The HUD goes first, while the services and the slots it may read are still in place. The
        // pointer is null when a test never asked for the HUD.
        if (m_hud) {
            m_hud->stopNow();
            m_hud->unload();
            m_hud.reset();
        }
        PlayerSlots::get() = m_savedSlots;
        SaveGame::get().getSettings().m_isSnowEffectDisabled = m_savedSnowOff;
        // The installed services are a member of this fixture, so they must be taken out before
        // the fixture is destroyed.
        MatchServices::install(nullptr);
        HudFixture::TearDown();
    }
    // These slots take part (named "P<slot>"), the others are absent.
    void present(std::initializer_list<int32_t> slots) {
        PlayerSlots& all = PlayerSlots::get();
        // All slots are reset before the listed ones are connected, so nothing is left over from
        // an earlier call: present({1, 3}) leaves 0 and 2 absent and names the others "P1" and
        // "P3".
        for (int32_t s = 0; s < PlayerSlots::kSlotCount; ++s) {
            all[s].connectionState = PlayerSlot::kAbsent;
            all[s].kind = PlayerSlot::kLocalHuman;
        }
        for (int32_t s : slots) {
            all[s].connectionState = PlayerSlot::kConnected;
            all[s].name = "P" + std::to_string(s);
        }
    }
    // Built and loaded on first use, so a test can first set the players, the game kind and the
    // settings. Loading does not start it; tests call start() themselves.
    GameUIBattle& hud() {
        if (!m_hud) {
            m_hud = std::make_unique<GameUIBattle>();
            m_hud->load();
        }
        return *m_hud;
    }
    std::vector<int32_t> slots() {
        // Gives the slot shown by each cartridge. An existing cartridge without a player reports
        // -1, so -2 is kept apart for a cartridge the layout did not supply.
        std::vector<int32_t> out;
        for (int32_t i = 0; i < GameUIBattle::kCartridgeCount; ++i)
            out.push_back(hud().getCartridge(i) ? hud().getCartridge(i)->getSlot() : -2);
        return out;
    }
    // Where each cartridge's background was painted along x; -1 when it was not.
    std::vector<float> paintedX() {
        QuadGraphic graphic;
        hud().paint(&graphic);
        std::vector<float> out;
        for (int i = 0; i < 4; ++i) {
            // The background is looked up by a key of its own for cartridge i, so the result is in
            // cartridge order whatever order the quads were painted in.
            const std::vector<QuadGraphic::Quad> quads = graphic.at(cartridgeBackgroundU(i));
            out.push_back(quads.empty() ? -1.0f : quads.front().tx);
            // Since front() reads a single quad, a background painted twice would otherwise go
            // unnoticed.
            EXPECT_LE(quads.size(), 1u);
        }
        return out;
    }

    KindServices services;
    // Null until hud() is first called, and released in TearDown before the base fixture ends.
    std::unique_ptr<GameUIBattle> m_hud;

private:
    // A full copy, because tests change names, connection states and the round counter.
    PlayerSlots m_savedSlots;
    bool m_savedSnowOff = true;
};

struct AssignCase {
    const char* name;
    std::vector<int32_t> present;
    // The expected slot of each cartridge from the first to the fourth, -1 where a cartridge has
    // no player. The x list below follows the same order, with -1 for a background that is not
    // painted.
    std::vector<int32_t> slots;
    std::vector<float> x;
};

class CartridgeAssignment : public BattleHud, public testing::WithParamInterface<AssignCase> {};

TEST_P(CartridgeAssignment, PresentPlayersFillTheCartridgesInSlotOrderShiftedByTheirCount) {
    PlayerSlots& all = PlayerSlots::get();
    // Only the connection state is written here, so the assignment is shown to depend on it and
    // not on the names or kinds that present() sets.
    for (int32_t s = 0; s < PlayerSlots::kSlotCount; ++s) all[s].connectionState = PlayerSlot::kAbsent;
    for (int32_t s : GetParam().present) all[s].connectionState = PlayerSlot::kConnected;
    hud().start();
    EXPECT_EQ(slots(), GetParam().slots);
    EXPECT_EQ(paintedX(), GetParam().x);
}

// Four players show the unshifted places 1000, 2000, 3000 and 4000. Two players add 370 and 420,
// giving 1370 and 2420; three add 160, 170 and 190. A lone player in slot 3 takes the first
// cartridge and is not shifted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CartridgeAssignment,
    testing::Values(AssignCase{"SlotsZeroAndTwo", {0, 2}, {0, 2, -1, -1}, {1370.0f, 2420.0f, -1.0f, -1.0f}},
                    AssignCase{"Three", {0, 1, 3}, {0, 1, 3, -1}, {1160.0f, 2170.0f, 3190.0f, -1.0f}},
                    AssignCase{"Four", {0, 1, 2, 3}, {0, 1, 2, 3}, {1000.0f, 2000.0f, 3000.0f, 4000.0f}},
                    AssignCase{"OneAlone", {3}, {3, -1, -1, -1}, {1000.0f, -1.0f, -1.0f, -1.0f}},
                    AssignCase{"Nobody", {}, {-1, -1, -1, -1}, {-1.0f, -1.0f, -1.0f, -1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleHud, AReassignmentAfterAPlayerLeftMovesTheOthersUp) {
    present({0, 1, 2});
    hud().start();
    // Slot 1 leaves while the HUD runs. Calling assignCartridges() again, without a restart, moves
    // slot 2 from the third cartridge to the second, empties the third and updates the name label
    // too.
    PlayerSlots::get()[1].connectionState = PlayerSlot::kAbsent;
    hud().assignCartridges();
    EXPECT_EQ(slots(), (std::vector<int32_t>{0, 2, -1, -1}));
    EXPECT_EQ(textOf(hud().getCartridge(1)->getNameLabel()), "P2");
}

TEST_F(BattleHud, CartridgesShowTheirPlayersNames) {
    present({1, 3});
    hud().start();
    // Cartridges are indexed by their place on screen and not by slot, so slot 1 is found in
    // cartridge 0 and slot 3 in cartridge 1.
    EXPECT_EQ(textOf(hud().getCartridge(0)->getNameLabel()), "P1");
    EXPECT_EQ(textOf(hud().getCartridge(1)->getNameLabel()), "P3");
}

TEST_F(BattleHud, TheRoundLabelIsThePlainRoundCounterReadAtStart) {
    present({0, 1});
    // The counter has to be set before start(), which is when the label takes its text.
    PlayerSlots::get().roundCounter = 3;
    hud().start();
    EXPECT_EQ(textOf(hud().getRoundLabel()), "Round 3");
    EXPECT_FALSE(hud().isPauseButtonVisible()) << "hidden until the game starts";
    hud().showPauseButton();
    EXPECT_TRUE(hud().getPauseButton()->isVisible());
    EXPECT_TRUE(hud().getPauseButton()->isEnabled());
}

TEST_F(BattleHud, InTheBattleArenaTheLabelIsTheFinalRoundAndThePauseButtonIsHiddenAndDisabled) {
    // Set before the first hud() call, so that loading, showing the button and starting all see
    // the arena.
    services.kind = MatchServices::kGameKindBattleArena;
    present({0, 1, 2, 3});
    // The button is asked for before the start, and the arena must still end with it both hidden
    // and disabled.
    hud().showPauseButton();
    hud().start();
    EXPECT_EQ(textOf(hud().getRoundLabel()), "?FINAL ROUND") << "the text key, through the texts";
    EXPECT_FALSE(hud().isPauseButtonVisible());
    EXPECT_FALSE(hud().getPauseButton()->isVisible());
    EXPECT_FALSE(hud().getPauseButton()->isEnabled());
}

TEST_F(BattleHud, ClickingPausePostsThePauseEventOfThisDevicesPlayer) {
    present({0, 1});
    // The event takes its clock and its player from the engine, so one must exist before the
    // click.
    auto engine = std::make_unique<GameEngine>();
    engine->setGameTime(4321);
    engine->getOnlineMgr().setLocalPlayerIndex(2);
    PostedEvents events;
    GameEventHooks::install(&events);
    hud().start();
    hud().showPauseButton();
    hud().buttonClickFinished(hud().getPauseButton());
    // The hooks are removed before the first ASSERT, which returns from the test on failure and
    // would leave a pointer to the local recorder installed.
    GameEventHooks::install(nullptr);
    engine.reset();
    ASSERT_EQ(events.types.size(), 1u);
    EXPECT_EQ(events.types[0], BaseEvent<PauseEvent>::getTypeId());
    const PauseEvent& e = events.pauses[0];
    EXPECT_EQ(e.uiState, 1);
    EXPECT_EQ(e.argument, -1);
    EXPECT_EQ(e.gameClock, 4321);
    // Slot 2 is not among the present players 0 and 1, so the value must come from the local
    // player index set above.
    EXPECT_EQ(e.slot, 2);
}

TEST_F(BattleHud, OtherButtonsPostNothing) {
    present({0, 1});
    PostedEvents events;
    GameEventHooks::install(&events);
    hud().start();
    // Null is not the pause button, so the handler must ignore it. The button itself is never
    // clicked in this test.
    hud().buttonClickFinished(nullptr);
    GameEventHooks::install(nullptr);
    EXPECT_TRUE(events.types.empty());
}

TEST_F(BattleHud, ThePaintingStopsWhilePausedAndOnceTheGameIsOver) {
    present({0, 1, 2, 3});
    auto engine = std::make_unique<GameEngine>();
    hud().start();
    // This is what paintedX() returns when none of the four backgrounds was painted.
    const std::vector<float> nothing{-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_NE(paintedX(), nothing) << "play";
    // The engine may refuse a state change, and the check after it would then test the wrong
    // state, so the acceptance is asserted.
    ASSERT_TRUE(engine->setUIState(GameEngine::kUIPaused));
    EXPECT_EQ(paintedX(), nothing) << "paused";
    engine->setUIState(GameEngine::kUIRunning);
    EXPECT_NE(paintedX(), nothing) << "play again";
    // The UI state is back to running here, so the painting can stop only because of the game-over
    // flag.
    engine->setGameOver(true);
    EXPECT_EQ(paintedX(), nothing) << "over";
    engine.reset();
}

TEST_F(BattleHud, TheSnowStopsUnlessItsEffectIsOn) {
    present({0, 1});
    SaveGame::get().getSettings().m_isSnowEffectDisabled = true;
    hud().start();
    ASSERT_NE(hud().getSnow(), nullptr);
    EXPECT_TRUE(hud().getSnow()->isStopped());
    // The setting takes effect at start(), so the HUD is stopped and started again after the
    // setting changes.
    hud().stop();
    SaveGame::get().getSettings().m_isSnowEffectDisabled = false;
    hud().start();
    EXPECT_FALSE(hud().getSnow()->isStopped());
}

TEST_F(BattleHud, WithoutARunningGameEveryPlayerShowsTheOutOfGameIcon) {
    present({0, 2});
    hud().start();
    // This test makes no engine. One frame is run because the icons are chosen while the HUD
    // executes, not while it starts.
    hud().execute(16);
    EXPECT_EQ(hud().getCartridge(0)->getIcon()->getState(), PlayerCartridge::kIconOut);
    EXPECT_EQ(hud().getCartridge(1)->getIcon()->getState(), PlayerCartridge::kIconOut);
}

TEST_F(BattleHud, TheLookSetsTheIconAndTheGauges) {
    present({0});
    hud().start();
    PlayerCartridge& cartridge = *hud().getCartridge(0);
    // Each fill has a flag of its own that says whether to apply it, while the visibility of the
    // power gauges is applied with every look. The power-down gauge therefore stays hidden here
    // without being mentioned.
    PlayerCartridge::Look look;
    look.iconState = 46;
    look.energizedVisible = true;
    look.setEnergizedFill = true;
    look.energizedFill = 0.5f;
    look.setDotsFill = true;
    look.dotsFill = 0.25f;
    cartridge.applyLook(look);
    EXPECT_EQ(cartridge.getIcon()->getState(), 46);
    EXPECT_TRUE(cartridge.getEnergizedGauge()->isGaugeVisible());
    EXPECT_FALSE(cartridge.getPowerDownGauge()->isGaugeVisible());
    EXPECT_FLOAT_EQ(cartridge.getEnergizedGauge()->getFill(), 0.5f);
    EXPECT_FLOAT_EQ(cartridge.getDotsGauge()->getFill(), 0.25f);
    // The power-down gauge's fill is left as it was when not set.
    cartridge.getPowerDownGauge()->setFill(0.8f);
    // A default look carries no fill flags, so the 0.8 stays, but its visibility values are
    // applied and hide the energized gauge again.
    cartridge.applyLook(PlayerCartridge::Look());
    EXPECT_FLOAT_EQ(cartridge.getPowerDownGauge()->getFill(), 0.8f);
    EXPECT_FALSE(cartridge.getEnergizedGauge()->isGaugeVisible());
}

// The carried-dot gauge binds its element whichever of the two names the layout gives it.
struct DotsNameCase {
    const char* name;
    const char* element;
    // Whether the gauge finds its element. The PlayerGauge object exists either way; without a
    // match its inner gauge is null.
    bool bound;
};

class DotsGaugeNames : public BattleHud, public testing::WithParamInterface<DotsNameCase> {
protected:
    // Changes nothing but the name of the carried-dot element, so any difference between the cases
    // comes from that name.
    RepositoryParts parts() const override {
        RepositoryParts p;
        p.dotsElement = GetParam().element;
        return p;
    }
};

TEST_P(DotsGaugeNames, TheCarriedDotGaugeBindsItsElement) {
    present({0});
    hud().start();
    PlayerGauge* dots = hud().getCartridge(0)->getDotsGauge();
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->getGauge() != nullptr, GetParam().bound);
    // The two power gauges must be bound with an image in all three cases: a carried-dot element
    // that is not found may not affect its neighbours.
    for (PlayerGauge* power : {hud().getCartridge(0)->getEnergizedGauge(), hud().getCartridge(0)->getPowerDownGauge()}) {
        ASSERT_NE(power, nullptr);
        ASSERT_NE(power->getGauge(), nullptr);
        EXPECT_TRUE(power->getGauge()->hasImage());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DotsGaugeNames,
                         testing::Values(DotsNameCase{"TheCartridgesName", "Gulpgum_Gauge", true},
                                         DotsNameCase{"TheGaugesId", "Gulpgums_Gauge", true},
                                         DotsNameCase{"AnotherName", "Dots", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleHud, TheCarriedDotGaugeIsDrawnAtItsFill) {
    present({0});
    hud().start();
    PlayerCartridge& cartridge = *hud().getCartridge(0);
    PlayerCartridge::Look look;
    look.setDotsFill = true;
    look.dotsFill = 0.5f;
    cartridge.applyLook(look);
    QuadGraphic graphic;
    hud().paint(&graphic);
    const std::vector<QuadGraphic::Quad> fills = graphic.at(kFillLeft);
    ASSERT_EQ(fills.size(), 1u) << "only the carried-dot gauge: both power gauges are hidden";
    // The fill is drawn by narrowing the quad: 0.5 gives half of the full width, after the
    // layout's own scale along x.
    EXPECT_FLOAT_EQ(fills[0].w, 0.5f * kFillWidth * kFillScaleX);
}

// Layouts lacking pieces: the HUD leaves them out and runs on.
struct MissingCase {
    const char* name;
    RepositoryParts parts;
};

// The carried-dot name keeps its default, and the icon state count is the number of states the
// icon gets, so 10 allows states 0 to 9.
RepositoryParts without(bool cartridges, bool gauges, bool labels, int iconStates) {
    RepositoryParts p;
    p.cartridges = cartridges;
    p.gauges = gauges;
    p.labels = labels;
    p.iconStates = iconStates;
    return p;
}

class MissingPieces : public BattleHud, public testing::WithParamInterface<MissingCase> {
protected:
    RepositoryParts parts() const override { return GetParam().parts; }
};

TEST_P(MissingPieces, TheHudRunsWithoutThem) {
    present({0, 1, 2, 3});
    hud().start();
    hud().showPauseButton();
    // Several frames run before any look is applied, so the HUD's own update also meets the
    // missing pieces.
    for (int i = 0; i < 5; ++i) hud().execute(16);
    for (int i = 0; i < 4; ++i) {
        // A layout without cartridges gives null here. The loop still visits all four places,
        // since the other cases do supply them.
        if (PlayerCartridge* cartridge = hud().getCartridge(i)) {
            PlayerCartridge::Look look;
            // State 66 is the last one in the full bundle of 67 and lies beyond the end of the
            // ten-state case.
            look.iconState = 66;
            look.energizedVisible = look.setEnergizedFill = look.setPowerDownFill = look.setDotsFill = true;
            look.energizedFill = look.powerDownFill = look.dotsFill = 1.0f;
            cartridge->applyLook(look);
            cartridge->refreshName();
        }
    }
    QuadGraphic graphic;
    hud().paint(&graphic);
    hud().stop();
    // Nothing is compared: the test passes when the whole sequence from start to stop runs to its
    // end.
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingPieces,
                         testing::Values(MissingCase{"NoCartridges", without(false, true, true, 67)},
                                         MissingCase{"NoGauges", without(true, false, true, 67)},
                                         MissingCase{"NoLabels", without(true, true, false, 67)},
                                         MissingCase{"FewIconStates", without(true, true, true, 10)},
                                         MissingCase{"NothingButThePauseButton", without(false, false, false, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleHud, AnIconStateBeyondTheBundleStopsTheIcon) {
    // The test bundle has 67 states: 67 is one too many.
    present({0});
    hud().start();
    PlayerCartridge& cartridge = *hud().getCartridge(0);
    PlayerCartridge::Look look;
    look.iconState = 67;
    cartridge.applyLook(look);
    EXPECT_TRUE(cartridge.getIcon()->isStopped());
    // A valid state after the bad one must start the icon again, so the stop is not permanent.
    look.iconState = 3;
    cartridge.applyLook(look);
    EXPECT_FALSE(cartridge.getIcon()->isStopped());
}

TEST(BattleHudWithoutLayout, AHudWhoseLayoutIsMissingRunsEmpty) {
    // Built directly, without the fixture and without load(), so no layout is bound. The calls
    // below follow the normal order of a round, and each of them has to cope with that.
    GameUIBattle hud;
    EXPECT_EQ(hud.getShownElement(), nullptr);
    hud.start();
    hud.showPauseButton();
    hud.execute(16);
    QuadGraphic graphic;
    hud.paint(&graphic);
    hud.stop();
    EXPECT_TRUE(graphic.quads.empty());
    EXPECT_EQ(hud.getCartridge(0), nullptr);
}

} // namespace
