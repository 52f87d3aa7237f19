/*
 * Makes the characters of a match and keeps each player's slot record in step with them.
 * createPlayers decides per slot between a human, a bot, a remote player and nobody; the three
 * makers share createPlayerCharacter for the actor itself, then add control, replication role and
 * slot record. Slots count from 0 while player numbers and devices count from 1, so slot 2 belongs
 * to player 3. The counting methods at the end ask the online manager in an online game and the
 * slots or devices otherwise.
 */
#include "game/root/GameEngine.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/PlayerServices.h"
#include "game/rules/GameMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/online/OnlineMgr.h"

#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int32_t kSlots = PlayerSlots::kSlotCount;

bool checkSlot(int32_t slot, const char* caller) {
    if (PlayerSlots::isSlot(slot)) return true;
    printText("[game] warning: %s: slot %d is not a player slot; ignored\n", caller, slot);
    return false;
}

// The setup is not a battle-arena game.
bool isNonArenaGame() { return MatchServices::get().getGameKind() < GameMode::kGameKindBattleArena; }

// Copies the element names alone; whatever else the target's costume elements hold stays as it
// was.
void copyCostumeNames(SkinCostume& to, const SkinCostume& from) {
    for (size_t i = 0; i < to.elements.size(); ++i) to.elements[i].name = from.elements[i].name;
}

} // namespace

// Copies into the slot record what the engine holds for the slot, so one of the two
// initPlayersNames methods has to run before a bot is created for its name to arrive here.
void GameEngine::fillPlayerSlot(int32_t slot) {
    if (!checkSlot(slot, "bot takes over")) return;
    PlayerSlot& record = PlayerSlots::get()[slot];
    record.name = getPlayerName(slot);
    record.ranking = getPlayerRanking(slot);
    copyCostumeNames(record.costume, getPlayerCostume(slot));
    record.kind = PlayerSlot::kBot;
    record.connectionState = PlayerSlot::kConnected;
}

void GameEngine::initPlayersNamesAndSkins() {
    PlayerServices& players = PlayerServices::get();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        // The key draw and the skin draw are both handed the engine's random state, so changing
        // their order, or the order of the slots, can change what a given seed produces. Ranking
        // and skin are looked up by the resolved text, not by the key.
        const std::string key = players.getCharacterDisplayKey(slot, &m_randomState);
        const std::string name = players.getText(key);
        setPlayerName(slot, name);
        setPlayerRanking(slot, players.getBotRanking(name));
        setPlayerCostume(slot, players.pickRandomSkin(name, &m_randomState));
    }
}

void GameEngine::initPlayersNames() {
    PlayerServices& players = PlayerServices::get();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        setPlayerName(slot, players.getText(players.getCharacterDisplayKey(slot, &m_randomState)));
        // Default values replace any ranking and costume a previous initPlayersNamesAndSkins left
        // in the engine.
        setPlayerRanking(slot, LeagueRanking());
        setPlayerCostume(slot, SkinCostume());
    }
}

// --- Characters --------------------------------------------------------------------------------

Entity* GameEngine::createPlayerCharacter(int32_t slot, bool isBot, bool nonArena) {
    if (!checkSlot(slot, "player character")) return nullptr;
    const uint32_t layout = GameMode::getPlayerActor(slot, isBot, nonArena);
    Entity* actor = m_actorFactory->createActor(layout);
    if (!actor) {
        printText("[game] error: the character of slot %d could not be made from its layout\n", slot);
        return nullptr;
    }
    activateActor(actor, true);
    printText("ActorGUID - Gulper %d created, (guid = %d) \n", slot, static_cast<int32_t>(getEntityGuid(actor)));

    if (GulperCpt* gulper = actor->getComponent<GulperCpt>()) {
        gulper->playerIndex = static_cast<int16_t>(slot);
        // A character made before the game has started gets a tenth of the configured time: 3000
        // becomes 300. One made during play gets all of it.
        gulper->invincibility = getBattleConfig().invicibilityTime * (m_gameStarted ? 1.0f : 0.1f);
    }
    PlayerServices& players = PlayerServices::get();
    // Only a bot in a non-arena game skips the hat. Humans and remote players pass nonArena as
    // false, so they take it in either kind of game.
    if (!isBot || !nonArena) players.applyCostumeElement(actor, PlayerSlots::get()[slot].costume.elements[SkinCostume::kHatPart]);

    TransformCpt* transform = actor->getComponent<TransformCpt>();
    const int32_t spawn = getSpawnOrder(slot);
    // A missing transform or an unusable spawn index does not give up the character. It is still
    // returned, at the position it was created with, so a non-null result does not prove that it
    // stands on a spawn point.
    if (!transform) {
        printText("[game] error: the character of slot %d has no TransformCpt; it keeps no position\n", slot);
    } else if (spawn < 0 || static_cast<size_t>(spawn) >= m_spawnPoints.size()) {
        printText("[game] warning: spawn point %d of slot %d is not one of the level's %zu spawn points; ignored\n", spawn,
                  slot, m_spawnPoints.size());
    } else {
        transform->setPosition(m_spawnPoints[static_cast<size_t>(spawn)]);
    }
    if (CharacterCpt* character = actor->getComponent<CharacterCpt>()) {
        character->characterOffset = getCharacterLinks()->characters->nextCharacterOffset();
    }
    return actor;
}

Entity* GameEngine::createBotPlayer(int32_t slot) {
    Entity* actor = createPlayerCharacter(slot, true, isNonArenaGame());
    if (!actor) return nullptr;
    // The actor comes from the same path as a human's, so local control has to be taken off before
    // the AI controller drives it. An AI controller already on the actor is reused.
    actor->removeComponent<LocalPlayerControllerCpt>(true);
    GulperAIControllerCpt* ai = actor->getComponent<GulperAIControllerCpt>();
    if (!ai) ai = actor->addComponent<GulperAIControllerCpt>(nullptr, true);
    if (ai) {
        // A bot of this game: its flip chance is the one of this game's difficulty.
        ai->reset();
        // One-based, unlike GulperCpt::playerIndex, which holds the slot itself: slot 2 gives 3
        // here and 2 there.
        ai->playerIndex = slot + 1;
    }
    fillPlayerSlot(slot);
    PlayerServices& players = PlayerServices::get();
    players.attachChildTransforms(actor);
    // The device that runs the match drives the bots.
    if (isHostOrOffline()) players.makeCharacterSender(actor);
    else players.makeCharacterReceiver(actor);
    players.refreshCollisionType(actor);
    players.setPlayerDevice(slot + 1, PlayerServices::kBotDevice);
    return actor;
}

Entity* GameEngine::createHumanPlayer(int32_t slot, int32_t playerNumber) {
    Entity* actor = createPlayerCharacter(slot, false, false);
    if (!actor) return nullptr;
    PlayerServices& players = PlayerServices::get();
    LocalPlayerControllerCpt* controller = actor->getComponent<LocalPlayerControllerCpt>();
    // Player numbers 0 and -1 mean no particular player: the controller keeps its number and no
    // device is assigned.
    if (playerNumber != 0 && playerNumber != -1 && controller) {
        controller->controllerNum = playerNumber;
        const int32_t device = players.getPlayerDevice(playerNumber);
        // A player marked as having no device or as a bot gets a device now; one that already has
        // a real device keeps it.
        if (device == PlayerServices::kNoDevice || device == PlayerServices::kBotDevice) players.assignPlayerDevice(playerNumber);
    }
    PlayerSlot& record = PlayerSlots::get()[slot];
    record.name = MatchServices::get().isOnlineGame() ? players.getLocalAccountName() : players.getText(getPlayerColorKey(slot));
    record.kind = PlayerSlot::kLocalHuman;
    record.connectionState = PlayerSlot::kConnected;
    players.makeCharacterSender(actor);
    players.refreshCollisionType(actor);
    return actor;
}

Entity* GameEngine::createRemotePlayer(int32_t slot) {
    Entity* actor = createPlayerCharacter(slot, false, false);
    if (!actor) return nullptr;
    PlayerServices& players = PlayerServices::get();
    PlayerSlot& record = PlayerSlots::get()[slot];
    // The slot number doubles as the player's online index, here and in the guid registration
    // below. A player no longer in the manager's list still gets a character, with an empty name.
    const OnlinePlayerInfo* player = m_online->findPlayer(static_cast<uint16_t>(slot));
    record.name = player ? std::string(player->name) : std::string();
    record.kind = PlayerSlot::kRemote;
    players.attachChildTransforms(actor);
    registerActorGuid(static_cast<uint16_t>(slot), actor);
    players.addOnlinePlayerComponent(actor, static_cast<uint16_t>(slot));
    players.refreshCollisionType(actor);
    players.setPlayerDevice(slot + 1, PlayerServices::kNoDevice);
    return actor;
}

void GameEngine::createPlayers() {
    PlayerServices& players = PlayerServices::get();
    const int32_t mode = GameMode::getMode();
    if (!MatchServices::get().isOnlineGame()) {
        // The tutorial level places its own character.
        if (mode != GameMode::kBattle) return;
        // The device set for each player number decides what its slot becomes. A player without a
        // device gets no actor; only the slot's connection state is written.
        for (int32_t n = 1; n <= kSlots; ++n) {
            const int32_t slot = n - 1;
            const int32_t device = players.getPlayerDevice(n);
            if (device == PlayerServices::kNoDevice) PlayerSlots::get()[slot].connectionState = PlayerSlot::kAbsent;
            else if (device == PlayerServices::kBotDevice) createBotPlayer(slot);
            else createHumanPlayer(slot, n);
        }
        return;
    }
    if (mode == GameMode::kBattle) {
        const std::vector<OnlineMgr::PlayerRecord> remote = m_online->getPlayers();
        const int32_t local = m_online->getLocalPlayerIndex();
        const bool completeWithBots = GameModeServices::get().isCompleteWithBots();
        // The local index is tested first, so it wins over an entry in the remote list. With local
        // index 1 and a remote record for 0, slot 0 becomes remote and slot 1 human; the other
        // slots get bots if the match is completed with bots and stay empty otherwise.
        for (int32_t s = 0; s < kSlots; ++s) {
            bool isRemote = false;
            for (const OnlineMgr::PlayerRecord& record : remote) isRemote = isRemote || record.key == s;
            if (s == local) createHumanPlayer(s, s + 1);
            else if (isRemote) createRemotePlayer(s);
            else if (completeWithBots) createBotPlayer(s);
        }
    }
    // The AI-driven ghosts run on the host and are replayed elsewhere.
    std::vector<Entity*> ghosts;
    // Ghosts are gathered first and given their roles after the walk, so the entity manager is not
    // being iterated while those calls work on the entities. Online games of every mode reach this
    // point; offline ones have returned above.
    getEntityWorld().getEntityMgr().forEachEntity([&](Entity* e) {
        if (e->getComponent<GhostControllerCpt>() && e->hasTag(kTagActive)) ghosts.push_back(e);
    });
    const bool host = m_online->isHost();
    for (Entity* ghost : ghosts) {
        if (host) players.makeCharacterSender(ghost);
        else players.makeCharacterReceiver(ghost);
    }
}

// --- Counts ----------------------------------------------------------------------------------------

int32_t GameEngine::getLocalPlayerIndex() {
    if (MatchServices::get().isOnlineGame()) return m_online->getLocalPlayerIndex();
    const PlayerSlots& slots = PlayerSlots::get();
    const int32_t counted = slots.countPlayers();
    // The first local human wins: a bot in slot 0 and humans in slots 1 and 2 give 1. Without any
    // local human the result is 0 as well, so 0 does not prove that slot 0 is human.
    for (int32_t k = 0; k < counted && k < kSlots; ++k) {
        if (slots[k].kind == PlayerSlot::kLocalHuman) return k;
    }
    return 0;
}

int32_t GameEngine::getPlayerCount() {
    if (!MatchServices::get().isOnlineGame()) return PlayerServices::get().getPlayerCount();
    // The local player is counted separately from the manager's list: two records make three
    // players.
    return 1 + static_cast<int32_t>(m_online->getPlayers().size());
}

int32_t GameEngine::getHumanPlayerCount() {
    if (!MatchServices::get().isOnlineGame()) return PlayerServices::get().getPlayerWithDeviceCount();
    // In an online battle completed with bots every slot counts, whoever fills it, so the result
    // is not a number of people there.
    if (GameMode::getMode() == GameMode::kBattle && GameModeServices::get().isCompleteWithBots()) return kSlots;
    return 1 + static_cast<int32_t>(m_online->getPlayers().size());
}

bool GameEngine::isHostOrOffline() { return MatchServices::get().isOnlineGame() ? m_online->isHost() : true; }
