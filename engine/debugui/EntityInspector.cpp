/*
 * Draws one entity's template, layers, tags and components with ImGui and edits them in place.
 * drawInspector is the entry point: it looks up the world's template and layer libraries, draws
 * each section the options ask for, and opens the popup helpers, which pass the user's choice to
 * the edit functions. Those edit functions make their own checks and use no ImGui, so they also
 * work without a window. Templates and layers are referred to by the hash of their name. Nothing
 * is kept here between frames: the state lives in the entity and in ImGui's open popups.
 */
#include "engine/debugui/EntityInspector.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Kesto {
namespace EntityInspector {

namespace {

// The result may be null when the world has no such library, so callers test it before use; the
// layer lookup below is treated the same way.
EntityDataManager<EntityGD>* templateLibrary(Entity* entity) {
    return entity->getWorld()->find<EntityDataManager<EntityGD>>();
}

EntityDataManager<EntityLD>* layerLibrary(Entity* entity) {
    return entity->getWorld()->find<EntityDataManager<EntityLD>>();
}

// Gives "?" for a zero hash, an unknown one or an empty name. The result is used as a button
// label, and an empty label would leave the ImGui button without an id of its own.
const char* hashName(uint32_t hash) {
    const char* name = hash ? lookupHashedName(hash) : nullptr;
    return name && *name ? name : "?";
}

// The registry's type names sorted byte-wise, with their type ids.
std::vector<std::pair<std::string, uint32_t>> sortedComponentNames(World* world) {
    // Ids can have gaps, so unregistered and nameless ones are skipped. Sorting the pairs compares
    // names first and ids only between equal names.
    const ComponentRegistry& registry = world->getComponentRegistry();
    std::vector<std::pair<std::string, uint32_t>> names;
    for (uint32_t id = 0; id < registry.size(); ++id) {
        if (!registry.isRegistered(id)) continue;
        if (const char* name = registry.findNameByTypeId(id)) names.emplace_back(name, id);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool drawSelectTagPopup(Entity* entity) {
    bool changed = false;
    // ImGui wants EndPopup only after a BeginPopup that returned true, hence the early return here
    // and in the other popups.
    if (!ImGui::BeginPopup("SelectTag")) return false;
    if (TagsManager* tags = entity->getWorld()->getTagsManager()) {
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            const char* name = tags->getTagName(bit);
            // Offers only tags that have a name and that the entity does not carry yet.
            if (!name || entity->hasTag(bit)) continue;
            if (ImGui::Selectable(name)) {
                changed |= addTag(entity, bit);
                ImGui::CloseCurrentPopup();
            }
        }
    }
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return changed;
}

bool drawSelectGDPopup(Entity* entity, EntityDataManager<EntityGD>* gds) {
    if (!ImGui::BeginPopup("SelectGD")) return false;
    bool chosen = false;
    uint32_t hash = 0;
    if (gds) {
        // The picker is made and destroyed within the same frame, so the destroy call must stay on
        // the path that leaves this block.
        SelectionMenu<EntityGD>* picker = gds->createSelectionMenu();
        if (ImGui::BeginListBox("Selected GD")) {
            for (const auto& [name, gd] : picker->items) {
                if (ImGui::Selectable(name.c_str(), entity->getGDHash() == djb2Hash(name.c_str()))) {
                    chosen = true;
                    hash = djb2Hash(name.c_str());
                    // Registers the name under its hash so that hashName can show it on the
                    // template button afterwards.
                    registerHashedName(hash, name.c_str());
                }
            }
            ImGui::EndListBox();
        }
        gds->destroySelectionMenu(picker);
    }
    if (ImGui::Button("Delete")) {
        chosen = true;
        // Hash 0 stands for "no template"; the separate chosen flag is what tells this choice from
        // having picked nothing.
        hash = 0;
    }
    ImGui::SameLine();
    // Once something is chosen the short circuit skips the Cancel button for this last frame and
    // the popup closes.
    if (chosen || ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return chosen && setTemplate(entity, hash);
}

bool drawSelectLDPopup(Entity* entity, EntityDataManager<EntityLD>* lds) {
    if (!ImGui::BeginPopup("SelectLD")) return false;
    // Here 0 means nothing was picked this frame, so no separate flag is needed. A picked layer
    // closes the popup even if addLayer then refuses it.
    uint32_t hash = 0;
    if (lds) {
        SelectionMenu<EntityLD>* picker = buildSortedLDList(lds);
        if (ImGui::BeginListBox("Selected LD")) {
            for (const auto& [name, layer] : picker->items) {
                if (ImGui::Selectable(name.c_str())) hash = djb2Hash(name.c_str());
            }
            ImGui::EndListBox();
        }
        releaseSortedLDList(lds, &picker);
    }
    if (hash || ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return hash && addLayer(entity, hash);
}

bool drawAddComponentPopup(Entity* entity) {
    if (!ImGui::BeginPopup("Add component")) return false;
    bool changed = false;
    for (const auto& [name, typeId] : sortedComponentNames(entity->getWorld())) {
        if (entity->getComponent(typeId)) continue;
        if (ImGui::Selectable(name.c_str())) {
            changed |= addComponent(entity, typeId);
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
    return changed;
}

// Read-only for tags: they are printed as text, by number when they have no name. The components'
// results are dropped, so this mode reports no change.
void drawCompact(Entity* entity, uint32_t options) {
    ImGui::TextUnformatted("Tags : ");
    if (TagsManager* tags = entity->getWorld()->getTagsManager()) {
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            if (!entity->hasTag(bit)) continue;
            const char* name = tags->getTagName(bit);
            ImGui::SameLine();
            if (name) ImGui::TextUnformatted(name);
            else ImGui::Text("%u", bit);
        }
    }
    for (const Entity::ComponentPair& pair : entity->getComponents()) pair.second->drawDebugTree(options);
}

} // namespace

// Empties the list and refills it from a copy without the first match, keeping the order. From [A,
// B, A], deleting A leaves [B, A]. Returns false, with the list as it was, when the hash is
// absent.
bool deleteLayer(Entity* entity, uint32_t layerHash) {
    LayerList& layers = entity->getLDs();
    const LayerList old = layers;
    layers.clear();
    bool removed = false;
    for (uint32_t hash : old) {
        if (hash == layerHash && !removed) removed = true;
        else layers.push_back(hash);
    }
    return removed;
}

bool applyLayer(Entity* entity, uint32_t layerHash) {
    EntityDataManager<EntityLD>* lds = layerLibrary(entity);
    EntityLD* layer = lds ? lds->findLoaded(layerHash) : nullptr;
    // Refuses the layer's own prototype, which would otherwise be copied onto itself when that
    // prototype is the entity being inspected.
    if (!layer || !layer->m_prototype || layer->m_prototype == entity) return false;
    entity->copyFrom(*layer->m_prototype, true);
    return true;
}

// Records the hash only; copying the layer's contents is applyLayer's work. Refused for a layer
// that is not loaded, for the layer's own prototype and for a hash already in the list.
bool addLayer(Entity* entity, uint32_t layerHash) {
    EntityDataManager<EntityLD>* lds = layerLibrary(entity);
    EntityLD* layer = lds ? lds->findLoaded(layerHash) : nullptr;
    if (!layer || layer->m_prototype == entity) return false;
    const LayerList& layers = entity->getLDs();
    if (std::find(layers.begin(), layers.end(), layerHash) != layers.end()) return false;
    entity->getLDs().push_back(layerHash);
    return true;
}

bool setTemplate(Entity* entity, uint32_t templateHash) {
    // Choosing the current template again, or clearing when there is none (0 equals 0), counts as
    // no change.
    if (entity->getGDHash() == templateHash) return false;
    entity->setGDHash(templateHash);
    return true;
}

bool addTag(Entity* entity, uint32_t bit) {
    if (bit >= 2 && bit < kTagCount) entity->addTag(bit, true);
    return false;
}

bool deleteTag(Entity* entity, uint32_t bit) {
    if (bit < 2 || !entity->hasTag(bit)) return false;
    entity->removeTag(bit, true);
    return true;
}

bool addComponent(Entity* entity, uint32_t typeId) {
    if (entity->getComponent(typeId)) return false;
    return entity->addComponent(typeId, nullptr, true) != nullptr;
}

bool removeComponent(Entity* entity, uint32_t typeId) {
    // The inheritance test is repeated here, so a component that comes from a layer or the
    // template stays even if the caller did not check.
    if (!entity->getComponent(typeId) || !inheritedFrom(entity, typeId).empty()) return false;
    entity->removeComponent(typeId, false);
    return true;
}

// Returns the layers that provide the component, each followed by a space, then the template's
// name: layers Base and Lit with template Lamp give "Base Lit Lamp". Callers read an empty string
// as "not inherited".
std::string inheritedFrom(Entity* entity, uint32_t typeId) {
    std::string names;
    bool inherited = false;
    if (EntityDataManager<EntityLD>* lds = layerLibrary(entity)) {
        for (uint32_t hash : entity->getLDs()) {
            EntityLD* layer = lds->findLoaded(hash);
            if (!layer || !layer->m_prototype || layer->m_prototype == entity) continue;
            if (!layer->m_prototype->getComponent(typeId)) continue;
            inherited = true;
            names += hashName(hash);
            names += ' ';
        }
    }
    if (EntityGD* gd = entity->getGD(); gd && gd->findComponentGD(typeId)) {
        inherited = true;
        names += gd->m_name;
    }
    // A template with an empty name would otherwise look like no inheritance and make the
    // component deletable.
    if (inherited && names.empty()) names = "?";
    return names;
}

bool drawInspector(Entity* entity, uint32_t options) {
    if (!entity || !ImGui::GetCurrentContext()) return false;
    EntityDataManager<EntityGD>* gds = templateLibrary(entity);
    EntityDataManager<EntityLD>* lds = layerLibrary(entity);
    if (options & kCompact) {
        drawCompact(entity, options);
        return false;
    }
    bool changed = false;
    // Scopes every widget and popup id to this entity, so two inspectors in one window do not
    // clash. Each return after this point needs the matching PopID.
    ImGui::PushID(entity);

    if (options & kShowHeader) {
        const char* gdName = entity->getGDHash() ? hashName(entity->getGDHash()) : "NULL";
        ImGui::TextUnformatted("GD : ");
        ImGui::SameLine();
        if (options & kEditTemplate) {
            if (ImGui::SmallButton(gdName)) ImGui::OpenPopup("SelectGD");
            // The |= always calls its right-hand side; a short-circuiting || would stop drawing
            // the popup once something had changed.
            changed |= drawSelectGDPopup(entity, gds);
        } else {
            ImGui::TextUnformatted(gdName);
        }
        ImGui::TextUnformatted("LDs : ");
        // A copy, because deleteLayer clears and refills the entity's own list while this loop
        // runs.
        const LayerList layers = entity->getLDs();
        for (uint32_t i = 0; i < layers.size(); ++i) {
            ImGui::SameLine();
            const uint32_t hash = layers[i];
            if (options & kEditLayers) {
                // The index is the id, so layers shown under the same label, such as two "?", keep
                // separate buttons and popups.
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::SmallButton(hashName(hash))) ImGui::OpenPopup("layer");
                if (ImGui::BeginPopup("layer")) {
                    if (ImGui::MenuItem("Delete")) changed |= deleteLayer(entity, hash);
                    if (ImGui::MenuItem("Apply")) changed |= applyLayer(entity, hash);
                    ImGui::EndPopup();
                }
                ImGui::PopID();
            } else {
                ImGui::Text("%s%s", i ? "," : "", hashName(hash));
            }
        }
        // Without kAlwaysAddLayer the add button shows only while the entity has no layer.
        if ((options & kEditLayers) && ((options & kAlwaysAddLayer) || layers.empty())) {
            ImGui::SameLine();
            if (ImGui::SmallButton("+##layer")) ImGui::OpenPopup("SelectLD");
            changed |= drawSelectLDPopup(entity, lds);
        }
    }

    ImGui::TextUnformatted("Tags : ");
    if (TagsManager* tags = entity->getWorld()->getTagsManager()) {
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            if (!entity->hasTag(bit)) continue;
            const char* name = tags->getTagName(bit);
            char label[64];
            // Copied into a buffer because the temporary string from to_string dies at the end of
            // this statement. Labels are cut to 63 characters.
            std::snprintf(label, sizeof label, "%s", name ? name : std::to_string(bit).c_str());
            ImGui::SameLine();
            if (options & kEditTags) {
                ImGui::PushID(static_cast<int>(bit));
                if (ImGui::SmallButton(label)) ImGui::OpenPopup("tag");
                if (ImGui::BeginPopup("tag")) {
                    if (ImGui::MenuItem("Delete")) changed |= deleteTag(entity, bit);
                    ImGui::EndPopup();
                }
                ImGui::PopID();
            } else {
                ImGui::TextUnformatted(label);
            }
        }
    }
    if (options & kEditTags) {
        ImGui::SameLine();
        if (ImGui::SmallButton("+##tag")) ImGui::OpenPopup("SelectTag");
        changed |= drawSelectTagPopup(entity);
    } else {
        ImGui::SameLine();
        ImGui::TextUnformatted(" ");
    }

    // Components in type-id order; a deletion ends the list for this frame.
    const std::vector<Entity::ComponentPair> components = entity->getComponents();
    // Walks a copy of the list, since removeComponent changes the entity's components during the
    // loop.
    for (const Entity::ComponentPair& pair : components) {
        ComponentBase* component = pair.second;
        if (!component->hasDebugView(options)) continue;
        ImGui::PushID(static_cast<int>(pair.first));
        if (options & kDeleteComponent) {
            // Without kShowInherited the string is empty and the button looks active, yet
            // removeComponent still refuses an inherited component.
            const std::string inherited = (options & kShowInherited) ? inheritedFrom(entity, pair.first) : std::string();
            const bool canDelete = inherited.empty();
            const ImVec4 colour = canDelete ? ImVec4(0.8f, 0.1f, 0.1f, 1.0f) : ImVec4(0.25f, 0.05f, 0.05f, 1.0f);
            ImGui::PushStyleColor(ImGuiCol_Button, colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour);
            const bool pressed = ImGui::SmallButton("x");
            ImGui::PopStyleColor(3);
            // IsItemHovered refers to the last item drawn, so this must come before any other
            // widget follows the button.
            if (!canDelete && ImGui::IsItemHovered())
                ImGui::SetTooltip("Component cannot be deleted, it's inherited from : %s", inherited.c_str());
            if (pressed && canDelete && removeComponent(entity, pair.first)) {
                changed = true;
                // The break skips the PopID at the end of the loop body, so the id is popped here
                // to keep ImGui's stack balanced.
                ImGui::PopID();
                break;
            }
            ImGui::SameLine();
        }
        if (component->drawDebugTree(options) != 0) changed = true;
        ImGui::PopID();
    }

    if (options & kAddComponent) {
        if (ImGui::SmallButton("+##component")) ImGui::OpenPopup("Add component");
        changed |= drawAddComponentPopup(entity);
    }
    ImGui::PopID();
    return changed;
}

} // namespace EntityInspector
} // namespace Kesto
