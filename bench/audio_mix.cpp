// Thirty looping buffered players (the engine's cap on playing players) through the platform
// audio manager, against OpenAL alone playing the same 30 buffers on 30 sources, on the same
// device kind (OpenAL Soft's null device unless the environment picks another) and for the same
// time: process CPU time per second of audio. Each round measures the three set-ups one after the
// other, so a change in the machine's load touches all of them; the figures are medians over the
// rounds. OpenAL alone is measured twice: with its sources as created (at the listener), and with
// them placed as the engine places a sound of pan 0 (half a unit behind the listener), which the
// mixer renders with other panning gains; the second isolates what the engine itself costs.
// Also the time from a queued play to its start on the engine's thread (the play entering the
// engine's playing set, right after alSourcePlay).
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
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

// Plays for one second; the process CPU milliseconds it took.
double measureSecond() {
    const double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return (processCpuSeconds() - before) * 1000.0;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One second of the platform's 30 players; the CPU milliseconds, or a negative value without a
// device. Each play's queue-to-start time goes to latencies.
double platformSecond(std::vector<double>& latencies) {
    Kesto::FileMgr::setRoot("/");
    Kesto::IPAudioMgr audio;
    audio.init();
    if (audio.isSilent()) return -1.0;
    const std::string path = toneFile().substr(1);
    std::vector<std::unique_ptr<Kesto::AudioPlayer>> players;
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
    const double cpu = measureSecond();
    for (auto& player : players) player->stop();
    players.clear();
    audio.close();
    return cpu;
}

// One second of OpenAL alone on 30 sources; placed: where the engine puts a sound of pan 0.
double openALSecond(bool placed) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return -1.0;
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
        if (placed) {
            alSourcef(sources[i], AL_REFERENCE_DISTANCE, 0.5f);
            alSource3f(sources[i], AL_POSITION, 0.0f, 0.0f, 0.5f);
        }
        alSourcePlay(sources[i]);
    }
    const double cpu = measureSecond();
    alSourceStopv(kPlayers, sources);
    alDeleteSources(kPlayers, sources);
    alDeleteBuffers(kPlayers, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return cpu;
}

// One iteration is one round of the three set-ups.
void mix(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    std::vector<double> platform, alone, placed, latencies;
    int round = 0;
    for (auto _ : state) {
        // The order turns from round to round, so no set-up always comes first.
        double p = 0.0, a = 0.0, b = 0.0;
        for (int k = 0; k < 3; ++k) {
            switch ((round + k) % 3) {
            case 0: p = platformSecond(latencies); break;
            case 1: a = openALSecond(false); break;
            default: b = openALSecond(true); break;
            }
        }
        ++round;
        if (p < 0.0 || a < 0.0 || b < 0.0) return state.SkipWithError("no audio device");
        platform.push_back(p);
        alone.push_back(a);
        placed.push_back(b);
    }
    state.counters["platform_cpu_ms_per_s"] = median(platform);
    state.counters["openal_cpu_ms_per_s"] = median(alone);
    state.counters["openal_placed_cpu_ms_per_s"] = median(placed);
    state.counters["ratio"] = median(platform) / median(alone);
    state.counters["ratio_placed"] = median(platform) / median(placed);
    state.counters["play_median_ms"] = median(latencies);
}

} // namespace

BENCHMARK(mix)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();
