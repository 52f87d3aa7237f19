// Builds the shipped levels from the maze sources: each source is parsed, laid out into a level
// model of the game (a maze layer of walls, dots and actors, then a ground layer) whose palette
// holds one element per layout used, and written with the game's own level writer as the
// ".pal", ".lvl" and ".md" files below the output root (the resource root when none is given).
// Every written level is read back through the game's level reader before the build goes on.
//
//   level_build <resource root> <maze source folder> <stamp file> [<output root>]
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/files/FileMgr.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelFile.h"
#include "game/level/PaletteElement.h"
#include "game/rules/RulesComponents.h"
#include "game/root/GameWorld.h"
#include "platform/IPFileMgr.h"
#include "tools/levels/MazeSource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads in binary, so the text holds the exact bytes of the file and writeText can compare them
// with what it is about to write. An empty file gives an empty text and true.
bool readText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Writes only when the content differs, so that an unchanged level keeps its file untouched.
bool writeText(const fs::path& path, const std::string& text) {
    // A file that is missing or cannot be opened counts as changed and is written. A folder that
    // cannot be created is not reported by itself: the stream then fails to open and the result is
    // false.
    std::string old;
    if (readText(path, old) && old == text) return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The palette index of a layout, adding an element for it the first time.
int32_t paletteIndexOf(Level& level, GameWorld& world, std::map<std::string, int32_t>& indices, const std::string& layout,
                       std::string& error) {
    // layOut keeps one map per level, so each layout enters the palette once however many cells
    // use it. Only a layout that loaded is remembered.
    const auto it = indices.find(layout);
    if (it != indices.end()) return it->second;
    auto* element = new PaletteElement();
    // The size is read before the push, so the tag equals the index the element is about to get:
    // with three elements present, the new one has tag 3 and index 3.
    element->tag = static_cast<uint16_t>(level.palette.size());
    level.palette.push_back(element);
    if (!element->setFromLD(layout, world, level.getNamePrefix() + "palette." + layout)) {
        error = "layout \"" + layout + "\" is not loaded";
        return -1;
    }
    const int32_t index = static_cast<int32_t>(level.palette.size() - 1);
    indices[layout] = index;
    return index;
}

// Fills a fresh level whose palette must already hold an element at index 0; layouts are added
// behind it. False leaves the level half filled, and main then drops it without writing anything
// for it.
bool layOut(const Maze::Built& built, Level& level, GameWorld& world, std::string& error) {
    level.cellCountX = built.width;
    level.cellCountY = built.height;
    level.palette[0]->tag = 0;
    std::map<std::string, int32_t> indices;
    auto* maze = new Grid(&level, kLayerLD);
    auto* ground = new Grid(&level, kLayerBG);
    level.grids.push_back(maze);
    level.grids.push_back(ground);
    maze->allocate();
    ground->allocate();
    for (int32_t y = 0; y < built.height; ++y) {
        for (int32_t x = 0; x < built.width; ++x) {
            const Maze::Cell& cell = built.cells[static_cast<size_t>(y * built.width + x)];
            if (!cell.layout.empty()) {
                const int32_t index = paletteIndexOf(level, world, indices, cell.layout, error);
                if (index < 0) return false;
                // A reference to the pointer inside the grid, so that what setCellFromPalette
                // stores can be tested right after and given its wormhole data.
                Kesto::Entity*& slot = *maze->getCell(x, y);
                LevelCells::setCellFromPalette(slot, index, level.palette, world, true);
                if (!slot) {
                    error = "no entity could be made from \"" + cell.layout + "\"";
                    return false;
                }
                // Only wormhole cells have a direction other than kNone. Their destination differs
                // from cell to cell, so it cannot come from the shared palette element and is set
                // on the entity itself.
                if (cell.direction != Maze::kNone) {
                    auto* wormhole = slot->getComponent<WormholeCpt>();
                    if (!wormhole) {
                        error = "layout \"" + cell.layout + "\" has no WormholeCpt";
                        return false;
                    }
                    wormhole->destinationRef.column = cell.destinationX;
                    wormhole->destinationRef.row = cell.destinationY;
                    wormhole->direction = cell.direction;
                    // Taken after the three fields are set; a snapshot saved earlier would miss
                    // the destination.
                    LevelCells::saveEntityToEditorSnapshot(slot);
                }
            }
            // Independent of the maze layer: a dot cell fills both grids, a '_' cell only this
            // one, a wall only the maze, and an 'X' cell neither.
            if (cell.ground) {
                const int32_t index = paletteIndexOf(level, world, indices, "Ground", error);
                if (index < 0) return false;
                LevelCells::setCellFromPalette(*ground->getCell(x, y), index, level.palette, world, true);
            }
        }
    }
    return true;
}

// Nothing is escaped here, because parse limits a name to letters, digits and '_' and a mode to
// two fixed words. Lessons have a player count of 0 and so get no "players" entry.
std::string metadataText(const Maze::Source& source, const Maze::Built& built) {
    std::string text = "{\n    \"metadata\": {\n        \"source\": \"" + source.name + ".maze\",\n        \"mode\": \"" +
                       source.mode + "\"";
    if (built.players > 0) text += ",\n        \"players\": " + std::to_string(built.players);
    return text + "\n    }\n}";
}

} // namespace

// The exit code is 2 for a wrong argument count, 1 for the first failure and 0 when every level
// was built. A failure stops the run at once: levels written before it stay on disk, but the stamp
// file is not written.
int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <resource root> <maze source folder> <stamp file> [<output root>]\n", argv[0]);
        return 2;
    }
    const fs::path templates = argv[1];
    const fs::path sources = argv[2];
    const fs::path root = argc == 5 ? fs::path(argv[4]) : templates;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(sources, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".maze") files.push_back(it->path());
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "level_build: no maze sources in %s\n", sources.c_str());
        return 1;
    }
    // Directory iteration has no defined order; sorting makes the builds and their messages follow
    // the same order on each run.
    std::sort(files.begin(), files.end());

    Kesto::IPFileMgr fileMgr;
    Kesto::FileMgr::setRoot((templates.string() + "/").c_str());
    GameWorld world;
    world.initDataManagers();
    for (const auto& record : world.m_gdManager->getRecords()) {
        if (!record.loaded) {
            std::fprintf(stderr, "level_build: template %s did not load\n", record.path.c_str());
            return 1;
        }
    }
    for (const auto& record : world.m_ldManager->getRecords()) {
        if (!record.loaded) {
            std::fprintf(stderr, "level_build: layout %s did not load\n", record.path.c_str());
            return 1;
        }
    }
    // The templates and layouts are loaded: the levels are read back from where they are written.
    Kesto::FileMgr::setRoot((root.string() + "/").c_str());

    std::map<std::string, std::string> written; // level path -> source file
    int32_t count = 0;
    for (const fs::path& file : files) {
        std::string text, error;
        Maze::Source source;
        std::vector<Maze::Built> levels;
        // The calls run left to right and stop at the first failure. Parse and build both give a
        // reason, so an empty error means that the file could not be read.
        if (!readText(file, text) || !Maze::parse(file.string(), text, source, error) || !Maze::build(source, levels, error)) {
            std::fprintf(stderr, "level_build: %s\n", error.empty() ? (file.string() + ": cannot be read").c_str() : error.c_str());
            return 1;
        }
        for (const Maze::Built& built : levels) {
            // Two sources in different folders can share a name and mode, and one source can list
            // a player count twice; both give the same path. The first entry stays in the map, so
            // the message can name the earlier source.
            if (!written.emplace(built.path, file.string()).second) {
                std::fprintf(stderr, "level_build: %s: %s is also built from %s\n", file.c_str(), built.path.c_str(),
                             written[built.path].c_str());
                return 1;
            }
            std::string paletteText, levelText;
            {
                // This block ends the life of the built level once its texts are made, so the
                // read-back below works from the files with a new Level.
                Level level(&world);
                if (!layOut(built, level, world, error)) {
                    std::fprintf(stderr, "level_build: %s: %s\n", file.c_str(), error.c_str());
                    return 1;
                }
                LevelFile::writeTexts(level, world, paletteText, levelText);
            }
            LevelFilePaths paths;
            if (!LevelFile::resolvePaths(built.path, paths, error)) {
                std::fprintf(stderr, "level_build: %s\n", error.c_str());
                return 1;
            }
            if (!writeText(root / paths.palette, paletteText) || !writeText(root / paths.level, levelText) ||
                !writeText(root / paths.metadata, metadataText(source, built))) {
                std::fprintf(stderr, "level_build: %s cannot be written below %s\n", built.path.c_str(), root.c_str());
                return 1;
            }
            // Read back through the game's loader: the files must load whole.
            Level check(&world);
            if (!LevelFile::load(check, world, built.path, &error) || check.cellCountX != built.width ||
                check.cellCountY != built.height || check.grids.size() != 2) {
                std::fprintf(stderr, "level_build: %s does not read back: %s\n", built.path.c_str(), error.c_str());
                return 1;
            }
            ++count;
        }
    }
    if (!writeText(argv[3], std::to_string(count) + " levels\n")) {
        std::fprintf(stderr, "level_build: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("level_build: %d levels from %zu maze sources\n", count, files.size());
    return 0;
}
