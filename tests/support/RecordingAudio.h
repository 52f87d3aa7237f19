/*
 * Stands in for the platform's audio so that tests can check which sounds were made and how they
 * were played. The manager makes sounds, a sound makes players, and the players share the
 * manager's log, so lines from different players stand in the order of the calls. A test fills the
 * manager's scripted durations and missing files first, since they are read when a player or a
 * sound is made. Time moves only through a player's execute.
 */
#pragma once
// An audio manager that plays nothing and records: its sounds count their loads, its players
// write every call into one log and finish after a scripted duration (per file, 1000 ms unless
// told), registering with the manager as platform players do. Sequence players are the real
// default ones. Header-only: every folder of tests/ is a program of its own.

#include "engine/audio/AudioMgr.h"
#include "engine/audio/OggLoader.h"
#include "engine/audio/WaveLoader.h"
#include "engine/audio/Sound.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace KestoTest {

// Declared ahead because a sound holds a reference to its manager, while the manager's methods
// construct sounds.
class RecordingAudioMgr;

class RecordingSound : public Kesto::AbstractSound {
public:
    RecordingSound(RecordingAudioMgr& mgr, std::string path, bool streamed)
        : mgr(mgr), path(std::move(path)), streamed(streamed) {}

    std::string getDebugName() const override { return path; }
    std::string getPath() const override { return path; }
    void load() override { ++loads; }
    void unload() override { ++unloads; }
    void setVolume(float value) override { volume = value; }
    float getVolume() override { return volume; }
    void setLooping(bool value) override { looping = value; }
    bool isLooping() override { return looping; }
    void setCategory(uint32_t value) override { category = value; }
    uint32_t getCategory() override { return category; }
    // Defined below the manager, whose log and durations it reads.
    Kesto::AudioPlayer* createPlayer(int32_t kind) override;

    RecordingAudioMgr& mgr;
    std::string path;
    bool streamed;
    int loads = 0, unloads = 0;
    float volume = 1.0f;
    bool looping = false;
    uint32_t category = 0;
};

// Playback state is three flags and a clock in milliseconds. Only start, stop and setTime add log
// lines; the other setters are seen through the fields.
class RecordingPlayer : public Kesto::AudioPlayer {
public:
    // sound may be null (a player of a test definition); name labels the log lines.
    RecordingPlayer(std::vector<std::string>& log, Kesto::Sound* sound, std::string name, int64_t duration)
        : log(log), sound(sound), name(std::move(name)), duration(duration) {
        // Registers with the current singleton, if there is one; the destructor looks it up anew,
        // so a player may outlive it.
        if (auto* audio = Kesto::AudioMgr::getSingleton()) audio->addPlayer(this);
        Kesto::Resource::memUse(sound);
    }
    ~RecordingPlayer() override {
        if (auto* audio = Kesto::AudioMgr::getSingleton()) audio->removePlayer(this);
        Kesto::Resource::memUnuse(sound);
    }

    void start() override {
        record("start");
        started = true;
        paused = false;
        // Playing always begins at 0, so a setTime made before start has no effect on the
        // position.
        time = 0;
    }
    void stop() override {
        record("stop");
        // The time stays where it was until the next start or setTime.
        started = false;
        paused = false;
    }
    void pause() override {
        // A stopped player ignores the call, so it never reports itself paused.
        if (started) paused = true;
    }
    void resume() override { paused = false; }
    bool isStopped() override { return !started; }
    bool isPaused() override { return paused; }
    // A player that ran out is finished but not stopped, as started stays set. A negative duration
    // never runs out, and neither does a looping player.
    bool isFinished() override { return !started || (!looping && duration >= 0 && time >= duration); }
    int32_t execute(int64_t dt) override {
        // The clock is neither clamped nor wrapped: with a duration of 1000, two steps of 600 give
        // 600 (returns -1), then 1200 (returns 0). A looping player past its duration therefore
        // finishes as soon as looping is turned off.
        if (started && !paused) time += dt;
        return isFinished() ? 0 : -1;
    }
    void setTime(int64_t ms) override {
        record("setTime " + std::to_string(ms));
        time = ms;
    }
    int64_t getTime() override { return time; }
    int64_t getDuration() override { return duration; }
    Kesto::Sound* getSound() override { return sound; }
    void setCategory(int32_t value) override { category = value; }
    int32_t getCategory() override { return category; }
    void setPan(float value) override { pan = value; }
    float getPan() override { return pan; }
    void setVolume(float value) override { volume = value; }
    // Kept apart from the volume, so getVolume returns the value set without the factor.
    void setVolumeFactor(float value) override { volumeFactor = value; }
    float getVolume() override { return volume; }
    void refreshVolume() override { ++refreshes; }
    void setLooping(bool value) override { looping = value; }
    bool isLooping() override { return looping; }
    void setPitch(float value) override { pitch = value; }
    void setSourcePosition(float x, float y, float z) override { position = {x, y, z}; }
    Kesto::AudioVector getSourcePosition() override { return position; }
    void setReferenceDistance(float value) override { referenceDistance = value; }
    float getReferenceDistance() override { return referenceDistance; }
    void setRolloffFactor(float value) override { rolloff = value; }
    float getRolloffFactor() override { return rolloff; }
    void setMaxDistance(float value) override { maxDistance = value; }
    float getMaxDistance() override { return maxDistance; }

    void record(const std::string& what) { log.push_back(name + " " + what); }

    // Refers to a log owned elsewhere, which must still exist whenever a call is recorded.
    std::vector<std::string>& log;
    Kesto::Sound* sound;
    std::string name;
    int64_t duration;
    bool started = false, paused = false, looping = false;
    int64_t time = 0;
    int32_t category = 0;
    float pan = 0.0f, volume = 1.0f, volumeFactor = 1.0f, pitch = 1.0f;
    int refreshes = 0;
    Kesto::AudioVector position;
    float referenceDistance = 1.0f, rolloff = 1.0f, maxDistance = 1000.0f;
};

class RecordingAudioMgr : public Kesto::AudioMgr {
public:
    void init() override {}
    void close() override {}
    Kesto::Sound* createSound(const std::string& path) override {
        // Tested before counting, so a refused file leaves no entry in created.
        if (missing.count(path)) return nullptr;
        ++created[path];
        // Each call makes a new sound, even for the same path; the manager keeps no pointer to it.
        return new RecordingSound(*this, path, false);
    }
    Kesto::Sound* createStreamedSound(const std::string& path) override {
        if (missing.count(path)) return nullptr;
        ++createdStreamed[path];
        return new RecordingSound(*this, path, true);
    }
    // Decoders by extension: ".ogg" files are Ogg Vorbis, the others wave files.
    Kesto::AudioLoader* createLoader(const char* path) override {
        const std::string name = path ? path : "";
        // The size check keeps the subtraction from wrapping on short names. The match is
        // case-sensitive, so "a.OGG" gets the wave loader, as does a null path.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ogg") == 0) return new Kesto::OggLoader(path);
        return new Kesto::WaveLoader(path);
    }
    void setDistanceModel(int32_t model) override { distanceModel = model; }
    int32_t getDistanceModel() override { return distanceModel; }
    void setListenerPosition(float x, float y, float z) override { listener = {x, y, z}; }
    Kesto::AudioVector getListenerPosition() override { return listener; }

    int64_t durationOf(const std::string& path) const {
        auto it = durations.find(path);
        return it == durations.end() ? 1000 : it->second;
    }

    std::vector<std::string> log;
    std::map<std::string, int64_t> durations;
    std::map<std::string, int> created, createdStreamed;
    std::set<std::string> missing; // files of which no sound can be made
    int32_t distanceModel = 0;
    Kesto::AudioVector listener;
};

inline Kesto::AudioPlayer* RecordingSound::createPlayer(int32_t) {
    // The duration is copied into the player, so later changes to durations reach new players
    // only. The path becomes the label, giving lines such as "a.wav start".
    return new RecordingPlayer(mgr.log, this, path, mgr.durationOf(path));
}

} // namespace KestoTest
