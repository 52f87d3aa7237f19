/*
 * Translates tag names to mask bits and back, and runs the world's frame and teardown on top of
 * its managers. The name table is indexed by bit, and the conversions that go by name skip bits 0
 * and 1. A frame goes through update, which resets the scheduler's counters, runs the derived
 * class's updateSystems and ends with the debug system, so createDebugEntitySystem has to come
 * before the first frame.
 */
#include "engine/ecs/World.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/DebugEntitySystem.h"

#include <strings.h>

namespace Kesto {

// ---------------------------------------------------------------------------------------------
// TagsManager

TagsManager::TagsManager(Dependency* parent)
    : Dependency(Private::DependencyTypeIdGenerator<TagsManager>::GetId(), parent) {
    m_names[kTagDangling] = "Dangling";
    m_names[kTagOutOfContext] = "OutOfContext";
}

void TagsManager::setTagName(const char* name, uint32_t tag) {
    if (tag >= kTagCount) {
        printText("[ecs] error: tag %u of name \"%s\" is out of range (0 to 63); ignored\n", tag, name ? name : "");
        return;
    }
    m_names[tag] = name;
    ++m_count;
}

void TagsManager::maskToNames(std::vector<std::string>& names, uint64_t mask) const {
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        if ((mask >> bit) & 1u) names.emplace_back(m_names[bit] ? m_names[bit] : "");
    }
}

// The lowest bit with a matching name wins: a name held at bit 5 sets or clears 32 in the mask.
void TagsManager::namesToMask(const std::vector<std::string>& names, uint64_t& mask, bool set) const {
    for (const std::string& name : names) {
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            if (!m_names[bit] || strcasecmp(m_names[bit], name.c_str()) != 0) continue;
            if (set) mask |= uint64_t(1) << bit;
            else mask &= ~(uint64_t(1) << bit);
            break;
        }
    }
}

void TagsManager::maskToNameList(std::vector<uint64_t>& numbers, uint64_t mask) const {
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        if ((mask >> bit) & 1u) numbers.push_back(bit);
    }
}

// Numbers wrap instead of being rejected, so 66 addresses bit 2, and unlike namesToMask this can
// touch bits 0 and 1.
void TagsManager::applyNameList(const std::vector<uint64_t>& numbers, uint64_t& mask, bool set) const {
    for (uint64_t n : numbers) {
        if (set) mask |= uint64_t(1) << (n % 64);
        else mask &= ~(uint64_t(1) << (n % 64));
    }
}

// ---------------------------------------------------------------------------------------------
// World

World::World(Dependency* parent)
    : Dependency(Private::DependencyTypeIdGenerator<World>::GetId(), parent),
      m_entityMgr(&m_filterMgr, this),
      m_filterMgr(this),
      m_scheduler(this) {}

// Members go in reverse order (scheduler, registry, filters, entities), then the Dependency part
// deletes the systems, the tags manager and the data managers.
World::~World() = default;

void World::createDebugEntitySystem() {
    m_debugSystem = new DebugEntitySystem(this);
    // Listed before activateAll, so that an override broadcasting through the scheduler reaches
    // the new system too.
    m_scheduler.addSystem(m_debugSystem);
    activateAll();
}

void World::update(float elapsedMs) {
    m_scheduler.resetStepTimes();
    updateSystems(elapsedMs);
    if (!m_debugSystem) {
        printText("[ecs] error: World::update before createDebugEntitySystem; the debug step is skipped\n");
        return;
    }
    m_debugSystem->update(elapsedMs);
}

void World::resendAllEntities() {
    // Filters are emptied first, so that no entity is offered to a filter that still lists it.
    m_filterMgr.resetAll();
    m_entityMgr.forEachEntity([this](Entity* e) { m_filterMgr.announceEntity(e); });
}

void World::clear() {
    m_tagsManager = nullptr;
    // Entities go while the systems are still active, because deactivation is where systems
    // destroy the filters that receive the notices.
    m_entityMgr.destroyAllEntities();
    m_registry.clearAll();
    deactivateAll();
}

} // namespace Kesto
