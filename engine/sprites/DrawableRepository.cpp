/*
 * Loads a tree of drawable descriptions and turns it into one flat, numbered list. The constructor
 * picks the XML or the binary reader; both fill a DrawableRep tree through reflect, refuse trees
 * nested too deep and build a name lookup per description, and the XML path then follows includes
 * of other files. The flat order is own entries, then groups, then includes, depth-first;
 * counting, searching by name and locating by index must all walk it the same way. The description
 * tree owns the drawables and the flat list only points at them. On destruction, drawables still
 * in use move from the tree to a shared orphan set, which deleteIfOrphaned empties.
 */
#include "engine/sprites/DrawableRepository.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileResMgr.h"
#include "engine/reflection/ReadBin.h"
#include "engine/reflection/ReadXml.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableGraph.h"
#include "engine/sprites/SpritePaths.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(DrawableRep, "Kesto::DrawableRep", nullptr)
KESTO_DEFINE_CLASS_DESC(DrawableRepInclude, "Kesto::DrawableRepInclude", nullptr)

namespace {

// Not owned. Each constructor overwrites it, and only the repository it points to clears it, so
// destroying the newest one does not make an earlier one global again.
DrawableRepository* s_global = nullptr;

// Drawables still in use when their repository went: deleted with their last use.
std::mutex s_orphansMutex;
std::unordered_set<Drawable*> s_orphans;

// Groups and one-file includes nest descriptions inside one file: a deeper tree is refused, so that
// corrupt data cannot exhaust the stack.
constexpr int32_t kMaxNesting = 64;
// Per thread, so that descriptions read on different threads do not add to each other's depth.
// Each increment in DrawableRep::reflect has its decrement, which brings it back to 0 after a full
// read.
thread_local int32_t t_nesting = 0;
// reflect has no return value, so it reports a refused level here. The readers clear the flag
// before reflectTop and look at it right after; once set it stays set for the rest of that read.
thread_local bool t_tooDeep = false;

// The XML form carries each name on its drawable's element; the key-less form lists the names
// first, then the drawables.
bool isTreeForm(ReflectiveFunctor& f) {
    // The kind of functor decides: the XML reader and writer take the tree form, and every other
    // functor falls to the key-less form.
    return dynamic_cast<ReadXml*>(&f) != nullptr || dynamic_cast<WriteXml*>(&f) != nullptr;
}

// Follows the includes of other files read from the XML form; the chain of files being read
// refuses an include of one of them.
std::unique_ptr<DrawableRep> readXmlTree(const std::string& directory, const std::string& file,
                                         std::vector<std::string>& chain);

void buildLookups(DrawableRep& rep, const char* what);

// Fills in the includes that name another file, each through readXmlTree, which comes back here
// for the file it has read. One-file includes and groups are already in memory and are only
// searched for further includes; their paths count from the same directory, as they belong to the
// same file.
void followIncludes(DrawableRep& rep, const std::string& directory, const char* what, std::vector<std::string>& chain) {
    for (DrawableRepInclude& include : rep.includes) {
        if (include.oneFileMode) {
            if (include.rep) followIncludes(*include.rep, directory, what, chain);
            continue;
        }
        // Every refusal below leaves rep null, which counts as no entries, so a refused include
        // takes up no flat indices.
        include.rep.reset();
        std::string includeDir;
        if (!SpritePaths::joinContained(directory, include.dir, includeDir)) {
            printText("DrawableRepository: %s: the include directory \"%s\" leaves the resource root; refused\n", what,
                      include.dir.c_str());
            continue;
        }
        std::string includePath;
        if (include.file.empty() || !SpritePaths::joinContained(includeDir, include.file, includePath)) {
            printText("DrawableRepository: %s: the include file \"%s\" leaves the resource root; refused\n", what,
                      include.file.c_str());
            continue;
        }
        // The chain holds only the files being read at this moment, so two sibling includes of one
        // file are both followed, while a file that includes itself, directly or through others,
        // is stopped. The size limit bounds the recursion for long chains without a repeat.
        if (std::find(chain.begin(), chain.end(), includePath) != chain.end() ||
            chain.size() >= static_cast<size_t>(kMaxNesting)) {
            printText("DrawableRepository: %s: the include of %s would read it again; refused\n", what,
                      includePath.c_str());
            continue;
        }
        // The path is split because readXmlTree needs the included file's own directory as the
        // base of its includes: ui/menu/a.xml gives ui/menu and a.xml, which are joined to the
        // same string for the chain. Without a slash the directory is empty and the whole path is
        // the file.
        const size_t slash = includePath.rfind('/');
        include.rep = readXmlTree(slash == std::string::npos ? std::string() : includePath.substr(0, slash),
                                  includePath.substr(slash == std::string::npos ? 0 : slash + 1), chain);
    }
    for (auto& group : rep.groups)
        if (group) followIncludes(*group, directory, what, chain);
}

// Always returns a description, empty when the text is missing, unreadable or nested too deep, so
// callers need no null check. Null text is a valid way to ask for the message and the empty
// result.
std::unique_ptr<DrawableRep> parseXmlTree(const char* text, size_t size, const std::string& directory, const char* what,
                                          std::vector<std::string>& chain) {
    auto rep = std::make_unique<DrawableRep>();
    const std::string savedPrefix = getImageNamePrefix();
    setImageNamePrefix(directory);
    ReadXml reader(&getDrawableClassesSet());
    t_tooDeep = false;
    // (A length of 0 would make the reader look for a terminating zero.)
    if (text && size > 0 && reader.parse(text, size)) {
        reflectTop(reader, *rep, nullptr);
        if (t_tooDeep) {
            printText("DrawableRepository: %s nests groups deeper than %d; refused\n", what, kMaxNesting);
            // The tree was cut in the middle of reading, so all of it is dropped, with the
            // drawables made so far, rather than kept in part.
            rep = std::make_unique<DrawableRep>();
        }
    } else {
        printText("DrawableRepository: %s cannot be read; it holds no drawables\n", what);
    }
    t_tooDeep = false;
    // Restored before the includes are followed: each included file sets the prefix to its own
    // directory and puts back what it found.
    setImageNamePrefix(savedPrefix);
    buildLookups(*rep, what);
    followIncludes(*rep, directory, what, chain);
    return rep;
}

std::unique_ptr<DrawableRep> readXmlTree(const std::string& directory, const std::string& file,
                                         std::vector<std::string>& chain) {
    const std::string path = directory.empty() ? file : directory + "/" + file;
    // Pushed before parsing, because the includes are followed inside parseXmlTree and must find
    // this file in the chain. The pop below takes it off again once its whole subtree is read.
    chain.push_back(path);
    std::string bytes;
    std::unique_ptr<DrawableRep> rep;
    if (!SpritePaths::readResource(path, bytes)) {
        rep = parseXmlTree(nullptr, 0, directory, path.c_str(), chain);
    } else {
        rep = parseXmlTree(bytes.data(), bytes.size(), directory, path.c_str(), chain);
    }
    chain.pop_back();
    return rep;
}

// Used for the binary form, where includes of other files are not followed. Their rep stays null,
// so they add nothing to the counts.
void reportEmptyIncludes(const DrawableRep& rep, const char* what) {
    for (const DrawableRepInclude& include : rep.includes) {
        if (!include.oneFileMode)
            printText("DrawableRepository: %s: the include of %s/%s is not stored in the file; it counts as empty\n",
                      what, include.dir.c_str(), include.file.c_str());
        else if (include.rep)
            reportEmptyIncludes(*include.rep, what);
    }
    for (const auto& group : rep.groups)
        if (group) reportEmptyIncludes(*group, what);
}

// The lookups of a description read from one file: its own, its groups' and its one-file includes'.
void buildLookups(DrawableRep& rep, const char* what) {
    // Own entries first, then the nested descriptions; each gets a separate lookup, so a name
    // repeated in another group is not dropped here. findLocal then settles which one is found.
    rep.buildLookup(what);
    for (auto& group : rep.groups)
        if (group) buildLookups(*group, what);
    // Includes of other files are passed over: in the XML form parseXmlTree builds their lookups
    // when it reads them, and in the binary form they have no description.
    for (DrawableRepInclude& include : rep.includes)
        if (include.oneFileMode && include.rep) buildLookups(*include.rep, what);
}

} // namespace

// ---- DrawableRepInclude ------------------------------------------------------------------------

DrawableRepInclude::DrawableRepInclude() = default;
// Defined here, where DrawableRep is a complete type, which destroying the unique_ptr requires;
// the header only declares that class ahead of this one.
DrawableRepInclude::~DrawableRepInclude() = default;
// The declared destructor suppresses the implicit moves and the unique_ptr rules out copying, so
// the vector of includes needs these two to grow.
DrawableRepInclude::DrawableRepInclude(DrawableRepInclude&&) noexcept = default;
DrawableRepInclude& DrawableRepInclude::operator=(DrawableRepInclude&&) noexcept = default;

// The order of the fields is part of the key-less format. The mode flag has to be read before the
// early return, since it decides whether a nested description follows.
void DrawableRepInclude::reflect(ReflectiveFunctor& f) {
    reflectField(f, file, "file");
    reflectField(f, dir, "dir");
    reflectField(f, oneFileMode, "m_oneFileMode");
    if (!oneFileMode) return;
    if (!rep) rep = std::make_unique<DrawableRep>();
    reflectObject(f, *rep, "rep");
}

// ---- DrawableRep -------------------------------------------------------------------------------

DrawableRep::DrawableRep() = default;

// Deletes only the own drawables, which are raw pointers; groups and includes go with their
// unique_ptrs and delete theirs in the same way.
DrawableRep::~DrawableRep() { deleteDrawables(); }

void DrawableRep::deleteDrawables() {
    for (Drawable* d : drawables) delete d;
    drawables.clear();
}

void DrawableRep::reflect(ReflectiveFunctor& f) {
    // Groups and one-file includes both pass through here, so one counter covers any mix of them.
    // Depths 0 to 63 are read; the next level sets the flag and returns before the increment,
    // which keeps the counter balanced.
    if (t_nesting >= kMaxNesting) {
        t_tooDeep = true;
        return;
    }
    ++t_nesting;
    // Reading replaces what was there. The old drawables are deleted first, as the pointers to
    // them are about to be overwritten.
    if (f.isReading()) {
        deleteDrawables();
        names.clear();
        lookup.clear();
    }
    if (isTreeForm(f)) {
        // Each element of "drawables" carries its drawable's name.
        const int32_t n = f.beginVector(&drawables, getOwnCount(), "drawables", nullptr);
        if (n >= 0) {
            // Both vectors get the same length: getOwnCount comes from names, while buildLookup
            // and getDrawableAt use the same index in drawables.
            names.resize(static_cast<size_t>(n));
            drawables.resize(static_cast<size_t>(n), nullptr);
            for (int32_t i = 0; i < n; ++i) {
                f.setIndex(i, "drawables", &drawables[static_cast<size_t>(i)]);
                reflectField(f, names[static_cast<size_t>(i)], "name");
                // The name is read first because this object takes it; it lives for one turn of
                // the loop and so spans the reading of this one drawable.
                const DrawableBeingRead beingRead(names[static_cast<size_t>(i)]);
                reflectPointer(f, drawables[static_cast<size_t>(i)], nullptr);
                f.endElement();
            }
        }
        f.endVector("drawables");
    } else {
        // The names first, then as many drawables.
        reflectField(f, names, "name");
        // This form stores no count for the drawables; the number of names gives it.
        drawables.resize(names.size(), nullptr);
        for (size_t i = 0; i < drawables.size(); ++i) {
            const DrawableBeingRead beingRead(names[i]);
            reflectPointer(f, drawables[i], nullptr);
        }
    }

    const int32_t groupCount = f.beginVector(&groups, static_cast<int32_t>(groups.size()), "groups", nullptr);
    if (groupCount >= 0) {
        groups.resize(static_cast<size_t>(groupCount));
        for (int32_t i = 0; i < groupCount; ++i) {
            auto& group = groups[static_cast<size_t>(i)];
            f.setIndex(i, "groups", &group);
            // When reading, the resize above leaves new slots null, and reflectObject needs an
            // object to fill.
            if (!group) group = std::make_unique<DrawableRep>();
            reflectObject(f, *group, nullptr);
            f.endElement();
        }
    }
    f.endVector("groups");
    reflectField(f, includes, "includes");
    --t_nesting;
}

// Needs names and drawables of equal length. For the names a, b, a the lookup becomes a to 0 and b
// to 1, entry 2 loses its drawable, and the own count stays 3, so no later flat index moves. An
// entry without a drawable still claims its name, so a found index can lead to a null drawable.
void DrawableRep::buildLookup(const char* where) {
    lookup.clear();
    lookup.max_load_factor(1.0f);
    for (size_t i = 0; i < names.size(); ++i) {
        const uint32_t hash = djb2Hash(names[i].c_str());
        registerHashedName(hash, names[i].c_str());
        if (!drawables[i]) {
            printText("DrawableRepository: %s: \"%s\" (entry %zu) is of no drawable class; skipped\n", where,
                      names[i].c_str(), i);
        }
        // findLocal keeps 0 for "no name", so such an entry is reachable by index only and is not
        // checked for repeats.
        if (hash == 0) continue;
        const auto [it, inserted] = lookup.emplace(hash, static_cast<int32_t>(i));
        if (!inserted) {
            // The first entry keeps the name; the later one stays an empty entry at its index.
            printText("DrawableRepository: %s: \"%s\" is listed again (entry %zu); the first one is kept\n", where,
                      names[i].c_str(), i);
            // Must happen before the repository copies the pointers into its flat list, as it does
            // when called from the read functions.
            delete drawables[i];
            drawables[i] = nullptr;
        }
    }
}

// Only empties the entry and deletes nothing: the caller becomes the owner. The index stays in
// place, and the search ends at the first match.
bool DrawableRep::forgetDrawable(const Drawable* drawable) {
    for (Drawable*& d : drawables) {
        if (d == drawable) {
            d = nullptr;
            return true;
        }
    }
    for (auto& group : groups)
        if (group && group->forgetDrawable(drawable)) return true;
    for (DrawableRepInclude& include : includes)
        if (include.rep && include.rep->forgetDrawable(drawable)) return true;
    return false;
}

// Walks the whole subtree on each call, so it follows changes to the tree without a stored count.
// Empty entries are counted too, since they keep their index.
int32_t DrawableRep::getTotalCount() const {
    int32_t total = getOwnCount();
    for (const auto& group : groups)
        if (group) total += group->getTotalCount();
    for (const DrawableRepInclude& include : includes)
        if (include.rep) total += include.rep->getTotalCount();
    return total;
}

// Tries the own lookup, then each group and include in flat order, so among equal names in
// different descriptions the lowest flat index wins. With 3 own entries, a group of 2 and an
// include, a hit at 1 in the include gives 1 + 3 + 2 = 6.
int32_t DrawableRep::findLocal(uint32_t nameHash) const {
    if (nameHash == 0) return -1;
    if (auto it = lookup.find(nameHash); it != lookup.end()) return it->second;
    int32_t offset = getOwnCount();
    for (const auto& group : groups) {
        if (!group) continue;
        const int32_t hit = group->findLocal(nameHash);
        if (hit >= 0) return hit + offset;
        offset += group->getTotalCount();
    }
    for (const DrawableRepInclude& include : includes) {
        if (!include.rep) continue;
        const int32_t hit = include.rep->findLocal(nameHash);
        if (hit >= 0) return hit + offset;
        offset += include.rep->getTotalCount();
    }
    return -1;
}

namespace {
// The description and local index that a tree index falls in; null outside the tree.
const DrawableRep* locate(const DrawableRep* rep, int32_t& index) {
    // Undoes the offsets of findLocal, one level per turn. With 3 own entries, a group of 2 and an
    // include of 4, index 6 becomes 3 after the own entries and 1 after the group, so it is entry
    // 1 of the include. The index is changed in place and means something only when a description
    // is returned.
    while (rep && index >= 0) {
        if (index < rep->getOwnCount()) return rep;
        index -= rep->getOwnCount();
        const DrawableRep* next = nullptr;
        for (const auto& group : rep->groups) {
            if (!group) continue;
            const int32_t total = group->getTotalCount();
            if (index < total) {
                next = group.get();
                break;
            }
            index -= total;
        }
        if (!next) {
            for (const DrawableRepInclude& include : rep->includes) {
                if (!include.rep) continue;
                const int32_t total = include.rep->getTotalCount();
                if (index < total) {
                    next = include.rep.get();
                    break;
                }
                index -= total;
            }
        }
        rep = next;
    }
    return nullptr;
}
} // namespace

Drawable* DrawableRep::getDrawableAt(int32_t index) const {
    const DrawableRep* rep = locate(this, index);
    return rep ? rep->drawables[static_cast<size_t>(index)] : nullptr;
}

const char* DrawableRep::getName(int32_t index) const {
    const DrawableRep* rep = locate(this, index);
    return rep ? rep->names[static_cast<size_t>(index)].c_str() : nullptr;
}

// ---- DrawableRepository ------------------------------------------------------------------------

std::unique_ptr<DrawableRep> DrawableRepository::parseXmlDescription(const char* text, size_t size,
                                                                     const std::string& directory, const char* what) {
    // The text has no path of its own to enter, so includes are checked only against the files
    // read from here on.
    std::vector<std::string> chain;
    return parseXmlTree(text, size, directory, what, chain);
}

std::unique_ptr<DrawableRep> DrawableRepository::readXmlDescription(const std::string& directory,
                                                                    const std::string& file) {
    std::vector<std::string> chain;
    return readXmlTree(directory, file, chain);
}

std::unique_ptr<DrawableRep> DrawableRepository::readBinaryDescription(const void* data, size_t size,
                                                                       const char* what) {
    auto rep = std::make_unique<DrawableRep>();
    // Image names of the binary form are taken as they are stored.
    const std::string savedPrefix = getImageNamePrefix();
    // Set before the read and put back after it, because the prefix is shared state that a
    // surrounding XML read may have set.
    setImageNamePrefix(std::string());
    ReadBin reader;
    reader.setClassesSet(&getDrawableClassesSet());
    reader.setSource(data, size);
    t_tooDeep = false;
    reflectTop(reader, *rep, nullptr);
    // Taken before the flag is cleared. Both ways of failing leave a partly filled tree, which is
    // given up for an empty one below.
    const bool refused = reader.failed() || t_tooDeep;
    t_tooDeep = false;
    setImageNamePrefix(savedPrefix);
    if (refused) {
        printText("DrawableRepository: %s is truncated or corrupt (%s); it holds no drawables\n", what,
                  reader.failed() ? reader.getErrorText().c_str() : "nested too deep");
        return std::make_unique<DrawableRep>();
    }
    reportEmptyIncludes(*rep, what);
    buildLookups(*rep, what);
    return rep;
}

DrawableRepository::DrawableRepository(const char* directory, const char* file, int32_t mode) {
    // Set before anything is read, so getGlobal already returns this repository while the
    // drawables are read and resolved.
    s_global = this;
    const std::string dir = directory ? directory : "";
    const std::string name = file ? file : "";
    const std::string path = dir.empty() ? name : dir + "/" + name;
    if (mode == kModeXml) {
        m_description = readXmlDescription(dir, name);
    } else if (mode == kModeBinary) {
        FileResMgr* files = FileResMgrHandle::getResourceMgr();
        File* f = files->useAndLoad(path.c_str());
        uint32_t size = 0;
        const uint8_t* data = f ? f->getData(&size) : nullptr;
        if (data) {
            m_description = readBinaryDescription(data, size, path.c_str());
        } else {
            printText("DrawableRepository: %s cannot be read; it holds no drawables\n", path.c_str());
            m_description = std::make_unique<DrawableRep>();
        }
        // The bytes come from this file, so it is given back only after the description has been
        // built from them.
        if (f) {
            Resource::release(f);
            Resource::unuse(f);
        }
    } else {
        printText("DrawableRepository: %s: unknown description mode %d; no drawables\n", path.c_str(), mode);
        // Leaves the description null and the flat list empty; the getters check for this, so
        // every lookup comes back empty or -1.
        return;
    }

    const int32_t total = m_description->getTotalCount();
    m_drawables.assign(static_cast<size_t>(total), nullptr);
    // Index and name are set before registering and resolving, so both steps see them. While
    // drawable i resolves, later entries of the flat list are still null, though findIndex already
    // covers the whole tree.
    for (int32_t i = 0; i < total; ++i) {
        Drawable* d = m_description->getDrawableAt(i);
        m_drawables[static_cast<size_t>(i)] = d;
        if (!d) continue;
        d->setRepositoryIndex(i);
        d->setName(m_description->getName(i));
        registerDrawable(d);
        d->resolveReferences();
    }
    // Has to wait for the loop to end, as it analyses the graph of the whole list and needs every
    // reference resolved.
    finishDrawableReferences(m_drawables);
}

DrawableRepository::~DrawableRepository() {
    // A repository constructed later may have taken over; it must stay global.
    if (s_global == this) s_global = nullptr;
    for (Drawable* d : m_drawables) {
        if (!d || !d->getOwner()) continue;
        // Gives back one use, then asks for the owner again. A drawable that still has one is
        // taken out of the description before it joins the orphans, so that it has exactly one
        // place that deletes it.
        Resource::unuse(d);
        // A view still holds a use: the drawable stays alive (and managed) until it gives it back.
        if (d->getOwner() && m_description && m_description->forgetDrawable(d)) {
            printText("DrawableRepository: \"%s\" is still in use; it outlives the repository\n", d->getName().c_str());
            std::lock_guard<std::mutex> lock(s_orphansMutex);
            s_orphans.insert(d);
        }
    }
    m_drawables.clear();
    // Deletes the drawables that were not handed to the orphans.
    m_description.reset();
}

const char* DrawableRepository::getName(int32_t index) const {
    if (!m_description || index < 0 || index >= getCount()) return nullptr;
    return m_description->getName(index);
}

int32_t DrawableRepository::findIndex(uint32_t nameHash) const {
    return m_description ? m_description->findLocal(nameHash) : -1;
}

Drawable* DrawableRepository::getDrawable(int32_t index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    return m_drawables[static_cast<size_t>(index)];
}

void DrawableRepository::invalidateLayouts() {
    for (Drawable* d : m_drawables)
        if (d) d->invalidateLayout();
}

DrawableRepository* DrawableRepository::getGlobal() { return s_global; }

bool DrawableRepository::deleteIfOrphaned(Drawable* drawable) {
    {
        std::lock_guard<std::mutex> lock(s_orphansMutex);
        // The erase decides who deletes: of several callers with the same drawable only one gets
        // past it. The lock ends before the delete, since the mutex is not recursive and a
        // destructor leading back here would block on it.
        if (s_orphans.erase(drawable) == 0) return false;
    }
    delete drawable;
    return true;
}

} // namespace Kesto
