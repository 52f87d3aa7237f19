#include "engine/sprites/PolygonSubImage.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Segment2.h"
#include "engine/graphics/TextureMgr.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(PolygonSubImage, "Kesto::PolygonSubImage", &Drawable::classDesc())

namespace {

bool samePosition(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

size_t previousOf(size_t i, size_t n) { return i == 0 ? n - 1 : i - 1; }
size_t nextOf(size_t i, size_t n) { return i + 1 == n ? 0 : i + 1; }

// Whether the segment p-n meets an edge of the polygon; edges touching p or n (by position) are
// left out.
bool crossesAnEdge(const std::vector<PolygonPoint*>& polygon, const Vector2& p, const Vector2& n) {
    const Segment2 diagonal(p, n);
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i) {
        const Vector2 a = polygon[i]->deformed();
        const Vector2 b = polygon[nextOf(i, count)]->deformed();
        if (samePosition(a, p) || samePosition(a, n) || samePosition(b, p) || samePosition(b, n)) continue;
        if (diagonal.intersect(Segment2(a, b))) return true;
    }
    return false;
}

double distance(const Vector2& a, const Vector2& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double dot(const Vector2& from, const Vector2& a, const Vector2& b) {
    return (static_cast<double>(a.x) - from.x) * (static_cast<double>(b.x) - from.x) +
           (static_cast<double>(a.y) - from.y) * (static_cast<double>(b.y) - from.y);
}

struct Candidate {
    size_t t;
    PolygonPoint* ear;
    PolygonPoint* previous;
    PolygonPoint* next;
};

// How well-shaped the triangle is (0 for a degenerate one, below 0 otherwise, higher is better),
// plus 10000 for each pair of corners that follow the same bone (or none).
double scoreOf(const Candidate& c) {
    const PolygonPoint &t = *c.ear, &p = *c.previous, &n = *c.next;
    const double tp = distance(t.raw(), p.raw()), pn = distance(p.raw(), n.raw()), nt = distance(n.raw(), t.raw());
    double score = 0.0;
    if (tp != 0.0 && pn != 0.0 && nt != 0.0) {
        const Vector2 dt = t.deformed(), dp = p.deformed(), dn = n.deformed();
        const double ct = dot(dt, dp, dn) / (tp * nt);
        const double cp = dot(dp, dt, dn) / (tp * pn);
        const double cn = dot(dn, dt, dp) / (pn * nt);
        const double s = ct + cp + cn;
        score = -((ct - s) * (ct - s) + (cp - s) * (cp - s) + (cn - s) * (cn - s));
    }
    if (t.bone == p.bone) score += 10000.0;
    if (n.bone == p.bone) score += 10000.0;
    if (t.bone == n.bone) score += 10000.0;
    return score;
}

} // namespace

PolygonSubImage::~PolygonSubImage() { unload(); }

void PolygonSubImage::reflect(ReflectiveFunctor& f) {
    reflectOwnedList(f, m_bones, "bones");
    reflectOwnedList(f, m_points, "points");
    reflectImageName(f, m_imageName, "parent");
    reflectField(f, m_anchorX, "anchorX");
    reflectField(f, m_anchorY, "anchorY");
    reflectField(f, m_scaleX, "scaleX");
    reflectField(f, m_scaleY, "scaleY");
    reflectField(f, m_filled, "filled");
    if (f.isReading()) {
        // Read points are resolved again; the triangles of the old outline are gone.
        m_triangles.clear();
        renumber();
    }
}

void PolygonSubImage::renumber() {
    for (size_t i = 0; i < m_bones.size(); ++i) m_bones[i]->index = static_cast<int32_t>(i);
    for (size_t i = 0; i < m_points.size(); ++i) {
        m_points[i]->index = static_cast<int32_t>(i);
        m_points[i]->owner = this;
    }
}

void PolygonSubImage::resolveReferences() {
    for (auto& point : m_points) {
        point->bone = nullptr;
        if (point->boneHash == 0) continue;
        for (auto& bone : m_bones) {
            if (bone->nameHash == point->boneHash) {
                point->bone = bone.get();
                break;
            }
        }
    }
}

PolygonBone* PolygonSubImage::addBone(const std::string& name, float x, float y) {
    auto bone = std::make_unique<PolygonBone>();
    bone->name = name;
    bone->x = x;
    bone->y = y;
    bone->nameHash = djb2Hash(name.c_str());
    registerHashedName(bone->nameHash, name.c_str());
    m_bones.push_back(std::move(bone));
    renumber();
    return m_bones.back().get();
}

PolygonPoint* PolygonSubImage::addPoint(float x, float y, const std::string& boneName) {
    auto point = std::make_unique<PolygonPoint>();
    point->x = x;
    point->y = y;
    point->boneHash = djb2Hash(boneName.c_str());
    registerHashedName(point->boneHash, boneName.c_str());
    m_points.push_back(std::move(point));
    renumber();
    return m_points.back().get();
}

void PolygonSubImage::load() {
    if (!m_texture && !m_imageName.empty()) m_texture = TexResourceMgr::getTexture(m_imageName.c_str());
    triangulate();
}

void PolygonSubImage::unload() {
    if (!m_texture) return;
    Resource::release(m_texture);
    Resource::unuse(m_texture);
    m_texture = nullptr;
}

bool PolygonSubImage::isInside(const std::vector<PolygonPoint*>& polygon, float x0, float y0) {
    // Crossings of the ray from the point towards +x. An edge counts when its ends lie on either
    // side of the ray's line, one end strictly above it: a vertex on the ray is counted once where
    // the outline passes through it and zero or two times at a tip, and horizontal edges never.
    int32_t crossings = 0;
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i) {
        const Vector2 a = polygon[i]->deformed();
        const Vector2 b = polygon[nextOf(i, count)]->deformed();
        if (a.y == b.y) {
            if (a.y == y0 && ((a.x <= x0 && x0 <= b.x) || (b.x <= x0 && x0 <= a.x))) return true;
            continue;
        }
        if ((a.y > y0) == (b.y > y0)) continue;
        Vector2 crossing;
        if (Segment2(a, b).xAtY(y0, crossing) && crossing.x > x0) ++crossings;
    }
    return crossings % 2 != 0;
}

void PolygonSubImage::triangulate() {
    m_triangles.clear();
    std::vector<PolygonPoint*> working;
    working.reserve(m_points.size());
    for (auto& point : m_points) working.push_back(point.get());

    std::vector<Candidate> candidates;
    while (working.size() >= 3) {
        if (working.size() == 3) {
            m_triangles.push_back({working[0], working[1], working[2]});
            return;
        }
        candidates.clear();
        const size_t count = working.size();
        for (size_t i = 0; i < count; ++i) {
            PolygonPoint* t = working[i];
            PolygonPoint* p = working[previousOf(i, count)];
            PolygonPoint* n = working[nextOf(i, count)];
            const Vector2 dt = t->deformed(), dp = p->deformed(), dn = n->deformed();
            // A corner on top of a neighbour, or neighbours on one spot: cut away without a test.
            bool ear = samePosition(dt, dp) || samePosition(dt, dn) || samePosition(dp, dn);
            if (!ear) {
                const Vector2 middle = Segment2(dp, dn).midpoint();
                ear = isInside(working, middle.x, middle.y) && !crossesAnEdge(working, dp, dn);
            }
            if (ear) candidates.push_back({i, t, p, n});
        }
        // Nothing can be cut (a self-intersecting or degenerate outline): the points left stay.
        if (candidates.empty()) return;
        const Candidate* best = nullptr;
        double bestScore = 0.0;
        for (const Candidate& c : candidates) {
            const double score = scoreOf(c);
            // Among equal scores the last one collected wins.
            if (!best || score >= bestScore) {
                best = &c;
                bestScore = score;
            }
        }
        m_triangles.push_back({best->ear, best->previous, best->next});
        working.erase(working.begin() + static_cast<std::ptrdiff_t>(best->t));
    }
}

} // namespace Kesto
