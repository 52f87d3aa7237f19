/*
 * Reads an entity from JSON and writes it back, with options to store only what differs from the
 * layers it names. serializeEntity picks the direction from the visitor; entityToText and
 * saveEntityToFile build on the writing side. Reading works in stages, layers, tags, template,
 * components and removals, and a later stage can override an earlier one. Writing mirrors those
 * members, so a rule changed on one side, such as which layer's template counts, needs the same
 * change on the other. The option bits travel in the visitor's mode, which must be set before the
 * call.
 */
#include "engine/ecs/EntityJson.h"

#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "engine/reflection/ReflectionFiles.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Kesto {

namespace {

// A template or layer that an entity names but that is not loaded (its file missing, not a
// regular file, or failed): the entity goes without it. Said once per name.
void warnNotLoadedOnce(const char* kind, uint32_t hash) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, uint32_t>> warned;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The lock covers the set alone; printing happens after its release. The kind is part of
        // the key, so a layer and a template with the same hash are each reported once.
        if (!warned.insert({kind, hash}).second) return;
    }
    printText("Warning: [ecs] the %s \"%s\" that entities name is not loaded; they go without it\n", kind,
              lookupHashedName(hash));
}

} // namespace

namespace {

using Value = rapidjson::Value;

constexpr uint64_t kGameTagBits = ~uint64_t(3); // bits 2 to 63

// What both directions need from the entity's world, looked up once per call. The world must
// exist; tags, templates and layers may be null and are tested where they are used.
struct Services {
    World* world;
    TagsManager* tags;
    EntityDataManager<EntityGD>* templates;
    EntityDataManager<EntityLD>* layers;

    explicit Services(Entity& entity) : world(entity.getWorld()) {
        tags = world->find<TagsManager>();
        if (!tags) tags = world->getTagsManager();
        templates = world->find<EntityDataManager<EntityGD>>();
        layers = world->find<EntityDataManager<EntityLD>>();
    }
    EntityLD* layer(uint32_t hash) const { return layers ? layers->findLoaded(hash) : nullptr; }
};

// Accepts a null or non-object value and answers null for it, so callers can pass a missing root
// or reference without a test of their own.
const Value* member(const Value* object, const char* name) {
    if (!object || !object->IsObject()) return nullptr;
    auto it = object->FindMember(name);
    return it == object->MemberEnd() ? nullptr : &it->value;
}

// Writes an array of strings or unsigned numbers; the member is removed again when it ends empty
// or when it has the reference's size and every element equals the reference's.
template <class E>
void writeArray(JWriter& writer, const char* name, std::vector<E>& elements, const Value* reference) {
    uint32_t count = static_cast<uint32_t>(elements.size());
    bool allEqual = true;
    writer.beginArray(name, &count);
    for (uint32_t i = 0; i < elements.size(); ++i) {
        writer.beginElement(i);
        writer.reflect(&elements[i], nullptr);
        if (!writer.endElement()) allEqual = false;
    }
    writer.endArray(name);
    const Value* base = member(reference, name);
    // The sizes are compared as well, because [a, b] against a reference of [a, b, c] shows no
    // differing element and yet is a different list. EraseMember acts on the document's root, so
    // this helper serves top-level members only.
    if (!elements.empty() && allEqual && base && base->IsArray() && base->Size() == elements.size()) {
        writer.getDocument().EraseMember(name);
    }
}

// The tag bits of mask as names (an unnamed bit as its number) or as numbers.
void writeTags(JWriter& writer, const char* name, uint64_t mask, bool names, const TagsManager* tags,
               const Value* reference) {
    mask &= kGameTagBits;
    if (names) {
        // Mixed arrays are written element by element: names where the tag has one.
        uint32_t count = 0;
        // beginArray takes the count before the first element is written. With bits 2, 5 and 9 set
        // it is 3, and below i runs 0, 1, 2 while bit takes those values.
        for (uint32_t bit = 2; bit < kTagCount; ++bit) count += (mask >> bit) & 1u;
        bool allEqual = true;
        writer.beginArray(name, &count);
        uint32_t i = 0;
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            if (!((mask >> bit) & 1u)) continue;
            writer.beginElement(i++);
            const char* tagName = tags ? tags->getTagName(bit) : nullptr;
            if (tagName && *tagName) {
                std::string text = tagName;
                writer.reflect(&text, nullptr);
            } else {
                uint32_t number = bit;
                writer.reflect(&number, nullptr);
            }
            if (!writer.endElement()) allEqual = false;
        }
        writer.endArray(name);
        const Value* base = member(reference, name);
        if (count && allEqual && base && base->IsArray() && base->Size() == count) writer.getDocument().EraseMember(name);
        return;
    }
    std::vector<uint32_t> numbers;
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        if ((mask >> bit) & 1u) numbers.push_back(bit);
    }
    writeArray(writer, name, numbers, reference);
}

// The tag bits an array names: names (letter case ignored; unknown ones ignored) or numbers 2 to 63.
uint64_t readTags(const Value* array, const char* name, const TagsManager* tags) {
    if (!array) return 0;
    if (!array->IsArray()) {
        printText("[ecs] entity JSON: \"%s\" is not an array; ignored\n", name);
        return 0;
    }
    uint64_t mask = 0;
    std::vector<std::string> names;
    for (const Value& element : array->GetArray()) {
        if (element.IsString()) {
            names.emplace_back(element.GetString(), element.GetStringLength());
        } else if (element.IsUint() && element.GetUint() >= 2 && element.GetUint() < kTagCount) {
            // Numbers set their bit at once, while names are gathered for a single lookup after
            // the loop. A 5 adds 0x20; 0 and 1 fall through to the message.
            mask |= uint64_t(1) << element.GetUint();
        } else {
            printText("[ecs] entity JSON: an element of \"%s\" is neither a tag name nor a tag bit (2 to 63); ignored\n",
                      name);
        }
    }
    // Without a TagsManager the names drop out silently and numbers still count. The final mask
    // keeps a name from reaching bits 0 and 1.
    if (tags) tags->namesToMask(names, mask, true);
    return mask & kGameTagBits;
}

// Adds to the entity as it stands and does not reset it first. notify is passed on where this
// function itself adds or removes components; tag changes and applyTo use true whatever it says.
void readEntity(Entity& entity, JReflect& reader, bool notify, const char* prefix) {
    const uint32_t options = reader.mode;
    Services s(entity);
    World* world = s.world;
    const Value* root = reader.getCurrent();
    if (!root || !root->IsObject()) {
        if (root) printText("[ecs] entity JSON: the entity is not a JSON object; nothing read\n");
        return;
    }

    // Layers, by name.
    if (const Value* lds = member(root, "LDs")) {
        if (!lds->IsArray()) {
            printText("[ecs] entity JSON: \"LDs\" is not an array; ignored\n");
        } else {
            for (const Value& element : lds->GetArray()) {
                if (!element.IsString()) {
                    printText("[ecs] entity JSON: an element of \"LDs\" is not a string; ignored\n");
                    continue;
                }
                std::string name(element.GetString(), element.GetStringLength());
                // With a prefix of "x/", "rock" becomes "x/rock" and "palette_red" becomes
                // "x/palette.red"; without a prefix both names stay as they are.
                if (prefix) {
                    if (name.compare(0, 8, "palette_") == 0) name = "palette." + name.substr(8);
                    name = std::string(prefix) + name;
                }
                const uint32_t hash = djb2Hash(name.c_str());
                registerHashedName(hash, name.c_str());
                entity.getLDs().push_back(hash);
            }
        }
    }

    // What the layers give.
    const LayerList layers = entity.getLDs();
    for (uint32_t hash : layers) {
        EntityLD* layer = s.layer(hash);
        // A layer not yet in memory is loaded on demand and then looked up again, since the answer
        // of load serves only as a yes or no.
        if (!layer && s.layers && s.layers->load(hash)) layer = s.layer(hash);
        if (!layer && s.layers) warnNotLoadedOnce("layer", hash);
        if (!layer || !layer->m_prototype) continue;
        const Entity& prototype = *layer->m_prototype;
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            if (prototype.hasTag(bit) && !entity.hasTag(bit)) entity.addTag(bit, true);
        }
        // Each layer overwrites the template hash, even with zero, so the last one with a
        // prototype decides. writeEntity finds layersGD by the same rule.
        entity.setGDHash(prototype.getGDHash());
        const std::vector<Entity::ComponentPair> components = prototype.getComponents();
        for (const Entity::ComponentPair& pair : components) {
            if (ComponentBase* mine = entity.addComponent(pair.first, pair.second->getGD(), notify)) {
                mine->copyFrom(*pair.second);
            }
        }
    }

    // Tags.
    const uint64_t added = readTags(member(root, "Tags"), "Tags", s.tags);
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        if (((added >> bit) & 1u) && !entity.hasTag(bit)) entity.addTag(bit, true);
    }
    // Removal acts on tags from the layers or from "Tags" and runs before the template, whose own
    // tags are added afterwards. Without the option "RemovedTags" is not looked at.
    if (options & EntityJson::kRelativeToLayers) {
        const uint64_t removed = readTags(member(root, "RemovedTags"), "RemovedTags", s.tags);
        for (uint32_t bit = 2; bit < kTagCount; ++bit) {
            if (((removed >> bit) & 1u) && entity.hasTag(bit)) entity.removeTag(bit, true);
        }
    }

    // Template.
    if (const Value* gd = member(root, "GD")) {
        if (!gd->IsString()) {
            printText("[ecs] entity JSON: \"GD\" is not a string; ignored\n");
        } else if (gd->GetStringLength() > 0) {
            const std::string name(gd->GetString(), gd->GetStringLength());
            const uint32_t hash = djb2Hash(name.c_str());
            registerHashedName(hash, name.c_str());
            // Templates, unlike layers, are not loaded on demand here. Applying one comes before
            // the components, so that the values in "Components" are read over what the
            // definitions set up.
            if (EntityGD* gdObject = s.templates ? s.templates->findLoaded(hash) : nullptr) {
                gdObject->applyTo(&entity);
            } else if (s.templates) {
                warnNotLoadedOnce("template", hash);
            }
        }
    }

    // Components, by class name.
    if (const Value* components = member(root, "Components")) {
        if (!components->IsObject()) {
            printText("[ecs] entity JSON: \"Components\" is not an object; ignored\n");
        } else {
            std::vector<std::string> keys;
            for (const auto& m : components->GetObject()) keys.emplace_back(m.name.GetString(), m.name.GetStringLength());
            ComponentRegistry& registry = world->getComponentRegistry();
            reader.beginObject("Components");
            for (const std::string& key : keys) {
                const uint32_t hash = djb2Hash(key.c_str());
                const uint32_t typeId = registry.findTypeIdByHash(hash);
                if (typeId == kNoComponentType) continue;
                const Value* value = member(components, key.c_str());
                if (!value || !value->IsObject()) {
                    printText("[ecs] entity JSON: component \"%s\" is not an object; ignored\n", key.c_str());
                    continue;
                }
                // A component from a layer or the template is reused, so its values are the
                // starting point for reflect; one is created, without a definition, only if none
                // exists.
                ComponentBase* component = entity.getComponent(typeId);
                if (!component) component = entity.addComponent(typeId, nullptr, notify);
                if (!component) continue;
                reader.beginObject(key.c_str());
                component->reflect(reader);
                reader.endObject(key.c_str(), false);
            }
            reader.endObject("Components", false);
        }
    }

    // Removed components.
    if (options & EntityJson::kRecordRemoved) {
        // Comes last, so that it can take away components which the layers or the template have
        // just given.
        if (const Value* removed = member(root, "removed")) {
            if (!removed->IsArray()) {
                printText("[ecs] entity JSON: \"removed\" is not an array; ignored\n");
            } else {
                ComponentRegistry& registry = world->getComponentRegistry();
                for (const Value& element : removed->GetArray()) {
                    if (!element.IsString()) {
                        printText("[ecs] entity JSON: an element of \"removed\" is not a string; ignored\n");
                        continue;
                    }
                    const uint32_t typeId = registry.findTypeIdByHash(djb2Hash(element.GetString()));
                    if (typeId != kNoComponentType) entity.removeComponent(typeId, notify);
                }
            }
        }
    }
}

} // namespace

void writeEntity(Entity& entity, JWriter& writer, const Value* reference, const char* prefix) {
    const uint32_t options = writer.mode;
    const bool relative = (options & EntityJson::kRelativeToLayers) != 0;
    const bool recordRemoved = (options & EntityJson::kRecordRemoved) != 0;
    Services s(entity);
    writer.setBase(reference);
    if (!writer.getDocument().IsObject()) writer.getDocument().SetObject();

    // Layer names, and the component types the layers give.
    std::set<uint32_t> inherited;
    std::vector<std::string> names;
    uint64_t layerTags = 0;
    std::vector<const Entity*> prototypes;
    for (uint32_t hash : entity.getLDs()) {
        // A record can exist with nothing loaded: it still supplies the name, but only a loaded
        // layer with a prototype counts for the tags, components and template below. Writing does
        // not load a missing layer.
        const auto* record = s.layers ? s.layers->findRecord(hash) : nullptr;
        // A layer without a record keeps its registered name, so that the entity reads back the same.
        std::string name = record && !record->name.empty() ? record->name : std::string(lookupHashedName(hash));
        if (prefix && name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) {
            name = name.substr(std::char_traits<char>::length(prefix));
        }
        names.push_back(std::move(name));
        const EntityLD* layer = record ? record->loaded : nullptr;
        if (layer && layer->m_prototype) {
            prototypes.push_back(layer->m_prototype);
            layerTags |= layer->m_prototype->getTags();
            if (recordRemoved) {
                for (const auto& pair : layer->m_prototype->getComponents()) inherited.insert(pair.first);
            }
        }
    }
    writeArray(writer, "LDs", names, reference);

    // Tags.
    const uint64_t tags = entity.getTags() & kGameTagBits;
    const bool tagNames = (options & EntityJson::kTagNames) != 0;
    layerTags &= kGameTagBits;
    if (relative) {
        // Say the layers give bits 4 and 5 and the entity has 5 and 6. "Tags" gets 6,
        // "RemovedTags" gets 4, and 5 is in neither; reading the layers and then both lists gives
        // 5 and 6 again.
        writeTags(writer, "Tags", tags & ~layerTags, tagNames, s.tags, reference);
        writeTags(writer, "RemovedTags", layerTags & ~tags, tagNames, s.tags, reference);
    } else {
        writeTags(writer, "Tags", tags, tagNames, s.tags, reference);
    }

    // Template. With the relative option it is left out when the layers give the same one: read
    // back, it would be applied again over the layers' values and tags.
    uint32_t layersGD = 0;
    for (const Entity* prototype : prototypes) layersGD = prototype->getGDHash();
    if (entity.getGDHash() != 0 && !(relative && !prototypes.empty() && layersGD == entity.getGDHash())) {
        if (EntityGD* gd = s.templates ? s.templates->findLoaded(entity.getGDHash()) : nullptr) {
            std::string name = gd->m_name;
            writer.reflect(&name, "GD");
            if (recordRemoved) {
                // The template's components count as inherited too, so one the entity has dropped
                // is listed in "removed"; otherwise applyTo would bring it back at the next read.
                for (const ComponentGDBase* d : gd->m_definitions) inherited.insert(d->getComponentTypeId());
            }
        }
    }

    // A template other than the layer's is applied after the layers when the entity is read, and
    // its definitions reset the components: their values are then written in full.
    if (reference && writer.getDocument().HasMember("GD")) writer.setBase(nullptr);

    // Components in type-id order.
    writer.beginObject("Components");
    for (const Entity::ComponentPair& pair : entity.getComponents()) {
        const char* name = pair.second->getName();
        bool layerHasIt = false;
        for (const Entity* prototype : prototypes) layerHasIt = layerHasIt || prototype->getComponent(pair.first);
        writer.beginObject(name);
        pair.second->reflect(writer);
        // An object with no fields still has a meaning when no layer has the component: readEntity
        // adds the component because the key is there. The flag is therefore true only in relative
        // mode and for a type that some layer provides.
        writer.endObject(name, relative && layerHasIt);
    }
    writer.endObject("Components", true);

    // Inherited components the entity does not have.
    if (recordRemoved) {
        const ComponentRegistry& registry = s.world->getComponentRegistry();
        std::vector<std::string> removed;
        // The set holds a type once even if two layers and the template give it, and is walked in
        // ascending type id, so the order of the layers does not affect the list. A type without a
        // registered name is left out.
        for (uint32_t typeId : inherited) {
            if (entity.getComponent(typeId)) continue;
            if (const char* name = registry.findNameByTypeId(typeId)) removed.emplace_back(name);
        }
        writeArray(writer, "removed", removed, reference);
    }
}

void serializeEntity(Entity& entity, JReflect& visitor, bool notify, const char* prefix) {
    if (visitor.isReading()) {
        readEntity(entity, visitor, notify, prefix);
        return;
    }
    // The visitor's type is not checked: one that is not reading must be a JWriter.
    auto& writer = static_cast<JWriter&>(visitor);
    const Value* reference = nullptr;
    // A reference is used only with exactly one layer, since the values several layers give
    // together are in no single document. With no layer, with two or more, or with one that is not
    // loaded, it stays null and component values are written in full.
    if ((writer.mode & EntityJson::kRelativeToLayers) && entity.getLDs().size() == 1) {
        if (auto* layers = entity.getWorld()->find<EntityDataManager<EntityLD>>()) {
            if (EntityLD* layer = layers->findLoaded(entity.getLDs()[0])) reference = &layer->m_fullDoc;
        }
    }
    writeEntity(entity, writer, reference, prefix);
}

std::string entityToText(Entity& entity, uint32_t options) {
    JWriter writer;
    // Set before serializeEntity, which takes its options from here. The null prefix keeps layer
    // names whole, and notify has no effect on writing.
    writer.mode = options;
    serializeEntity(entity, writer, false, nullptr);
    std::string text;
    JReflect::writeDocumentToString(writer, text, (options & EntityJson::kTagNames) != 0);
    return text;
}

// Answers true only if the whole text was written. A FileMgr, when there is one, gets the path as
// given; otherwise ReflectionFiles writes the text under a rooted path.
bool writeTextFile(const char* path, const std::string& text) {
    if (!path || !*path) return false;
    if (FileMgr* files = FileMgr::getSingleton()) {
        File* file = files->openFile(path);
        if (!file) {
            printText("[ecs] %s cannot be opened for writing\n", path);
            return false;
        }
        bool ok = file->open(File::kModeWrite);
        // Empty text skips write, whose answer of 0 would count as a failure, so an empty file is
        // a success.
        if (ok) ok = text.empty() || file->write(text.data(), static_cast<uint32_t>(text.size())) != 0;
        // flush stands first in the condition so that it runs even after a failed write, yet it
        // cannot turn that failure into a success. Close and delete follow whatever the result,
        // because this function disposes of the File it got from openFile.
        if (auto* platformFile = dynamic_cast<IPFile*>(file)) ok = platformFile->flush() && ok;
        file->close();
        delete file;
        if (!ok) printText("[ecs] %s could not be written\n", path);
        return ok;
    }
    return ReflectionFiles::writeWhole(ReflectionFiles::rootedPath(path), text);
}

bool saveEntityToFile(Entity& entity, const char* path, uint32_t options) {
    return writeTextFile(path, entityToText(entity, options));
}

} // namespace Kesto
