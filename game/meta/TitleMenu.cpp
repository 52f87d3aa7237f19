/*
 * Runs a title screen whose single button asks the game to move on. TitleMenu owns the drawable,
 * forwards loading, running and painting to it, and listens both to its button and to controller
 * changes. The drawable makes its elements in createElement while the layout is built and renews
 * their texts in start. A click raises m_startRequested, which start and stop clear, and the next
 * start enables the button again.
 */
#include "game/meta/TitleMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/GameUITextFX.h"
#include "game/menus/MenuElementFactories.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <string>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("MainTitleMenu");
constexpr uint32_t kPlayLabelHash = djb2Hash("Play_label");
constexpr uint32_t kArialFont = djb2Hash("ARIAL_FONT");
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;

// The copyright line, held as wide text and shown as UTF-8.
constexpr const wchar_t* kCopyright = L"\u00A9 2026 The Gulper makers. Made with care, played with friends.";

// The caption's text fills the text slot of the caption frame (300 x 100 units).
constexpr float kCaptionWidth = 300.0f, kCaptionHeight = 100.0f;

} // namespace

// --- The drawable ---

TitleMenuDrawable::TitleMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    registerHashedName(kLayoutHash, "MainTitleMenu");
    registerHashedName(kArialFont, "ARIAL_FONT");
    MenuUtils::registerFontNames();
    // Building the layout fills the element pointers through createElement, so the text settings
    // must follow it; an element the layout lacks stays null and is skipped.
    buildLayout(kLayoutHash);
    if (m_copyright) {
        m_copyright->setTextLayout(Block, 32, 1800.0f, 300.0f, 0.0f, 0.0f);
        m_copyright->setTextFlags(kCentred);
    }
    if (m_playLabel) {
        m_playLabel->setTextLayout(FitBox, 100, kCaptionWidth, kCaptionHeight, 0.0f, 0.0f);
        m_playLabel->setTextFlags(kCentred);
    }
    if (m_playButton) m_playButton->setEffects(kAllEffects);
}

void TitleMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "pressToPlayButton", m_playButton,
                                   MenuUtils::kLightFont, nullptr, getOwner(), out, true);
    // The copyright line is text alone, without the element's picture.
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "Copyright_label", m_copyright, kArialFont,
                                      nullptr, out);
    registerHashedName(kPlayLabelHash, "Play_label");
    if (elementNameHash != kPlayLabelHash) return;
    // The caption: the label inside the animated text frame, which owns it.
    if (m_playCaption) {
        // A later request for the same element gets a wrapper around the existing caption, so
        // label and caption are made once.
        out = new DrawableMultiComponent(m_playCaption);
        return;
    }
    m_playLabel = MenuUtils::createTextLabel(nullptr, MenuUtils::kLargeFont, "STR_PRESS_TO_PLAY");
    m_playCaption = new GameUITextFX(m_playLabel);
    out = m_playCaption;
}

Button* TitleMenuDrawable::getDefaultButton() { return m_playButton; }

const char* TitleMenuDrawable::getCopyrightText() {
    // Built at the first call and kept for the whole run, so the returned pointer stays valid.
    static const std::string text = [] {
        std::u32string wide;
        for (const wchar_t* c = kCopyright; *c; ++c) wide.push_back(static_cast<char32_t>(*c));
        // A code point takes at most four bytes in UTF-8, and one more is kept for the terminator.
        // The sign U+00A9, for example, takes two.
        std::string utf8(wide.size() * 4 + 1, '\0');
        const uint32_t written = utf8Encode(reinterpret_cast<const uint32_t*>(wide.c_str()), utf8.data());
        // The count returned includes the terminator, which is cut off here; a count of 0 gives an
        // empty string instead of wrapping below zero.
        utf8.resize(written > 0 ? written - 1 : 0);
        return utf8;
    }();
    return text.c_str();
}

void TitleMenuDrawable::start() {
    // The caption is rebuilt in the current language: its text views never follow a reload.
    if (m_playLabel) {
        m_playLabel->setTextKey("STR_PRESS_TO_PLAY");
        m_playLabel->stopNow();
        m_playLabel->unload();
        m_playLabel->load();
    }
    MenuScreenDrawable::start();
    if (m_copyright)
        if (TextView* text = m_copyright->getTextView()) text->setTextWithDirection(getCopyrightText(), 0);
    if (m_playButton) m_playButton->setEnabled(true);
}

// --- The menu ---

TitleMenu::TitleMenu() : MetaMenu("TitleMenu") {
    ScopedTextViewSuspension suspended;
    m_drawable = std::make_unique<TitleMenuDrawable>(this);
}

TitleMenu::~TitleMenu() {
    // onControllerConnection uses m_drawable, so listening ends before the drawable goes.
    removeControllerListener();
    // The drawable is reset by hand while the suspension is alive: left to the member's own
    // destruction, it would go after this body, when the suspension has already ended.
    ScopedTextViewSuspension suspended;
    m_drawable.reset();
}

void TitleMenu::removeControllerListener() {
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void TitleMenu::load() {
    if (m_loadState.beginLoad()) m_drawable->load();
}

void TitleMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
}

void TitleMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_startRequested = false;
    m_drawable->start();
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removed first, so a start without a stop in between does not register the menu twice.
        input->removeListener(this);
        input->addListener(this);
    }
    if (isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getPlayButton());
    else m_drawable->clearFocus();
}

void TitleMenu::stop() {
    removeControllerListener();
    MetaMenu::stop();
    m_drawable->stop();
    m_startRequested = false;
}

bool TitleMenu::isStopped() { return m_drawable->isStopped(); }

int32_t TitleMenu::execute(int64_t dt) {
    m_drawable->execute(dt);
    if (GameUITextFX* caption = m_drawable->getPlayCaption())
        caption->playState(TitleMenuDrawable::kCaptionState, -1);
    return -1;
}

void TitleMenu::paint(Graphic* graphic) {
    // The redirect takes the address of graphic and may change it, so the drawable must paint
    // after this line and while the redirect lives.
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
}

void TitleMenu::buttonClickFinished(Button* button) {
    if (!button || button != m_drawable->getPlayButton()) return;
    m_startRequested = true;
    button->setEnabled(false);
}

void TitleMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        if (!m_drawable->getNavigator()->getFocus()) m_drawable->setFocus(m_drawable->getPlayButton());
    } else if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
    }
}
