/*
 * Routes the engine's calls to the parts of the in-game interface according to the game mode,
 * which is asked afresh on each call. A round goes from onRoundStart, which clears the round
 * flags, through the first paint and startCountdown to the countdown's call of setGameRunning, and
 * ends in onLessonOver with a win screen or a lesson result. start chooses the pause menu that the
 * UI-state calls then open and close. The gauge parameters are one static record, which the debug
 * window edits in place and which is loaded from and saved to a Lua file.
 */
#include "game/hud/GameUI.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/reflection/WriteLua.h"
#include "engine/sprites/Drawable.h"
#include "game/hud/Battle321Drawable.h"
#include "game/hud/GameUIBattle.h"
#include "game/hud/GameUILearn.h"
#include "game/hud/LearnPauseMenu.h"
#include "game/hud/PauseMenu.h"
#include "game/hud/PowerDownDescriptionUI.h"
#include "game/hud/WinScreenMenu.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/rules/LearnMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/hud/HudEngine.h"
#include "game/world/MatchServices.h"

#include <imgui.h>

#include <cstdio>
#include <string>

using namespace Kesto;

KESTO_DEFINE_CLASS_DESC(GameUI::PowerUpUIParams, "PowerUpUIParams", nullptr)

namespace {

int32_t gameMode() { return MatchServices::get().getGameMode(); }
bool isBattle() { return gameMode() == MatchServices::kModeBattle; }
bool isLearn() { return gameMode() == MatchServices::kModeLearn; }
bool isBattleArena() { return MatchServices::get().getGameKind() == MatchServices::kGameKindBattleArena; }

// The engine's UI state is even (not paused); true without an engine.
bool isUIStateEven() {
    const HudEngine* engine = HudEngine::getInstance();
    // Tests the lowest bit: states 0 and 2 let the battle HUD run, 1 and 3 hold it.
    return !engine || (engine->getUIState() & 1u) == 0;
}

bool isGameOver() {
    const HudEngine* engine = HudEngine::getInstance();
    return engine && engine->isGameOver();
}

void reflectColor(ReflectiveFunctor& f, float (&color)[4], const char* key) {
    const int32_t count = f.beginVector(4, key, nullptr);
    // The functor says how many elements there are; the loop stops at four so that a longer table
    // cannot write past the colour. The same code serves ReadLua and WriteLua.
    for (int32_t i = 0; i < count && i < 4; ++i) {
        f.setIndex(i, key, &color[i]);
        f.reflect(&color[i], nullptr, nullptr);
        f.endElement();
    }
    f.endVector(key);
}

// Every key of "Params" that is there holds the type of its field (numbers; tables of four
// numbers for the colours). The table is on top of the script's stack.
bool hasRightTypes(LuaScript& script, std::string& wrongKey) {
    // These lists repeat the keys of PowerUpUIParams::reflect; a field added there needs its key
    // here, or its type goes unchecked.
    static const char* const scalars[] = {"increaseGaugeSpeed", "powerUpRotationDuration"};
    static const char* const colors[] = {"prefillGaugeColor", "gaugeColor", "fullGaugeColor"};
    for (const char* key : scalars) {
        const char* type = script.valueTypeName(key, 0);
        // A null type means the key is absent, which is allowed. The comma expression stores the
        // key for the log line and then returns false.
        if (type && std::string(type) != "number") return wrongKey = key, false;
    }
    for (const char* key : colors) {
        const char* type = script.valueTypeName(key, 0);
        if (!type) continue;
        if (std::string(type) != "table" || !script.pushField(key)) return wrongKey = key, false;
        bool right = true;
        // Lua tables count from 1. Absent elements pass, so {1, 0.5, 0} is accepted, while {1,
        // "x"} fails at the second element.
        for (int32_t i = 1; i <= 4 && right; ++i) {
            const char* element = script.valueTypeName(nullptr, i);
            right = !element || std::string(element) == "number";
        }
        // Undoes pushField before either outcome, so the caller finds "Params" on top of the stack
        // again.
        script.popTable();
        if (!right) return wrongKey = key, false;
    }
    return true;
}

} // namespace

// Used for both loading and saving, so these names are the keys of the file; renaming one makes
// values under the old key go unread.
void GameUI::PowerUpUIParams::reflect(ReflectiveFunctor& f) {
    f.reflect(&increaseGaugeSpeed, "increaseGaugeSpeed", nullptr);
    f.reflect(&powerUpRotationDuration, "powerUpRotationDuration", nullptr);
    reflectColor(f, prefillGaugeColor, "prefillGaugeColor");
    reflectColor(f, gaugeColor, "gaugeColor");
    reflectColor(f, fullGaugeColor, "fullGaugeColor");
}

GameUI::PowerUpUIParams& GameUI::getPowerUpUIParams() {
    static PowerUpUIParams params;
    return params;
}

// The countdown, the tutorial HUD and both pause menus receive a reference to this object, which
// must therefore outlive them.
GameUI::GameUI(ComMgr* transport) {
    static const HashedName countdown("Countdown_battle_set");
    static const HashedName hurryUp("hurryup_set");
    m_countdown = std::make_unique<Battle321Drawable>(*this, countdown.value);
    m_winScreen = std::make_unique<WinScreenMenu>(transport);
    m_learn = std::make_unique<GameUILearn>(*this);
    m_battle = std::make_unique<GameUIBattle>();
    m_powerDownCard = std::make_unique<PowerDownDescriptionUI>();
    m_pauseMenu = std::make_unique<PauseMenu>(*this);
    m_learnPauseMenu = std::make_unique<LearnPauseMenu>(*this);
    // Without the drawable nothing shows.
    m_hurryUp.reset(createDrawableView(hurryUp.value, nullptr));
    // Every part starts stopped.
    m_countdown->stop();
    m_winScreen->stop();
    m_learn->stop();
    m_battle->stop();
    m_powerDownCard->stop();
    m_pauseMenu->stop();
    m_learnPauseMenu->stop();
    // There is no banner when createDrawableView returned null, so each use of m_hurryUp is
    // guarded.
    if (m_hurryUp) m_hurryUp->stopNow();
}

GameUI::~GameUI() {
    // Points into one of the two pause menus without owning it, so it is cleared before they are
    // destroyed.
    m_currentPauseMenu = nullptr;
    m_hurryUp.reset();
    m_pauseMenu.reset();
    m_learnPauseMenu.reset();
    m_learn.reset();
    m_battle.reset();
    m_powerDownCard.reset();
    m_winScreen.reset();
    m_countdown.reset();
}

void GameUI::setHurryUpView(std::unique_ptr<Kesto::GameElement> view) {
    // The previous banner is destroyed here, which ends pointers obtained from getHurryUpView.
    m_hurryUp = std::move(view);
    if (m_hurryUp) m_hurryUp->stopNow();
}

void GameUI::load() {
    m_winScreen->load();
    m_countdown->load();
    m_learn->load();
    m_battle->load();
    m_powerDownCard->load();
    m_pauseMenu->load();
    m_learnPauseMenu->load();
    if (m_hurryUp) m_hurryUp->load();
}

void GameUI::unload() {
    if (m_hurryUp) m_hurryUp->unload();
    m_pauseMenu->unload();
    m_learnPauseMenu->unload();
    m_learn->unload();
    m_battle->unload();
    m_powerDownCard->unload();
    m_countdown->unload();
    m_winScreen->unload();
}

void GameUI::start() {
    if (isBattle()) {
        m_battle->start();
        m_currentPauseMenu = m_pauseMenu.get();
    } else if (isLearn()) {
        m_learn->start();
        m_currentPauseMenu = m_learnPauseMenu.get();
    }
    // Closed at once, so a game never begins with the menu left open by the one before.
    if (m_currentPauseMenu) m_currentPauseMenu->stopNow();
    // Leaves the countdown in its final state without reporting it; the game runs only after
    // startCountdown and a further execute.
    m_countdown->reset();
    m_winScreen->stop();
    m_powerDownCard->stop();
    if (m_hurryUp) m_hurryUp->stopNow();
}

void GameUI::stop() {
    m_winScreen->stop();
    m_learn->stop();
    m_battle->stop();
    m_powerDownCard->stop();
    if (m_currentPauseMenu) m_currentPauseMenu->stop();
    if (m_hurryUp) m_hurryUp->stop();
}

bool GameUI::isStopped() { return m_winScreen->isStopped(); }

int32_t GameUI::execute(int64_t dt) {
    if (m_hurryUp) m_hurryUp->execute(dt);
    if (isGameOver()) {
        // Guarded by isStopped, so that stop is not called again on each frame after the game is
        // over.
        if (m_hurryUp && !m_hurryUp->isStopped()) m_hurryUp->stop();
        if (m_currentPauseMenu && !m_currentPauseMenu->isStopped()) m_currentPauseMenu->stop();
    }
    if (!m_winScreen->isStopped()) m_winScreen->execute(dt);
    const HudEngine* engine = HudEngine::getInstance();
    if (engine && engine->isDebugWindowsShown() && m_debugWindowOpen) showLightUIParamsWindow();
    if (isLearn()) {
        m_learn->execute(dt);
    } else if (isBattle() && isUIStateEven()) {
        // Held together with the battle HUD and the card while the UI state is odd, so a countdown
        // does not run on behind the pause menu.
        m_countdown->execute(dt);
        m_battle->execute(dt);
        m_powerDownCard->execute(dt);
    }
    // Outside the mode and pause tests: the menu has to keep running while the battle parts are
    // held.
    if (m_currentPauseMenu) m_currentPauseMenu->execute(dt);
    return -1;
}

void GameUI::paint(Graphic* graphic) {
    if (graphic) {
        // Depth only: the HUD draws over the world's colours.
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 0.0f}, 0u, true, false);
        // The interface's own drawing goes through the application's sprite batcher when one is
        // active, so that its pictures and glyphs are drawn in batches; the win screen first.
        ScopedGraphicRedirect redirect(&graphic);
        if (!m_winScreen->isStopped()) m_winScreen->paint(graphic);
        // Paired with popState below, while the redirect is still in scope, so both calls reach
        // the same graphic.
        graphic->pushState();
        if (isLearn()) {
            m_learn->paint(graphic);
        } else if (isBattle() && isUIStateEven()) {
            m_battle->paint(graphic);
            // Later parts cover earlier ones: the countdown lies over the battle HUD, and the
            // pause menu, painted last, over everything else.
            m_countdown->paint(graphic);
        }
        m_powerDownCard->paint(graphic);
        if (m_hurryUp) m_hurryUp->paint(graphic);
        if (m_currentPauseMenu) m_currentPauseMenu->paint(graphic);
        graphic->popState();
    }
    // Set even with a null graphic, so a caller waiting for the first paint of the round is not
    // held up when there is nothing to draw on.
    m_painted = true;
}

// --- Operations called by name ---------------------------------------------------------------

void GameUI::showPauseButton() {
    if (isLearn()) {
        m_learn->showPauseButton();
    } else if (isBattleArena()) {
        // The arena refuses every UI state in acceptsUIState, so a pause button there would do
        // nothing.
        m_battle->hidePauseButton();
    } else {
        m_battle->showPauseButton();
    }
}

void GameUI::hidePauseButton() {
    if (isLearn()) m_learn->hidePauseButton();
    else m_battle->hidePauseButton();
}

void GameUI::startCountdown() {
    // State 7 marks a game that follows new parameters, 1 any other; execute turns either into 6
    // on its next run.
    if (isBattle()) m_countdown->setState(PlayerSlots::get().nextGame ? 7 : 1);
    // Raised in every mode, though only battle has a countdown to start.
    m_countdownStarted = true;
}

void GameUI::onRoundStart() {
    ++PlayerSlots::get().roundCounter;
    // Cleared together, so that each flag speaks of the round now starting and not of the previous
    // one.
    m_gameRunning = m_painted = m_countdownStarted = false;
    if (isLearn()) m_learn->startLessonStart();
    else if (isBattle()) m_countdown->start();
}

void GameUI::startHurryUp() {
    if (m_hurryUp) m_hurryUp->start();
}

void GameUI::showPowerDownDescription(int32_t playerIndex, bool isBot, int32_t powerDownType) {
    m_powerDownCard->showDescription(playerIndex, isBot, powerDownType);
}

void GameUI::hidePowerDownDescription() { m_powerDownCard->stop(); }

bool GameUI::acceptsUIState(int32_t state) {
    (void)state;
    // Tested before the mode, so the arena refuses whatever the mode is.
    if (isBattleArena()) return false;
    // Battle accepts a pause until the win screen is ready.
    if (isBattle()) return !m_winScreen->isReady();
    if (isLearn()) {
        if (!m_winScreen->isStopped() && m_winScreen->isReady()) return false;
        // A lesson popup on screen blocks the pause menu.
        return !m_learn->isLessonPopupShowing();
    }
    return true;
}

void GameUI::enterUIState(int32_t argument) {
    if (!m_currentPauseMenu) return;
    if (m_currentPauseMenu->isStopped()) m_currentPauseMenu->start();
    // -1 stands for no argument. The comparison makes sure the battle menu is the one that was
    // opened, since the argument goes to PauseMenu alone.
    if (isBattle() && argument != -1 && m_currentPauseMenu == m_pauseMenu.get()) m_pauseMenu->setUIArgument(argument);
}

void GameUI::leaveUIState() {
    if (m_currentPauseMenu && !m_currentPauseMenu->isStopped()) m_currentPauseMenu->stop();
}

void GameUI::onLessonOver() {
    if (isBattle()) {
        m_winScreen->start();
    } else if (isLearn()) {
        // The tutorial's last lesson, won, ends the tutorial on the win screen.
        if (!PlayerSlots::get().draw && LearnMode::get().isLastStage()) m_winScreen->start();
        else m_learn->showLessonResult();
    }
}

void GameUI::onNextGameParams() {
    if (isBattle()) m_winScreen->onNextGame();
}

bool GameUI::isWinScreenReady() {
    if (isBattle()) return m_winScreen->isReady();
    if (isLearn()) return !m_winScreen->isStopped() && m_winScreen->isReady();
    return false;
}

bool GameUI::isWinScreenStopped() { return m_winScreen->isStopped(); }

bool GameUI::isOutroOver() {
    if (isBattle()) return m_winScreen->isOutroOver();
    if (isLearn()) {
        if (!m_winScreen->isStopped()) return m_winScreen->isOutroOver();
        // With no win screen up, the lesson result is timed instead; the comparison is strict, so
        // 2500 is not yet over and 2501 is.
        return m_learn->getResultTimer() > 2500;
    }
    // Other modes have no outro, so a caller waiting for its end can go on at once.
    return true;
}

void GameUI::getPlayArea(float& top, float& bottom) {
    if (isBattle()) {
        m_battle->getPlayArea(top, bottom);
        return;
    }
    InGameUI::getPlayArea(top, bottom);
}

// --- Parameters --------------------------------------------------------------------------------

bool GameUI::loadPowerUpUIParams() {
    const std::string full = ReflectionFiles::resolvedPath(kPowerUpUIParamsPath);
    std::string bytes, why;
    if (!ReflectionFiles::readWhole(full, bytes, &why)) {
        printText("[hud] %s does not open%s%s; the UI parameters keep their values\n", kPowerUpUIParamsPath,
                  why.empty() ? "" : ": ", why.c_str());
        // The only false result; a file that opens but does not run, or holds wrong values, is
        // logged and still gives true.
        return false;
    }
    // Data only: the file runs without the system, file, module and chunk-loading functions. The
    // prelude shares the first line so that error lines stay the file's own.
    const std::string text = "os, io, package, require, load, loadfile, dofile = nil; " + bytes;
    // In Lua a chunk name that starts with "@" is taken as a file name, so error messages show the
    // path instead of the source text.
    const std::string chunk = std::string("@") + kPowerUpUIParamsPath;
    ReadLua reader;
    if (!reader.loadBuffer(text.data(), text.size(), chunk.c_str())) {
        printText("[hud] %s does not run (%s); the UI parameters keep their values\n", kPowerUpUIParamsPath,
                  reader.errorLine().c_str());
        return true;
    }
    LuaScript& script = reader.getScript();
    if (!script.pushField("Params")) {
        printText("[hud] %s has no table \"Params\"; the UI parameters keep their values\n", kPowerUpUIParamsPath);
        return true;
    }
    std::string wrongKey;
    // Checked before anything is read, so one wrong value rejects the whole file instead of
    // leaving the record half changed.
    const bool right = hasRightTypes(script, wrongKey);
    script.popTable();
    if (!right) {
        printText("[hud] %s: \"%s\" has the wrong type; the UI parameters keep their values\n", kPowerUpUIParamsPath,
                  wrongKey.c_str());
        return true;
    }
    // Starts from the current values, so keys absent from the file keep them; the record is
    // replaced in one assignment once reading is done.
    PowerUpUIParams read = getPowerUpUIParams();
    if (reader.beginObject(&PowerUpUIParams::classDesc(), "Params", nullptr)) {
        read.reflect(reader);
        reader.endObject("Params");
    }
    getPowerUpUIParams() = read;
    return true;
}

bool GameUI::savePowerUpUIParams() {
    WriteLua writer;
    if (writer.beginObject(&PowerUpUIParams::classDesc(), "Params", nullptr)) {
        getPowerUpUIParams().reflect(writer);
        writer.endObject("Params");
    }
    const std::string full = ReflectionFiles::resolvedPath(kPowerUpUIParamsPath);
    // Written next to the target, so the rename stays within one folder and the old file remains
    // whole until the new one is complete.
    const std::string temporary = full + ".tmp";
    if (full.empty() || !writer.writeToFile(temporary)) {
        std::remove(temporary.c_str());
        printText("[hud] the UI parameters could not be written to %s\n", kPowerUpUIParamsPath);
        return false;
    }
    if (std::rename(temporary.c_str(), full.c_str()) != 0) {
        // Removes the finished temporary file, so a failed rename leaves nothing behind.
        std::remove(temporary.c_str());
        printText("[hud] the UI parameters could not replace %s\n", kPowerUpUIParamsPath);
        return false;
    }
    return true;
}

void GameUI::showLightUIParamsWindow() {
    // ImGui calls need a current context, so without one the window is skipped.
    if (!ImGui::GetCurrentContext()) return;
    // A reference to the live record: edits take effect at once, and Save only makes them last.
    PowerUpUIParams& params = getPowerUpUIParams();
    if (ImGui::Begin("Light UI Params", &m_debugWindowOpen)) {
        if (ImGui::TreeNode("Gauge")) {
            // Moves in steps of 0.0001 between 0 and 1; five decimals are shown so that the
            // default 0.0002 does not read as zero.
            ImGui::DragFloat("IncreaseGaugeSpeed", &params.increaseGaugeSpeed, 0.0001f, 0.0f, 1.0f, "%.5f");
            ImGui::ColorEdit4("PrefillGaugeColor", params.prefillGaugeColor);
            ImGui::ColorEdit4("GaugeColor", params.gaugeColor);
            ImGui::ColorEdit4("FullGaugeColor", params.fullGaugeColor);
            ImGui::TreePop();
        }
        if (ImGui::TreeNode("PowerUp")) {
            // Equal limits of 0 and 0 mean no limits to ImGui, so the duration is not clamped.
            ImGui::DragInt("PowerUpRotationDuration", &params.powerUpRotationDuration, 1.0f, 0, 0, "%d");
            ImGui::TreePop();
        }
        if (ImGui::Button("Load")) loadPowerUpUIParams();
        if (ImGui::Button("Save")) savePowerUpUIParams();
    }
    // ImGui requires End after each Begin, even when Begin returned false for a collapsed window,
    // so it stands outside the if.
    ImGui::End();
}
