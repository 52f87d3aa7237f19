#pragma once
// Library of entity templates (EntityGD, files "*.gd") or layout layers (EntityLD, files "*.ld"):
// one record per file base-name hash, sorted by hash, with the loaded object once read. A child of
// the world in the service tree; its initialize scans the folder. Templates are Lua files read
// with the class set of component definitions; layers are JSON files in the entity form.

#include "engine/ecs/ComponentRegistry.h"
#include "engine/ecs/Dependency.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kesto {

class EntityMgr;
class EntityGD;
class EntityLD;

// A name picker of the debug tools: (name, object) pairs sorted by name (byte-wise), the selected
// index (-1: none) and a text filter.
template <class T>
struct SelectionMenu {
    std::vector<std::pair<std::string, T*>> items;
    int32_t selected = -1;
    std::string filter;

    // The combo box's item text: the name of pair i, or null.
    const char* getItem(int32_t i) const {
        return i >= 0 && static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)].first.c_str() : nullptr;
    }
};

template <class T>
class EntityDataManager : public Dependency {
public:
    struct Record {
        uint32_t hash = 0;
        std::string path; // "/" + path below the folder
        std::string name; // file name without its extension
        T* loaded = nullptr;
    };

    EntityDataManager(Dependency* parent, const std::string& folder, EntityMgr* entityMgr);
    // Templates are deleted; layer prototypes are destroyed through the entity manager while the
    // world still has it (else with the destroy functions kept from the component registry).
    ~EntityDataManager() override;

    // The folder scan: every file of the extension below the folder, first found keeps its name.
    void initialize() override { scanFolder(); }
    void scanFolder();
    // ".gd" or ".ld".
    static const char* getExtension();

    // Binary search by hash; null when no record has it.
    Record* findRecord(uint32_t hash) {
        auto it = lowerBound(hash);
        return it != m_records.end() && it->hash == hash ? &*it : nullptr;
    }
    // The record of the hash, inserted empty at its sorted place when absent.
    Record& findOrInsertRecord(uint32_t hash) {
        auto it = lowerBound(hash);
        if (it != m_records.end() && it->hash == hash) return *it;
        Record r;
        r.hash = hash;
        return *m_records.insert(it, std::move(r));
    }
    // The loaded object of the hash, or null.
    T* findLoaded(uint32_t hash) {
        Record* r = findRecord(hash);
        return r ? r->loaded : nullptr;
    }
    // The path of the record's file relative to the resource root.
    std::string getFileKey(const Record& record) const;

    // Reads the record's file. Templates: false when the file does not run, has no "GD" table or
    // had a definition skipped (the template is kept without it). Layers: true when already loaded;
    // false when the file cannot be read or parsed, or names a cycle of layers. Each failure is
    // reported with the file name.
    bool load(uint32_t hash);
    // Loads every record not loaded yet, in record order, going on after a failure; false when
    // any load failed.
    bool loadAll();

    // Templates: onWorldStart / onWorldStop of every definition of every loaded template.
    void startAll();
    void stopAll();

    // Layers: finds or creates a layer in memory (an empty prototype) under the name.
    EntityLD* createLD(const char* name);
    // Layers: destroys the prototype, frees the documents, erases the record. False without record.
    bool unload(uint32_t hash);
    // Layers: unloads every loaded layer (the records stay, emptied).
    void unloadAll();

    // Pickers over the loaded objects, registered here until destroyed.
    SelectionMenu<T>* createSelectionMenu();
    void destroySelectionMenu(SelectionMenu<T>* menu);
    // Selection reset to -1, list refilled from the loaded objects and sorted.
    void rebuildSelectionMenus();
    bool hasSelectionMenu(const SelectionMenu<T>* menu) const;

    // Called by the entity manager's destructor: layer prototypes are freed without it from now on.
    void onEntityMgrDestroyed();

    const std::vector<Record>& getRecords() const { return m_records; }
    const std::string& getFolder() const { return m_folder; }
    EntityMgr* getEntityMgr() const { return m_entityMgr; }
    const std::vector<SelectionMenu<T>*>& getSelectionMenus() const { return m_menus; }

protected:
    typename std::vector<Record>::iterator lowerBound(uint32_t hash) {
        return std::lower_bound(m_records.begin(), m_records.end(), hash,
                                [](const Record& r, uint32_t h) { return r.hash < h; });
    }
    void fillSelectionMenu(SelectionMenu<T>& menu);
    bool loadTemplate(Record& record);
    bool loadLayer(uint32_t hash);
    Entity* createPrototype();
    void destroyPrototype(Entity* prototype, bool registryUsable);
    void keepDestroyFunctions();

    std::vector<Record> m_records;
    std::string m_folder;
    EntityMgr* m_entityMgr;
    std::vector<SelectionMenu<T>*> m_menus;
    // Layers being read, outermost first, and those found to be part of a cycle.
    std::vector<uint32_t> m_loading;
    std::vector<uint32_t> m_cyclic;
    // The component registry's destroy functions by type id, kept for the teardown.
    std::vector<ComponentRegistry::DestroyFunction> m_destroyFunctions;
    bool m_entityMgrGone = false;
};

extern template class EntityDataManager<EntityGD>;
extern template class EntityDataManager<EntityLD>;

// The layer picker of the "LDs library" window and of the inspector's "SelectLD" popup.
SelectionMenu<EntityLD>* buildSortedLDList(EntityDataManager<EntityLD>* library);
// Removes the picker from the library's list when registered there, else frees it; nulls the pointer.
void releaseSortedLDList(EntityDataManager<EntityLD>* library, SelectionMenu<EntityLD>** menu);

} // namespace Kesto
