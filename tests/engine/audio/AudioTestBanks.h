#pragma once
// What the audio tests share: a test definition whose players run for a scripted time, the sound
// classes in the default class set, and a fixture that writes bank files below a folder of its own
// (the file manager's root while a test runs) over the recording audio manager.

#include "engine/audio/AudioMgr.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundClassesSet.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/WriteBin.h"
#include "platform/IPFileMgr.h"
#include "tests/support/RecordingAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace AudioTest {

using namespace Kesto;
using KestoTest::RecordingAudioMgr;
using KestoTest::RecordingPlayer;
using KestoTest::RecordingSound;

// A definition whose players run for a scripted time (-1: until stopped).
class ScriptedSound : public SoundDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override {
        reflectField(f, label, "label");
        reflectField(f, duration, "duration");
    }
    AudioPlayer* createPlayer(int32_t) override {
        auto* audio = static_cast<RecordingAudioMgr*>(AudioMgr::getSingleton());
        return new RecordingPlayer(audio->log, nullptr, label, duration);
    }
    std::string label;
    int32_t duration = -1;
};

// Also counts every platform player ever registered with it, live or gone.
class CountingAudioMgr : public RecordingAudioMgr {
public:
    void addPlayer(AudioPlayer* player) override {
        ++registered;
        RecordingAudioMgr::addPlayer(player);
    }
    int registered = 0;
};

inline void useSoundClasses() {
    static const bool once = [] {
        if (!ClassesSet::getDefault()) ClassesSet::setDefault(&ClassesSet::staticDefault());
        ClassesSet::getDefault()->addChild(&getSoundClassesSet());
        getSoundClassesSet().registerClass(&ScriptedSound::classDesc());
        return true;
    }();
    (void)once;
}

inline std::vector<uint8_t> binaryOf(SoundRepository& repository) {
    WriteBin writer;
    repository.reflect(writer);
    return writer.getBytes();
}

class Banks : public ::testing::Test {
protected:
    void SetUp() override {
        useSoundClasses();
        savedRoot = FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        folder = std::filesystem::path(binary ? binary : "/tmp") / "test-data" /
                 ("soundbanks-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        FileMgr::setRoot((folder.string() + "/").c_str());
        files = std::make_unique<IPFileMgr>();
    }
    void TearDown() override {
        files.reset();
        FileMgr::setRoot(savedRoot.c_str());
        std::filesystem::remove_all(folder);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A bank of capacity 64 read from the Lua text.
    std::unique_ptr<SoundBank> bankOf(const std::string& text) {
        write("bank.lua", text);
        auto bank = std::make_unique<SoundBank>(64);
        EXPECT_TRUE(bank->load("bank", SoundBank::kFormatLua));
        bank->prepare();
        return bank;
    }
    template <class T>
    T* entry(SoundBank& bank, const char* id) {
        return dynamic_cast<T*>(bank.findSound(djb2Hash(id)));
    }

    CountingAudioMgr audio;
    std::string savedRoot;
    std::filesystem::path folder;
    std::unique_ptr<IPFileMgr> files;
};

} // namespace AudioTest
