#pragma once
// A level's files: the palette (".pal"), the level (".lvl") and the metadata (".md", read and
// ignored, never written), JSON documents sharing a base name below the resource root. Loading
// either fills the level completely or reports the file and the reason and leaves the level empty.

#include <atomic>
#include <cstdint>
#include <string>

namespace Kesto {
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

// The palette and level documents built into two writers.
void writeDocuments(Level& level, Kesto::World& world, Kesto::JWriter& palette, Kesto::JWriter& levelDocument);
// The palette and level documents, pretty-printed with four spaces, no byte order mark and no
// trailing newline.
void writeTexts(Level& level, Kesto::World& world, std::string& paletteText, std::string& levelText);
// Writes the palette then the level file, then recounts the palette's use.
bool save(Level& level, Kesto::World& world, const std::string& path, std::string* error = nullptr);

} // namespace LevelFile
