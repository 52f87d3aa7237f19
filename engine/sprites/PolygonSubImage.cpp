#include "engine/sprites/PolygonSubImage.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/math/Segment2.h"
#include "engine/graphics/TextureMgr.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(PolygonSubImage, "Kesto::PolygonSubImage", &Drawable::classDesc())

namespace {

bool samePosition(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

size_t previousOf(size_t i, size_t n) { return i == 0 ? n - 1 : i - 1; }
size_t nextOf(size_t i, size_t n) { return i + 1 == n ? 0 : i + 1; }

// Whether the edge a-b counts as meeting the segment p-n: edges touching p or n (by position) are
// left out.
bool edgeMeets(const Segment2& diagonal, const Vector2& p, const Vector2& n, const Vector2& a, const Vector2& b) {
    if (samePosition(a, p) || samePosition(a, n) || samePosition(b, p) || samePosition(b, n)) return false;
    return diagonal.intersect(Segment2(a, b));
}

// What the edge a-b tells of the point (x0, y0) seen along the ray towards +x: whether the point
// lies on it (horizontal edges only), and whether the ray crosses it. An edge counts when its ends
// lie on either side of the ray's line, one end strictly above it: a vertex on the ray is counted
// once where the outline passes through it and zero or two times at a tip, and horizontal edges
// never.
struct RayHit {
    bool on = false;
    bool crosses = false;
};

RayHit rayHit(const Vector2& a, const Vector2& b, float x0, float y0) {
    RayHit hit;
    if (a.y == b.y) {
        hit.on = a.y == y0 && ((a.x <= x0 && x0 <= b.x) || (b.x <= x0 && x0 <= a.x));
        return hit;
    }
    if ((a.y > y0) == (b.y > y0)) return hit;
    Vector2 crossing;
    hit.crosses = Segment2(a, b).xAtY(y0, crossing) && crossing.x > x0;
    return hit;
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
        if (m_points.size() > kMaxPoints) {
            printText("Drawable \"%s\": %zu polygon points are more than %zu; the points are refused\n",
                      getDrawableBeingRead(), m_points.size(), kMaxPoints);
            m_points.clear();
            m_points.shrink_to_fit();
        }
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
    if (m_points.size() >= kMaxPoints) return nullptr;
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
    int32_t crossings = 0;
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i) {
        const RayHit hit = rayHit(polygon[i]->deformed(), polygon[nextOf(i, count)]->deformed(), x0, y0);
        if (hit.on) return true;
        if (hit.crosses) ++crossings;
    }
    return crossings % 2 != 0;
}

namespace {

// One corner of the outline being cut, with what decides whether it is an ear: the segment between
// its neighbours (the diagonal that cutting it would leave) and how the outline's edges meet that
// diagonal and the ray from its midpoint. Cutting a corner changes two edges only, so the corners
// that keep their neighbours update these counts by those edges instead of testing every edge again.
struct Corner {
    PolygonPoint* point = nullptr;
    Vector2 previous, next; // the neighbours' deformed positions
    Vector2 middle;         // the diagonal's midpoint
    bool degenerate = false;
    int32_t meetings = 0;  // edges meeting the diagonal
    int32_t onEdges = 0;   // horizontal edges the midpoint lies on
    int32_t crossings = 0; // edges the midpoint's ray crosses
    double score = 0.0;

    bool isEar() const { return degenerate || ((onEdges > 0 || crossings % 2 != 0) && meetings == 0); }

    // Adds (sign 1) or takes away (sign -1) what the edge a-b tells of this corner.
    void count(const Vector2& a, const Vector2& b, int32_t sign) {
        if (edgeMeets(Segment2(previous, next), previous, next, a, b)) meetings += sign;
        const RayHit hit = rayHit(a, b, middle.x, middle.y);
        if (hit.on) onEdges += sign;
        if (hit.crosses) crossings += sign;
    }
};

// The corner at i of the working outline, tested against every edge.
Corner cornerAt(const std::vector<Corner>& working, size_t i) {
    const size_t count = working.size();
    Corner c;
    c.point = working[i].point;
    PolygonPoint* p = working[previousOf(i, count)].point;
    PolygonPoint* n = working[nextOf(i, count)].point;
    const Vector2 dt = c.point->deformed();
    c.previous = p->deformed();
    c.next = n->deformed();
    c.middle = Segment2(c.previous, c.next).midpoint();
    // A corner on top of a neighbour, or neighbours on one spot: cut away without a test.
    c.degenerate = samePosition(dt, c.previous) || samePosition(dt, c.next) || samePosition(c.previous, c.next);
    for (size_t k = 0; k < count; ++k)
        c.count(working[k].point->deformed(), working[nextOf(k, count)].point->deformed(), 1);
    c.score = scoreOf({i, c.point, p, n});
    return c;
}

} // namespace

void PolygonSubImage::triangulate() {
    m_triangles.clear();
    std::vector<Corner> working(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) working[i].point = m_points[i].get();
    if (working.size() > 3) {
        for (size_t i = 0; i < working.size(); ++i) working[i] = cornerAt(working, i);
    }
    while (working.size() >= 3) {
        const size_t count = working.size();
        if (count == 3) {
            m_triangles.push_back({working[0].point, working[1].point, working[2].point});
            return;
        }
        // The best-shaped ear; among equal scores the last one in outline order.
        size_t best = count;
        for (size_t i = 0; i < count; ++i) {
            if (!working[i].isEar()) continue;
            if (best == count || working[i].score >= working[best].score) best = i;
        }
        // Nothing can be cut (a self-intersecting or degenerate outline): the points left stay.
        if (best == count) return;
        const size_t before = previousOf(best, count), after = nextOf(best, count);
        PolygonPoint* t = working[best].point;
        PolygonPoint* p = working[before].point;
        PolygonPoint* n = working[after].point;
        m_triangles.push_back({t, p, n});
        // The edges p-t and t-n give way to p-n.
        const Vector2 dt = t->deformed(), dp = p->deformed(), dn = n->deformed();
        for (size_t i = 0; i < count; ++i) {
            if (i == best || i == before || i == after) continue;
            working[i].count(dp, dt, -1);
            working[i].count(dt, dn, -1);
            working[i].count(dp, dn, 1);
        }
        working.erase(working.begin() + static_cast<std::ptrdiff_t>(best));
        if (working.size() == 3) continue;
        // The two neighbours have new diagonals.
        const size_t left = best == 0 ? working.size() - 1 : best - 1;
        const size_t right = best == working.size() ? 0 : best;
        working[left] = cornerAt(working, left);
        working[right] = cornerAt(working, right);
    }
}

} // namespace Kesto
