#pragma once
// The entity debugger's windows: "Entity list" (every in-context entity of a world, labelled in
// the order it appeared, filtered by name, components and tags, with the inspector of the
// selected one), "GDs library" (templates, read again from disk on demand), "LDs library" (layout
// layers: create, edit with undo snapshots, save), and the scheduler's and the filters' windows.
// It reads and edits the world only through the entity-component system's public interface.

#include "engine/ecs/DebugEntitySystem.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class Entity;
class EntityFilter;
class EntityGD;
class EntityLD;
class World;
template <class T>
class EntityDataManager;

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

    // Labels the entities that arrived since the last call, then draws the open windows in the
    // order "Entity list", "GDs library", "LDs library", "Systems'methods", "Filters debug".
    void update() override;
    // Forgets the labels and the selection (a new level).
    void restart() override;
    void onWorldGone() override { m_filter = nullptr; }

    // Window switches; the entity list's "Windows" menu turns the others on.
    bool open = true;
    bool templatesOpen = false;
    bool layersOpen = false;
    bool systemsOpen = false;
    bool filtersOpen = false;

    const std::vector<Label>& getLabels() const { return m_labels; }
    Entity* getSelection() const { return m_selection; }
    void select(Entity* entity) { m_selection = entity; }
    // Component and tag filters: entities must have every switched-on component and tag.
    void setComponentFilter(uint32_t typeId, bool on);
    void setTagFilter(uint32_t tag, bool on);
    void resetFilters();
    void setNameFilter(const char* text);
    bool passesFilters(const Label& label) const;

    // Whether a name typed for a new layer file is acceptable; otherwise why not.
    // Refused: empty, blanks, a "/" or "\\" anywhere (also leading), "..", control characters.
    static bool isValidNewName(const char* name, std::string& message);

    // Reads the template again and gives it to every entity made from it. On failure the
    // previous template stays and message says why.
    bool reloadGD(uint32_t hash, std::string& message);

    // "Create new ...": an empty layer file "<name>.ld" in the layer library's folder, then the
    // folder scanned again and the new records loaded. Refused (message) for a bad name, an
    // existing layer of that name or a file that cannot be written; false with a message too
    // when the file was written where the scan does not look (the documents folder).
    bool createNewLayer(const char* name, std::string& message);

    // The layer editor of "LDs library" for one frame, as the window runs it: the layer becomes
    // the edited one (snapshots dropped when it changes); "Cancel modification" restores the last
    // snapshot into the prototype and the file; otherwise inspect (the prototype's inspector)
    // runs and a change is snapshotted; "Save" writes the file only while modified.
    void editLayer(EntityLD* layer, bool savePressed, bool cancelPressed, const std::function<bool(Entity*)>& inspect);
    size_t getSnapshotCount() const { return m_snapshots.size(); }
    bool isLayerModified() const { return m_modified; }
    // The message of the last refused "Create new ..." or failed reload (empty: none).
    const std::string& getMessage() const { return m_message; }
    // The names chosen in the library windows' lists.
    void chooseTemplate(const char* name) { m_chosenTemplate = name ? name : ""; }
    void chooseLayer(const char* name) { m_chosenLayer = name ? name : ""; }

private:
    void drawEntityList();
    void drawTemplates();
    void drawLayers();
    void rebuildLayer(EntityLD* layer, bool saving);
    std::string layerPath(EntityLD* layer) const;
    EntityDataManager<EntityGD>* templateLibrary() const;
    EntityDataManager<EntityLD>* layerLibrary() const;

    World* m_world;
    EntityFilter* m_filter = nullptr;
    std::vector<Label> m_labels;
    uint64_t m_counter = 0;
    Entity* m_selection = nullptr;
    std::vector<uint32_t> m_componentFilter;
    uint64_t m_tagFilter = 0;
    char m_nameFilter[256] = {};
    // Library pickers: the chosen name and the picker's text filter.
    std::string m_chosenTemplate;
    char m_templateFilter[256] = {};
    std::string m_chosenLayer;
    char m_layerFilter[256] = {};
    char m_newName[1024] = {};
    // The edited layer: its prototype and hash, the file documents before each change (oldest
    // first), and whether it differs from its file.
    Entity* m_editedPrototype = nullptr;
    uint32_t m_editedHash = 0;
    std::vector<std::unique_ptr<rapidjson::Document>> m_snapshots;
    bool m_modified = false;
    std::string m_message;
};

} // namespace Kesto
