// Ogg Vorbis decoding through the engine's loader against plain vorbisfile, on a generated 10 s
// stereo file: the whole file at once, and the 44,100-byte reads of a stream. Each iteration runs
// the loader and then plain vorbisfile on the same file (the reference, in the same run): the
// framework's time is the loader's, "ref_per_file" the reference's time per file and "ratio" the
// loader's time over the reference's, both taken by the same thread clock.
#include "engine/audio/AEObjects.h"
#include "engine/audio/OggLoader.h"
#include "tests/engine/audio/GeneratedSounds.h"

#include "bench/SideBySide.h"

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
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove(toneFile()); });
        return file;
    }();
    return path;
}

// Plain vorbisfile: the whole file into one growing buffer, in reads of the engine's chunk size.
size_t vorbisfileDecodeAll(std::vector<uint8_t>& out) {
    OggVorbis_File vf;
    if (ov_fopen(toneFile().c_str(), &vf) != 0) return 0;
    size_t total = 0;
    for (;;) {
        if (out.size() < total + Kesto::kAudioChunkBytes) out.resize(total + Kesto::kAudioChunkBytes);
        int section = 0;
        const long n = ov_read(&vf, reinterpret_cast<char*>(out.data() + total), static_cast<int>(Kesto::kAudioChunkBytes),
                               0, 2, 1, &section);
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    ov_clear(&vf);
    return total;
}

// Plain vorbisfile: the file as a stream of full chunks (the last one short).
void vorbisfileStream(std::vector<uint8_t>& chunk) {
    OggVorbis_File vf;
    if (ov_fopen(toneFile().c_str(), &vf) != 0) return;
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

void BM_DecodeAll(benchmark::State& state) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> reference;
    SideBySide times;
    uint32_t size = 0;
    size_t referenceSize = 0;
    for (auto _ : state) {
        times.world += SideBySide::time([&] {
            Kesto::OggLoader loader(toneFile().c_str());
            uint8_t channels = 0;
            int32_t rate = 0;
            benchmark::DoNotOptimize(loader.decodeAll(out, channels, rate, size));
        });
        state.PauseTiming();
        times.reference += SideBySide::time([&] { referenceSize = vorbisfileDecodeAll(reference); });
        state.ResumeTiming();
    }
    if (referenceSize == 0) state.SkipWithError("vorbisfile could not read the file");
    state.counters["bytes"] = size;
    state.counters["ref_bytes"] = static_cast<double>(referenceSize);
    times.report(state, static_cast<double>(state.iterations()), "ref_per_file");
}

void BM_Stream(benchmark::State& state) {
    std::vector<uint8_t> chunk(Kesto::kAudioChunkBytes);
    SideBySide times;
    for (auto _ : state) {
        times.world += SideBySide::time([&] {
            Kesto::OggLoader loader(toneFile().c_str());
            uint8_t channels = 0;
            int32_t rate = 0;
            uint32_t got = 0;
            while (loader.readChunk(Kesto::kAudioChunkBytes, chunk.data(), channels, rate, got)) benchmark::DoNotOptimize(got);
        });
        state.PauseTiming();
        times.reference += SideBySide::time([&] { vorbisfileStream(chunk); });
        state.ResumeTiming();
    }
    times.report(state, static_cast<double>(state.iterations()), "ref_per_file");
}

} // namespace

BENCHMARK(BM_DecodeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stream)->Unit(benchmark::kMillisecond);
