#pragma once
// Drawables: the shared, reflected definitions of every 2D visual (read from the drawable
// repository and found by hashed name), the views that play one instance of a definition, the
// manager that counts their uses and loads, the drawable class set, and the lookups and
// view-creation functions over the global repository. Also the image-name and drawable-reference
// reading rules of drawable data, and the shared draw-transform and platform-list stacks.

#include "engine/graphics/GameElement.h"
#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Matrix44.h"
#include "engine/reflection/Reflective.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

#include <cstdint>
#include <string>

namespace Kesto {

class Graphic;
class PlayerFactory;
class PlatformList;
class SubImage;

// A resource that creates players (run-time elements) of itself.
class Playable : public Resource {
public:
    // A new element owned by the caller, or none.
    virtual GameElement* createPlayer(PlayerFactory* factory) {
        (void)factory;
        return nullptr;
    }
};

class Drawable : public Playable, public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    Drawable() = default;
    ~Drawable() override = default;

    void load() override {}
    void unload() override {}
    std::string getDebugName() const override { return m_name; }
    // The repository index: the id under which DrawableResourceMgr keeps the drawable.
    uint32_t getId() const override { return static_cast<uint32_t>(m_repositoryIndex); }
    GameElement* createPlayer(PlayerFactory* factory) override {
        (void)factory;
        return nullptr;
    }
    void reflect(ReflectiveFunctor& functor) override { (void)functor; }

    // Image kinds draw their picture at the origin of the graphic's current matrix.
    virtual void draw(Graphic* graphic) { (void)graphic; }
    virtual bool isEmpty() { return false; }
    virtual int32_t getStateIndex(uint32_t nameHash) {
        (void)nameHash;
        return -1;
    }
    virtual bool hitTest(Graphic* graphic, float x, float y) {
        (void)graphic, (void)x, (void)y;
        return false;
    }
    virtual AARectangle getBounds() { return AARectangle(); }
    // The same as createPlayer for every kind: a new view owned by the caller.
    virtual GameElement* createView(PlayerFactory* factory) {
        (void)factory;
        return nullptr;
    }
    // Turns the name hashes of drawable references into drawables.
    virtual void resolveReferences() {}
    // Called on every drawable once every drawable's references are resolved.
    virtual void finishReferences() {}
    // Drops placement that depends on the screen size.
    virtual void invalidateLayout() {}
    // The drawables a container builds views of (bundle elements, animation frames), after its
    // references are resolved; none for the other kinds. A part may be none.
    virtual int32_t getPartCount() { return 0; }
    virtual Drawable* getPart(int32_t index) {
        (void)index;
        return nullptr;
    }
    // Cuts the part at the index: from then on it is none. False for a part the kind cannot drop.
    virtual bool dropPart(int32_t index) {
        (void)index;
        return false;
    }

    void setRepositoryIndex(int32_t index) { m_repositoryIndex = index; }
    int32_t getRepositoryIndex() const { return m_repositoryIndex; }
    // Stores the name and its hashed name (registered with the name database).
    void setName(const char* name);
    const std::string& getName() const { return m_name; }
    uint32_t getNameHash() const { return m_nameHash; }

private:
    uint32_t m_nameHash = 0;
    int32_t m_repositoryIndex = -1;
    std::string m_name;
};

// A view plays one instance of a drawable. It holds one use of its drawable for its whole life.
class View : public GameElement {
public:
    virtual Drawable* getDrawable() { return nullptr; }
    AARectangle getBoundingBox() override {
        Drawable* drawable = getDrawable();
        return drawable ? drawable->getBounds() : AARectangle();
    }
};

// The manager of the repository's drawables. A drawable's key is its repository index plus
// kKeyBase and its id is the index; the repository owns the objects, so destroying an entry only
// detaches the drawable.
class DrawableResourceMgr : public ThreadSafeResourceMgrT_NoCreate<Drawable, unsigned long> {
public:
    static constexpr unsigned long kKeyBase = 0x1000000;

    // The drawable the global repository holds at index key - kKeyBase (none outside it).
    Drawable* create(unsigned long key) override;
    // Detaches the drawable (deleting one that outlived its repository).
    void destroy(Resource* r) override;
    uint32_t keyToId(unsigned long key) override { return static_cast<uint32_t>(key - kKeyBase); }
    const char* getTypeName() override { return "Drawable"; }

    // Uses and loads run on the calling thread.
    static DrawableResourceMgr* getInstance(); // process-wide by nature: the loaded drawables every view shares
};

// The class set of the repository readers: only these classes can appear in a repository file.
// Built on the first call and kept for the life of the program.
const ClassesSet& getDrawableClassesSet();

// The reserved state names shared by the kinds with named states.
constexpr uint32_t kStateStart = djb2Hash("start");
constexpr uint32_t kStateStop = djb2Hash("stop");
constexpr uint32_t kStateFinished = djb2Hash("finished");
// Registers the reserved state names with the name database (once).
void registerReservedStateNames();

// Hands the drawable to DrawableResourceMgr (one use); nothing for none.
void registerDrawable(Drawable* drawable);
// One more use through DrawableResourceMgr when the drawable is managed; nothing otherwise.
void useRegisteredDrawable(Drawable* drawable);
// The drawable of that name with one more use and one more load; none for 0 or an unknown name.
Drawable* getDrawableByHash(uint32_t nameHash);
// Gives back what getDrawableByHash took; nothing for 0 or an unknown name.
void releaseDrawableByHash(uint32_t nameHash);
// A new view of the drawable at that index (through the factory when one is given), with one
// use taken through the default memory manager; none for a negative or unknown index.
GameElement* createViewOfDrawableIndex(int32_t index, PlayerFactory* factory);
GameElement* createViewOfDrawableHash(uint32_t nameHash, PlayerFactory* factory);
// A new view of the drawable of that name, registered with no memory manager; none without a
// global repository or for a name no drawable has.
GameElement* createDrawableView(uint32_t nameHash, PlayerFactory* factory);
// The drawable of that name with one use when it is a sub-image; otherwise none, and no use kept.
SubImage* getSubImageByHash(uint32_t nameHash);

// The name of the drawable the repository is reading on this thread ("" outside a read), for
// messages about its data.
const char* getDrawableBeingRead();
// Names the drawable being read while it lives.
class DrawableBeingRead {
public:
    explicit DrawableBeingRead(const std::string& name);
    ~DrawableBeingRead();
    DrawableBeingRead(const DrawableBeingRead&) = delete;
    DrawableBeingRead& operator=(const DrawableBeingRead&) = delete;

private:
    const std::string* m_saved;
};

// The directory image names of drawable data are read relative to (empty: none).
const std::string& getImageNamePrefix();
void setImageNamePrefix(const std::string& prefix);
// Reads an image name ("_png" / "_pvr" endings read as ".png" / ".pvr", then prefixed) or writes
// it unchanged. A name that leaves the resource root is refused with a message and left empty.
void reflectImageName(ReflectiveFunctor& functor, std::string& name, const char* key);
// A drawable reference: the referenced name's hash after reading (0 for "-" or an empty name),
// the drawable once resolved.
union DrawableRef {
    uint64_t hash;
    Drawable* drawable;
};
void reflectDrawableRef(ReflectiveFunctor& functor, DrawableRef& ref, const char* key);
// Turns a read name hash into the drawable of the global repository (none when unknown).
void resolveDrawableRef(DrawableRef& ref);

// The view of a container's part (a bundle element, an animation frame): the factory's
// createPlayer of it when a factory is given, else the part's own createPlayer with no factory;
// none for no part.
GameElement* createPartView(Drawable* part, PlayerFactory* factory);
// The view of a named part: asked of the factory under the part's name (and its own box when one
// is given), the name popped afterwards. The part may be none: the factory may still supply a view
// for the name.
GameElement* createNamedPartView(Drawable* part, PlayerFactory& factory, const char* name, const AARectangle* box);

// Opens an element-name scope of the factory for its own life; nothing without a factory or for
// an empty name.
class PlayerNameScope {
public:
    PlayerNameScope(PlayerFactory* factory, const std::string& name);
    ~PlayerNameScope();
    PlayerNameScope(const PlayerNameScope&) = delete;
    PlayerNameScope& operator=(const PlayerNameScope&) = delete;

private:
    PlayerFactory* m_factory;
};

// Whether target is part (directly or further down) of the parts of from, or from itself. A
// container whose parts lead back to it would build views without end.
bool drawableLeadsTo(Drawable* from, const Drawable* target);

// The shared draw-transform stacks: a matrix pushed with its inverse.
void pushDrawTransform(const Matrix44& matrix);
Matrix44 popDrawTransform();
// The top matrix, or the identity when the stack is empty; likewise for its inverse.
Matrix44 getDrawTransform();
Matrix44 getDrawTransformInverse();
// The platform lists of the enclosing bundle views (none when nothing is pushed).
void pushBGPlatformList(PlatformList* list);
PlatformList* popBGPlatformList();
PlatformList* getBGPlatformList();
void pushFGPlatformList(PlatformList* list);
PlatformList* popFGPlatformList();
PlatformList* getFGPlatformList();

} // namespace Kesto
