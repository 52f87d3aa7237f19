/*
 * Keeps, runs and paints a list of placed elements the list does not own. Entries are added at the
 * end, executed in order until their element finishes, and painted in that same order, so later
 * ones are drawn after earlier ones.
 */
#include "engine/sprites/PlatformList.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"

namespace Kesto {

void addPlatformEntry(PlatformList& list, const PlatformEntry& entry, bool unique) {
    std::vector<PlatformEntry>& entries = list.getEntries();
    if (unique) {
        for (const PlatformEntry& e : entries)
            if (e.element == entry.element) return;
    }
    entries.push_back(entry);
}

void executePlatformList(PlatformList& list, int64_t dt) {
    std::vector<PlatformEntry>& entries = list.getEntries();
    size_t i = 0;
    while (i < entries.size()) {
        GameElement* element = entries[i].element;
        if (element) element->execute(dt);
        // (An element's execute may add entries: the list is indexed afresh each time.)
        if (!element || element->isFinished()) {
            // The index stays put after an erase: when B of A, B, C finishes, C moves to position
            // 1 and runs next.
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void paintPlatformList(PlatformList& list, Graphic* graphic) {
    if (!graphic) return;
    std::vector<PlatformEntry>& entries = list.getEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // A copy, because an element that appends to the list while painting may move the vector's
        // storage.
        const PlatformEntry entry = entries[i];
        if (!entry.element) continue;
        graphic->pushState();
        graphic->translate(entry.x, entry.y, 0.0f);
        graphic->rotateZ(entry.angleZ);
        graphic->scale(entry.scaleX, entry.scaleY, 1.0f);
        graphic->multiplyColor(entry.red, entry.green, entry.blue);
        graphic->multiplyAlpha(entry.alpha);
        entry.element->paint(graphic);
        graphic->popState();
    }
}

} // namespace Kesto
