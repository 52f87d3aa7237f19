// The meta state's front end: the menu list (the screens the resources job makes, in order, with
// their costs) and the rule of every front-end screen, from the what's-new screen, the title and
// the save slots through the main menu, the options, the rules screens, the league, the weekly gift
// and the customization to the couch setup and its settings screens. A new screen: its menu in
// kCreatedMenus (and MetaStateMgr::MenuId), its state's row in the state table (MetaStateMgr.cpp)
// with the group kFrontEnd, its entry in enterFrontEndState when it needs one, and its rule in
// runFrontEndRule, one small update function per screen.

#include "game/meta/MetaStateMgr.h"

#include "engine/core/log/Log.h"
#include "engine/time/Date.h"
#include "engine/time/TimeMgr.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/meta/AcceptMultiMenu.h"
#include "game/meta/BattleArenaSetupMenu.h"
#include "game/meta/CouchGameSetupMenu.h"
#include "game/meta/CreditsMenu.h"
#include "game/meta/EulaMenu.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/GenericErrorMenu.h"
#include "game/meta/GhostsHelpMenu.h"
#include "game/meta/LanguageMenu.h"
#include "game/meta/LeagueHelpMenu.h"
#include "game/meta/LeagueHistoryMenu.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MainMenu.h"
#include "game/meta/MainMenuTutorial.h"
#include "game/meta/MedalsLeagueMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgrInternal.h"
#include "game/meta/OptionsMenu.h"
#include "game/meta/PowersUpHelpMenu.h"
#include "game/meta/PrivacyMenu.h"
#include "game/meta/SaveSlotsMenu.h"
#include "game/meta/MenuFG.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/meta/SkinPlayerWeeklyGiftHelpMenu.h"
#include "game/meta/TitleMenu.h"
#include "game/meta/TutorialMenu.h"
#include "game/meta/WhatsNewMenu.h"
#include "game/online/AchievementManager.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/PlayerSlots.h"
#include "game/meta/MetaEngine.h"

#include <cstdlib>

using namespace MetaStateMgrDetail;

namespace {

using M = MetaStateMgr;

// The entries are looked up by MenuId, so their order must match that enum exactly. In createMenus
// a name is used only by the default branch, for menus that have no class of their own, such as
// LobbyMenu or ControlsMenu. A missing name would still compile and leave a null pointer at the
// end of the array, while one name too many would not compile.
constexpr const char* kMenuNames[M::kMenuCount] = {
    "BlackScreen",
    "LogosMenu",
    "OptionsMenu",
    "CreditsMenu",
    "PrivacyMenu",
    "WhatsNewMenu",
    "LanguageMenu",
    "SaveSlotsMenu",
    "TitleMenu",
    "AcceptMultiMenu",
    "GenericErrorMenu",
    "EulaMenu",
    "TutorialMenu",
    "ControlsMenu",
    "LobbyMenu",
    "PartyHelpMenu",
    "BattleArenaSetupMenu",
    "MedalsLeagueMenu",
    "OnlineGameSetupMenu",
    "CouchGameSetupMenu",
    "InGameSettingsMenu",
    "PowerUpChoiceMenu",
    "PowerDownChoiceMenu",
    "GhostsHelpMenu",
    "PowersUpHelpMenu",
    "LeagueHelpMenu",
    "LeagueHistoryMenu",
    "SkinPlayerWeeklyGiftMenu",
    "SkinPlayerWeeklyGiftHelpMenu",
    "CustomizationMenu",
    "SkinChoiceMenu",
    "MainMenu",
    "MainMenuTutorial",
    "NEW_MENU_Loading_set",
    "MENU_LoadingWifi_set",
    "SecretCodeMenu",
    "STR_LEARN_INTRO_TITLE",
    "STR_LEARN_TRIUMPH_TITLE",
};

// The menus the resources job makes, in order, with their creation costs (the bar's shares are the
// costs / 27).
struct MenuCost {
    M::MenuId menu;
    // Relative weight on the loading bar, not a time or a size. A zero means that the menu is made
    // without moving the bar.
    int32_t cost;
};
// A menu missing from this list is never made by createMenus, so its m_menus slot stays null
// unless something else fills it. That is why the rules below test their menu pointer before using
// it.
constexpr MenuCost kCreatedMenus[] = {
    {M::kMainMenu, 734},
    {M::kMainMenuTutorial, 620},
    {M::kLobbyMenu, 0},
    {M::kPartyHelpMenu, 620},
    {M::kOptionsMenu, 10},
    {M::kCreditsMenu, 12},
    {M::kPrivacyMenu, 12},
    {M::kWhatsNewMenu, 0},
    {M::kLanguageMenu, 12434},
    {M::kSaveSlotsMenu, 0},
    {M::kTitleMenu, 0},
    {M::kAcceptMultiMenu, 0},
    {M::kGenericErrorMenu, 10},
    {M::kEulaMenu, 14},
    {M::kTutorialMenu, 776},
    {M::kControlsMenu, 590},
    {M::kBattleArenaSetupMenu, 3412},
    {M::kMedalsLeagueMenu, 0},
    {M::kOnlineGameSetupMenu, 64},
    {M::kCouchGameSetupMenu, 62},
    {M::kInGameSettingsMenu, 28},
    {M::kPowerUpChoiceMenu, 22},
    {M::kPowerDownChoiceMenu, 10},
    {M::kSkinChoiceMenu, 674},
    {M::kPowersUpHelpMenu, 52},
    {M::kGhostsHelpMenu, 52},
    {M::kLeagueHelpMenu, 52},
    {M::kLeagueHistoryMenu, 30},
    {M::kSkinPlayerWeeklyGiftMenu, 36},
    {M::kSkinPlayerWeeklyGiftHelpMenu, 36},
    {M::kCustomizationMenu, 0},
    {M::kSecretCodeMenu, 16},
};
constexpr double kMenuCostDivisor = 27.0;

} // namespace

// --- The menu list ---

int32_t MetaStateMgr::getMenuCost(MenuId menu) {
    // A linear search is enough for so short a list. A menu that is not in it costs 0, the same
    // answer as for a listed menu with no cost.
    for (const MenuCost& entry : kCreatedMenus) {
        if (entry.menu == menu) return entry.cost;
    }
    return 0;
}

// Walks kCreatedMenus once, making, storing and loading each menu and then moving the loading bar.
// It can be called again after a stop: menus that already exist are skipped, so nothing is made
// twice.
void MetaStateMgr::createMenus() {
    // The bar continues from the level where the sounds left it, and the menus' shares are added
    // on top of that.
    double progress = kProgressLevelSounds;
    int32_t costs = 0;
    for (const MenuCost& entry : kCreatedMenus) {
        // A stop between two menus leaves the ones made so far for unload to delete.
        if (isStopRequested()) return;
        const size_t index = static_cast<size_t>(entry.menu);
        // An existing menu is kept as it is. Its cost is not added either, so the bar counts only
        // the menus made during this call.
        if (m_menus[index]) continue;
        MetaMenu* menu = nullptr;
        // Menus with their own class are made here by name. A new menu class needs a case,
        // otherwise the default branch makes a plain MetaMenu under the same screen name and the
        // class's own behaviour is missing.
        switch (entry.menu) {
        case kWhatsNewMenu: menu = new WhatsNewMenu(); break;
        case kSaveSlotsMenu: menu = new SaveSlotsMenu(); break;
        case kTitleMenu: menu = new TitleMenu(); break;
        case kPrivacyMenu: menu = new PrivacyMenu(); break;
        case kMainMenu: menu = new MainMenu(); break;
        case kMainMenuTutorial: menu = new MainMenuTutorial(); break;
        case kTutorialMenu: menu = new TutorialMenu(); break;
        case kGenericErrorMenu: menu = new GenericErrorMenu(); break;
        case kCouchGameSetupMenu: menu = new CouchGameSetupMenu(); break;
        // The dynamic_cast yields null when the foreground menu is absent or is not a MenuFG, and
        // that null is then passed to the constructor. Both arguments are plain pointers obtained
        // with get(), so this call does not transfer ownership.
        case kSecretCodeMenu: menu = new SecretCodeMenu(m_comMgr.get(), dynamic_cast<MenuFG*>(m_menuFG.get())); break;
        case kBattleArenaSetupMenu: menu = new BattleArenaSetupMenu(); break;
        case kCreditsMenu: menu = new CreditsMenu(); break;
        case kEulaMenu: menu = new EulaMenu(); break;
        case kAcceptMultiMenu: menu = new AcceptMultiMenu(); break;
        case kGhostsHelpMenu: menu = new GhostsHelpMenu(); break;
        case kPowersUpHelpMenu: menu = new PowersUpHelpMenu(); break;
        case kLeagueHelpMenu: menu = new LeagueHelpMenu(); break;
        case kMedalsLeagueMenu: menu = new MedalsLeagueMenu(); break;
        case kLeagueHistoryMenu: menu = new LeagueHistoryMenu(); break;
        case kSkinPlayerWeeklyGiftHelpMenu: menu = new SkinPlayerWeeklyGiftHelpMenu(); break;
        case kOptionsMenu: menu = new OptionsMenu(); break;
        case kLanguageMenu: menu = new LanguageMenu(); break;
        default: menu = new MetaMenu(kMenuNames[index]); break;
        }
        // The pointer is stored before load runs, so the menu is already in m_menus while it loads
        // and can be found there for deletion.
        m_menus[index] = menu;
        menu->load();
        costs += entry.cost;
        // Computed afresh from the running sum instead of adding a rounded step each time, so
        // rounding errors do not pile up. After the first two menus the sum is 1354, which puts
        // the bar about 50.1 above the starting level.
        progress = kProgressLevelSounds + costs / kMenuCostDivisor;
        // The limit is tested on the double, before the cast, so the bar never passes
        // kProgressFull. Below the limit the cast drops the fraction.
        setLoadProgress(progress >= kProgressFull ? kProgressFull : static_cast<uint32_t>(progress));
    }
}

// --- Entering the front-end states ---

void MetaStateMgr::enterFrontEndState(uint32_t state) {
    // Only entry work shared by several screens belongs here. States without a case need nothing
    // on entry and fall through to the default.
    switch (state) {
    case MAIN_MENU_SCREEN:
    case MAIN_MENU_TUTORIAL_SCREEN:
        setMenuBackgroundState(1);
        break;
    case MEDALS_LEAGUE_MENU:
    case GAME_SETUP_COUCH:
    case INGAME_SETTINGS:
    case POWERUP_CHOICE:
    case POWERDOWN_CHOICE:
    case POWERUP_DESCRIPTION:
    case POWERDOWN_DESCRIPTION:
    case SKIN_CHOICE:
    case LEAGUE_HELP_MENU:
    case LEAGUE_HISTORY_MENU:
    case SKIN_PLAYER_WEEKLY_GIFT:
    case SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU:
    case CUSTOMIZATION_MENU:
        // From these screens on, the loading screen can't be cancelled. The setting is made on
        // entry, before any loading that the screen may start, and is skipped when there is no
        // loading screen.
        if (LoadingMenu* loading = getLoadingScreen()) loading->setCancellable(false);
        break;
    default:
        break;
    }
}
// --- The front-end rules ---

void MetaStateMgr::runFrontEndRule(uint32_t state) {
    // Calls the one update function that belongs to the state. Paired states share a function and
    // pass the state along so it can pick the right menu. A state without a case does nothing
    // here.
    switch (state) {
    case WHATS_NEW: updateWhatsNew(); break;
    case TERMS: updateTerms(); break;
    case ACCEPT_MULTI: updateAcceptMulti(); break;
    case GENERIC_ERROR: updateGenericError(); break;
    case MAIN_MENU_SCREEN:
        updateMainMenu();
        // The developer control panel, only where the developer menu is on; also where the menus
        // were never made.
        if (useDevMenu() && keyWentDown(kDevStartKey)) developerStart();
        break;
    case MAIN_MENU_TUTORIAL_SCREEN: updateFirstRunMainMenu(); break;
    case PARTY_HELP_SCREEN: updatePartyHelp(); break;
    case OPTIONS: updateOptions(); break;
    case LANGUAGE_SCREEN: updateLanguage(); break;
    case SAVESLOTS_SCREEN: updateSaveSlots(); break;
    case TITLE_SCREEN: updateTitle(); break;
    case TUTORIAL: updateTutorial(); break;
    case CONTROLS: updateControls(); break;
    case CREDITS: updateCredits(); break;
    case EULA: updateEula(); break;
    case MEDALS_LEAGUE_MENU: updateLeague(); break;
    case GAME_SETUP_COUCH: updateSetupCouch(); break;
    case INGAME_SETTINGS: updateInGameSettings(); break;
    case POWERUP_CHOICE:
    case POWERDOWN_CHOICE: updatePowerChoice(state); break;
    case POWERUP_DESCRIPTION:
    case POWERDOWN_DESCRIPTION:
    case SKIN_CHOICE: updateSettingsPage(state); break;
    case LEAGUE_HELP_MENU: updateLeagueHelp(); break;
    case LEAGUE_HISTORY_MENU: updateLeagueHistory(); break;
    case SKIN_PLAYER_WEEKLY_GIFT: updateWeeklyGift(); break;
    case SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU: updateWeeklyGiftHelp(); break;
    case CUSTOMIZATION_MENU: updateCustomization(); break;
    default: break;
    }
}

// Waits until the screen is finished, then goes to the state left in m_nextState. updateSaveSlots
// stores a main menu state there and updateOptions stores OPTIONS; a negative value means nobody
// chose, and the title is used.
void MetaStateMgr::updateWhatsNew() {
    MetaMenu* whatsNew = m_menus[kWhatsNewMenu];
    if (!whatsNew || !whatsNew->m_finished) return;
    goTo(whatsNew->m_nextState < 0 ? static_cast<uint32_t>(TITLE_SCREEN) : static_cast<uint32_t>(whatsNew->m_nextState), MenuTransition::kSlideLeft);
}

// Resumes the choice that the terms interrupted. The caller leaves its wish in m_nextOnlineMode
// before opening this screen: 0 for the online party, 1 for the battle arena. Any other value
// leads back to the main menu. Until the terms are accepted, this rule does nothing.
void MetaStateMgr::updateTerms() {
    MetaMenu* privacy = m_menus[kPrivacyMenu];
    if (!privacy || !privacy->m_accepted) return;
    if (privacy->m_nextOnlineMode == 1) startBattleArena();
    else if (privacy->m_nextOnlineMode == 0) startOnlineParty();
    else goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideDown);
}

void MetaStateMgr::updateAcceptMulti() {
    if (MetaMenu* accept = m_menus[kAcceptMultiMenu]; accept && accept->m_accepted) goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideLeft);
}

void MetaStateMgr::updateGenericError() {
    if (MetaMenu* error = m_menus[kGenericErrorMenu]; error && error->m_finished) goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideUp);
}

// The screen has no fixed way back: whoever opens it must have set m_returnState first, as this
// rule uses it unchecked.
void MetaStateMgr::updatePartyHelp() {
    if (MetaMenu* help = m_menus[kPartyHelpMenu]; help && help->m_finished) goTo(static_cast<uint32_t>(help->m_returnState), MenuTransition::kSlideRight);
}

// Handles leaving and a language change independently, so a change made in the same update as the
// exit still refreshes the texts.
void MetaStateMgr::updateLanguage() {
    MetaMenu* language = m_menus[kLanguageMenu];
    if (!language) return;
    if (language->m_finished) goTo(static_cast<uint32_t>(language->m_returnState), MenuTransition::kSlideRight);
    // The texts follow the new language.
    if (language->hasFlag(MetaMenu::kLanguageChangedFlag)) {
        // Cleared before the refresh so that one change causes one refresh instead of one on every
        // update.
        language->clearFlag(MetaMenu::kLanguageChangedFlag);
        refreshTexts();
    }
}

void MetaStateMgr::updateTitle() {
    if (MetaMenu* title = m_menus[kTitleMenu]; title && title->m_startRequested) goTo(SAVESLOTS_SCREEN, MenuTransition::kSlideLeft);
}

void MetaStateMgr::updateCredits() {
    if (MetaMenu* credits = m_menus[kCreditsMenu]; credits && credits->m_finished)
        goTo(static_cast<uint32_t>(credits->m_returnState), MenuTransition::kSlideDown);
}

// Like the other screens that can be open during a session, this one first calls guardConnection,
// and a true result ends the update before the menu is read. followSetupSession then runs on every
// remaining update, even when the menu does not exist.
void MetaStateMgr::updateEula() {
    if (guardConnection()) return;
    followSetupSession();
    if (MetaMenu* eula = m_menus[kEulaMenu]; eula && eula->m_finished) goTo(static_cast<uint32_t>(eula->m_returnState), MenuTransition::kSlideDown);
}

// One rule for both choice screens: the state picks the menu, and also the description page that
// help opens. For POWERUP_CHOICE, help leads to POWERUP_DESCRIPTION, whose own rule in
// updateSettingsPage leads back here.
void MetaStateMgr::updatePowerChoice(uint32_t state) {
    if (guardConnection()) return;
    followSetupSession();
    MetaMenu* choice = m_menus[state == POWERUP_CHOICE ? kPowerUpChoiceMenu : kPowerDownChoiceMenu];
    if (!choice) return;
    if (choice->m_backRequested) goTo(INGAME_SETTINGS, MenuTransition::kSlideRight);
    if (choice->m_helpRequested) goTo(state == POWERUP_CHOICE ? POWERUP_DESCRIPTION : POWERDOWN_DESCRIPTION, MenuTransition::kSlideLeft);
}

// Three pages share this rule and differ only in their menu and the screen behind them.
// POWERUP_DESCRIPTION reads kPowersUpHelpMenu and returns to POWERUP_CHOICE, POWERDOWN_DESCRIPTION
// reads kGhostsHelpMenu and returns to POWERDOWN_CHOICE, and any other state is treated as the
// skin choice, returning to INGAME_SETTINGS.
void MetaStateMgr::updateSettingsPage(uint32_t state) {
    if (guardConnection()) return;
    const MenuId menu = state == POWERUP_DESCRIPTION ? kPowersUpHelpMenu : state == POWERDOWN_DESCRIPTION ? kGhostsHelpMenu
                                                                                                          : kSkinChoiceMenu;
    const uint32_t back = state == POWERUP_DESCRIPTION ? POWERUP_CHOICE : state == POWERDOWN_DESCRIPTION ? POWERDOWN_CHOICE
                                                                                                         : INGAME_SETTINGS;
    // The help pages ask to go back; the skin choice finishes.
    const bool help = menu != kSkinChoiceMenu;
    if (MetaMenu* page = m_menus[menu]; page && (help ? page->m_backRequested : page->m_finished))
        goTo(back, MenuTransition::kSlideRight);
}

void MetaStateMgr::updateLeagueHistory() {
    if (MetaMenu* history = m_menus[kLeagueHistoryMenu]; history && history->m_finished) goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

void MetaStateMgr::updateCustomization() {
    if (MetaMenu* customization = m_menus[kCustomizationMenu]; customization && customization->m_finished)
        goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideUp);
}

// Selects the chosen slot and works out the first screen for its progression. Slots count from 1
// to kSlotCount, so a value outside that range, including 0, means no choice yet and the rule
// waits.
void MetaStateMgr::updateSaveSlots() {
    MetaMenu* slots = m_menus[kSaveSlotsMenu];
    if (!slots || slots->m_chosenSlot < 1 || slots->m_chosenSlot > SaveGame::kSlotCount) return;
    const int32_t slot = slots->m_chosenSlot;
    SaveGame& save = SaveGame::get();
    // The slot must be selected before getProgression is read below, since the next screen depends
    // on the progression of the chosen slot.
    save.selectSlot(slot, true);
    // Recorded and written at once, so the slot number is on record while the game runs. Choosing
    // the save slots from the main menu sets it back to 0.
    save.getExtra().m_lastSaveSlotUsedBeforeACrash = slot;
    save.saveExtra();
    const SaveProgressionData& progression = save.getProgression();
    // Players who have not tried the tutorial get the first-run main menu, the others the full
    // one.
    uint32_t next = progression.m_hasTriedOutTutorial ? MAIN_MENU_SCREEN : MAIN_MENU_TUTORIAL_SCREEN;
    if (progression.isOutdated()) {
        // The what's-new screen is put in between without losing the destination. With an outdated
        // progression and no tutorial tried, m_nextState becomes MAIN_MENU_TUTORIAL_SCREEN, the
        // next state is WHATS_NEW, and updateWhatsNew later continues to the stored screen.
        if (MetaMenu* whatsNew = m_menus[kWhatsNewMenu]) whatsNew->m_nextState = static_cast<int32_t>(next);
        next = WHATS_NEW;
    }
    setTransitionKind(MenuTransition::kSlideLeft);
    setNextState(next);
    m_playerRecords->reportLeagueRankings();
}

// Turns the number of the chosen button into a move to another screen. The numbers are a contract
// with the menu that sets m_action, and a value without a case leaves the player here. Choices
// that need checks or game setup have their own choose function.
void MetaStateMgr::updateMainMenu() {
    MetaMenu* menu = m_menus[kMainMenu];
    if (!menu) return;
    SaveGame& save = SaveGame::get();
    switch (menu->m_action) {
    case 1: // party
        chooseOnlineParty();
        break;
    case 2: // couch
        chooseCouchGame();
        break;
    case 3: // battle arena
        chooseBattleArena();
        break;
    case 4: // options
        // The options screen is shared by both main menus, so its way back has to be set at each
        // opening. updateFirstRunMainMenu stores its own state instead.
        if (MetaMenu* options = m_menus[kOptionsMenu]) options->m_returnState = MAIN_MENU_SCREEN;
        goTo(OPTIONS, MenuTransition::kSlideUp);
        break;
    case 5: // league
        setMenuBackgroundState(3);
        if (MetaMenu* league = m_menus[kMedalsLeagueMenu]) {
            // This value tells updateLeague that the league was opened from the menu and not after
            // a match, so that continuing returns here instead of leaving a game.
            league->m_returnState = MAIN_MENU_SCREEN;
            league->m_openedFrom = true;
        }
        goTo(MEDALS_LEAGUE_MENU, MenuTransition::kSlideLeft);
        break;
    case 6: // league history
        setMenuBackgroundState(3);
        goTo(LEAGUE_HISTORY_MENU, MenuTransition::kSlideLeft);
        break;
    case 7: // customization
        goTo(CUSTOMIZATION_MENU_LOADING, MenuTransition::kSlideDown);
        break;
    case 8: // weekly gift
        chooseWeeklyGift();
        break;
    case 9: // save slots
        // Leaving the slot on purpose clears the record made in updateSaveSlots. The extra data is
        // saved before the full save and the move to the title.
        save.getExtra().m_lastSaveSlotUsedBeforeACrash = 0;
        save.saveExtra();
        save.saveAll(true);
        goTo(TITLE_SCREEN, MenuTransition::kSlideRight);
        break;
    default:
        break;
    }
}

// Three outcomes: the party starts at once, the terms come first, or an error screen opens when
// online play is not possible. The background and the player mode are set in all three cases.
void MetaStateMgr::chooseOnlineParty() {
    setMenuBackgroundState(4);
    UserData::get().playerIndexPool.mode = PlayerIndexPool::kModeBattle;
    if (canPlayOnline()) {
        playMenuLoop();
        if (SaveGame::get().getProgression().m_hasAcceptedTerms) {
            startOnlineParty();
        } else {
            // Tells updateTerms to start the party once the terms are accepted.
            if (MetaMenu* privacy = m_menus[kPrivacyMenu]) privacy->m_nextOnlineMode = 0;
            goTo(TERMS, MenuTransition::kSlideUp);
        }
    } else {
        showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
        goTo(GENERIC_ERROR, MenuTransition::kSlideLeft);
    }
}

// Puts the shared user data, the local index and the first player slot into a local game's state
// before the setup screen opens. Values left by an earlier online game would otherwise remain,
// such as the online flag or the game kind that updateInGameSettings uses to find its way back.
void MetaStateMgr::chooseCouchGame() {
    setMenuBackgroundState(2);
    UserData& user = UserData::get();
    user.playerIndexPool.mode = PlayerIndexPool::kModeBattle;
    user.m_online.online = 0;
    user.gameKind = UserData::kKindCouch;
    m_gameViewMgr->getEngine().getOnlineMgr().setLocalIndex(0);
    PlayerSlots::get()[0].connectionState = PlayerSlot::kConnected;
    // The setup starts with one player, matching the single slot marked as connected above, and
    // lets bots complete the game.
    user.playerIndexPool.setCount(1);
    user.currentSetup.rules.completeWithBots = true;
    // Seeds the C library generator from the clock, so its numbers differ from one couch game to
    // the next. Without a time manager the previous sequence simply continues.
    if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton()) std::srand(static_cast<unsigned>(time->getSystemTimeUs()));
    m_gameViewMgr->getEngine().initPlayersNames();
    playMenuLoop();
    goTo(GAME_SETUP_COUCH, MenuTransition::kSlideLeft);
    if (BrovaInputMapper* mapper = BrovaInputMapper::getInstance()) mapper->resetPlayerDevices(2);
}

// The tests are ordered: a player who has never tried the league sees its help first, even
// offline. Only then do the connection and the terms count. On the help path the mode is not set
// here; updateLeagueHelp does that when the player chooses to play.
void MetaStateMgr::chooseBattleArena() {
    setMenuBackgroundState(3);
    const SaveProgressionData& progression = SaveGame::get().getProgression();
    if (!progression.m_hasTriedLeague) {
        // False marks the help as opened from the main menu; updateLeague sets it to true when the
        // league screen opens the same help.
        if (MetaMenu* help = m_menus[kLeagueHelpMenu]) help->m_openedFrom = false;
        goTo(LEAGUE_HELP_MENU, MenuTransition::kSlideLeft);
    } else if (canPlayOnline()) {
        UserData::get().playerIndexPool.mode = PlayerIndexPool::kModeBattle;
        playMenuLoop();
        if (progression.m_hasAcceptedTerms) {
            startBattleArena();
        } else {
            if (MetaMenu* privacy = m_menus[kPrivacyMenu]) privacy->m_nextOnlineMode = 1;
            goTo(TERMS, MenuTransition::kSlideUp);
        }
    } else {
        showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
        goTo(GENERIC_ERROR, MenuTransition::kSlideLeft);
    }
}

// The first visit goes through the help page, and later visits go straight to the gift. The switch
// is m_hasSeenWeeklyGiftMenuOnce, which updateWeeklyGiftHelp sets and saves when the help is
// finished.
void MetaStateMgr::chooseWeeklyGift() {
    setMenuBackgroundState(3);
    if (SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce) {
        goTo(SKIN_PLAYER_WEEKLY_GIFT, MenuTransition::kSlideLeft);
    } else {
        // Go by the value and not the name: m_firstTime carries whether the gift was seen before,
        // so it is false on this first visit. updateWeeklyGift fills it from the saved flag in the
        // same sense.
        if (MetaMenu* help = m_menus[kSkinPlayerWeeklyGiftHelpMenu]) help->m_firstTime = false;
        goTo(SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, MenuTransition::kSlideLeft);
    }
}

// The reduced main menu for a player who has not tried the tutorial. Its action numbers are its
// own: 1 is the options here, while 1 in updateMainMenu is the online party.
void MetaStateMgr::updateFirstRunMainMenu() {
    MetaMenu* menu = m_menus[kMainMenuTutorial];
    if (!menu) return;
    switch (menu->m_action) {
    case 1:
        if (MetaMenu* options = m_menus[kOptionsMenu]) options->m_returnState = MAIN_MENU_TUTORIAL_SCREEN;
        goTo(OPTIONS, MenuTransition::kSlideUp);
        break;
    case 2:
        SaveGame::get().saveAll(false);
        goTo(TITLE_SCREEN, MenuTransition::kSlideRight);
        break;
    case 3:
        startTutorial();
        break;
    default:
        break;
    }
}

// Each request is tested on its own instead of in an else chain, so two set in the same update
// would both be handled, in this order. Sub-screens get OPTIONS as their way back while the
// options' own m_returnState stays untouched: main menu, options, credits, options and back still
// ends at the main menu.
void MetaStateMgr::updateOptions() {
    MetaMenu* options = m_menus[kOptionsMenu];
    if (!options) return;
    if (options->m_backRequested) goTo(static_cast<uint32_t>(options->m_returnState), MenuTransition::kSlideDown);
    if (options->hasFlag(MetaMenu::kCreditsFlag)) {
        if (MetaMenu* credits = m_menus[kCreditsMenu]) credits->m_returnState = OPTIONS;
        goTo(CREDITS, MenuTransition::kSlideUp);
    }
    if (options->hasFlag(MetaMenu::kLanguageFlag)) {
        if (MetaMenu* language = m_menus[kLanguageMenu]) language->m_returnState = OPTIONS;
        goTo(LANGUAGE_SCREEN, MenuTransition::kSlideLeft);
    }
    if (options->hasFlag(MetaMenu::kTutorialFlag)) startTutorial();
    if (options->hasFlag(MetaMenu::kWhatsNewFlag)) {
        // Overrides any destination left by updateSaveSlots, so that closing the news returns to
        // the options.
        if (MetaMenu* whatsNew = m_menus[kWhatsNewMenu]) whatsNew->m_nextState = OPTIONS;
        setMenuBackgroundState(0);
        goTo(WHATS_NEW, MenuTransition::kSlideLeft);
    }
    if (options->hasFlag(MetaMenu::kTitleFlag)) goTo(TITLE_SCREEN, MenuTransition::kCut);
}

// Back comes before ready, and ready before the controls page, so at most one of them is handled
// in an update. Ready reports the rules as read and moves on through AFTER_READING_RULES instead
// of m_returnState.
void MetaStateMgr::updateTutorial() {
    if (guardConnection()) return;
    followSetupSession();
    MetaMenu* tutorial = m_menus[kTutorialMenu];
    if (!tutorial) return;
    if (tutorial->m_backRequested) {
        goTo(static_cast<uint32_t>(tutorial->m_returnState), MenuTransition::kSlideRight);
    } else if (tutorial->m_readyRequested) {
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onRulesRead();
        setNextState(AFTER_READING_RULES);
    } else if (tutorial->m_controlsRequested) {
        if (MetaMenu* controls = m_menus[kControlsMenu]) {
            // The way back and the first-time mark travel with the player between the rules and
            // the controls. updateControls copies them the other way, so after any number of
            // switches, back still leads to the screen that opened the first page.
            controls->m_returnState = tutorial->m_returnState;
            controls->m_firstTime = tutorial->m_firstTime;
        }
        goTo(CONTROLS, MenuTransition::kSlideDown);
    }
}

// The mirror image of updateTutorial: same order of tests and same ready path, with the tutorial
// flag leading to the rules page. A change to one of the two usually has to be made in the other.
void MetaStateMgr::updateControls() {
    if (guardConnection()) return;
    followSetupSession();
    MetaMenu* controls = m_menus[kControlsMenu];
    if (!controls) return;
    if (controls->m_backRequested) {
        goTo(static_cast<uint32_t>(controls->m_returnState), MenuTransition::kSlideRight);
    } else if (controls->m_readyRequested) {
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onRulesRead();
        setNextState(AFTER_READING_RULES);
    } else if (controls->hasFlag(MetaMenu::kTutorialFlag)) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) {
            tutorial->m_returnState = controls->m_returnState;
            tutorial->m_firstTime = controls->m_firstTime;
        }
        goTo(TUTORIAL, MenuTransition::kSlideUp);
    }
}

// Continue has two meanings. Opened from the main menu, or with the current league over, it goes
// to the main menu. Otherwise the screen follows a match, and the game is left through
// LEAVING_GAME.
void MetaStateMgr::updateLeague() {
    MetaMenu* league = m_menus[kMedalsLeagueMenu];
    if (!league) return;
    if (league->hasFlag(MetaMenu::kContinueFlag)) {
        const Kesto::Date date = getNetworkDate();
        // The network date is passed only when it is valid; otherwise null tells the records that
        // no date is known. The local date outlives the call, so the pointer stays good for its
        // duration.
        const bool ended = m_playerRecords->hasCurrentLeagueEnded(isNetworkDateValid() ? &date : nullptr);
        if (league->m_returnState == MAIN_MENU_SCREEN || ended) {
            goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
        } else {
            // Forgets the old way back, so that a value from this visit can't be taken for a main
            // menu visit the next time. The sounds and music are stopped before the state changes.
            league->m_returnState = 0;
            m_levelSfx.stopAll();
            m_music.stopMusic();
            setMenuBackgroundState(3);
            m_gameViewMgr->getEngine().initPlayersNamesAndSkins();
            setNextState(LEAVING_GAME);
        }
    }
    if (league->m_helpRequested) {
        if (MetaMenu* help = m_menus[kLeagueHelpMenu]) help->m_openedFrom = true;
        goTo(LEAGUE_HELP_MENU, MenuTransition::kSlideLeft);
    }
}

// Leaves to the main menu, to the league or into play, tested in that order. Play repeats the
// connection and terms checks of chooseBattleArena, because the help path there skipped them.
void MetaStateMgr::updateLeagueHelp() {
    MetaMenu* help = m_menus[kLeagueHelpMenu];
    if (!help) return;
    if (help->hasFlag(MetaMenu::kBackToMenuFlag)) {
        goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
    } else if (help->hasFlag(MetaMenu::kBackToLeagueFlag)) {
        goTo(MEDALS_LEAGUE_MENU, MenuTransition::kSlideRight);
    } else if (help->hasFlag(MetaMenu::kPlayFlag)) {
        if (canPlayOnline()) {
            SaveGame& save = SaveGame::get();
            // Set and saved only once online play is possible, and before the terms. An offline
            // attempt therefore shows the help again next time, while a player who stops at the
            // terms will not see it again.
            save.getProgression().m_hasTriedLeague = true;
            save.saveProgressionData(true);
            UserData::get().playerIndexPool.mode = PlayerIndexPool::kModeBattle;
            playMenuLoop();
            if (!save.getProgression().m_hasAcceptedTerms) {
                if (MetaMenu* privacy = m_menus[kPrivacyMenu]) privacy->m_nextOnlineMode = 1;
                goTo(TERMS, MenuTransition::kSlideUp);
            } else {
                startBattleArena();
            }
        } else {
            showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
            goTo(GENERIC_ERROR, MenuTransition::kSlideLeft);
        }
    }
}

// Events are dispatched first, even when the menu does not exist, so they are handled before the
// menu's requests are read. Unlike the settings screens, this one calls neither guardConnection
// nor followSetupSession.
void MetaStateMgr::updateSetupCouch() {
    dispatchEvents();
    MetaMenu* setup = m_menus[kCouchGameSetupMenu];
    if (!setup) return;
    if (setup->hasFlag(MetaMenu::kLaunchFlag)) goTo(LEVEL_LOADING, MenuTransition::kSlideLeft);
    if (setup->m_quitRequested) quitSetup(GAME_SETUP_COUCH);
    if (setup->hasFlag(MetaMenu::kRulesFlag)) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) {
            // The rules page is also used by startTutorial, which stores another way back, so both
            // values are set again on each opening.
            tutorial->m_returnState = GAME_SETUP_COUCH;
            tutorial->m_firstTime = false;
        }
        goTo(TUTORIAL, MenuTransition::kSlideLeft);
    }
    if (setup->hasFlag(MetaMenu::kSettingsFlag)) goTo(INGAME_SETTINGS, MenuTransition::kSlideUp);
}

// One settings screen serves the three kinds of setup.
void MetaStateMgr::updateInGameSettings() {
    if (guardConnection()) return;
    followSetupSession();
    MetaMenu* settings = m_menus[kInGameSettingsMenu];
    if (!settings) return;
    if (settings->m_backRequested) {
        // The way back comes from the game kind and not from a stored state, so the kind must be
        // right before the settings open. Anything but the battle arena and the online party
        // returns to the couch setup.
        const int32_t kind = UserData::get().gameKind;
        goTo(kind == UserData::kKindBattleArena   ? GAME_SETUP_BATTLE_ARENA
             : kind == UserData::kKindOnlineParty ? GAME_SETUP_ONLINE
                                                  : GAME_SETUP_COUCH,
             MenuTransition::kSlideDown);
    }
    if (settings->hasFlag(MetaMenu::kPowerDownFlag)) goTo(POWERDOWN_CHOICE, MenuTransition::kSlideLeft);
    else if (settings->hasFlag(MetaMenu::kPowerUpFlag)) goTo(POWERUP_CHOICE, MenuTransition::kSlideLeft);
    else if (settings->hasFlag(MetaMenu::kSkinFlag)) goTo(SKIN_CHOICE, MenuTransition::kSlideLeft);
}

// Handles back, help and customize as separate requests. The help page is told whether the gift
// was seen before and where it was opened from.
void MetaStateMgr::updateWeeklyGift() {
    MetaMenu* gift = m_menus[kSkinPlayerWeeklyGiftMenu];
    if (!gift) return;
    if (gift->m_backRequested) goTo(MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
    if (gift->m_helpRequested) {
        if (MetaMenu* help = m_menus[kSkinPlayerWeeklyGiftHelpMenu]) {
            help->m_firstTime = SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce;
            help->m_returnState = SKIN_PLAYER_WEEKLY_GIFT;
        }
        goTo(SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, MenuTransition::kSlideLeft);
    }
    // The customization opens on the category of the gift's part.
    if (gift->m_customizeRequested) {
        goTo(CUSTOMIZATION_MENU_LOADING, MenuTransition::kSlideUp);
        const int32_t part = m_playerRecords->getWeeklyGiftPartType();
        // A negative part type means there is no category to open, and the customization keeps the
        // one it has.
        if (MetaMenu* customization = m_menus[kCustomizationMenu]; customization && part >= 0) customization->selectCategory(part);
    }
}

// Both exits lead to the gift screen, but only finishing marks the page as seen and saves it. A
// player who just goes back without the mark set is shown the help again at the next visit from
// the main menu.
void MetaStateMgr::updateWeeklyGiftHelp() {
    MetaMenu* help = m_menus[kSkinPlayerWeeklyGiftHelpMenu];
    if (!help) return;
    if (help->m_backRequested) {
        help->m_returnState = SKIN_PLAYER_WEEKLY_GIFT;
        goTo(SKIN_PLAYER_WEEKLY_GIFT, MenuTransition::kSlideRight);
    } else if (help->m_finished) {
        help->m_returnState = MAIN_MENU_SCREEN;
        SaveGame& save = SaveGame::get();
        save.getProgression().m_hasSeenWeeklyGiftMenuOnce = true;
        save.saveProgressionData(true);
        goTo(SKIN_PLAYER_WEEKLY_GIFT, MenuTransition::kSlideLeft);
    }
}

// Sets up a local one-player learning game and goes straight to the level loading, without a setup
// screen. Called from the options and from the first-run main menu.
void MetaStateMgr::startTutorial() {
    // Taken before goTo, while m_currentState is still the calling screen, so that the rules page
    // can lead back to it.
    if (MetaMenu* tutorial = m_menus[kTutorialMenu]) tutorial->m_returnState = static_cast<int32_t>(m_currentState);
    setMenuBackgroundState(0);
    UserData& user = UserData::get();
    user.playerIndexPool.mode = PlayerIndexPool::kModeLearn;
    user.m_online.online = 0;
    user.gameKind = UserData::kKindTutorial;
    m_gameViewMgr->getEngine().getOnlineMgr().setLocalIndex(0);
    PlayerSlots& slots = PlayerSlots::get();
    // All slots are written, not just the first, so players left over from an earlier game are
    // marked absent. Only slot 0, the local player, is connected, which agrees with the count of 1
    // set below.
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot)
        slots[slot].connectionState = slot == 0 ? PlayerSlot::kConnected : PlayerSlot::kAbsent;
    slots.nextGame = true;
    slots.levelIndex = 0;
    sendGameStart(true);
    // The cast keeps only what fits in 32 bits, which is enough for a seed that just has to vary
    // with the moment the tutorial starts.
    m_matchSeed = static_cast<uint32_t>(m_gameClock);
    user.playerIndexPool.setCount(1);
    chooseModeLevel();
    restartLoadingTail();
    goTo(LEVEL_LOADING, MenuTransition::kSlideLeft);
}
