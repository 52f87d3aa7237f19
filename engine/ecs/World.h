#pragma once
// The world: entity storage, filter manager, component registry and systems scheduler, root of a
// service tree under which its systems and data managers hang; and the table of tag names.

#include "engine/ecs/ComponentRegistry.h"
#include "engine/ecs/Dependency.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/System.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class DebugEntitySystem;

class TagsManager : public Dependency {
public:
    explicit TagsManager(Dependency* parent);

    // Stores the name (not copied) for the tag; a tag of 64 or more is reported and ignored.
    void setTagName(const char* name, uint32_t tag);
    const char* getTagName(uint32_t tag) const { return tag < kTagCount ? m_names[tag] : nullptr; }
    uint32_t getCount() const { return m_count; }

    // Names of the set bits 2 to 63, ascending.
    void maskToNames(std::vector<std::string>& names, uint64_t mask) const;
    // Sets (or clears) the bit of each known name (letter case ignored); unknown names change nothing.
    void namesToMask(const std::vector<std::string>& names, uint64_t& mask, bool set) const;
    void maskToNameList(std::vector<uint64_t>& numbers, uint64_t mask) const;
    // Sets (or clears) bit (number modulo 64) for each number.
    void applyNameList(const std::vector<uint64_t>& numbers, uint64_t& mask, bool set) const;

private:
    const char* m_names[kTagCount] = {};
    uint32_t m_count = 2;
};

class World : public Dependency {
public:
    explicit World(Dependency* parent = nullptr);
    ~World() override;

    virtual void activateAll() {}
    virtual void startLevel() {}
    virtual void endLevel() {}
    virtual void deactivateAll() {}
    virtual void updateSystems(float elapsedMs) { (void)elapsedMs; }

    // Creates the debug system, appends it to the systems, then activates all systems.
    void createDebugEntitySystem();
    // One frame: step times reset, the world's steps, the debug system. Without a debug system
    // the frame is run and the error reported.
    void update(float elapsedMs);
    // Empties every filter and offers every live pooled entity to every filter again.
    void resendAllEntities();
    // Teardown: entities destroyed with notices, pools emptied, systems deactivated.
    void clear();

    EntityMgr& getEntityMgr() { return m_entityMgr; }
    EntityFilterMgr& getFilterMgr() { return m_filterMgr; }
    ComponentRegistry& getComponentRegistry() { return m_registry; }
    SystemsScheduler& getScheduler() { return m_scheduler; }
    TagsManager* getTagsManager() const { return m_tagsManager; }
    void setTagsManager(TagsManager* tags) { m_tagsManager = tags; }
    DebugEntitySystem* getDebugEntitySystem() const { return m_debugSystem; }

    // Shorthands for the entity manager and the registry.
    Entity* createEntity(bool notify = true) { return m_entityMgr.createEmptyEntity(false, notify); }
    void destroyEntity(Entity* entity, bool notify = true) { m_entityMgr.destroyEntity(entity, notify); }
    template <class T>
    void registerComponent() {
        m_registry.registerComponent<T>();
    }

private:
    EntityMgr m_entityMgr;
    EntityFilterMgr m_filterMgr;
    ComponentRegistry m_registry;
    SystemsScheduler m_scheduler;
    TagsManager* m_tagsManager = nullptr;
    DebugEntitySystem* m_debugSystem = nullptr;
};

} // namespace Kesto
