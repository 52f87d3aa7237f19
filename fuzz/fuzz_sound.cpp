// The sound decoders over arbitrary bytes: the wave and Ogg loaders decode the whole input, then
// read it in chunks, plain and looping, as streams do. The same bytes are also read as the binary
// form of a sound bank (served from memory as the bank's ".bin" file); a bank that loads has its
// sounds prepared, its first ids played and its players updated until they end, then it is
// unloaded. Sounds and players come from an audio manager that makes no sound.
#include "engine/audio/AudioMgr.h"
#include "engine/audio/OggLoader.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundClassesSet.h"
#include "engine/audio/WaveLoader.h"
#include "engine/core/hash/HashedName.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <class Loader>
void decode(std::vector<uint8_t>& bytes) {
    Loader whole(new Kesto::MemFile(bytes.data(), static_cast<uint32_t>(bytes.size())));
    std::vector<uint8_t> out;
    uint8_t channels = 0;
    int32_t rate = 0;
    uint32_t size = 0;
    const uint8_t* samples = whole.decodeAll(out, channels, rate, size);
    if (samples && (size != out.size() || channels < 1 || channels > 2)) std::abort();
    if constexpr (std::is_same_v<Loader, Kesto::WaveLoader>) {
        if (samples && size % (2u * channels) != 0) std::abort(); // whole sample frames only
    }

    std::vector<uint8_t> chunk(4096);
    for (bool looping : {false, true}) {
        Loader stream(new Kesto::MemFile(bytes.data(), static_cast<uint32_t>(bytes.size())));
        stream.setLooping(looping);
        for (int i = 0; i < 8; ++i) {
            uint32_t got = 0;
            const bool more = stream.readChunk(static_cast<uint32_t>(chunk.size()), chunk.data(), channels, rate, got);
            if (got > chunk.size()) std::abort();
            if (!more) break;
        }
        stream.close();
    }
}

// Serves the input as the one file there is, the bank's binary form.
class InputFiles : public Kesto::FileMgr {
public:
    static constexpr const char* kBank = "fuzz_bank";

    uint8_t* readWhole(const char* path, uint32_t* size) override {
        if (size) *size = 0;
        const std::string name = path ? path : "";
        const std::string wanted = std::string(kBank) + ".bin";
        if (!input || name.size() < wanted.size() ||
            name.compare(name.size() - wanted.size(), wanted.size(), wanted) != 0)
            return nullptr;
        auto* copy = new uint8_t[input->size() + 1];
        if (!input->empty()) std::memcpy(copy, input->data(), input->size());
        copy[input->size()] = 0;
        if (size) *size = static_cast<uint32_t>(input->size());
        return copy;
    }

    const std::vector<uint8_t>* input = nullptr;
};

// A silent player that ends after a fixed time unless it loops.
class SilentPlayer : public Kesto::AudioPlayer {
public:
    explicit SilentPlayer(Kesto::Sound* sound) : m_sound(sound) {
        if (auto* audio = Kesto::AudioMgr::getSingleton()) audio->addPlayer(this);
        Kesto::Resource::memUse(sound);
    }
    ~SilentPlayer() override {
        if (auto* audio = Kesto::AudioMgr::getSingleton()) audio->removePlayer(this);
        Kesto::Resource::memUnuse(m_sound);
    }
    void start() override {
        m_started = true;
        m_paused = false;
        m_time = 0;
    }
    void stop() override {
        m_started = false;
        m_paused = false;
    }
    void pause() override { m_paused = m_started; }
    void resume() override { m_paused = false; }
    bool isStopped() override { return !m_started; }
    bool isPaused() override { return m_paused; }
    bool isFinished() override { return !m_started || (!m_looping && m_time >= kDuration); }
    int32_t execute(int64_t dt) override {
        if (m_started && !m_paused) m_time += dt;
        return isFinished() ? 0 : -1;
    }
    void setTime(int64_t ms) override { m_time = ms; }
    int64_t getTime() override { return m_time; }
    int64_t getDuration() override { return kDuration; }
    Kesto::Sound* getSound() override { return m_sound; }
    void setLooping(bool looping) override { m_looping = looping; }
    bool isLooping() override { return m_looping; }

private:
    static constexpr int64_t kDuration = 300;
    Kesto::Sound* m_sound;
    bool m_started = false, m_paused = false, m_looping = false;
    int64_t m_time = 0;
};

class SilentSound : public Kesto::AbstractSound {
public:
    explicit SilentSound(std::string path) : m_path(std::move(path)) {}
    std::string getDebugName() const override { return m_path; }
    std::string getPath() const override { return m_path; }
    void setLooping(bool looping) override { m_looping = looping; }
    bool isLooping() override { return m_looping; }
    Kesto::AudioPlayer* createPlayer(int32_t) override {
        auto* player = new SilentPlayer(this);
        player->setLooping(m_looping);
        return player;
    }

private:
    std::string m_path;
    bool m_looping = false;
};

// Makes silent sounds for any path; decoders are never asked for.
class SilentAudioMgr : public Kesto::AudioMgr {
public:
    void init() override {}
    void close() override {}
    Kesto::Sound* createSound(const std::string& path) override { return new SilentSound(path); }
    Kesto::Sound* createStreamedSound(const std::string& path) override { return new SilentSound(path); }
    Kesto::AudioLoader* createLoader(const char*) override { return nullptr; }
};

void playBank(const std::vector<uint8_t>& bytes) {
    static InputFiles* files = [] {
        if (!Kesto::ClassesSet::getDefault()) Kesto::ClassesSet::setDefault(&Kesto::ClassesSet::staticDefault());
        Kesto::ClassesSet::getDefault()->addChild(&Kesto::getSoundClassesSet());
        return new InputFiles();
    }();
    static SilentAudioMgr* audio = new SilentAudioMgr();
    (void)audio;
    files->input = &bytes;
    {
        Kesto::SoundBank bank(32);
        if (bank.load(InputFiles::kBank, Kesto::SoundBank::kFormatBinary)) {
            bank.prepare();
            // Up to four ids spread over the bank (the first, the last and two between), each played
            // twice; the first one's first player is stopped by its handle on the way.
            const std::vector<std::string> ids = bank.getRepository().ids;
            std::vector<uint32_t> played;
            for (size_t k = 0; k < 4 && k < ids.size(); ++k) {
                const size_t i = ids.size() <= 4 ? k : k * (ids.size() - 1) / 3;
                played.push_back(Kesto::djb2Hash(ids[i].c_str()));
            }
            uint32_t first = Kesto::SoundBank::kNoHandle;
            for (uint32_t id : played) {
                const uint32_t handle = bank.play(id);
                if (first == Kesto::SoundBank::kNoHandle) first = handle;
                bank.play(id);
            }
            for (int step = 0; step < 8; ++step) {
                bank.update(100);
                if (step == 2) bank.setPaused(true);
                if (step == 3) bank.setPaused(false);
                if (step == 4) bank.stop(first);
            }
            if (!played.empty()) bank.stopAll(played.back());
            bank.stopAll();
            bank.update(100);
            bank.unload();
        }
    }
    files->input = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    decode<Kesto::WaveLoader>(bytes);
    decode<Kesto::OggLoader>(bytes);
    playBank(bytes);
    return 0;
}
