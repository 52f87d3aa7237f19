// Values and operations of the game's component types that live outside their declarations.

#include "game/characters/CharacterComponents.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/RulesComponents.h"
#include "game/world/WorldComponents.h"

#include "engine/ecs/Entity.h"

#include <algorithm>

// Supplies the default AI mode table, a null-tolerant death test and the hashed form of tileset
// affinity names. The table is built on the first call and shared by reference afterwards, its
// records found by position. Affinity names are the source data, and their hashes are derived
// again whenever the names are read or set.
const std::array<AIModeRecord, 6>& defaultAIModes() {
    static const std::array<AIModeRecord, 6> modes = {{
        // Aggressive
        {18, {0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, {3, 1, -0.7f, 10, -0.3f, -10, 25, 5, 10, 10, 2.5f, -10, 0}},
        // Defensive
        {18, {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, {5, 5, 0, 10, -1, -5, 25, 7.5f, 10, 10, 7.5f, -5, 0}},
        // Neutral
        {18, {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, {5, 2.5f, 0, 5, -0.5f, -5, 25, 7.5f, 10, 10, 5, -5, 0}},
        // Kill
        {20, {0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}, {2, -1, -5, -1, 0, 0, 25, 4, 4, 10, 0, -10, -5}},
        // Fear
        {12, {1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {5, 5, -0.0f, -0.2f, -0.2f, 0, 25, 10, 15, 15, -2, -0.5f, 0}},
        // Bait
        {24, {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}, {10, 10, 10, 10, -0.0f, -0.0f, 25, 7.5f, 10, 10, -1, 10, 0}},
    }};
    return modes;
}

bool isEntityDead(const Kesto::Entity* entity) { return entity && entity->getComponent<DeadCpt>() != nullptr; }

void TilesetAffinityCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, m_names, "affinities");
    // Writing leaves the names as they are, so only reading calls for new hashes.
    if (functor.isReading()) rebuildHashes();
}

void TilesetAffinityCptGD::setAffinities(const std::vector<std::string>& names) {
    m_names = names;
    rebuildHashes();
}

// Leaves the hashes sorted and free of duplicates. The sort has to come first, since std::unique
// drops only equal neighbours: names hashing to 7, 3, 7 become 3, 7, 7 and then 3, 7.
void TilesetAffinityCptGD::rebuildHashes() {
    m_hashes.clear();
    for (const std::string& name : m_names) m_hashes.push_back(Kesto::HashedName(name.c_str()).value);
    std::sort(m_hashes.begin(), m_hashes.end());
    m_hashes.erase(std::unique(m_hashes.begin(), m_hashes.end()), m_hashes.end());
}
