/*
 * Plays the level's sound effects from one sound bank, which load creates and unload deletes. An
 * Effect is used as an index into the name and id tables, and the id is what the bank is asked to
 * play or stop. Until load has succeeded in creating a bank, playing does nothing and returns 0.
 * Pauses are counted, so several callers can hold the sound paused at once.
 */
#include "game/sound/LevelSFXMgr.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Random.h"
#include "engine/core/threads/Thread.h"
#include "engine/time/TimeMgr.h"
#include "game/sound/SoundBankFiles.h"

#include <array>

using namespace Kesto;

LevelSFXMgr* LevelSFXMgr::s_instance = nullptr;

namespace {

#define LEVEL_SFX_NAME(name) #name,
// Each entry of the effect list becomes its own name as a string. The Effect value is the index,
// so both must keep the same order.
constexpr std::array<const char*, LevelSFXMgr::kEffectCount> kNames = {LEVEL_SFX_EFFECTS(LEVEL_SFX_NAME)};
#undef LEVEL_SFX_NAME

// The ids, hashed and registered with their names once, at start-up.
const std::array<uint32_t, LevelSFXMgr::kEffectCount>& effectIds() {
    // Being a local static, the table is filled on first use, so start-up code elsewhere that asks
    // for an id early still gets a finished table.
    static const std::array<uint32_t, LevelSFXMgr::kEffectCount> ids = [] {
        std::array<uint32_t, LevelSFXMgr::kEffectCount> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = HashedName(kNames[i]).value;
        return out;
    }();
    return ids;
}
// The comma expression exists only to call effectIds at start-up; the value itself is not used.
[[maybe_unused]] const bool s_registered = (effectIds(), true);

using Effect = LevelSFXMgr::Effect;
constexpr Effect kAirStrikes[] = {Effect::airStrikeExplosion01, Effect::airStrikeExplosion02, Effect::airStrikeExplosion03,
                                  Effect::airStrikeExplosion04};
constexpr Effect kFireworks[] = {Effect::PodiumFirework1, Effect::PodiumFirework2, Effect::PodiumFirework3,
                                 Effect::PodiumFirework4};
constexpr Effect kFireworkLoops[] = {Effect::PodiumFireworkLoop1, Effect::PodiumFireworkLoop2, Effect::PodiumFireworkLoop3,
                                     Effect::PodiumFireworkLoop4};
constexpr Effect kBadges[] = {Effect::LeagueBadgesIn1, Effect::LeagueBadgesIn2, Effect::LeagueBadgesIn3,
                              Effect::LeagueBadgesIn4, Effect::LeagueBadgesIn5};

} // namespace

LevelSFXMgr::LevelSFXMgr() { s_instance = this; }

LevelSFXMgr::~LevelSFXMgr() {
    // The latest manager built is the instance, so destroying an older one must not clear the
    // newer one's registration.
    if (s_instance == this) s_instance = nullptr;
}

const char* LevelSFXMgr::nameOf(Effect effect) {
    const auto i = static_cast<size_t>(effect);
    return i < kNames.size() ? kNames[i] : "";
}

uint32_t LevelSFXMgr::idOf(Effect effect) {
    const auto i = static_cast<size_t>(effect);
    return i < kNames.size() ? effectIds()[i] : 0;
}

void LevelSFXMgr::setPaused(bool paused) {
    if (m_bank) m_bank->setPaused(paused);
    m_paused = paused;
}

void LevelSFXMgr::load() {
    unload(); // a second load replaces the bank
    AudioMgr* audio = AudioMgr::getSingleton();
    m_bank = audio ? audio->createSoundBank() : nullptr;
    if (!m_bank) return;
    const bool loaded = m_bank->load(kBankName, SoundBank::kFormatLua);
    // A failed load is passed on to checkLoadedBank, but the bank is kept, so m_bank being set
    // does not prove that its sounds were loaded.
    checkLoadedBank(*m_bank, kBankName, loaded);
    m_bank->prepare();
}

void LevelSFXMgr::unload() {
    if (!m_bank) return;
    m_bank->unload();
    delete m_bank;
    m_bank = nullptr;
}

void LevelSFXMgr::resetPause() {
    m_paused = false;
    m_pauseCount = 0;
}

void LevelSFXMgr::stopAll() {
    if (m_bank) m_bank->stopAll();
    resetPause();
}

int32_t LevelSFXMgr::update(int64_t dt) {
    if (m_bank) m_bank->update(dt);
    return -1;
}

uint32_t LevelSFXMgr::play(uint32_t id) { return m_bank ? m_bank->play(id) : 0; }

// Only the first of nested pauses reaches the bank. After two pushes, one pop leaves the count at
// 1 and the sound paused; the second pop resumes it.
void LevelSFXMgr::pushPause() {
    ++m_pauseCount;
    if (!m_paused) setPaused(true);
}

void LevelSFXMgr::popPause() {
    // Ignores a pop without a matching push, including one that arrives after stopAll has reset
    // the count, so the count never goes below 0.
    if (m_pauseCount <= 0) return;
    if (--m_pauseCount == 0) setPaused(false);
}

void LevelSFXMgr::stop(std::initializer_list<Effect> effects) {
    for (Effect effect : effects) {
        if (!m_bank) return;
        m_bank->stopAll(idOf(effect));
    }
}

uint32_t LevelSFXMgr::playAirStrikeExplosion() {
    if (!m_bank) return 0;
    // The cast to unsigned keeps the index from being negative: -1 becomes 4294967295, and the
    // remainder by 4 is 3.
    const auto r = static_cast<uint32_t>(randomInt());
    return play(kAirStrikes[r % 4]);
}

void LevelSFXMgr::playPodiumFireworks(uint32_t count) {
    // Counts outside 2 to 4 become 1, which keeps the index inside the four-entry tables: 3 stays
    // 3, while 0 and 7 both give 1.
    const uint32_t n = count >= 2 && count <= 4 ? count : 1;
    for (uint32_t i = 0; i < n && m_bank; ++i) play(kFireworks[i]);
    for (uint32_t i = 0; i < n && m_bank; ++i) play(kFireworkLoops[i]);
}

// Stops all four fireworks and loops, so the caller need not remember the count it started.
void LevelSFXMgr::stopPodiumFireworks() {
    stop({Effect::PodiumFirework1, Effect::PodiumFirework2, Effect::PodiumFirework3, Effect::PodiumFirework4,
          Effect::PodiumFireworkLoop1, Effect::PodiumFireworkLoop2, Effect::PodiumFireworkLoop3, Effect::PodiumFireworkLoop4});
}

void LevelSFXMgr::stopBattleArenaReveal() {
    stop({Effect::BattleArenaPowerUpWheel, Effect::BattleArenaRainbowCardsReveal, Effect::BattleArenaRainbowCards,
          Effect::BattleArenaOptionsBarReveal1, Effect::BattleArenaOptionsBarReveal2, Effect::BattleArenaOptionsBarReveal3,
          Effect::BattleArenaOptionsBarReveal4, Effect::BattleArenaOptionsBarReveal5, Effect::BattleArenaOptionsBarReveal6,
          Effect::BattleArenaOptionsBar});
}

uint32_t LevelSFXMgr::playLeagueBadgesIn() {
    if (!m_bank) return 0;
    // A reference to the shared seed, so drawing a badge sound also moves on the sequence for its
    // other users.
    uint32_t& state = *getRandomSeed();
    // A seed of 0 would stay 0 through the multiplication, so the clock replaces it. Without a
    // time manager it remains 0 and the first badge sound plays.
    if (state == 0) {
        TimeMgr* time = TimeMgr::getSingleton();
        state = time ? static_cast<uint32_t>(time->getSystemTimeUs()) : 0;
    }
    // From a state of 1 the new state is 48271, whose remainder by 5 is 1, so LeagueBadgesIn2
    // plays.
    state = (state * 48271u) % 2147483647u;
    return play(kBadges[state % 5]);
}
