/*
 * Holds an image made of bones, control points, sides and quads that name one another by 1-based
 * numbers. Reading or adding entries leaves only those numbers; resolveReferences checks them with
 * check and then turns them into direct pointers, owners and indices. A list that fails the check
 * is refused as a whole, so no half-linked structure results. The texture is handled apart from
 * this, with a flag telling whether it was fetched by name or handed in.
 */
#include "engine/sprites/PatchSI.h"

#include "engine/core/log/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureMgr.h"
#include "engine/sprites/PatchSIView.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(PatchSI, "Kesto::PatchSI", &Drawable::classDesc())

using Sprites::PatchSIBone;
using Sprites::PatchSIControlPoint;
using Sprites::PatchSIQuad;
using Sprites::PatchSISide;

namespace {

// Whether a 1-based index names an entry of a list of count entries (0 only when allowed).
bool indexFits(int32_t num, size_t count, bool noneAllowed) {
    // 0 stands for "none", which only some references may use.
    if (num == 0) return noneAllowed;
    return num >= 1 && static_cast<size_t>(num) <= count;
}

template <class T>
T* entryOf(const std::vector<std::unique_ptr<T>>& list, int32_t num) {
    // Number 1 is slot 0; 0 or a number outside the list gives null.
    return num >= 1 && static_cast<size_t>(num) <= list.size() ? list[static_cast<size_t>(num - 1)].get() : nullptr;
}

std::string describe(const char* what, size_t index, const std::string& problem) {
    // Adds 1 so that messages count like the stored numbers: index 0 is reported as 1.
    return std::string(what) + " " + std::to_string(index + 1) + " " + problem;
}

} // namespace

PatchSI::~PatchSI() { unload(); }

void PatchSI::reflect(ReflectiveFunctor& f) {
    reflectField(f, m_anchorX, "anchorX");
    reflectField(f, m_anchorY, "anchorY");
    reflectField(f, m_scaleX, "scaleX");
    reflectField(f, m_scaleY, "scaleY");
    reflectImageName(f, m_imageName, "parent");
    reflectOwnedList(f, m_bones, "bones");
    reflectOwnedList(f, m_sides, "sides");
    reflectOwnedList(f, m_quads, "quads");
    reflectOwnedList(f, m_points, "control_points");
    // Reading can replace the lists, so links made for the earlier entries must not survive it.
    if (f.isReading()) clearResolution();
}

// Drops the links but leaves the stored numbers alone, so that resolveReferences can build them
// again.
void PatchSI::clearResolution() {
    m_resolved = false;
    m_refused = false;
    for (auto& q : m_quads) q->sides = {}, q->patch.clear();
    for (auto& s : m_sides) s->points = {}, s->quads = {};
    for (auto& p : m_points) p->parent = nullptr, p->bone1 = p->bone2 = nullptr;
    for (auto& b : m_bones) b->parentBone = nullptr;
}

// Returns the first problem found, or an empty string when the references fit. It reads only the
// numbers, so it can run before any pointer is set.
std::string PatchSI::check() const {
    const size_t bones = m_bones.size(), points = m_points.size(), sides = m_sides.size(), quads = m_quads.size();
    for (size_t i = 0; i < quads; ++i) {
        const PatchSIQuad& q = *m_quads[i];
        // The size has to be tested before the first four entries are read; further entries are
        // ignored.
        if (q.sideNums.size() < 4) return describe("quad", i, "has fewer than four sides");
        for (size_t k = 0; k < 4; ++k)
            if (!indexFits(q.sideNums[k], sides, false))
                return describe("quad", i, "names side " + std::to_string(q.sideNums[k]) + ", not in the list");
    }
    for (size_t i = 0; i < sides; ++i) {
        const PatchSISide& s = *m_sides[i];
        if (s.pointNums.size() < 4) return describe("side", i, "has fewer than four points");
        if (s.quadNums.size() < 2) return describe("side", i, "has fewer than two quads");
        if (s.nbDivisions < 0) return describe("side", i, "has negative divisions");
        for (size_t k = 0; k < 4; ++k)
            if (!indexFits(s.pointNums[k], points, false))
                return describe("side", i, "names control point " + std::to_string(s.pointNums[k]) + ", not in the list");
        // A side must have two quad entries, but either may be 0, as for a side with a quad on one
        // side only.
        for (size_t k = 0; k < 2; ++k)
            if (!indexFits(s.quadNums[k], quads, true))
                return describe("side", i, "names quad " + std::to_string(s.quadNums[k]) + ", not in the list");
    }
    for (size_t i = 0; i < points; ++i) {
        const PatchSIControlPoint& p = *m_points[i];
        if (!indexFits(p.parentNum, points, true))
            return describe("control point", i, "names parent " + std::to_string(p.parentNum) + ", not in the list");
        if (!indexFits(p.bone1Num, bones, true) || !indexFits(p.bone2Num, bones, true))
            return describe("control point", i, "names a bone that is not in the list");
    }
    for (size_t i = 0; i < bones; ++i)
        if (!indexFits(m_bones[i]->parentBoneNum, bones, true))
            return describe("bone", i, "names parent " + std::to_string(m_bones[i]->parentBoneNum) + ", not in the list");
    // Side 0 gives the steps along u, side 3 along v; a quad without steps on either makes nothing.
    int64_t vertices = 0;
    // Can index m_sides directly because the side numbers were checked above. A quad with 4 steps
    // along u and 3 along v adds 5 * 4 = 20 vertices. Testing after each quad, in 64 bits, stops
    // before the sum can grow out of range.
    for (const auto& q : m_quads) {
        const int64_t h = m_sides[static_cast<size_t>(q->sideNums[0] - 1)]->nbDivisions;
        const int64_t l = m_sides[static_cast<size_t>(q->sideNums[3] - 1)]->nbDivisions;
        if (h > 0 && l > 0) vertices += (h + 1) * (l + 1);
        if (vertices > kMaxVertices)
            return "needs more than " + std::to_string(kMaxVertices) + " vertices for its 16-bit indices";
    }
    return std::string();
}

void PatchSI::resolveReferences() {
    clearResolution();
    const std::string problem = check();
    if (!problem.empty()) {
        printText("Drawable \"%s\": patch image %s; the image is refused\n", getName().c_str(), problem.c_str());
        m_refused = true;
        // A refused image also counts as resolved, so m_resolved alone doesn't mean that the links
        // are set; m_refused has to be looked at too.
        m_resolved = true;
        return;
    }
    // After a passed check the first four sides of a quad and points of a side are found; only
    // references that allow 0 can come out null.
    for (auto& q : m_quads) {
        q->owner = this;
        for (size_t k = 0; k < 4; ++k) q->sides[k] = entryOf(m_sides, q->sideNums[k]);
    }
    for (auto& s : m_sides) {
        s->owner = this;
        for (size_t k = 0; k < 2; ++k) s->quads[k] = entryOf(m_quads, s->quadNums[k]);
        for (size_t k = 0; k < 4; ++k) s->points[k] = entryOf(m_points, s->pointNums[k]);
    }
    for (auto& p : m_points) {
        p->owner = this;
        p->parent = entryOf(m_points, p->parentNum);
        p->bone1 = entryOf(m_bones, p->bone1Num);
        p->bone2 = entryOf(m_bones, p->bone2Num);
    }
    for (auto& b : m_bones) {
        b->owner = this;
        b->parentBone = entryOf(m_bones, b->parentBoneNum);
    }
    assignIndices();
    m_resolved = true;
}

// These indices start at 0, one below the numbers by which entries refer to each other.
void PatchSI::assignIndices() {
    for (size_t i = 0; i < m_bones.size(); ++i) m_bones[i]->index = static_cast<int32_t>(i);
    for (size_t i = 0; i < m_points.size(); ++i) m_points[i]->index = static_cast<int32_t>(i);
    for (size_t i = 0; i < m_sides.size(); ++i) m_sides[i]->index = static_cast<int32_t>(i);
    for (size_t i = 0; i < m_quads.size(); ++i) m_quads[i]->index = static_cast<int32_t>(i);
}

// Builds a frame whose origin is the placed start point and whose x axis runs along the bone. From
// (0, 0) to (3, 4) the length is 5, so the axes are (0.6, 0.8) and (-0.8, 0.6).
Matrix23 PatchSI::restMatrixOf(const PatchSIBone& bone) const {
    float dx = bone.endX - bone.startX, dy = bone.endY - bone.startY;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A bone without length would divide 0 by 0 here.
    if (length > 0.0f) dx /= length, dy /= length;
    const Vector2 t = place(bone.startX, bone.startY);
    Matrix23 m;
    m.m00 = dx, m.m01 = -dy, m.m02 = t.x;
    m.m10 = dy, m.m11 = dx, m.m12 = t.y;
    return m;
}

float PatchSI::getTextureWidth() const {
    // Falls back to 1 without a usable texture, so the result is never 0 and can serve as a
    // divisor.
    return m_texture && m_texture->getWidth() > 0 ? static_cast<float>(m_texture->getWidth()) : 1.0f;
}

float PatchSI::getTextureHeight() const {
    return m_texture && m_texture->getHeight() > 0 ? static_cast<float>(m_texture->getHeight()) : 1.0f;
}

void PatchSI::load() {
    // A texture already held stays, including one given through setTexture.
    if (m_texture || m_imageName.empty()) return;
    m_texture = TexResourceMgr::getTexture(m_imageName.c_str());
    m_textureManaged = m_texture != nullptr;
}

void PatchSI::unload() {
    // A texture handed in by setTexture isn't ours to release, so it is left in place.
    if (!m_texture || !m_textureManaged) return;
    Resource::release(m_texture);
    Resource::unuse(m_texture);
    // The texture may be gone now: the next load takes it again.
    m_texture = nullptr;
    m_textureManaged = false;
}

void PatchSI::setTexture(Texture* texture) {
    // Gives back a texture fetched by name before the pointer is overwritten. After a null texture
    // is set, the next load fetches by name again.
    unload();
    m_texture = texture;
    m_textureManaged = false;
}

// The caller takes over the new view, as ParticleView does with its sprite.
GameElement* PatchSI::createPlayer(PlayerFactory*) { return new PatchSIView(this); }

PatchSIBone* PatchSI::addBone(std::unique_ptr<PatchSIBone> bone) {
    // The new entry has no links or index until resolveReferences runs again; the other add
    // methods do the same. The list owns the entry, and the returned pointer stays valid when the
    // list grows because entries are allocated one by one.
    m_resolved = false;
    m_bones.push_back(std::move(bone));
    return m_bones.back().get();
}

PatchSIControlPoint* PatchSI::addControlPoint(std::unique_ptr<PatchSIControlPoint> point) {
    m_resolved = false;
    m_points.push_back(std::move(point));
    return m_points.back().get();
}

PatchSISide* PatchSI::addSide(std::unique_ptr<PatchSISide> side) {
    m_resolved = false;
    m_sides.push_back(std::move(side));
    return m_sides.back().get();
}

PatchSIQuad* PatchSI::addQuad(std::unique_ptr<PatchSIQuad> quad) {
    m_resolved = false;
    m_quads.push_back(std::move(quad));
    return m_quads.back().get();
}

} // namespace Kesto
