/*
 * Pages through a short series of pictures and texts and records the version in the save game when
 * the reader passes the last page. WhatsNewMenu holds the current page and the finished flag;
 * nextPage and previousPage change the page and hand it to WhatsNewMenuDrawable::setPage, which
 * updates the Previous button, the title and the counter and passes the page on to
 * WhatsNewImageBundle. The drawable keeps a page number of its own, so a page change has to go
 * through the menu to keep the two in step.
 */
#include "game/meta/WhatsNewMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/InputMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <cstdio>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayout = djb2Hash("MENU_WhatsNew");
constexpr uint32_t kImagesLayout = djb2Hash("MENU_WHATSNEW_image_bun");
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;
// The three tables are indexed by the page number from 0: page 1 uses "STR_WHATSNEW_2_TITLE",
// "STR_WHATSNEW_2" and "Page_desc_label2".
constexpr const char* kPageTitles[WhatsNewImageBundle::kPageCount] = {"STR_WHATSNEW_1_TITLE", "STR_WHATSNEW_2_TITLE",
                                                                      "STR_WHATSNEW_3_TITLE"};
constexpr const char* kDescriptions[WhatsNewImageBundle::kPageCount] = {"STR_WHATSNEW_1", "STR_WHATSNEW_2",
                                                                        "STR_WHATSNEW_3"};
constexpr const char* kDescriptionLabels[WhatsNewImageBundle::kPageCount] = {"Page_desc_label1", "Page_desc_label2",
                                                                             "Page_desc_label3"};

uint32_t registered(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

bool validPage(int32_t page) { return page >= 0 && page < WhatsNewImageBundle::kPageCount; }

} // namespace

// --- The pictures ---

WhatsNewImageBundle::WhatsNewImageBundle() { setDrawable(kImagesLayout); }

void WhatsNewImageBundle::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    const AARectangle box = hasBounds() ? getBounds() : AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const bool boxed = hasBounds();
    for (int32_t page = 0; page < kPageCount; ++page) {
        MyTextLabel*& label = m_descriptions[page];
        // Noted before the call, which fills label through the reference. A label handed out again
        // keeps its text layout.
        const bool made = !label;
        if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, kDescriptionLabels[page], label,
                                               MenuUtils::kLargeFont, nullptr, out))
            continue;
        if (made && label) {
            // The bundle's own bounds serve as the text area when it has them, else the label's
            // box.
            label->setTextLayoutInRect(WrappedShrink, 55, boxed ? box : label->getBoundingBox(), 0.0f, 0.0f);
            label->setTextFlags(AlignKeepInside);
        }
        return;
    }
}

void WhatsNewImageBundle::start() {
    if (GameElement* shown = getShownElement()) {
        shown->start();
        shown->setState(0);
    }
    if (m_descriptions[0]) m_descriptions[0]->setTextKey(kDescriptions[0]);
}

void WhatsNewImageBundle::setPage(int32_t page) {
    // The picture's state number is the page number. Other descriptions keep their text; theirs is
    // set when their page comes.
    if (GameElement* shown = getShownElement()) shown->setState(page);
    if (validPage(page) && m_descriptions[page]) m_descriptions[page]->setTextKey(kDescriptions[page]);
}

MyTextLabel* WhatsNewImageBundle::getDescription(int32_t page) const {
    return validPage(page) ? m_descriptions[page] : nullptr;
}

// --- The drawable ---

WhatsNewMenuDrawable::WhatsNewMenuDrawable(ButtonListener* owner, int32_t page) : MenuScreenDrawable(owner), m_page(page) {
    buildLayout(kLayout);
    // Pressing left on Next leads to Previous; the link needs both buttons, so it is made after
    // the layout is built.
    if (m_next && m_previous) getNavigator()->addLinkPair(m_next, NavLeft, m_previous);
    if (m_previous) m_previous->setEnabled(m_page > 0);
}

void WhatsNewMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    const bool boxed = hasBounds();
    const AARectangle bounds = boxed ? getBounds() : AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    bool made = !m_title;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "Title_label", m_title,
                                          MenuUtils::kTitleFont, "STR_WHATSNEW_TITLE", out)) {
        if (made && m_title) {
            m_title->setTextLayoutInRect(Block, 70, boxed ? bounds : m_title->getBoundingBox(), 0.0f, 0.0f);
            m_title->setTextAnchor(45.0f, 0.0f);
            m_title->setTextFlags(AlignMiddleY);
        }
        return;
    }
    made = !m_pageTitle;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "Page_title_label", m_pageTitle,
                                          MenuUtils::kLightFont, validPage(m_page) ? kPageTitles[m_page] : nullptr,
                                          out)) {
        if (made && m_pageTitle) {
            // Without bounds the title gets a box of 700 by 100 units centred on the origin.
            m_pageTitle->setTextLayoutInRect(FitBox, 100, boxed ? bounds : AARectangle(-350.0f, -50.0f, 350.0f, 50.0f),
                                             0.0f, 0.0f);
            m_pageTitle->setTextFlags(kCentred);
        }
        return;
    }
    made = !m_step;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "step", m_step, MenuUtils::kLightFont,
                                          nullptr, out)) {
        if (made && m_step && boxed) {
            m_step->setTextLayoutInRect(FitBox, 60, bounds, 0.0f, 0.0f);
            m_step->setTextFlags(kCentred);
        }
        return;
    }
    // The loop holds the addresses of the two members, so the factory can fill the right one and
    // the comparison with &m_next picks the element name.
    for (MyButton** slot : {&m_next, &m_previous}) {
        made = !*slot;
        if (!MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, slot == &m_next ? "BT_Next" : "BT_Previous",
                                            *slot, MenuUtils::kLightFont, nullptr, getOwner(), out, true))
            continue;
        if (made && *slot) {
            (*slot)->setTextLayoutInRect(FitBox, 100, (*slot)->getBoundingBox(), 0.0f, 0.0f);
            (*slot)->setTextAnchor(45.0f, 0.0f);
            (*slot)->setEffects(kAllEffects);
        }
        return;
    }
    if (elementNameHash == registered("Whatsnew_images")) {
        if (m_images) {
            // The bundle is made once; a repeated request gets a wrapper around it, so setPage
            // keeps driving the same pictures.
            out = new DrawableMultiComponent(m_images);
        } else {
            m_images = new WhatsNewImageBundle();
            out = m_images;
        }
    }
}

void WhatsNewMenuDrawable::showCounter() {
    if (!m_step) return;
    char text[32];
    // Pages count from 0 here and from 1 for the reader: with three pages, page 0 shows "1/3". Two
    // 32-bit numbers, the slash and the terminator need at most 24 characters, so the buffer holds
    // them.
    std::snprintf(text, sizeof(text), "%d/%d", m_page + 1, kPageCount);
    m_step->setText(text);
}

void WhatsNewMenuDrawable::start() {
    MenuScreenDrawable::start();
    // The base start comes first and Previous is stopped after it, so the button stays off until
    // setPage starts it.
    if (m_previous) m_previous->stop();
    if (m_title) m_title->setTextKey("STR_WHATSNEW_TITLE");
    if (m_pageTitle && validPage(m_page)) m_pageTitle->setTextKey(kPageTitles[m_page]);
    showCounter();
    if (m_step) m_step->setScale(1.5f, 1.5f, 0.0f);
}

Button* WhatsNewMenuDrawable::getDefaultButton() { return m_next; }

void WhatsNewMenuDrawable::setPage(int32_t page) {
    // The page shown already, or one out of range, changes nothing, so the key table below is
    // indexed within bounds.
    if (page == m_page || !validPage(page)) return;
    m_page = page;
    if (m_previous) {
        if (page >= 1) {
            // Started again only if stopped, so going from page 1 to page 2 does not restart a
            // running button.
            if (m_previous->isStopped()) m_previous->start();
            m_previous->setEnabled(true);
        } else {
            m_previous->stop();
            m_previous->setEnabled(false);
        }
    }
    if (m_pageTitle) m_pageTitle->setTextKey(kPageTitles[page]);
    if (m_images) m_images->setPage(page);
    showCounter();
}

// --- The menu ---

WhatsNewMenu::WhatsNewMenu() : MetaMenu("WhatsNewMenu"), m_drawable(std::make_unique<WhatsNewMenuDrawable>(this, 0)) {}

WhatsNewMenu::~WhatsNewMenu() { m_drawable.reset(); }

void WhatsNewMenu::load() {
    MetaMenu::load();
    if (m_loadState.beginLoad()) m_drawable->load();
}

void WhatsNewMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
    MetaMenu::unload();
}

void WhatsNewMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    // The drawable keeps its own page: with three pages, it still has 2 after the last one while
    // the menu is back at 0, and this call brings it to the first page.
    m_drawable->setPage(m_page);
    if (isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getNext());
    else m_drawable->clearFocus();
}

void WhatsNewMenu::stop() {
    MetaMenu::stop();
    m_drawable->stop();
}

bool WhatsNewMenu::isStopped() { return m_drawable->isStopped(); }

int32_t WhatsNewMenu::execute(int64_t dt) {
    if (isActive()) m_drawable->execute(dt);
    return -1;
}

void WhatsNewMenu::paint(Graphic* graphic) {
    // The tests come before pushState, so each push is matched by the pop below.
    if (!graphic || !isActive() || !isVisible()) return;
    graphic->pushState();
    m_drawable->paint(graphic);
    graphic->popState();
}

void WhatsNewMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    if (button == m_drawable->getNext()) nextPage();
    else if (button == m_drawable->getPrevious()) previousPage();
}

void WhatsNewMenu::nextPage() {
    // Finished: the buttons wait for the next start.
    if (m_finished) return;
    // With three pages, Next goes from 0 to 1 and from 1 to 2; pressed on 2 it falls through to
    // the finish.
    if (m_page < WhatsNewMenuDrawable::kPageCount - 1) {
        ++m_page;
        m_drawable->setPage(m_page);
        return;
    }
    m_page = 0;
    m_finished = true;
    SaveGame& save = SaveGame::get();
    // The version is set before the save, so that the saved progression contains it.
    save.getProgression().setCurrentVersion();
    save.saveProgressionData(false);
    m_drawable->setButtonsEnabled(false);
}

void WhatsNewMenu::previousPage() {
    if (m_finished || m_page <= 0) return;
    --m_page;
    m_drawable->setPage(m_page);
    // setPage has just stopped and disabled Previous, which may hold the focus, so a controller
    // user is given Next.
    if (m_page == 0 && isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getNext());
}
