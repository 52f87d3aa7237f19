// The wave and Ogg decoders on generated files.

#include "engine/audio/OggLoader.h"
#include "engine/audio/WaveLoader.h"
#include "engine/files/File.h"
#include "tests/engine/audio/AudioTestBanks.h"
#include "tests/engine/audio/GeneratedSounds.h"

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

namespace {

using namespace AudioTest;

// A wave decoder over bytes held by the test.
struct MemWave {
    explicit MemWave(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    // Builds the decoder on the first call, so whatever it prints during construction falls inside
    // a capture the caller has already begun. Later calls return the same decoder, with its read
    // position kept.
    WaveLoader& loader() {
        if (!wave) wave = std::make_unique<WaveLoader>(new MemFile(bytes.data(), static_cast<uint32_t>(bytes.size())));
        return *wave;
    }
    std::vector<uint8_t> bytes;
    // Declared after bytes and so destroyed before it: the MemFile was given the address of that
    // buffer, which should not be resized once loader() has run.
    std::unique_ptr<WaveLoader> wave;
};

struct Chunk {
    uint32_t bytes = 0;
    bool more = false;
    std::vector<uint8_t> data;
};

// Asks for size bytes and gathers what the loader reports: its return value in more, its byte
// count in bytes. The data is cut to that count, so a short read gives a short vector.
Chunk readChunk(AudioLoader& loader, uint32_t size) {
    Chunk chunk;
    // 0xee rather than 0, because the generated data itself begins with 0: a first byte that was
    // counted but not written would otherwise look right.
    chunk.data.assign(size, 0xee);
    uint8_t channels = 0;
    int32_t rate = 0;
    chunk.more = loader.readChunk(size, chunk.data.data(), channels, rate, chunk.bytes);
    chunk.data.resize(chunk.bytes);
    return chunk;
}

// 54,100 bytes make one full chunk of 44,100 and a rest of 10,000. The data counts up modulo 256,
// so index 9999 of the second chunk is data byte 44,100 + 9999 = 54,099, whose value is 83.
TEST(WaveLoader, ChunksWrapWhenLooping) {
    for (bool looping : {true, false}) {
        MemWave wave(makeWave({.dataBytes = 54100}));
        WaveLoader& loader = wave.loader();
        loader.setLooping(looping);
        const Chunk first = readChunk(loader, 44100);
        EXPECT_EQ(first.bytes, 44100u);
        EXPECT_TRUE(first.more);
        EXPECT_FALSE(loader.endReached());
        const Chunk second = readChunk(loader, 44100); // 10,000 bytes are left
        // The end counts as reached in both modes, even though the looping read goes on from the
        // start and comes back full.
        EXPECT_TRUE(loader.endReached()) << looping;
        if (looping) {
            EXPECT_EQ(second.bytes, 44100u);
            EXPECT_TRUE(second.more);
            EXPECT_EQ(second.data[9999], static_cast<uint8_t>(54099)); // the last data byte
            EXPECT_EQ(second.data[10000], 0);                          // then the start again
            EXPECT_EQ(second.data[10001], 1);
        } else {
            EXPECT_EQ(second.bytes, 10000u);
            EXPECT_FALSE(second.more);
            const Chunk third = readChunk(loader, 44100);
            EXPECT_EQ(third.bytes, 0u);
            EXPECT_FALSE(third.more);
        }
    }
}

TEST(WaveLoader, Headers) {
    struct Case {
        const char* name;
        WaveSpec spec;
        // Null leaves the file as generated. The edits rely on the header layout: "RIFF" at 0,
        // "WAVE" at 8, the first chunk's name at 12 and its size at 16, and with a 16-byte fmt
        // chunk "data" at 12 + 8 + 16 = 36. With the list chunk first, bytes 16 to 19 hold that
        // chunk's size; 0xfffffff0 added to offset 20 in 32 bits would wrap round to 4.
        std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
        uint32_t samples; // bytes decodeAll gives
        uint8_t channels;
    } cases[] = {
        {"plain mono", {}, nullptr, 1000, 1},
        {"list chunk first, 18-byte fmt", {.channels = 2, .fmtSize = 18, .listChunkFirst = true, .dataBytes = 1000}, nullptr, 1000, 2},
        {"stated size past the end is clamped", {.dataBytes = 1000, .statedDataSize = 0x7fffffff}, nullptr, 1000, 1},
        {"data trimmed to whole frames", {.channels = 2, .dataBytes = 1001}, nullptr, 1000, 2},
        {"8-bit refused", {.bits = 8}, nullptr, 0, 0},
        {"no channel refused", {.channels = 0}, nullptr, 0, 0},
        {"three channels refused", {.channels = 3}, nullptr, 0, 0},
        {"rate 0 refused", {.rate = 0}, nullptr, 0, 0},
        {"no RIFF", {}, [](std::vector<uint8_t> b) { b[0] = 'X'; return b; }, 0, 0},
        {"no WAVE", {}, [](std::vector<uint8_t> b) { b[8] = 'X'; return b; }, 0, 0},
        {"no fmt", {}, [](std::vector<uint8_t> b) { b[12] = 'X'; return b; }, 0, 0},
        {"no data", {}, [](std::vector<uint8_t> b) { b[36] = 'X'; return b; }, 0, 0},
        {"chunk size past the end", {.listChunkFirst = true}, [](std::vector<uint8_t> b) { b[16] = 0xf0, b[17] = 0xff, b[18] = 0xff, b[19] = 0xff; return b; }, 0, 0},
        {"empty file", {}, [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = makeWave(c.spec);
        if (c.damage) bytes = c.damage(bytes);
        MemWave wave(bytes);
        std::vector<uint8_t> out;
        uint8_t channels = 0;
        int32_t rate = 0;
        uint32_t size = 0;
        testing::internal::CaptureStdout();
        const uint8_t* samples = wave.loader().decodeAll(out, channels, rate, size);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(size, c.samples) << c.name;
        EXPECT_EQ(samples != nullptr, c.samples > 0) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
        if (c.samples) {
            EXPECT_EQ(rate, 44100) << c.name;
            EXPECT_EQ(out[999], static_cast<uint8_t>(999)) << c.name;
        }
        // The row's name decides this check: a row with "refused" in it must print the format
        // message, and the others must not. Keep that in mind when renaming one.
        const bool refusedFormat = std::string(c.name).find("refused") != std::string::npos;
        EXPECT_EQ(said.find("only 16-bit mono or stereo") != std::string::npos, refusedFormat) << c.name << said;
        // decodeAll has been through the whole data by now, yet a chunk read on the same loader
        // must still deliver.
        const Chunk chunk = readChunk(wave.loader(), 100);
        EXPECT_EQ(chunk.bytes, c.samples ? 100u : 0u) << c.name;
    }
}

// close keeps the read position: after 300 bytes the next one read is byte 300, which holds 300 -
// 256 = 44. Only rewind goes back to byte 0.
TEST(WaveLoader, CloseThenReadGoesOn) {
    MemWave wave(makeWave({.dataBytes = 1000}));
    WaveLoader& loader = wave.loader();
    readChunk(loader, 300);
    loader.close();
    const Chunk next = readChunk(loader, 10);
    EXPECT_EQ(next.data[0], static_cast<uint8_t>(300));
    loader.rewind();
    EXPECT_EQ(readChunk(loader, 10).data[0], 0);
}

class OggFiles : public Banks {};

TEST_F(OggFiles, DecodeAllMatchesVorbisfile) {
    const std::vector<uint8_t> ogg = makeOgg(2, 22050, 1.5f);
    ASSERT_FALSE(ogg.empty());
    writeBytes("tone.ogg", ogg);
    OggLoader loader("tone.ogg");
    std::vector<uint8_t> out;
    uint8_t channels = 0;
    int32_t rate = 0;
    uint32_t size = 0;
    ASSERT_NE(loader.decodeAll(out, channels, rate, size), nullptr);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 22050);

    OggVorbis_File plain;
    ASSERT_EQ(ov_fopen((folder / "tone.ogg").c_str(), &plain), 0);
    std::vector<uint8_t> expected(4096);
    size_t total = 0;
    for (;;) {
        // Keeps 4096 free bytes behind total for each call, since ov_read may return fewer than
        // asked and the next call continues right after them.
        expected.resize(total + 4096);
        int section = 0;
        const long n = ov_read(&plain, reinterpret_cast<char*>(expected.data() + total), 4096, 0, 2, 1, &section);
        // 0 is the end and a negative value an error. Both stop the loop; an error would leave
        // total short of the count checked below.
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    expected.resize(total);
    ov_clear(&plain);
    EXPECT_EQ(size, total);
    EXPECT_TRUE(out == expected);
    // Multiplied before it is divided, to stay exact: 22050 * 3 / 2 = 33,075 frames of 4 bytes,
    // 132,300 in all.
    EXPECT_EQ(total, 22050u * 3 / 2 * 4); // every frame of the 1.5 s

    // Looping chunks wrap inside the chunk; after close, reading starts again.
    loader.setLooping(true);
    // One whole pass plus 1000 bytes, so the start of the sound must show up again at offset
    // total. This also needs decodeAll to have left the loader at the start.
    const uint32_t big = static_cast<uint32_t>(total) + 1000;
    const Chunk wrapped = readChunk(loader, big);
    EXPECT_EQ(wrapped.bytes, big);
    EXPECT_TRUE(wrapped.more);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 1000, wrapped.data.begin() + static_cast<long>(total)));
    // Unlike the wave loader, which goes on where it was, this one begins at the first sample
    // after close.
    loader.close();
    const Chunk again = readChunk(loader, 1000);
    EXPECT_TRUE(std::equal(again.data.begin(), again.data.end(), expected.begin()));
}

TEST_F(OggFiles, BadInputGivesNoSamples) {
    std::vector<uint8_t> corrupt = makeOgg(1, 22050, 8.0f);
    // Overwrites the last quarter with a byte pattern, leaving the headers and the first three
    // quarters decodable.
    for (size_t i = corrupt.size() * 3 / 4; i < corrupt.size(); ++i) corrupt[i] = static_cast<uint8_t>(i * 7);
    writeBytes("corrupt.ogg", corrupt);
    writeBytes("noise.ogg", std::vector<uint8_t>(5000, 0x5a));
    writeBytes("three.ogg", makeOgg(3, 8000, 0.2f));
    struct Case {
        const char* name;
        const char* path;
        bool someSamples;
    } cases[] = {{"missing", "missing.ogg", false},
                 {"not Ogg", "noise.ogg", false},
                 {"three channels", "three.ogg", false},
                 {"corrupt last quarter", "corrupt.ogg", true}};
    for (const Case& c : cases) {
        OggLoader loader(c.path);
        std::vector<uint8_t> out;
        uint8_t channels = 0;
        int32_t rate = 0;
        uint32_t size = 0;
        loader.decodeAll(out, channels, rate, size);
        EXPECT_EQ(size > 0, c.someSamples) << c.name;
        if (c.someSamples) {
            EXPECT_LT(size, 22050u * 8 * 2) << c.name; // ends where the damage starts
        }
        // Looping is the harder case for a file without samples: the read has to come back with 0
        // bytes instead of rewinding for ever.
        loader.setLooping(true);
        const Chunk chunk = readChunk(loader, 500);
        EXPECT_EQ(chunk.bytes > 0, c.someSamples) << c.name;
    }
}

} // namespace
