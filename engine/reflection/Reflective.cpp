/*
 * Finds class descriptions by name hash, creates objects from them, and gives visitors default
 * handling of hashed names and byte arrays. A ClassesSet keeps pairs of hash and description in
 * sorted order; createReflective looks a hash up, checks the parent chain and then calls create.
 * One shared default set pointer, null until setDefault is called, serves callers that pass no
 * set.
 */
#include "engine/reflection/Reflective.h"

#include "engine/core/log/Log.h"

#include <algorithm>

namespace Kesto {

const FieldAttributes::Entry* FieldAttributes::find(int32_t kind) const {
    for (int32_t i = 0; i <= lastIndex && i < 2; ++i) {
        if (entries[i].kind == kind) return &entries[i];
    }
    return nullptr;
}

FieldAttributes& FieldAttributes::add(int32_t kind, int32_t a, int32_t b) {
    KESTO_ASSERT(lastIndex < 1, "a field takes at most two attributes");
    Entry& e = entries[++lastIndex];
    e.kind = kind;
    e.a.i = a;
    e.b.i = b;
    return *this;
}

FieldAttributes& FieldAttributes::addFloat(int32_t kind, float a, float b) {
    add(kind);
    entries[lastIndex].a.f = a;
    entries[lastIndex].b.f = b;
    return *this;
}

// Only the pointer to className is kept, so the text must outlive the description.
Reflective::ClassDesc::ClassDesc(const char* className, const ClassDesc* parentDesc)
    : hashedName(djb2Hash(className)), name(className), parent(parentDesc) {
    registerHashedName(hashedName, className);
}

bool Reflective::ClassDesc::isA(const ClassDesc* base) const {
    // Descriptions are compared by address, so a class must have a single one. A null base gives
    // false.
    for (const ClassDesc* d = this; d; d = d->parent) {
        if (d == base) return true;
    }
    return false;
}

namespace {
ClassesSet* s_defaultSet = nullptr;

template <class Entries>
auto lowerBound(Entries& entries, uint32_t hash) {
    return std::lower_bound(entries.begin(), entries.end(), hash,
                            [](const auto& entry, uint32_t h) { return entry.first < h; });
}
} // namespace

const Reflective::ClassDesc* ClassesSet::findClass(uint32_t hashedName) const {
    auto it = lowerBound(m_entries, hashedName);
    if (it != m_entries.end() && it->first == hashedName) return it->second;
    // Own entries win over those of children, which are searched depth first in the order added.
    // The sets must not form a cycle, or an unknown hash would recurse without end.
    for (const ClassesSet* child : m_children) {
        if (const Reflective::ClassDesc* d = child->findClass(hashedName)) return d;
    }
    return nullptr;
}

Reflective* ClassesSet::create(const uint32_t* hashedName) const {
    const Reflective::ClassDesc* d = findClass(*hashedName);
    return d ? d->create() : nullptr;
}

void ClassesSet::registerClass(Reflective::ClassDesc* desc, Reflective::CreateFunction createFn) {
    auto it = lowerBound(m_entries, desc->hashedName);
    if (it == m_entries.end() || it->first != desc->hashedName) {
        // Inserting at the lower bound keeps the order that the binary search needs: with hashes
        // 10 and 30, 20 goes before 30. The iterator is reassigned because insertion may
        // invalidate it.
        it = m_entries.insert(it, {desc->hashedName, nullptr});
    }
    it->second = desc;
    desc->createFunction = createFn;
}

void ClassesSet::registerClassWithParent(Reflective::ClassDesc* desc, Reflective::CreateFunction createFn) {
    registerClass(desc, nullptr);
    // registerClass stores its null argument as the creation function, so the real one must be set
    // after it.
    desc->createFunction = createFn;
}

ClassesSet* ClassesSet::getDefault() { return s_defaultSet; }
void ClassesSet::setDefault(ClassesSet* set) { s_defaultSet = set; }
ClassesSet& ClassesSet::staticDefault() {
    static ClassesSet set;
    return set;
}

Reflective* createReflective(const ClassesSet* set, uint32_t hashedName, const Reflective::ClassDesc* expected,
                             std::string* error) {
    if (!set) set = ClassesSet::getDefault();
    const Reflective::ClassDesc* desc = set ? set->findClass(hashedName) : nullptr;
    if (!desc) {
        if (error) *error = "Unknown class " + std::to_string(hashedName) + " \"" + lookupHashedName(hashedName) + "\".";
        return nullptr;
    }
    // Checked before create, so an object of the wrong class is never built.
    if (expected && !desc->isA(expected)) {
        if (error) *error = std::string("Class \"") + desc->name + "\" is not a \"" + expected->name + "\".";
        return nullptr;
    }
    Reflective* object = desc->create();
    if (!object && error) *error = std::string("Class \"") + desc->name + "\" cannot be created.";
    return object;
}

void ReflectiveFunctor::reflectHashedName(HashedName* v, const char* key, const FieldAttributes* attrs) {
    reflect(&v->value, key, attrs);
    v->value = identityHashedName(v->value);
}

int32_t ReflectiveFunctor::reflectVector(uint8_t* bytes, const char* key, uint32_t capacity,
                                         const FieldAttributes* attrs) {
    int32_t n = beginVector(bytes, static_cast<int32_t>(capacity), key, attrs);
    if (n >= 0) {
        // The array is fixed, so a larger count from the visitor is cut: 6 with capacity 4 visits
        // 4 elements.
        if (static_cast<uint32_t>(n) > capacity) n = static_cast<int32_t>(capacity);
        const bool oneLine = hasAttribute(attrs, kFieldOneLine);
        if (oneLine) raiseOneLine();
        for (int32_t i = 0; i < n; ++i) {
            setIndex(i, key, &bytes[i]);
            reflect(&bytes[i], nullptr, nullptr);
            endElement();
        }
        if (oneLine) lowerOneLine();
    }
    // Runs even when beginVector answered a negative count, so begin and end stay paired.
    endVector(key);
    return n;
}

} // namespace Kesto
