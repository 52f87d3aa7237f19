// Reading a 1 MB JSON document into reflected objects, against rapidjson's own parse of the same text.
// The parse alone is the reference, timed in the same run: "ref_per_read" is its time per document and
// "ratio" the time of the read (parse included) divided by it.
#include "engine/reflection/JReflect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Entity {
    int32_t id = 0;
    std::string name;
    float speed = 0;
    bool active = false;
    int64_t stamp = 0;
    int32_t cell[2] = {0, 0};
    std::vector<int32_t> path;

    void reflect(Kesto::JReflect& j) {
        j.reflect(&id, "id");
        j.reflect(&name, "name");
        j.reflect(&speed, "speed");
        j.reflect(&active, "active");
        j.reflect(&stamp, "stamp");
        j.reflectInt2(cell, "cell");
        Kesto::reflectJsonVector(j, path, "path", [&](int32_t& v) { j.reflect(&v, nullptr); });
    }
};

const std::string& document() {
    static const std::string text = [] {
        std::string t = "{ \"entities\": [";
        for (int i = 0; t.size() < (1u << 20); ++i) {
            if (i) t += ',';
            t += "{ \"id\": " + std::to_string(i) + ", \"name\": \"ghost_" + std::to_string(i) +
                 "\", \"speed\": " + std::to_string(i % 17) + ".25, \"active\": " + (i % 2 ? "true" : "false") +
                 ", \"stamp\": " + std::to_string(int64_t(i) * 1000003) + ", \"cell\": { \"x\": " +
                 std::to_string(i % 40) + ", \"y\": " + std::to_string(i % 23) + " }, \"path\": [1, 2, 3, 4] }";
        }
        return t + "] }";
    }();
    return text;
}

void readEntities(std::vector<Entity>& entities) {
    Kesto::JReader reader(document().c_str(), document().size());
    Kesto::reflectJsonVector(reader, entities, "entities", [&](Entity& e) { e.reflect(reader); });
}

void BM_RapidjsonParse(benchmark::State& state) {
    document();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(document().c_str(), document().size());
        benchmark::DoNotOptimize(d.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}
BENCHMARK(BM_RapidjsonParse)->Unit(benchmark::kMillisecond);

// Each iteration reads the document into objects; a parse alone runs between iterations, untimed by the
// framework but timed here, so that both see the same heap and machine load.
void BM_JReaderIntoObjects(benchmark::State& state) {
    document();
    std::vector<Entity> entities;
    double readTotal = 0, parseTotal = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        entities.clear();
        readEntities(entities);
        benchmark::DoNotOptimize(entities.data());
        auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        auto p0 = std::chrono::steady_clock::now();
        {
            rapidjson::Document d;
            d.Parse(document().c_str(), document().size());
            benchmark::DoNotOptimize(d.IsObject());
        }
        auto p1 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        readTotal += std::chrono::duration<double>(t1 - t0).count();
        parseTotal += std::chrono::duration<double>(p1 - p0).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
    state.counters["entities"] = double(entities.size());
    state.counters["ref_per_read"] = state.iterations() > 0 ? parseTotal / double(state.iterations()) : 0;
    state.counters["ratio"] = parseTotal > 0 ? readTotal / parseTotal : 0;
}
BENCHMARK(BM_JReaderIntoObjects)->Unit(benchmark::kMillisecond);

} // namespace
