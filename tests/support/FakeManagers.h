#pragma once
// Managers with injected behaviour for driving the application frame in tests.

#include "engine/audio/AudioMgr.h"
#include "engine/files/FileMgr.h"
#include "engine/input/InputMgr.h"
#include "engine/time/TimeMgr.h"

namespace KestoTest {

// A clock that only moves when told.
class FakeTimeMgr : public Kesto::TimeMgr {
public:
    void init() override {}
    void close() override {}
    int64_t getTimeMs() override { return now; }
    // Derived from the same field, so both clocks agree: now = 1000 ms reads as 1'000'000 us.
    int64_t getSystemTimeUs() override { return now * 1000; }
    int64_t now = 1000;
};

class FakeInputMgr : public Kesto::InputMgr {
public:
    void init() override {}
    void close() override {}
    int32_t update(int64_t) override {
        ++updates;
        return -1;
    }
    void reset() override {}
    void onTouchUp(int32_t x, int32_t y) override {
        // Only the latest position is kept; touchUps tells whether several arrived.
        lastUpX = x;
        lastUpY = y;
        ++touchUps;
    }
    int updates = 0;
    int touchUps = 0;
    int32_t lastUpX = 0, lastUpY = 0;
};

class FakeAudioMgr : public Kesto::AudioMgr {
public:
    void init() override {}
    void close() override {}
    int32_t update(int64_t) override {
        ++updates;
        return -1;
    }
    void onApplicationPause() override { ++pauses; }
    void onApplicationResume() override { ++resumes; }
    int updates = 0, pauses = 0, resumes = 0;
};

} // namespace KestoTest
