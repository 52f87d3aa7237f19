#pragma once
// Moving a JSON visitor's document into and out of an EditorSnapshot.

#include "engine/reflection/JReflect.h"
#include "game/world/EditorSnapshot.h"

#include <memory>
#include <string>

// The writer's document as compact JSON (no white space, no terminating zero), stored compressed
// or as it is.
void writeToSnapshot(const Kesto::JWriter& writer, EditorSnapshot& snapshot, bool compressed);

// A reader over the snapshot's JSON, decompressed first when compressed; a leading byte order mark
// is skipped. A compressed snapshot that does not decompress is reported and gives a reader whose
// parsed() is false.
std::unique_ptr<Kesto::JReader> readFromSnapshot(const EditorSnapshot& snapshot);

// The length of a leading byte order mark (0xEF, then 0xBB, then 0xBF, each only when present in
// that order) at the start of the text.
size_t byteOrderMarkLength(const char* text, size_t n);
