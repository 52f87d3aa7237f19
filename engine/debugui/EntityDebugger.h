#pragma once
// The entity list of the debug windows: every in-context entity of a world, labelled in the order
// it appeared, filtered by name, components and tags, with a read-only inspector of the selected
// one. It reads the world only through the entity-component system's public interface.

#include "engine/ecs/DebugEntitySystem.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class Entity;
class EntityFilter;
class World;

class EntityDebugger : public DebugEntitySystem::Windows {
public:
    struct Label {
        Entity* entity = nullptr;
        uint64_t number = 0;
        std::string text; // "<template> <n>" or "Entity <n>"
    };

    explicit EntityDebugger(World* world);
    ~EntityDebugger() override;
    // The factory the entity debug system makes its windows with.
    static std::unique_ptr<DebugEntitySystem::Windows> create(World* world);
    EntityDebugger(const EntityDebugger&) = delete;
    EntityDebugger& operator=(const EntityDebugger&) = delete;

    // Labels the entities that arrived since the last call and draws "Entity list" when open.
    void update() override;
    // Forgets the labels and the selection (a new level).
    void restart();

    bool open = true;
    const std::vector<Label>& getLabels() const { return m_labels; }
    Entity* getSelection() const { return m_selection; }
    void select(Entity* entity) { m_selection = entity; }
    // Component and tag filters: entities must have every switched-on component and tag.
    void setComponentFilter(uint32_t typeId, bool on);
    void setTagFilter(uint32_t tag, bool on);
    void setNameFilter(const char* text);
    bool passesFilters(const Label& label) const;

    // Whether a name typed for a new template or layer file is acceptable; otherwise why not.
    // Refused: empty, a "/" or "\\" anywhere (also leading), "..", control characters.
    static bool isValidNewName(const char* name, std::string& message);

private:
    void draw();
    void drawInspector(Entity* entity);

    World* m_world;
    EntityFilter* m_filter = nullptr;
    std::vector<Label> m_labels;
    uint64_t m_counter = 0;
    Entity* m_selection = nullptr;
    std::vector<uint32_t> m_componentFilter;
    uint64_t m_tagFilter = 0;
    char m_nameFilter[256] = {};
};

} // namespace Kesto
