#pragma once
// The palette and level documents of a level file set, parsed and checked before anything of a
// level is built: every count, cell code and row is validated here, so that building the level
// from a document cannot fail half-way. Needs no world.

#include "engine/reflection/JReflect.h"
#include "game/level/LevelPath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LevelDocument {
    // Limits of what a level file may ask for. Besides the shape of one layer, the work of a load
    // is bounded: the cells of all layers together, the entity table and the palette (each cell,
    // entry and element becomes an entity of its own), so that a level at the caps loads and
    // unloads in well under 2 s.
    static constexpr int32_t kMaxCellsPerSide = 1024;
    static constexpr int64_t kMaxCellsPerLayer = 262144;
    static constexpr uint32_t kMaxLayers = 16;
    static constexpr int64_t kMaxTotalCells = 65536;
    static constexpr uint32_t kMaxEntities = 16384;
    static constexpr uint32_t kMaxPaletteElements = 4096;
    static constexpr uint32_t kMaxPaths = 4096;
    // Length of the "palette." head of a stored palette layout name.
    static constexpr size_t kStoredNameHead = 8;

    struct PaletteEntry {
        int32_t type = 0;
        std::string storedName;
    };
    struct Layer {
        int32_t layerType = 1;
        // Entity-table index per cell, row-major; -1 empty.
        std::vector<int32_t> cells;
    };

    // Parses and checks the palette text (a leading byte order mark is skipped). On failure, error
    // holds the reason.
    bool parsePalette(const char* text, size_t n, std::string& error);
    // Parses and checks the level text.
    bool parseLevel(const char* text, size_t n, std::string& error);

    // Checks the "contents" array of a palette object into entries (none when missing).
    static bool checkPaletteContents(const rapidjson::Value& root, std::vector<PaletteEntry>& entries, std::string& error);
    // The member of a JSON object by name; null when absent or when the value is not an object.
    static const rapidjson::Value* member(const rapidjson::Value& object, const char* name);
    // Checks the "pathList" object of root and reads its paths (none when missing) through reader,
    // whose current value is root.
    static bool readPathList(const rapidjson::Value& root, Kesto::JReader& reader, std::vector<LevelPath>& paths,
                             std::string& error);

    std::unique_ptr<Kesto::JReader> palette;
    std::vector<PaletteEntry> entries;

    std::unique_ptr<Kesto::JReader> level;
    int32_t levelVersion = -1;
    int32_t cellCountX = 0;
    int32_t cellCountY = 0;
    uint32_t entityCount = 0;
    uint32_t codeWidth = 0;
    std::vector<Layer> layers;
    std::vector<LevelPath> paths;

    bool isOldLayout() const { return levelVersion == -1; }
};
