/*
 * Runs one place of the player setup screen. Building the layout passes element names to
 * createElement, which fills the member pointers; an element the layout lacks stays null and is
 * skipped by later code. showFigure, showJoinPrompt, showWaiting and reset switch the layout state
 * together with the figures, labels and overlay, while the prompt elements follow m_promptState on
 * their own. Every execute ends in animateFigures, where m_botShown, m_randomValue and m_endTimer
 * decide which figure gets which clip: idle clips after the come-in clip, then one end clip once
 * the end timer has been started.
 */
#include "game/meta/PlayerMenuSlot.h"

#include "engine/brim/AnimClipInstance.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/core/math/Random.h"
#include "game/characters/CharacterUtils.h"
#include "game/menus/GameUITextFX.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/GulperMenu.h"
#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyDrawableLabel.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyDrawableLabel;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kSmartLiteFont = djb2Hash("SMART_OS_FONT_LITE");
constexpr int32_t kFitBox = 2, kTruncateMiddle = 5;

struct ClipName {
    uint32_t hash;
    const char* name;
};
#define CLIP(text) \
    ClipName { djb2Hash(text), text }
// idleClip indexes this table modulo 6 and endClip indexes kGenericEnd modulo 3, so the lengths
// and those divisors have to change together. Entries 3 to 5 are the "bis" forms of entries 0 to
// 2, an order that endClip relies on.
constexpr ClipName kGenericIdle[6] = {CLIP("Menu idle generic"), CLIP("Menu idle generic 2"),
                                      CLIP("Menu idle generic 3"), CLIP("Menu idle generic bis"),
                                      CLIP("Menu idle generic 2 bis"), CLIP("Menu idle generic 3 bis")};
constexpr ClipName kPlayerIdle = CLIP("Menu idle player");
constexpr ClipName kPlayerIdleBis = CLIP("Menu idle player bis");
constexpr ClipName kGenericEnd[3] = {CLIP("Menu refold generic"), CLIP("Menu refold generic 2"),
                                     CLIP("Menu refold generic 3")};
constexpr ClipName kPlayerEnd = CLIP("Menu refold player");
#undef CLIP

constexpr uint32_t kOverlay = djb2Hash("overlay");
constexpr uint32_t kIcon = djb2Hash("icon");
constexpr uint32_t kIconBot = djb2Hash("icon_bot");
constexpr uint32_t kWaitingPlayer = djb2Hash("Waiting Player");
constexpr uint32_t kRainbowLabel = djb2Hash("rainbow_label");
constexpr uint32_t kBadge = djb2Hash("badge");

BrimCpu::Brim3DA* assemblyOf(GulperMenu* figure) { return figure ? figure->getAssembly() : nullptr; }

bool isRunning(GameElement* element) { return element && !element->isStopped(); }

} // namespace

void PlayerMenuSlot::registerClipNames() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const ClipName& clip : kGenericIdle) registerHashedName(clip.hash, clip.name);
    for (const ClipName& clip : kGenericEnd) registerHashedName(clip.hash, clip.name);
    for (const ClipName& clip : {kPlayerIdle, kPlayerIdleBis, kPlayerEnd}) registerHashedName(clip.hash, clip.name);
    registerHashedName(kComeIn, "Come in");
}

uint32_t PlayerMenuSlot::idleClip(uint32_t randomValue, bool localHuman) {
    if (localHuman) return (randomValue & 1u) ? kPlayerIdleBis.hash : kPlayerIdle.hash;
    // A random value of 10 gives 10 % 6 = 4, "Menu idle generic 2 bis".
    return kGenericIdle[randomValue % 6u].hash;
}

uint32_t PlayerMenuSlot::endClip(uint32_t randomValue, bool localHuman) {
    // Because 6 is a multiple of 3, the same random value picks matching clips: 10 % 3 = 1 gives
    // "Menu refold generic 2", the partner of idle entries 1 and 4.
    return localHuman ? kPlayerEnd.hash : kGenericEnd[randomValue % 3u].hash;
}

// The 0.05 keeps the time of place 0 above zero (0.05 x 150 = 7.5, cut to 7). With a threshold of
// 0 a timer started at 0 would never be below it, and animateFigures would miss the crossing that
// plays the end clip.
int64_t PlayerMenuSlot::endClipTimeMs(int32_t index) { return static_cast<int64_t>((index + 0.05) * 150.0); }

PlayerMenuSlot::PlayerMenuSlot(uint32_t layoutHash, int32_t index, ButtonListener* owner)
    : m_index(index), m_owner(owner) {
    registerClipNames();
    setDrawable(layoutHash);
    // The labels are null until createElement has filled them, so their text can only be laid out
    // after setDrawable.
    for (MyTextLabel* text : {m_textPress, m_textToJoin, m_textJoin})
        if (text) text->setTextLayout(kFitBox, 60, 300.0f, 60.0f, 0.0f, 0.0f);
    if (m_joinButton) m_joinButton->setSilent(true);
    if (m_rainbowLabel) m_rainbowLabel->setTextLayout(kTruncateMiddle, 60, 350.0f, 60.0f, 0.0f, 0.0f);
}

PlayerMenuSlot::~PlayerMenuSlot() = default;

void PlayerMenuSlot::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    if (bindNamedComponent(elementNameHash, drawable, "overlay", m_overlay, out)) return;
    if (createTextLabelIfNamed(this, elementNameHash, drawable, "name", m_nameLabel, kSmartLiteFont, nullptr, out)) {
        // Laid out once, in the element's own text rectangle when the layout gives one.
        if (m_nameLabel && out == m_nameLabel) {
            const AARectangle box = m_nameLabel->getBoundingBox();
            if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
                m_nameLabel->setTextLayoutInRect(kTruncateMiddle, 80, box, 0.0f, 0.0f);
            else
                m_nameLabel->setTextLayout(kTruncateMiddle, 80, 350.0f, 60.0f, 0.0f, 0.0f);
        }
        return;
    }
    if (createTextLabelIfNamed(this, elementNameHash, drawable, "text_press", m_textPress, kSmartLiteFont, nullptr, out) ||
        createTextLabelIfNamed(this, elementNameHash, drawable, "text_to_join", m_textToJoin, kSmartLiteFont, nullptr, out) ||
        createTextLabelIfNamed(this, elementNameHash, drawable, "text_join", m_textJoin, kSmartLiteFont, nullptr, out))
        return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "Add Player", m_addPlayer, kLightFont, nullptr, m_owner, out, true) ||
        createButtonIfNamed(this, elementNameHash, drawable, "Cancel Player", m_cancelPlayer, kLightFont, nullptr, m_owner, out, true) ||
        createButtonIfNamed(this, elementNameHash, drawable, "join_button", m_joinButton, kLightFont, nullptr, m_owner, out, false))
        return;
    // A figure is created for the first element of its name only; a repeated name leaves out
    // untouched. Both figures get the place's number counted from one (place 0 passes 1), and the
    // flag tells the bot's from the player's.
    if (elementNameHash == kIcon && !m_figure) {
        m_figure = new GulperMenu(m_index + 1, false);
        out = m_figure;
    } else if (elementNameHash == kIconBot && !m_botFigure) {
        m_botFigure = new GulperMenu(m_index + 1, true);
        out = m_botFigure;
    } else if (elementNameHash == kWaitingPlayer && !m_waitingPlayer) {
        registerHashedName(kWaitingPlayer, "Waiting Player");
        m_waitingPlayer = new MyDrawableLabel(elementNameHash);
        out = m_waitingPlayer;
    } else if (elementNameHash == kRainbowLabel && !m_rainbow) {
        registerHashedName(kRainbowLabel, "rainbow_label");
        m_rainbowLabel = new MyTextLabel(kLightFont, "");
        // The effect wraps the label and is what the layout receives as its element. Both pointers
        // are kept because text goes to the label while the state is played on the effect.
        m_rainbow = new GameUITextFX(m_rainbowLabel);
        out = m_rainbow;
    } else if (elementNameHash == kBadge && !m_badge) {
        registerHashedName(kBadge, "badge");
        m_badge = new Badge2DMenuSlot();
        out = m_badge;
    }
}

void PlayerMenuSlot::start() {
    DynamicDrawableMenu::start();
    if (m_textJoin) m_textJoin->setTextKey("STR_UI_LOBBY_JOIN");
    if (m_textToJoin) m_textToJoin->setTextKey("STR_UI_LOCAL_LOBBY_JOIN");
    if (m_textPress) m_textPress->setTextKey("STR_UI_LOCAL_LOBBY_PRESS");
    // Kept until the next start or setRandomValue, so the idle clip stays the same from loop to
    // loop and the end clip matches it.
    m_randomValue = static_cast<uint32_t>(randomInt());
    m_endTimer = -1;
    setJoinEnabled(false);
    // Called directly because setPromptState returns early when the value is unchanged, and the
    // stored state still has to be applied to the elements of the newly started layout.
    applyPromptState();
    if (m_overlay) {
        m_overlay->stopNow();
        m_overlay->stop();
    }
}

void PlayerMenuSlot::stop() {
    DynamicDrawableMenu::stop();
    if (m_overlay) m_overlay->stopNow();
}

int32_t PlayerMenuSlot::execute(int64_t dt) {
    DynamicDrawableMenu::execute(dt);
    animateFigures(dt);
    return -1;
}

void PlayerMenuSlot::setPromptState(int32_t state) {
    if (state == m_promptState) return;
    m_promptState = state;
    applyPromptState();
}

// Runs the one element whose number equals m_promptState and stops the others; with state 3 only
// m_cancelPlayer runs, and with 0, 2 or 4 none does. Safe to repeat, which the methods that change
// the place's look depend on.
void PlayerMenuSlot::applyPromptState() {
    struct Runner {
        GameElement* element;
        int32_t state;
    };
    for (const Runner& runner : {Runner{m_addPlayer, 1}, Runner{m_cancelPlayer, 3}, Runner{m_waitingPlayer, 5}}) {
        if (!runner.element) continue;
        if (m_promptState == runner.state) {
            // Only a stopped element is started, so a repeated call does not restart one that is
            // already running.
            if (runner.element->isStopped()) runner.element->start();
        } else {
            runner.element->stopNow();
        }
    }
    // Shown, never clickable.
    if (m_addPlayer) m_addPlayer->setEnabled(false);
    if (m_cancelPlayer) m_cancelPlayer->setEnabled(false);
}

void PlayerMenuSlot::setName(const std::string& text, bool shown) {
    m_name = text;
    // Taken after the assignment, since assigning to m_name can move its buffer. A null value
    // empties both labels while getName still returns the text.
    const char* value = shown ? m_name.c_str() : nullptr;
    if (m_nameLabel) m_nameLabel->setText(value);
    if (m_rainbowLabel) m_rainbowLabel->setText(value);
    applyPromptState();
}

void PlayerMenuSlot::stopFigures() {
    for (GulperMenu* figure : {m_figure, m_botFigure})
        if (isRunning(figure)) figure->stopNow();
}

void PlayerMenuSlot::showFigure(bool bot, bool shown) {
    // Hiding only stops the figures; the layout state, the name and m_botShown stay as they were.
    if (!shown) {
        stopFigures();
        return;
    }
    GulperMenu* chosen = bot ? m_botFigure : m_figure;
    GulperMenu* other = bot ? m_figure : m_botFigure;
    if (chosen && chosen->isStopped()) chosen->start();
    if (isRunning(other)) other->stopNow();
    setState(bot ? kBot : kHuman);
    if (m_overlay) m_overlay->stopNow();
    playClip(chosen, kComeIn);
    // A step of zero time runs the figure once with the come-in clip already set, without waiting
    // for the next frame.
    if (chosen) chosen->execute(0);
    // From here on animateFigures drives this figure, and a bot no longer counts as a local human
    // even in a local player's place.
    m_botShown = bot ? 1 : 0;
}

void PlayerMenuSlot::setCostume(const SkinCostume& costume) {
    // A figure that is not loaded is passed over and the costume is not remembered, so it has to
    // be set again after loading.
    for (GulperMenu* figure : {m_figure, m_botFigure})
        if (figure && figure->isLoaded()) figure->applyCostume(costume);
}

void PlayerMenuSlot::clearNames() {
    if (m_nameLabel) m_nameLabel->setText(nullptr);
    if (m_rainbowLabel) m_rainbowLabel->setText(nullptr);
}

void PlayerMenuSlot::reset() {
    stopFigures();
    setState(kEmpty);
    setJoinEnabled(false);
    if (m_overlay) m_overlay->stopNow();
    clearNames();
    applyPromptState();
    // showWaiting stops the name label, so a place that leaves the waiting state must start it
    // again. The rainbow effect and its label, which showWaiting started, are stopped below.
    if (m_nameLabel && m_nameLabel->isStopped()) m_nameLabel->start();
    if (m_rainbow) m_rainbow->stopNow();
    if (m_rainbowLabel) m_rainbowLabel->stopNow();
}

// Clears the place as reset does, but enters the given state and turns the join button on. The
// state is not checked here.
void PlayerMenuSlot::showJoinPrompt(int32_t state) {
    stopFigures();
    setState(state);
    setJoinEnabled(true);
    if (m_overlay) m_overlay->stopNow();
    clearNames();
    applyPromptState();
    if (m_nameLabel && m_nameLabel->isStopped()) m_nameLabel->start();
    if (m_rainbow) m_rainbow->stopNow();
    if (m_rainbowLabel) m_rainbowLabel->stopNow();
}

void PlayerMenuSlot::showWaiting() {
    stopFigures();
    setState(kWaiting);
    setJoinEnabled(false);
    if (m_overlay) m_overlay->stopNow();
    // Only the name label is cleared, as the rainbow label takes over its role and gets its own
    // text below.
    if (m_nameLabel) m_nameLabel->setText(nullptr);
    applyPromptState();
    if (m_nameLabel) m_nameLabel->stopNow();
    if (m_rainbow) m_rainbow->playState(kWaiting, -1);
    if (m_rainbowLabel) {
        if (m_rainbowLabel->isStopped()) m_rainbowLabel->start();
        m_rainbowLabel->setText(". . .");
    }
}

void PlayerMenuSlot::setJoinEnabled(bool enabled) {
    if (m_joinButton) m_joinButton->setEnabled(enabled);
}

// m_promptState is left alone, so setPromptState with the same number does not bring an element
// back; a method that calls applyPromptState does.
void PlayerMenuSlot::stopPromptElements() {
    for (GameElement* element : {static_cast<GameElement*>(m_addPlayer), static_cast<GameElement*>(m_cancelPlayer),
                                 static_cast<GameElement*>(m_waitingPlayer)})
        if (element) element->stopNow();
}

void PlayerMenuSlot::setBadge(const LeagueRanking& ranking) {
    if (m_badge) m_badge->setBadge(ranking);
}

void PlayerMenuSlot::advance(int64_t ms) { DynamicDrawableMenu::executeDrawable(ms); }

void PlayerMenuSlot::playClip(GulperMenu* figure, uint32_t clip) {
    // Noted even when the figure has no assembly to play it, so getLastClip reports the request
    // rather than what is on screen.
    m_lastClip = clip;
    if (BrimCpu::Brim3DA* assembly = assemblyOf(figure)) assembly->setStateByName(clip);
}

bool PlayerMenuSlot::isLocalHuman() const { return !m_botShown && isLocalPlayerSlot(m_index); }

// The sign of m_endTimer selects the phase: below zero the idle clips are kept going, from zero on
// the timer counts towards the end clip and no further idle clip or voice is started.
void PlayerMenuSlot::animateFigures(int64_t dt) {
    GulperMenu* shown = m_botShown ? m_botFigure : m_figure;
    const bool localHuman = isLocalHuman();
    if (m_endTimer < 0) {
        BrimCpu::Brim3DA* assembly = assemblyOf(shown);
        if (!isRunning(shown) || !assembly || assembly->isFinished()) return;
        BrimCpu::AnimClipInstance* current = assembly->getLayerCurrentClip(0);
        // Nothing happens until the clip on layer 0 has run out, so the come-in clip plays to its
        // end before the first greeting and idle clip.
        if (!current || !current->isFinished()) return;
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) {
            if (m_botShown) sounds->playBotVoice();
            else sounds->playGulperVoiceHello();
        }
        const uint32_t idle = idleClip(m_randomValue, localHuman);
        m_lastClip = idle;
        assembly->transitionToClip(0, idle);
        // The idle clip usually follows itself. If it still reported being finished on the next
        // frame, the test above would pass again and the voice would repeat.
        if (BrimCpu::AnimClipInstance* now = assembly->getLayerCurrentClip(0)) now->reset();
        return;
    }
    const int64_t threshold = endClipTimeMs(m_index);
    // The end clip is played only in the frame where the timer crosses the threshold. For place 1
    // the threshold is 157: going from 150 to 166 plays it, and the next frame already starts
    // above 157 and returns.
    const bool before = m_endTimer < threshold;
    m_endTimer += dt;
    if (!before || m_endTimer < threshold) return;
    // If the figure's animation is already finished at the crossing, the end clip is dropped and
    // not tried again until the timer is restarted.
    if (BrimCpu::Brim3DA* assembly = assemblyOf(shown); assembly && assembly->isFinished()) return;
    playClip(shown, endClip(m_randomValue, localHuman));
}
