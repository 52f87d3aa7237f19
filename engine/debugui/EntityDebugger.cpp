/*
 * Runs the entity debugger: a tracking filter reports entities, update() turns the added ones into
 * numbered labels, and the windows draw from these labels and from the template and layer
 * libraries. Removal is handled in the filter's callback, which drops the label and the selection
 * together. Reloading a template swaps its definitions inside existing entities. Layer edits run
 * from the prototype into the file document and back, with copies of the document kept as undo
 * steps.
 */
#include "engine/debugui/EntityDebugger.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/debugui/EntityInspector.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "engine/reflection/JReflect.h"
#include "engine/reflection/ReadLua.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace Kesto {

namespace {

// (name, object) of every loaded record, sorted by name.
template <class T>
std::vector<std::pair<std::string, T*>> loadedItems(EntityDataManager<T>* library) {
    // The pairs copy each name but only borrow the object, so a list is good until the library
    // loads again. The windows build a new one each frame.
    std::vector<std::pair<std::string, T*>> items;
    for (const auto& record : library->getRecords()) {
        if (record.loaded) items.emplace_back(record.name, record.loaded);
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return items;
}

// The left pane of a library window: text filter and one line per name; answers the chosen one.
template <class T>
void drawPicker(const std::vector<std::pair<std::string, T*>>& items, char* filterText, size_t filterSize,
                std::string& chosen) {
    ImGui::InputText("Filter", filterText, filterSize);
    // Parses the text edited just above, so the list narrows in the same frame. Commas separate
    // alternatives and a leading '-' excludes; a chosen name stays chosen while the filter hides
    // it.
    ImGuiTextFilter filter(filterText);
    for (const auto& item : items) {
        if (!filter.PassFilter(item.first.c_str())) continue;
        if (ImGui::Selectable(item.first.c_str(), item.first == chosen)) chosen = item.first;
    }
}

// The entity read back from a layer file document.
void readPrototype(Entity& prototype, const std::string& text) {
    // Cleared before parsing, so the old content does not mix with the document's. Text that does
    // not parse leaves the prototype in its cleared state.
    prototype.clear();
    JReader reader(text.c_str(), text.size());
    if (!reader.parsed()) return;
    reader.mode = EntityJson::kLayerFileOptions;
    serializeEntity(prototype, reader, true, nullptr);
}

// One text form serves the layer file, the reading back into the prototype and the preview in the
// window.
std::string documentText(const rapidjson::Value& document) {
    std::string text;
    JReflect::writeValueToString(text, document, true);
    return text;
}

} // namespace

EntityDebugger::EntityDebugger(World* world) : m_world(world) {
    // The callback captures this, so the filter must not outlive the debugger; the destructor
    // destroys it.
    m_filter = m_world->getFilterMgr().createTrackingFilter("Entity debugger");
    m_filter->onRemoved = [this](Entity* entity, const EntityFilter::CallbackInfos&) {
        // The last label fills the gap, which avoids shifting the rest but does not keep the
        // labels in order of their numbers.
        auto it = std::find_if(m_labels.begin(), m_labels.end(), [&](const Label& l) { return l.entity == entity; });
        if (it != m_labels.end()) {
            *it = std::move(m_labels.back());
            m_labels.pop_back();
        }
        // The entity list hands the selection to the inspector, so it must not outlast the
        // entity's stay in the filter.
        if (m_selection == entity) m_selection = nullptr;
    };
}

std::unique_ptr<DebugEntitySystem::Windows> EntityDebugger::create(World* world) {
    return std::make_unique<EntityDebugger>(world);
}

EntityDebugger::~EntityDebugger() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
}

// Looked up on each call and not stored; callers test for null, since a world may have no such
// library.
EntityDataManager<EntityGD>* EntityDebugger::templateLibrary() const {
    return m_world->find<EntityDataManager<EntityGD>>();
}

EntityDataManager<EntityLD>* EntityDebugger::layerLibrary() const {
    return m_world->find<EntityDataManager<EntityLD>>();
}

// Numbering begins again at 0. The tracking filter itself stays, and labels return as it reports
// entities as added.
void EntityDebugger::restart() {
    m_labels.clear();
    m_counter = 0;
    m_selection = nullptr;
}

void EntityDebugger::update() {
    for (Entity* entity : m_filter->getJustAdded().items()) {
        Label label;
        label.entity = entity;
        label.number = m_counter++;
        // A template hash of 0 means the entity has no template. With a known name and a loaded
        // template the label reads like "tree 7", otherwise "Entity 7". The number comes from one
        // counter shared by both forms and is not reused before restart().
        const char* gdName = entity->getGDHash() ? lookupHashedName(entity->getGDHash()) : nullptr;
        char text[512];
        if (gdName && entity->getGD()) std::snprintf(text, sizeof text, "%s %i", gdName, static_cast<int>(label.number));
        else std::snprintf(text, sizeof text, "Entity %i", static_cast<int>(label.number));
        label.text = text;
        m_labels.push_back(std::move(label));
    }
    // Emptied so that each addition is labelled once. The removed list is dropped unread because
    // onRemoved has already dealt with it.
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
    // Labels are kept up to date without a context too; only the drawing below needs one.
    if (!ImGui::GetCurrentContext()) return;
    if (open) drawEntityList();
    if (templatesOpen) drawTemplates();
    if (layersOpen) drawLayers();
    if (systemsOpen) m_world->getScheduler().drawWindow(&systemsOpen);
    if (filtersOpen) m_world->getFilterMgr().drawDebugWindow(&filtersOpen);
}

// Switching on a type already listed, or off one that is not, changes nothing, so the list holds
// no duplicates.
void EntityDebugger::setComponentFilter(uint32_t typeId, bool on) {
    auto it = std::find(m_componentFilter.begin(), m_componentFilter.end(), typeId);
    if (on && it == m_componentFilter.end()) m_componentFilter.push_back(typeId);
    if (!on && it != m_componentFilter.end()) m_componentFilter.erase(it);
}

void EntityDebugger::setTagFilter(uint32_t tag, bool on) {
    // The mask has 64 bits and a shift by 64 or more is undefined, so larger tags are ignored. Tag
    // 5 sets or clears 0x20.
    if (tag >= 64) return;
    if (on) m_tagFilter |= 1ull << tag;
    else m_tagFilter &= ~(1ull << tag);
}

// The name filter is left as it is; only the component and tag choices are dropped.
void EntityDebugger::resetFilters() {
    m_componentFilter.clear();
    m_tagFilter = 0;
}

void EntityDebugger::setNameFilter(const char* text) { std::snprintf(m_nameFilter, sizeof m_nameFilter, "%s", text ? text : ""); }

// All conditions must hold together: each listed component present, each chosen tag set, and the
// name matched. With a mask of 0xC, an entity with tags 0x4 fails because 0x4 & 0xC is not 0xC; a
// mask of 0 lets every entity pass.
bool EntityDebugger::passesFilters(const Label& label) const {
    if (!label.entity) return false;
    for (uint32_t typeId : m_componentFilter) {
        if (!label.entity->getComponent(typeId)) return false;
    }
    if ((label.entity->getTags() & m_tagFilter) != m_tagFilter) return false;
    if (m_nameFilter[0]) {
        // Matched against the whole label, number included, so "12" finds "Entity 12".
        ImGuiTextFilter filter(m_nameFilter);
        if (!filter.PassFilter(label.text.c_str())) return false;
    }
    return true;
}

// Checks a name that is to become a file name. The first problem found is put in message; success
// empties it.
bool EntityDebugger::isValidNewName(const char* name, std::string& message) {
    if (!name || !*name) {
        message = "The name is empty.";
        return false;
    }
    for (const char* p = name; *p; ++p) {
        // Where plain char is signed, UTF-8 bytes above 0x7f would be negative and count as
        // control characters; the cast lets them through.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f) {
            message = "The name holds a control character.";
            return false;
        }
        if (c == ' ') {
            message = "The name holds a blank.";
            return false;
        }
        if (c == '/' || c == '\\') {
            message = "The name holds a path separator ('/' or '\\').";
            return false;
        }
    }
    // Refused anywhere, so "a..b" fails as well. Together with the ban on separators, the name
    // adds exactly one component to the folder path.
    if (std::strstr(name, "..")) {
        message = "The name holds \"..\".";
        return false;
    }
    message.clear();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Templates

bool EntityDebugger::reloadGD(uint32_t hash, std::string& message) {
    // Three outcomes are possible. A full load swaps the new template in and returns true. A
    // partial load, where the library still installs a new object, swaps it in as well but returns
    // false with a message. When the record's object is unchanged, nothing is swapped and the
    // result is false.
    message.clear();
    EntityDataManager<EntityGD>* library = templateLibrary();
    auto* record = library ? library->findRecord(hash) : nullptr;
    if (!record) {
        message = "No template library holds this template.";
        return false;
    }
    EntityGD* kept = record->loaded;
    // The definitions of the kept template, which components may still point at.
    std::unordered_set<const ComponentGDBase*> oldDefinitions;
    // Gathered before load(), which may put another template in the record. Later on these
    // pointers are only compared by address and not followed here.
    if (kept) oldDefinitions.insert(kept->m_definitions.begin(), kept->m_definitions.end());
    // Name and file key are copied out because the record pointer is not used across load(); the
    // record is looked up anew afterwards.
    const std::string name = record->name;
    const std::string key = library->getFileKey(*record);

    const bool loaded = library->load(hash);
    record = library->findRecord(hash);
    EntityGD* fresh = record ? record->loaded : nullptr;
    if (!loaded) {
        // Why: run the file once more only to read its error.
        ReadLua reader;
        reader.setClassesSet(ComponentGDBase::getClassesSet());
        // When this run succeeds, the script itself is fine, so the fault must lie in what it
        // defines.
        if (!reader.loadFile(key.c_str())) message = "\"" + name + "\" does not run: " + reader.errorText;
        else message = "\"" + name + "\" has no table \"GD\" or a definition that cannot be read (see the log)";
        reader.close();
    }
    // The same pointer as before means no new template took the old one's place, so there is
    // nothing to swap in.
    if (fresh == kept) {
        if (!loaded) message += "; the previous template is kept.";
        printText("[debug] template reload: %s\n", message.c_str());
        return false;
    }
    if (!loaded) message += "; it was loaded without the definitions that could not be read.";

    // The new template replaces the old one in every entity made from it; a component still
    // holding a definition of the old template gets the new definition of its type, or none.
    std::vector<Entity*> entities(m_filter->getEntities().begin(), m_filter->getEntities().end());
    // Layer prototypes join the list so that they are updated as well. The list is a copy, so the
    // loop below does not depend on the filter's own vector staying unchanged while templates are
    // applied.
    if (EntityDataManager<EntityLD>* layers = layerLibrary()) {
        for (const auto& r : layers->getRecords()) {
            if (r.loaded && r.loaded->m_prototype) entities.push_back(r.loaded->m_prototype);
        }
    }
    for (Entity* entity : entities) {
        if (entity->getGDHash() == hash) {
            fresh->applyTo(entity);
            fresh->onLoaded(library, &record->hash);
        }
        // Runs for every entity, not only those made from this template, since any component may
        // hold one of the old definitions. It comes after applyTo(), so it catches only what that
        // call left behind.
        for (const Entity::ComponentPair& pair : entity->getComponents()) {
            // pair.first is the component's type; a type missing from the new template yields
            // null, which detaches the component from the old definition.
            if (oldDefinitions.count(pair.second->getGD()))
                pair.second->setGD(fresh->findComponentGD(pair.first));
        }
    }
    if (!message.empty()) printText("[debug] template reload: %s\n", message.c_str());
    return loaded;
}

void EntityDebugger::drawTemplates() {
    // Without a template library nothing is drawn.
    EntityDataManager<EntityGD>* library = templateLibrary();
    if (!library) return;
    ImGui::SetNextWindowSize(ImVec2(520, 360), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("GDs library", &templatesOpen, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    const auto items = loadedItems(library);
    ImGui::BeginChild("Sub1", ImVec2(ImGui::GetWindowContentRegionWidth() * 0.25f, 0));
    drawPicker(items, m_templateFilter, sizeof m_templateFilter, m_chosenTemplate);
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("Sub2", ImVec2(0, 0), true);
    // The choice is kept as a name and not as a pointer, so it survives a reload that replaces the
    // object.
    auto chosen = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == m_chosenTemplate; });
    if (chosen != items.end()) {
        chosen->second->drawDebug();
        // After this call chosen->second may still name the replaced template, so the lines below
        // must not use it.
        if (ImGui::Button("reload")) reloadGD(djb2Hash(chosen->first.c_str()), m_message);
        if (!m_message.empty()) ImGui::TextColored(ImVec4(1.0f, 0.2f, 0.2f, 1.0f), "%s", m_message.c_str());
    }
    ImGui::EndChild();
    ImGui::End();
}

// ------------------------------------------------------------------------------------------------
// Layers

bool EntityDebugger::createNewLayer(const char* name, std::string& message) {
    // Writes an empty entity as a new layer file, has the library scan again and load what is new,
    // and reports success only when the library then holds the layer. The checks come first, so a
    // refused name leaves no file behind.
    if (!isValidNewName(name, message)) return false;
    EntityDataManager<EntityLD>* library = layerLibrary();
    if (!library) {
        message = "There is no layer library.";
        return false;
    }
    const uint32_t hash = djb2Hash(name);
    // Records are found by hash, so a different name with the same hash is refused too.
    if (library->findRecord(hash)) {
        message = std::string("A layer named \"") + name + "\" exists already.";
        return false;
    }
    // Needed only as content for the file; it is destroyed below whether or not the saving works.
    Entity* empty = m_world->getEntityMgr().createEmptyEntity(true, true);
    if (!empty) {
        message = "No entity could be made.";
        return false;
    }
    std::string path = library->getFolder();
    // Adds the separator only when the folder lacks one: "layers" and "forest" give
    // "layers/forest.ld", as does "layers/".
    if (!path.empty() && path.back() != '/') path += '/';
    path += std::string(name) + ".ld";
    const bool saved = saveEntityToFile(*empty, path.c_str(), EntityJson::kLayerFileOptions);
    if (saved) {
        library->initialize();
        // Hashes are collected first so that load() does not run while the library's records are
        // being iterated.
        std::vector<uint32_t> pending;
        for (const auto& record : library->getRecords()) {
            if (!record.loaded) pending.push_back(record.hash);
        }
        for (uint32_t h : pending) {
            if (!library->load(h)) break;
        }
    }
    m_world->getEntityMgr().destroyEntity(empty, true);
    if (!saved) {
        message = "\"" + path + "\" could not be written.";
        return false;
    }
    if (!library->findLoaded(hash)) {
        // Files are written in the documents folder; the library scans the resource tree.
        message = "\"" + path + "\" was written, but the layer library's scan does not find it there.";
        return false;
    }
    message.clear();
    return true;
}

// Finds the record by the layer's address. An empty result means no library or no such record, and
// callers then report the file as not written.
std::string EntityDebugger::layerPath(EntityLD* layer) const {
    EntityDataManager<EntityLD>* library = layerLibrary();
    if (!library) return {};
    for (const auto& record : library->getRecords()) {
        if (record.loaded == layer) return library->getFileKey(record);
    }
    return {};
}

// Turns the rebuilt file document into text, writes it when saving, and reads the same text back
// into the prototype. The prototype thus ends up holding what the file form can carry.
void EntityDebugger::rebuildLayer(EntityLD* layer, bool saving) {
    layer->rebuild();
    const std::string text = documentText(layer->m_fileDoc);
    if (saving) {
        m_modified = false;
        const std::string path = layerPath(layer);
        if (path.empty() || !writeTextFile(path.c_str(), text)) printText("[debug] layer file %s not written\n", path.c_str());
    }
    readPrototype(*layer->m_prototype, text);
}

// Handles one frame of editing in a fixed order: notice a change of layer, then cancel, then
// inspect, then save. The inspector comes in as a function so that the document can be copied
// before it changes anything.
void EntityDebugger::editLayer(EntityLD* layer, bool savePressed, bool cancelPressed,
                               const std::function<bool(Entity*)>& inspect) {
    if (!layer || !layer->m_prototype) return;
    Entity* prototype = layer->m_prototype;
    uint32_t hash = 0;
    if (EntityDataManager<EntityLD>* library = layerLibrary()) {
        for (const auto& record : library->getRecords()) {
            if (record.loaded == layer) hash = record.hash;
        }
    }
    // Undo steps belong to one layer, so switching drops them. The hash is compared as well as the
    // address, which tells apart two layers whose prototypes occupy the same memory one after the
    // other.
    if (prototype != m_editedPrototype || hash != m_editedHash) {
        m_editedPrototype = prototype;
        m_editedHash = hash;
        m_snapshots.clear();
        m_modified = false;
    }
    // Save has no effect while nothing is modified.
    const bool saving = savePressed && m_modified;
    // Goes back one step: the last snapshot is read into the prototype and written to the file at
    // once, even without Save. After three unsaved edits the first cancel restores the state after
    // the second edit, the next one the state after the first. The inspector is not run in such a
    // frame.
    if (cancelPressed && !m_snapshots.empty()) {
        const std::string text = documentText(*m_snapshots.back());
        readPrototype(*prototype, text);
        const std::string path = layerPath(layer);
        if (path.empty() || !writeTextFile(path.c_str(), text)) printText("[debug] layer file %s not written\n", path.c_str());
        m_snapshots.pop_back();
        rebuildLayer(layer, saving);
        return;
    }
    // The file document still holds the layer as it was before the inspector's change.
    auto before = std::make_unique<rapidjson::Document>();
    // A deep copy with its own allocator, so it stays valid when the layer's document is rebuilt.
    // It is made on every call because a change is known only once the inspector has returned.
    before->CopyFrom(layer->m_fileDoc, before->GetAllocator());
    if (inspect && inspect(prototype)) {
        m_modified = true;
        // An edit made in the same frame as Save goes straight to the file and adds no undo step;
        // earlier steps stay.
        if (!saving) m_snapshots.push_back(std::move(before));
        rebuildLayer(layer, saving);
    } else if (saving) {
        rebuildLayer(layer, true);
    }
}

void EntityDebugger::drawLayers() {
    // Without a layer library nothing is drawn.
    EntityDataManager<EntityLD>* library = layerLibrary();
    if (!library) return;
    ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_FirstUseEver);
    // With no open flag passed the window has no close button; the "Windows" menu of the entity
    // list hides it.
    if (!ImGui::Begin("LDs library", nullptr, ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    // Carried out of the menus so that each of them is ended before the early return below.
    bool created = false;
    if (ImGui::BeginMenuBar()) {
        if (ImGui::BeginMenu("Edition")) {
            if (ImGui::BeginMenu("Create new ...")) {
                // The flag only keeps blanks from being typed; createNewLayer() checks the
                // complete name.
                ImGui::InputText("name (without extension)", m_newName, sizeof m_newName, ImGuiInputTextFlags_CharsNoBlank);
                if (ImGui::Button("Ok")) {
                    created = createNewLayer(m_newName, m_message);
                    if (created) {
                        m_newName[0] = '\0';
                        ImGui::CloseCurrentPopup();
                    }
                }
                if (!m_message.empty()) ImGui::TextColored(ImVec4(1.0f, 0.2f, 0.2f, 1.0f), "%s", m_message.c_str());
                ImGui::EndMenu();
            }
            ImGui::EndMenu();
        }
        ImGui::EndMenuBar();
    }
    if (created) {
        // The list changed under the picker: it is drawn again next frame.
        ImGui::End();
        return;
    }
    const auto items = loadedItems(library);
    ImGui::BeginChild("Sub1", ImVec2(ImGui::GetWindowContentRegionWidth() * 0.25f, 0));
    drawPicker(items, m_layerFilter, sizeof m_layerFilter, m_chosenLayer);
    ImGui::EndChild();
    ImGui::SameLine();
    auto chosen = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == m_chosenLayer; });
    if (chosen != items.end() && chosen->second->m_prototype) {
        ImGui::BeginChild("Sub2", ImVec2(0, 0), true);
        const bool savePressed = ImGui::Button("Save");
        // Same frame order as the editor: the "Cancel" button shows when a snapshot exists now.
        const bool hadSnapshot = !m_snapshots.empty() && chosen->second->m_prototype == m_editedPrototype;
        bool cancelPressed = false;
        // Both buttons are read before editLayer(), so a press acts in this frame. Comparing the
        // prototype hides "Cancel" for a layer just picked, while the snapshots still belong to
        // the previous one.
        if (!hadSnapshot) ImGui::TextUnformatted("No modifications");
        else cancelPressed = ImGui::Button("Cancel modification");
        editLayer(chosen->second, savePressed, cancelPressed, [&](Entity* prototype) {
            return EntityInspector::drawInspector(prototype, EntityInspector::kLayerPrototypeOptions);
        });
        // Taken after editLayer(), so the preview shows this frame's result; red marks unsaved
        // changes.
        const std::string text = documentText(chosen->second->m_fileDoc);
        ImGui::TextColored(m_modified ? ImVec4(1.0f, 0.2f, 0.2f, 1.0f) : ImVec4(1, 1, 1, 1), "%s", text.c_str());
        ImGui::EndChild();
    }
    ImGui::End();
}

// ------------------------------------------------------------------------------------------------
// Entity list

void EntityDebugger::drawEntityList() {
    ImGui::SetNextWindowSize(ImVec2(640, 400), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Entity list", &open, ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    if (ImGui::BeginMenuBar()) {
        if (ImGui::BeginMenu("Filters")) {
            if (ImGui::BeginMenu("Components")) {
                const ComponentRegistry& registry = m_world->getComponentRegistry();
                std::vector<std::pair<std::string, uint32_t>> names;
                for (uint32_t id = 0; id < registry.size(); ++id) {
                    const char* name = registry.isRegistered(id) ? registry.findNameByTypeId(id) : nullptr;
                    if (name) names.emplace_back(name, id);
                }
                // Ids follow the registry's order, so the names are sorted for reading, each
                // keeping its id beside it.
                std::sort(names.begin(), names.end());
                for (const auto& [name, id] : names) {
                    // The tick is worked out from the filter list each frame; the list is the only
                    // state, so resetFilters() clears the ticks as well.
                    bool on = std::find(m_componentFilter.begin(), m_componentFilter.end(), id) != m_componentFilter.end();
                    if (ImGui::Checkbox(name.c_str(), &on)) setComponentFilter(id, on);
                }
                ImGui::EndMenu();
            }
            if (ImGui::BeginMenu("Tags")) {
                if (TagsManager* tags = m_world->getTagsManager()) {
                    // Tags 0 and 1 are not offered here, though setTagFilter() accepts them. The
                    // upper bound is the width of the mask.
                    for (uint32_t tag = 2; tag < 64; ++tag) {
                        const char* name = tags->getTagName(tag);
                        if (!name) continue;
                        bool on = (m_tagFilter >> tag) & 1u;
                        if (ImGui::Checkbox(name, &on)) setTagFilter(tag, on);
                    }
                }
                ImGui::EndMenu();
            }
            if (ImGui::Button("Reset")) resetFilters();
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Windows")) {
            // Each item toggles the flag it is given. update() tests these flags after drawing
            // this list, so a window appears in the same frame.
            ImGui::MenuItem("GDs library", nullptr, &templatesOpen);
            ImGui::MenuItem("LDs library", nullptr, &layersOpen);
            ImGui::MenuItem("Systems'methods", nullptr, &systemsOpen);
            ImGui::MenuItem("Filters debug", nullptr, &filtersOpen);
            ImGui::EndMenu();
        }
        // Counts all labels, not just those that pass the filters.
        ImGui::Text("Entity count : %i", static_cast<int>(m_labels.size()));
        ImGui::EndMenuBar();
    }
    ImGui::BeginChild("Sub1", ImVec2(ImGui::GetWindowContentRegionWidth() * 0.25f, 0));
    ImGui::InputText("Name filter", m_nameFilter, sizeof m_nameFilter);
    for (const Label& label : m_labels) {
        if (!passesFilters(label)) continue;
        ImGui::PushID(label.entity);
        if (ImGui::Selectable(label.text.c_str(), m_selection == label.entity)) m_selection = label.entity;
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 5.0f);
    ImGui::BeginChild("Sub2", ImVec2(0, 0), true);
    // The selection does not depend on the filters, so an entity hidden from the list can still be
    // inspected. Without a label only the title line is left out.
    if (m_selection) {
        auto it = std::find_if(m_labels.begin(), m_labels.end(), [&](const Label& l) { return l.entity == m_selection; });
        if (it != m_labels.end()) ImGui::TextUnformatted(it->text.c_str());
        EntityInspector::drawInspector(m_selection, EntityInspector::kEntityListOptions);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::End();
}

} // namespace Kesto
