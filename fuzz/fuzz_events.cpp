// The game-event decoder inside a running game: a battle of four bots on a shipped level, played by
// a host and a client joined by loopback transports (each device with its own game engine), takes
// a peer's packets, which are checked, relayed and handled by the gameplay handlers of both games.
//
// Input: frames of [from slot (signed byte)][receiving device: even the host, odd the client]
// [u16 length][packet bytes] (a frame from the receiving device's own slot is not delivered); after
// each frame both games run one frame. The levels are those the
// level tool lays out and resIOS/Levels holds.
//
// Starting the two games costs far more than playing a frame, so one match serves a run of inputs
// and a fresh one starts after kInputsPerMatch inputs, at the end of the host's game or after
// kMatchMsLimit of play. A finding may therefore need the inputs before it in the same match: run
// the target over the corpus it came from (with the seed libFuzzer printed) to see it again.
#include "engine/files/FileMgr.h"
#include "platform/IPFileMgr.h"
#include "tests/support/HostClientBattle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Frames the games run after the last packet, so that what it set off plays out.
constexpr int kFramesAfter = 2;
constexpr int kInputsPerMatch = 500;
constexpr int64_t kMatchMsLimit = 90000;

// Left to the process's end (the games' singletons may go before it).
HostClientBattle* s_battle = nullptr;
int s_inputs = 0;

HostClientBattle& runningMatch() {
    // A client told by a record that the game is over plays on in that state; the host's game is
    // over only when the match ends.
    if (s_battle && s_inputs < kInputsPerMatch && !s_battle->host->engine().isGameOver() &&
        s_battle->host->matchClock() < kMatchMsLimit) {
        ++s_inputs;
        return *s_battle;
    }
    delete s_battle;
    s_battle = new HostClientBattle();
    s_inputs = 1;
    BotBattleOptions options;
    options.seed = 7;
    options.players = 4;
    options.levelIndex = 11;
    options.glitchEnabled = false;
    std::string error;
    if (!s_battle->start(options, error)) {
        std::fprintf(stderr, "events fuzz: the match did not start: %s\n", error.c_str());
        std::abort();
    }
    return *s_battle;
}

} // namespace

// The match outlives each input, so the memory an input leaves allocated is the game's, not a leak:
// libFuzzer's leak check (which runs such an input a second time) is turned off.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char noLeakCheck[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.push_back(noLeakCheck);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Kesto::IPFileMgr* files = [] {
        // The games' prints (level loading, refused records) would drown the fuzzer's own report,
        // which goes to standard error.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        auto* mgr = new Kesto::IPFileMgr();
        Kesto::FileMgr::setRoot(FUZZ_SOURCE_ROOT "resIOS/");
        return mgr;
    }();
    (void)files;

    HostClientBattle& battle = runningMatch();

    size_t at = 0;
    while (at + 4 <= size) {
        const auto from = static_cast<int16_t>(static_cast<int8_t>(data[at]));
        const int16_t to = (data[at + 1] & 1) ? HostClientBattle::kClient : HostClientBattle::kHost;
        size_t length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
        at += 4;
        length = std::min(length, size - at);
        // A link never delivers a device's packets back to it as a peer's.
        if (from != to) battle.session.transport(to).receivePacket(from, data + at, length);
        at += length;
        battle.stepBoth();
    }
    for (int frame = 0; frame < kFramesAfter; ++frame) battle.stepBoth();
    return 0;
}
