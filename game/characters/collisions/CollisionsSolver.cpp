/*
 * Moves boxes through one step, whose time runs from 0 to 1, and resolves their contacts with each
 * other and with grid tiles in time order. Each pass of solve sweeps the boxes, keeps the contacts
 * that share the earliest time, advances all bodies to it and applies the response pair from a
 * type table, which may cut, redirect or push a body's remaining path. The next pass starts from
 * there. Types, shapes, tile grid and world size have to be set up first. Progress lives in
 * working states, so the bodies keep their input, while consumed tiles persist between solves.
 */
#include "game/characters/collisions/CollisionsSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Kesto::AARectangle;
using Kesto::Vector2;

namespace {

AARectangle spanOf(const AARectangle& a, const AARectangle& b) {
    return AARectangle(std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY));
}

// This form gives exactly s at 0 and e at 1, so a box advanced to the end of its path lands on its
// end box without rounding.
float lerp(float s, float e, float c) { return s * (1.0f - c) + e * c; }

// Whether the [min, max] extents of two moving boxes overlap at c along one axis.
bool overlapAt(float aMinS, float aMinE, float aMaxS, float aMaxE, float bMinS, float bMinE, float bMaxS, float bMaxE, float c) {
    // Both comparisons are inclusive: [0, 1] and [1, 2] overlap, so boxes that touch at an edge
    // count.
    return lerp(aMinS, aMinE, c) <= lerp(bMaxS, bMaxE, c) && lerp(bMinS, bMinE, c) <= lerp(aMaxS, aMaxE, c);
}

bool movesResponse(int32_t code) {
    // The codes that hold a body at the contact. For others applyResponse changes neither position
    // nor path.
    return code == CollisionResponse::Slide || code == CollisionResponse::Stop || code == CollisionResponse::StopAndRemove;
}

} // namespace

CollisionsSolver::CollisionsSolver() = default;

CollisionsSolver::~CollisionsSolver() { delete[] m_tiles.consumed; }

// Leaves the bodies and the body grid alone. With the type count at 0 entry answers Ignore for
// every pair, and the null cell array turns tile tests off in solve until both are set again.
void CollisionsSolver::reset() {
    m_shapes.clear();
    m_tiles.shapeOfCell = nullptr;
    delete[] m_tiles.consumed;
    m_tiles.consumed = nullptr;
    m_tiles.width = 0;
    m_tiles.height = 0;
    m_typeCount = 0;
}

void CollisionsSolver::setTypeCount(uint32_t n) {
    // Every pair within the count goes back to Ignore, so responses have to be set after this
    // call.
    m_typeCount = std::min(n, kMaxTypes);
    const CollisionResponse ignore{CollisionResponse::Ignore, 0.0f};
    for (uint32_t i = 0; i < m_typeCount; ++i) {
        for (uint32_t j = 0; j < m_typeCount; ++j) m_pairTable[i][j][0] = m_pairTable[i][j][1] = ignore;
    }
}

void CollisionsSolver::setPairResponses(uint32_t a, uint32_t b, CollisionResponse ra, CollisionResponse rb) {
    if (a >= kMaxTypes || b >= kMaxTypes) return;
    // Both orders are stored, each with the first type's own response at index 0: for types 2 and
    // 9, [2][9] holds ra, rb and [9][2] holds rb, ra. Lookups need no swap.
    m_pairTable[a][b][0] = ra;
    m_pairTable[a][b][1] = rb;
    m_pairTable[b][a][0] = rb;
    m_pairTable[b][a][1] = ra;
}

const CollisionResponse* CollisionsSolver::entry(uint32_t a, uint32_t b) const {
    static const CollisionResponse ignored[2] = {{CollisionResponse::Ignore, 0.0f}, {CollisionResponse::Ignore, 0.0f}};
    // Types beyond the count get a static Ignore pair, so the result is never null and can be
    // indexed at once.
    if (a >= m_typeCount || b >= m_typeCount) return ignored;
    return m_pairTable[a][b];
}

CollisionResponse CollisionsSolver::getResponse(uint32_t a, uint32_t b) const { return entry(a, b)[0]; }

uint8_t CollisionsSolver::addShape(const CollisionShape& shape) {
    // kNoShape marks an empty cell and so is never handed out as an index; once the table is full
    // the shape is dropped.
    if (m_shapes.size() >= kNoShape) return kNoShape;
    m_shapes.push_back(shape);
    return static_cast<uint8_t>(m_shapes.size() - 1);
}

void CollisionsSolver::setTileGrid(int32_t width, int32_t height, const Vector2& cellSize, const uint8_t* shapeOfCell) {
    m_tiles.width = std::max(width, 0);
    m_tiles.height = std::max(height, 0);
    m_tiles.cellSize = cellSize;
    // Kept by pointer, not copied: the array must hold width * height entries and stay alive while
    // the grid is in use.
    m_tiles.shapeOfCell = shapeOfCell;
    delete[] m_tiles.consumed;
    const size_t cells = static_cast<size_t>(m_tiles.width) * static_cast<size_t>(m_tiles.height);
    m_tiles.consumed = new uint8_t[cells ? cells : 1];
    std::memset(m_tiles.consumed, 0, cells ? cells : 1);
}

void CollisionsSolver::setWorldSize(const Vector2& size) {
    const float m = std::max(size.x, size.y);
    m_bodyGrid.init(size, Vector2(m, m));
}

void CollisionsSolver::clearConsumed(uint16_t x, uint16_t y) {
    if (!m_tiles.consumed || x >= m_tiles.width || y >= m_tiles.height) return;
    m_tiles.consumed[static_cast<size_t>(y) * static_cast<size_t>(m_tiles.width) + x] = 0;
}

bool CollisionsSolver::isConsumed(uint16_t x, uint16_t y) const {
    if (!m_tiles.consumed || x >= m_tiles.width || y >= m_tiles.height) return false;
    return m_tiles.consumed[static_cast<size_t>(y) * static_cast<size_t>(m_tiles.width) + x] != 0;
}

Vector2 CollisionsSolver::getFinalPosition(uint16_t index) const {
    // After a solve the working state holds the corrected end. Without one the body's requested
    // end is returned, and an unknown index gives a default vector.
    if (index < m_states.size()) return m_states[index].endPos;
    return index < m_bodies.size() ? m_bodies[index].endPos : Vector2();
}

AARectangle CollisionsSolver::tileBox(const CollisionShape& shape, int32_t x, int32_t y) const {
    // Shape boxes are relative to their cell: 0.25 to 0.75 in cell 3 of size 2 becomes 6.25 to
    // 6.75.
    const Vector2 origin(static_cast<float>(x) * m_tiles.cellSize.x, static_cast<float>(y) * m_tiles.cellSize.y);
    return AARectangle(shape.box.minX + origin.x, shape.box.minY + origin.y, shape.box.maxX + origin.x, shape.box.maxY + origin.y);
}

void CollisionsSolver::solve() {
    m_currentTime = 0.0f;
    m_resolved.clear();
    m_startOverlaps.clear();
    m_iterations = 0;
    const size_t count = std::min<size_t>(m_bodies.size(), 0xFFFF); // body indices are unsigned short values
    m_states.resize(count);
    for (size_t i = 0; i < count; ++i) {
        BodyState& s = m_states[i];
        const CollisionBody& b = m_bodies[i];
        s.removed = 0;
        s.startBox = b.startBox;
        s.endBox = b.endBox;
        s.startPos = b.startPos;
        s.endPos = b.endPos;
        s.contactPos = b.startPos;
        s.boxAtContact = b.startBox;
    }
    // Responses can keep creating contacts, even at the same time, so the passes are capped in
    // proportion to the bodies. When the cap is hit, the paths reached so far stand.
    const uint32_t cap = kMinIterations + kIterationsPerBody * static_cast<uint32_t>(count);
    const bool tiles = m_tiles.shapeOfCell && m_tiles.consumed && m_tiles.width > 0 && m_tiles.height > 0 &&
                       m_tiles.cellSize.x > 0.0f && m_tiles.cellSize.y > 0.0f;

    while (m_iterations < cap) {
        ++m_iterations;
        // Responses change the swept boxes, so the grid is filled anew each pass. Inactive bodies
        // go in too, for active ones to find them.
        for (size_t i = 0; i < count; ++i) {
            BodyState& s = m_states[i];
            s.sweptBox = spanOf(s.startBox, s.endBox);
            s.handle = m_bodyGrid.insert(s.sweptBox, static_cast<unsigned short>(i));
        }

        m_contacts.clear();
        for (size_t j = 0; j < count; ++j) {
            const CollisionBody& body = m_bodies[j];
            if (!body.active || m_states[j].removed) continue;
            CollisionContact contact;
            contact.body = static_cast<uint16_t>(j);
            if (!body.tilesOnly) {
                ObjectGridT<unsigned short>::Query query(m_bodyGrid);
                for (query.begin(m_states[j].sweptBox); !query.isEnd(); query.next()) {
                    const size_t w = query.value();
                    // Two active bodies find each other from both sides, so the pair is tested
                    // from the lower index alone; equality drops the body itself. An inactive body
                    // starts no test and is accepted at any index: active 5 and inactive 2 are
                    // tested from 5.
                    if (w <= j && m_bodies[w].active) continue;
                    if (m_bodies[w].owner == body.owner || m_states[w].removed) continue;
                    contact.kind = CollisionContact::Body;
                    contact.other = static_cast<uint16_t>(w);
                    // The contact object is reused, and firstStartOverlap compares this field, so
                    // it must not keep an older value.
                    contact.otherY = 0;
                    testBodies(static_cast<uint16_t>(j), static_cast<uint16_t>(w), contact);
                }
            }
            if (!tiles) continue;
            const AARectangle& swept = m_states[j].sweptBox;
            const auto cellRange = [](float low, float high, float size, int32_t cells, int32_t& first, int32_t& last) {
                // The small offset takes in the cell whose far edge the box just touches: with
                // size 1, a low of 3.0 becomes 2.999 and gives cell 2. The high side needs none,
                // as 4.0 already gives cell 4.
                const float a = (low - 0.001f) / size, b = high / size;
                // Clamping before the cast keeps huge values from overflowing the integer
                // conversion, which would be undefined. A bound that is not finite widens the
                // range to the edge of the grid.
                first = std::isfinite(a) ? static_cast<int32_t>(std::clamp(a, -1.0f, static_cast<float>(cells))) : 0;
                last = std::isfinite(b) ? static_cast<int32_t>(std::clamp(b, -1.0f, static_cast<float>(cells))) : cells - 1;
                first = std::clamp(first, 0, cells - 1);
                last = std::clamp(last, 0, cells - 1);
            };
            int32_t x0, x1, y0, y1;
            cellRange(swept.minX, swept.maxX, m_tiles.cellSize.x, m_tiles.width, x0, x1);
            cellRange(swept.minY, swept.maxY, m_tiles.cellSize.y, m_tiles.height, y0, y1);
            for (int32_t y = y0; y <= y1; ++y) {
                for (int32_t x = x0; x <= x1; ++x) {
                    const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(m_tiles.width) + static_cast<size_t>(x);
                    const uint8_t shape = m_tiles.shapeOfCell[cell];
                    if (shape == kNoShape || shape >= m_shapes.size() || m_tiles.consumed[cell]) continue;
                    contact.kind = CollisionContact::Tile;
                    contact.other = static_cast<uint16_t>(x);
                    contact.otherY = static_cast<uint16_t>(y);
                    testTile(static_cast<uint16_t>(j), x, y, contact);
                }
            }
        }
        for (size_t i = 0; i < count; ++i) {
            // Entries must leave the grid before the next pass, which would otherwise insert the
            // bodies a second time.
            if (m_states[i].handle >= 0) m_bodyGrid.remove(static_cast<uint16_t>(m_states[i].handle));
            m_states[i].handle = -1;
        }

        // With no contact left the remaining paths run free, and endPos is already the result.
        if (m_contacts.empty()) break;

        const float t1 = m_contacts[0].time;
        const float remaining = 1.0f - m_currentTime;
        // Contact times cover the whole step, but the paths start at the current time, so the
        // fraction is rescaled: at 0.5 with a contact at 0.75, f = 0.25 / 0.5 = 0.5.
        const float f = remaining > 0.0f ? (t1 - m_currentTime) / remaining : 0.0f;
        for (size_t i = 0; i < count; ++i) {
            BodyState& s = m_states[i];
            // Bodies without a contact advance as well, since the next pass assumes that all start
            // at the same time.
            s.contactPos = s.startPos + (s.endPos - s.startPos) * f;
            s.boxAtContact = AARectangle(lerp(s.startBox.minX, s.endBox.minX, f), lerp(s.startBox.minY, s.endBox.minY, f),
                                         lerp(s.startBox.maxX, s.endBox.maxX, f), lerp(s.startBox.maxY, s.endBox.maxY, f));
        }
        for (size_t k = 0; k < m_contacts.size(); ++k) {
            // Simultaneous contacts are resolved in the order found, each seeing the positions and
            // paths the earlier ones left. The stored copy carries the results resolveContact
            // writes into it.
            CollisionContact contact = m_contacts[k];
            resolveContact(contact);
            m_resolved.push_back(contact);
        }
        for (size_t i = 0; i < count; ++i) {
            m_states[i].startPos = m_states[i].contactPos;
            m_states[i].startBox = m_states[i].boxAtContact;
        }
        m_currentTime = t1;
        // Nothing is left of the step (and a later interpolation would divide by zero).
        if (m_currentTime >= 1.0f) break;
    }
}

void CollisionsSolver::testBodies(uint16_t a, uint16_t b, CollisionContact& contact) {
    const BodyState& sa = m_states[a];
    const BodyState& sb = m_states[b];
    const CollisionBody& ba = m_bodies[a];
    const CollisionBody& bb = m_bodies[b];
    if (!sa.sweptBox.intersects(sb.sweptBox)) return;
    const Party pa{&sa.startBox, &sa.endBox, ba.leftType, ba.rightType, ba.topType, ba.bottomType, ba.staticColl != 0};
    const Party pb{&sb.startBox, &sb.endBox, bb.leftType, bb.rightType, bb.topType, bb.bottomType, bb.staticColl != 0};
    testParties(pa, pb, contact);
}

void CollisionsSolver::testTile(uint16_t a, int32_t x, int32_t y, CollisionContact& contact) {
    const BodyState& sa = m_states[a];
    const CollisionBody& ba = m_bodies[a];
    const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(m_tiles.width) + static_cast<size_t>(x);
    const CollisionShape& shape = m_shapes[m_tiles.shapeOfCell[cell]];
    const AARectangle box = tileBox(shape, x, y);
    if (!sa.sweptBox.intersects(box)) return;
    const Party pa{&sa.startBox, &sa.endBox, ba.leftType, ba.rightType, ba.topType, ba.bottomType, ba.staticColl != 0};
    // A tile is a party at rest: the same box serves as its start and end.
    const Party pb{&box, &box, shape.leftType, shape.rightType, shape.topType, shape.bottomType, shape.staticColl != 0};
    testParties(pa, pb, contact);
}

bool CollisionsSolver::acceptTime(float c, float& time) const {
    // c is a fraction of the remaining path. The flag decides whether a touch right at its start,
    // c = 0, counts.
    const bool accepted = m_excludeStartContacts ? (c > 0.0f && c <= 1.0f) : (c >= 0.0f && c <= 1.0f);
    if (accepted) time = m_currentTime + (1.0f - m_currentTime) * c;
    return accepted;
}

void CollisionsSolver::testParties(const Party& a, const Party& b, CollisionContact& contact) {
    const AARectangle& as = *a.start;
    const AARectangle& ae = *a.end;
    const AARectangle& bs = *b.start;
    const AARectangle& be = *b.end;

    // Start-overlap rule: boxes that already overlap meet at once, by their bottom types.
    if ((a.staticColl || b.staticColl) && as.intersects(bs)) {
        // A pair reports its start overlap once per solve; otherwise boxes that the response
        // leaves overlapping would produce a contact at the current time in every pass.
        if (ignores(a.bottomType, b.bottomType) || !firstStartOverlap(contact)) return;
        contact.time = m_currentTime;
        // No side was hit. The zero normal makes resolveContact measure no gap and applyResponse
        // push nowhere.
        contact.normal = Vector2(0.0f, 0.0f);
        contact.bodyType = a.bottomType;
        contact.otherType = b.bottomType;
        addContact(contact);
        return;
    }
    // Nothing can come earlier than a contact already found at the current time.
    if (!m_contacts.empty() && m_contacts[0].time == m_currentTime) return;

    const auto found = [&](float time, const Vector2& normal, uint8_t bodyType, uint8_t otherType) {
        contact.time = time;
        contact.normal = normal;
        contact.bodyType = bodyType;
        contact.otherType = otherType;
        addContact(contact);
    };
    float time = 0.0f;

    // One side pair: an edge that starts at or past the face it moves toward (edge and face at the
    // start and end of the step). The time of their meeting, or a negative value when they do not.
    const auto meet = [](float edgeStart, float edgeEnd, float faceStart, float faceEnd) {
        // An edge already beyond the face is no hit, which lets overlapping boxes move apart.
        if (edgeStart < faceStart) return -1.0f;
        // Just the relative motion counts. An edge going from 5 to 3 against a face resting at 4
        // has d = -2 and meets it at (4 - 5) / -2 = 0.5. Requiring d < 0 also rules out a division
        // by zero.
        const float d = (edgeEnd - edgeStart) - (faceEnd - faceStart);
        if (d < 0.0f && edgeStart + d <= faceStart) return (faceStart - edgeStart) / d;
        return -1.0f;
    };
    const auto overlapsInX = [&](float c) {
        return overlapAt(as.minX, ae.minX, as.maxX, ae.maxX, bs.minX, be.minX, bs.maxX, be.maxX, c);
    };
    const auto overlapsInY = [&](float c) {
        return overlapAt(as.minY, ae.minY, as.maxY, ae.maxY, bs.minY, be.minY, bs.maxY, be.maxY, c);
    };
    float c = 0.0f;

    // A's top side (smaller y) against B's bottom side (larger y).
    if (ignores(a.topType, b.bottomType)) return;
    // meet looks at one axis alone; the overlap on the other axis at that moment tells whether the
    // faces really touch.
    if ((c = meet(as.minY, ae.minY, bs.maxY, be.maxY)) >= 0.0f && acceptTime(c, time) && overlapsInX(c))
        found(time, Vector2(0.0f, 1.0f), a.topType, b.bottomType);
    // A's bottom side against B's top side.
    if (ignores(a.bottomType, b.topType)) return;
    // For the sides with the larger coordinate the roles swap: B's edge approaches A's face, so
    // the same meet serves.
    if ((c = meet(bs.minY, be.minY, as.maxY, ae.maxY)) >= 0.0f && acceptTime(c, time) && overlapsInX(c))
        found(time, Vector2(0.0f, -1.0f), a.bottomType, b.topType);
    // A's left side against B's right side.
    if (ignores(a.leftType, b.rightType)) return;
    if ((c = meet(as.minX, ae.minX, bs.maxX, be.maxX)) >= 0.0f && acceptTime(c, time) && overlapsInY(c))
        found(time, Vector2(1.0f, 0.0f), a.leftType, b.rightType);
    // A's right side against B's left side.
    if (ignores(a.rightType, b.leftType)) return;
    if ((c = meet(bs.minX, be.minX, as.maxX, ae.maxX)) >= 0.0f && acceptTime(c, time) && overlapsInY(c))
        found(time, Vector2(-1.0f, 0.0f), a.rightType, b.leftType);
}

bool CollisionsSolver::firstStartOverlap(const CollisionContact& contact) {
    for (const OverlapPair& pair : m_startOverlaps) {
        // The kind has to be compared because a tile's x can equal a body's index.
        if (pair.body == contact.body && pair.kind == contact.kind && pair.other == contact.other && pair.otherY == contact.otherY) {
            return false;
        }
    }
    m_startOverlaps.push_back({contact.body, contact.other, contact.otherY, contact.kind});
    return true;
}

void CollisionsSolver::addContact(const CollisionContact& contact) {
    // Later contacts are dropped, not queued: resolving the earliest may change the paths, and the
    // next pass finds those that still happen. Exact ties, such as a corner hit on two sides, are
    // kept together.
    if (m_contacts.empty() || contact.time < m_contacts[0].time) {
        m_contacts.clear();
        m_contacts.push_back(contact);
    } else if (contact.time == m_contacts[0].time) {
        m_contacts.push_back(contact);
    }
}

void CollisionsSolver::applyResponse(BodyState& state, const CollisionResponse& r, const Vector2& n, const Vector2& p, float gap) {
    const bool moves = movesResponse(r.code);
    // The response value is the distance to keep from the other box, and just the missing part is
    // pushed: value 0.5 with gap 0.2 moves the body 0.3 along n.
    if (moves && r.value > gap) {
        const Vector2 push = n * (r.value - gap);
        state.contactPos += push;
        state.boxAtContact = state.boxAtContact.translated(push);
    }
    switch (r.code) {
    case CollisionResponse::Slide: {
        Vector2 rem = state.endPos - state.contactPos;
        const float k = rem.dot(n);
        // Removes just the part of the path that leads into the other box: (3, -2) against n = (0,
        // 1) becomes (3, 0).
        if (k < 0.0f) rem -= n * k;
        state.endPos = state.contactPos + rem;
        state.endBox = state.boxAtContact.translated(rem);
        break;
    }
    case CollisionResponse::Stop:
        state.endPos = state.contactPos;
        state.endBox = state.boxAtContact;
        break;
    case CollisionResponse::StopAndRemove:
        state.endPos = state.contactPos;
        state.endBox = state.boxAtContact;
        // Keeps the body out of the tests of later passes; its end position stays readable.
        state.removed = 1;
        break;
    default:
        break;
    }
    if (moves) {
        // p is the other party's motion relative to this body, passed when that party slides. If
        // it still closes in, this body is shoved ahead: with n = (1, 0), other motion (3, 0) and
        // own (1, 0), k = 2 is added and both end up moving 3.
        const float k = p.dot(n);
        if (k > 0.0f) {
            state.endPos += n * k;
            state.endBox = state.endBox.translated(n * k);
        }
    }
}

void CollisionsSolver::resolveContact(CollisionContact& contact) {
    const CollisionResponse* responses = entry(contact.bodyType, contact.otherType);
    const CollisionResponse ra = responses[0];
    const CollisionResponse rb = responses[1];
    BodyState& a = m_states[contact.body];
    const bool body = contact.kind == CollisionContact::Body;

    AARectangle other;
    Vector2 mB;
    if (body) {
        other = m_states[contact.other].boxAtContact;
        mB = m_states[contact.other].endPos - m_states[contact.other].contactPos;
    } else {
        const size_t cell = static_cast<size_t>(contact.otherY) * static_cast<size_t>(m_tiles.width) + contact.other;
        other = tileBox(m_shapes[m_tiles.shapeOfCell[cell]], contact.other, contact.otherY);
    }
    const AARectangle& mine = a.boxAtContact;
    const Vector2 n = contact.normal;
    // Distance between the touching faces along the normal. An earlier contact of the same pass
    // may have pushed a body, so it need not be near 0.
    float gap = 0.0f;
    if (n.x < 0.0f) {
        gap = std::fabs(mine.maxX - other.minX);
    } else if (n.x > 0.0f) {
        gap = std::fabs(mine.minX - other.maxX);
    } else if (n.y > 0.0f) {
        gap = std::fabs(mine.minY - other.maxY);
    } else if (n.y < 0.0f) {
        gap = std::fabs(mine.maxY - other.minY);
    }
    // Both motions and the gap are taken before either response is applied, because the first call
    // changes A's end and would distort what B receives.
    const Vector2 mA = a.endPos - a.contactPos;

    applyResponse(a, ra, n, rb.code == CollisionResponse::Slide ? mB - mA : Vector2(), gap);
    contact.bodyPosition = a.contactPos;
    contact.bodyRemoved = a.removed;
    if (body) {
        BodyState& b = m_states[contact.other];
        // B sees the contact mirrored, with the normal and the relative motion reversed.
        applyResponse(b, rb, -n, ra.code == CollisionResponse::Slide ? mA - mB : Vector2(), gap);
        contact.otherPosition = b.contactPos;
        contact.otherRemoved = b.removed;
    } else {
        // A tile cannot move, so of its own response just the removal is carried out, as a flag
        // that keeps the cell out of later passes and solves until it is cleared.
        if (rb.code == CollisionResponse::StopAndRemove) {
            m_tiles.consumed[static_cast<size_t>(contact.otherY) * static_cast<size_t>(m_tiles.width) + contact.other] = 1;
        }
        contact.otherPosition = Vector2(static_cast<float>(contact.other) * m_tiles.cellSize.x,
                                        static_cast<float>(contact.otherY) * m_tiles.cellSize.y);
        // Stays 0 even for a tile consumed just now; isConsumed reports that.
        contact.otherRemoved = 0;
    }
}
