// The power-down card and the power-down icon over its victim, over test layouts in a game: the
// card's victim icon by bot and game kind, its title and icon by type, its paint gate and refused
// values; the icon made as a lifted child of the victim, replaced by a second pick-up, given the
// pending type in filter order and removed when its view has played out.

#include "support/GameTestWorld.h"

#include "engine/ecs/EntityFilter.h"
#include "engine/text/TextView.h"
#include "game/hud/GameUI.h"
#include "game/hud/HudSystems.h"
#include "game/hud/PowerDownDescriptionUI.h"
#include "game/presentation/DrawableCpt.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/MatchServices.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/WorldLinks.h"
#include "game/world/WorldSystems.h"

#include "tests/game/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;
using namespace HudTest;

namespace {

// A plain number, while the arena's kind comes from MatchServices, so renumbering the kinds there
// moves only the second constant.
constexpr int32_t kCouch = 2;
constexpr int32_t kArena = MatchServices::kGameKindBattleArena;

// Installs itself as the match services for as long as it lives. As a fixture member it is in
// place before SetUp runs and goes only after TearDown. The destructor installs null, so two of
// these must not overlap.
class KindMatch : public MatchServices {
public:
    KindMatch() { install(this); }
    ~KindMatch() override { install(nullptr); }
    int32_t getGameMode() override { return kModeBattle; }
    int32_t getGameKind() override { return kind; }
    // Set by a test before it shows the card, since the bot's icon depends on it.
    int32_t kind = kCouch;
};

// The card's layout, the power-down icons (four states) and the icon effect, which shows for 100 ms.
std::string powerDownDrawables() {
    // The face, the gulper icon bundle and the "nothing" reference are not defined here, so the
    // base repository text has to supply them. The bundle's states i0 to i3 stand for the types 0
    // to 3. The effect's view starts in "show", moves on to state 1 after 100 ms and ends there as
    // "finished".
    return std::string(R"(<ELEMENT name="PowerdownIcons_bun" __type__="Kesto::DrawableBundle"><elements>
            <ELEMENT ref="face" name="i0"/><ELEMENT ref="face" name="i1"/><ELEMENT ref="face" name="i2"/><ELEMENT ref="face" name="i3"/>
        </elements></ELEMENT>
        <ELEMENT name="POWERDOWN_UI_set" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="BattleGulperIcon_bun" name="Gulper_Icon"/>
            <ELEMENT ref="PowerdownIcons_bun" name="powerdown_icon"/>)") +
           boxedRef("nothing", "powerdown_title", "", -160, -50, 160, 50) + R"(</elements></ELEMENT>
        <ELEMENT name="fx_iconPowerDown_set" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="PowerdownIcons_bun" name="icon" stateMin="0" stateMax="0"/>
        </elements><states><ELEMENT value="show" durationMax="100" nextState="1"/><ELEMENT value="finished"/></states></ELEMENT>)";
}

class PowerDowns : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        std::string text = repositoryText();
        // The new drawables go in just before the last closing tag, which the replacement removes
        // and therefore has to add again. Without that tag in the text, rfind gives npos and
        // replace throws.
        text.replace(text.rfind("</drawables>"), std::string("</drawables>").size(), powerDownDrawables() + "</drawables>");
        write("gfx/sprites.xml", text);
        // Destroys the old repository before the new one is built; a plain assignment would keep
        // both alive for a moment.
        m_repository.reset();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        game = std::make_unique<KestoTest::GameTestWorld>();
        hud().load();
        iconGD.setName("fx_iconPowerDown_set");
        // The layout that the system's icon is spawned from. Its components keep to descriptors
        // owned by the fixture, so those have to outlive the game.
        Entity* icon = game->makeLayout("fx_iconPowerDown");
        icon->addComponent<TransformCpt>(nullptr, false);
        icon->addComponent<ViewTransformCpt>(nullptr, false);
        icon->addComponent<DrawableCpt>(&iconGD, false);
        icon->addComponent<PowerDownOverPlayerCpt>(&markerGD, false);
        Entity* bare = game->makeLayout("victim");
        bare->addComponent<TransformCpt>(nullptr, false);
        // Activated by hand here, before any test asks for an icon or reads the system's filter.
        game->world().m_powerDownOverPlayerSystem->userActivate();
    }
    // The HUD is reached through the game's engine, so it has to be stopped and unloaded while the
    // game still exists.
    void TearDown() override {
        hud().stopNow();
        hud().unload();
        game.reset();
        HudFixture::TearDown();
    }

    GameEngine& engine() { return *game->engine; }
    GameUI& hud() { return *engine().getGameUI(); }
    PowerDownDescriptionUI& card() { return *hud().getPowerDownCard(); }
    PowerDownOverPlayerSystem& icons() { return *game->world().m_powerDownOverPlayerSystem; }
    Entity* spawnVictim(float x) { return game->spawnActive("victim", x, 1.0f); }
    // The child requests are made and activated, as in a frame.
    void makeChildren() {
        // The update turns the requests left by create() into child entities, and only then is
        // there something to activate. In the other order the new icons would stay inactive until
        // a later call.
        game->world().m_childTransformSystem->update();
        game->engine->activateSpawnedActors();
    }
    // Looks the child up by the system's own icon name, so a victim without an icon gives null.
    static Entity* iconOf(Entity* victim) { return ChildTransformSystem::getChild(victim, PowerDownOverPlayerSystem::kIconName); }
    static GameElement* viewOf(Entity* entity) {
        DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr;
        return drawable ? drawable->view : nullptr;
    }
    // Reads the state of the effect's first element, which is the type shown. A missing icon, view
    // or element gives -100, which is neither a type nor the -1 for none, so a failed lookup
    // cannot pass for an expected value.
    static int32_t shownType(Entity* icon) {
        GameElement* view = viewOf(icon);
        GameElement* shown = view ? view->getSubElement(0) : nullptr;
        return shown ? shown->getState() : -100;
    }

    KindMatch match;
    DrawableCptGD iconGD;
    PowerDownOverPlayerCptGD markerGD;
    std::unique_ptr<KestoTest::GameTestWorld> game;
};

// --- The card ---------------------------------------------------------------------------------------

struct CardCase {
    const char* name;
    int32_t kind;
    int32_t slot;
    bool bot;
    int32_t type;
    // The state expected both in the card's own record and in the victim icon's view.
    int32_t iconState;
    const char* titleKey;
};

class Card : public PowerDowns, public testing::WithParamInterface<CardCase> {};

// The title is checked twice, as the key the card keeps and as the text its label shows. The test
// has no translation for the key, so the label shows a question mark followed by it.
TEST_P(Card, ShowsTheVictimTheTypeAndItsName) {
    const CardCase& c = GetParam();
    match.kind = c.kind;
    hud().showPowerDownDescription(c.slot, c.bot, c.type);
    EXPECT_FALSE(card().isStopped());
    EXPECT_EQ(card().getIconState(), c.iconState);
    ASSERT_NE(card().getVictimIcon(), nullptr);
    EXPECT_EQ(card().getVictimIcon()->getState(), c.iconState);
    EXPECT_STREQ(card().getTitleKey(), c.titleKey);
    const TextView* text = card().getTitle() ? card().getTitle()->getTextView() : nullptr;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->getText()), std::string("?") + c.titleKey);
    // Type -1 is accepted and has its own title, but no icon state belongs to it, so none is
    // checked.
    if (c.type >= 0) {
        EXPECT_EQ(card().getPowerDownIcon()->getState(), c.type);
    }
}

// A player shows the state of their slot, so slot 3 gives 3. A bot in slot 2 gives 2 in the arena
// but 23 in the other kind.
INSTANTIATE_TEST_SUITE_P(
    Table, Card,
    testing::Values(CardCase{"BotOutsideTheArena", kCouch, 2, true, 1, 23, "STR_POWERDOWN_SLOW"},
                    CardCase{"BotInTheArena", kArena, 2, true, 1, 2, "STR_POWERDOWN_SLOW"},
                    CardCase{"Player", kCouch, 3, false, 0, 3, "STR_POWERDOWN_OPPOSITE_CONTROLS"},
                    CardCase{"Bait", kCouch, 0, false, 2, 0, "STR_POWERDOWN_BAIT"},
                    CardCase{"Muzzle", kCouch, 1, false, 3, 1, "STR_POWERDOWN_MUZZLE"},
                    CardCase{"NoType", kCouch, 1, false, -1, 1, "STR_POWERDOWN_NONE"}),
    [](const testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

// Each pair has one bad value beside a good one, so neither check can hide behind the other. Types
// run from -1 to 3, which makes 4 and -2 the nearest refused ones. The card must still be stopped,
// with state -1 and no title, after each call.
TEST_F(PowerDowns, ValuesOutOfRangeSetNothing) {
    for (auto [slot, type] : {std::pair{5, 1}, std::pair{-1, 1}, std::pair{1, 4}, std::pair{1, -2}}) {
        hud().showPowerDownDescription(slot, false, type);
        EXPECT_TRUE(card().isStopped()) << slot << " " << type;
        EXPECT_EQ(card().getIconState(), -1);
        EXPECT_EQ(card().getTitleKey(), nullptr);
    }
}

TEST_F(PowerDowns, WhilePausedOrOverTheCardIsNotPaintedButKeepsItsState) {
    hud().showPowerDownDescription(1, false, 2);
    // Each paint gets a fresh graphic, as quads left from an earlier paint would hide that nothing
    // was drawn.
    QuadGraphic shown;
    card().paint(&shown);
    EXPECT_FALSE(shown.quads.empty());
    engine().setGameStarted(true);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    QuadGraphic paused;
    card().paint(&paused);
    EXPECT_TRUE(paused.quads.empty());
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    engine().setGameOver(true);
    QuadGraphic over;
    card().paint(&over);
    EXPECT_TRUE(over.quads.empty());
    // The gate stops only the painting. Slot 1 and type 2 are still held, and the card runs until
    // it is hidden.
    EXPECT_EQ(card().getIconState(), 1);
    EXPECT_EQ(card().getPowerDownType(), 2);
    EXPECT_FALSE(card().isStopped());
    engine().setGameOver(false);
    hud().hidePowerDownDescription();
    EXPECT_TRUE(card().isStopped());
}

// --- The icon over the victim -----------------------------------------------------------------------

TEST_F(PowerDowns, ThePickUpMakesALiftedIconThatShowsTheType) {
    Entity* victim = spawnVictim(1.0f);
    icons().create(victim, 2);
    // create() only notes the type and asks for the child; the type waits here until an icon with
    // a view takes it in update().
    EXPECT_EQ(icons().getPendingPowerDown(), 2);
    makeChildren();
    Entity* icon = iconOf(victim);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->getComponent<ViewTransformCpt>(), nullptr);
    EXPECT_FLOAT_EQ(icon->getComponent<ViewTransformCpt>()->z, 2.0f);
    icons().update(16);
    EXPECT_EQ(shownType(icon), 2);
    // Taking the type clears it to -1, so a later icon cannot show it again.
    EXPECT_EQ(icons().getPendingPowerDown(), -1);
}

TEST_F(PowerDowns, TheWorldsLinkTakesThePickUpToTheSystem) {
    Entity* victim = spawnVictim(1.0f);
    const WorldLinks* links = worldLinksOf(&game->world());
    ASSERT_NE(links, nullptr);
    // The link is a callable that may be unset, so it is checked before the call.
    ASSERT_TRUE(links->attachPowerDownIcon);
    links->attachPowerDownIcon(victim, 3);
    EXPECT_EQ(icons().getPendingPowerDown(), 3);
}

TEST_F(PowerDowns, ASecondPickUpReplacesTheIcon) {
    Entity* victim = spawnVictim(1.0f);
    icons().create(victim, 0);
    makeChildren();
    Entity* first = iconOf(victim);
    ASSERT_NE(first, nullptr);
    icons().create(victim, 1);
    makeChildren();
    Entity* second = iconOf(victim);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // One entity in the filter shows that the first icon has really gone, and not merely lost its
    // place as the victim's child.
    EXPECT_EQ(icons().getFilter()->getEntities().size(), 1u);
}

// There is room for one pending type only. The 1 for the first victim is overwritten by 3,
// update() gives 3 to the first icon in the filter and clears it, and the second icon finds -1 and
// keeps state 0.
TEST_F(PowerDowns, TwoPickUpsInOneFrameLeaveTheLastTypeForTheFirstIcon) {
    Entity* a = spawnVictim(1.0f);
    Entity* b = spawnVictim(3.0f);
    icons().create(a, 1);
    icons().create(b, 3);
    EXPECT_EQ(icons().getPendingPowerDown(), 3);
    makeChildren();
    const auto& filtered = icons().getFilter()->getEntities();
    ASSERT_EQ(filtered.size(), 2u);
    // Both icons are taken in filter order before the update, because that order and not the
    // victim decides who gets the type.
    Entity* firstIcon = filtered[0];
    Entity* secondIcon = filtered[1];
    icons().update(16);
    EXPECT_EQ(shownType(firstIcon), 3);
    EXPECT_EQ(shownType(secondIcon), 0) << "the layout's default state";
}

TEST_F(PowerDowns, AnIconGoesWhenItsViewHasPlayedOut) {
    Entity* victim = spawnVictim(1.0f);
    icons().create(victim, 1);
    makeChildren();
    Entity* icon = iconOf(victim);
    ASSERT_NE(viewOf(icon), nullptr);
    icons().update(16);
    ASSERT_NE(iconOf(victim), nullptr) << "still showing";
    // Ten frames of 16 ms make 160 ms, enough to pass the 100 ms of "show" and reach the final
    // state.
    for (int i = 0; i < 10; ++i) viewOf(icon)->execute(16);
    ASSERT_TRUE(viewOf(icon)->isStopped());
    icons().update(16);
    EXPECT_EQ(iconOf(victim), nullptr);
}

TEST_F(PowerDowns, BadPickUpsAndGoneVictimsAreSkipped) {
    Entity* victim = spawnVictim(1.0f);
    // Type 7 and a null victim are each refused before anything is noted, so the pending type
    // stays -1 and no child is requested.
    icons().create(victim, 7);
    icons().create(nullptr, 1);
    EXPECT_EQ(icons().getPendingPowerDown(), -1);
    makeChildren();
    EXPECT_EQ(iconOf(victim), nullptr);
    // A victim destroyed before its icon was made, and an icon without a view.
    icons().create(victim, 1);
    engine().destroyActor(victim);
    makeChildren();
    Entity* other = spawnVictim(2.0f);
    // The type 1 noted for the destroyed victim is replaced by this 2, which is the value checked
    // at the end.
    icons().create(other, 2);
    makeChildren();
    Entity* icon = iconOf(other);
    ASSERT_NE(icon, nullptr);
    icon->getComponent<DrawableCpt>()->releaseView();
    icons().update(16);
    EXPECT_EQ(icons().getPendingPowerDown(), 2) << "an icon without a view takes nothing";
}

} // namespace
