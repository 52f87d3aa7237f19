/*
 * Builds the league layout's elements and drives them while the screen shows. buildLayout() in the
 * constructor leads to createElement(), which keeps a pointer to each element; the other methods
 * check those pointers for null before use. m_fromMainMenu chooses the pair of buttons and the
 * navigation links, so it must be set before start(). For a promotion beginPromotion() starts the
 * strip's slide, and execute() counts the time since its end and fires the flash from that count.
 */
#include "game/meta/MedalsLeagueMenuDrawable.h"

#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/BadgeWinFX.h"
#include "game/meta/LeagueNextMedalGauge.h"
#include "game/meta/MedalsLeagueMenuSlots.h"
#include "game/meta/MetaStateMgr.h"
#include "game/online/NetworkClock.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <string>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kBackSound = djb2Hash("onBackPressed");
constexpr uint32_t kSlots = djb2Hash("slots");
constexpr uint32_t kNextGauge = djb2Hash("NextGauge");
constexpr uint32_t kWinFx = djb2Hash("badge_win_fx");
constexpr uint8_t kStateDefault = 255;
// The power-up block's two slots the menus' medals read as -1.
constexpr int kPowerUpMenuSlotA = 4;
constexpr int kPowerUpMenuSlotB = 14;
// Direction bits of the navigator's links.
constexpr int32_t kRight = 2, kDown = 8;

void show(MyButton* button, bool shown) {
    if (button) button->setVisible(shown);
}

} // namespace

MedalsLeagueMenuDrawable::MedalsLeagueMenuDrawable(ButtonListener* listener) : MenuScreenDrawable(listener) {
    for (const char* name : {"MENU_League", "out", "slots", "NextGauge", "badge_win_fx", "Title_League_Rank",
                             "league_expiration_title", "league_expiration_content", "Dailybonus_Label", "BT_Next",
                             "BT_Back", "BT_Help_Left", "BT_Help_Right", "onBackPressed"})
        registerHashedName(djb2Hash(name), name);
    buildLayout(kLayout);
    // The layout may name the flash before the strip, in which case createElement() had only a
    // null m_slots to give it; the target is therefore set again once the whole layout is built.
    if (m_winFx) m_winFx->setTarget(m_slots);
    for (MyButton* button : {m_btNext, m_btBack, m_btHelpRight, m_btHelpLeft}) {
        if (!button) continue;
        button->setEffects(kAllEffects);
        button->setSoundId(kBackSound);
    }
}

// The strip, the gauge and the flash are each made once and kept in a member. When the layout
// names one again, out receives a wrapper around the same object, so the pointer used by the other
// methods stays valid for both.
void MedalsLeagueMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    struct Label {
        const char* name;
        MyTextLabel** slot;
        uint32_t font;
        int32_t size;
    };
    const bool boxed = hasBounds();
    for (const Label& label : {Label{"Title_League_Rank", &m_rankTitle, MenuUtils::kTitleFont, 150},
                               Label{"league_expiration_title", &m_expirationTitle, MenuUtils::kLightFont, 40},
                               Label{"league_expiration_content", &m_expirationContent, MenuUtils::kLightFont, 60},
                               Label{"Dailybonus_Label", &m_dailyBonusLabel, MenuUtils::kLightFont, 50}}) {
        // Read before the factory call fills the slot: only a label made by this call gets its
        // text layout and flags below.
        const bool made = !*label.slot;
        if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, label.name, *label.slot, label.font,
                                               nullptr, out))
            continue;
        if (made && *label.slot) {
            MyTextLabel* text = *label.slot;
            if (boxed) text->setTextLayoutInRect(FitBox, label.size, getBounds(), 0.0f, 0.0f);
            else text->setTextLayoutInRect(Block, label.size, text->getBoundingBox(), 0.0f, 0.0f);
            text->setTextFlags(AlignCentreX | AlignMiddleY);
        }
        return;
    }
    struct ButtonSlot {
        const char* name;
        MyButton** slot;
    };
    for (const ButtonSlot& button : {ButtonSlot{"BT_Next", &m_btNext}, ButtonSlot{"BT_Back", &m_btBack},
                                     ButtonSlot{"BT_Help_Left", &m_btHelpLeft}, ButtonSlot{"BT_Help_Right", &m_btHelpRight}})
        if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, button.name, *button.slot, MenuUtils::kLightFont,
                                           nullptr, getOwner(), out, true))
            return;
    if (elementNameHash == kSlots) {
        if (m_slots) out = new DrawableMultiComponent(m_slots);
        else out = m_slots = new MedalsLeagueMenuSlots(drawable);
        return;
    }
    if (elementNameHash == kNextGauge) {
        if (m_gauge) out = new DrawableMultiComponent(m_gauge);
        else out = m_gauge = new LeagueNextMedalGauge(drawable ? drawable->getNameHash() : LeagueNextMedalGauge::kDefaultLayout);
        return;
    }
    if (elementNameHash == kWinFx) {
        if (m_winFx) out = new DrawableMultiComponent(m_winFx);
        else out = m_winFx = new BadgeWinFX(drawable ? drawable->createPlayer(nullptr) : nullptr, m_slots);
    }
}

void MedalsLeagueMenuDrawable::start() {
    MenuScreenDrawable::start();
    // stop() resets the timer but does not itself end the flash, so one cut short by leaving is
    // ended here.
    if (m_winFx) m_winFx->stopNow();
    m_promotionTimer = 0;
    m_promoting = false;
    if (Scene3DHost* scene = Scene3DHost::getCurrent()) {
        scene->resetMenuCamera(kCameraFovDegrees);
        RenderPipeLine& pipeline = scene->getPipeline();
        pipeline.setMenusCommonParams(makeMenuMenusCommon());
        PowerUpParamsBlock powerUps;
        powerUps.setFloat(kPowerUpMenuSlotA, -1.0f);
        powerUps.setFloat(kPowerUpMenuSlotB, -1.0f);
        pipeline.setPowerUpParams(powerUps);
        pipeline.setGlobalParams(GlobalParamsBlock());
    }
    // The buttons are enabled and shown before updateFocus() asks which of them is usable.
    setButtonsEnabled(true);
    show(m_btNext, !m_fromMainMenu);
    show(m_btHelpLeft, !m_fromMainMenu);
    show(m_btBack, m_fromMainMenu);
    show(m_btHelpRight, m_fromMainMenu);
    refreshNavigation();
    updateFocus();
    linkNavigation();
    if (m_expirationTitle) m_expirationTitle->setTextKey("STR_UI_LEAGUE_ENDSIN");
    if (m_dailyBonusLabel) m_dailyBonusLabel->setTextKey("STR_UI_LEAGUE_DAILY_BONUS");
}

void MedalsLeagueMenuDrawable::beginPromotion() {
    if (m_slots) m_slots->startPromotion();
    // execute() reads this flag only when there is no strip; it then stands for the ended slide,
    // so the timer runs and the promotion can go on.
    m_promoting = true;
    m_promotionTimer = 0;
}

void MedalsLeagueMenuDrawable::stop() {
    MenuScreenDrawable::stop();
    m_promotionTimer = 0;
    m_promoting = false;
    SaveGame::get().getLeagueMgr().snapshotDisplayedState();
}

int32_t MedalsLeagueMenuDrawable::execute(int64_t dt) {
    updateExpiration();
    // The layout runs before the test below, so a slide that ends in this frame already adds this
    // frame's dt to the timer.
    MenuScreenDrawable::execute(dt);
    // Without a strip the slide counts as ended at once.
    const bool slideEnded = m_slots ? m_slots->isPromoting() && m_slots->isPromotionDone() : m_promoting;
    if (slideEnded) {
        m_promotionTimer += dt;
        // At 16 ms a frame the timer reads 304 on the 19th frame, and the flash starts.
        // isStopped() keeps the next frames from restarting it while it plays. One long frame from
        // 290 to 540 jumps over the window, and no flash is shown.
        if (m_winFx && m_promotionTimer > kWinFxStartMs && m_promotionTimer < kPromotedTextAfterMs && m_winFx->isStopped())
            m_winFx->start();
    }
    return -1;
}

void MedalsLeagueMenuDrawable::paint(Graphic* graphic) {
    if (!graphic) return;
    {
        // The redirect lasts for this block only: the 2D layout is painted under it, the 3D medals
        // after it has ended.
        ScopedGraphicRedirect redirect(&graphic);
        graphic->pushMatrix();
        MenuScreenDrawable::paint(graphic);
        graphic->popMatrix();
    }
    // The 3D medals over a fresh depth (the colour stays), then the states back to their defaults.
    Scene3DHost* scene = Scene3DHost::getCurrent();
    GraphicContext* context = getCurrentGraphicContext();
    if (!scene || !context) return;
    context->clear(2, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    scene->getPipeline().paintMenuWithOutline();
    context->setDepthStateId(kStateDefault);
    context->setStencilStateId(kStateDefault);
    context->setRasterizerStateId(kStateDefault);
}

void MedalsLeagueMenuDrawable::setButtonsEnabled(bool enabled) {
    // All four go off first, because the pair of the other way in must stay disabled even when
    // enabled is true.
    for (MyButton* button : {m_btNext, m_btBack, m_btHelpRight, m_btHelpLeft})
        if (button) button->setEnabled(false);
    if (MyButton* leave = getLeaveButton()) leave->setEnabled(enabled);
    if (MyButton* help = getHelpButton()) help->setEnabled(enabled);
}

void MedalsLeagueMenuDrawable::onControllerConnection() {
    refreshNavigation();
    updateFocus();
}

void MedalsLeagueMenuDrawable::updateFocus() {
    if (!isControllerConnected()) {
        clearFocus();
        return;
    }
    // A usable focus is kept, so a controller that connects again does not send the player back to
    // the first button.
    if (isFocusedButtonUsable()) return;
    if (m_btNext) setFocus(m_btNext);
    // The test judges the focused button, so a candidate has to receive the focus before it can be
    // judged. From the main menu "BT_Next" is hidden and the focus passes on to "BT_Back".
    if (!isFocusedButtonUsable() && m_btBack) setFocus(m_btBack);
}

void MedalsLeagueMenuDrawable::linkNavigation() {
    ButtonsNavigator* navigator = getNavigator();
    if (!navigator) return;
    // An earlier showing may have been opened the other way, so its links are dropped before the
    // new pair is linked.
    navigator->clearLinks();
    if (m_fromMainMenu) {
        if (m_btBack && m_btHelpRight) navigator->addLinkPair(m_btBack, kRight, m_btHelpRight);
        return;
    }
    if (m_btHelpLeft && m_btNext) {
        navigator->addLinkPair(m_btHelpLeft, kRight, m_btNext);
        navigator->addLinkPair(m_btHelpLeft, kDown, m_btNext);
    }
}

// The bar is first put at fromFraction, so that the ramp does not start from wherever an earlier
// one left it. With 3 of 10 from 0.1 the number reads "3 / 10" and the bar goes from 0.1 to 0.3.
// The counts are divided as doubles and narrowed to float only afterwards.
void MedalsLeagueMenuDrawable::setGaugeProgress(uint64_t value, uint64_t total, int64_t durationMs, float fromFraction) {
    if (!m_gauge) return;
    const std::string number = std::to_string(value) + " / " + std::to_string(total);
    m_gauge->setNumberText(number.c_str());
    m_gauge->setFillNow(fromFraction);
    // No victories needed: the bar is full.
    const float to = total == 0 ? 1.0f : static_cast<float>(static_cast<double>(value) / static_cast<double>(total));
    m_gauge->animateFill(durationMs, to);
}

void MedalsLeagueMenuDrawable::updateExpiration() {
    if (!m_expirationContent) return;
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    if (!meta) return;
    NetworkClock& clock = meta->getNetworkClock();
    std::string text = clock.formatCountdown(0, clock.secondsUntilLeagueEnd(), false);
    // This runs every frame, so the label is given a text only when it differs from the last one
    // set.
    if (text == m_expirationText) return;
    m_expirationText = std::move(text);
    m_expirationContent->setTextString(m_expirationText);
}
