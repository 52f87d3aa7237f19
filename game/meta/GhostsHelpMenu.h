#pragma once
// The help slideshows: a horizontal list of help cards, one per page, a row of page dots below it,
// a page title and a back button. The ghosts help is the design; the power-ups, league and
// weekly-gift helps (PowersUpHelpMenu.h, LeagueHelpMenu.h, SkinPlayerWeeklyGiftHelpMenu.h) are the
// same classes over their own row of the member table (HelpSlideshowMember): layouts, texts, sizes
// and margins. The league and weekly-gift helps also serve as introductions and then show a continue
// button ("BT_Next") instead of "BT Back".
//
// Pages. The first card (element "helpcard" of the layout, inside the element "slideshow") shows
// element 0 of its picture bundle (sub-element 1 of its view); every further bundle element whose
// name is one of the member's card names makes a card of its own on the member's card layout,
// showing that element, and a dot on "Slideshow_dots". An element with an unknown name makes no
// page at all (logged), so cards and dots stay paired. A layout without a bundle has no pages to
// turn; its back button still works.
//
// Paging. The current page's card shows state 0 and its dot state 1; a card that was current before
// shows 2 and its dot 0. A tap on another page's dot makes that page current at once and ramps the
// list there in 150 ms; a moving list makes the card under the middle of the view current; with a
// controller the focus moves from card to card and the list follows it. Each frame the cards are
// laid out side by side from the left end of the content, and the dots in a row centred under the
// first dot's place.
//
// Exits. Back (the button, or the back input while "BT Back" is enabled) sets m_backRequested; the
// league help's continue sets kPlayFlag when online play is possible, otherwise it hands the main
// menu its network error and sets kBackToMenuFlag; the weekly-gift help's continue sets
// m_finished. The league help's back sets kBackToLeagueFlag as well. The requests stay until the
// next start. m_firstTime is the weekly-gift help's back-button flag, m_openedFrom the league
// help's (both written by the meta state before it shows the screen).

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/meta/GhostsHelpMenuDrawable.h"
#include "game/meta/HelpSlideshowMember.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <memory>
#include <vector>

class ComMgr;
class MainMenu;

namespace MenuUtils {
class MyButton;
} // namespace MenuUtils

class GhostsHelpMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    static constexpr float kDotSpacing = 80.0f;
    static constexpr float kStartedMaximumSpeed = 2.3f;
    static constexpr float kStoppedMaximumSpeed = 5.0f;

    GhostsHelpMenu();
    ~GhostsHelpMenu() override;

    // Done on the main thread; elsewhere noted for the next start.
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void buttonClickFinished(Kesto::Button* button) override;
    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

    // The league help: opened from the league screen (true) shows "BT Back", from the main menu
    // (false) "BT_Next".
    void setOpenedFromLeague(bool fromLeague);
    // The transport that decides the league help's continue (none: the meta state's).
    void setComMgr(ComMgr* transport) { m_transport = transport; }
    // The main menu that takes the league help's network error (none: the meta state's).
    void setMainMenu(MainMenu* menu) { m_mainMenu = menu; }

    // Paging.
    void selectPage(GhostsHelpMenuButtonCardDrawable* card, GhostsHelpMenuDotDrawable* dot, bool force);
    void layoutPages();
    void followScroll();
    void goToPage(GhostsHelpMenuButtonCardDrawable* card, GhostsHelpMenuDotDrawable* dot);
    void linkNavigation();

    const HelpSlideshowMember& getMember() const { return m_member; }
    GhostsHelpMenuDrawable* getDrawable() const { return m_drawable.get(); }
    int32_t getPageCount() const { return m_pageCount; }
    // Page 0 is the first card; page i + 1 is card i.
    GhostsHelpMenuButtonCardDrawable* getCardOfPage(int32_t page) const;
    GhostsHelpMenuDotDrawable* getDotOfPage(int32_t page) const;
    const std::vector<std::unique_ptr<GhostsHelpMenuButtonCardDrawable>>& getCards() const { return m_cards; }
    const std::vector<std::unique_ptr<GhostsHelpMenuDotDrawable>>& getDots() const { return m_dots; }
    GhostsHelpMenuButtonCardDrawable* getCurrentCard() const { return m_currentCard; }
    MenuUtils::MyButton* getCurrentDot() const { return m_currentDot; }
    // The current page (0 for the first card), -1 with none.
    int32_t getCurrentPage() const;
    Kesto::ButtonsNavigator* getNavigator() const;
    bool hasTakenScale() const { return m_scaleTaken; }
    bool isContinueRequested() const;
    bool isMainMenuRequested() const { return hasFlag(kBackToMenuFlag); }

protected:
    explicit GhostsHelpMenu(HelpSlideshowMember::Kind kind);

private:
    void build();
    void requestBack();
    void continueLeague();
    // The card and dot of a dot button; false for another button.
    bool findDot(Kesto::Button* button, GhostsHelpMenuButtonCardDrawable*& card, GhostsHelpMenuDotDrawable*& dot) const;
    // The screen position of the controller's origin at its last paint.
    Kesto::Vector2 m_paintOrigin;

    const HelpSlideshowMember& m_member;
    std::unique_ptr<GhostsHelpMenuDrawable> m_drawable;
    std::vector<std::unique_ptr<GhostsHelpMenuDotDrawable>> m_dots;
    std::vector<std::unique_ptr<GhostsHelpMenuButtonCardDrawable>> m_cards;
    MenuUtils::MyButton* m_currentDot = nullptr;
    GhostsHelpMenuButtonCardDrawable* m_currentCard = nullptr;
    ComMgr* m_transport = nullptr;
    MainMenu* m_mainMenu = nullptr;
    MainThreadLoad m_loadState;
    int64_t m_frameDt = 0;
    uint16_t m_pageCount = 0;
    bool m_scaleTaken = false;
    bool m_listening = false;
};
