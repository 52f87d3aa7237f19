#pragma once
// A level's files: the palette (".pal"), the level (".lvl") and the metadata (".md", read and
// ignored, never written), JSON documents sharing a base name below the resource root. Loading
// either fills the level completely or reports the file and the reason and leaves the level empty.

#include "game/level/LevelDocument.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class JReader;
class JWriter;
class World;
} // namespace Kesto
class Level;

struct LevelFilePaths {
    std::string level;
    std::string palette;
    std::string metadata;
};

namespace LevelFile {

// The part of path below the resource folder: everything up to and including a path component
// named "res" (or the resource tree's "resIOS") and its separator is dropped; a path without one
// is used unchanged.
std::string cutBelowResourceFolder(const std::string& path);
// The three file names of a level path (the palette and metadata names replace what follows the
// last "."). False, with the reason, when the cut path is absolute or holds "..".
bool resolvePaths(const std::string& path, LevelFilePaths& out, std::string& error);

// Loads the level's files through the resource root. Progress (thousandths, scaled by weight)
// advances by 20, 100, 850 and 10 and ends 1000 × weight above its start.
bool load(Level& level, Kesto::World& world, const std::string& path, std::string* error = nullptr,
          std::atomic<uint32_t>* progress = nullptr, float weight = 1.0f);
// Loads from the texts of the palette and level files (metadata: null when missing).
bool loadTexts(Level& level, Kesto::World& world, const std::string& paletteText, const std::string& levelText,
               const std::string* metadataText, std::string* error = nullptr);

// Appends to the level's palette one element per entry, read from the "contents" array of the
// reader's current object (the entries checked from it by LevelDocument::checkPaletteContents).
void buildPalette(Level& level, Kesto::World& world, Kesto::JReader& reader,
                  const std::vector<LevelDocument::PaletteEntry>& entries);
// The level's paths become these, each node's speed and travel time derived from its leg.
void setPaths(Level& level, std::vector<LevelPath> paths);
// "contents": the palette as the palette file holds it, into the writer's current object.
void writePalette(Level& level, Kesto::JWriter& writer);
// "pathList", when the level has paths, into the writer's current object.
void writePathList(Level& level, Kesto::JWriter& writer);

// The palette and level documents built into two writers.
void writeDocuments(Level& level, Kesto::World& world, Kesto::JWriter& palette, Kesto::JWriter& levelDocument);
// The palette and level documents, pretty-printed with four spaces, no byte order mark and no
// trailing newline.
void writeTexts(Level& level, Kesto::World& world, std::string& paletteText, std::string& levelText);
// Writes the palette and level files, then recounts the palette's use. Both are written to
// temporary names and take their own names only once both are written, so that a failure never
// leaves a new palette beside an old level. False, with the file and the reason, when the path is
// refused or a file cannot be written.
bool save(Level& level, Kesto::World& world, const std::string& path, std::string* error = nullptr);

} // namespace LevelFile
