/*
 * Keeps one record per name hash, with separate counts of uses, which hold the object's life, and
 * loads, which hold its data. The first get creates the object and the last unuse deletes it; the
 * first load and the last unload call the resource itself. Overloads taking a resource or a name
 * both reduce to a key and share the same key functions. While deferring, drops are only tallied
 * in the record, and endDefer replays them.
 */
#include "engine/resources/ResourceFactory.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"

namespace Kesto {

// Done here because m_records and this class's overrides still exist; by the time a base
// destructor runs, both are gone.
AbstractResourceFactory::~AbstractResourceFactory() { drainDeferred(); }

// Registering the name lets the log messages below turn a key back into text.
uint32_t AbstractResourceFactory::keyOf(const std::string& name) {
    const uint32_t hash = djb2Hash(name.c_str());
    registerHashedName(hash, name.c_str());
    return hash;
}

void AbstractResourceFactory::use(Resource* r) {
    if (!r) return;
    Record& record = m_records[keyOf(r->getDebugName())];
    // Only the first use stores the pointer and attaches this manager; later uses under the same
    // name just raise the count.
    if (record.uses++ == 0) {
        record.resource = r;
        r->setMemMgr(this);
    }
    cancelDeferredUnuse(r);
}

Resource* AbstractResourceFactory::get(const std::string& name) {
    const uint32_t key = keyOf(name);
    Record* record = &m_records[key];
    if (record->uses++ == 0) {
        Resource* created = create(name);
        // Looked up again because create may itself use the factory and change the map. The use
        // was counted before create, so a nested get of the same name does not create a second
        // object.
        record = &m_records[key];
        record->resource = created;
        if (created) created->setMemMgr(this);
    }
    Resource* r = record->resource;
    if (r) cancelDeferredUnuse(r);
    return r;
}

// The given resource is deleted only when the record holds none of its own.
void AbstractResourceFactory::unuseKey(uint32_t key, Resource* given) {
    auto it = m_records.find(key);
    if (it == m_records.end() || it->second.uses <= 0) {
        printText("ResourceFactory::unuse: \"%s\" has no use here; ignored\n", lookupHashedName(key));
        return;
    }
    // The use count stays as it is while deferring. With uses 1, an unuse and then a get leave
    // uses 2 and one pending; endDefer brings that to 1 and the object survives.
    if (m_deferring) {
        ++it->second.pendingUnuses;
        return;
    }
    if (--it->second.uses == 0) {
        Resource* r = it->second.resource ? it->second.resource : given;
        // The record goes before the object, so a destructor that calls back into the factory no
        // longer finds it.
        m_records.erase(it);
        delete r;
    }
}

void AbstractResourceFactory::unuse(Resource* r) {
    if (!r) return;
    unuseKey(keyOf(r->getDebugName()), r);
}

void AbstractResourceFactory::unuse(const std::string& name) { unuseKey(keyOf(name), nullptr); }

// Loading needs an earlier use or get, since only those make records. Two loads call the
// resource's load once and need two unloads.
void AbstractResourceFactory::loadKey(uint32_t key) {
    auto it = m_records.find(key);
    if (it == m_records.end() || !it->second.resource) {
        printText("ResourceFactory::load: \"%s\" was not taken first; ignored\n", lookupHashedName(key));
        return;
    }
    if (it->second.loads++ == 0) it->second.resource->load();
}

void AbstractResourceFactory::load(Resource* r) {
    if (r) loadKey(keyOf(r->getDebugName()));
}
void AbstractResourceFactory::load(const std::string& name) { loadKey(keyOf(name)); }

void AbstractResourceFactory::unloadKey(uint32_t key) {
    auto it = m_records.find(key);
    if (it == m_records.end() || it->second.loads <= 0) {
        printText("ResourceFactory::unload: \"%s\" has no load here; ignored\n", lookupHashedName(key));
        return;
    }
    if (m_deferring) {
        ++it->second.pendingUnloads;
        return;
    }
    if (--it->second.loads == 0) {
        if (it->second.resource) it->second.resource->unload();
        if (it->second.uses == 0) m_records.erase(it);
    }
}

void AbstractResourceFactory::unload(Resource* r) {
    if (r) unloadKey(keyOf(r->getDebugName()));
}
void AbstractResourceFactory::unload(const std::string& name) { unloadKey(keyOf(name)); }

// The load counts are left untouched, so reloadAll can later load the same set again.
void AbstractResourceFactory::unloadAll() {
    for (auto& [key, record] : m_records)
        if (record.loads > 0 && record.resource) record.resource->unload();
}

void AbstractResourceFactory::reloadAll() {
    for (auto& [key, record] : m_records)
        if (record.loads > 0 && record.resource) record.resource->load();
}

// Adds no use, so the pointer is good only while someone else holds one.
Resource* AbstractResourceFactory::find(uint32_t hash) {
    auto it = m_records.find(hash);
    return it == m_records.end() ? nullptr : it->second.resource;
}

void AbstractResourceFactory::endDefer() {
    // Cleared first, or the replayed drops would be tallied again instead of carried out.
    m_deferring = false;
    auto it = m_records.begin();
    while (it != m_records.end()) {
        const uint32_t key = it->first;
        const int32_t unloads = it->second.pendingUnloads;
        it->second.pendingUnloads = 0;
        // With one use, one load and one pending drop of each, this calls the resource's unload,
        // then the unuse below deletes it. In the other order the record would be gone before the
        // unload could find it.
        for (int32_t i = 0; i < unloads; ++i) unloadKey(key); // loads before uses
        // The unloads may have erased the record, so the old iterator is not trusted here.
        auto again = m_records.find(key);
        int32_t unuses = 0;
        if (again != m_records.end()) {
            unuses = again->second.pendingUnuses;
            again->second.pendingUnuses = 0;
        }
        for (int32_t i = 0; i < unuses; ++i) unuseKey(key, nullptr);
        if (unuses > 0 || m_records.find(key) == m_records.end()) {
            it = m_records.upper_bound(key); // records may have gone: continue after this key
        } else {
            ++it;
        }
    }
}

void AbstractResourceFactory::updateKey(Resource* r) {
    // Searched by pointer, as the old name is no longer known and the new one hashes elsewhere.
    auto it = m_records.begin();
    for (; it != m_records.end(); ++it)
        if (it->second.resource == r) break;
    if (it == m_records.end()) return;
    const uint32_t key = keyOf(r->getDebugName());
    if (key == it->first) return;
    // Copied before the erase, which ends the iterator; counts and pending drops move along with
    // the pointer.
    const Record moved = it->second;
    m_records.erase(it);
    m_records[key] = moved;
}

// Drops still pending under deferral are not yet subtracted.
int32_t AbstractResourceFactory::getUses(uint32_t hash) const {
    auto it = m_records.find(hash);
    return it == m_records.end() ? 0 : it->second.uses;
}
int32_t AbstractResourceFactory::getLoads(uint32_t hash) const {
    auto it = m_records.find(hash);
    return it == m_records.end() ? 0 : it->second.loads;
}

} // namespace Kesto
