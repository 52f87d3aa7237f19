#pragma once
// A sound bank plays the named sounds of one bank file. Every live player sits in one of a fixed
// number of slots, addressed by a handle that carries the slot's generation (slot index in the low
// 16 bits, generation in the high 16 bits; 0xffff: no player). Each sound id has a limit on the
// players that sound at once and a policy for a request beyond it: 0 stops the oldest, 1 refuses
// the new one, any other value plays nothing. Requests are started at the next update, which also
// drives the players and frees the slots of the finished ones.

#include "engine/audio/SoundDefinitions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kesto {

class AudioPlayer;

// The named entries of a bank file, in file order.
template <class T>
class ReflectiveRepository : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    ReflectiveRepository() = default;
    virtual ~ReflectiveRepository();
    ReflectiveRepository(const ReflectiveRepository&) = delete;
    ReflectiveRepository& operator=(const ReflectiveRepository&) = delete;

    void reflect(ReflectiveFunctor& f);
    // Name references become pointers; a chain of them that leads back to itself is cut.
    virtual void resolveAll();
    // The entry of a hashed id, null when there is none (of two ids with one hash, the later).
    T* find(uint32_t id) const;
    // Deletes every entry.
    void clear();
    // The position of the first entry of that id (-1: none), for the name references being read.
    int32_t positionOf(const std::string& id) const;

    std::vector<std::string> ids;
    std::vector<T*> entries;
    std::map<uint32_t, int32_t> index;
    std::vector<uint32_t> limits;
    std::vector<uint32_t> limitPolicies;

    // The repository being read or written, for the name references read meanwhile.
    static ReflectiveRepository* m_currently_serialized_repository;

private:
    void rebuildIndex();

    std::unordered_map<std::string, int32_t> m_positions; // first position of each id, while reading
};

extern template class ReflectiveRepository<Sound>;
using SoundRepository = ReflectiveRepository<Sound>;

class SoundBank {
public:
    static constexpr uint32_t kNoHandle = 0xffff;
    enum Format : int32_t { kFormatLua = 0,
                            kFormatBinary = 1 };
    // A limit of 0 in the file means this many.
    static constexpr uint32_t kDefaultLimit = 16;

    explicit SoundBank(uint32_t capacity);
    virtual ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Why a load gave no bank (kNone: it loaded, or the bank was loaded already).
    enum class LoadRefusal : uint8_t {
        kNone,
        kNotRead,       // the file is missing, cannot be read, or its script fails
        kCorrupt,       // a binary bank cut short or holding values its classes refuse
        kUnknownFormat, // neither kFormatLua nor kFormatBinary: a caller's bug (debug builds stop on it)
    };
    // Reads name + ".lua" or name + ".bin" once, each refusal with a log line.
    LoadRefusal loadBank(const char* name, int32_t format);
    // loadBank; false when it refused.
    virtual bool load(const char* name, int32_t format);
    virtual void prepare();
    virtual void unload();
    virtual Sound* findSound(uint32_t id);
    virtual uint32_t play(uint32_t id);
    // A sound whose definitions would nest too deep or make too many players (PlayerBuild) makes
    // none: 0xffff and one log line naming it.
    virtual uint32_t createPlayer(uint32_t id);
    virtual bool playHandle(uint32_t handle);
    virtual bool stop(uint32_t handle);
    virtual void stopAll(uint32_t id);
    virtual void stopAll();
    virtual void setPaused(bool paused);

    void update(int64_t dt);
    AudioPlayer* getPlayer(uint32_t handle) const;
    bool isHandleValid(uint32_t handle) const;

    const SoundRepository& getRepository() const { return *m_repository; }
    bool isLoaded() const { return m_loaded; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getMaxCount(uint32_t id) const;
    uint32_t getPolicy(uint32_t id) const;

private:
    LoadRefusal readLua(const std::string& path);
    LoadRefusal readBinary(const std::string& path);
    void registerLimits();
    // Whether the player can be heard at its distance from the listener.
    static bool isAudible(AudioPlayer* player);
    void release(uint16_t slot);

    uint32_t m_capacity;
    std::vector<uint16_t> m_generation;
    std::vector<AudioPlayer*> m_player;
    std::vector<uint32_t> m_soundId;
    std::vector<uint16_t> m_freeSlots;
    std::map<uint32_t, uint32_t> m_maxCount;
    std::map<uint32_t, uint32_t> m_policy;
    std::map<uint32_t, std::vector<AudioPlayer*>> m_active;
    std::map<uint32_t, std::vector<AudioPlayer*>> m_pending;
    std::unique_ptr<SoundRepository> m_repository;
    bool m_loaded = false;
};

} // namespace Kesto
