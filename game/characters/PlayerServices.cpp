/*
 * Supplies the default behaviour behind player set-up: device assignment, texts, bot identity and
 * the switch of a character between sending and receiving its state. Callers reach it through
 * get(), which asks the current game services, so an installed subclass can replace single calls.
 * Device queries prefer the input mapper and fall back to the table held here; the character calls
 * add and remove components or pass the work to GulperSystem.
 */
#include "game/characters/PlayerServices.h"
#include "game/world/GameServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/text/TextMgr.h"
#include "engine/time/TimeMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerCharacters.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/world/OnlineComponents.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/OnlineDevice.h"

#include <cstring>

namespace {
// Players count from 1 here, whereas CharacterEngine's slots count from 0; table accesses
// therefore subtract 1.
bool isPlayerNumber(int32_t player) { return player >= 1 && player <= PlayerServices::kPlayerCount; }
} // namespace

PlayerServices& PlayerServices::get() { return GameServices::current().serviceOf<PlayerServices>(); }

void PlayerServices::install(PlayerServices* services) { GameServices::current().install(services); }

int32_t PlayerServices::getPlayerDevice(int32_t player) {
    if (!isPlayerNumber(player)) return kNoDevice;
    if (const BrovaInputMapper* mapper = BrovaInputMapper::getInstance())
        return static_cast<int32_t>(mapper->getPlayerDevice(player));
    return devices[static_cast<size_t>(player - 1)];
}

// The loop reaches the higher players only when the device is kNoDevice. Setting player 2 to 0
// clears 2, 3 and 4; setting player 2 to 3 writes player 2 and stops. Each value goes to the table
// and, if there is one, to the mapper, so both agree.
void PlayerServices::setPlayerDevice(int32_t player, int32_t device) {
    if (!isPlayerNumber(player)) return;
    BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
    for (int32_t n = player; n <= kPlayerCount; ++n) {
        if (n > player && device != kNoDevice) break;
        const int32_t value = n == player ? device : kNoDevice;
        devices[static_cast<size_t>(n - 1)] = value;
        if (mapper) mapper->setPlayerDevice(n, static_cast<PlayerDeviceKind>(value));
    }
}

void PlayerServices::assignPlayerDevice(int32_t player) {
    if (!isPlayerNumber(player)) return;
    int32_t& device = devices[static_cast<size_t>(player - 1)];
    // The number depends on the player, which keeps the handed-out devices distinct: player 1 gets
    // 2, player 4 gets 5. A real device already in the table is kept.
    if (device == kNoDevice || device == kBotDevice) device = kFirstRealDevice + player - 1;
}

int32_t PlayerServices::findPlayerWithDisconnectedPad() {
    const BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
    return mapper ? mapper->findPlayerWithDisconnectedPad() : -1;
}

// Bots count here but not in getPlayerWithDeviceCount: devices 2, 1, 0, 0 give 2 here and 1 there.
int32_t PlayerServices::getPlayerCount() {
    int32_t count = 0;
    for (int32_t n = 1; n <= kPlayerCount; ++n) count += getPlayerDevice(n) != kNoDevice;
    return count;
}

int32_t PlayerServices::getPlayerWithDeviceCount() {
    int32_t count = 0;
    for (int32_t n = 1; n <= kPlayerCount; ++n) {
        const int32_t device = getPlayerDevice(n);
        count += device != kNoDevice && device != kBotDevice;
    }
    return count;
}

std::string PlayerServices::getText(const std::string& key) {
    Kesto::TextMgr* texts = Kesto::TextMgr::getSingleton();
    if (!texts) return key;
    std::string text = texts->getStringValue(key.c_str());
    // An empty text also falls back to the key, so a missing translation shows up as its key
    // instead of a blank.
    return text.empty() ? key : text;
}

std::string PlayerServices::getCharacterDisplayKey(int32_t slot, uint32_t* randomState) {
    (void)randomState;
    return CharacterEngine::getPlayerColorKey(slot);
}

LeagueRanking PlayerServices::getBotRanking(const std::string& name) {
    // A badge per name that stays for the whole league period.
    return pickLeagueRankingForName(name);
}

// Without a random state the overload that needs only the name draws the costume. With one, the
// current week of the year takes part too, or 0 when there is no time manager.
SkinCostume PlayerServices::pickRandomSkin(const std::string& name, uint32_t* randomState) {
    if (!randomState) return ::pickRandomSkin(name);
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    return ::pickRandomSkin(name, *randomState, time ? time->getCurrentWeekOfYear() : 0);
}

// Removes the opposite role first, as makeCharacterReceiver does, so a character does not hold
// both components. An existing sender component is left untouched.
void PlayerServices::makeCharacterSender(Kesto::Entity* character) {
    if (!character) return;
    character->removeComponent<CharacterReceiverCpt>(true);
    if (!character->getComponent<CharacterSenderCpt>()) character->addComponent<CharacterSenderCpt>(nullptr, true);
}

void PlayerServices::makeCharacterReceiver(Kesto::Entity* character) {
    if (!character) return;
    character->removeComponent<CharacterSenderCpt>(true);
    CharacterReceiverCpt* receiver = character->getComponent<CharacterReceiverCpt>();
    if (!receiver) receiver = character->addComponent<CharacterReceiverCpt>(nullptr, true);
    // Set for an existing receiver as well, so a repeated call restarts its time.
    if (CharacterEngine* engine = CharacterEngine::getInstance(); receiver && engine) receiver->startTime = engine->getGameTime();
}

// Turns the character into one played from elsewhere: local control is removed and it becomes a
// receiver. Calling it again reuses the component and updates index and name.
void PlayerServices::addOnlinePlayerComponent(Kesto::Entity* character, uint16_t index) {
    if (!character) return;
    OnlinePlayerCpt* player = character->getComponent<OnlinePlayerCpt>();
    if (!player) player = character->addComponent<OnlinePlayerCpt>(nullptr, true);
    if (!player) return;
    player->onlineIndex = static_cast<int16_t>(index);
    // The whole stored name, at most 127 characters.
    CharacterEngine* engine = CharacterEngine::getInstance();
    const char* name = engine ? getOnlinePlayerName(*engine, index) : nullptr;
    // The bound leaves one byte for the terminator written below; without an engine or a name, n
    // is 0 and the name becomes empty.
    const size_t n = name ? strnlen(name, sizeof(player->name) - 1) : 0;
    if (n) std::memcpy(player->name, name, n);
    player->name[n] = 0;
    character->removeComponent<LocalPlayerControllerCpt>(true);
    makeCharacterReceiver(character);
}

void PlayerServices::applyCostumeElement(Kesto::Entity* character, const SkinElement& element) {
    if (!character || element.partType <= 1) return;
    // The hat's name is recorded on the component before GulperSystem applies the element.
    if (GulperCpt* gulper = character->getComponent<GulperCpt>()) gulper->hat.name = element.name;
    GulperSystem::applySkinElement(character, element);
}

void PlayerServices::refreshCollisionType(Kesto::Entity* character) { GulperSystem::refreshCollisionTypeOf(character); }
