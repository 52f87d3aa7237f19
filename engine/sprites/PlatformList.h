#pragma once
// Platform lists: pieces that image assemblies nested in a bundle hand up, to be drawn behind or
// in front of the bundle's current element. An entry places one element (not owned) with its own
// offset, turn, scale, colour and alpha; entries leave the list when their element finishes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {

class GameElement;
class Graphic;

struct PlatformEntry {
    float x = 0.0f;
    float y = 0.0f;
    float alpha = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float angleZ = 0.0f; // degrees
    GameElement* element = nullptr;
};

class PlatformList {
public:
    std::vector<PlatformEntry>& getEntries() { return m_entries; }
    const std::vector<PlatformEntry>& getEntries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }

private:
    std::vector<PlatformEntry> m_entries;
};

// Appends a copy of the entry; with unique set, nothing when the list already holds an entry for
// the same element.
void addPlatformEntry(PlatformList& list, const PlatformEntry& entry, bool unique);
// Executes each entry's element in order; an element that then reports finished leaves the list at
// once (the entries after it move down and are visited next).
void executePlatformList(PlatformList& list, int64_t dt);
// Paints each entry's element placed by the entry, inside its own graphic state.
void paintPlatformList(PlatformList& list, Graphic* graphic);

} // namespace Kesto
