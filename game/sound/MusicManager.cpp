/*
 * Plays one music track at a time from a sound bank, each track known by the hash of its name. A
 * play request either replaces the track at once through startNow or leaves an id and a delay,
 * which execute counts down frame by frame. execute also shifts the player's time into a previous
 * and current pair, the only input of the beat queries. load has to create the bank before a
 * request can sound.
 */
#include "game/sound/MusicManager.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Random.h"
#include "game/sound/SoundBankFiles.h"
#include "game/world/CubeSkinSetting.h"

#include <array>

using namespace Kesto;

MusicManager* MusicManager::s_instance = nullptr;

namespace {

// Indexed by the Track value, so the order must match the enum: Track::HurryLoop is 8 and finds
// "ingame_hurry_loop".
constexpr std::array<const char*, MusicManager::kTrackCount> kNames = {
    "menu_loop", "ingame_loop", "ingame_loop_2", "ingame_loop_3", "jingle_win_loop",
    "jingle_superwin_loop", "jingle_lose_loop", "jingle_superlose_loop", "ingame_hurry_loop", "splash_loop"};

// The ids are hashed on the first call, so a caller running during another file's static
// initialisation still gets a filled table.
const std::array<uint32_t, MusicManager::kTrackCount>& trackIds() {
    static const std::array<uint32_t, MusicManager::kTrackCount> ids = [] {
        std::array<uint32_t, MusicManager::kTrackCount> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = HashedName(kNames[i]).value;
        return out;
    }();
    return ids;
}
// Forces the hashing at start-up; the comma expression only supplies a value to initialise with.
[[maybe_unused]] const bool s_registered = (trackIds(), true);

// By default the music follows the current cube-skin setting.
int32_t currentSkinKind() { return currentCubeSkinSetting().kind; }
MusicManager::SkinKindQuery s_skinKind = &currentSkinKind;

} // namespace

MusicManager::MusicManager() { s_instance = this; }

MusicManager::~MusicManager() {
    MusicManager::unload();
    // A newer manager may have taken over the global pointer, and then it stays.
    if (s_instance == this) s_instance = nullptr;
}

const char* MusicManager::nameOf(Track track) {
    const auto i = static_cast<size_t>(track);
    return i < kNames.size() ? kNames[i] : "";
}

uint32_t MusicManager::idOf(Track track) {
    const auto i = static_cast<size_t>(track);
    return i < kNames.size() ? trackIds()[i] : 0;
}

void MusicManager::setSkinKindQuery(SkinKindQuery query) { s_skinKind = query ? query : &currentSkinKind; }

void MusicManager::load() {
    unload();
    AudioMgr* audio = AudioMgr::getSingleton();
    m_bank = audio ? audio->createSoundBank() : nullptr;
    if (!m_bank) return;
    const bool loaded = m_bank->load(kBankName, SoundBank::kFormatLua);
    checkLoadedBank(*m_bank, kBankName, loaded);
    m_bank->prepare();
}

void MusicManager::unload() {
    if (!m_bank) return;
    m_bank->stopAll();
    m_bank->unload();
    delete m_bank;
    m_bank = nullptr;
    m_currentHandle = 0;
}

void MusicManager::start() {
    m_paused = false;
    m_pauseCount = 0;
}

void MusicManager::stop() {
    if (m_bank) m_bank->stopAll();
    m_paused = false;
    m_pauseCount = 0;
}

void MusicManager::setPaused(bool paused) {
    if (m_bank) m_bank->setPaused(paused);
    m_paused = paused;
}

// Needs a bank: callers test m_bank first. Clearing the delay makes an immediate start cancel a
// pending one.
void MusicManager::startNow(uint32_t id) {
    m_bank->stopAll();
    m_currentMusicId = id;
    m_pendingDelay = 0;
    m_currentHandle = m_bank->play(id);
}

void MusicManager::play(Track track, int64_t delay) {
    const uint32_t id = idOf(track);
    if (m_currentMusicId == id) return;
    if (delay >= 1) {
        m_pendingDelay = delay;
        m_pendingMusicId = id;
        return;
    }
    // Without a bank the current id is left unchanged, so the same request is not taken for a
    // repeat later.
    if (m_bank) startNow(id);
}

void MusicManager::playIngameLoop(int64_t delay) {
    if (!m_ingameLoopStarted) {
        m_ingameLoopStarted = true;
        if (delay >= 1) {
            m_pendingDelay = delay;
            m_pendingMusicId = idOf(Track::IngameLoop);
        } else if (m_bank) {
            startNow(idOf(Track::IngameLoop));
        }
        return;
    }
    // For example, 26 leaves 6 and keeps the main loop, while 27 leaves 7 and takes the
    // alternative.
    const int32_t r = randomInt();
    const int32_t kind = s_skinKind();
    if (kind < 0 || kind > 3 || !m_bank) return;
    const Track alternative = kind == 1 ? Track::IngameLoop3 : Track::IngameLoop2;
    startNow(idOf(r % 10 < 7 ? Track::IngameLoop : alternative));
}

void MusicManager::stopMusic() {
    if (!m_bank) return;
    m_bank->stopAll();
    m_currentHandle = 0;
    m_currentMusicId = 0;
}

int32_t MusicManager::execute(int64_t dt) {
    if (m_bank && m_bank->isHandleValid(m_currentHandle)) {
        m_bank->update(dt);
        // The old time is saved before the new one is read, so the pair spans exactly one update.
        m_previousTime = m_currentTime;
        if (AudioPlayer* player = m_bank->getPlayer(m_currentHandle)) m_currentTime = player->getTime();
    }
    if (m_pendingDelay >= 1) {
        // A delay of 100 with frames of 16 ms starts the track on the seventh frame, when the rest
        // falls to -12.
        m_pendingDelay -= dt;
        if (m_pendingDelay <= 0 && m_bank) startNow(m_pendingMusicId);
    }
    return -1;
}

// The position within the beat drops when a boundary is passed: from 1400 to 1420 ms it goes from
// 1400 to 8.
bool MusicManager::hasBeatElapsed() const {
    const auto current = static_cast<int32_t>(m_currentTime % kBeatMs);
    const auto previous = static_cast<int32_t>(m_previousTime % kBeatMs);
    return current < previous;
}

float MusicManager::getBeatPosition() const { return static_cast<float>(m_currentTime) / 1412.0f; }

void MusicManager::pushPause() {
    ++m_pauseCount;
    if (!m_paused) setPaused(true);
}

// Only the pop matching the first push resumes the music; surplus pops are ignored, so the count
// stays at zero or above.
void MusicManager::popPause() {
    if (m_pauseCount <= 0) return;
    if (--m_pauseCount == 0) setPaused(false);
}
