/*
 * Finds template and layer files below a folder, keeps one hash-sorted record per base name and
 * loads objects into the records on request. scanFolder fills in paths and names only; load then
 * reads an EntityGD from Lua or an EntityLD from JSON, the branch being chosen at compile time by
 * T. A layer owns a prototype entity living in the entity manager, so onEntityMgrDestroyed must
 * run while prototypes can still be freed. Records sit in a vector that an insertion may move, so
 * code that loads looks them up again by hash. Pickers hold raw pointers and are refilled by
 * createLD, unload and unloadAll.
 */
#include "engine/ecs/EntityDataManager.h"

#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/ReflectionFiles.h"

#include <filesystem>
#include <type_traits>
#include <unordered_set>

namespace Kesto {

namespace {

// Directory walks stop at this depth whatever the links say.
constexpr uint32_t kMaxScanDepth = 32;

// a and b joined by one '/' (b's leading slashes dropped); a alone when b is empty.
std::string joinPath(const std::string& a, const std::string& b) {
    // Skipping the slashes first leaves a single '/' at the joint: "data/" with "/props/door.ld"
    // gives "data/props/door.ld", and an empty a gives the relative "props/door.ld".
    size_t start = 0;
    while (start < b.size() && b[start] == '/') ++start;
    if (start == b.size()) return a;
    if (a.empty() || a.back() == '/') return a + b.substr(start);
    return a + "/" + b.substr(start);
}

// One scan of a folder tree. It collects paths and names and touches no library, so the caller
// decides afterwards which finds become records. The extension pointer is borrowed and must
// outlive the scan.
struct FolderScan {
    FileMgr* files;
    std::string rootedFolder;
    const char* extension;
    std::unordered_set<std::string> visited;                // canonical paths of the directories walked
    std::vector<std::pair<std::string, std::string>> found; // (relative path, name), in walk order

    // Lists the names of one directory in the file manager's order; false when it cannot be opened.
    bool list(const std::string& directory, uint32_t kinds, std::vector<std::string>& names) {
        // The names are copied out and the iterator is closed before returning, so the recursion
        // in walk holds no directory open while it descends.
        FileMgr::DirectoryIterator* it = files->openDirectory(directory.c_str());
        if (!it) return false;
        while (const char* name = files->nextEntry(it, kinds)) names.emplace_back(name);
        files->closeDirectory(it);
        return true;
    }

    // Depth-first: a subfolder is walked at the point where its name turns up among the entries.
    // relative is empty for the top folder and otherwise starts with '/', so found receives paths
    // such as "/props/door.gd".
    void walk(const std::string& relative, uint32_t depth) {
        const std::string directory = joinPath(rootedFolder, relative);
        // The top folder has depth 0, so depths 0 to 32 are read and 33 is reported. This limit
        // also ends the recursion when canonical fails and the visited check below cannot be made.
        if (depth > kMaxScanDepth) {
            printText("[ecs] folder scan: \"%s\" is deeper than %u folders; not walked\n", directory.c_str(),
                      kMaxScanDepth);
            return;
        }
        // A directory reached a second time (through a symbolic link) is not walked again.
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::canonical(directory, error);
        if (!error && !visited.insert(canonical.string()).second) {
            printText("[ecs] folder scan: \"%s\" was already walked (a link loop?); skipped\n", directory.c_str());
            return;
        }
        std::vector<std::string> entries, directories;
        if (!list(directory, FileMgr::kListFiles | FileMgr::kListDirectories, entries)) return;
        // The first listing returns bare names and decides the order of the walk; this second one,
        // with directories only, tells the two kinds apart.
        list(directory, FileMgr::kListDirectories, directories);
        const std::unordered_set<std::string> isDirectory(directories.begin(), directories.end());
        for (const std::string& entry : entries) {
            if (entry.empty() || entry == "." || entry == "..") continue;
            if (isDirectory.count(entry)) {
                walk(relative + "/" + entry, depth + 1);
                continue;
            }
            // The extension runs from the first '.' of the name; letter case matters.
            const size_t dot = entry.find('.');
            // A name with a further dot is passed over: "door.gd" has the tail ".gd", while
            // "door.old.gd" has the tail ".old.gd" and does not match.
            if (dot == std::string::npos || entry.compare(dot, std::string::npos, extension) != 0) continue;
            // Both extensions are three characters long, so cutting three leaves the base name.
            found.emplace_back(relative + "/" + entry, entry.substr(0, entry.size() - 3));
        }
    }
};

template <class T>
const char* kindName() {
    return std::is_same_v<T, EntityGD> ? "template" : "layer";
}

} // namespace

// The walk and loadTemplate both cut three characters off file names; an extension of another
// length would need a change there too.
template <class T>
const char* EntityDataManager<T>::getExtension() {
    return std::is_same_v<T, EntityGD> ? ".gd" : ".ld";
}

template <class T>
EntityDataManager<T>::EntityDataManager(Dependency* parent, const std::string& folder, EntityMgr* entityMgr)
    : Dependency(Private::DependencyTypeIdGenerator<EntityDataManager<T>>::GetId(), parent),
      m_folder(folder),
      m_entityMgr(entityMgr) {}

template <class T>
EntityDataManager<T>::~EntityDataManager() {
    for (Record& r : m_records) {
        if constexpr (std::is_same_v<T, EntityLD>) {
            // The prototype goes first, because its pointer is read from the layer that is deleted
            // next. After onEntityMgrDestroyed that pointer is null and the call does nothing.
            if (r.loaded) destroyPrototype(r.loaded->m_prototype, true);
        }
        delete r.loaded;
        r.loaded = nullptr;
    }
    // Pickers still registered belong to the library. One released through destroySelectionMenu
    // has left the list and is not deleted again.
    for (SelectionMenu<T>* menu : m_menus) delete menu;
    m_menus.clear();
}

template <class T>
std::string EntityDataManager<T>::getFileKey(const Record& record) const {
    // A record that createLD made under a new name has an empty path, so its key is the folder
    // itself.
    return joinPath(m_folder, record.path);
}

// Running the scan again only adds: known hashes keep their path and loaded object, and records
// whose file has disappeared stay.
template <class T>
void EntityDataManager<T>::scanFolder() {
    FileMgr* files = FileMgr::getSingleton();
    if (!files) {
        printText("[ecs] %s library: no file manager; folder \"%s\" not scanned\n", kindName<T>(), m_folder.c_str());
        return;
    }
    FolderScan scan{files, FileMgr::getRootedPath(m_folder.c_str()), getExtension(), {}, {}};
    scan.walk("", 0);
    for (const auto& [path, name] : scan.found) {
        // Only the base name is hashed, so "/a/door.gd" and "/b/door.gd" compete for one record. A
        // name that hashes to 0 gets no record.
        const uint32_t hash = djb2Hash(name.c_str());
        registerHashedName(hash, name.c_str());
        if (hash == 0 || findRecord(hash)) continue; // the first file found keeps the name
        // The reference holds only until the next insertion, which may move the vector's storage.
        Record& r = findOrInsertRecord(hash);
        r.path = path;
        r.name = name;
    }
}

template <class T>
bool EntityDataManager<T>::load(uint32_t hash) {
    if constexpr (std::is_same_v<T, EntityGD>) {
        // A template is read again even when the record already has one, and replaces it;
        // loadLayer returns early for a loaded layer.
        Record* r = findRecord(hash);
        return r ? loadTemplate(*r) : false;
    } else {
        return loadLayer(hash);
    }
}

template <class T>
bool EntityDataManager<T>::loadAll() {
    bool ok = true;
    // By hash: a load may insert records (layers named by others are only found, never inserted).
    std::vector<uint32_t> hashes;
    for (const Record& r : m_records) {
        if (!r.loaded) hashes.push_back(r.hash);
    }
    for (uint32_t hash : hashes) {
        const Record* r = findRecord(hash);
        // A layer may have been loaded meanwhile because an earlier one names it.
        if (!r || r->loaded) continue;
        if (!load(hash)) ok = false;
    }
    if (!ok) printText("[ecs] %s library: some files did not load (see above)\n", kindName<T>());
    return ok;
}

template <class T>
void EntityDataManager<T>::startAll() {
    if constexpr (std::is_same_v<T, EntityGD>) {
        // The callbacks get the address of the hash inside the record, so they must not add or
        // erase records: that would invalidate both the pointer and this loop.
        for (Record& r : m_records) {
            if (!r.loaded) continue;
            for (ComponentGDBase* d : r.loaded->m_definitions) d->onWorldStart(&r.hash);
        }
    }
}

template <class T>
void EntityDataManager<T>::stopAll() {
    if constexpr (std::is_same_v<T, EntityGD>) {
        // Same record and definition order as startAll, not the reverse.
        for (Record& r : m_records) {
            if (!r.loaded) continue;
            for (ComponentGDBase* d : r.loaded->m_definitions) d->onWorldStop(&r.hash);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Templates

template <class T>
bool EntityDataManager<T>::loadTemplate(Record& record) {
    if constexpr (std::is_same_v<T, EntityGD>) {
        std::string path = record.path;
        // Slashes are made uniform in a copy that serves the name alone; the key below is built
        // from the record's own path.
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        const size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // A file name shorter than three characters becomes empty, where size() - 3 would wrap
        // round.
        name = name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string();
        const std::string key = getFileKey(record);

        // The new object stays outside the library until its file has been read, so a failure
        // deletes it and leaves an earlier template of the record in place.
        auto* gd = new EntityGD(this);
        gd->m_name = name;
        ReadLua reader;
        reader.setClassesSet(ComponentGDBase::getClassesSet());
        bool ok = reader.loadFile(key.c_str());
        uint32_t skipped = 0;
        if (!ok) {
            printText("[ecs] template \"%s\": %s does not run: %s\n", name.c_str(), key.c_str(), reader.errorText.c_str());
        } else if (!reader.beginObject(&EntityGD::classDesc(), "GD", nullptr)) {
            printText("[ecs] template \"%s\": %s defines no table \"GD\"\n", name.c_str(), key.c_str());
            reader.endObject("GD");
            ok = false;
        } else {
            skipped = gd->reflect(reader);
            reader.endObject("GD");
        }
        reader.close();
        if (!ok) {
            delete gd;
            return false;
        }
        if (Record* r = findRecord(record.hash)) {
            // A reload frees the previous template here; pointers to it obtained earlier end at
            // this point.
            delete r->loaded;
            r->loaded = gd;
        }
        // Called after the record points to gd, so code reached from onLoaded can find the
        // template by its hash.
        gd->onLoaded(this, &record.hash);
        // A partly read template is already installed, yet the result is false: loadAll reports a
        // failure while findLoaded returns the object.
        if (skipped) {
            printText("[ecs] template \"%s\" (%s): %u definition(s) skipped; loaded without them, reported as failed\n",
                      name.c_str(), key.c_str(), skipped);
            return false;
        }
        return true;
    } else {
        (void)record;
        return false;
    }
}

// ------------------------------------------------------------------------------------------------
// Layers

template <class T>
void EntityDataManager<T>::keepDestroyFunctions() {
    // The table is indexed by type id. Entries are added or overwritten but not removed, so it
    // still answers after the registry has been cleared. createPrototype refreshes it, which
    // covers the types registered by then.
    if (m_entityMgrGone) return;
    World* world = m_entityMgr ? m_entityMgr->getWorld() : nullptr;
    if (!world) return;
    const ComponentRegistry& registry = world->getComponentRegistry();
    if (m_destroyFunctions.size() < registry.size()) m_destroyFunctions.resize(registry.size(), nullptr);
    for (size_t id = 0; id < registry.size(); ++id) {
        const ComponentRegistry::Record* r = registry.getRecord(static_cast<uint32_t>(id));
        if (r && r->destroy) m_destroyFunctions[id] = r->destroy;
    }
}

template <class T>
Entity* EntityDataManager<T>::createPrototype() {
    keepDestroyFunctions();
    return m_entityMgr ? m_entityMgr->createEmptyEntity(true, true) : nullptr;
}

// There are two ways to free a prototype. While all its component types are registered, the entity
// manager does the whole job; otherwise the components are freed here one by one and the manager
// only drops the entity.
template <class T>
void EntityDataManager<T>::destroyPrototype(Entity* prototype, bool registryUsable) {
    if (!prototype || !m_entityMgr || m_entityMgrGone) return;
    if (!m_entityMgr->isLive(prototype)) {
        printText("[ecs] layer prototype %p was destroyed by someone else; not destroyed again\n",
                  static_cast<void*>(prototype));
        return;
    }
    if (registryUsable) {
        const ComponentRegistry& registry = m_entityMgr->getWorld()->getComponentRegistry();
        for (const auto& pair : prototype->getComponents()) {
            // One unregistered type sends the whole entity down the second path; the two are not
            // mixed.
            if (!registry.isRegistered(pair.first)) registryUsable = false;
        }
    }
    if (registryUsable) {
        m_entityMgr->destroyEntity(prototype, true);
        return;
    }
    // The registry is cleared or gone: the heap components are freed with the destroy functions
    // kept from it (a heap component needs no pool), then the entity manager forgets the entity.
    PoolBase noPool(1, 8);
    for (const auto& pair : prototype->getComponents()) {
        ComponentBase* component = pair.second;
        const ComponentRegistry::DestroyFunction destroy =
            pair.first < m_destroyFunctions.size() ? m_destroyFunctions[pair.first] : nullptr;
        if (!destroy) {
            printText("[ecs] layer prototype %p: component type %u has no destroy function; leaked\n",
                      static_cast<void*>(prototype), pair.first);
            continue;
        }
        // onDestroy runs while the component is still a whole object; destroy then ends its life.
        component->onDestroy();
        destroy(&noPool, component);
    }
    m_entityMgr->forgetHeapEntity(prototype);
}

template <class T>
void EntityDataManager<T>::onEntityMgrDestroyed() {
    if constexpr (std::is_same_v<T, EntityLD>) {
        for (Record& r : m_records) {
            if (!r.loaded) continue;
            // The layer objects and their documents stay loaded and only the prototypes go.
            // Nulling the pointer keeps later unloads and the destructor away from a freed entity.
            destroyPrototype(r.loaded->m_prototype, false);
            r.loaded->m_prototype = nullptr;
        }
    }
    // Set last, because destroyPrototype does nothing once the flag is up.
    m_entityMgrGone = true;
}

template <class T>
bool EntityDataManager<T>::loadLayer(uint32_t hash) {
    if constexpr (std::is_same_v<T, EntityLD>) {
        Record* record = findRecord(hash);
        if (!record) return false;
        // A layer that is still being read has no loaded object yet, so it passes this test and is
        // caught in m_loading below.
        if (record->loaded) return true;
        // Copies, so that the messages after serializeEntity do not depend on where the record
        // lies by then.
        const std::string name = record->name;
        const std::string key = getFileKey(*record);

        // A layer that names itself, directly or through others, is refused.
        const auto inChain = std::find(m_loading.begin(), m_loading.end(), hash);
        if (inChain != m_loading.end()) {
            std::string chain;
            for (auto it = inChain; it != m_loading.end(); ++it) chain += std::string(lookupHashedName(*it)) + ".ld -> ";
            printText("[ecs] layer \"%s\" (%s): cycle of layers %s%s.ld; refused\n", name.c_str(), key.c_str(),
                      chain.c_str(), name.c_str());
            // With a naming b and b naming a, m_loading is [a, b] when a is asked for again. Both
            // hashes are noted and this call returns false; then b and after it a finish reading,
            // find themselves in m_cyclic and are refused. A layer that merely leads into the
            // cycle stands before inChain and is not marked.
            for (auto it = inChain; it != m_loading.end(); ++it) m_cyclic.push_back(*it);
            return false;
        }
        // No prototype could be made without the entity manager, so the file is not even read.
        if (m_entityMgrGone || !m_entityMgr) return false;

        // The whole file through the file resource manager.
        std::string text;
        bool read = false;
        if (FileMgr::getSingleton()) {
            FileResMgr* files = FileResMgrHandle::getResourceMgr();
            if (auto* file = static_cast<File*>(ResourceMgr::useAndLoad(files, key.c_str()))) {
                uint32_t size = 0;
                if (const uint8_t* data = file->getData(&size)) {
                    // The bytes are copied, so the file resource can be let go before parsing.
                    text.assign(reinterpret_cast<const char*>(data), size);
                    read = true;
                    Resource::release(file);
                }
                Resource::unuse(file);
            }
        } else {
            read = ReflectionFiles::readWhole(ReflectionFiles::rootedPath(key), text);
        }
        if (!read) {
            printText("[ecs] layer \"%s\": %s cannot be read\n", name.c_str(), key.c_str());
            return false;
        }
        // A full byte-order mark is skipped by the reader; a part of one, or bytes after the
        // object (a zero byte included), refuse the file.
        JReader reader(text.c_str(), text.size());
        if (!reader.parsed() || text.empty()) {
            printText("[ecs] layer \"%s\": %s does not parse: %s at byte %zu\n", name.c_str(), key.c_str(),
                      text.empty() ? "empty file" : reader.errorText(), text.empty() ? size_t(0) : reader.errorOffset());
            return false;
        }
        if (!reader.getDocument().IsObject()) {
            printText("[ecs] layer \"%s\": %s is not a JSON object\n", name.c_str(), key.c_str());
            return false;
        }

        Entity* prototype = createPrototype();
        if (!prototype) return false;
        // The hash is listed only while serializeEntity runs, which is when layers named by this
        // file are loaded. A return added between push and pop would leave it behind, and a later
        // load of this layer would look like a cycle.
        m_loading.push_back(hash);
        reader.mode = EntityJson::kLayerFileOptions;
        serializeEntity(*prototype, reader, true, nullptr);
        m_loading.pop_back();

        // This can only be asked after reading, since a cycle shows itself in a nested load.
        const auto cyclic = std::find(m_cyclic.begin(), m_cyclic.end(), hash);
        if (cyclic != m_cyclic.end()) {
            m_cyclic.erase(cyclic);
            destroyPrototype(prototype, true);
            printText("[ecs] layer \"%s\" (%s) is part of a cycle of layers; not loaded\n", name.c_str(), key.c_str());
            return false;
        }
        // Looked up again, since the records may have moved while nested layers were read.
        record = findRecord(hash);
        if (!record) {
            destroyPrototype(prototype, true);
            return false;
        }
        auto* layer = new EntityLD(prototype);
        // Swap hands the parsed tree to the layer without a copy. rebuildDocuments takes it as
        // input, so it has to come afterwards.
        layer->m_fileDoc.Swap(reader.getDocument());
        record->loaded = layer;
        EntityLD::rebuildDocuments(prototype, layer->m_fileDoc, &layer->m_fullDoc);
        return true;
    } else {
        (void)hash;
        return false;
    }
}

template <class T>
EntityLD* EntityDataManager<T>::createLD(const char* name) {
    if constexpr (std::is_same_v<T, EntityLD>) {
        if (!name || !*name) {
            printText("[ecs] error: a layer needs a name; none created\n");
            return nullptr;
        }
        const uint32_t hash = djb2Hash(name);
        registerHashedName(hash, name);
        // A record found by the scan keeps its path and name, but its file is not read here: a
        // layer not loaded yet starts out empty. When no prototype can be made, the record stays
        // without an object.
        Record& record = findOrInsertRecord(hash);
        if (record.name.empty()) record.name = name;
        if (record.loaded) return record.loaded;
        Entity* prototype = createPrototype();
        if (!prototype) return nullptr;
        auto* layer = new EntityLD(prototype);
        findOrInsertRecord(hash).loaded = layer;
        layer->rebuild();
        rebuildSelectionMenus();
        return layer;
    } else {
        (void)name;
        return nullptr;
    }
}

template <class T>
bool EntityDataManager<T>::unload(uint32_t hash) {
    if constexpr (std::is_same_v<T, EntityLD>) {
        auto it = lowerBound(hash);
        if (it == m_records.end() || it->hash != hash) return false;
        EntityLD* layer = it->loaded;
        // The record goes first, so nothing reached from the destruction finds the layer by hash.
        // The pickers hold its address until the refill at the end.
        it->loaded = nullptr;
        m_records.erase(it);
        if (layer) {
            destroyPrototype(layer->m_prototype, true);
            delete layer;
        }
        rebuildSelectionMenus();
        return true;
    } else {
        (void)hash;
        return false;
    }
}

template <class T>
void EntityDataManager<T>::unloadAll() {
    if constexpr (std::is_same_v<T, EntityLD>) {
        for (Record& r : m_records) {
            EntityLD* layer = r.loaded;
            // Path and name survive, so load can read the file again, which is not possible after
            // unload.
            r.loaded = nullptr;
            if (!layer) continue;
            destroyPrototype(layer->m_prototype, true);
            delete layer;
        }
        rebuildSelectionMenus();
    }
}

// ------------------------------------------------------------------------------------------------
// Pickers

template <class T>
void EntityDataManager<T>::fillSelectionMenu(SelectionMenu<T>& menu) {
    menu.items.clear();
    for (Record& r : m_records) {
        // Items carry plain pointers to the loaded objects, which is why unloading ends with a
        // refill of the registered pickers.
        if (r.loaded) menu.items.emplace_back(r.name, r.loaded);
    }
    std::sort(menu.items.begin(), menu.items.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

template <class T>
SelectionMenu<T>* EntityDataManager<T>::createSelectionMenu() {
    auto* menu = new SelectionMenu<T>();
    fillSelectionMenu(*menu);
    // Starts on the first item. With an empty list index 0 is out of range, and getItem answers
    // null.
    menu->selected = 0;
    m_menus.push_back(menu);
    return menu;
}

template <class T>
void EntityDataManager<T>::destroySelectionMenu(SelectionMenu<T>* menu) {
    // The picker is deleted whether or not it was in the list; a null pointer changes nothing.
    m_menus.erase(std::remove(m_menus.begin(), m_menus.end(), menu), m_menus.end());
    delete menu;
}

template <class T>
bool EntityDataManager<T>::hasSelectionMenu(const SelectionMenu<T>* menu) const {
    // Compares addresses only; the picker itself is not read.
    return std::find(m_menus.begin(), m_menus.end(), menu) != m_menus.end();
}

template <class T>
void EntityDataManager<T>::rebuildSelectionMenus() {
    for (SelectionMenu<T>* menu : m_menus) {
        // An old index could mean another name after the refill: with a, b, c listed and 1
        // selected, unloading a would turn the selection from b to c.
        menu->selected = -1;
        fillSelectionMenu(*menu);
    }
}

// The header declares both instantiations extern, so other files link to the code generated here.
// They must follow the last member definition, and another T would need a line in both places.
template class EntityDataManager<EntityGD>;
template class EntityDataManager<EntityLD>;

SelectionMenu<EntityLD>* buildSortedLDList(EntityDataManager<EntityLD>* library) {
    return library ? library->createSelectionMenu() : nullptr;
}

void releaseSortedLDList(EntityDataManager<EntityLD>* library, SelectionMenu<EntityLD>** menu) {
    if (!menu || !*menu) return;
    if (library && library->hasSelectionMenu(*menu)) {
        library->destroySelectionMenu(*menu);
    } else {
        delete *menu;
    }
    *menu = nullptr;
}

} // namespace Kesto
