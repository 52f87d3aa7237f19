// Level files of a 100 x 100 level with 3 layers and 200 palette entries: reading the palette and
// level texts into a level, writing them back, and one undo snapshot of the level (its documents
// as compact JSON, LZ4-compressed and hashed); and the load and unload of a level at the loader's
// caps. Milliseconds per operation. Reading and writing the texts are set beside their plain
// reference in the same run, rapidjson alone on the same texts (parsing both into documents;
// writing the parsed documents back out): "ref_per_op" is the reference's time per operation and
// "ratio" the level code's time over it, both taken by the thread's clock.
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"
#include "engine/reflection/JReflect.h"
#include "game/level/CellCode.h"
#include "game/world/EditorSnapshot.h"
#include "game/level/Level.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelFile.h"
#include "game/level/SnapshotJson.h"
#include "game/root/GameWorld.h"
#include "bench/GeneratedLevel.h"
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace GeneratedLevel;

struct Fixture {
    Fixture() {
        world.getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string("LD"), &world.getEntityMgr());
        makeTexts(pal, lvl);
        level = std::make_unique<Level>(&world);
        std::string error;
        if (!LevelFile::loadTexts(*level, world, pal, lvl, nullptr, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    GameWorld world;
    std::string pal, lvl;
    std::unique_ptr<Level> level;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The reference's parse of one text.
void parse(rapidjson::Document& document, const std::string& text) {
    document.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(document.IsObject());
}

void BM_LevelLoad(benchmark::State& state) {
    Fixture& f = fixture();
    SideBySide times;
    for (auto _ : state) {
        times.world += SideBySide::time([&] {
            const bool ok = LevelFile::loadTexts(*f.level, f.world, f.pal, f.lvl, nullptr, nullptr);
            benchmark::DoNotOptimize(ok);
        });
        state.PauseTiming();
        times.reference += SideBySide::time([&] {
            rapidjson::Document pal, lvl;
            parse(pal, f.pal);
            parse(lvl, f.lvl);
        });
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(f.level->grids.size() * kSide * kSide);
    times.report(state, static_cast<double>(state.iterations()), "ref_per_op");
}

// The reference's writing of a parsed document.
size_t write(const rapidjson::Document& document, rapidjson::StringBuffer& out) {
    out.Clear();
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    document.Accept(writer);
    return out.GetSize();
}

void BM_LevelSave(benchmark::State& state) {
    Fixture& f = fixture();
    std::string pal, lvl;
    rapidjson::Document palDocument, lvlDocument;
    parse(palDocument, f.pal);
    parse(lvlDocument, f.lvl);
    rapidjson::StringBuffer palOut, lvlOut;
    SideBySide times;
    for (auto _ : state) {
        times.world += SideBySide::time([&] {
            LevelFile::writeTexts(*f.level, f.world, pal, lvl);
            benchmark::DoNotOptimize(lvl.data());
        });
        state.PauseTiming();
        times.reference += SideBySide::time([&] {
            benchmark::DoNotOptimize(write(palDocument, palOut) + write(lvlDocument, lvlOut));
        });
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(pal.size() + lvl.size());
    state.counters["ref_bytes"] = static_cast<double>(palOut.GetSize() + lvlOut.GetSize());
    times.report(state, static_cast<double>(state.iterations()), "ref_per_op");
}

void BM_LevelUndoSnapshot(benchmark::State& state) {
    Fixture& f = fixture();
    EditorSnapshot snapshot;
    std::string pal, lvl;
    for (auto _ : state) {
        Kesto::JWriter palette, writer;
        LevelFile::writeDocuments(*f.level, f.world, palette, writer);
        Kesto::JReflect::writeDocumentToString(palette, pal, false);
        Kesto::JReflect::writeDocumentToString(writer, lvl, false);
        const std::string text = "[" + pal + "," + lvl + "]";
        snapshot.setCompressed(text.data(), text.size());
        benchmark::DoNotOptimize(snapshot.getHash());
        state.counters["raw bytes"] = static_cast<double>(text.size());
    }
    state.counters["stored bytes"] = static_cast<double>(snapshot.getSize());
}

// A level at the loader's caps, every cell placed: as many cells as the cap on all layers allows
// (one 256 x 256 layer), the most entity-table entries and palette elements. One load and the
// level's unload (clear) per iteration; a level at the caps must stay within 2 s.
// Arguments: layers of 256 x 256 cells, entity-table entries, palette elements (the element 0
// without an entity comes on top).
void BM_LevelAtTheCapsLoadAndUnload(benchmark::State& state) {
    Shape shape;
    shape.side = 256;
    shape.layers = static_cast<int>(state.range(0));
    shape.entities = static_cast<int>(state.range(1));
    shape.palette = static_cast<int>(state.range(2));
    shape.placed = [](int, int) { return true; };
    std::string pal, lvl;
    makeTexts(pal, lvl, shape);
    GameWorld world;
    world.getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string("LD"), &world.getEntityMgr());
    for (auto _ : state) {
        Level level(&world);
        std::string error;
        const bool ok = LevelFile::loadTexts(level, world, pal, lvl, nullptr, &error);
        if (!ok) state.SkipWithError(error.c_str());
        level.clear();
    }
    state.counters["cells"] = static_cast<double>(shape.layers) * 256.0 * 256.0;
    state.counters["level bytes"] = static_cast<double>(lvl.size());
}

} // namespace

BENCHMARK(BM_LevelAtTheCapsLoadAndUnload)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({LevelDocument::kMaxTotalCells / (256 * 256), LevelDocument::kMaxEntities, LevelDocument::kMaxPaletteElements - 1});
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelUndoSnapshot)->Unit(benchmark::kMillisecond);
