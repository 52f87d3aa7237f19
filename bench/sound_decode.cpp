// Ogg Vorbis decoding through the engine's loader against plain vorbisfile, on a generated 10 s
// stereo file: the whole file at once, and the 44,100-byte reads of a stream.
#include "engine/audio/AEObjects.h"
#include "engine/audio/OggLoader.h"
#include "tests/engine/audio/GeneratedSounds.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& toneFile() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("sound_decode_" + std::to_string(::getpid()) + ".ogg")).string();
        const std::vector<uint8_t> bytes = AudioTest::makeOgg(2, 44100, 10.0f);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove(toneFile()); });
        return file;
    }();
    return path;
}

void loaderDecodeAll(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        Kesto::OggLoader loader(toneFile().c_str());
        uint8_t channels = 0;
        int32_t rate = 0;
        uint32_t size = 0;
        benchmark::DoNotOptimize(loader.decodeAll(out, channels, rate, size));
        state.counters["bytes"] = size;
    }
}

void vorbisfileDecodeAll(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(toneFile().c_str(), &vf) != 0) state.SkipWithError("ov_fopen");
        size_t total = 0;
        for (;;) {
            if (out.size() < total + Kesto::kAudioChunkBytes) out.resize(total + Kesto::kAudioChunkBytes);
            int section = 0;
            const long n = ov_read(&vf, reinterpret_cast<char*>(out.data() + total),
                                   static_cast<int>(Kesto::kAudioChunkBytes), 0, 2, 1, &section);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
        ov_clear(&vf);
        state.counters["bytes"] = static_cast<double>(total);
    }
}

void loaderStream(benchmark::State& state) {
    std::vector<uint8_t> chunk(Kesto::kAudioChunkBytes);
    for (auto _ : state) {
        Kesto::OggLoader loader(toneFile().c_str());
        uint8_t channels = 0;
        int32_t rate = 0;
        uint32_t got = 0;
        while (loader.readChunk(Kesto::kAudioChunkBytes, chunk.data(), channels, rate, got)) benchmark::DoNotOptimize(got);
    }
}

void vorbisfileStream(benchmark::State& state) {
    std::vector<uint8_t> chunk(Kesto::kAudioChunkBytes);
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(toneFile().c_str(), &vf) != 0) state.SkipWithError("ov_fopen");
        for (;;) {
            uint32_t got = 0;
            while (got < Kesto::kAudioChunkBytes) {
                int section = 0;
                const long n = ov_read(&vf, reinterpret_cast<char*>(chunk.data() + got),
                                       static_cast<int>(Kesto::kAudioChunkBytes - got), 0, 2, 1, &section);
                if (n <= 0) break;
                got += static_cast<uint32_t>(n);
            }
            benchmark::DoNotOptimize(got);
            if (got < Kesto::kAudioChunkBytes) break;
        }
        ov_clear(&vf);
    }
}

} // namespace

BENCHMARK(loaderDecodeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(vorbisfileDecodeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(loaderStream)->Unit(benchmark::kMillisecond);
BENCHMARK(vorbisfileStream)->Unit(benchmark::kMillisecond);
