/*
 * Implements the sound definitions of a bank: single sounds, music sequences, lists and tuned
 * sounds, which refer to other sounds through SoundRef. A reference is read first and resolved
 * later, once the repository has all its entries. Load, unload and volume calls on lists and tuned
 * sounds go through forEachLeafSound(), which finds the sounds at the ends of the references.
 * PlayerBuild counts nested player requests in a per-thread record, so that deep or wide
 * definitions end in no player at all.
 */
#include "engine/audio/SoundDefinitions.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundFactory.h"

#include <unordered_set>
#include <utility>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(SoundRef, "Kesto::RepositoryElementRef<T>", nullptr)
KESTO_DEFINE_CLASS_DESC(BaseSound, "Kesto::BaseSound", &Sound::classDesc())
KESTO_DEFINE_CLASS_DESC(MusicSequenceState, "Kesto::MusicSequenceState", nullptr)
KESTO_DEFINE_CLASS_DESC(MusicSequence, "Kesto::MusicSequence", &Sound::classDesc())
KESTO_DEFINE_CLASS_DESC(RandomizedSound, "Kesto::RandomizedSound", &Sound::classDesc())
KESTO_DEFINE_CLASS_DESC(SoundGroup, "Kesto::SoundGroup", &Sound::classDesc())
KESTO_DEFINE_CLASS_DESC(SoundSequence, "Kesto::SoundSequence", &Sound::classDesc())
KESTO_DEFINE_CLASS_DESC(TunedSound, "Kesto::TunedSound", &Sound::classDesc())

// ---- Walks and player requests -----------------------------------------------------------------

void forEachLeafSound(const std::vector<Sound*>& roots, const std::function<void(Sound*)>& visit) {
    std::unordered_set<Sound*> seen;
    // Both this list and the references below are pushed in reverse, so that the stack hands them
    // out in their own order: roots A, B are visited A first.
    std::vector<Sound*> stack(roots.rbegin(), roots.rend());
    std::vector<RepositoryElementRef<Sound>*> refs;
    while (!stack.empty()) {
        Sound* sound = stack.back();
        stack.pop_back();
        // seen holds lists as well as leaves, so shared definitions are walked once and a loop of
        // references would end here.
        if (!sound || !seen.insert(sound).second) continue;
        refs.clear();
        if (auto* element = dynamic_cast<SoundDefinition*>(sound)) element->collectRefs(refs);
        // A definition with no references counts as a leaf and is visited itself. One whose
        // references all lack a target is not, and nothing below it is visited.
        if (refs.empty()) {
            visit(sound);
            continue;
        }
        for (auto it = refs.rbegin(); it != refs.rend(); ++it)
            if ((*it)->target) stack.push_back((*it)->target);
    }
}

namespace {

// The request under way on this thread, or the last one once it has ended.
struct PlayerRequest {
    uint32_t depth = 0;   // levels open
    uint32_t players = 0; // levels allowed so far
    bool over = false;    // a bound was passed
};
thread_local PlayerRequest t_request;

} // namespace

PlayerBuild::PlayerBuild() {
    // Only the outermost level starts a new count; nested levels add to the one under way.
    if (t_request.depth == 0) t_request = PlayerRequest{};
    // Raised even after a bound was passed, because the destructor lowers it in every case.
    ++t_request.depth;
    if (t_request.over) return;
    ++t_request.players;
    // The bounds themselves are still allowed: level kMaxDepth passes, kMaxDepth + 1 does not. The
    // mark then holds for the whole request, so every enclosing level fails too.
    if (t_request.depth > kMaxDepth || t_request.players > kMaxPlayers) t_request.over = true;
}

PlayerBuild::~PlayerBuild() { --t_request.depth; }

bool PlayerBuild::allowed() const { return !t_request.over; }

AudioPlayer* PlayerBuild::finish(AudioPlayer* player) {
    // Takes over the player: it is handed back, or deleted when something below it passed a bound.
    if (!t_request.over) return player;
    delete player;
    return nullptr;
}

AudioPlayer* PlayerBuild::playerOf(Sound* target) {
    if (!target) return nullptr;
    PlayerBuild level;
    // finish() runs after the nested createPlayer() calls have returned, so it sees a bound passed
    // at a deeper level.
    return level.allowed() ? level.finish(target->createPlayer(0)) : nullptr;
}

bool PlayerBuild::underWay() { return t_request.depth > 0; }

void PlayerBuild::begin() {
    // Does nothing inside a request, whose counts must go on.
    if (t_request.depth == 0) t_request = PlayerRequest{};
}

// Still answers for a finished request, as the record is reset only when the next one begins.
bool PlayerBuild::wentPastBound() { return t_request.over; }

namespace {

std::vector<Sound*> targetsOf(std::vector<SoundRef>& refs) {
    std::vector<Sound*> targets;
    targets.reserve(refs.size());
    // Null targets are kept; forEachLeafSound() skips them.
    for (SoundRef& ref : refs) targets.push_back(ref.target);
    return targets;
}

} // namespace

// ---- SoundRef ----------------------------------------------------------------------------------

SoundRef::~SoundRef() { clear(); }

SoundRef::SoundRef(SoundRef&& other) noexcept { *this = std::move(other); }

SoundRef& SoundRef::operator=(SoundRef&& other) noexcept {
    // Without this test, clear() would drop the very target that is to be moved.
    if (this == &other) return *this;
    clear();
    target = std::exchange(other.target, nullptr);
    name = std::move(other.name);
    file = std::move(other.file);
    // With its kind set to none, the other reference has nothing to give up when it is destroyed.
    kind = std::exchange(other.kind, kNone);
    index = std::exchange(other.index, -1);
    return *this;
}

void SoundRef::clear() {
    // The kind decides ownership: a nested object is deleted, a file sound is given back to the
    // resource system, and a named target belongs to the repository and is left alone.
    if (kind == kObject) {
        delete target;
    } else if (kind == kFile) {
        Resource::memUnuse(target);
    }
    target = nullptr;
    kind = kNone;
    index = -1;
}

Sound* SoundRef::loadFromFile(const std::string& path) { return getSound(path); }

void SoundRef::reflect(ReflectiveFunctor& f) {
    std::string typeswitch;
    if (f.isReading()) {
        clear();
        name.clear();
        file.clear();
        reflectField(f, typeswitch, "typeswitch");
        if (typeswitch == "name") {
            kind = kName;
        } else if (typeswitch == "file") {
            kind = kFile;
        } else {
            // Any word other than name or file is read as a nested object.
            kind = kObject;
        }
    } else {
        typeswitch = kind == kObject ? "object" : kind == kFile ? "file"
                                              : kind == kName   ? "name"
                                                                : "";
        reflectField(f, typeswitch, "typeswitch");
    }
    if (kind == kName) {
        reflectField(f, name, "name");
        if (f.isReading()) {
            // Only the position is noted, as the named entry may not have been read yet; target
            // stays null until resolve().
            index = -1;
            if (const SoundRepository* repository = SoundRepository::m_currently_serialized_repository)
                index = repository->positionOf(name);
        }
    } else if (kind == kFile) {
        reflectField(f, file, "file");
        if (f.isReading()) target = file.empty() ? nullptr : loadFromFile(file);
    } else if (kind == kObject) {
        // The nested definition belongs to the reference.
        Sound* nested = f.isReading() ? nullptr : target;
        // When reading, nested starts as null and the reader supplies the object; when writing, it
        // is the present target.
        reflectPointer(f, nested, "object");
        target = nested;
    }
}

void SoundRef::resolve() {
    if (kind == kName) {
        // Cleared first, so a name that no longer resolves does not keep an old target.
        target = nullptr;
        const SoundRepository* repository = SoundRepository::m_currently_serialized_repository;
        // The upper bound is needed because positions come from the list of ids, which can be
        // longer than the list of entries.
        if (repository && index >= 0 && static_cast<size_t>(index) < repository->entries.size())
            target = repository->entries[static_cast<size_t>(index)];
    } else if (kind == kObject) {
        // Nested definitions are not entries of the repository, so their own name references are
        // reached only through here.
        if (auto* nested = dynamic_cast<SoundDefinition*>(target)) nested->resolveRefs();
    }
}

// ---- BaseSound ---------------------------------------------------------------------------------

BaseSound::~BaseSound() { delete m_sound; }

void BaseSound::reflect(ReflectiveFunctor& f) {
    reflectField(f, isStream, "isStream");
    reflectField(f, isLoop, "isLoop");
    reflectField(f, file, "file");
    reflectField(f, isSpatial, "isSpatial");
    reflectField(f, distanceRef, "distance_ref");
    reflectField(f, distanceMax, "distance_max");
    reflectField(f, rolloff, "rolloff");
    reflectField(f, angleIn, "angle_in");
    reflectField(f, angleOut, "angle_out");
    reflectField(f, pitch, "pitch");
    reflectField(f, volume, "volume");
    reflectField(f, delay, "delay");
    reflectField(f, pan, "pan");
    reflectField(f, randomDelayToAdd, "randomDelayToAdd");
    reflectField(f, randomVolumeToAdd, "randomVolumeToAdd");
    reflectField(f, randomPitchToAdd, "randomPitchToAdd");
    reflectField(f, randomPanToAdd, "randomPanToAdd");
    reflectField(f, panRatio, "panRatio");
    // Kept in a local while reading and applied at the end, after m_sound has been replaced.
    uint32_t category = f.isReading() ? 0 : getCategory();
    reflectField(f, category, "channel");
    if (!f.isReading()) return;
    // Created only after isStream and file are read, since they choose the sound. Without an audio
    // manager m_sound stays null, and load(), unload() and setVolume() do nothing.
    delete m_sound;
    m_sound = nullptr;
    if (AudioMgr* audio = AudioMgr::getSingleton())
        m_sound = isStream ? audio->createStreamedSound(file) : audio->createSound(file);
    setCategory(category);
}

void BaseSound::load() {
    if (m_sound) m_sound->load();
}
void BaseSound::unload() {
    if (m_sound) m_sound->unload();
}
void BaseSound::setVolume(float value) {
    // Goes to the platform sound only; the volume field read from the bank keeps its value.
    if (m_sound) m_sound->setVolume(value);
}
float BaseSound::getVolume() { return m_sound ? m_sound->getVolume() : 0.0f; }

// ---- MusicSequence -----------------------------------------------------------------------------

void MusicSequenceState::reflect(ReflectiveFunctor& f) {
    reflectField(f, isLoop, "isLoop");
    reflectField(f, file, "file");
}

MusicSequence::~MusicSequence() { dropParts(); }

void MusicSequence::dropParts() {
    for (Sound* part : parts) Resource::memUnuse(part);
    parts.clear();
}

void MusicSequence::reflect(ReflectiveFunctor& f) {
    reflectField(f, states, "states");
    reflectField(f, volume, "volume");
    if (!f.isReading()) return;
    // A second reading gives back the old parts before it adds one streamed sound for each state,
    // in the order of the states.
    dropParts();
    for (const MusicSequenceState& state : states) parts.push_back(getStreamedSound(state.file));
}

void MusicSequence::load() {
    for (Sound* part : parts) Resource::attachDefaultMemMgrAndLoad(part);
}

void MusicSequence::unload() {
    for (Sound* part : parts) Resource::unloadNullSafe(part);
}

// ---- Lists of references -----------------------------------------------------------------------

// What a list passes on reaches each sound below it once, however many paths lead there.
void SoundListDefinition::load() {
    forEachLeafSound(targetsOf(sounds), [](Sound* sound) { sound->load(); });
}

void SoundListDefinition::unload() {
    forEachLeafSound(targetsOf(sounds), [](Sound* sound) { sound->unload(); });
}

void SoundListDefinition::setVolume(float value) {
    forEachLeafSound(targetsOf(sounds), [value](Sound* sound) { sound->setVolume(value); });
}

float SoundListDefinition::getVolume() {
    // The first reference speaks for the whole list, even if the others have different volumes.
    if (sounds.empty() || !sounds.front().target) return 0.0f;
    return sounds.front().target->getVolume();
}

void SoundListDefinition::resolveRefs() {
    for (SoundRef& ref : sounds) ref.resolve();
}

void SoundListDefinition::collectRefs(std::vector<RepositoryElementRef<Sound>*>& out) {
    // The pointers lead into the list itself, so that a caller can clear a target in place; they
    // hold only until the list changes size.
    for (SoundRef& ref : sounds) out.push_back(&ref);
}

void RandomizedSound::reflect(ReflectiveFunctor& f) {
    reflectField(f, sounds, "sounds");
    // The weights are no field of the bank. They are set after the sounds are read so that the
    // counts match: three sounds get 1, 1, 1.
    if (f.isReading()) weights.assign(sounds.size(), 1.0f);
    reflectField(f, avoidRepetition, "avoidRepetition");
}

void SoundGroup::reflect(ReflectiveFunctor& f) { reflectField(f, sounds, "sounds"); }

void SoundSequence::reflect(ReflectiveFunctor& f) {
    reflectField(f, sounds, "sounds");
    reflectField(f, isLoop, "isLoop");
}

// ---- TunedSound --------------------------------------------------------------------------------

void TunedSound::reflect(ReflectiveFunctor& f) {
    reflectObject(f, soundRef, "soundRef");
    reflectField(f, pitch, "pitch");
    reflectField(f, volume, "volume");
    reflectField(f, delay, "delay");
}

void TunedSound::load() {
    // The reference is the only root, and a null target simply means that nothing is visited.
    forEachLeafSound({soundRef.target}, [](Sound* sound) { sound->load(); });
}
void TunedSound::unload() {
    forEachLeafSound({soundRef.target}, [](Sound* sound) { sound->unload(); });
}
void TunedSound::setVolume(float value) {
    forEachLeafSound({soundRef.target}, [value](Sound* sound) { sound->setVolume(value); });
}
float TunedSound::getVolume() { return soundRef.target ? soundRef.target->getVolume() : 0.0f; }
void TunedSound::setCategory(uint32_t category) {
    // Unlike the volume, the category is handed to the direct target and not to the leaves.
    if (soundRef.target) soundRef.target->setCategory(category);
}
uint32_t TunedSound::getCategory() { return soundRef.target ? soundRef.target->getCategory() : Sound::getCategory(); }

} // namespace Kesto
