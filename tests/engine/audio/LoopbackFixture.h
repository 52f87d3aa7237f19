#pragma once
// An OpenAL Soft loopback device with a current context, which renders only when asked, over the
// bank fixture's files and recording audio manager; and generated tone files.

#include "tests/engine/audio/AudioTestBanks.h"
#include "tests/engine/audio/GeneratedSounds.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace AudioTest {

// A 16-bit wave file of a tone; every sample frame is far from silence (a square wave).
inline std::vector<uint8_t> toneWave(uint16_t channels, uint32_t dataBytes, int16_t level = 8000) {
    std::vector<uint8_t> bytes = makeWave({.channels = channels, .dataBytes = 0});
    bytes.resize(bytes.size() - 0);
    const size_t sizeAt = bytes.size() - 4;
    for (uint32_t i = 0; i < dataBytes / 2; ++i) {
        const int16_t v = ((i / channels) / 50) % 2 ? level : static_cast<int16_t>(-level);
        putU16(bytes, static_cast<uint16_t>(v));
    }
    for (int k = 0; k < 4; ++k) bytes[sizeAt + static_cast<size_t>(k)] = static_cast<uint8_t>(dataBytes >> (8 * k));
    return bytes;
}

class EnginePlayers : public Banks {
protected:
    void SetUp() override {
        Banks::SetUp();
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        ASSERT_NE(device, nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, 44100, 0};
        context = alcCreateContext(device, attributes);
        ASSERT_NE(context, nullptr);
        alcMakeContextCurrent(context);
    }
    void TearDown() override {
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        Banks::TearDown();
    }
    // Renders frames of stereo output.
    std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        alcRenderSamplesSOFT(device, out.data(), frames);
        return out;
    }
    // Renders in 10 ms steps, calling update before each; the loudest sample of each step.
    std::vector<int> peaks(int steps, const std::function<void()>& update) {
        std::vector<int> out;
        for (int i = 0; i < steps; ++i) {
            update();
            int loudest = 0;
            for (int16_t v : render(441)) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
            out.push_back(loudest);
        }
        return out;
    }
    // The number of silent 10 ms steps (every sample below 100).
    int renderSteps(int steps, const std::function<void()>& update) {
        const std::vector<int> loud = peaks(steps, update);
        return static_cast<int>(std::count_if(loud.begin(), loud.end(), [](int p) { return p < 100; }));
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

} // namespace AudioTest
