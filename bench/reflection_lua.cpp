// Reading a Lua parameter file (a few hundred fields, vectors and nested tables) into a reflected
// object; the same run also times the plain reference, the file run by raw Lua and the same values
// read from its table with the Lua C API, and prints the ratio.
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/ReflectionFiles.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One entry of the "waves" array. Its three field names are also spelled out in writeParameterFile
// and readWithRawLua, so a field added or renamed here must change in both for the two timed
// readers to do the same work.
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
        // The generated values run from 0.5 to 12.5, so some lie above the upper bound of 10 given
        // here; the raw Lua reader applies no bounds.
        static const Kesto::FieldAttributes clamp = Kesto::FieldAttributes::floatClamp(0.f, 10.f);
        // Walks values but indexes keys, while readWithRawLua walks keys and indexes values, so
        // both vectors need the same length before either reader runs.
        for (size_t i = 0; i < values.size(); ++i) Kesto::reflectField(f, values[i], keys[i].c_str(), &clamp);
        Kesto::reflectField(f, waves, "waves");
        Kesto::reflectField(f, scores, "scores");
    }
    // keys[i] is the Lua name of values[i]; the benchmark fills it before reading, and it is not
    // itself a reflected field.
    std::vector<std::string> keys;
    std::vector<float> values;
    std::vector<Wave> waves;
    std::vector<int32_t> scores;
};
KESTO_DEFINE_CLASS_DESC(GameParams, "Bench::GameParams", nullptr)

constexpr int kFields = 200;

// Returns the directory with a trailing slash, since the raw reader's path is made by appending
// the file name to it.
std::string writeParameterFile() {
    std::string text = "-- Generated parameters\nparams = {\n";
    // Field 14, for example, becomes "value14 = 1.5,", as 14 % 13 is 1.
    for (int i = 0; i < kFields; ++i) text += "\tvalue" + std::to_string(i) + " = " + std::to_string(i % 13) + ".5,\n";
    text += "\twaves = {\n";
    for (int i = 0; i < 50; ++i) {
        // Entry 7 becomes ghosts = 4, speed = 1.7 and name = "wave7".
        text += "\t\t{ ghosts = " + std::to_string(i % 4 + 1) + ", speed = 1." + std::to_string(i % 10) +
                ", name = \"wave" + std::to_string(i) + "\" },\n";
    }
    text += "\t},\n\tscores = {";
    // The comma after the last number is valid in a Lua table constructor.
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

// The reference: a fresh Lua state runs the file, then the values are read from the table.
bool readWithRawLua(const std::string& path, GameParams& params) {
    lua_State* L = luaL_newstate();
    if (!L) return false;
    const auto pushed = [L](int type) { return lua_type(L, -1) == type; };
    // Both calls return 0 on success, and the && keeps lua_pcall from running on the error message
    // that a failed load leaves on the stack.
    bool ok = luaL_loadfile(L, path.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
    lua_getglobal(L, "params");
    if (ok && pushed(LUA_TTABLE)) {
        for (size_t i = 0; i < params.keys.size(); ++i) {
            lua_getfield(L, -1, params.keys[i].c_str());
            // A missing or non-numeric field reads as 0.
            params.values[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        params.waves.clear();
        lua_getfield(L, -1, "waves");
        if (pushed(LUA_TTABLE)) {
            for (int i = 1;; ++i) {
                lua_rawgeti(L, -1, i);
                // Lua arrays start at 1, so the first index without a table ends the list. That
                // value stays on the stack for the pop after the loop.
                if (!pushed(LUA_TTABLE)) break;
                Wave wave;
                lua_getfield(L, -1, "ghosts");
                wave.ghosts = static_cast<int32_t>(lua_tointeger(L, -1));
                // Each field read stays on the stack, pushing the entry's table one slot deeper,
                // hence the indices -1, -2 and -3.
                lua_getfield(L, -2, "speed");
                wave.speed = static_cast<float>(lua_tonumber(L, -1));
                lua_getfield(L, -3, "name");
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                if (text) wave.name.assign(text, length);
                // Drops the three fields and the entry's table. The name is copied before this
                // because its text belongs to Lua.
                lua_pop(L, 4);
                params.waves.push_back(std::move(wave));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        params.scores.clear();
        lua_getfield(L, -1, "scores");
        if (pushed(LUA_TTABLE)) {
            for (int i = 1;; ++i) {
                lua_rawgeti(L, -1, i);
                // Leaving here keeps the last value and two tables on the stack; lua_close frees
                // them with the state.
                if (!pushed(LUA_TNUMBER)) break;
                params.scores.push_back(static_cast<int32_t>(lua_tointeger(L, -1)));
                lua_pop(L, 1);
            }
        }
    }
    lua_close(L);
    return ok;
}

void BM_ReadLuaParameterFile(benchmark::State& state) {
    const std::string dir = writeParameterFile();
    GameParams params;
    for (int i = 0; i < kFields; ++i) params.keys.push_back("value" + std::to_string(i));
    params.values.resize(kFields);
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) {
        // A new reader for each iteration, as the reference makes a new Lua state for each file.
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
    times.world = SideBySide::now() - start;
    state.counters["waves"] = double(params.waves.size());
    GameParams raw;
    raw.keys = params.keys;
    raw.values.resize(kFields);
    // Runs after the measured loop for the same number of iterations, so the two totals compare
    // directly.
    times.reference = SideBySide::time([&] {
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            if (!readWithRawLua(dir + "BenchParams.lua", raw)) break;
            benchmark::DoNotOptimize(raw.values.data());
        }
    });
    state.counters["raw_waves"] = double(raw.waves.size());
    times.report(state, static_cast<double>(state.iterations()), "raw_lua_per_file");
}
BENCHMARK(BM_ReadLuaParameterFile)->Unit(benchmark::kMicrosecond);

} // namespace
