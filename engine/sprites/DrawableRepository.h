#pragma once
// The drawable repository: every drawable of the program, read once from a description file and
// the files it includes (the XML form or the key-less binary form), numbered depth-first into one
// flat list, registered with DrawableResourceMgr and found by hashed name. The last repository
// constructed is the global one until it is destroyed.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kesto {

class Drawable;
class DrawableRep;

// One included description: another file (dir and file relative to the including file's
// directory), or in one-file mode a description stored in place.
class DrawableRepInclude : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    DrawableRepInclude();
    virtual ~DrawableRepInclude();
    DrawableRepInclude(DrawableRepInclude&&) noexcept;
    DrawableRepInclude& operator=(DrawableRepInclude&&) noexcept;

    void reflect(ReflectiveFunctor& functor);

    bool oneFileMode = false;
    std::unique_ptr<DrawableRep> rep;
    std::string dir;
    std::string file;
};

// One description file or group: the own drawables with their names, nested groups and includes.
class DrawableRep : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    DrawableRep();
    virtual ~DrawableRep();

    void reflect(ReflectiveFunctor& functor);

    // Rebuilds the name lookup of this description (not of its groups or includes). A repeated
    // name keeps its first index; the later entry is dropped with a message, keeping its index.
    void buildLookup(const char* where);
    // The number of own entries.
    int32_t getOwnCount() const { return static_cast<int32_t>(names.size()); }
    // Own count plus the totals of the groups and includes.
    int32_t getTotalCount() const;
    // Index within this tree, -1 when absent.
    int32_t findLocal(uint32_t nameHash) const;
    // The drawable at a tree index; none for an index outside the tree or an empty entry.
    Drawable* getDrawableAt(int32_t index) const;
    // The name at a tree index; none outside the tree.
    const char* getName(int32_t index) const;
    // Gives up the ownership of a drawable of this tree (its entry becomes empty); false when absent.
    bool forgetDrawable(const Drawable* drawable);

    std::unordered_map<uint32_t, int32_t> lookup;
    std::vector<std::string> names;
    std::vector<Drawable*> drawables; // owned; an entry is none where no drawable was made
    std::vector<std::unique_ptr<DrawableRep>> groups;
    std::vector<DrawableRepInclude> includes;

private:
    void deleteDrawables();
};

class DrawableRepository {
public:
    enum Mode : int32_t { kModeXml = 0,
                          kModeBinary = 1 };

    // Becomes the global repository, reads directory/file in the given form, then names,
    // registers and resolves every drawable.
    DrawableRepository(const char* directory, const char* file, int32_t mode);
    virtual ~DrawableRepository();
    DrawableRepository(const DrawableRepository&) = delete;
    DrawableRepository& operator=(const DrawableRepository&) = delete;

    // The name at a flat index; none without a description or outside the list.
    virtual const char* getName(int32_t index) const;
    // The flat index of that name, -1 when no drawable has it.
    int32_t findIndex(uint32_t nameHash) const;
    // The entry of the flat list; none outside it or for an empty entry.
    Drawable* getDrawable(int32_t index) const;
    int32_t getCount() const { return static_cast<int32_t>(m_drawables.size()); }
    const DrawableRep* getDescription() const { return m_description.get(); }
    // Calls invalidateLayout on every drawable, in index order.
    void invalidateLayouts();

    static DrawableRepository* getGlobal();
    // Deletes a drawable that outlived its repository once its last use is gone; false for a
    // drawable a repository still owns.
    static bool deleteIfOrphaned(Drawable* drawable);

    // Reads a description of the XML form from the resource root (includes followed).
    static std::unique_ptr<DrawableRep> readXmlDescription(const std::string& directory, const std::string& file);
    // Reads a description of the binary form from bytes (only one-file includes); an empty
    // description, with a message naming what, when the bytes are truncated or corrupt.
    static std::unique_ptr<DrawableRep> readBinaryDescription(const void* data, size_t size, const char* what);
    // Reads a description of the XML form from text; includes of other files are followed from
    // the resource root relative to directory.
    static std::unique_ptr<DrawableRep> parseXmlDescription(const char* text, size_t size, const std::string& directory,
                                                            const char* what);

private:
    std::unique_ptr<DrawableRep> m_description;
    std::vector<Drawable*> m_drawables;
};

} // namespace Kesto
