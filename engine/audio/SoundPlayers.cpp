/*
 * Plays the sounds of a bank by building a tree of players that mirrors the definitions. A
 * definition's createPlayer() enters requested(), and composites and tuned sounds make their
 * children through PlayerBuild::playerOf(), so one request bounds the whole tree. Each player owns
 * the players beneath it and keeps a reference to its definition, which must therefore outlive it.
 * After start(), time reaches the leaves through execute(dt), which also runs out delays and moves
 * sequences on. Volume, pitch and other settings travel down the same tree.
 */
#include "engine/audio/SoundPlayers.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/core/math/Random.h"

#include <cstdio>

namespace Kesto {

namespace {

// A random fraction in steps of 1/1000 from 0 to 0.999.
float drawFraction() { return static_cast<float>(randomInt() % 1000) / 1000.0f; }

} // namespace

// ---- Delayed inner player ------------------------------------------------------------------------

DelayedInnerPlayer::~DelayedInnerPlayer() { delete m_inner; }

// Starts the inner player in the one call where the elapsed time crosses the delay. With a delay
// of 100 and steps of 40 the totals are 40, 80 and 120, so the third call starts it. A delay of 0
// is never crossed here, which is why the start() methods handle it themselves. While paused the
// delay does not run down.
int32_t DelayedInnerPlayer::execute(int64_t dt) {
    if (isFinished() || isPaused()) return 0;
    const int64_t before = m_elapsed;
    m_elapsed += dt;
    if (before < m_delay && m_elapsed >= m_delay) m_inner->start();
    m_inner->execute(dt);
    return -1;
}

// The negative time marks this player as finished, so a stop during the delay also cancels the
// pending start until start() sets the time back to 0.
void DelayedInnerPlayer::stop() {
    m_inner->stop();
    m_elapsed = -1;
}

bool DelayedInnerPlayer::isFinished() {
    if (m_elapsed < 0) return true;
    // Still waiting counts as not finished; asking the inner player here could end the sound
    // before it was ever started.
    if (m_elapsed < m_delay) return false;
    return m_inner->isFinished();
}

// ---- BaseSoundPlayer -----------------------------------------------------------------------------

BaseSoundPlayer* BaseSoundPlayer::create(BaseSound& definition) {
    // The definition has no platform sound to offer unless one is held, so null here means no
    // player rather than a silent one.
    Sound* sound = definition.getSound();
    AudioPlayer* inner = sound ? sound->createPlayer(0) : nullptr;
    return inner ? new BaseSoundPlayer(definition, inner) : nullptr;
}

// Copies the definition's fixed settings to the inner player. The random parts are left to
// start(), which draws them afresh for every playback.
BaseSoundPlayer::BaseSoundPlayer(BaseSound& definition, AudioPlayer* inner)
    : DelayedInnerPlayer(inner),
      m_definition(definition),
      m_volume(definition.getVolume()),
      m_pitch(definition.pitch),
      m_pan(definition.pan) {
    m_inner->setPitch(definition.pitch);
    setCategory(static_cast<int32_t>(definition.channel));
    setLooping(definition.isLoop);
    setFlag(definition.isSpatial);
    setReferenceDistance(definition.distanceRef);
    setMaxDistance(definition.distanceMax);
    setConeInnerAngle(definition.angleIn);
    setConeOuterAngle(definition.angleOut);
}

void BaseSoundPlayer::start() {
    const BaseSound& d = m_definition;
    // Time 0 also takes the player out of the finished state left by stop().
    m_elapsed = 0;
    m_delay = d.delay;
    // The test guards the remainder against a divisor of zero. A delay of 100 with 200 to add
    // gives a value from 100 to 299.
    if (d.randomDelayToAdd != 0) m_delay += randomInt() % d.randomDelayToAdd;
    m_pitch = d.pitch;
    if (d.randomPitchToAdd != 0.0f) m_pitch += d.randomPitchToAdd * drawFraction();
    // The caller's factor is kept apart from the drawn pitch, so it survives a restart. With pitch
    // 1.0, 0.2 to add and a fraction of 0.5 the draw is 1.1, and a factor of 2 sends 2.2.
    m_inner->setPitch(m_pitch * m_pitchFactor);
    m_volume = d.volume;
    if (d.randomVolumeToAdd != 0.0f) m_volume += d.randomVolumeToAdd * drawFraction();
    m_inner->setVolume(m_volume * m_volumeFactor);
    m_pan = d.pan;
    if (d.randomPanToAdd != 0.0f) m_pan += d.randomPanToAdd * drawFraction();
    m_inner->setPan(m_pan + m_panInput * d.panRatio);
    // execute() starts the inner player when the delay is crossed, which cannot happen for a delay
    // of 0, so that case starts at once.
    if (m_delay == 0) m_inner->start();
}

void BaseSoundPlayer::setVolume(float v) {
    m_volumeFactor = v;
    m_inner->setVolume(m_volume * v);
}

void BaseSoundPlayer::setPitch(float v) {
    m_pitchFactor = v;
    m_inner->setPitch(m_pitch * v);
}

// Pan adds up where volume and pitch multiply. With a drawn pan of 0.1, a ratio of 0.5 and v of
// 0.6 the inner player gets 0.4.
void BaseSoundPlayer::setPan(float v) {
    m_panInput = v;
    m_inner->setPan(m_pan + m_definition.panRatio * v);
}

void BaseSoundPlayer::setCategory(int32_t category) {
    m_category = category;
    // Category 0 is recorded but not passed on, so the inner player keeps the category it has.
    if (category != 0) m_inner->setCategory(category);
}

Sound* BaseSoundPlayer::getSound() { return &m_definition; }

// ---- TunedSoundPlayer ----------------------------------------------------------------------------

TunedSoundPlayer* TunedSoundPlayer::create(TunedSound& definition) {
    // Going through the build counts the target's player against the bounds of the request. A null
    // target or a request past its bounds gives null, and no tuned player is made around it.
    AudioPlayer* inner = PlayerBuild::playerOf(definition.soundRef.target);
    return inner ? new TunedSoundPlayer(definition, inner) : nullptr;
}

TunedSoundPlayer::TunedSoundPlayer(TunedSound& definition, AudioPlayer* inner)
    : DelayedInnerPlayer(inner), m_definition(definition), m_pitchFactor(definition.pitch),
      m_volumeFactor(definition.volume) {
    // The definition's pitch and volume are already held as factors by the initializer list when
    // the setters run with a neutral 1.
    setCategory(static_cast<int32_t>(definition.getCategory()));
    setPitch(1.0f);
    setVolume(1.0f);
}

void TunedSoundPlayer::start() {
    m_elapsed = 0;
    // The delay is read again at each start, so a change to the definition takes effect at the
    // next playback.
    m_delay = m_definition.delay;
    if (m_delay == 0) m_inner->start();
}

// ---- MusicSequencePlayer -------------------------------------------------------------------------

MusicSequencePlayer::MusicSequencePlayer(MusicSequence& definition)
    : m_definition(definition), m_inner(AudioMgr::getSingleton()->createSequencePlayer()) {
    // The parts are handed to the sequence player and no pointer to them is kept here, so the
    // ownership policy is set before the first one is queued.
    m_inner->setOwnershipPolicy(kPolicyOwned);
    queueFrom(0);
}

MusicSequencePlayer::~MusicSequencePlayer() { delete m_inner; }

// Queues the parts from index up to and including the first looping one. With an intro, a looping
// A and a B, index 0 queues the intro and A, while B has to be reached by setState(2). A negative
// index counts as 0, and one past the end queues nothing.
void MusicSequencePlayer::queueFrom(int32_t index) {
    AudioMgr* audio = AudioMgr::getSingleton();
    const auto& states = m_definition.states;
    for (size_t i = static_cast<size_t>(index < 0 ? 0 : index); i < states.size(); ++i) {
        // A state whose file makes no player adds no part; the music goes on without it.
        m_inner->addPlayerLooping(audio->createStreamedPlayer(states[i].file.c_str()), states[i].isLoop);
        // A looping part holds the music until setState() releases it, and setState() queues its
        // own parts, so anything added after the loop would be dropped unheard.
        if (states[i].isLoop) break;
    }
}

void MusicSequencePlayer::start() {
    m_elapsed = 0;
    m_inner->setCategory(getCategory());
    m_inner->start();
    // Goes back to the first state after an earlier setState(). When the state is already 0 this
    // returns at once and the queued parts stay.
    setState(0);
}

// Replaces the waiting parts with those of the new state, then takes the loop off the current part
// so that the music can move on to them. Asking for the present state again changes nothing, which
// keeps its loop running.
void MusicSequencePlayer::setState(int32_t index) {
    if (index == m_state) return;
    m_inner->dropQueued();
    queueFrom(index);
    m_inner->setCurrentLooping(false);
    m_state = index;
}

int32_t MusicSequencePlayer::execute(int64_t dt) {
    if (isFinished()) return 0;
    m_elapsed += dt;
    m_inner->execute(dt);
    return -1;
}

void MusicSequencePlayer::stop() {
    m_inner->stop();
    m_elapsed = -1;
}

void MusicSequencePlayer::setVolume(float v) {
    m_volume = v;
    // The caller's value is stored unscaled and multiplied by the definition's volume on the way
    // down: 0.5 on a definition of 0.8 sends 0.4.
    m_inner->setVolume(v * m_definition.volume);
}

void MusicSequencePlayer::setPitch(float v) { m_inner->setPitch(v); }
void MusicSequencePlayer::load() { m_inner->load(); }
void MusicSequencePlayer::unload() { m_inner->unload(); }
void MusicSequencePlayer::pause() { m_inner->pause(); }
void MusicSequencePlayer::resume() { m_inner->resume(); }
Sound* MusicSequencePlayer::getSound() { return &m_definition; }

// ---- Composites ----------------------------------------------------------------------------------

CompositeAudioPlayer::~CompositeAudioPlayer() {
    for (AudioPlayer* child : m_children) delete child;
}

template <class Definition>
void CompositeAudioPlayer::makeChildren(Definition& definition) {
    // References that give no player are skipped, so the list holds no null and the loops over it
    // need no test. Positions can therefore differ from the definition's: if the second of three
    // gives none, child 1 belongs to the third reference.
    for (SoundRef& ref : definition.sounds)
        if (AudioPlayer* child = PlayerBuild::playerOf(ref.target)) m_children.push_back(child);
}

void CompositeAudioPlayer::load() {
    for (AudioPlayer* child : m_children) child->load();
}
void CompositeAudioPlayer::unload() {
    for (AudioPlayer* child : m_children) child->unload();
}
void CompositeAudioPlayer::setCategory(int32_t category) {
    m_category = category;
    // Category 0 leaves the children with the categories from their own definitions.
    if (category == 0) return;
    for (AudioPlayer* child : m_children) child->setCategory(category);
}

// Reaches all children, playing or not, so a sequence's later sounds already carry the setting
// when their turn comes.
#define KESTO_TO_ALL(call) \
    for (AudioPlayer * child : m_children) child->call;
void CompositeAudioPlayer::setFlag(bool v) { KESTO_TO_ALL(setFlag(v)) }
void CompositeAudioPlayer::setPan(float v) { KESTO_TO_ALL(setPan(v)) }
void CompositeAudioPlayer::setVolume(float v) { KESTO_TO_ALL(setVolume(v)) }
void CompositeAudioPlayer::setVolumeFactor(float v) { KESTO_TO_ALL(setVolumeFactor(v)) }
void CompositeAudioPlayer::setLooping(bool v) { KESTO_TO_ALL(setLooping(v)) }
void CompositeAudioPlayer::setPitch(float v) { KESTO_TO_ALL(setPitch(v)) }
void CompositeAudioPlayer::refreshVolume() { KESTO_TO_ALL(refreshVolume()) }
void CompositeAudioPlayer::setSourcePosition(float x, float y, float z) { KESTO_TO_ALL(setSourcePosition(x, y, z)) }
void CompositeAudioPlayer::setVelocity(float x, float y, float z) { KESTO_TO_ALL(setVelocity(x, y, z)) }
void CompositeAudioPlayer::setDirection(float x, float y, float z) { KESTO_TO_ALL(setDirection(x, y, z)) }
void CompositeAudioPlayer::setConeInnerAngle(float v) { KESTO_TO_ALL(setConeInnerAngle(v)) }
void CompositeAudioPlayer::setConeOuterAngle(float v) { KESTO_TO_ALL(setConeOuterAngle(v)) }
void CompositeAudioPlayer::setConeOuterGain(float v) { KESTO_TO_ALL(setConeOuterGain(v)) }
void CompositeAudioPlayer::setReferenceDistance(float v) { KESTO_TO_ALL(setReferenceDistance(v)) }
void CompositeAudioPlayer::setRolloffFactor(float v) { KESTO_TO_ALL(setRolloffFactor(v)) }
void CompositeAudioPlayer::setMaxDistance(float v) { KESTO_TO_ALL(setMaxDistance(v)) }
#undef KESTO_TO_ALL

// Declares a variable and returns, so it has to be the whole body of a getter. The answer comes
// from the one child that asked() names, or is the fallback when there is none.
#define KESTO_ASK(call, fallback) \
    AudioPlayer* child = asked(); \
    return child ? child->call : fallback;
float CompositeAudioPlayer::getPan() { KESTO_ASK(getPan(), 0.0f) }
float CompositeAudioPlayer::getVolume() { KESTO_ASK(getVolume(), 0.0f) }
bool CompositeAudioPlayer::isLooping() { KESTO_ASK(isLooping(), false) }
bool CompositeAudioPlayer::isGeneric(){KESTO_ASK(isGeneric(), false)} AudioVector CompositeAudioPlayer::getSourcePosition(){KESTO_ASK(getSourcePosition(), AudioVector{})} AudioVector CompositeAudioPlayer::getVelocity(){KESTO_ASK(getVelocity(), AudioVector{})} AudioVector CompositeAudioPlayer::getDirection() { KESTO_ASK(getDirection(), AudioVector{}) }
float CompositeAudioPlayer::getConeInnerAngle() { KESTO_ASK(getConeInnerAngle(), 0.0f) }
float CompositeAudioPlayer::getConeOuterAngle() { KESTO_ASK(getConeOuterAngle(), 0.0f) }
float CompositeAudioPlayer::getConeOuterGain() { KESTO_ASK(getConeOuterGain(), 0.0f) }
float CompositeAudioPlayer::getReferenceDistance() { KESTO_ASK(getReferenceDistance(), 0.0f) }
float CompositeAudioPlayer::getRolloffFactor() { KESTO_ASK(getRolloffFactor(), 0.0f) }
float CompositeAudioPlayer::getMaxDistance() { KESTO_ASK(getMaxDistance(), 0.0f) }
#undef KESTO_ASK

// ---- RandomizedSoundPlayer -----------------------------------------------------------------------

RandomizedSoundPlayer::RandomizedSoundPlayer(RandomizedSound& definition)
    : m_definition(definition), m_avoidRepetition(definition.avoidRepetition) {
    for (size_t i = 0; i < definition.sounds.size(); ++i) {
        AudioPlayer* child = PlayerBuild::playerOf(definition.sounds[i].target);
        if (!child) continue;
        child->load();
        // Weights are matched by the position in the definition, before skipped references shift
        // the children, and a missing weight counts as 1. Three sounds with weights 2 and 5, the
        // second giving no player, end up with weights 2 and 1.
        const float weight = i < definition.weights.size() ? definition.weights[i] : 1.0f;
        m_children.push_back(child);
        m_weights.push_back(weight);
        m_totalWeight += weight;
    }
    setCategory(static_cast<int32_t>(definition.getCategory()));
}

AudioPlayer* RandomizedSoundPlayer::chosen() const {
    return m_current >= 0 && static_cast<size_t>(m_current) < m_children.size() ? m_children[static_cast<size_t>(m_current)]
                                                                                : nullptr;
}

// Makes a weighted choice, leaving out the last one when repetition is to be avoided. With weights
// 1, 2 and 3 and last index 1 the total is 6 - 2 = 4. For x = 2.5, child 0 does not cover it and
// leaves 1.5, child 1 is skipped, and child 2 is chosen as 1.5 is within 3.
void RandomizedSoundPlayer::start() {
    if (m_children.empty()) return;
    // The child chosen before is stopped, so it never sounds on unattended.
    AudioPlayer* previous = chosen();
    // The last choice comes from the definition, so several players of the same sound also avoid
    // repeating one another.
    m_last = m_definition.lastIndex;
    m_current = 0;
    float total = m_totalWeight;
    const int32_t count = static_cast<int32_t>(m_children.size());
    // A single child has to repeat; leaving it out would leave nothing to choose from.
    if (count < 2) m_avoidRepetition = false;
    const bool avoid = m_avoidRepetition && m_last >= 0 && m_last < count;
    if (avoid) total -= m_weights[static_cast<size_t>(m_last)];
    // The constant brings a randomInt() of 2147483647 to about 1, which puts x between 0 and the
    // total.
    float x = total * static_cast<float>(randomInt()) * 4.656613e-10f;
    int32_t choice = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (avoid && i == m_last) continue;
        if (x <= m_weights[static_cast<size_t>(i)]) {
            choice = i;
            break;
        }
        x -= m_weights[static_cast<size_t>(i)];
    }
    // Rounding in the subtractions can leave x slightly above the last weight; the first child,
    // set as current above, is then taken.
    if (choice < 0) choice = m_current;
    m_last = m_current = choice;
    AudioPlayer* child = m_children[static_cast<size_t>(choice)];
    if (previous && previous != child && !previous->isFinished()) previous->stop();
    // The same child can be chosen while it is still sounding, so it is ended before it starts
    // over.
    if (!child->isFinished()) child->stopNow();
    child->start();
    m_definition.lastIndex = m_current;
}

void RandomizedSoundPlayer::stop() {
    if (AudioPlayer* child = chosen()) child->stop();
}
void RandomizedSoundPlayer::stopNow() {
    if (AudioPlayer* child = chosen()) child->stopNow();
    // Forgetting the choice makes this player finished at once, whatever the child reports. stop()
    // keeps it, so the child is still executed until it ends.
    m_current = -1;
}
void RandomizedSoundPlayer::pause() {
    if (AudioPlayer* child = chosen()) child->pause();
}
void RandomizedSoundPlayer::resume() {
    if (AudioPlayer* child = chosen()) child->resume();
}
bool RandomizedSoundPlayer::isStopped() {
    AudioPlayer* child = chosen();
    return !child || child->isStopped();
}
bool RandomizedSoundPlayer::isFinished() {
    AudioPlayer* child = chosen();
    return !child || child->isFinished();
}
// Returns 1 while the chosen child runs and 0 once it has finished or when none is chosen.
int32_t RandomizedSoundPlayer::execute(int64_t dt) {
    AudioPlayer* child = chosen();
    if (!child) return 0;
    child->execute(dt);
    return child->isFinished() ? 0 : 1;
}
void RandomizedSoundPlayer::paint(Graphic* graphic) {
    if (AudioPlayer* child = chosen()) child->paint(graphic);
}

std::string RandomizedSoundPlayer::getDebugName() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "RandomElement %p", static_cast<const void*>(this));
    return buffer;
}

// ---- SoundGroupPlayer ----------------------------------------------------------------------------

SoundGroupPlayer::SoundGroupPlayer(SoundGroup& definition) {
    makeChildren(definition);
    // The category goes to the children that exist at this moment, so they have to be made first.
    setCategory(static_cast<int32_t>(definition.getCategory()));
}

void SoundGroupPlayer::start() {
    for (AudioPlayer* child : m_children) child->start();
}
void SoundGroupPlayer::stop() {
    for (AudioPlayer* child : m_children) child->stop();
}
void SoundGroupPlayer::stopNow() {
    for (AudioPlayer* child : m_children) child->stopNow();
}
void SoundGroupPlayer::pause() {
    for (AudioPlayer* child : m_children) child->pause();
}
void SoundGroupPlayer::resume() {
    for (AudioPlayer* child : m_children) child->resume();
}
// The group lasts as long as its longest child; an empty group is finished from the beginning.
bool SoundGroupPlayer::isFinished() {
    for (AudioPlayer* child : m_children)
        if (!child->isFinished()) return false;
    return true;
}
int32_t SoundGroupPlayer::execute(int64_t dt) {
    for (AudioPlayer* child : m_children) child->execute(dt);
    return -1;
}

// ---- SoundSequencePlayer -------------------------------------------------------------------------

SoundSequencePlayer::SoundSequencePlayer(SoundSequence& definition) : m_definition(definition) {
    makeChildren(definition);
    setCategory(static_cast<int32_t>(definition.getCategory()));
}

// The sound whose turn it is. It is null at index -1, which marks a sequence that has run out or
// had nothing to start.
AudioPlayer* SoundSequencePlayer::asked() {
    return m_current >= 0 && static_cast<size_t>(m_current) < m_children.size()
               ? m_children[static_cast<size_t>(m_current)]
               : nullptr;
}

// Answers for the sequence as a whole, not for the current child as the other getters do.
bool SoundSequencePlayer::isLooping() { return m_definition.isLoop; }

void SoundSequencePlayer::start() {
    if (m_children.empty()) {
        m_current = -1;
        return;
    }
    m_current = 0;
    m_children.front()->start();
}
void SoundSequencePlayer::stop() {
    if (AudioPlayer* child = asked()) child->stop();
}
void SoundSequencePlayer::stopNow() {
    if (AudioPlayer* child = asked()) child->stopNow();
}
void SoundSequencePlayer::pause() {
    if (AudioPlayer* child = asked()) child->pause();
}
void SoundSequencePlayer::resume() {
    if (AudioPlayer* child = asked()) child->resume();
}

// Moves on when the current child has finished, and the next one starts and receives dt in the
// same call. With three sounds, index 2 becomes 3 and wraps to 0 if the sequence loops; otherwise
// it becomes -1 and 0 is returned. At most one step is taken per call, so a loop of sounds that
// end immediately cannot hang here.
int32_t SoundSequencePlayer::execute(int64_t dt) {
    AudioPlayer* child = asked();
    if (!child) return 0;
    if (child->isFinished()) {
        ++m_current;
        if (static_cast<size_t>(m_current) >= m_children.size()) {
            if (!m_definition.isLoop) {
                m_current = -1;
                return 0;
            }
            m_current = 0;
        }
        child = m_children[static_cast<size_t>(m_current)];
        child->start();
    }
    child->execute(dt);
    return -1;
}

// ---- What the definitions make -------------------------------------------------------------------

namespace {

// A definition asked for a player outside any request begins one, which its children join (each
// child is counted where its parent asks for it).
template <class Make>
AudioPlayer* requested(Make make) {
    if (PlayerBuild::underWay()) return make();
    // The level stays open while make() runs, so children made inside find a request under way and
    // join it.
    PlayerBuild request;
    return request.allowed() ? request.finish(make()) : nullptr;
}

} // namespace

AudioPlayer* BaseSound::createPlayer(int32_t) {
    return requested([this] { return BaseSoundPlayer::create(*this); });
}
AudioPlayer* TunedSound::createPlayer(int32_t) {
    return requested([this] { return TunedSoundPlayer::create(*this); });
}
AudioPlayer* MusicSequence::createPlayer(int32_t) {
    return requested([this]() -> AudioPlayer* {
        // The player's constructor uses the audio manager without a test, so its presence is
        // checked here.
        return AudioMgr::getSingleton() ? new MusicSequencePlayer(*this) : nullptr;
    });
}
// A player is made even if no reference gives a child; its start() then does nothing and it
// reports itself finished.
AudioPlayer* RandomizedSound::createPlayer(int32_t) {
    return requested([this] { return new RandomizedSoundPlayer(*this); });
}
AudioPlayer* SoundGroup::createPlayer(int32_t) {
    return requested([this] { return new SoundGroupPlayer(*this); });
}
AudioPlayer* SoundSequence::createPlayer(int32_t) {
    return requested([this] { return new SoundSequencePlayer(*this); });
}

} // namespace Kesto
