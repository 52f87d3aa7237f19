// The level view on a 100 x 100 level with 3 layers and 200 palette entries: opening it from its
// files, pushing an undo snapshot of its state and applying one (undo then redo), in milliseconds.
// The floor, measured in the same run, is what any snapshot costs at least: the LZ4 compression of
// the state's uncompressed undo document plus the FNV-1a hash of that document.
#include "bench/GeneratedLevel.h"
#include "editor/Editor.h"
#include "editor/LevelView.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"
#include "engine/files/FileMgr.h"
#include "game/world/EditorSnapshot.h"
#include "game/root/GameWorld.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Fixture {
    Fixture() {
        folder = std::filesystem::temp_directory_path() / "gulper_bench_level_view";
        std::filesystem::create_directories(folder / "Levels");
        std::string pal, lvl;
        GeneratedLevel::makeTexts(pal, lvl);
        std::ofstream(folder / "Levels/Bench.pal", std::ios::binary) << pal;
        std::ofstream(folder / "Levels/Bench.lvl", std::ios::binary) << lvl;
        Kesto::FileMgr::setRoot((folder.string() + "/").c_str());
        world.getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string("LD"), &world.getEntityMgr());
        editor.init(&world);
        view = std::make_unique<LevelView>(&editor);
        std::string error;
        if (!view->load(kPath, world, nullptr, 1.0f, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    ~Fixture() {
        view.reset();
        std::filesystem::remove_all(folder);
    }
    static constexpr const char* kPath = "Levels/Bench.lvl";
    std::filesystem::path folder;
    GameWorld world;
    Editor editor;
    std::unique_ptr<LevelView> view;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LevelViewLoad(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const bool ok = f.view->load(Fixture::kPath, f.world);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_PushUndoSnapshot(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.view->pushUndoSnapshot();
        benchmark::DoNotOptimize(f.view->getUndoHistory().getCurrent()->getHash());
    }
    state.counters["stored bytes"] = static_cast<double>(f.view->getUndoHistory().getCurrent()->getSize());
    state.counters["raw bytes"] = static_cast<double>(f.view->getUndoHistory().getCurrent()->getRawSize());
    // Back to one snapshot, for the runs after this one.
    f.view->load(Fixture::kPath, f.world);
}

// One undo then one redo per iteration.
void BM_ApplyUndoSnapshot(benchmark::State& state) {
    Fixture& f = fixture();
    f.view->pushUndoSnapshot();
    for (auto _ : state) {
        const bool undone = f.view->applyUndoSnapshot(-1);
        const bool redone = f.view->applyUndoSnapshot(+1);
        if (!undone || !redone) state.SkipWithError("the undo history did not move");
    }
    state.counters["applied"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate);
}

// LZ4 into a buffer made beforehand, and the FNV-1a hash of the uncompressed document.
void BM_SnapshotFloorCompressAndHash(benchmark::State& state) {
    Fixture& f = fixture();
    std::string text;
    f.view->writeState(text);
    std::vector<char> compressed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(text.size()))));
    int stored = 0;
    for (auto _ : state) {
        stored = LZ4_compress_default(text.data(), compressed.data(), static_cast<int>(text.size()),
                                      static_cast<int>(compressed.size()));
        benchmark::DoNotOptimize(stored);
        benchmark::DoNotOptimize(EditorSnapshot::fnv1a64(text.data(), text.size()));
    }
    state.counters["raw bytes"] = static_cast<double>(text.size());
    state.counters["stored bytes"] = static_cast<double>(stored);
}

} // namespace

BENCHMARK(BM_LevelViewLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotFloorCompressAndHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushUndoSnapshot)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_ApplyUndoSnapshot)->Unit(benchmark::kMillisecond);
