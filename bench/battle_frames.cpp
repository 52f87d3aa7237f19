// The painted battle frame against the 60 Hz budget: the program's shell runs headless at
// 1280 x 720 (Vulkan), and its state plays a shipped 4-player battle level with 4 bots and the
// whole presentation (3D scene, trails, view groups, in-game interface) for a number of frames,
// then paints empty frames (clear and present only) as the floor. It prints the median and the
// 99th percentile of the frame time and their split: simulation (the world's rule steps), culling
// and sorting (the view system's grid update, culling and sort, as the world's scheduler times them
// in whole milliseconds: their mean is given), GPU submission (the paint through to the present)
// and the rest.
//
// Usage: bench_battle_frames [frames] [level index] [screenshot.png] [resource root] [--cores N] [--window]
//   (1200 frames, level 11, no screenshot and the project's resIOS/ by default; "-" for no screenshot)
// With a screenshot file the run stops after the battle frames and writes the last one (every
// frame is then read back, so its figures are not the frame's own).
// Without --cores the program runs itself once pinned to one core and once to two (the first
// cores it may use; the software rasteriser gets as many threads), headless, and, when an X
// display is set (xvfb-run), once more in a window on two cores and once more headless on two
// cores, alternated: it prints each run's figures, then a summary of the frame rates and the
// window's rate over the headless one. --cores N is one such run; --window paints into a window.
// bench/battle_frames_window.sh runs it under a fresh Xvfb set up not to fault in every frame's
// image request (see there).

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/app/GameState.h"
#include "engine/ecs/System.h"
#include "engine/graphics/Graphic.h"
#include "engine/vulkan/VKGraphicContext.h"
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
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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
// The Vulkan frame cycle's counters at the first battle frame and at the last frame painted.
Kesto::VKGraphicContext::Stats g_vkAtStart, g_vkAtEnd;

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
        if (const Kesto::VKGraphicContext* vk = Kesto::VKGraphicContext::get()) {
            if (m_frame == kWarmup + 1) g_vkAtStart = vk->getStats();
            g_vkAtEnd = vk->getStats();
        }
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

struct RunSummary {
    std::string label;
    double p50 = 0.0, p99 = 0.0, fps = 0.0;
    bool ok = false;
};

// One run of this program pinned to the first `cores` cores it may use, its output passed on; the
// figures come back from its summary line.
RunSummary runPinned(const std::vector<std::string>& positional, int cores, bool window) {
    RunSummary summary;
    summary.label = std::string(window ? "window" : "headless") + ", " + std::to_string(cores) + (cores == 1 ? " core" : " cores");
    std::printf("--- %s\n", summary.label.c_str());
    std::fflush(stdout);
    int out[2];
    if (pipe(out) != 0) return summary;
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t allowed, pinned;
        CPU_ZERO(&pinned);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
            int taken = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &pinned), ++taken;
            sched_setaffinity(0, sizeof(pinned), &pinned);
        }
        setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 1);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> args{"/proc/self/exe"};
        args.insert(args.end(), positional.begin(), positional.end());
        args.push_back("--cores");
        args.push_back(std::to_string(cores));
        if (window) args.push_back("--window");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    std::fputs(text.c_str(), stdout);
    const size_t at = text.find("summary p50 ");
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at, "summary p50 %lf p99 %lf fps %lf", &summary.p50, &summary.p99, &summary.fps) == 3)
        summary.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return summary;
}

int runAll(const std::vector<std::string>& positional) {
    std::vector<RunSummary> runs;
    runs.push_back(runPinned(positional, 1, false));
    runs.push_back(runPinned(positional, 2, false));
    const char* display = std::getenv("DISPLAY");
    const bool windowed = display && *display;
    if (windowed) {
        runs.push_back(runPinned(positional, 2, true));
        runs.push_back(runPinned(positional, 2, false));
    }
    std::printf("--- summary (ms per battle frame; frames per second over the battle frames)\n");
    std::printf("%-22s %9s %9s %9s\n", "run", "median", "p99", "fps");
    bool ok = true;
    for (const RunSummary& r : runs) {
        ok = ok && r.ok;
        if (r.ok) std::printf("%-22s %9.3f %9.3f %9.1f\n", r.label.c_str(), r.p50, r.p99, r.fps);
        else std::printf("%-22s failed\n", r.label.c_str());
    }
    std::printf("one core: p99 %s the 16.7 ms budget\n", runs[0].ok && runs[0].p99 <= 16.7 ? "within" : "over");
    if (windowed && runs[2].ok && runs[1].ok && runs[3].ok) {
        const double headless = (runs[1].fps + runs[3].fps) / 2.0;
        std::printf("window %.1f fps, headless %.1f fps (mean of the two around it): ratio %.2f\n", runs[2].fps, headless,
                    headless > 0.0 ? runs[2].fps / headless : 0.0);
    } else if (!windowed) {
        std::printf("no X display: no window run (run under xvfb-run for it)\n");
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    int cores = 0;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cores") && i + 1 < argc) cores = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--window")) window = true;
        else positional.push_back(argv[i]);
    }
    if (cores == 0) return runAll(positional);
    if (positional.size() > 0) g_frames = std::max(1, std::atoi(positional[0].c_str()));
    if (positional.size() > 1) g_level = std::atoi(positional[1].c_str());
    if (positional.size() > 2 && positional[2] != "-") g_screenshot = positional[2];
    const std::string data = (std::filesystem::temp_directory_path() / "gulper_bench_battle_frames").string();
    std::filesystem::create_directories(data);
    const std::string frames =
        std::to_string(g_screenshot.empty() ? kWarmup + g_frames + 1 + 10 + kEmptyFrames + 2 : kWarmup + g_frames + 1);
    std::vector<const char*> args{"gulper", "--frames", frames.c_str(), "--data", data.c_str()};
    if (!window) args.push_back("--headless");
    if (positional.size() > 3) {
        args.push_back("--root");
        args.push_back(positional[3].c_str());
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
    std::printf("battle frames: %zu (level %d, 4 bots, 1280x720 %s, %d %s)\n", g_battle.size(), g_level,
                window ? "in a window" : "headless", cores, cores == 1 ? "core" : "cores");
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
    std::printf("frame cycle from the first battle frame on: %llu presents, %llu swapchain builds, %llu fence waits\n",
                static_cast<unsigned long long>(g_vkAtEnd.presents - g_vkAtStart.presents),
                static_cast<unsigned long long>(g_vkAtEnd.swapchainBuilds - g_vkAtStart.swapchainBuilds),
                static_cast<unsigned long long>(g_vkAtEnd.fenceWaits - g_vkAtStart.fenceWaits));
    std::printf("(1) timed by the world's scheduler in whole milliseconds: read the mean\n");
    std::printf("p99 %s the 16.7 ms budget\n", percentile(total, 0.99) <= 16.7 ? "within" : "over");
    std::printf("summary p50 %.3f p99 %.3f fps %.2f\n", percentile(total, 0.5), percentile(total, 0.99),
                mean(total) > 0.0 ? 1000.0 / mean(total) : 0.0);
    return 0;
}
