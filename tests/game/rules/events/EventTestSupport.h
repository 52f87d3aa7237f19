#pragma once
// Shared pieces of the game-event tests: services that record what reaches them, and a capture
// of the log's file sink.

#include "engine/core/log/Log.h"
#include "game/online/LoopbackSession.h"
#include "game/rules/events/EventServices.h"

#include <cstdio>
#include <string>
#include <vector>

namespace EventTest {

class RecordingServices : public EventServices {
public:
    std::vector<PauseEvent> pauses;
    std::vector<std::pair<PowerSystemKind, PowerEndPayload>> powerEnds;
    std::vector<GameSetupEvent> setups;
    std::vector<ReadingRulesEvent> readings;
    std::vector<std::pair<int32_t, int64_t>> playersLeft;
    std::vector<int32_t> menuConnections;
    std::vector<PlayerDeathEvent> deaths;
    int64_t now = 0;
    // When set, a pause handler posts a rules-reading event of its own.
    bool postFromPause = false;

    int64_t getTimeMs() override { return now; }
    void onPauseEvent(EventMgr& mgr, const PauseEvent& e) override {
        pauses.push_back(e);
        if (postFromPause) mgr.postEvent(ReadingRulesEvent::make(e.slot, 0, 1));
    }
    void onReadingRulesEvent(EventMgr&, const ReadingRulesEvent& e) override { readings.push_back(e); }
    void onPowerEndEvent(EventMgr&, PowerSystemKind kind, const PowerEndPayload& e) override {
        powerEnds.emplace_back(kind, e);
    }
    void onGameSetupEvent(EventMgr&, const GameSetupEvent& e) override { setups.push_back(e); }
    void onPlayerLeft(int32_t slot, int64_t deathTime) override { playersLeft.emplace_back(slot, deathTime); }
    void onSetupMenuPlayerConnection(int32_t kind, int32_t, const char*) override { menuConnections.push_back(kind); }
    void onPlayerDeathEvent(EventMgr&, const PlayerDeathEvent& e) override { deaths.push_back(e); }
    // The host's decisions handled here, by event name.
    std::vector<std::string> decisions;
    void onEndGameEvent(EventMgr&, const EndGameEvent&) override { decisions.push_back("EndGameEvent"); }
    void onNextGameParamsEvent(EventMgr&, const NextGameParamsEvent&) override { decisions.push_back("NextGameParamsEvent"); }
    void onSpawnGlitchEvent(EventMgr&, const SpawnGlitchEvent&) override { decisions.push_back("SpawnGlitchEvent"); }
    void onSpawnGulpDotsEvent(EventMgr&, const SpawnGulpDotsEvent&) override { decisions.push_back("SpawnGulpDotsEvent"); }
};

// A host in slot 0 and clients in slots 1 and 2, each with recording services.
class ThreeDevices {
public:
    static constexpr int16_t H = 0, A = 1, B = 2;
    ThreeDevices() : session({H, A, B}, H) {
        for (int16_t s : {H, A, B}) session.setServices(s, &rec[s]);
    }
    RecordingServices& recorder(int16_t slot) { return rec[slot]; }
    LoopbackSession session;

private:
    RecordingServices rec[3];
};

// Captures the log's file sink while alive.
class LogCapture {
public:
    LogCapture() : m_file(std::tmpfile()) { Kesto::setLogFile(m_file); }
    ~LogCapture() {
        Kesto::setLogFile(nullptr);
        std::fclose(m_file);
    }
    std::string text() {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string out;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) out.append(buffer, n);
        return out;
    }

private:
    std::FILE* m_file;
};

} // namespace EventTest
