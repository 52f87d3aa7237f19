// The match services' default answers that need the layers above the world's base: the game
// mode's rules, the player slots, the running engine's interface and the cube skin. The world's
// defaults pass these questions on here (MatchServices::setRootAnswers, set by RootAnswers.cpp).
#include "game/root/RootAnswers.h"

#include "game/characters/PlayerServices.h"
#include "game/presentation/CubeSkin.h"
#include "game/root/GameEngine.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/MatchServices.h"

namespace {

InGameUI* engineUI() { return GameEngine::getRunningUI(); }

// The character code counts the players by its own constant.
static_assert(PlayerSlots::kSlotCount == PlayerServices::kPlayerCount);

class RootMatchAnswers final : public MatchServices {
public:
    // In-game interface: the running engine's (without an engine: no intro, every state accepted,
    // no outro).
    int32_t getUIState() override {
        InGameUI* ui = engineUI();
        return !ui || ui->isGameRunning() ? 1 : 0;
    }
    bool acceptsUIState(int32_t state) override {
        InGameUI* ui = engineUI();
        return !ui || ui->acceptsUIState(state);
    }
    void enterUIState(int32_t state, int32_t argument) override {
        (void)state;
        if (InGameUI* ui = engineUI()) ui->enterUIState(argument);
    }
    void leaveUIState(int32_t state, int32_t argument) override {
        (void)state, (void)argument;
        if (InGameUI* ui = engineUI()) ui->leaveUIState();
    }
    bool isOutroOver() override {
        InGameUI* ui = engineUI();
        return !ui || ui->isOutroOver();
    }
    void showPauseButton() override {
        if (InGameUI* ui = engineUI()) ui->showPauseButton();
    }
    void hidePauseButton() override {
        if (InGameUI* ui = engineUI()) ui->hidePauseButton();
    }
    void onRoundStart() override {
        if (InGameUI* ui = engineUI()) ui->onRoundStart();
    }

    // Game mode.
    bool areGhostsAllowed() override { return GameMode::areGhostsAllowed(); }
    bool isHurryUp() override { return GameMode::isHurryUp(); }
    void onLevelLoad(WorldEngine& engine, int32_t restart) override {
        GameMode::onLevelLoad(static_cast<GameEngine&>(engine), restart);
    }
    void afterInstantiation(WorldEngine& engine) override {
        GameMode::createLevelEntity(static_cast<GameEngine&>(engine), true);
    }

    // Players.
    void createPlayers(WorldEngine& engine) override { static_cast<GameEngine&>(engine).createPlayers(); }
    int32_t findWaitingSlot() override { return PlayerSlots::get().findWaitingSlot(); }
    bool isLocalHumanSlot(int32_t slot) override {
        return PlayerSlots::isSlot(slot) && PlayerSlots::get()[slot].kind == PlayerSlot::kLocalHuman;
    }
    int32_t getRoundWinner() override { return PlayerSlots::get().getRoundWinner(); }
    int32_t getRoundsWon(int32_t slot) override {
        return PlayerSlots::isSlot(slot) ? PlayerSlots::get()[slot].roundsWon : 0;
    }
    bool areAssignedPadsConnected() override { return PlayerServices::get().areAssignedPadsConnected(); }

    // Cube skin.
    uint32_t teleporterGroundActor() override {
        const CubeSkin* skin = getCurrentCubeSkin();
        return skin ? skin->getTeleporterGroundName() : getCubeSkin(0)->getTeleporterGroundName();
    }
    uint32_t chooseGroundActor(bool isWall, uint8_t mask, bool& nearTeleporter, int32_t column, int32_t row,
                               int32_t teleporterColumn, int32_t teleporterRow, int32_t dx, int32_t dy) override {
        const CubeSkin* skin = getCurrentCubeSkin();
        if (!skin) skin = getCubeSkin(0);
        if (!nearTeleporter) return skin->getGroundName(isWall, mask);
        return skin->getUnderTeleportGroundName(isWall, mask, nearTeleporter, column, row, teleporterColumn,
                                                teleporterRow, dx, dy);
    }
    int32_t groundRotation(bool isWall, uint8_t mask) override {
        const CubeSkin* skin = getCurrentCubeSkin();
        return skin ? skin->getGroundRotation(isWall, mask) : 0;
    }
};

} // namespace

MatchServices& rootMatchAnswers() {
    // Keeps no state: one for the process.
    static RootMatchAnswers answers;
    return answers;
}
