/*
 * Reads a bank of sound definitions and runs the players made from them. The repository reads ids,
 * limits and entries, turns name references into pointers, cuts loops among them and indexes the
 * entries by hashed id; loadBank() then copies limits and policies into maps keyed by that hash.
 * From there createPlayer() fills a slot, playHandle() only queues the player, and update()
 * starts, runs and frees players. The slot arrays, the free list and the active and pending lists
 * describe the same players, so release() is the one place that takes a player out of all of them.
 */
#include "engine/audio/SoundBank.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/DebugAssert.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileResMgr.h"
#include "engine/reflection/ReadBin.h"
#include "engine/reflection/ReadLua.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Kesto {

// ---- ReflectiveRepository ----------------------------------------------------------------------

template <class T>
ReflectiveRepository<T>* ReflectiveRepository<T>::m_currently_serialized_repository = nullptr;

template <class T>
Reflective::ClassDesc& ReflectiveRepository<T>::classDesc() {
    // A static inside the function is built at the first call, so the description can be asked for
    // during the start-up of other statics.
    static Reflective::ClassDescTemplate<ReflectiveRepository<T>> desc("Kesto::ReflectiveRepository<T>", nullptr);
    return desc;
}

template <class T>
ReflectiveRepository<T>::~ReflectiveRepository() {
    clear();
}

template <class T>
void ReflectiveRepository<T>::clear() {
    // The repository owns its entries. References by name only borrow them, so each entry is
    // deleted once, here.
    for (T* entry : entries) delete entry;
    entries.clear();
    ids.clear();
    index.clear();
    limits.clear();
    limitPolicies.clear();
    m_positions.clear();
}

template <class T>
int32_t ReflectiveRepository<T>::positionOf(const std::string& id) const {
    auto it = m_positions.find(id);
    return it == m_positions.end() ? -1 : it->second;
}

template <class T>
void ReflectiveRepository<T>::reflect(ReflectiveFunctor& f) {
    // The previous pointer is put back at the end, so that a repository read inside another one
    // leaves the outer one current again.
    ReflectiveRepository* const saved = m_currently_serialized_repository;
    m_currently_serialized_repository = this;
    if (f.isReading()) clear();
    // The ids must come before the entries: a name reference inside an entry asks positionOf() for
    // its number while the entry is being read.
    reflectField(f, ids, "id");
    if (f.isReading()) {
        // Entries are named many times over: one look-up each, not a pass over the ids.
        m_positions.clear();
        // emplace() keeps the first position of a repeated id: with the ids a, b, a the name a
        // means entry 0.
        for (size_t i = 0; i < ids.size(); ++i) m_positions.emplace(ids[i], static_cast<int32_t>(i));
    }
    reflectField(f, limits, "limit");
    reflectField(f, limitPolicies, "limit_policy");
    reflectVectorField(f, entries, nullptr);
    if (f.isReading()) {
        // Values missing from shorter lists: an empty id, limit 0 (the default) and policy 0.
        ids.resize(std::max(ids.size(), entries.size()));
        limits.resize(std::max(limits.size(), entries.size()), 0);
        limitPolicies.resize(std::max(limitPolicies.size(), entries.size()), 0);
        // Names are resolved only now, when all entries exist, because an entry may name one that
        // comes later in the file.
        resolveAll();
        rebuildIndex();
        m_positions.clear();
    }
    m_currently_serialized_repository = saved;
}

template <class T>
void ReflectiveRepository<T>::rebuildIndex() {
    index.clear();
    // Walks the entries, not the ids, as there may be more ids than entries. Assignment lets a
    // later entry replace an earlier one with the same hash.
    for (size_t i = 0; i < entries.size(); ++i) index[djb2Hash(ids[i].c_str())] = static_cast<int32_t>(i);
}

namespace {

// Walks the references below the entries, depth first; a reference that leads back to an element
// still being walked closes a loop and loses its target. The walk keeps its own stack: a chain of
// names can be as long as the bank.
template <class T>
void cutLoops(const std::vector<T*>& entries) {
    struct Frame {
        T* element;
        std::vector<RepositoryElementRef<T>*> refs;
        size_t next = 0;
    };
    // walking holds the elements on the current path, done those whose references have all been
    // followed. An element reached again by a second path is in done: it is not walked twice, and
    // the reference to it stays.
    std::unordered_set<T*> walking, done;
    std::vector<Frame> path;
    auto enter = [&](T* element) {
        auto* holder = dynamic_cast<RepositoryElement<T>*>(element);
        // Null entries and plain sounds without references fail the cast and are not walked.
        if (!holder || done.count(element) || walking.count(element)) return;
        walking.insert(element);
        Frame frame{element, {}, 0};
        holder->collectRefs(frame.refs);
        path.push_back(std::move(frame));
    };
    for (T* entry : entries) {
        enter(entry);
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.next == top.refs.size()) {
                walking.erase(top.element);
                done.insert(top.element);
                path.pop_back();
                continue;
            }
            // next is advanced before enter(), which may grow path and so leave top pointing at
            // freed memory.
            RepositoryElementRef<T>* ref = top.refs[top.next++];
            if (!ref->target) continue;
            // Example: A names B and B names A. While B is walked, A is still on the path, so B's
            // reference is cut and A keeps its reference to B.
            if (walking.count(ref->target) && ref->kind == RepositoryElementRef<T>::kName) {
                printText("Sound bank: the reference to \"%s\" leads back to itself; it plays nothing\n",
                          ref->name.c_str());
                ref->target = nullptr;
                continue;
            }
            enter(ref->target);
        }
    }
}

} // namespace

template <class T>
void ReflectiveRepository<T>::resolveAll() {
    ReflectiveRepository* const saved = m_currently_serialized_repository;
    // Set here as well as in reflect(), because resolving a name takes its entry from the current
    // repository and this method can be called by itself.
    m_currently_serialized_repository = this;
    for (T* entry : entries)
        if (auto* element = dynamic_cast<RepositoryElement<T>*>(entry)) element->resolveRefs();
    // Runs after every element is resolved, since the walk follows the target pointers.
    cutLoops(entries);
    m_currently_serialized_repository = saved;
}

template <class T>
T* ReflectiveRepository<T>::find(uint32_t id) const {
    auto it = index.find(id);
    if (it == index.end() || it->second < 0 || static_cast<size_t>(it->second) >= entries.size()) return nullptr;
    return entries[static_cast<size_t>(it->second)];
}

template class ReflectiveRepository<Sound>;

// ---- SoundBank ---------------------------------------------------------------------------------

SoundBank::SoundBank(uint32_t capacity)
    : m_capacity(capacity),
      m_generation(capacity, 0),
      m_player(capacity, nullptr),
      m_soundId(capacity, 0),
      m_repository(std::make_unique<SoundRepository>()) {
    m_freeSlots.reserve(capacity);
    // Pushed from high to low, so that the back of the list is slot 0: a capacity of 4 gives 3, 2,
    // 1, 0. A freed slot goes to the back and is the next one used.
    for (uint32_t i = capacity; i-- > 0;) m_freeSlots.push_back(static_cast<uint16_t>(i));
}

SoundBank::~SoundBank() = default;

SoundBank::LoadRefusal SoundBank::readLua(const std::string& path) {
    ReadLua reader;
    reader.setClassesSet(nullptr);
    if (!reader.loadFile(path.c_str())) {
        printText("Sound bank %s cannot be read: %s\n", path.c_str(), reader.errorLine().c_str());
        reader.close();
        return LoadRefusal::kNotRead;
    }
    if (reader.beginObject(&SoundRepository::classDesc(), "sound_bank", nullptr)) m_repository->reflect(reader);
    reader.endObject("sound_bank");
    // Errors met after the script was loaded are only logged; the bank still counts as loaded with
    // what was read.
    if (!reader.errorText.empty())
        printText("Sound bank %s: %s %s\n", path.c_str(), reader.errorLocation.c_str(), reader.errorLine().c_str());
    reader.close();
    return LoadRefusal::kNone;
}

SoundBank::LoadRefusal SoundBank::readBinary(const std::string& path) {
    FileResMgr* files = FileResMgrHandle::getResourceMgr();
    File* file = files->useAndLoad(path.c_str());
    uint32_t size = 0;
    const uint8_t* data = file ? file->getData(&size) : nullptr;
    LoadRefusal refusal = LoadRefusal::kNotRead;
    if (data) {
        ReadBin reader;
        reader.setClassesSet(nullptr);
        reader.setSource(data, size);
        m_repository->reflect(reader);
        refusal = reader.failed() ? LoadRefusal::kCorrupt : LoadRefusal::kNone;
        if (refusal != LoadRefusal::kNone) {
            printText("Sound bank %s is truncated or corrupt (%s); it holds no sounds\n", path.c_str(),
                      reader.getErrorText().c_str());
            // Drops the entries read before the error, so a corrupt bank leaves nothing for
            // registerLimits() or find().
            m_repository->clear();
        }
    } else {
        printText("Sound bank %s cannot be read\n", path.c_str());
    }
    if (file) {
        // The data came from the file, so the file is given back only after the reading, whether
        // that worked or not.
        Resource::release(file);
        Resource::unuse(file);
    }
    return refusal;
}

SoundBank::LoadRefusal SoundBank::loadBank(const char* name, int32_t format) {
    // A loaded bank ignores the name and format of a second call.
    if (m_loaded) return LoadRefusal::kNone;
    KESTO_DEBUG_ASSERT(format == kFormatLua || format == kFormatBinary, "sound bank %s: no format %d", name ? name : "",
                       format);
    const std::string base = name ? name : "";
    LoadRefusal refusal = LoadRefusal::kUnknownFormat;
    if (format == kFormatLua) {
        refusal = readLua(base + ".lua");
    } else if (format == kFormatBinary) {
        refusal = readBinary(base + ".bin");
    } else {
        printText("Sound bank %s: no format %d; not read\n", base.c_str(), format);
    }
    // A refused load leaves the flag false, so that a later call can try again. It also leaves no
    // entries, and registerLimits() then has nothing to do.
    m_loaded = refusal == LoadRefusal::kNone;
    registerLimits();
    return refusal;
}

bool SoundBank::load(const char* name, int32_t format) { return loadBank(name, format) == LoadRefusal::kNone; }

void SoundBank::registerLimits() {
    const SoundRepository& repository = *m_repository;
    for (size_t i = 0; i < repository.entries.size(); ++i) {
        const std::string& id = repository.ids[i];
        const uint32_t hash = djb2Hash(id.c_str());
        registerHashedName(hash, id.c_str());
        // Keyed by the same hash as the index, and a later entry wins here too, so limit and
        // policy belong to the entry that find() returns.
        m_maxCount[hash] = repository.limits[i] != 0 ? repository.limits[i] : kDefaultLimit;
        m_policy[hash] = repository.limitPolicies[i];
    }
}

uint32_t SoundBank::getMaxCount(uint32_t id) const {
    auto it = m_maxCount.find(id);
    return it == m_maxCount.end() ? 0 : it->second;
}

uint32_t SoundBank::getPolicy(uint32_t id) const {
    auto it = m_policy.find(id);
    return it == m_policy.end() ? 0 : it->second;
}

// Entries share definitions by name: each sound below them is loaded (and unloaded) once.
void SoundBank::prepare() {
    forEachLeafSound(m_repository->entries, [](Sound* sound) { sound->load(); });
}

void SoundBank::unload() {
    if (!m_loaded) return;
    // The players go first, since they may still be playing from the data that the sounds drop
    // below. The definitions stay and the bank still counts as loaded, so prepare() can load the
    // sounds again.
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (!m_player[i]) continue;
        m_player[i]->stop();
        release(static_cast<uint16_t>(i));
    }
    forEachLeafSound(m_repository->entries, [](Sound* sound) { sound->unload(); });
}

Sound* SoundBank::findSound(uint32_t id) { return m_repository->find(id); }

uint32_t SoundBank::createPlayer(uint32_t id) {
    if (m_freeSlots.empty()) return kNoHandle;
    Sound* sound = findSound(id);
    if (!sound) return kNoHandle;
    // Clears the mark of an earlier request that went past a bound; otherwise the test below could
    // blame this sound for it.
    PlayerBuild::begin();
    AudioPlayer* player = sound->createPlayer(0);
    if (!player) {
        if (PlayerBuild::wentPastBound()) {
            // The id is in the index, because findSound() has just found its entry there.
            auto it = m_repository->index.find(id);
            const std::string& name = m_repository->ids[static_cast<size_t>(it->second)];
            printText("Sound bank: \"%s\" needs more than %u players or nests deeper than %u; it plays nothing\n",
                      name.c_str(), PlayerBuild::kMaxPlayers, PlayerBuild::kMaxDepth);
        }
        return kNoHandle;
    }
    player->load();
    const uint16_t slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    m_player[slot] = player;
    m_soundId[slot] = id;
    // Slot 3 in generation 2 gives 0x00020003. When the slot is released its generation becomes 3,
    // and this handle no longer matches.
    return static_cast<uint32_t>(slot) | (static_cast<uint32_t>(m_generation[slot]) << 16);
}

bool SoundBank::isHandleValid(uint32_t handle) const {
    const uint32_t slot = handle & 0xffffu;
    return slot < m_capacity && m_player[slot] && m_generation[slot] == (handle >> 16);
}

AudioPlayer* SoundBank::getPlayer(uint32_t handle) const {
    return isHandleValid(handle) ? m_player[handle & 0xffffu] : nullptr;
}

bool SoundBank::isAudible(AudioPlayer* player) {
    AudioMgr* audio = AudioMgr::getSingleton();
    const int32_t model = audio ? audio->getDistanceModel() : 0;
    // Without an audio manager the model is 0, so this return also keeps the code below from using
    // a null pointer.
    if (model != 1 && model != 2) return true;
    const AudioVector position = player->getSourcePosition();
    const AudioVector listener = audio->getListenerPosition();
    const float dx = position.x - listener.x, dy = position.y - listener.y, dz = position.z - listener.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float maxDistance = player->getMaxDistance();
    // The negated comparisons here and below count a distance that is not a number as audible.
    if (model == 2) return !(distance > maxDistance);
    const float reference = player->getReferenceDistance();
    float clamped = distance < reference ? reference : distance;
    if (clamped > maxDistance) clamped = maxDistance;
    const float denominator = reference + player->getRolloffFactor() * (clamped - reference);
    if (!(denominator > 0.0f)) return true; // no distance law to apply
    // The gain at this distance must reach 0.01. With reference 1, rolloff 1 and maximum 500, a
    // distance of 50 gives 1 / 50 = 0.02 and is heard, while 200 gives 0.005 and is not. With
    // maximum 50 the clamp keeps the gain at 0.02 however far the listener is.
    return !(reference / denominator < 0.01f);
}

bool SoundBank::playHandle(uint32_t handle) {
    if (!isHandleValid(handle)) return false;
    const uint32_t slot = handle & 0xffffu;
    AudioPlayer* player = m_player[slot];
    // A player too far away is not queued, yet the answer is still true: the handle was valid.
    if (isAudible(player)) m_pending[m_soundId[slot]].push_back(player);
    return true;
}

uint32_t SoundBank::play(uint32_t id) {
    const uint32_t handle = createPlayer(id);
    playHandle(handle);
    return handle;
}

bool SoundBank::stop(uint32_t handle) {
    if (!isHandleValid(handle)) return false;
    m_player[handle & 0xffffu]->stop();
    // Checked again after stop(), because a second release() of one slot would work on a null
    // player.
    if (isHandleValid(handle)) release(static_cast<uint16_t>(handle & 0xffffu));
    return true;
}

void SoundBank::stopAll(uint32_t id) {
    // Goes by slot and not by the active list, so players that are queued or were never started
    // are stopped too.
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (!m_player[i] || m_soundId[i] != id) continue;
        m_player[i]->stop();
        release(static_cast<uint16_t>(i));
    }
}

void SoundBank::stopAll() {
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (!m_player[i]) continue;
        m_player[i]->stop();
        release(static_cast<uint16_t>(i));
    }
}

void SoundBank::setPaused(bool paused) {
    // No paused state is kept: a player made after this call is not affected by it.
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (!m_player[i]) continue;
        if (paused) {
            m_player[i]->pause();
        } else {
            m_player[i]->resume();
        }
    }
}

void SoundBank::update(int64_t dt) {
    for (auto& [id, pending] : m_pending) {
        const uint32_t limit = getMaxCount(id);
        const uint32_t policy = getPolicy(id);
        std::vector<AudioPlayer*>& active = m_active[id];
        while (!pending.empty()) {
            AudioPlayer* player = pending.back();
            pending.pop_back();
            const size_t n = active.size();
            // Policy 0 with limit 2 and A, B active: a request for C stops A, the oldest at the
            // front, and leaves B, C. The test for an empty list keeps front() from being called
            // when there is nothing to stop.
            if (policy == 0) {
                if (n >= limit && !active.empty()) {
                    active.front()->stop();
                    active.erase(active.begin());
                }
                active.push_back(player);
                player->start();
            } else if (policy == 1 && n < limit) {
                active.push_back(player);
                player->start();
            }
        }
    }
    m_pending.clear();
    // Runs after the starts, so a player started in this update already gets its dt here.
    for (uint32_t i = 0; i < m_capacity; ++i) {
        AudioPlayer* player = m_player[i];
        if (!player) continue;
        player->execute(dt);
        if (player->isFinished()) release(static_cast<uint16_t>(i));
    }
}

void SoundBank::release(uint16_t slot) {
    AudioPlayer* player = m_player[slot];
    // Makes every handle given out for this player invalid. The counter has 16 bits and starts
    // again at 0 after 65535.
    ++m_generation[slot];
    const uint32_t id = m_soundId[slot];
    // The player leaves both lists before it is deleted; otherwise the next update() could start
    // or stop a deleted player.
    for (auto* lists : {&m_active, &m_pending}) {
        auto it = lists->find(id);
        if (it == lists->end()) continue;
        std::erase(it->second, player);
    }
    player->unload();
    delete player;
    m_player[slot] = nullptr;
    m_soundId[slot] = 0;
    m_freeSlots.push_back(slot);
}

} // namespace Kesto
