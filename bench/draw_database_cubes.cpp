// Frames per second of the draw database against a minimal Vulkan program. For 1,000 and 10,000
// lit unit cubes (the model build's "assets3d/Cube.drc", one one-instance draw object each, on a
// grid that fills the view) the engine path runs the stand-in render pipeline's frame headless on
// the 1280x720 offscreen image with two frames in flight: every cube turns a little, so its
// "WorldMatrix" and bounds are written; then the pools are marked, the camera buffers set, the
// database executed, "MAIN" sorted and painted, and the backend submits the frame and waits on the
// oldest one. In the same run the one-file program (draw_database_cubes/InstancedCubes.cpp) draws
// the same cubes with the same SPIR-V on the same device. Prints both rates and their ratio, the
// engine's CPU time per frame by phase, and the heap allocations of a steady frame (counted beneath
// the engine's operator new). Run with VK_DRIVER_FILES pointing at the driver to measure.
//
//   bench_draw_database_cubes [seconds per round, default 1] [--count N] [--frame-clear]
//                             [--only engine|reference] [--shot PREFIX]
//
// --count measures that one count only. --frame-clear paints "MAIN" without the pipeline's own
// clear and leaves it to the frame's clear (the reference's one clear). --only runs one side alone,
// for a profiler. --shot writes the engine's last frame of each count as PREFIX<count>.png.
//
// Two rates are printed for each side: frames per second of wall time, and frames per second of
// processor time of the whole process (the driver's rasterising threads included), which a busy
// machine disturbs less. The two sides take turns round by round; each figure is the median of
// the rounds (a ratio: the median of the rounds' ratios).
//
// Both sides are timed alike: from an idle device, over whole frames, until the device is idle
// again. A run whose frames failed (draws skipped by the backend, cubes missing from the queue) is
// not counted: the bench stops with a message and no figures.
#include "bench/draw_database_cubes/InstancedCubes.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/renderer/DrawDatabase.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/View.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/presentation/RenderPipeLine.h"
#include "platform/IPFileMgr.h"
#include "tools/models/UnitCube.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "engine/files/ResourceRoot.h"

// ---- heap allocations ----
// The engine replaces the global operator new (engine/core/memory): every new of the program, and
// the engine's own aligned blocks, are served by posix_memalign. This program replaces that in turn
// and counts each call, so a count of 0 over a frame means no operator new ran in it. Under
// AddressSanitizer the sanitizer owns the allocator and nothing is counted.

namespace {
std::atomic<uint64_t> g_allocations{0};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCounting = false;
#else
constexpr bool kCounting = true;
#endif
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    using Allocate = int (*)(void**, std::size_t, std::size_t);
    static const Allocate next = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "posix_memalign"));
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return next(out, alignment, size);
}
#endif

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;
constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};
constexpr float kSpacing = 1.5f;
constexpr float kFov = 0.9f;
const char* const kName = "bench_draw_database_cubes";

// The grid of a count: columns and rows in the picture's proportions.
struct Grid {
    uint32_t columns = 1, rows = 1;
    explicit Grid(uint32_t count) {
        columns = std::max(1u, uint32_t(std::ceil(std::sqrt(double(count) * kWidth / kHeight))));
        rows = (count + columns - 1) / columns;
    }
};

uint32_t g_columns = 1, g_rows = 1;
// --shot: where the engine's last frame of each run is written (a PNG), for a look at what it drew.
const char* g_shot = nullptr;
// --only engine|reference: runs one side alone (no ratio), for profiling it.
std::string g_only;
bool g_inPassClear = true;

// Cube i at frame f: turned about the vertical axis a little more each frame, on its grid cell;
// the world matrix column by column, then its colour.
void writeCube(uint32_t i, uint32_t frame, float* out) {
    const float angle = 0.02f * float(frame) + 0.37f * float(i);
    const float c = std::cos(angle), s = std::sin(angle);
    const float x = (float(i % g_columns) - 0.5f * float(g_columns - 1)) * kSpacing;
    const float z = (float(i / g_columns) - 0.5f * float(g_rows - 1)) * kSpacing;
    const float values[20] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, 0, z, 1,
                              0.3f + 0.6f * float(i % 7) / 6.0f, 0.55f, 0.9f - 0.6f * float(i % 5) / 4.0f, 1.0f};
    std::copy(values, values + 20, out);
}

// A camera above the grid looking straight down, far enough for the whole grid to fit the view.
Camera3D makeCamera() {
    const float halfHeight = 0.5f * float(g_rows) * kSpacing + 1.0f;
    const float halfWidth = 0.5f * float(g_columns) * kSpacing + 1.0f;
    const float aspect = float(kWidth) / float(kHeight);
    const float slope = std::tan(0.5f * kFov);
    const float distance = std::max(halfHeight, halfWidth / aspect) / slope + 1.0f;
    Camera3D camera;
    camera.setPerspective(0, kFov, aspect, 0.5f, distance + 10.0f);
    camera.lookAt(Vector3{0.0f, distance, 0.0f}, Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, -1.0f});
    camera.update();
    return camera;
}

bool readSpirv(const std::string& path, std::vector<uint32_t>& code) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamsize size = file.tellg();
    if (size <= 0 || size % 4 != 0) return false;
    code.resize(size_t(size) / 4);
    file.seekg(0);
    return bool(file.read(reinterpret_cast<char*>(code.data()), size));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2]
                                : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct EngineFigures {
    double framesPerSecond = 0.0;
    // Frames per second of processor time of the whole process (the driver's threads included).
    double framesPerCpuSecond = 0.0;
    // CPU seconds per frame.
    double update = 0.0, execute = 0.0, sortAndPaint = 0.0, backend = 0.0;
    // Heap allocations per steady frame: the database's part (execute and sort-and-paint) and all.
    double databaseAllocations = 0.0, frameAllocations = 0.0;
    uint32_t drawCalls = 0;
};

class EngineCubes {
public:
    bool start(std::string& error) {
        m_device = std::make_unique<DeviceMgr>();
        m_device->setPhysicalSizeCurrent(int32_t(kWidth), int32_t(kHeight));
        m_device->setLogicalSize(int32_t(kWidth), int32_t(kHeight));
        GraphicsSettings settings;
        settings.frameCount = 2;
        configureGraphics(settings);
        m_vk = VKGraphicContext::get();
        m_vk->setResolution(kWidth, kHeight);
        m_vk->recreateSwapchainIfNeeded(1, 1);
        m_vk->init(nullptr, 0);
        m_vk->setClearColour(kClear[0], kClear[1], kClear[2], kClear[3]);
        FileMgr::setRoot(Kesto::builtResourceRoot());
        ReflectionFiles::setRoot(Kesto::builtResourceRoot());
        m_files = std::make_unique<IPFileMgr>();
        m_pipeline = std::make_unique<RenderPipeLine>();
        m_camera = makeCamera();
        m_pipeline->setSceneCamera(&m_camera);
        m_pipeline->init();
        m_cube = DrawResH::getResourceMgr()->useAndLoad("assets3d/Cube.drc");
        if (!m_cube || m_cube->getState() != 0) return error = "the cube assets3d/Cube.drc did not load", false;
        DrawObject probe(m_cube);
        m_world = probe.findParameter(djb2Hash("WorldMatrix"));
        m_colour = probe.findParameter(djb2Hash("ColorAlpha"));
        if (!m_world || !m_colour) return error = "the cube has no \"WorldMatrix\" or \"ColorAlpha\"", false;
        return true;
    }

    // Runs frames until `duration` seconds have passed (at least 10 after 8 warm-up frames). False
    // with error set when a frame failed.
    bool run(uint32_t count, double duration, EngineFigures& figures, std::string& error) {
        std::vector<std::unique_ptr<DrawObject>> objects;
        objects.reserve(count);
        float instance[20];
        for (uint32_t i = 0; i < count; ++i) {
            auto object = std::make_unique<DrawObject>(m_cube);
            object->setInstanceCount(1);
            writeCube(i, 0, instance);
            object->setParameter(m_world, 0, instance, 64);
            object->setParameter(m_colour, 0, instance + 16, 16);
            object->updateInstanceBounds(0, 1);
            m_pipeline->addSkinnedObject(object.get());
            objects.push_back(std::move(object));
        }
        m_camera = makeCamera();
        GraphicContext* context = nullptr;
        Graphic graphic;
        uint64_t skipped = 0;

        double update = 0, execute = 0, paint = 0, backend = 0;
        uint64_t databaseAllocations = 0, frameAllocations = 0;
        uint32_t frame = 0;
        bool ok = true;
        auto oneFrame = [&] {
            const Clock::time_point t0 = Clock::now();
            for (uint32_t i = 0; i < count; ++i) {
                writeCube(i, frame, instance);
                objects[i]->setParameter(m_world, 0, instance, 64);
                objects[i]->setParameter(m_colour, 0, instance + 16, 16);
                objects[i]->updateInstanceBounds(0, 1);
            }
            const uint64_t a0 = g_allocations.load(std::memory_order_relaxed);
            const Clock::time_point t1 = Clock::now();
            beginFrame();
            context = getCurrentGraphicContext();
            VKCommandContext* commands = vkCommands(context);
            const uint64_t skippedBefore = commands->getSkippedDrawCount();
            graphic.beginPaint();
            const uint64_t a1 = g_allocations.load(std::memory_order_relaxed);
            const Clock::time_point t2 = Clock::now();
            m_pipeline->updateConstantBuffers(16.0f);
            const Clock::time_point t3 = Clock::now();
            m_pipeline->paintView(RenderPipeLine::kMain, &graphic, *context, g_inPassClear ? kClear : nullptr);
            const Clock::time_point t4 = Clock::now();
            const uint64_t a2 = g_allocations.load(std::memory_order_relaxed);
            skipped += commands->getSkippedDrawCount() - skippedBefore;
            graphic.endPaint();
            m_vk->endFrame();
            const Clock::time_point t5 = Clock::now();
            const uint64_t a3 = g_allocations.load(std::memory_order_relaxed);
            update += seconds(t0, t1);
            backend += seconds(t1, t2) + seconds(t4, t5);
            execute += seconds(t2, t3);
            paint += seconds(t3, t4);
            databaseAllocations += a2 - a1;
            frameAllocations += (a1 - a0) + (a2 - a1) + (a3 - a2);
            ++frame;
            if (!checkQueue(count, figures, error)) ok = false;
        };
        auto idle = [this] { vkDeviceWaitIdle(m_vk->getDevice()); };

        // Warm-up frames count their skipped draws too: a run whose frames fail is never counted.
        for (int i = 0; i < 8 && ok; ++i) oneFrame();
        idle();
        update = execute = paint = backend = 0;
        databaseAllocations = frameAllocations = 0;
        uint32_t frames = 0;
        const double cpuStart = processSeconds();
        const Clock::time_point start = Clock::now();
        double elapsed = 0.0;
        while (ok && (frames < 10 || elapsed < duration)) {
            oneFrame();
            ++frames;
            elapsed = seconds(start, Clock::now());
        }
        idle();
        elapsed = seconds(start, Clock::now());
        const double cpuElapsed = processSeconds() - cpuStart;
        if (g_shot) {
            m_vk->setFrameCapture(true);
            oneFrame();
            idle();
            m_vk->saveScreenshot((std::string(g_shot) + std::to_string(count) + ".png").c_str());
            m_vk->setFrameCapture(false);
        }

        for (std::unique_ptr<DrawObject>& object : objects) m_pipeline->removeSkinnedObject(object.get());
        // One more frame drops the type's templates while the objects still exist.
        beginFrame();
        m_pipeline->updateConstantBuffers(16.0f);
        m_vk->endFrame();
        idle();
        objects.clear();

        if (!ok) return false;
        if (skipped) {
            error = "the backend skipped " + std::to_string(skipped) + " draws";
            return false;
        }
        figures.framesPerSecond = frames / elapsed;
        figures.framesPerCpuSecond = frames / cpuElapsed;
        figures.update = update / frames;
        figures.execute = execute / frames;
        figures.sortAndPaint = paint / frames;
        figures.backend = backend / frames;
        figures.databaseAllocations = double(databaseAllocations) / frames;
        figures.frameAllocations = double(frameAllocations) / frames;
        return true;
    }

    void stop() {
        m_pipeline->shutdown();
        if (m_cube) {
            Resource::release(m_cube);
            Resource::unuse(m_cube);
            m_cube = nullptr;
        }
        m_pipeline.reset();
        m_vk->shutdown();
    }

    VKGraphicContext* vk() const { return m_vk; }

private:
    // Every cube is queued once: the instance counts of "MAIN"'s queued draw calls add up to count.
    bool checkQueue(uint32_t count, EngineFigures& figures, std::string& error) {
        const DrawDatabase::View* view = m_pipeline->getDatabase()->getView(uint32_t(m_pipeline->getViewIndex(RenderPipeLine::kMain)));
        uint64_t instances = 0;
        uint32_t calls = 0;
        for (const PassRow& row : view->passRows)
            for (const SortPair& pair : row.pairs) {
                instances += pair.drawCall->instanceCount;
                ++calls;
            }
        figures.drawCalls = calls;
        if (instances == count) return true;
        error = "the queued draw calls hold " + std::to_string(instances) + " instances for " + std::to_string(count) +
                " cubes";
        return false;
    }

    std::unique_ptr<DeviceMgr> m_device;
    std::unique_ptr<IPFileMgr> m_files;
    std::unique_ptr<RenderPipeLine> m_pipeline;
    Camera3D m_camera;
    VKGraphicContext* m_vk = nullptr;
    DrawResource* m_cube = nullptr;
    ParameterHandle m_world = 0, m_colour = 0;
};

} // namespace

int main(int argc, char** argv) {
    double duration = 1.0;
    std::vector<uint32_t> counts = {1000, 10000};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shot" && i + 1 < argc) g_shot = argv[++i];
        else if (arg == "--only" && i + 1 < argc) g_only = argv[++i];
        else if (arg == "--frame-clear") g_inPassClear = false;
        else if (arg == "--count" && i + 1 < argc) counts = {uint32_t(std::clamp(std::atoi(argv[++i]), 1, 100000))};
        else duration = std::atof(argv[i]);
    }
    constexpr int kRounds = 7;

    // The reference first: without a Vulkan device nothing else can run.
    CubeRun run;
    ModelTools::buildUnitCube(run.vertices, run.indices);
    run.capacity = *std::max_element(counts.begin(), counts.end());
    const std::string shaders = std::string(Kesto::builtResourceRoot()) + "shaders/";
    if (!readSpirv(shaders + "Lit_vs.spv", run.vertexCode) || !readSpirv(shaders + "Lit_fs.spv", run.fragmentCode)) {
        std::fprintf(stderr, "%s: cannot read the lit shader's SPIR-V in %s\n", kName, shaders.c_str());
        return 1;
    }
    InstancedCubes reference;
    std::string error;
    bool noDevice = false;
    // The engine alone does not need the reference's device.
    if (g_only != "engine" && !reference.init(run, error, noDevice)) {
        if (noDevice) std::fprintf(stderr, "%s: %s on this machine; nothing was measured\n", kName, error.c_str());
        else std::fprintf(stderr, "%s: reference: %s; nothing was measured\n", kName, error.c_str());
        return 1;
    }

    EngineCubes engine;
    if (!engine.start(error)) {
        std::fprintf(stderr, "%s: %s; nothing was measured\n", kName, error.c_str());
        return 1;
    }
    std::printf("device: %s, %u instances per reference draw\n", engine.vk()->getProperties().deviceName,
                g_only == "engine" ? 0u : reference.instancesPerDraw());
    if (!kCounting) std::printf("heap allocations are not counted under AddressSanitizer\n");
    std::printf("%7s %9s %9s %6s %9s %9s %6s | %7s %7s %7s %7s (ms/frame) | %5s %9s %9s\n", "cubes", "engine",
                "reference", "ratio", "engine", "reference", "ratio", "update", "execute", "sort+pnt", "backend",
                "draws", "db allocs", "allocs");
    std::printf("%7s %26s | %26s |\n", "", "frames per second", "frames per processor second");
    int status = 0;
    for (uint32_t count : counts) {
        const Grid grid(count);
        g_columns = grid.columns;
        g_rows = grid.rows;
        uint8_t cameraBlock[kCameraConstantsSize];
        buildCameraConstants(makeCamera(), cameraBlock);
        // The two take turns, so that a busy machine slows both alike. Each round gives one ratio;
        // the medians of the rounds are printed, the engine's phases and counts from its median round.
        std::vector<EngineFigures> rounds;
        std::vector<double> referenceRates, referenceCpuRates, ratios, cpuRatios;
        for (int round = 0; round < kRounds; ++round) {
            EngineFigures figures;
            if (g_only == "reference") {
                figures.framesPerSecond = 30.0 / duration;
            } else if (!engine.run(count, duration, figures, error)) {
                std::fprintf(stderr, "%s: %u cubes: %s; the run is not counted\n", kName, count, error.c_str());
                status = 1;
                break;
            }
            rounds.push_back(figures);
            if (g_only == "engine") continue;
            const uint32_t frames = uint32_t(std::max(10.0, figures.framesPerSecond * duration));
            double cpu = 0.0;
            const double elapsed = reference.draw(count, frames, cameraBlock, writeCube, cpu, error);
            if (elapsed <= 0.0) {
                std::fprintf(stderr, "%s: reference: %s; the run is not counted\n", kName, error.c_str());
                status = 1;
                break;
            }
            referenceRates.push_back(frames / elapsed);
            referenceCpuRates.push_back(cpu > 0.0 ? frames / cpu : 0.0);
            ratios.push_back(figures.framesPerSecond / referenceRates.back());
            cpuRatios.push_back(cpu > 0.0 ? figures.framesPerCpuSecond / referenceCpuRates.back() : 0.0);
        }
        if (status) break;
        std::vector<EngineFigures> byRate = rounds;
        std::sort(byRate.begin(), byRate.end(),
                  [](const EngineFigures& a, const EngineFigures& b) { return a.framesPerSecond < b.framesPerSecond; });
        const EngineFigures middle = byRate[byRate.size() / 2];
        std::vector<double> engineRates, engineCpuRates;
        for (const EngineFigures& figures : rounds) {
            engineRates.push_back(figures.framesPerSecond);
            engineCpuRates.push_back(figures.framesPerCpuSecond);
        }
        const double referenceRate = g_only == "engine" ? 0.0 : median(referenceRates);
        const double referenceCpuRate = g_only == "engine" ? 0.0 : median(referenceCpuRates);
        const double engineCpuRate = median(engineCpuRates);
        if (status) break;
        std::printf("%7u %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f | %7.3f %7.3f %7.3f %7.3f            | %5u %9.1f %9.1f\n",
                    count, median(engineRates), referenceRate,
                    g_only.empty() ? median(ratios) : 0.0, engineCpuRate, referenceCpuRate,
                    g_only.empty() ? median(cpuRatios) : 0.0,
                    middle.update * 1e3, middle.execute * 1e3, middle.sortAndPaint * 1e3, middle.backend * 1e3,
                    middle.drawCalls, middle.databaseAllocations, middle.frameAllocations);
        std::fflush(stdout);
    }
    engine.stop();
    return status;
}
