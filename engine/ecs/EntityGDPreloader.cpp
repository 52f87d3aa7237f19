/*
 * Loads and unloads template resources for a set of template hashes. Each call walks the set and
 * resolves every hash through the world at that moment, so a hash may be added before its template
 * is loaded.
 */
#include "engine/ecs/EntityGDPreloader.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/World.h"

#include <algorithm>

namespace Kesto {

EntityGDPreloader::EntityGDPreloader(World* world, const int32_t* loadingMode)
    : m_loadingMode(loadingMode ? *loadingMode : 0), m_world(world) {}

void EntityGDPreloader::add(uint32_t gdHash) {
    // Keeps the list sorted and free of duplicates, which the binary searches in switchTo rely on.
    auto it = std::lower_bound(m_hashes.begin(), m_hashes.end(), gdHash);
    if (it == m_hashes.end() || *it != gdHash) m_hashes.insert(it, gdHash);
}

EntityGD* EntityGDPreloader::findGD(uint32_t gdHash) const {
    EntityGD* gd = m_world ? m_world->getEntityMgr().findGD(&gdHash) : nullptr;
    if (!gd) {
        printText("[ecs] preloader: template %08x (%s) is not loaded; its resources are skipped\n", gdHash,
                  lookupHashedName(gdHash));
    }
    return gd;
}

void EntityGDPreloader::loadAll(std::atomic<uint32_t>* progress, float weight) {
    if (!progress) {
        for (uint32_t hash : m_hashes) {
            if (EntityGD* gd = findGD(hash)) gd->loadResources(&m_loadingMode);
        }
        return;
    }
    const uint32_t start = progress->load(std::memory_order_acquire);
    const float total = weight * 1000.0f;
    uint32_t step = 0;
    // With weight 0.5 and three templates the total is 500 and the step 166; the loop adds 498 and
    // the final store makes it 500. An empty set skips the division and goes straight to that
    // store.
    if (!m_hashes.empty()) step = static_cast<uint32_t>(total / static_cast<float>(m_hashes.size()));
    for (uint32_t hash : m_hashes) {
        if (EntityGD* gd = findGD(hash)) gd->loadResources(&m_loadingMode);
        progress->fetch_add(step, std::memory_order_acq_rel);
    }
    progress->store(start + static_cast<uint32_t>(total), std::memory_order_release);
}

void EntityGDPreloader::unloadAll() {
    for (uint32_t hash : m_hashes) {
        if (EntityGD* gd = findGD(hash)) gd->unloadResources(&m_loadingMode);
    }
}

void EntityGDPreloader::switchTo(const EntityGDPreloader& next) {
    // Going from {1, 2} to {2, 3} unloads 1 with this set's mode, then loads 3 with the next set's
    // mode; 2 is not touched.
    std::vector<uint32_t> leaving, arriving;
    for (uint32_t hash : m_hashes) {
        if (!std::binary_search(next.m_hashes.begin(), next.m_hashes.end(), hash)) leaving.push_back(hash);
    }
    for (uint32_t hash : next.m_hashes) {
        if (!std::binary_search(m_hashes.begin(), m_hashes.end(), hash)) arriving.push_back(hash);
    }
    for (uint32_t hash : leaving) {
        if (EntityGD* gd = findGD(hash)) gd->unloadResources(&m_loadingMode);
    }
    for (uint32_t hash : arriving) {
        if (EntityGD* gd = next.findGD(hash)) gd->loadResources(&next.m_loadingMode);
    }
}

} // namespace Kesto
