/*
 * Ties drawables to the global repository, the resource manager and the views that play them. A
 * name is hashed, the hash is looked up as a repository index, and kKeyBase plus that index is the
 * manager's key, from which create finds the drawable again. Functions that build a view from a
 * hash or index hold a use of the drawable just while the view is made. References are read as
 * hashes and become pointers in a later step. The transform and platform-list stacks are shared by
 * all threads, guarded by one mutex, and rely on pushes and pops being nested.
 */
#include "engine/sprites/Drawable.h"

#include "engine/sprites/PlayerFactory.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/resources/ResourceMemMgr.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/Generator.h"
#include "engine/sprites/ImagesAnimation.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/PatchSI.h"
#include "engine/sprites/PolygonSubImage.h"
#include "engine/sprites/SpritePaths.h"
#include "engine/sprites/SubImage.h"
#include "engine/sprites/TransformerClasses.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Drawable, "Kesto::Drawable", nullptr)

void Drawable::setName(const char* name) {
    // A null name is stored as the empty string, and the hash is taken from the stored text, so
    // the two stay in step.
    m_name = name ? name : "";
    m_nameHash = djb2Hash(m_name.c_str());
    registerHashedName(m_nameHash, m_name.c_str());
}

// ---- manager -----------------------------------------------------------------------------------

Drawable* DrawableResourceMgr::create(unsigned long key) {
    DrawableRepository* repository = DrawableRepository::getGlobal();
    // A key below kKeyBase would wrap around in the unsigned subtraction. Key kKeyBase + 7 leads
    // to repository entry 7.
    if (!repository || key < kKeyBase) return nullptr;
    return repository->getDrawable(static_cast<int32_t>(key - kKeyBase));
}

void DrawableResourceMgr::destroy(Resource* r) {
    // The owner is cleared before the repository decides whether the drawable is orphaned; the
    // manager does not delete it itself.
    r->setOwner(nullptr);
    DrawableRepository::deleteIfOrphaned(static_cast<Drawable*>(r));
}

DrawableResourceMgr* DrawableResourceMgr::getInstance() { return TResH<DrawableResourceMgr, 0u>::getResourceMgr(); }

// ---- class set ---------------------------------------------------------------------------------

const ClassesSet& getDrawableClassesSet() {
    // Built on the first call and never deleted, so references to the set stay valid until the
    // process ends. A new reflected drawable or part class has to be added here to belong to the
    // set.
    static ClassesSet* set = [] {
        registerReservedStateNames();
        auto* s = new ClassesSet();
        s->registerClass(&DrawableRep::classDesc());
        s->registerClass(&Drawable::classDesc());
        s->registerClass(&SimpleImage::classDesc());
        s->registerClass(&SubImage::classDesc());
        s->registerClass(&ImagesAnimation::classDesc());
        s->registerClass(&ImagesAnimation::Frame::classDesc());
        s->registerClass(&ImagesAssembly::classDesc());
        s->registerClass(&ImagesAssembly::AssemblyElement::classDesc());
        s->registerClass(&DrawableBundle::classDesc());
        s->registerClass(&DrawableBundle::BundleElement::classDesc());
        s->registerClass(&PolygonSubImage::classDesc());
        s->registerClass(&PolygonBone::classDesc());
        s->registerClass(&PolygonPoint::classDesc());
        s->registerClass(&Particle::classDesc());
        s->registerClass(&ParticleState::classDesc());
        registerTransformerClasses(*s);
        s->registerClass(&Generator::classDesc());
        s->registerClass(&PatchSI::classDesc());
        s->registerClass(&Sprites::PatchSIBone::classDesc());
        s->registerClass(&Sprites::PatchSIControlPoint::classDesc());
        s->registerClass(&Sprites::PatchSIQuad::classDesc());
        s->registerClass(&Sprites::PatchSISide::classDesc());
        s->registerClass(&AnimatedSkinedMeshSprite::classDesc());
        s->registerClass(&Sprites::AnimatedBone::classDesc());
        s->registerClass(&Sprites::AnimatedBoneState::classDesc());
        s->registerClass(&Sprites::ASMRef::classDesc());
        s->registerClass(&Sprites::ASMState::classDesc());
        return s;
    }();
    return *set;
}

void registerReservedStateNames() {
    static const bool once = [] {
        registerHashedName(kStateStart, "start");
        registerHashedName(kStateStop, "stop");
        registerHashedName(kStateFinished, "finished");
        return true;
    }();
    (void)once;
}

// ---- lookups and views -------------------------------------------------------------------------

namespace {
unsigned long keyOfIndex(int32_t index) { return DrawableResourceMgr::kKeyBase + static_cast<unsigned long>(index); }

int32_t indexOfHash(uint32_t nameHash) {
    DrawableRepository* repository = DrawableRepository::getGlobal();
    // Hash 0 means no drawable, as it does in a DrawableRef, so it is not looked up.
    if (!repository || nameHash == 0) return -1;
    const int32_t index = repository->findIndex(nameHash);
    // An empty entry (a drawable that could not be made) answers like an unknown name.
    return index >= 0 && repository->getDrawable(index) ? index : -1;
}

// A factory, when given, decides how the view is made; otherwise the drawable makes its own. The
// drawable must not be null here, which createPartView checks for its callers.
GameElement* viewOf(Drawable* drawable, PlayerFactory* factory) {
    return factory ? factory->createPlayer(drawable) : drawable->createPlayer(nullptr);
}
} // namespace

void registerDrawable(Drawable* drawable) {
    if (drawable) ResourceMgr::addResource(DrawableResourceMgr::getInstance(), drawable);
}

void useRegisteredDrawable(Drawable* drawable) {
    // A drawable without an owner is not under the manager, so no use is counted for it.
    // BundleView gives its use back through unuseIfManaged.
    if (drawable && drawable->getOwner()) DrawableResourceMgr::getInstance()->findAndUse(drawable->getId());
}

Drawable* getDrawableByHash(uint32_t nameHash) {
    const int32_t index = indexOfHash(nameHash);
    if (index < 0) return nullptr;
    // The use and the load taken here stay with the caller, unlike the passing use in the view
    // functions below.
    return DrawableResourceMgr::getInstance()->useAndLoad(keyOfIndex(index));
}

void releaseDrawableByHash(uint32_t nameHash) {
    const int32_t index = indexOfHash(nameHash);
    if (index < 0) return;
    if (Drawable* drawable = DrawableResourceMgr::getInstance()->find(static_cast<uint32_t>(index))) {
        Resource::release(drawable);
        Resource::unuse(drawable);
    }
}

GameElement* createViewOfDrawableIndex(int32_t index, PlayerFactory* factory) {
    DrawableRepository* repository = DrawableRepository::getGlobal();
    if (index < 0 || !repository || !repository->getDrawable(index)) return nullptr;
    // This use spans the creation alone. A view that needs the drawable for longer takes its own,
    // as BundleView does through useRegisteredDrawable, before this one is given back.
    Drawable* drawable = DrawableResourceMgr::getInstance()->use(keyOfIndex(index));
    if (!drawable) return nullptr;
    GameElement* view = viewOf(drawable, factory);
    // createDrawableView returns its view without this step, so the two functions are not
    // interchangeable for a caller.
    if (view) Resource::memUseOrDefault(view);
    Resource::unuse(drawable);
    return view;
}

GameElement* createViewOfDrawableHash(uint32_t nameHash, PlayerFactory* factory) {
    const int32_t index = indexOfHash(nameHash);
    return index < 0 ? nullptr : createViewOfDrawableIndex(index, factory);
}

GameElement* createDrawableView(uint32_t nameHash, PlayerFactory* factory) {
    const int32_t index = indexOfHash(nameHash);
    if (index < 0) return nullptr;
    Drawable* drawable = DrawableResourceMgr::getInstance()->use(keyOfIndex(index));
    if (!drawable) return nullptr;
    GameElement* view = viewOf(drawable, factory);
    Resource::unuse(drawable);
    return view;
}

SubImage* getSubImageByHash(uint32_t nameHash) {
    const int32_t index = indexOfHash(nameHash);
    if (index < 0) return nullptr;
    Drawable* drawable = DrawableResourceMgr::getInstance()->use(keyOfIndex(index));
    auto* image = dynamic_cast<SubImage*>(drawable);
    // With a SubImage the use passes to the caller, who has to give it back. A drawable of another
    // class is returned as null, so its use must end here.
    if (!image && drawable) Resource::unuse(drawable);
    return image;
}

// ---- the drawable being read -------------------------------------------------------------------

namespace {
// Points at the caller's string and is kept per thread, so reads on different threads do not see
// each other's names.
thread_local const std::string* t_beingRead = nullptr;
} // namespace

const char* getDrawableBeingRead() { return t_beingRead ? t_beingRead->c_str() : ""; }

// The string is not copied and must outlive this object. Saving the previous pointer lets reads
// nest: while B is read within A the name is B, and afterwards it is A again.
DrawableBeingRead::DrawableBeingRead(const std::string& name) : m_saved(t_beingRead) { t_beingRead = &name; }

DrawableBeingRead::~DrawableBeingRead() { t_beingRead = m_saved; }

// ---- image names and references ----------------------------------------------------------------

namespace {
std::string& imageNamePrefix() {
    static std::string prefix;
    return prefix;
}

void replaceEnding(std::string& name, const char* ending, const char* replacement) {
    // Works for endings and replacements of exactly four characters: "hero_png" becomes
    // "hero.png", and a name shorter than four is left alone.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ending) == 0) name.replace(name.size() - 4, 4, replacement);
}
} // namespace

const std::string& getImageNamePrefix() { return imageNamePrefix(); }

void setImageNamePrefix(const std::string& prefix) { imageNamePrefix() = prefix; }

void reflectImageName(ReflectiveFunctor& functor, std::string& name, const char* key) {
    if (!functor.isReading()) {
        reflectField(functor, name, key);
        return;
    }
    std::string read;
    reflectField(functor, read, key);
    // Nothing read: the name keeps its value.
    if (read.empty()) return;
    replaceEnding(read, "_png", ".png");
    replaceEnding(read, "_pvr", ".pvr");
    std::string joined;
    if (!SpritePaths::joinContained(getImageNamePrefix(), read, joined)) {
        printText("Drawable: the image name \"%s\" leaves the resource root; refused\n", read.c_str());
        // A refused name ends up empty, whereas an absent one leaves the old value in place.
        name.clear();
        return;
    }
    name = joined;
}

void reflectDrawableRef(ReflectiveFunctor& functor, DrawableRef& ref, const char* key) {
    if (functor.isReading()) {
        std::string text;
        reflectField(functor, text, key);
        // Empty text or a leading '-' stands for no drawable. Otherwise reading stores just the
        // hash, and resolveDrawableRef supplies the pointer later, since the drawable named may
        // come after this one.
        if (text.empty() || text[0] == '-') {
            ref.hash = 0;
            return;
        }
        const uint32_t hash = djb2Hash(text.c_str());
        registerHashedName(hash, text.c_str());
        ref.hash = hash;
        return;
    }
    std::string text;
    DrawableRepository* repository = DrawableRepository::getGlobal();
    if (ref.drawable && repository) {
        // Writing goes by the resolved pointer, not the hash. A reference without a drawable is
        // written as empty text, which reads back as none.
        const char* name = repository->getName(ref.drawable->getRepositoryIndex());
        if (name) text = name;
    }
    reflectField(functor, text, key);
}

void resolveDrawableRef(DrawableRef& ref) {
    if (ref.hash == 0) return;
    const uint32_t hash = static_cast<uint32_t>(ref.hash);
    DrawableRepository* repository = DrawableRepository::getGlobal();
    const int32_t index = repository ? repository->findIndex(hash) : -1;
    // From the description, not the flat list: while the repository registers and resolves its
    // drawables in order, the entries after the one being resolved are not listed yet.
    const DrawableRep* description = repository ? repository->getDescription() : nullptr;
    ref.drawable = description ? description->getDrawableAt(index) : nullptr;
}

// ---- parts ------------------------------------------------------------------------------------

GameElement* createPartView(Drawable* part, PlayerFactory* factory) { return part ? viewOf(part, factory) : nullptr; }

GameElement* createNamedPartView(Drawable* part, PlayerFactory& factory, const char* name, const AARectangle* box) {
    // The name and the optional box must be set before createPlayer to apply to this part, and
    // popName then clears the way for the next one. Unlike in createPartView, a null part is
    // passed on to the factory.
    factory.pushName(name);
    if (box) factory.setBounds(*box);
    GameElement* view = factory.createPlayer(part);
    factory.popName();
    return view;
}

// With an empty name or no factory m_factory is null, which also tells the destructor that there
// is nothing to pop.
PlayerNameScope::PlayerNameScope(PlayerFactory* factory, const std::string& name)
    : m_factory(name.empty() ? nullptr : factory) {
    if (m_factory) m_factory->pushName(name.c_str());
}

PlayerNameScope::~PlayerNameScope() {
    if (m_factory) m_factory->popName();
}

bool drawableLeadsTo(Drawable* from, const Drawable* target) {
    if (!from || !target) return false;
    // Depth first without recursion: the graph may be deep, and may hold cycles of its own.
    std::vector<Drawable*> pending{from};
    // Drawables are marked when they are queued, so each is visited at most once and cycles end.
    // With A and B holding each other and target C, A queues B, B finds A already seen, and the
    // answer is false. A drawable leads to itself, as from is compared first.
    std::unordered_set<const Drawable*> seen{from};
    while (!pending.empty()) {
        Drawable* d = pending.back();
        pending.pop_back();
        if (d == target) return true;
        const int32_t count = d->getPartCount();
        for (int32_t i = 0; i < count; ++i) {
            Drawable* part = d->getPart(i);
            if (part && seen.insert(part).second) pending.push_back(part);
        }
    }
    return false;
}

// ---- draw-transform and platform-list stacks ---------------------------------------------------

namespace {
// matrices and inverses are pushed and popped together, so equal positions belong together. The
// platform lists are not owned and must outlive their time on a stack.
struct StackSet {
    std::vector<Matrix44> matrices;
    std::vector<Matrix44> inverses;
    std::vector<PlatformList*> background;
    std::vector<PlatformList*> foreground;
};

// The mutex is not recursive: a function holding it must not call another of the stack functions.
// It covers one call, not a push with its pop, and a pop takes whatever is on top, no matter who
// pushed it.
std::mutex& stackMutex() {
    static std::mutex mutex;
    return mutex;
}

// Every caller uses the set of key 0: all threads share one set. Called with the mutex held.
StackSet& stacks() {
    static std::unordered_map<uint64_t, StackSet> sets;
    return sets[0];
}

PlatformList* popList(std::vector<PlatformList*>& list) {
    if (list.empty()) return nullptr;
    PlatformList* top = list.back();
    list.pop_back();
    return top;
}
} // namespace

void pushDrawTransform(const Matrix44& matrix) {
    std::lock_guard<std::mutex> lock(stackMutex());
    stacks().matrices.push_back(matrix);
    // Inverted once here, so that getDrawTransformInverse only has to copy it.
    stacks().inverses.push_back(matrix.inverse());
}

Matrix44 popDrawTransform() {
    std::lock_guard<std::mutex> lock(stackMutex());
    StackSet& s = stacks();
    if (s.matrices.empty()) return Matrix44();
    const Matrix44 top = s.matrices.back();
    s.matrices.pop_back();
    s.inverses.pop_back();
    return top;
}

Matrix44 getDrawTransform() {
    std::lock_guard<std::mutex> lock(stackMutex());
    const StackSet& s = stacks();
    // Returned by value, because a reference into the vector could be invalidated by a push as
    // soon as the lock is released. An empty stack gives a default Matrix44.
    return s.matrices.empty() ? Matrix44() : s.matrices.back();
}

Matrix44 getDrawTransformInverse() {
    std::lock_guard<std::mutex> lock(stackMutex());
    const StackSet& s = stacks();
    return s.inverses.empty() ? Matrix44() : s.inverses.back();
}

void pushBGPlatformList(PlatformList* list) {
    std::lock_guard<std::mutex> lock(stackMutex());
    stacks().background.push_back(list);
}

PlatformList* popBGPlatformList() {
    std::lock_guard<std::mutex> lock(stackMutex());
    return popList(stacks().background);
}

PlatformList* getBGPlatformList() {
    std::lock_guard<std::mutex> lock(stackMutex());
    // The innermost pushed list answers. BundleView pushes nothing when it has no lists, so
    // elements of such a bundle see the list of the bundle around it, or null when there is none.
    return stacks().background.empty() ? nullptr : stacks().background.back();
}

void pushFGPlatformList(PlatformList* list) {
    std::lock_guard<std::mutex> lock(stackMutex());
    stacks().foreground.push_back(list);
}

PlatformList* popFGPlatformList() {
    std::lock_guard<std::mutex> lock(stackMutex());
    // The foreground stack is independent of the background one: BundleView::execute pops and runs
    // its background list while its foreground list is still pushed.
    return popList(stacks().foreground);
}

PlatformList* getFGPlatformList() {
    std::lock_guard<std::mutex> lock(stackMutex());
    return stacks().foreground.empty() ? nullptr : stacks().foreground.back();
}

} // namespace Kesto
