/*
 * Turns a writer's document into snapshot bytes and snapshot bytes back into a reader. Reading
 * gives a reader even for an empty or damaged snapshot, so callers have to check parsed(), not the
 * pointer.
 */
#include "game/level/SnapshotJson.h"

#include "engine/core/log/Log.h"

size_t byteOrderMarkLength(const char* text, size_t n) {
    static const unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    // Counts matching bytes, so part of a mark counts too: 0xEF 0xBB followed by "{" gives 2, and
    // a text starting with "{" gives 0.
    size_t i = 0;
    while (i < 3 && i < n && static_cast<unsigned char>(text[i]) == kMark[i]) ++i;
    return i;
}

void writeToSnapshot(const Kesto::JWriter& writer, EditorSnapshot& snapshot, bool compressed) {
    std::string text;
    Kesto::JReflect::writeDocumentToString(writer, text, false);
    if (compressed) {
        snapshot.setCompressed(text.data(), text.size());
    } else {
        snapshot.set(text.data(), text.size());
    }
}

std::unique_ptr<Kesto::JReader> readFromSnapshot(const EditorSnapshot& snapshot) {
    std::string text;
    if (snapshot.isCompressed()) {
        if (!snapshot.decompress(text)) {
            Kesto::printText("[editor] internal error: a level snapshot does not decompress\n");
            // An invalid text, so that parsed() reports the failure.
            return std::make_unique<Kesto::JReader>("{", 1);
        }
    } else if (!snapshot.isEmpty()) {
        text.assign(snapshot.getData(), static_cast<size_t>(snapshot.getSize()));
    }
    const size_t skip = byteOrderMarkLength(text.data(), text.size());
    // Reached with an empty snapshot, or one holding nothing after the mark; a lone "{" is
    // incomplete JSON and does not parse.
    if (text.size() == skip) return std::make_unique<Kesto::JReader>("{", 1);
    return std::make_unique<Kesto::JReader>(text.data() + skip, text.size() - skip);
}
