// Thirty looping buffered players (the engine's cap on playing players) through the platform
// audio manager, against OpenAL alone playing the same 30 buffers on 30 sources, on the same
// device kind (OpenAL Soft's null device unless the environment picks another) and for the same
// time: process CPU time per second of audio. Also the time from a queued play to its start on
// the engine's thread (the play entering the engine's playing set, right after alSourcePlay).
#include "engine/audio/OALAudioEngine.h"
#include "engine/audio/OggLoader.h"
#include "engine/files/FileMgr.h"
#include "platform/IPAudioMgr.h"
#include "platform/IPSound.h"
#include "tests/engine/audio/GeneratedSounds.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPlayers = 30;

const std::string& toneFile() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("audio_mix_" + std::to_string(::getpid()) + ".ogg")).string();
        const std::vector<uint8_t> bytes = AudioTest::makeOgg(1, 44100, 1.0f);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove(toneFile()); });
        return file;
    }();
    return path;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Plays for one second per iteration; the process CPU milliseconds each second took.
void measure(benchmark::State& state) {
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_audio_s"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}

void platformPlayers(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    Kesto::FileMgr::setRoot("/");
    Kesto::IPAudioMgr audio;
    audio.init();
    if (audio.isSilent()) return state.SkipWithError("no audio device");
    const std::string path = toneFile().substr(1);
    std::vector<std::unique_ptr<Kesto::AudioPlayer>> players;
    std::vector<double> latencies;
    for (int i = 0; i < kPlayers; ++i) {
        players.emplace_back(audio.createPlayer(path.c_str()));
        Kesto::AudioPlayer& player = *players.back();
        player.setLooping(true);
        player.load();
        const auto* handle = dynamic_cast<Kesto::IPEngineLink*>(&player);
        const auto queued = std::chrono::steady_clock::now();
        player.start();
        for (;;) {
            const std::vector<int32_t> active = audio.getEngine().getActiveHandles();
            if (std::find(active.begin(), active.end(), handle->getHandle()) != active.end()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - queued).count());
    }
    std::sort(latencies.begin(), latencies.end());
    measure(state);
    state.counters["play_median_ms"] = latencies[latencies.size() / 2];
    for (auto& player : players) player->stop();
    players.clear();
    audio.close();
}

void openALAlone(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return state.SkipWithError("no audio device");
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    std::vector<uint8_t> samples;
    uint8_t channels = 0;
    int32_t rate = 0;
    uint32_t size = 0;
    Kesto::OggLoader loader(toneFile().c_str());
    loader.decodeAll(samples, channels, rate, size);
    ALuint buffers[kPlayers], sources[kPlayers];
    alGenBuffers(kPlayers, buffers);
    alGenSources(kPlayers, sources);
    for (int i = 0; i < kPlayers; ++i) {
        alBufferData(buffers[i], channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(size), rate);
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[i]));
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcePlay(sources[i]);
    }
    measure(state);
    alSourceStopv(kPlayers, sources);
    alDeleteSources(kPlayers, sources);
    alDeleteBuffers(kPlayers, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

} // namespace

BENCHMARK(platformPlayers)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openALAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
