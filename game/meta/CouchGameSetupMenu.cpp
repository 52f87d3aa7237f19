/*
 * Runs the setup screen where players join with pads, keyboard or touch, bots fill places and the
 * match is launched. The screen class takes input and clicks and changes the device assignments in
 * BrovaInputMapper; the drawable's refreshPlayerSlots then derives both the visible places and the
 * game's PlayerSlots from them. Each frame the drawable compares prompts and bots with the
 * assignments and refreshes on a mismatch. Leaving and launching mark the drawable as closing,
 * disable its buttons and store the setup, after which isBusy holds off clicks and joins.
 */
#include "game/meta/CouchGameSetupMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "game/characters/CharacterEngine.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/meta/ConnectedDevicesAssembly.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/PlayerMenuSlot.h"
#include "game/meta/SetupMenuPlayerSlots.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinCostume.h"
#include "game/playerdata/SkinMgr.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/ControllerIcon.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/ButtonEffects.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyButton;
using Kind = PlayerDeviceKind;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash(CouchGameSetupMenuDrawable::kLayoutName);
constexpr uint32_t kSlotsElement = djb2Hash("slots");
constexpr uint32_t kDevicesElement = djb2Hash("connected_devices");
constexpr uint8_t kStateDefault = 255;
constexpr uint32_t kClearDepth = 2;
constexpr int32_t kNavLeft = 1, kNavRight = 2, kNavUp = 4, kNavDown = 8;
constexpr float kMenuFovDegrees = 45.0f;
constexpr float kMainMargin = 500.0f;
constexpr int32_t kFitBox = 2;

BrovaInputMapper* mapper() { return BrovaInputMapper::getInstance(); }

// A player's device as a checked code (0 without a mapper or for a code outside 0 to 10).
int32_t deviceOf(int32_t player) {
    const BrovaInputMapper* input = mapper();
    return input ? ControllerIcon::checkedDeviceCode(static_cast<int32_t>(input->getPlayerDevice(player)),
                                                     "couch setup")
                 : 0;
}

bool canUse(Kind kind) {
    const BrovaInputMapper* input = mapper();
    // Without a mapper no device is usable.
    return input && input->canUseDevice(kind);
}

void resetMenuCamera() {
    if (Scene3DHost* scene = Scene3DHost::getCurrent()) scene->resetMenuCamera(kMenuFovDegrees);
}

// Went down in this frame.
bool justPressed(InputMgr& input, int32_t device, int32_t code) {
    // A button held over several frames counts once, in the frame where it goes down.
    return input.isButtonDown(device, code) && !input.wasButtonDown(device, code);
}

} // namespace

// --- The drawable ---

CouchGameSetupMenuDrawable::CouchGameSetupMenuDrawable(CouchGameSetupMenu* owner)
    : MenuScreenDrawable(owner), m_screen(owner) {
    registerHashedName(kLayoutHash, kLayoutName);
    registerHashedName(kSlotsElement, "slots");
    registerHashedName(kDevicesElement, "connected_devices");
    MenuUtils::registerFontNames();
    // Creates the elements and fills the button, label and view members, so all the set-up below
    // has to follow it.
    buildLayout(kLayoutHash);
    for (MyButton* button : {m_go, m_setup}) setUpFittedText(button);
    if (m_go) {
        m_go->setDefaultEffects();
        m_go->setClickedViewOwned(makeGloupsFX());
        m_go->setPulseEffect(makeButtonPulseFX());
        m_go->setDisabledViewOwned(makeDisabledColorFX());
    }
    setUpBackButton(m_back);
    setUpTitle(m_title);
    setUpButton(m_tuto);
    setUpButton(m_addBots);
}

// The main buttons' text fits their bounds less 500 units on every side; a button narrower than
// that (whose box would turn inside out) keeps a tenth of its size as margins.
void CouchGameSetupMenuDrawable::setUpFittedText(MyButton* button) {
    if (!button) return;
    const AARectangle bounds = button->getBoundingBox();
    setUpMainButton(button);
    // A button of 800 by 300 fails this test and gets margins of 80 and 30, which leaves a text
    // box of 640 by 240. A width of exactly 1000 fails too, since its box would have no width
    // left.
    if (bounds.getWidth() > 2.0f * kMainMargin && bounds.getHeight() > 2.0f * kMainMargin) return;
    button->setTextLayoutInRect(kFitBox, 100, bounds, 0.1f * bounds.getWidth(), 0.1f * bounds.getHeight());
}

void CouchGameSetupMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    // The buttons report their clicks to the screen, not to this drawable.
    ButtonListener* owner = getOwner();
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, kLightFont, nullptr, owner, out, true) ||
        createButtonIfNamed(this, elementNameHash, drawable, "BT Tuto", m_tuto, kLightFont, nullptr, owner, out, true) ||
        createButtonIfNamed(this, elementNameHash, drawable, "BT Go", m_go, kLightFont, nullptr, owner, out, true) ||
        createButtonIfNamed(this, elementNameHash, drawable, "BT Setup", m_setup, kLightFont, nullptr, owner, out, true) ||
        createButtonIfNamed(this, elementNameHash, drawable, "add_bots_button", m_addBots, kLightFont, nullptr, owner,
                            out, true) ||
        createTextLabelIfNamed(this, elementNameHash, drawable, "title", m_title, kTitleFont, nullptr, out))
        return;
    // Only the first appearance creates the view, so the member keeps pointing at the one in use;
    // the same holds for the device strip.
    if (elementNameHash == kSlotsElement && !m_slots) {
        m_slots = new SetupMenuPlayerSlots(elementNameHash, owner);
        out = m_slots;
    } else if (elementNameHash == kDevicesElement && !m_devices) {
        m_devices = new ConnectedDevicesAssembly(elementNameHash);
        out = m_devices;
    } else {
        bindNamedComponent(elementNameHash, drawable, "snow", m_snow, out);
    }
}

void CouchGameSetupMenuDrawable::start() {
    // Cleared before the navigation is refreshed below, because isControllerConnected answers
    // false while it is set.
    m_closing = false;
    if (m_go) m_go->setTextKey("STR_GO");
    if (m_setup) m_setup->setTextKey("STR_SETUP");
    if (m_title) m_title->setTextKey("STR_QUICK_PLAY");
    setButtonsEnabled(true);
    DynamicDrawableMenu::start();
    if (m_title) m_title->setTextKey("STR_QUICK_PLAY");
    resetMenuCamera();
    // Also blanks the names and prompts of the places, so refreshPlayerSlots has to run after
    // this; the screen's start calls it last.
    refreshCostumes();
    setNavigationLinks();
    refreshNavigation();
    setDefaultFocus();
    if (m_snow && !isSnowEffectOn()) m_snow->stopNow();
}

bool CouchGameSetupMenuDrawable::isControllerConnected() {
    return !m_closing && MenuScreenDrawable::isControllerConnected();
}

void CouchGameSetupMenuDrawable::setButtonsEnabled(bool enabled) {
    for (MyButton* button : {m_back, m_setup, m_tuto, m_go, m_addBots})
        if (button) button->setEnabled(enabled);
}

Button* CouchGameSetupMenuDrawable::getDefaultButton() { return m_go; }

Button* CouchGameSetupMenuDrawable::getBackButton() { return m_back; }

void CouchGameSetupMenuDrawable::setDefaultFocus() {
    // A focused button that can still be used keeps the focus, so repeated calls do not pull the
    // player back to "BT Go".
    if (isFocusedButtonUsable()) return;
    if (m_go) setFocus(m_go);
    else clearFocus();
}

void CouchGameSetupMenuDrawable::setNavigationLinks() {
    ButtonsNavigator* navigator = getNavigator();
    navigator->clearLinks();
    // Both helpers skip a link when either button is missing from the layout.
    auto pair = [navigator](Button* from, int32_t bit, Button* to) {
        if (from && to) navigator->addLinkPair(from, bit, to);
    };
    auto oneWay = [navigator](Button* from, int32_t bit, Button* to) {
        if (from && to) navigator->addLink(from, bit, to);
    };
    pair(m_back, kNavRight, m_tuto);
    oneWay(m_back, kNavDown, m_setup);
    pair(m_tuto, kNavRight, m_setup);
    pair(m_tuto, kNavDown, m_setup);
    // Up from the bots button and from "BT Go" leads to "BT Tuto", whose own way down goes to "BT
    // Setup"; that is why these two are one-way.
    oneWay(m_addBots, kNavUp, m_tuto);
    oneWay(m_go, kNavUp, m_tuto);
    pair(m_setup, kNavRight, m_addBots);
    pair(m_go, kNavLeft, m_addBots);
}

int32_t CouchGameSetupMenuDrawable::executeDrawable(int64_t dt) {
    MenuScreenDrawable::executeDrawable(dt);
    resetMenuCamera();
    checkJoinPrompt();
    // refreshPlayerSlots passes a true bot flag to showFigure only outside the arena, so only
    // there can the shown bots be compared with the devices.
    if (isNonArenaGame()) checkFigures();
    return -1;
}

// Compares the join prompt on show with what the devices allow and refreshes the places when they
// disagree, so plugging in or removing a pad shows up without an event.
void CouchGameSetupMenuDrawable::checkJoinPrompt() {
    if (!m_slots) return;
    const bool anyPrompt = m_slots->anyShowsPrompt();
    if (m_closing) {
        // With the closing flag set, the refresh empties the place instead of choosing a new
        // prompt.
        if (anyPrompt) refreshPlayerSlots();
        return;
    }
    const BrovaInputMapper* input = mapper();
    const bool padFree = input && input->hasUnassignedPad();
    const bool joinable = input && input->countAssignedPlayers() < PlayerServices::kPlayerCount &&
                          (padFree || input->canUseDevice(Kind::K1));
    const bool padPrompt = m_slots->anyShowsPadPrompt();
    // Four mismatches lead to a refresh: a prompt is missing, a prompt is up though nobody can
    // join, a pad prompt is up without a free pad, or a free pad is there while another prompt
    // shows. For example, a pad plugged in during the keyboard prompt meets the last case, and the
    // refresh then picks the pad prompt.
    if ((joinable && !anyPrompt) || (!joinable && anyPrompt) || (padPrompt && !padFree) ||
        (joinable && padFree && !padPrompt))
        refreshPlayerSlots();
}

void CouchGameSetupMenuDrawable::checkFigures() {
    if (!m_slots) return;
    for (int32_t i = 0; i < m_slots->getSlotCount(); ++i) {
        PlayerMenuSlot* place = m_slots->getSlot(i);
        // Places count from 0 and players from 1, so place 0 is compared with player 1.
        if (place->isBotShown() != (deviceOf(i + 1) == PlayerServices::kBotDevice)) {
            // One refresh rebuilds every place, so the first mismatch ends the search.
            refreshPlayerSlots();
            return;
        }
    }
}

void CouchGameSetupMenuDrawable::paintDrawable(Graphic* graphic) {
    if (!graphic) return;
    {
        // The inner block limits the redirect to the layout; it has ended before the figures are
        // painted through the graphic context.
        ScopedGraphicRedirect redirect(&graphic);
        MenuScreenDrawable::paintDrawable(graphic);
    }
    // The figures over a fresh depth, then the states back to their defaults.
    Scene3DHost* scene = Scene3DHost::getCurrent();
    GraphicContext* context = getCurrentGraphicContext();
    // Without a scene or a context the layout has still been painted and just the figures are left
    // out.
    if (!scene || !context) return;
    context->setDepthStateId(kStateDefault);
    context->setRasterizerStateId(kStateDefault);
    context->setStencilStateId(kStateDefault);
    context->clear(kClearDepth, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    scene->getPipeline().paintMenuWithOutline();
    context->setDepthStateId(kStateDefault);
    context->setRasterizerStateId(kStateDefault);
    context->setStencilStateId(kStateDefault);
    // The depth written by the figures is cleared again so that it cannot hide what is painted
    // next.
    context->clear(kClearDepth, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Works in two steps: the loop sets each place and game slot to bot, human or absent from the
// player's device, then at most one free place gets a join prompt. The game slots are written even
// when the layout has no places, so the match does not depend on the views.
void CouchGameSetupMenuDrawable::refreshPlayerSlots() {
    bool touchFree = canUse(Kind::TOUCH);
    PlayerSlots& game = PlayerSlots::get();
    PlayerServices& players = PlayerServices::get();
    int32_t taken = 0;
    int32_t firstFree = -1;
    for (int32_t i = 0; i < PlayerServices::kPlayerCount; ++i) {
        PlayerMenuSlot* place = m_slots ? m_slots->getSlot(i) : nullptr;
        // Switched off on every place first, so a join button from an earlier refresh does not
        // remain.
        if (place) place->setJoinEnabled(false);
        const int32_t device = deviceOf(i + 1);
        PlayerSlot& slot = game[i];
        if (device == PlayerServices::kBotDevice) {
            if (place) {
                place->showFigure(isNonArenaGame(), true);
                place->setName(CharacterEngine::getPlayerName(i), true);
            }
            slot.kind = PlayerSlot::kBot;
            slot.connectionState = PlayerSlot::kConnected;
            // The first bot place takes the touch offer and clears the flag. With bots on places 1
            // and 2, place 1 gets the join button, place 2 does not, and no touch prompt appears
            // further down.
            if (touchFree) {
                if (place) place->setJoinEnabled(true);
                touchFree = false;
            }
        } else if (device != PlayerServices::kNoDevice) {
            if (place) {
                place->showFigure(false, true);
                place->setName(players.getText(CharacterEngine::getPlayerColorKey(i)), true);
            }
            slot.kind = PlayerSlot::kLocalHuman;
            slot.connectionState = PlayerSlot::kConnected;
        } else {
            if (place) place->reset();
            // The kind keeps its former value here; for an empty place the connection state is
            // what counts.
            slot.connectionState = PlayerSlot::kAbsent;
            if (firstFree < 0) firstFree = i;
        }
        // Done on all places, because the first free one may have moved since the last refresh and
        // the old prompt would stay up.
        if (place) place->stopPromptElements();
        if (device != PlayerServices::kNoDevice) ++taken;
    }
    // No prompt when all places are taken.
    if (taken >= PlayerServices::kPlayerCount || firstFree < 0) return;
    PlayerMenuSlot* next = m_slots ? m_slots->getSlot(firstFree) : nullptr;
    if (!next) return;
    if (m_closing) {
        next->reset();
        return;
    }
    const BrovaInputMapper* input = mapper();
    int32_t prompt = 0;
    // The order sets the priority: a free pad, then the keyboard, then touch. With both a pad and
    // the keyboard free, the pad prompt is shown.
    if (input && input->hasUnassignedPad()) {
        prompt = PlayerMenuSlot::kPadPrompt;
    } else if (canUse(Kind::K1)) {
        prompt = PlayerMenuSlot::kKeyboardPrompt;
    } else if (!input || !input->hasUnassignedDevice()) {
        next->reset();
        return;
    } else if (touchFree) {
        prompt = PlayerMenuSlot::kTouchPrompt;
    } else {
        // Some device is unassigned, but touch is not on offer; the place stays empty as the loop
        // reset it.
        return;
    }
    next->showJoinPrompt(prompt);
}

void CouchGameSetupMenuDrawable::refreshCostumes() {
    const SkinCostume equipped = SaveGame::get().getSkinMgr().getEquippedCostume();
    const SkinCostume standard;
    for (int32_t i = 0; i < PlayerServices::kPlayerCount; ++i) {
        // The equipped costume goes to the first player, the default one to all others.
        const SkinCostume& costume = i == 0 ? equipped : standard;
        if (PlayerMenuSlot* place = m_slots ? m_slots->getSlot(i) : nullptr) {
            place->setName(std::string(), false);
            place->setPromptState(0);
            place->setCostume(costume);
        }
        // Set for the engine even when the layout has no view for this place.
        CharacterEngine::setPlayerCostume(i, costume);
    }
}

// --- The screen ---

CouchGameSetupMenu::CouchGameSetupMenu() : MetaMenu("CouchGameSetupMenu") {
    m_drawable = std::make_unique<CouchGameSetupMenuDrawable>(this);
}

// The drawable points back at this screen as its owner, so it is destroyed while the screen is
// still whole.
CouchGameSetupMenu::~CouchGameSetupMenu() { m_drawable.reset(); }

void CouchGameSetupMenu::load() {
    // The load state refuses a load that is not due, so the drawable is not loaded twice in a row;
    // unload is guarded in the same way.
    if (!m_loadState.beginLoad()) return;
    m_drawable->load();
}

void CouchGameSetupMenu::unload() {
    if (!m_loadState.beginUnload()) return;
    m_drawable->unload();
}

void CouchGameSetupMenu::start() {
    // A deferred load is made up for here, before the drawable starts.
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    m_launch.reset();
    // The saved setup is read into the current one; storeSetup writes it back on leaving and
    // launching.
    UserData::get().currentSetup = SaveGame::get().getQuickPlayBattleSetup();
    const int32_t opening = ControllerIcon::checkedDeviceCode(m_openingDevice, "couch setup's opening device");
    // With 0 the first player's device stays as it is.
    if (opening != 0) {
        if (BrovaInputMapper* input = mapper()) input->swapDevices(1, static_cast<Kind>(opening));
    }
    // Last, so that the places show the assignments after the swap and get back the names blanked
    // by the drawable's start.
    m_drawable->refreshPlayerSlots();
}

void CouchGameSetupMenu::stop() {
    MetaMenu::stop();
    m_drawable->stop();
}

bool CouchGameSetupMenu::isStopped() { return m_drawable->isStopped(); }

bool CouchGameSetupMenu::isBusy() const {
    return isLeaving() || isLaunching() || isLaunchRequested() || isRulesRequested() || isSetupRequested();
}

int32_t CouchGameSetupMenu::execute(int64_t dt) {
    // The back input is taken before the other conditions are tested, so a press during leaving or
    // launching is used up and does not act later.
    if (MenuUtils::takeBackInput(m_drawable->getBack()) && !isLeaving() && !isLaunching() && !isLaunchRequested())
        leave();
    m_launch.execute(dt);
    if (m_launch.isLaunchRequested()) setFlag(kLaunchFlag);
    // Runs before the busy test, so the layout goes on animating while the screen leaves or
    // launches; just the joins below are held off.
    m_drawable->execute(dt);
    if (isBusy()) return -1;
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return -1;
    for (int32_t pad = 0; pad < kPadCount; ++pad)
        if (justPressed(*input, pad, kPadJoin)) join(static_cast<int32_t>(Kind::PAD0) + pad);
    // The keyboard joins together with touch when both that pair and touch itself are usable,
    // otherwise alone.
    if (justPressed(*input, InputDevice::kKeyboard, kKeyJoin))
        join(static_cast<int32_t>(canUse(Kind::TOUCH) && canUse(Kind::TOUCH_K1) ? Kind::TOUCH_K1 : Kind::K1));
    return -1;
}

void CouchGameSetupMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    m_drawable->paint(graphic);
}

void CouchGameSetupMenu::buttonClickFinished(Button* button) {
    // Once a request is pending further clicks are dropped, so one visit cannot ask for two things
    // at once.
    if (!button || isBusy()) return;
    CouchGameSetupMenuDrawable& d = *m_drawable;
    if (button == d.getBack()) {
        d.setButtonsEnabled(false);
        leave();
    } else if (button == d.getTuto()) {
        d.setButtonsEnabled(false);
        setFlag(kRulesFlag);
    } else if (button == d.getGo()) {
        d.setButtonsEnabled(false);
        const BrovaInputMapper* input = mapper();
        // A single player gets bots on the empty places before the launch; with two assigned
        // players the places stay as they were set up.
        if (input && input->countAssignedPlayers() <= 1 && input->countHumanPlayers() <= 1) fillWithBots();
        launch();
    } else if (button == d.getSetup()) {
        d.setButtonsEnabled(false);
        setFlag(kSettingsFlag);
    } else if (button == d.getAddBots()) {
        fillWithBots();
    } else if (d.getSlots() && d.getSlots()->findSlotOfJoinButton(button)) {
        const BrovaInputMapper* input = mapper();
        // Touch can belong to one player, so the join button does nothing once somebody holds it.
        if (!input || input->findPlayerOfDevice(Kind::TOUCH) != -1) return;
        join(static_cast<int32_t>(canUse(Kind::K1) && canUse(Kind::TOUCH_K1) ? Kind::TOUCH_K1 : Kind::TOUCH));
    }
}

void CouchGameSetupMenu::onGameSetupChanged() { m_drawable->refreshCostumes(); }

void CouchGameSetupMenu::storeSetup() {
    SaveGame& save = SaveGame::get();
    // The getter returns a reference, so this assignment changes the save data itself; the next
    // call writes it out.
    save.getQuickPlayBattleSetup() = UserData::get().currentSetup;
    save.saveQuickPlayBattleSetup();
}

void CouchGameSetupMenu::leave() {
    // Set before the navigation refresh, so that the screen already counts as having no
    // controller.
    m_drawable->setClosing(true);
    m_drawable->refreshNavigation();
    m_drawable->setButtonsEnabled(false);
    m_quitRequested = true;
    storeSetup();
}

void CouchGameSetupMenu::join(int32_t device) {
    if (BrovaInputMapper* input = mapper()) input->assignFirstFreePlayer(static_cast<Kind>(device), true);
    // Refreshed at once instead of waiting for the next frame's check, so the new player and the
    // next prompt appear together.
    m_drawable->refreshPlayerSlots();
}

void CouchGameSetupMenu::fillWithBots() {
    if (BrovaInputMapper* input = mapper()) input->fillEmptyPlayersWithBots();
    m_drawable->refreshPlayerSlots();
}

void CouchGameSetupMenu::launch() {
    // Keeps the game start from being sent twice.
    if (isLeaving() || isLaunching() || isLaunchRequested()) return;
    CouchGameSetupMenuDrawable& d = *m_drawable;
    d.setClosing(true);
    d.refreshNavigation();
    d.setButtonsEnabled(false);
    if (SetupMenuPlayerSlots* slots = d.getSlots()) slots->startEndTimers();
    for (MyButton* button : {d.getGo(), d.getBack(), d.getSetup(), d.getTuto(), d.getAddBots()})
        if (button) button->stop();
    // A starter set on the screen replaces the meta state's game start; with neither, the launch
    // is still requested below.
    if (m_gameStarter) m_gameStarter();
    else if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->sendGameStart(true);
    // From here on execute advances the launch and raises the launch flag once it reports that it
    // is due.
    m_launch.request();
    storeSetup();
}
