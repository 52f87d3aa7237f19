// Reading a Lua parameter file (a few hundred fields, vectors and nested tables) into a reflected object.
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/ReflectionFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Wave : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(Kesto::ReflectiveFunctor& f) {
        Kesto::reflectField(f, ghosts, "ghosts");
        Kesto::reflectField(f, speed, "speed");
        Kesto::reflectField(f, name, "name");
    }
    int32_t ghosts = 0;
    float speed = 0;
    std::string name;
};
KESTO_DEFINE_CLASS_DESC(Wave, "Bench::Wave", nullptr)

struct GameParams : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(Kesto::ReflectiveFunctor& f) {
        static const Kesto::FieldAttributes clamp = Kesto::FieldAttributes::floatClamp(0.f, 10.f);
        for (size_t i = 0; i < values.size(); ++i) Kesto::reflectField(f, values[i], keys[i].c_str(), &clamp);
        Kesto::reflectField(f, waves, "waves");
        Kesto::reflectField(f, scores, "scores");
    }
    std::vector<std::string> keys;
    std::vector<float> values;
    std::vector<Wave> waves;
    std::vector<int32_t> scores;
};
KESTO_DEFINE_CLASS_DESC(GameParams, "Bench::GameParams", nullptr)

constexpr int kFields = 200;

std::string writeParameterFile() {
    std::string text = "-- Generated parameters\nparams = {\n";
    for (int i = 0; i < kFields; ++i) text += "\tvalue" + std::to_string(i) + " = " + std::to_string(i % 13) + ".5,\n";
    text += "\twaves = {\n";
    for (int i = 0; i < 50; ++i) {
        text += "\t\t{ ghosts = " + std::to_string(i % 4 + 1) + ", speed = 1." + std::to_string(i % 10) +
                ", name = \"wave" + std::to_string(i) + "\" },\n";
    }
    text += "\t},\n\tscores = {";
    for (int i = 0; i < 100; ++i) text += std::to_string(i * 10) + ", ";
    text += "},\n}\n";
    const std::string dir = (std::filesystem::temp_directory_path() / "gulper_bench").string() + "/";
    std::filesystem::create_directories(dir);
    std::FILE* file = std::fopen((dir + "BenchParams.lua").c_str(), "wb");
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return dir;
}

void BM_ReadLuaParameterFile(benchmark::State& state) {
    const std::string dir = writeParameterFile();
    GameParams params;
    for (int i = 0; i < kFields; ++i) params.keys.push_back("value" + std::to_string(i));
    params.values.resize(kFields);
    for (auto _ : state) {
        Kesto::ReadLua reader;
        reader.setClassesSet(nullptr);
        if (!reader.loadFile("BenchParams.lua", dir.c_str())) {
            state.SkipWithError(reader.errorText.c_str());
            break;
        }
        Kesto::reflectTop(reader, params, "params");
        reader.close();
        benchmark::DoNotOptimize(params.values.data());
    }
    state.counters["waves"] = double(params.waves.size());
}
BENCHMARK(BM_ReadLuaParameterFile)->Unit(benchmark::kMicrosecond);

} // namespace
