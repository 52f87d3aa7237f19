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

#include "engine/app/GameElementAggregate.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"
#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>
#include <memory>
#include <vector>

class ComMgr;
class MainMenu;

namespace Kesto {
class BundleView;
class ButtonsScrollableMenu;
class GameElementWrapper;
class TextView;
} // namespace Kesto

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

// One help screen's row of the member table.
struct HelpSlideshowMember {
    enum Kind : int32_t { kGhosts,
                          kPowerUps,
                          kLeague,
                          kWeeklyGift };

    Kind kind;
    const char* menuName;
    const char* layout;
    const char* titleKey;
    bool hasNext;
    const char* cardLayout;
    int32_t firstPageIndex;
    // Bundle element names, page index = position.
    const char* const* cardNames;
    int32_t cardCount;
    // Card texts by page index; null: none (the league help's titles are empty).
    const char* const* titles;
    const char* const* descriptions;
    int32_t textCount;
    int32_t titleSize;
    int32_t descriptionSize;
    float marginLeft;
    float marginRight;
    float firstCardShift;

    // The title size of the card of that page (the power-ups' pages 1 and 3 are smaller).
    int32_t titleSizeOf(int32_t pageIndex) const;
    // The page index of a bundle element's name hash, -1 for none of the member's names.
    int32_t pageOfName(uint32_t nameHash) const;

    static const HelpSlideshowMember& get(Kind kind);
};

class GhostsHelpMenu;

// A help card: a whole-layout button with the page's title and description.
class GhostsHelpMenuButtonCardDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    GhostsHelpMenuButtonCardDrawable(const HelpSlideshowMember& member, Kesto::ButtonListener* owner,
                                     uint32_t layoutHash, int32_t pageIndex, float width, float height);
    ~GhostsHelpMenuButtonCardDrawable() override;

    // The weekly-gift card makes its two labels itself.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The card's view started, then the texts of its page.
    void start() override;
    void load() override;
    void unload() override;
    // Painted inside its own state; the scale it was painted at is kept.
    void paint(Kesto::Graphic* graphic) override;
    // The touch bounds follow the size and the applied scale.
    int32_t execute(int64_t dt) override;

    // The picture elements that show the card's state (0 current, 2 current before).
    void setPictureState(int32_t state);
    int32_t getPictureState();
    // The bundle views of the card's pictures (for a created card, those under its sub-element 0).
    std::vector<Kesto::BundleView*> getBundleViews();

    int32_t getPageIndex() const { return m_pageIndex; }
    void setSize(float width, float height) { m_width = width, m_height = height; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    Kesto::Vector2 getPaintedScale() const { return m_paintedScale; }
    Kesto::Vector2 getAppliedScale() const { return m_appliedScale; }
    void setAppliedScale(const Kesto::Vector2& scale) { m_appliedScale = scale; }
    void setFirst(bool first) { m_first = first; }
    Kesto::TextView* getTitleText() const;
    Kesto::TextView* getDescriptionText() const;
    MenuUtils::MyTextLabel* getTitleLabel() const { return m_titleLabel; }
    MenuUtils::MyTextLabel* getDescriptionLabel() const { return m_descriptionLabel; }

private:
    // The two picture elements of the card's view.
    Kesto::GameElement* picture(int32_t index);

    const HelpSlideshowMember& m_member;
    Kesto::TextView* m_title = nullptr;
    Kesto::TextView* m_description = nullptr;
    MenuUtils::MyTextLabel* m_titleLabel = nullptr;       // weekly gift; owned by the card's view
    MenuUtils::MyTextLabel* m_descriptionLabel = nullptr; // weekly gift; owned by the card's view
    float m_width;
    float m_height;
    Kesto::Vector2 m_paintedScale{0.0f, 0.0f};
    Kesto::Vector2 m_appliedScale{1.0f, 1.0f};
    int32_t m_pageIndex;
    bool m_first = false;
};

// The dot of one page: a small layout holding the element "dot", a button.
class GhostsHelpMenuDotDrawable : public MenuScreenDrawable {
public:
    GhostsHelpMenuDotDrawable(Kesto::ButtonListener* owner, uint32_t layoutHash);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The dots take no focus: their navigator stays off.
    void refreshNavigation() override;
    virtual void loadLayout() { load(); }
    virtual void unloadLayout() { unload(); }

    MenuUtils::MyButton* getDot() const { return m_dot; }

private:
    MenuUtils::MyButton* m_dot = nullptr; // owned by the layout's view
};

// The content of the slideshow list: the view of the element "slideshow" (holding the first card)
// followed by the created cards. Its range spans the pages side by side plus the member's margins.
class GhostsHelpMenuScrollContainer : public Kesto::GameElementAggregate {
public:
    GhostsHelpMenuScrollContainer(const HelpSlideshowMember& member, uint16_t gap);
    ~GhostsHelpMenuScrollContainer() override;

    // The first child, owned from then on.
    void setFirstChild(Kesto::GameElement* view);
    void addCard(GhostsHelpMenuButtonCardDrawable* card);
    Kesto::GameElement* getFirstChild() const;
    uint16_t getGap() const { return m_gap; }

    // Only the first child is loaded, started and run here: the cards are the controller's.
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    void restart() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    Kesto::AARectangle getBoundingBox() override;

private:
    const HelpSlideshowMember& m_member;
    std::unique_ptr<Kesto::GameElementWrapper> m_first;
    std::vector<GhostsHelpMenuButtonCardDrawable*> m_cards; // not owned
    uint16_t m_gap;
};

class GhostsHelpMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr float kViewHalfWidth = 400.0f;
    static constexpr float kViewHalfHeight = 200.0f;

    GhostsHelpMenuDrawable(const HelpSlideshowMember& member, Kesto::ButtonListener* owner);
    ~GhostsHelpMenuDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Every button enabled, the page title, the list's bar off, then the one shown of "BT Back" and
    // "BT_Next".
    void start() override;
    // "BT Back" and "BT_Next" only.
    void setButtonsEnabled(bool enabled) override;
    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;

    const HelpSlideshowMember& getMember() const { return m_member; }
    GhostsHelpMenuScrollContainer* getContainer() const { return m_container.get(); }
    Kesto::ButtonsScrollableMenu* getList() const { return m_list; }
    GhostsHelpMenuDotDrawable* getFirstDot() const { return m_firstDot; }
    MenuUtils::MyButton* getBackButtonOf() const { return m_back; }
    MenuUtils::MyButton* getNextButton() const { return m_next; }
    GhostsHelpMenuButtonCardDrawable* getFirstCard() const { return m_firstCard; }
    MenuUtils::MyTextLabel* getPageTitle() const { return m_pageTitle; }
    void setShowsBackButton(bool shows) { m_showsBack = shows; }
    bool showsBackButton() const { return m_showsBack; }

private:
    const HelpSlideshowMember& m_member;
    std::unique_ptr<GhostsHelpMenuScrollContainer> m_container;
    Kesto::ButtonsScrollableMenu* m_list = nullptr;          // owned by the layout's view
    GhostsHelpMenuDotDrawable* m_firstDot = nullptr;         // owned by the layout's view
    MenuUtils::MyButton* m_back = nullptr;                   // owned by the layout's view
    MenuUtils::MyButton* m_next = nullptr;                   // owned by the layout's view
    GhostsHelpMenuButtonCardDrawable* m_firstCard = nullptr; // owned by the slideshow's view
    MenuUtils::MyTextLabel* m_pageTitle = nullptr;           // owned by the layout's view
    bool m_showsBack = true;
};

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
