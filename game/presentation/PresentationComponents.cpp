/*
 * Keeps the tile affinity names and their hashes in step: reading a definition and setAffinities
 * both end in rebuildHashes, which derives the whole hash list again from the names.
 */
#include "game/presentation/PresentationComponents.h"

#include "engine/core/hash/HashedName.h"

#include <algorithm>

void TilesetAffinityCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, m_names, "affinities");
    if (functor.isReading()) rebuildHashes();
}

void TilesetAffinityCptGD::setAffinities(const std::vector<std::string>& names) {
    m_names = names;
    rebuildHashes();
}

void TilesetAffinityCptGD::rebuildHashes() {
    m_hashes.clear();
    for (const std::string& name : m_names) m_hashes.push_back(Kesto::HashedName(name.c_str()).value);
    std::sort(m_hashes.begin(), m_hashes.end());
    // unique drops only neighbouring repeats, so the sort has to come first.
    m_hashes.erase(std::unique(m_hashes.begin(), m_hashes.end()), m_hashes.end());
}
