// Headless battles of bots, nothing drawn, as fast as one core runs them.
//
//   battle_sim N [--level INDEX] [--no-glitch] [--trace] [--stats] [--root DIR]
//       N battles of 4 bots with seeds 1 to N on the shipped 4-player battle levels (the level of
//       each drawn from the battle level bag with its seed, or the level of the index 0 to 21
//       given); one line per battle: the level, the
//       winner's slot (-1: none), the simulated match time and the simulated seconds per
//       wall-clock second of the play, and the deaths by cause (c1 glitch, c2 ghost, c3 title
//       character, c4 Energizer, c5 electric field, c6 laser, c7 air strike).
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
// --trace prints each battle's events (but dots, bumps and character states) with the match clock,
// and the title characters left at the end. --stats adds, per battle and over all battles, how
// long the bots stood still with their wished direction into a wall: the share of their moving
// time and the longest such stand.
// The glitch zone is on unless --no-glitch is given (the shipped configuration has it off); the
// match duration is 120000 ms. A battle that does not end within 10 minutes of match time is
// stopped and reported. The game's own log lines are dropped.

#include "engine/files/FileMgr.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/battle/BotBattle.h"
#include "game/rules/events/EventPayloads.h"
#include "platform/IPFileMgr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr int64_t kFrameMs = 16;

struct Run {
    BotBattleResult result;
    bool ok = false;
    double setupSeconds = 0.0;
    double playSeconds = 0.0;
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
    run.ok = ready && battle.playToTheEnd();
    run.playSeconds = secondsSince(playStart);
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
    "       battle_sim --help\n"
    "  N              battles of 4 bots with the seeds 1 to N\n"
    "  --seed S       the battle of seed S alone\n"
    "  --every-level  every shipped battle level played to a winner\n"
    "  --level INDEX  the battle level 0 to 21 (default: drawn with each seed)\n"
    "  --no-glitch    no glitch zone\n"
    "  --trace        each battle's events and the title characters left\n"
    "  --stats        the bots' stands into walls: share of moving time and longest stand\n"
    "  --root DIR     the resource tree (default: the source tree's resIOS)\n"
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
        else if (isNumber(arg) && arg.size() < 7) count = std::atoi(arg.c_str());
        else return usage();
    }
    if ((everyLevel ? 1 : 0) + (count >= 0 ? 1 : 0) + (seed >= 0 ? 1 : 0) != 1) return usage();

    Kesto::IPFileMgr files;
    Kesto::FileMgr::setRoot(root.c_str());

    BotBattleOptions options;
    options.glitchEnabled = glitch;
    options.frameMs = kFrameMs;
    int failures = 0;
    double simulatedTotal = 0.0, playTotal = 0.0;
    WallStands allStands;
    const auto account = [&](const Run& run) {
        simulatedTotal += framesSeconds(run);
        playTotal += run.playSeconds;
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
    std::printf("total %.1f simulated s in %.2f s of play: %.1f simulated seconds per second; %d failed (no end, or a level without a winner)\n", simulatedTotal, playTotal,
                playTotal > 0.0 ? simulatedTotal / playTotal : 0.0, failures);
    return failures == 0 ? 0 : 1;
}
