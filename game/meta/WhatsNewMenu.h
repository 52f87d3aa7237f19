#pragma once
// What is new in this version: three pages, each with a title, a picture and a description, a page
// counter ("1/3") and next and previous buttons. The meta state shows it once per save slot whose
// progression comes from an older version (and from the options); next on the last page marks the
// progression current, saves it without a new stamp and finishes (m_finished). m_nextState, written
// by the meta state, is where it goes afterwards (-1: the title). The back input does nothing here.

#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <memory>

// The pictures of the pages ("MENU_WHATSNEW_image_bun", one state per page) with their
// descriptions.
class WhatsNewImageBundle : public Kesto::DynamicDrawableMenu {
public:
    static constexpr int32_t kPageCount = 3;

    WhatsNewImageBundle();
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Shown in state 0 with the first page's description.
    void start() override;
    // State p and the description of page p.
    void setPage(int32_t page);
    MenuUtils::MyTextLabel* getDescription(int32_t page) const;

private:
    MenuUtils::MyTextLabel* m_descriptions[kPageCount] = {}; // owned by the layout's view
};

class WhatsNewMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr int32_t kPageCount = WhatsNewImageBundle::kPageCount;

    // Shows "MENU_WhatsNew" for page; the buttons report to owner.
    WhatsNewMenuDrawable(Kesto::ButtonListener* owner, int32_t page);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The page shown again from its start; "BT_Previous" hidden until the page moves on.
    void start() override;
    Kesto::Button* getDefaultButton() override;
    // Nothing for the page shown; else its title, picture, counter and the previous button.
    void setPage(int32_t page);
    int32_t getPage() const { return m_page; }

    MenuUtils::MyButton* getNext() const { return m_next; }
    MenuUtils::MyButton* getPrevious() const { return m_previous; }
    MenuUtils::MyTextLabel* getStep() const { return m_step; }
    MenuUtils::MyTextLabel* getPageTitle() const { return m_pageTitle; }
    WhatsNewImageBundle* getImages() const { return m_images; }

private:
    void showCounter();

    int32_t m_page;
    MenuUtils::MyTextLabel* m_title = nullptr; // these are owned by the layout's view
    MenuUtils::MyTextLabel* m_pageTitle = nullptr;
    MenuUtils::MyTextLabel* m_step = nullptr;
    MenuUtils::MyButton* m_next = nullptr;
    MenuUtils::MyButton* m_previous = nullptr;
    WhatsNewImageBundle* m_images = nullptr;
};

class WhatsNewMenu : public MetaMenu, public Kesto::ButtonListener {
public:
    WhatsNewMenu();
    ~WhatsNewMenu() override;

    // Done on the main thread; elsewhere noted for the next start.
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    // "BT_Next" and "BT_Previous" turn the pages.
    void buttonClickFinished(Kesto::Button* button) override;
    // The next page; on the last one the progression is marked current and saved (without a new
    // stamp), the screen finishes and its buttons are disabled until the next start. Nothing once
    // finished.
    void nextPage();
    // The page before (none before the first); back on the first, the focus goes to "BT_Next".
    void previousPage();

    int32_t getPage() const { return m_page; }
    WhatsNewMenuDrawable* getDrawable() const { return m_drawable.get(); }

private:
    std::unique_ptr<WhatsNewMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
    int32_t m_page = 0;
};
