// The painted battle frame against the 60 Hz budget: the program's shell runs headless at
// 1280 x 720 (Vulkan), and its state plays a shipped 4-player battle level with 4 bots and the
// whole presentation (3D scene, trails, view groups, in-game interface) for a number of frames,
// then paints empty frames (clear and present only) as the floor. It prints the median and the
// 99th percentile of the frame time and their split: simulation (the world's rule steps), culling
// and sorting (the view system's grid update, culling and sort, as the world's scheduler times them
// in whole milliseconds: their mean is given), GPU submission (the paint through to the present)
// and the rest.
//
// Usage: bench_battle_frames [frames] [level index] [screenshot.png] [resource root]
//   (1200 frames, level 11, no screenshot and the project's resIOS/ by default; "-" for no screenshot)
// With a screenshot file the run stops after the battle frames and writes the last one (every
// frame is then read back, so its figures are not the frame's own).
// Run it pinned: taskset -c 0,1 env LP_NUM_THREADS=2 bench_battle_frames

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/app/GameState.h"
#include "engine/ecs/System.h"
#include "engine/graphics/Graphic.h"
#include "game/presentation/Display.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/root/GameWorld.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "platform/shell/DisplayLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct FrameTimes {
    double total = 0, simulation = 0, culling = 0, submission = 0, rest = 0;
};

int g_frames = 1200;
int g_level = 11;
std::string g_screenshot;
constexpr int kWarmup = 60;
constexpr int kEmptyFrames = 300;
std::vector<FrameTimes> g_battle;
std::vector<double> g_empty;
std::string g_error;

// The battle, then the empty frames; each frame is timed from the start of one state paint to
// the start of the next, so the present of the frame falls in its own time.
class BenchState : public Kesto::GameState {
public:
    ~BenchState() override {
        if (m_battle && m_loaded) {
            auto running = m_battle->engine().run();
            m_battle->engine().unload();
        }
        m_battle.reset();
        m_host.unload();
    }

    void paintState(Kesto::Graphic* graphic) override {
        const Clock::time_point start = Clock::now();
        if (m_frame > 0) closeFrame(start);
        ++m_frame;
        if (m_frame == 1 && !setUp()) return;
        if (!m_battle) return;
        if (m_frame > kWarmup + g_frames + 1) {
            // The floor: nothing painted, the shell clears and presents.
            m_last = FrameTimes{};
            m_lastStart = start;
            m_paintEnd = Clock::now();
            return;
        }
        m_battle->step();
        const Clock::time_point stepped = Clock::now();
        double culling = 0.0;
        for (const Kesto::SystemsScheduler::Step& step : m_battle->engine().getWorld().getScheduler().getSteps()) {
            if (!std::strcmp(step.name, "m_viewSystem::updateQuadTree()") || !std::strcmp(step.name, "m_viewSystem::culling()") ||
                !std::strcmp(step.name, "m_viewSystem::sort()"))
                culling += double(step.elapsed) / 1000.0;
        }
        m_host.setFrameStepMs(16);
        m_host.update(16);
        const Clock::time_point hosted = Clock::now();
        GameEngine& engine = m_battle->engine();
        engine.paint(graphic);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
        m_paintEnd = Clock::now();
        m_last = FrameTimes{};
        m_last.simulation = std::max(0.0, msSince(start, stepped) - culling);
        m_last.culling = culling;
        m_last.rest = msSince(stepped, hosted);
        m_last.submission = msSince(hosted, m_paintEnd);
        m_lastStart = start;
    }

private:
    void closeFrame(Clock::time_point now) {
        if (!m_battle) return;
        const int index = m_frame; // the frame that just ended
        const double total = msSince(m_lastStart, now);
        if (index > kWarmup && index <= kWarmup + g_frames) {
            FrameTimes t = m_last;
            t.total = total;
            // What follows the state's paint until the next frame: the shell's present.
            t.submission += msSince(m_paintEnd, now);
            t.rest = std::max(0.0, total - t.simulation - t.culling - t.submission);
            g_battle.push_back(t);
        } else if (index > kWarmup + g_frames + 1 + 10) {
            g_empty.push_back(total);
        }
    }

    bool setUp() {
        ScenePresets::resetAll();
        m_host.load();
        BotBattleOptions options;
        options.seed = 5;
        options.players = 4;
        options.levelIndex = g_level;
        m_battle = std::make_unique<BotBattle>(options);
        // The in-game state loads its engine (the interface's textures and layouts) before the level.
        const bool prepared = m_battle->prepare();
        if (prepared) {
            auto running = m_battle->engine().run();
            m_battle->engine().load();
            m_loaded = true;
        }
        if (!(prepared && m_battle->postMatchStart() && m_battle->loadLevel() && m_battle->startMatch())) {
            g_error = m_battle->result().error.empty() ? "the match did not start" : m_battle->result().error;
            m_battle.reset();
            return false;
        }
        m_battle->engine().getDisplay().createRenderStates();
        return true;
    }

    Scene3DHost m_host;
    std::unique_ptr<BotBattle> m_battle;
    int m_frame = 0;
    bool m_loaded = false;
    FrameTimes m_last;
    Clock::time_point m_lastStart, m_paintEnd;
};

class BenchApplication : public GAMEApplication {
public:
    Kesto::GameState* createState(int32_t kind) override { return kind == 0 ? new BenchState() : GAMEApplication::createState(kind); }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

template <class F>
std::vector<double> column(F f) {
    std::vector<double> out;
    for (const FrameTimes& t : g_battle) out.push_back(f(t));
    return out;
}

double mean(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x;
    return v.empty() ? 0.0 : sum / double(v.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_frames = std::max(1, std::atoi(argv[1]));
    if (argc > 2) g_level = std::atoi(argv[2]);
    if (argc > 3 && std::strcmp(argv[3], "-") != 0) g_screenshot = argv[3];
    const std::string data = (std::filesystem::temp_directory_path() / "gulper_bench_battle_frames").string();
    std::filesystem::create_directories(data);
    const std::string frames =
        std::to_string(g_screenshot.empty() ? kWarmup + g_frames + 1 + 10 + kEmptyFrames + 2 : kWarmup + g_frames + 1);
    std::vector<const char*> args{"gulper", "--headless", "--frames", frames.c_str(), "--data", data.c_str()};
    if (argc > 4) {
        args.push_back("--root");
        args.push_back(argv[4]);
    }
    if (!g_screenshot.empty()) {
        args.push_back("--screenshot");
        args.push_back(g_screenshot.c_str());
    }
    ShellOptions options;
    std::string error;
    if (parseCommandLine(static_cast<int>(args.size()), args.data(), options, error) != CommandLineResult::Run) {
        std::fprintf(stderr, "bench_battle_frames: %s\n", error.c_str());
        return 2;
    }
    if (!checkResourceRoot(options, error)) {
        std::fprintf(stderr, "bench_battle_frames: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    {
        AppDelegate app;
        app.didFinishLaunching(options);
        app.getViewController()->setApplicationFactory([]() -> GAMEApplication* { return new BenchApplication(); });
        // Frames follow each other at once: the figures are the frame's own work, not the wait
        // for the next 60 Hz refresh.
        app.getViewController()->getDisplayLink()->setClock([] { return Kesto::DisplayLink::Clock::now(); },
                                                            [](Kesto::DisplayLink::Clock::time_point) {});
        status = app.run();
    }
    if (!g_error.empty() || g_battle.empty()) {
        std::fprintf(stderr, "bench_battle_frames: no battle frames measured (%s), shell status %d\n",
                     g_error.empty() ? "none painted" : g_error.c_str(), status);
        return 1;
    }
    const std::vector<double> total = column([](const FrameTimes& t) { return t.total; });
    std::printf("battle frames: %zu (level %d, 4 bots, 1280x720 headless)\n", g_battle.size(), g_level);
    std::printf("%-28s %9s %9s %9s\n", "ms per frame", "median", "p99", "mean");
    const auto row = [](const char* name, const std::vector<double>& v) {
        std::printf("%-28s %9.3f %9.3f %9.3f\n", name, percentile(v, 0.5), percentile(v, 0.99), mean(v));
    };
    row("frame", total);
    row("  simulation", column([](const FrameTimes& t) { return t.simulation; }));
    row("  culling and sorting (1)", column([](const FrameTimes& t) { return t.culling; }));
    row("  GPU submission", column([](const FrameTimes& t) { return t.submission; }));
    row("  rest", column([](const FrameTimes& t) { return t.rest; }));
    row("empty frame (floor)", g_empty);
    std::printf("(1) timed by the world's scheduler in whole milliseconds: read the mean\n");
    std::printf("p99 %s the 16.7 ms budget\n", percentile(total, 0.99) <= 16.7 ? "within" : "over");
    return 0;
}
