/*
 * Keeps an owned list of transformers that is filled either by reflection or one index at a time.
 * Reading compacts the list; setTransformer can leave empty entries, so code that walks the list
 * has to test for them.
 */
#include "engine/sprites/TransformerList.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/Drawable.h"

namespace Kesto {

void TransformerList::reflect(ReflectiveFunctor& f, const char* key) {
    reflectField(f, m_transformers, key);
    if (!f.isReading()) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_transformers.size(); ++i) {
        std::unique_ptr<Transformer>& entry = m_transformers[i];
        const char* refusal = entry ? entry->getRefusal() : nullptr;
        if (!entry) {
            printText("Drawable \"%s\": entry %zu of \"%s\" is of no transformer class; skipped\n", getDrawableBeingRead(),
                      i, key);
            continue;
        }
        if (refusal) {
            printText("Drawable \"%s\": entry %zu of \"%s\" (%s) %s; skipped\n", getDrawableBeingRead(), i, key,
                      entry->getClassDesc()->name, refusal);
            continue;
        }
        // Kept entries slide down over dropped ones without changing their order. If entry 1 of 3
        // is refused, entry 2 moves to slot 1, kept ends at 2 and the resize cuts the tail.
        if (kept != i) m_transformers[kept] = std::move(entry);
        ++kept;
    }
    m_transformers.resize(kept);
}

void TransformerList::setTransformer(int32_t index, Transformer* transformer) {
    // Ownership is taken before the index is checked, so the early return cannot leak the object.
    std::unique_ptr<Transformer> owned(transformer);
    if (index < 0) return;
    // Index 3 in an empty list gives four entries, the first three of them empty.
    if (static_cast<size_t>(index) >= m_transformers.size()) m_transformers.resize(static_cast<size_t>(index) + 1);
    m_transformers[static_cast<size_t>(index)] = std::move(owned);
}

Transformer* TransformerList::getTransformer(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_transformers.size()) return nullptr;
    return m_transformers[static_cast<size_t>(index)].get();
}

void TransformerList::invalidateLayout() {
    for (const auto& transformer : m_transformers)
        if (transformer) transformer->invalidateLayout();
}

} // namespace Kesto
