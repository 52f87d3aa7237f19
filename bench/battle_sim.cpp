// Headless battles of bots, nothing drawn, as fast as one core runs them.
//
//   battle_sim N [--level INDEX] [--no-glitch] [--trace] [--stats] [--root DIR]
//       N battles of 4 bots with seeds 1 to N on the shipped 4-player battle levels (the level of
//       each drawn from the battle level bag with its seed, or the level of the index 0 to 21
//       given); one line per battle: the level, the
//       winner's slot (-1: none), the simulated match time and the simulated seconds per
//       wall-clock second of the play, and the deaths by cause (c1 glitch, c2 ghost, c3 title
//       character, c4 Energizer, c5 electric field, c6 laser, c7 air strike); then the total:
//       simulated seconds per wall-clock second of play and per processor second of play (the
//       second does not depend on what else the machine runs).
//   battle_sim --seed S [--level INDEX] [--no-glitch] [--trace] [--stats] [--root DIR]
//       The battle of seed S alone: the same battle as seed S among N battles.
//   battle_sim --help
//       These options; exit status 0.
//   battle_sim --every-level [--no-glitch] [--trace] [--root DIR]
//       Every shipped battle level (2, 3 and 4 players, each with as many bots) played to a winner:
//       seed index + 1 first; a battle that ends without a winner (the last players die together)
//       is reported and the level played again with the seed 22 further, up to 5 battles; exit
//       status 1 when a level has no winner by then or a battle does not end.
//
//   battle_sim 1 --net ROOM [--peers N] [--host] [--port P] [--speed X] [--vanish-at MS] [--loss PCT]
//              [--delay MS] [--seed S] [--root DIR]
//       One battle of 4 bots played by N processes (2 to 4, default 2) that meet in the room ROOM
//       over UDP on this machine: the one given --host simulates the bots and decides the match, the
//       others follow through the events it sends. P is the discovery port of the match layer
//       (default 47820); X the match seconds per wall-clock second (default 4). Every process prints
//       "winner N" (the slot whose round it was, -1 for none), the departures it posted, and its
//       UDP bytes sent and received per match second. A process given --vanish-at stops dead at that
//       match time, without a word to the others, as a killed process would; a client whose host
//       vanishes plays on alone to its own end. Exit status 1 when the
//       room does not fill within 60 s or the battle does not end. --loss drops that share of
//       the datagrams that arrive on the match connections and --delay holds every packet sent
//       that many wall-clock milliseconds: a lossy, slow link.
//
// Nothing looks at the battles: their worlds compute no view.
// --trace prints each battle's events (but dots, bumps and character states) with the match clock,
// and the title characters left at the end. --stats adds, per battle and over all battles, how
// long the bots stood still with their wished direction into a wall: the share of their moving
// time and the longest such stand.
// The glitch zone is on unless --no-glitch is given (the shipped configuration has it off); the
// match duration is 120000 ms. A battle that does not end within 10 minutes of match time is
// stopped and reported. The game's own log lines are dropped.

#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"
#include "game/online/GameCenterComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/playerdata/SkinMgr.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/root/battle/BotBattle.h"
#include "game/world/EventPayloads.h"
#include "game/root/GameEngine.h"
#include "game/root/BotsOnlyOnlineMatch.h"
#include "game/world/MatchServices.h"
#include "platform/IPFileMgr.h"
#include "platform/LocalPlayerIdentity.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

constexpr int64_t kFrameMs = 16;

struct Run {
    BotBattleResult result;
    bool ok = false;
    double setupSeconds = 0.0;
    double playSeconds = 0.0;
    // Processor time of the play (this thread's): what the play costs whatever else the machine runs.
    double playCpuSeconds = 0.0;
    std::vector<int32_t> living;
};

// The game's prints go to /dev/null while a battle runs; the figures go to the real output.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietOutput() {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
    }

private:
    int m_saved = -1;
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Run play(const BotBattleOptions& options) {
    Run run;
    QuietOutput quiet;
    BotBattle battle(options);
    const auto start = std::chrono::steady_clock::now();
    bool ready = battle.prepare();
    if (ready && options.postSetupEvents) ready = battle.postMatchStart();
    ready = ready && battle.loadLevel() && battle.startMatch();
    run.setupSeconds = secondsSince(start);
    const auto playStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    run.ok = ready && battle.playToTheEnd();
    run.playSeconds = secondsSince(playStart);
    run.playCpuSeconds = threadCpuSeconds() - cpuStart;
    run.result = battle.result();
    run.living = battle.livingSlots();
    return run;
}

// Simulated seconds of every frame played (the outro's included).
double framesSeconds(const Run& run) { return static_cast<double>(run.result.frames) * static_cast<double>(kFrameMs) / 1000.0; }

// The deaths of the battle by cause ("c1:2 c2:1" for two glitch deaths and one ghost kill).
std::string deathsByCause(const BotBattleResult& r) {
    int counts[8] = {};
    for (const BotBattleEvent& e : r.events) {
        if (std::strcmp(e.name, "PlayerDeathEvent") != 0 || e.payload.size() < sizeof(PlayerDeathEvent)) continue;
        PlayerDeathEvent death;
        std::memcpy(static_cast<void*>(&death), e.payload.data(), sizeof(death));
        if (death.cause >= 0 && death.cause < 8) ++counts[death.cause];
    }
    std::string out;
    for (int cause = 1; cause < 8; ++cause) {
        if (counts[cause]) out += (out.empty() ? "c" : " c") + std::to_string(cause) + ":" + std::to_string(counts[cause]);
    }
    return out.empty() ? "none" : out;
}

void report(const char* label, const Run& run) {
    const BotBattleResult& r = run.result;
    const double simulated = static_cast<double>(r.matchMs) / 1000.0;
    const double rate = run.playSeconds > 0.0 ? framesSeconds(run) / run.playSeconds : 0.0;
    if (!r.ended) {
        std::printf("%s level %s no end (%s) match %.3f s sim/wall %.1f\n", label, r.levelPath.c_str(), r.error.c_str(), simulated,
                    rate);
    } else {
        std::printf("%s level %s winner %d end %d match %.3f s sim/wall %.1f setup %.3f s frames %lld deaths %s\n", label,
                    r.levelPath.c_str(), r.winnerSlot, r.endKind, simulated, rate, run.setupSeconds, static_cast<long long>(r.frames),
                    deathsByCause(r).c_str());
    }
    std::fflush(stdout);
}

// The battle's events but the frequent ones (dots, bumps, character states), and who was left.
void printTrace(const Run& run) {
    for (const BotBattleEvent& e : run.result.events) {
        if (!std::strcmp(e.name, "PickableEvent") || !std::strcmp(e.name, "GulperPushedEvent") || !std::strcmp(e.name, "CharacterStateEvent")) continue;
        std::printf("    %8lld %s", static_cast<long long>(e.matchMs), e.name);
        if (!std::strcmp(e.name, "PlayerDeathEvent") && e.payload.size() >= sizeof(PlayerDeathEvent)) {
            PlayerDeathEvent death;
            std::memcpy(static_cast<void*>(&death), e.payload.data(), sizeof(death));
            std::printf(" victim %d cause %d", death.victim, death.cause);
        }
        if (!std::strncmp(e.name, "PowerPelletEatenEvent", 21) && e.payload.size() >= sizeof(PowerPelletEatenPayload)) {
            PowerPelletEatenPayload eaten;
            std::memcpy(static_cast<void*>(&eaten), e.payload.data(), sizeof(eaten));
            std::printf(" pellet %d eater %d power %d taken %d", eaten.pellet, eaten.eater, eaten.powerType, eaten.taken);
        }
        std::printf("\n");
    }
    std::string living;
    for (int32_t slot : run.living) living += " " + std::to_string(slot);
    std::printf("    living title characters:%s\n", living.empty() ? " none" : living.c_str());
}

constexpr const char* kUsage =
    "usage: battle_sim N [--level INDEX] [--no-glitch] [--trace] [--stats] [--root DIR]\n"
    "       battle_sim --seed S [--level INDEX] [--no-glitch] [--trace] [--stats] [--root DIR]\n"
    "       battle_sim --every-level [--no-glitch] [--trace] [--stats] [--root DIR]\n"
    "       battle_sim 1 --net ROOM [--peers N] [--host] [--port P] [--speed X] [--vanish-at MS] [--loss PCT]\n"
    "                  [--delay MS] [--seed S]\n"
    "       battle_sim --help\n"
    "  N              battles of 4 bots with the seeds 1 to N\n"
    "  --seed S       the battle of seed S alone\n"
    "  --every-level  every shipped battle level played to a winner\n"
    "  --level INDEX  the battle level 0 to 21 (default: drawn with each seed)\n"
    "  --no-glitch    no glitch zone\n"
    "  --trace        each battle's events and the title characters left\n"
    "  --stats        the bots' stands into walls: share of moving time and longest stand\n"
    "  --root DIR     the resource tree (default: the source tree's resIOS)\n"
    "  --net ROOM     one battle between processes meeting in the room ROOM over UDP\n"
    "  --peers N      processes in the battle, 2 to 4 (default 2)\n"
    "  --host         this process hosts: it simulates the bots and decides the match\n"
    "  --port P       the match layer's discovery port (default 47820)\n"
    "  --speed X      match seconds per wall-clock second (default 4)\n"
    "  --vanish-at MS this process stops dead at that match time\n"
    "  --loss PCT     drop that share of the datagrams arriving on the match connections\n"
    "  --delay MS     hold every packet sent that many wall-clock milliseconds\n"
    "  --help         this text\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The wall-stand figures of the battles played so far.
struct WallStands {
    int64_t movingMs = 0;
    int64_t standMs = 0;
    int64_t longestMs = 0;
    void add(const BotBattleResult& r) {
        movingMs += r.botMovingMs;
        standMs += r.botWallStandMs;
        longestMs = std::max(longestMs, r.longestBotWallStandMs);
    }
    double share() const { return movingMs > 0 ? 100.0 * static_cast<double>(standMs) / static_cast<double>(movingMs) : 0.0; }
};

void printStats(const char* label, const WallStands& stands) {
    std::printf("%s bots standing into a wall: %.2f%% of %.1f s moving, longest %.3f s\n", label, stands.share(),
                static_cast<double>(stands.movingMs) / 1000.0, static_cast<double>(stands.longestMs) / 1000.0);
}


// --- One battle over the network ------------------------------------------------------------------

struct NetOptions {
    std::string room;
    int32_t peers = 2;
    bool host = false;
    uint16_t port = 47820;
    double speed = 4.0;
    int64_t vanishAtMs = -1;
    int32_t lossPercent = 0;
    int64_t delayMs = 0;
};

// The match layer's time-outs and the network follow the wall clock, as on a device.
class WallClock : public Kesto::TimeMgr {
public:
    void init() override {}
    void close() override {}
    int64_t getTimeMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    }
    int64_t getSystemTimeUs() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The battle-arena setup is shown until the level starts.
class NetSetup : public OnlineSetupServices {
public:
    bool isInGameSetup() override { return !playing; }
    bool isGameRunning() override { return playing; }
    bool isPlaying() override { return playing; }
    int32_t getSetupKind() override { return 3; }
    bool playing = false;
};

// The slot whose round it was on this device (-1: none).
int32_t roundWinner() {
    int32_t winner = -1;
    for (int32_t slot = 0; slot < 4; ++slot)
        if (PlayerSlots::get()[slot].roundsWon > 0) winner = slot;
    return winner;
}

int playNet(const NetOptions& net, BotBattleOptions options) {
    using Clock = std::chrono::steady_clock;
    WallClock wallClock;
    Kesto::MatchLayerSettings settings;
    settings.discoveryPort = net.port;
    settings.lanBroadcast = false;
    settings.lossPercent = net.lossPercent;
    settings.addedDelayMs = net.delayMs;
    if (net.lossPercent > 0 || net.delayMs > 0) {
        // A lossy, slow link (and a busy machine running four of these) may stay silent longer
        // before a peer counts as lost.
        settings.peerTimeoutMinimumMs = 10000;
        settings.peerTimeoutMaximumMs = 20000;
    }
    Kesto::DefaultLocalPlayerIdentity identity;
    GameCenterComMgr transport(settings, &identity);
    transport.setProtocolVersion(11);
    transport.setRoomName(net.room);
    OnlineMgr online(OnlineMgr::kNoIndex);
    online.setComMgr(&transport);
    NetSetup setup;
    OnlineSetupServices::install(&setup);
    BotsOnlyOnlineMatch match(3);
    MatchServices::install(&match);

    std::string error;
    int32_t winner = -1;
    std::vector<int32_t> departures;
    double matchSeconds = 0.0;
    bool ended = false;
    char traffic[256] = {};
    bool independent = false;
    {
        QuietOutput quiet;
        options.online = &online;
        options.postSetupEvents = net.host;
        BotBattle battle(options);
        // The program's code between the battle's frames runs as the battle's game.
        std::optional<GameServices::Running> running;
        if (!battle.prepare()) error = battle.result().error;
        else running.emplace(&battle.engine(), battle.engine().services());
        // The engine's own manager stood for the global one until now.
        OnlineMgr::setInstance(&online);
        transport.connect();
        if (net.host) transport.setHostClient(true);
        transport.joinRoom();
        if (net.host) transport.sendAutoMatch(net.peers);

        // The lobby: the host waits for every client's announcement, a client for its slot and the
        // next game's parameters.
        const auto lobbyStart = Clock::now();
        const auto lobbyEnd = lobbyStart + std::chrono::seconds(60);
        bool ready = false;
        while (error.empty() && !ready) {
            if (Clock::now() > lobbyEnd) error = "the room did not fill";
            transport.exec();
            if (transport.isJoined()) online.setLocalIndex(transport.getLocalSlot());
            online.manageReceivedData();
            battle.events().dispatchEvents();
            const int32_t state = transport.getConnectionState();
            if (state >= 1 && state <= 4) error = "the join ended in state " + std::to_string(state);
            if (net.host) {
                const int32_t others = transport.getOtherPlayerCount();
                if (others > 0 && others < net.peers - 1 && !transport.isMatchRequested() && !transport.hasPendingInvitation())
                    transport.requestAddPlayers(net.peers - 1 - others);
                ready = static_cast<int32_t>(online.getPlayers().size()) >= net.peers - 1;
            } else {
                ready = transport.isJoined() && !MatchEventServices::get().session.nextLevelName.empty();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Where the wall-clock time went, on the error output: a slow run is told from a stuck one.
        std::fprintf(stderr, "lobby left after %.1f s\n", secondsSince(lobbyStart));
        const auto playStart = Clock::now();
        if (error.empty() && net.host && !battle.postMatchStart()) error = battle.result().error;
        if (error.empty() && (!battle.loadLevel() || !battle.startMatch())) error = battle.result().error;
        const uint64_t sentBefore = transport.getMatchLayer()->getMatchBytesSent();
        const uint64_t receivedBefore = transport.getMatchLayer()->getMatchBytesReceived();
        setup.playing = true;
        const int32_t peers = std::max(1, transport.getOtherPlayerCount());

        // Frames at the asked pace until the end of the game, then the outro's.
        const auto frameWall = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(static_cast<double>(options.frameMs) / net.speed));
        auto next = Clock::now();
        int64_t outroLeft = options.outroMs;
        while (error.empty() && outroLeft > 0) {
            transport.exec();
            battle.step();
            if (net.vanishAtMs >= 0 && battle.matchClock() >= net.vanishAtMs) std::_Exit(0);
            if (battle.engine().isGameOver() || battle.result().endGameEvents > 0) {
                ended = true;
                outroLeft -= options.frameMs;
            } else if (battle.matchClock() >= options.maxMatchMs) {
                error = "no end of the game after " + std::to_string(battle.matchClock()) + " ms of play";
            }
            next += frameWall;
            std::this_thread::sleep_until(next);
        }
        matchSeconds = static_cast<double>(battle.matchClock()) / 1000.0;
        std::fprintf(stderr, "%.1f match seconds played in %.1f s\n", matchSeconds, secondsSince(playStart));
        winner = roundWinner();
        for (const BotBattleEvent& e : battle.result().events) {
            if (std::strcmp(e.name, "PlayerDisconnection") != 0 || e.payload.size() < sizeof(PlayerDisconnection)) continue;
            PlayerDisconnection left;
            std::memcpy(static_cast<void*>(&left), e.payload.data(), sizeof(left));
            departures.push_back(left.slot);
        }
        const double sent = static_cast<double>(transport.getMatchLayer()->getMatchBytesSent() - sentBefore);
        const double received = static_cast<double>(transport.getMatchLayer()->getMatchBytesReceived() - receivedBefore);
        const int32_t slot = transport.getMySlot();
        independent = !net.host && transport.isHost();
        // The host stays until the clients have left (at most a few seconds), so the end of the game
        // it sent last reaches them over a slow, lossy link before its connections close.
        const auto lingerEnd = Clock::now() + std::chrono::seconds(5);
        while (net.host && ended && transport.getOtherPlayerCount() > 0 && Clock::now() < lingerEnd) {
            transport.exec();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        transport.disconnect();
        for (int i = 0; i < 20; ++i) {
            transport.exec();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (error.empty() && !ended) error = "the battle did not end";
        const double perSecond = matchSeconds > 0.0 ? 1.0 / matchSeconds : 0.0;
        std::snprintf(traffic, sizeof(traffic),
                      "%s slot %d udp sent %.0f B/s received %.0f B/s per match second (%.0f B/s sent per connected peer)\n",
                      net.host ? "host" : "client", slot, sent * perSecond, received * perSecond, sent * perSecond / peers);
    }
    OnlineSetupServices::install(nullptr);
    MatchServices::install(nullptr);
    std::fputs(traffic, stdout);
    if (!error.empty()) {
        std::printf("net battle failed: %s\n", error.c_str());
        return 1;
    }
    if (independent) std::printf("the host was lost: played on alone\n");
    for (int32_t slot : departures) std::printf("disconnection of slot %d posted\n", slot);
    std::printf("winner %d\n", winner);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int count = -1;
    long long seed = -1;
    bool everyLevel = false;
    bool glitch = true;
    bool trace = false;
    bool stats = false;
    int32_t level = -1;
    const auto isNumber = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10;
    };
    std::string root = std::string(GULPER_SOURCE_ROOT) + "/resIOS/";
    NetOptions net;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--every-level") everyLevel = true;
        else if (arg == "--no-glitch") glitch = false;
        else if (arg == "--trace") trace = true;
        else if (arg == "--stats") stats = true;
        else if (arg == "--seed" && i + 1 < argc && isNumber(argv[i + 1])) seed = std::atoll(argv[++i]);
        else if (arg == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
        else if (arg == "--root" && i + 1 < argc) root = std::string(argv[++i]) + "/";
        else if (arg == "--net" && i + 1 < argc) net.room = argv[++i];
        else if (arg == "--host") net.host = true;
        else if (arg == "--log") Kesto::setLogFile(stderr);
        else if (arg == "--peers" && i + 1 < argc && isNumber(argv[i + 1])) net.peers = std::atoi(argv[++i]);
        else if (arg == "--port" && i + 1 < argc && isNumber(argv[i + 1])) net.port = static_cast<uint16_t>(std::atoi(argv[++i]));
        else if (arg == "--speed" && i + 1 < argc) net.speed = std::atof(argv[++i]);
        else if (arg == "--loss" && i + 1 < argc && isNumber(argv[i + 1])) net.lossPercent = std::min(100, std::atoi(argv[++i]));
        else if (arg == "--delay" && i + 1 < argc && isNumber(argv[i + 1])) net.delayMs = std::atoll(argv[++i]);
        else if (arg == "--vanish-at" && i + 1 < argc && isNumber(argv[i + 1])) net.vanishAtMs = std::atoll(argv[++i]);
        else if (isNumber(arg) && arg.size() < 7) count = std::atoi(arg.c_str());
        else return usage();
    }
    if (!net.room.empty()) {
        if (everyLevel || count > 1 || net.peers < 2 || net.peers > 4 || !(net.speed > 0.0) || net.port == 0) return usage();
        Kesto::IPFileMgr files;
        Kesto::FileMgr::setRoot(root.c_str());
        {
            QuietOutput quiet;
            SkinMgr::get().loadCatalogue();
        }
        BotBattleOptions options;
        options.glitchEnabled = glitch;
        options.frameMs = kFrameMs;
        options.players = 4;
        options.seed = static_cast<uint32_t>(seed >= 0 ? seed : 1);
        options.levelIndex = level;
        options.drawsNothing = true;
        return playNet(net, options);
    }
    if ((everyLevel ? 1 : 0) + (count >= 0 ? 1 : 0) + (seed >= 0 ? 1 : 0) != 1) return usage();

    Kesto::IPFileMgr files;
    Kesto::FileMgr::setRoot(root.c_str());
    // The costume catalogue, as the game reads it at start-up.
    {
        QuietOutput quiet;
        SkinMgr::get().loadCatalogue();
    }

    BotBattleOptions options;
    options.glitchEnabled = glitch;
    options.frameMs = kFrameMs;
    options.drawsNothing = true;
    int failures = 0;
    double simulatedTotal = 0.0, playTotal = 0.0, playCpuTotal = 0.0;
    WallStands allStands;
    const auto account = [&](const Run& run) {
        simulatedTotal += framesSeconds(run);
        playTotal += run.playSeconds;
        playCpuTotal += run.playCpuSeconds;
        if (!run.ok || !run.result.ended) ++failures;
        allStands.add(run.result);
    };
    const auto perBattle = [&](const std::string& label, const Run& run) {
        account(run);
        report(label.c_str(), run);
        if (stats) {
            WallStands one;
            one.add(run.result);
            printStats("   ", one);
        }
        if (trace) printTrace(run);
    };
    if (everyLevel) {
        for (int32_t players = 2; players <= BattleRules::kMaxPlayers; ++players) {
            for (int32_t index = 0; index < BattleRules::kLevelCount; ++index) {
                options.players = players;
                options.levelIndex = index;
                const std::string label = std::to_string(players) + "p " + BattleRules::getLevelFileName(index);
                bool won = false;
                for (int attempt = 0; attempt < 5 && !won; ++attempt) {
                    options.seed = static_cast<uint32_t>(index + 1 + attempt * BattleRules::kLevelCount);
                    const Run run = play(options);
                    perBattle(label + " seed " + std::to_string(options.seed), run);
                    if (!run.ok || !run.result.ended) break;
                    won = run.result.endKind == 0;
                }
                if (!won) {
                    std::printf("%s: no winner\n", label.c_str());
                    ++failures;
                }
            }
        }
    } else {
        // The battle of a seed is the same alone or among others: each draws only from its seed.
        const long long first = seed >= 0 ? seed : 1, last = seed >= 0 ? seed : count;
        for (long long n = first; n <= last; ++n) {
            options.players = 4;
            options.seed = static_cast<uint32_t>(n);
            options.levelIndex = level;
            perBattle("battle " + std::to_string(n), play(options));
        }
    }
    if (stats) printStats("all battles:", allStands);
    std::printf("total %.1f simulated s in %.2f s of play: %.1f simulated seconds per second (%.1f per processor second); %d failed (no end, or a level without a winner)\n",
                simulatedTotal, playTotal, playTotal > 0.0 ? simulatedTotal / playTotal : 0.0,
                playCpuTotal > 0.0 ? simulatedTotal / playCpuTotal : 0.0, failures);
    return failures == 0 ? 0 : 1;
}
