// Game events: posting and dispatching 10,000 mixed events on one device, and the same events
// posted on a client and checked, relayed and handled by the host of a loopback match.
#include "game/online/LoopbackSession.h"
#include "game/rules/GameMode.h"
#include "game/rules/events/EventTypes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 10'000;

// Ten kinds of events, cycled: flow, gameplay, power and session events of 8 to 64 bytes.
void postMixed(EventMgr& mgr, int i) {
    switch (i % 10) {
    case 0: mgr.postEvent(PauseEvent::make(1, i, 1, -1)); break;
    case 1: {
        CharacterStateEvent e = CharacterStateEvent::make();
        e.setTimeStamp(i);
        e.setPosition({float(i % 31), float(i % 17)});
        mgr.postEvent(e);
        break;
    }
    case 2: mgr.postEvent(PowerEndEvent<LaserSystem>::make()); break;
    case 3: mgr.postEvent(PlayerDeathEvent::make(i, -1, 1, i)); break;
    case 4: {
        // A setup a host accepts: the relay is measured, not the refusal of a setup without players.
        GameSetupEvent e = GameSetupEvent::fromCurrentSetup();
        e.gameMode = GameMode::kBattle;
        e.playerCount = 3; // the loopback match's three devices
        e.battle.gameDurationTimer = 0;
        mgr.postEvent(e);
        break;
    }
    case 5: mgr.postEvent(AliveEvent::make(2, i)); break;
    case 6: mgr.postEvent(EndGameEvent::make(2, -1, -1)); break;
    case 7: {
        PickableEvent e;
        initEventHeader(&e);
        e.eater = i;
        mgr.postEvent(e);
        break;
    }
    case 8: mgr.postEvent(ApplicationStatusEvent::make(3, i, 1)); break;
    default: {
        PowerPelletEatenEvent<PowerUpPelletSystem> e;
        initEventHeader(&e);
        e.pellet = i;
        mgr.postEvent(e);
        break;
    }
    }
}

void BM_PostAndDispatchMixed(benchmark::State& state) {
    registerEventTypes();
    EventServices services;
    EventMgr mgr(nullptr);
    mgr.setServices(&services);
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) postMixed(mgr, i);
        mgr.dispatchEvents();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PostAndDispatchMixed)->Unit(benchmark::kMicrosecond);

void BM_LoopbackRelayMixed(benchmark::State& state) {
    registerEventTypes();
    LoopbackSession session({0, 1, 2}, 0);
    for (auto _ : state) {
        auto running = session.run(1);
        for (int i = 0; i < kEvents; ++i) postMixed(session.events(1), i);
        session.updateAll();
        for (int16_t s : {0, 1, 2}) session.transport(s).clearSentPackets();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_LoopbackRelayMixed)->Unit(benchmark::kMicrosecond);

} // namespace
