// Peer events over the loopback transport (a host in slot 0, clients in slots 1 and 2) are applied
// only when they are sound: the clock and the next game come from the host alone, a next game out
// of range builds nothing, a player quits only its own slot, and a ready step or an application
// status out of range is ignored. Each refusal names its sender in the log.

#include "game/online/LoopbackSession.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventServices.h"
#include "game/rules/events/EventTypes.h"
#include "tests/game/rules/events/EventTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

constexpr int16_t H = 0, A = 1, B = 2;

// Counts what each kind of event changed on its device.
class Counting : public EventServices {
public:
    void setGameClock(int64_t t) override {
        ++applied["clock"];
        EventServices::setGameClock(t);
    }
    void setGameClockReference(int64_t t) override {
        ++applied["clock"];
        EventServices::setGameClockReference(t);
    }
    void onNextGameParamsEvent(EventMgr&, const NextGameParamsEvent&) override { ++applied["next"]; }
    void onPlayerLeft(int32_t, int64_t) override { ++applied["quit"]; }
    void onPlayerReadyEvent(EventMgr&, const PlayerReadyEvent&) override { ++applied["ready"]; }
    void setSlotStatus(int32_t slot, int32_t status) override {
        if (status == kSlotActive || status == kSlotBackground) ++applied["status"];
        EventServices::setSlotStatus(slot, status);
    }
    std::map<std::string, int> applied;
};

NextGameParamsEvent nextGame(int16_t players, int16_t level) {
    const uint16_t order[4] = {0, 1, 2, 3};
    return NextGameParamsEvent::make(order, 1234, players, level, true, 0, 0);
}

struct PeerCase {
    const char* name;
    int16_t sender;
    std::function<void(OnlineMgr&)> send;
    const char* counter;
    // Devices other than the sender that applied it (0 when refused).
    int applied;
    // Part of the refusal's log line; null when accepted.
    const char* refusal;
};

class PeerEvents : public testing::TestWithParam<PeerCase> {
protected:
    PeerEvents() : session({H, A, B}, H) {
        registerEventTypes();
        for (int16_t s : {H, A, B}) session.setServices(s, &counting[s]);
    }
    Counting counting[3];
    LoopbackSession session;
};

TEST_P(PeerEvents, AreAppliedOnlyWhenSound) {
    const PeerCase& c = GetParam();
    EventTest::LogCapture log;
    testing::internal::CaptureStdout();
    auto running = session.run(c.sender);
    c.send(session.online(c.sender));
    for (int16_t s : {H, A, B}) session.update(s);
    int applied = 0;
    for (int16_t s : {H, A, B}) {
        if (s != c.sender) applied += counting[s].applied[c.counter];
    }
    const std::string text = testing::internal::GetCapturedStdout() + log.text();
    EXPECT_EQ(applied, c.applied) << text;
    if (c.refusal) {
        EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        EXPECT_NE(text.find("from slot " + std::to_string(c.sender)), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeerEvents,
    testing::Values(
        PeerCase{"SynchroTimeFromTheHost", H, [](OnlineMgr& o) { o.sendEvent(SynchroTime::make(50000)); }, "clock", 2, nullptr},
        PeerCase{"SynchroTimeFromAClient", A, [](OnlineMgr& o) { o.sendEvent(SynchroTime::make(50000)); }, "clock", 0, "dropped: "},
        PeerCase{"NextGameFromTheHost", H, [](OnlineMgr& o) { o.sendEvent(nextGame(2, 3)); }, "next", 2, nullptr},
        PeerCase{"NextGameFromAClient", A, [](OnlineMgr& o) { o.sendEvent(nextGame(2, 3)); }, "next", 0, "next game parameters"},
        PeerCase{"NextGameLevelOutOfRange", H, [](OnlineMgr& o) { o.sendEvent(nextGame(2, 22)); }, "next", 0, "level 22"},
        PeerCase{"NextGameNegativeLevel", H, [](OnlineMgr& o) { o.sendEvent(nextGame(2, -1)); }, "next", 0, "level -1"},
        PeerCase{"NextGameFivePlayers", H, [](OnlineMgr& o) { o.sendEvent(nextGame(5, 3)); }, "next", 0, "5 players"},
        PeerCase{"QuitOfItsOwnSlot", A, [](OnlineMgr& o) { o.sendEvent(QuitGameEvent::make(A)); }, "quit", 2, nullptr},
        PeerCase{"QuitOfAnotherSlot", A, [](OnlineMgr& o) { o.sendEvent(QuitGameEvent::make(B)); }, "quit", 0, "quit of slot 2"},
        PeerCase{"QuitOfAClientFromTheHost", H, [](OnlineMgr& o) { o.sendEvent(QuitGameEvent::make(A)); }, "quit", 0, "quit of slot 1"},
        PeerCase{"ReadyStepOne", A, [](OnlineMgr& o) { o.sendEvent(PlayerReadyEvent::make(A, 0, 1)); }, "ready", 2, nullptr},
        PeerCase{"ReadyStepFour", A, [](OnlineMgr& o) { o.sendEvent(PlayerReadyEvent::make(A, 0, 4)); }, "ready", 2, nullptr},
        PeerCase{"ReadyStepZero", A, [](OnlineMgr& o) { o.sendEvent(PlayerReadyEvent::make(A, 0, 0)); }, "ready", 0, "ready step 0"},
        PeerCase{"ReadyStepFive", A, [](OnlineMgr& o) { o.sendEvent(PlayerReadyEvent::make(A, 0, 5)); }, "ready", 0, "ready step 5"},
        PeerCase{"StatusBack", A, [](OnlineMgr& o) { o.sendEvent(ApplicationStatusEvent::make(A, 0, 1)); }, "status", 2, nullptr},
        PeerCase{"StatusBackground", A, [](OnlineMgr& o) { o.sendEvent(ApplicationStatusEvent::make(A, 0, 0)); }, "status", 2, nullptr},
        PeerCase{"StatusTwo", A, [](OnlineMgr& o) { o.sendEvent(ApplicationStatusEvent::make(A, 0, 2)); }, "status", 0, "application status 2"}),
    [](const testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

} // namespace
