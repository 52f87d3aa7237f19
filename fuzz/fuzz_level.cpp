// Level files read as palette and level documents: the input is the palette text, a zero byte and
// the level text (without a zero byte, the whole input is the level text under a small palette).
// A document that is accepted must hold only cells that name its entity table, and its rows must
// code back to the same cells; the input also goes through a compressed snapshot and back. The
// texts are then built into a level of a game world (its palette layouts and its cells), which is
// written back; the written files load again and write the same bytes.
#include "game/level/CellCode.h"
#include "game/world/EditorSnapshot.h"
#include "game/level/Level.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelFile.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"
#include "game/root/GameWorld.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "level fuzz: %s\n", what);
    std::abort();
}

constexpr size_t kReloadedCells = 16384;

void buildAndWrite(const std::string& palette, const std::string& levelText) {
    // The game's world with its layer library, as the level tests have it.
    static GameWorld* world = [] {
        auto* w = new GameWorld();
        w->getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string("LD"), &w->getEntityMgr());
        return w;
    }();
    Level level(world);
    std::string error;
    if (!LevelFile::loadTexts(level, *world, palette, levelText, nullptr, &error)) {
        check(!error.empty(), "level refused without a reason");
        return;
    }
    std::string writtenPalette, writtenLevel;
    LevelFile::writeTexts(level, *world, writtenPalette, writtenLevel);
    check(!writtenPalette.empty() && !writtenLevel.empty(), "a loaded level writes nothing");

    // What was written loads again and writes the same bytes. A level near the caps takes seconds
    // to load here: it is read back only when small, so that one input stays well inside the timeout.
    const size_t cells = static_cast<size_t>(level.cellCountX) * static_cast<size_t>(level.cellCountY) * level.grids.size();
    if (cells > kReloadedCells) {
        level.clear();
        return;
    }
    if (!LevelFile::loadTexts(level, *world, writtenPalette, writtenLevel, nullptr, &error)) {
        std::fprintf(stderr, "level fuzz: %s\n", error.c_str());
        check(false, "a written level does not load again");
    }
    std::string againPalette, againLevel;
    LevelFile::writeTexts(level, *world, againPalette, againLevel);
    check(againPalette == writtenPalette && againLevel == writtenLevel, "a reloaded level writes other bytes");
    level.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* split = static_cast<const char*>(std::memchr(text, 0, size));
    std::string palette = "{\"contents\": [{\"type\": 0, \"ldName\": \"\"}, {\"type\": 1, \"ldName\": \"palette.A\"}]}";
    std::string level;
    if (split) {
        palette.assign(text, static_cast<size_t>(split - text));
        level.assign(split + 1, size - static_cast<size_t>(split - text) - 1);
    } else {
        level.assign(text, size);
    }

    LevelDocument doc;
    std::string error;
    if (doc.parsePalette(palette.data(), palette.size(), error)) {
        check(doc.entries.size() <= LevelDocument::kMaxPaletteElements, "palette over its cap");
    }
    if (doc.parseLevel(level.data(), level.size(), error)) {
        check(doc.cellCountX > 0 && doc.cellCountY > 0, "empty level accepted");
        const size_t cells = static_cast<size_t>(doc.cellCountX) * static_cast<size_t>(doc.cellCountY);
        check(cells <= static_cast<size_t>(LevelDocument::kMaxCellsPerLayer), "level over its cap");
        check(doc.layers.size() <= LevelDocument::kMaxLayers, "too many layers");
        for (const LevelDocument::Layer& layer : doc.layers) {
            check(layer.cells.size() == cells, "layer of the wrong size");
            std::string row;
            for (int32_t index : layer.cells) {
                check(index >= -1 && (index < 0 || static_cast<uint32_t>(index) < doc.entityCount), "cell outside the table");
                row.clear();
                CellCode::append(row, static_cast<uint64_t>(index + 1), doc.codeWidth);
                check(CellCode::decode(row.data(), doc.codeWidth) == static_cast<uint64_t>(index + 1), "code round trip");
            }
        }
        for (const LevelPath& path : doc.paths) check(path.nodes.size() <= LevelPath::kMaxNodes, "path over its cap");
    } else {
        check(!error.empty(), "refused without a reason");
    }

    buildAndWrite(palette, level);

    EditorSnapshot snapshot;
    snapshot.setCompressed(data, size);
    std::string back;
    if (size > 0) {
        check(snapshot.decompress(back) && back.size() == size && std::memcmp(back.data(), data, size) == 0,
              "snapshot round trip");
    }
    return 0;
}
