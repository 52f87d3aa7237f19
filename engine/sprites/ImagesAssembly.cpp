/*
 * Builds a layered drawable out of other drawables, placing each by an offset plus a share of the
 * screen size, or stretching it between two screen-relative corners. Data is read with references
 * still as name hashes; resolveReferences turns them into pointers, indexes the state names and
 * links the bones, and finishReferences then cuts references that lead back here. Until the
 * references are resolved getDrawable yields null, so drawing, hit tests and loading pass over the
 * elements. Positions and scales are worked out afresh at each call, while world matrices are
 * cached per element and stay as they are until invalidated. Elements reach their siblings through
 * a back pointer to the assembly, which has to be set again whenever the element list is filled or
 * grows.
 */
#include "engine/sprites/ImagesAssembly.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/AssemblyView.h"
#include "engine/sprites/DrawableGraph.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(ImagesAssembly, "Kesto::ImagesAssembly", &Drawable::classDesc())
KESTO_DEFINE_CLASS_DESC(ImagesAssembly::AssemblyElement, "Kesto::ImagesAssembly::AssemblyElement", nullptr)
KESTO_DEFINE_CLASS_DESC(ImagesAssembly::State, "ImagesAssembly::State", nullptr)

namespace {

// The logical size of the current screen, read at each use; none without a device.
Vector2 screenSize() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    return device ? device->getLogicalSize() : Vector2();
}

// Rows lie one after the other, so the translation goes to slots 3 and 7. hitTest picks the same
// six slots back out, and the two must stay in step.
Matrix44 toMatrix44(const Matrix23& m) {
    Matrix44 r;
    r[0] = m.m00, r[1] = m.m01, r[3] = m.m02;
    r[4] = m.m10, r[5] = m.m11, r[7] = m.m12;
    return r;
}

// One axis of a layout-mode element: the drawable's extent [b1, b2] stretched onto [from, to].
// An extent of no length (or a drawable without bounds) keeps scale 1 at the first edge.
void stretch(float from, float to, float b1, float b2, bool hasBounds, float& position, float& scale) {
    const float extent = b2 - b1;
    if (!hasBounds || extent == 0.0f || !std::isfinite(extent)) {
        position = from;
        scale = 1.0f;
        return;
    }
    // With an extent of 10 to 30 stretched onto 100 to 200, scale is 100 / 20 = 5 and position is
    // 100 - 10 * 5 = 50. The edges then land on 10 * 5 + 50 = 100 and 30 * 5 + 50 = 200.
    scale = (to - from) / extent;
    position = from - b1 * scale;
}

} // namespace

// ---- states ------------------------------------------------------------------------------------

void ImagesAssembly::State::reflect(ReflectiveFunctor& f) {
    reflectField(f, value, "value");
    reflectField(f, durationMax, "durationMax");
    reflectField(f, fromState, "fromState");
    reflectField(f, nextState, "nextState");
}

// ---- elements ----------------------------------------------------------------------------------

void ImagesAssembly::AssemblyElement::reflect(ReflectiveFunctor& f) {
    reflectDrawableRef(f, ref, "ref");
    // This flag has to be reflected before the branch, since on reading its fresh value picks
    // which set of placement fields follows.
    reflectField(f, layoutMode, "layoutMode");
    if (layoutMode) {
        if (f.isReading()) {
            // Clearing first keeps corner values from an earlier use of the element out of any
            // field the reader leaves untouched.
            layoutX1 = layoutY1 = layoutX2 = layoutY2 = 0.0f;
            layoutScrW1 = layoutScrH1 = layoutScrW2 = layoutScrH2 = 0.0f;
        }
        reflectField(f, layoutX1, "layoutX1");
        reflectField(f, layoutY1, "layoutY1");
        reflectField(f, layoutX2, "layoutX2");
        reflectField(f, layoutY2, "layoutY2");
        reflectField(f, layoutScrW1, "layoutScrW1");
        reflectField(f, layoutScrH1, "layoutScrH1");
        reflectField(f, layoutScrW2, "layoutScrW2");
        reflectField(f, layoutScrH2, "layoutScrH2");
    } else {
        reflectField(f, x, "x");
        reflectField(f, y, "y");
        reflectField(f, anglez, "anglez");
        reflectField(f, skewx, "skewx");
        reflectField(f, skewy, "skewy");
        reflectField(f, scalex, "scalex");
        reflectField(f, scaley, "scaley");
        reflectField(f, scrWidthRatio, "scrWidthRatio");
        reflectField(f, scrHeightRatio, "scrHeightRatio");
    }
    reflectField(f, name, "name");
    reflectField(f, alpha, "alpha");
    reflectField(f, red, "red");
    reflectField(f, green, "green");
    reflectField(f, blue, "blue");
    reflectField(f, startAt, "startAt");
    reflectField(f, stateMin, "stateMin");
    reflectField(f, stateMax, "stateMax");
    reflectField(f, spriteState, "spriteState");
    reflectField(f, spriteStateProgression, "spriteStateProgression");
    reflectField(f, putOnBGPlatform, "putOnBGPlatform");
    reflectField(f, putOnFGPlatform, "putOnFGPlatform");
    reflectField(f, manualBoundingBox, "manualBoundingBox");
    if (manualBoundingBox) {
        reflectField(f, manualBBRelativePosition, "manualBBRelativePosition");
        reflectField(f, boundingBoxX1, "boundingBoxX1");
        reflectField(f, boundingBoxX2, "boundingBoxX2");
        reflectField(f, boundingBoxY1, "boundingBoxY1");
        reflectField(f, boundingBoxY2, "boundingBoxY2");
        reflectField(f, boundingBoxScrW1, "boundingBoxScrW1");
        reflectField(f, boundingBoxScrH1, "boundingBoxScrH1");
        reflectField(f, boundingBoxScrW2, "boundingBoxScrW2");
        reflectField(f, boundingBoxScrH2, "boundingBoxScrH2");
    }
    reflectField(f, parentBone, "parentBone");
    reflectField(f, boneDeltaAngle, "boneDeltaAngle");
    reflectField(f, boneLength, "boneLength");
    reflectField(f, states, "states");
}

// The null check also covers an element that has not been put in an assembly yet. While the
// assembly is unresolved, ref still holds a name hash and must not be used as a pointer.
Drawable* ImagesAssembly::AssemblyElement::getDrawable() const {
    return m_assembly && m_assembly->isResolved() ? ref.drawable : nullptr;
}

namespace {
struct Placement {
    float x, y, scaleX, scaleY;
};

// Works out both axes at once, and each resolve method keeps just one number of the result. In
// layout mode getLocalMatrix therefore runs this four times, each time asking the drawable for its
// bounds, which for a nested assembly walks its elements in turn.
Placement layoutPlacement(const ImagesAssembly::AssemblyElement& e) {
    const Vector2 screen = screenSize();
    const float left = e.layoutX1 + e.layoutScrW1 * screen.x;
    const float right = e.layoutX2 + e.layoutScrW2 * screen.x;
    const float top = e.layoutY1 + e.layoutScrH1 * screen.y;
    const float bottom = e.layoutY2 + e.layoutScrH2 * screen.y;
    Drawable* drawable = e.getDrawable();
    const AARectangle b = drawable ? drawable->getBounds() : AARectangle();
    const bool hasBounds = drawable && !b.isEmpty();
    Placement p{};
    stretch(left, right, b.minX, b.maxX, hasBounds, p.x, p.scaleX);
    stretch(top, bottom, b.minY, b.maxY, hasBounds, p.y, p.scaleY);
    return p;
}
} // namespace

float ImagesAssembly::AssemblyElement::resolveX() const {
    if (layoutMode) return layoutPlacement(*this).x;
    // With x = 20, scrWidthRatio = 0.5 and a screen 800 wide, the result is 20 + 400 = 420.
    return x + scrWidthRatio * screenSize().x;
}

float ImagesAssembly::AssemblyElement::resolveY() const {
    if (layoutMode) return layoutPlacement(*this).y;
    return y + scrHeightRatio * screenSize().y;
}

float ImagesAssembly::AssemblyElement::resolveScaleX() const {
    return layoutMode ? layoutPlacement(*this).scaleX : scalex;
}

float ImagesAssembly::AssemblyElement::resolveScaleY() const {
    return layoutMode ? layoutPlacement(*this).scaleY : scaley;
}

Matrix23 ImagesAssembly::AssemblyElement::getLocalMatrix() const {
    Matrix23 m = Matrix23::makeRotationScale({resolveX(), resolveY()}, {resolveScaleX(), resolveScaleY()},
                                             getAngleZ());
    // Shear along x: the second column gains kx times the first.
    const float kx = getSkewX() / 100.0f;
    // From an unrotated matrix of scale 1 with both factors 0.5, this step gives a second column
    // of (0.5, 1), and the next one a first column of (1.25, 0.5). Swapping the two steps would
    // give a different matrix. The translation column is left alone by both.
    m.m01 += kx * m.m00;
    m.m11 += kx * m.m10;
    // Then along y: the first column gains ky times the (new) second.
    const float ky = getSkewY() / 100.0f;
    m.m00 += ky * m.m01;
    m.m10 += ky * m.m11;
    return m;
}

// Recurses up the parent chain and leaves every ancestor cached on the way. The recursion ends
// because linkBones removes cycles from m_parent. The cache does not notice changed placement
// fields, a new screen size or new bounds of the drawable, so it has to be invalidated after
// those. Invalidating one element alone leaves the cached products of its children unchanged.
Matrix44 ImagesAssembly::AssemblyElement::getWorldMatrix() const {
    if (m_worldValid) return m_world;
    Matrix44 world = toMatrix44(getLocalMatrix());
    const AssemblyElement* parent = m_assembly ? m_assembly->getElement(m_parent) : nullptr;
    if (parent) world = parent->getWorldMatrix() * world;
    m_world = world;
    m_worldValid = true;
    return world;
}

// A root's rest pose is its local matrix. For a child, the parent's rest matrix is multiplied by
// its own inverse and then by the child's world matrix, so as long as the parent's matrix can be
// inverted the result is that world matrix up to rounding. This is why getSkinMatrix comes out
// near the identity.
Matrix44 ImagesAssembly::AssemblyElement::getRestMatrix() const {
    const AssemblyElement* parent = m_assembly ? m_assembly->getElement(m_parent) : nullptr;
    if (!parent) return toMatrix44(getLocalMatrix());
    const Matrix44 parentRest = parent->getRestMatrix();
    const Matrix44 restLocal = parentRest.inverse() * getWorldMatrix();
    return parentRest * restLocal;
}

Matrix44 ImagesAssembly::AssemblyElement::getSkinMatrix() const { return getRestMatrix().inverse() * getWorldMatrix(); }

AARectangle ImagesAssembly::AssemblyElement::getManualBoundingBox() const {
    const Vector2 screen = screenSize();
    float x1 = boundingBoxX1 + boundingBoxScrW1 * screen.x;
    float x2 = boundingBoxX2 + boundingBoxScrW2 * screen.x;
    float y1 = boundingBoxY1 + boundingBoxScrH1 * screen.y;
    float y2 = boundingBoxY2 + boundingBoxScrH2 * screen.y;
    // Here the box was given in the assembly's coordinates, so the element's position is taken off
    // before the scale is divided out. With edges 100 and 140, position 80 and scale 2, the edges
    // become 20 and 60, then 10 and 30. Rotation and shear are not undone.
    if (!manualBBRelativePosition) {
        const float rx = resolveX(), ry = resolveY();
        x1 -= rx, x2 -= rx;
        y1 -= ry, y2 -= ry;
    }
    // A scale of 0 has no local units to divide into: the box stays unscaled on that axis.
    const float sx = resolveScaleX(), sy = resolveScaleY();
    if (sx != 0.0f) x1 /= sx, x2 /= sx;
    if (sy != 0.0f) y1 /= sy, y2 /= sy;
    return AARectangle(Vector2{x1, y1}, Vector2{x2, y2});
}

// ---- assembly ----------------------------------------------------------------------------------

ImagesAssembly::~ImagesAssembly() = default;

void ImagesAssembly::reflect(ReflectiveFunctor& f) {
    if (f.isReading()) {
        m_elements.clear();
        m_states.clear();
    }
    reflectField(f, m_elements, "elements");
    reflectField(f, m_duration, "duration");
    reflectField(f, m_keepStateOnStart, "keepStateOnStart");
    reflectField(f, m_stateDelegateElement, "stateDelegateElement");
    reflectField(f, m_startState, "startState");
    reflectField(f, m_stopState, "stopState");
    reflectField(f, m_finishedState, "finishedState");
    reflectField(f, m_states, "states");
    if (!f.isReading()) return;
    // The back pointers wait until the list has been read in full, because filling a vector can
    // move its elements.
    for (AssemblyElement& element : m_elements) element.m_assembly = this;
    // Without elements there is no reference to resolve. The state names still need
    // resolveReferences, which rebuilds them whatever this flag says.
    m_resolved = m_elements.empty();
}

int32_t ImagesAssembly::addElement(AssemblyElement element, Drawable* drawable) {
    // One flag speaks for the whole list, so it must not mix hashes and pointers: a later resolve
    // would take the new element's pointer for a hash.
    if (!m_resolved) resolveReferences();
    element.ref.drawable = drawable;
    element.m_assembly = this;
    element.m_worldValid = false;
    m_elements.push_back(std::move(element));
    // Growing the list may move the elements: every back link is set again.
    for (AssemblyElement& e : m_elements) e.m_assembly = this;
    // All bones are linked again, as an earlier element may name the index just added: element 0
    // with parentBone 1 has no parent until a second element arrives. Pointers obtained from
    // getElement may no longer hold after this call.
    linkBones(false);
    return getElementCount() - 1;
}

// A null name is stored as an empty one. getStateIndex cannot find the new state until
// resolveReferences has rebuilt the hashes.
void ImagesAssembly::addState(const char* value, int32_t durationMax, int32_t fromState, int32_t nextState) {
    State state;
    state.value = value ? value : "";
    state.durationMax = durationMax;
    state.fromState = fromState;
    state.nextState = nextState;
    m_states.push_back(state);
}

ImagesAssembly::AssemblyElement* ImagesAssembly::getElement(int32_t index) {
    if (index < 0 || index >= getElementCount()) return nullptr;
    return &m_elements[static_cast<size_t>(index)];
}

const ImagesAssembly::AssemblyElement* ImagesAssembly::getElement(int32_t index) const {
    if (index < 0 || index >= getElementCount()) return nullptr;
    return &m_elements[static_cast<size_t>(index)];
}

const ImagesAssembly::State* ImagesAssembly::getStateAt(int32_t index) const {
    if (index < 0 || index >= getStateCount()) return nullptr;
    return &m_states[static_cast<size_t>(index)];
}

int32_t ImagesAssembly::getStateDelegateElement() const {
    return m_stateDelegateElement >= 0 && m_stateDelegateElement < getElementCount() ? m_stateDelegateElement : -1;
}

Drawable* ImagesAssembly::getPart(int32_t index) {
    const AssemblyElement* element = getElement(index);
    return element ? element->getDrawable() : nullptr;
}

// load and unload each walk the list as it stands, so a reference changed between the two calls
// would get a release without its load, or the reverse. A drawable shown by two elements is
// handled twice in both.
void ImagesAssembly::load() {
    for (const AssemblyElement& element : m_elements) Resource::loadIfManaged(element.getDrawable());
}

void ImagesAssembly::unload() {
    for (const AssemblyElement& element : m_elements) Resource::releaseIfManaged(element.getDrawable());
}

GameElement* ImagesAssembly::createPlayer(PlayerFactory* factory) { return new AssemblyView(factory, this, true); }

GameElement* ImagesAssembly::createView(PlayerFactory* factory) { return new AssemblyView(factory, this, false); }

// Elements are drawn in list order, so later ones come after earlier ones. Bone parents play no
// part here, and a layout-mode element gets the position computed for its stretch but not the
// scale. Saving and restoring the state keeps one element's offset from adding to the next.
void ImagesAssembly::draw(Graphic* graphic) {
    if (!graphic) return;
    for (const AssemblyElement& element : m_elements) {
        Drawable* drawable = element.getDrawable();
        if (!drawable) continue;
        graphic->pushState();
        graphic->translate(element.resolveX(), element.resolveY(), 0.0f);
        drawable->draw(graphic);
        graphic->popState();
    }
}

bool ImagesAssembly::hitTest(Graphic* graphic, float x, float y) {
    for (const AssemblyElement& element : m_elements) {
        Drawable* drawable = element.getDrawable();
        if (!drawable) continue;
        const Matrix44 world = element.getWorldMatrix();
        if (graphic) {
            // The graphic maps the point back through its matrix: place the element on it.
            graphic->pushState();
            graphic->multMatrix(world);
            // The result is kept in a variable so that the state is popped before returning on a
            // hit.
            const bool hit = drawable->hitTest(graphic, x, y);
            graphic->popState();
            if (hit) return true;
            continue;
        }
        // A flattened placement (a scale of 0) covers no area.
        const float determinant = world[0] * world[5] - world[1] * world[4];
        if (determinant == 0.0f || !std::isfinite(determinant)) continue;
        Matrix23 placement;
        placement.m00 = world[0], placement.m01 = world[1], placement.m02 = world[3];
        placement.m10 = world[4], placement.m11 = world[5], placement.m12 = world[7];
        // The point arrives in the assembly's coordinates, and the inverse placement takes it into
        // the drawable's own. This needs the determinant test above, as a flattened matrix has no
        // inverse.
        const Vector2 local = placement.inverse().transform({x, y});
        if (drawable->hitTest(nullptr, local.x, local.y)) return true;
    }
    return false;
}

// Uses the resolved position and scale alone: rotation, shear and bone parents, which hitTest does
// take into account through the world matrix, do not widen the result.
AARectangle ImagesAssembly::getBounds() {
    AARectangle bounds(0.0f, 0.0f, 0.0f, 0.0f);
    for (const AssemblyElement& element : m_elements) {
        const float rx = element.resolveX(), ry = element.resolveY();
        Drawable* drawable = element.getDrawable();
        if (!drawable) {
            // An element without a drawable counts as a box of scalex by scaley units at its
            // position: at (10, 20) with scales 3 and 4 it covers 10 to 13 and 20 to 24. Elements
            // whose references are still unresolved take this path too.
            bounds.merge(AARectangle(Vector2{rx, ry}, Vector2{rx + element.scalex, ry + element.scaley}));
            continue;
        }
        const AARectangle b = drawable->getBounds();
        if (b.isEmpty()) continue;
        const float sx = element.resolveScaleX(), sy = element.resolveScaleY();
        // The corners' constructor sorts them: a negative scale swaps the edges.
        bounds.merge(
            AARectangle(Vector2{b.minX * sx + rx, b.minY * sy + ry}, Vector2{b.maxX * sx + rx, b.maxY * sy + ry}));
    }
    return bounds;
}

// Elements without a drawable do not count, so an assembly whose references are unresolved reports
// itself empty.
bool ImagesAssembly::isEmpty() {
    for (const AssemblyElement& element : m_elements) {
        Drawable* drawable = element.getDrawable();
        if (drawable && !drawable->isEmpty()) return false;
    }
    return true;
}

// The position in the hash list is also the index in m_states. When two states share a name, the
// first one is found.
int32_t ImagesAssembly::getStateIndex(uint32_t nameHash) {
    for (size_t i = 0; i < m_stateHashes.size(); ++i)
        if (m_stateHashes[i] == nameHash) return static_cast<int32_t>(i);
    return -1;
}

void ImagesAssembly::resolveReferences() {
    // The references may be converted just once, because afterwards they hold pointers and no
    // longer hashes. The rest of the method can run again, for instance after addState.
    if (!m_resolved) {
        for (AssemblyElement& element : m_elements) resolveDrawableRef(element.ref);
        m_resolved = true;
    }
    m_stateHashes.clear();
    for (const State& state : m_states) {
        const uint32_t hash = djb2Hash(state.value.c_str());
        registerHashedName(hash, state.value.c_str());
        m_stateHashes.push_back(hash);
    }
    // The reserved names fill only the states the data left unset.
    if (m_startState < 0) m_startState = getStateIndex(kStateStart);
    if (m_stopState < 0) m_stopState = getStateIndex(kStateStop);
    if (m_finishedState < 0) m_finishedState = getStateIndex(kStateFinished);
    // Only the start state falls back to index 0; stop and finished may remain -1. As the result
    // is stored in the same field, a later call sees 0 as already set and does not look for the
    // reserved name again.
    if (m_startState < 0) m_startState = 0;
    for (AssemblyElement& element : m_elements) element.m_assembly = this;
    linkBones(true);
}

// Derives m_parent from parentBone for the whole list. parentBone itself is never changed, so
// cutting a cycle leaves the reflected value as it was read.
void ImagesAssembly::linkBones(bool report) {
    const int32_t count = getElementCount();
    for (AssemblyElement& element : m_elements) {
        element.m_parent = element.parentBone >= 0 && element.parentBone < count ? element.parentBone : -1;
        // A cached world matrix includes the parent's, so it cannot outlive a change of links.
        element.m_worldValid = false;
    }
    // Walk each chain once: 0 not seen, 1 on the walk in progress, 2 done. Reaching an element of
    // the walk in progress closes a cycle; its members lose their parent.
    std::vector<uint8_t> mark(static_cast<size_t>(count), 0);
    std::vector<int32_t> walk;
    for (int32_t first = 0; first < count; ++first) {
        walk.clear();
        int32_t i = first;
        while (i >= 0 && mark[static_cast<size_t>(i)] == 0) {
            mark[static_cast<size_t>(i)] = 1;
            walk.push_back(i);
            i = m_elements[static_cast<size_t>(i)].m_parent;
        }
        // Stopping on a mark of 2 only means the chain joins one already checked. For parents 0 to
        // 1, 1 to 2 and 2 to 1, the walk is 0, 1, 2 and stops at 1: elements 1 and 2 lose their
        // parents, while 0 stays attached to 1. An element naming itself is a cycle of one.
        if (i >= 0 && mark[static_cast<size_t>(i)] == 1) {
            // The cycle is the part of the walk from i on.
            size_t from = 0;
            while (walk[from] != i) ++from;
            for (size_t k = from; k < walk.size(); ++k) {
                AssemblyElement& member = m_elements[static_cast<size_t>(walk[k])];
                if (report)
                    printText(
                        "Drawable \"%s\": element %d is its own ancestor through parentBone %d; it is placed "
                        "without a parent\n",
                        getName().c_str(), walk[k], member.parentBone);
                member.m_parent = -1;
            }
        }
        for (int32_t w : walk) mark[static_cast<size_t>(w)] = 2;
    }
}

// Only the reference is cleared. The element keeps its slot, so indices held in parentBone and in
// the state delegate still fit. Before resolving it refuses, as ref then holds a hash.
bool ImagesAssembly::dropPart(int32_t index) {
    if (!m_resolved || index < 0 || index >= getElementCount()) return false;
    m_elements[static_cast<size_t>(index)].ref.drawable = nullptr;
    return true;
}

// Has to follow resolveReferences, since it needs pointers to follow. A drawable containing this
// assembly would otherwise make draw and getBounds call each other without end. Each loop is cut
// as it is found, so later elements are checked against the references already cleared.
void ImagesAssembly::finishReferences() {
    if (!m_resolved) return;
    for (int32_t j = 0; j < getElementCount(); ++j) {
        DrawableRef& ref = m_elements[static_cast<size_t>(j)].ref;
        if (!ref.drawable || !partLeadsBack(this, ref.drawable)) continue;
        printText("Drawable \"%s\": element %d (\"%s\") leads back to the assembly itself; the element shows nothing\n",
                  getName().c_str(), j, ref.drawable->getName().c_str());
        // Cleared after the message, which still reads the drawable's name through it.
        ref.drawable = nullptr;
    }
}

// Needed when the screen size changes, because cached matrices hold positions computed from the
// old one. Dropping all of them at once also covers children whose parents moved. Assemblies shown
// by the elements keep their own caches.
void ImagesAssembly::invalidateLayout() {
    for (AssemblyElement& element : m_elements) element.m_worldValid = false;
}

} // namespace Kesto
