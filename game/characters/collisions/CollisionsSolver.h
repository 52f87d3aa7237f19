#pragma once
// Swept-box contact solver. Each step its user hands it every moving body as the box where the
// body starts and the box where it wants to end, with a collision type per box side; static
// geometry is a tile grid whose cells point to shared shapes. The solver walks the step in
// time: it finds the earliest moment at which an edge of some body reaches an edge of another
// body or of a tile, moves every body to that moment, answers both parties by the response
// table of their two side types, and goes on from there until no further contact happens before
// the end of the step. It keeps no game knowledge: types are plain numbers below 32.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/InlineVector.h"
#include "game/characters/collisions/ObjectGridT.h"

#include <cstdint>

struct CollisionResponse {
    enum Code : int32_t { Detect = 0,
                          Slide = 1,
                          Stop = 2,
                          StopAndRemove = 3,
                          Ignore = 4 };
    // What happens to the body that receives the response.
    int32_t code = Ignore;
    // Minimum separation: when it exceeds the gap measured at the contact, the body is pushed
    // back along the contact normal by the difference (Slide, Stop and StopAndRemove only).
    float value = 0.0f;
};

struct CollisionBody {
    // Two bodies with equal owners never collide with each other.
    int64_t owner = 0;
    Kesto::AARectangle startBox;
    Kesto::AARectangle endBox;
    uint8_t leftType = 0, rightType = 0, topType = 0, bottomType = 0;
    // Also collides with whatever its start box already overlaps.
    uint8_t staticColl = 0;
    // Tested against tiles only.
    uint8_t tilesOnly = 0;
    // Searches for contacts; an inactive body is only found by active ones.
    uint8_t active = 0;
    Kesto::Vector2 startPos;
    Kesto::Vector2 endPos;
};

// A static tile shape; its box is relative to the origin of the cell that uses it.
struct CollisionShape {
    Kesto::AARectangle box;
    uint8_t leftType = 0, rightType = 0, topType = 0, bottomType = 0;
    uint8_t staticColl = 0;
};

struct CollisionContact {
    enum Kind : int32_t { Tile = 0,
                          Body = 1 };
    // Moment of the contact as a fraction of the whole step.
    float time = 0.0f;
    // Points from the other party towards the body; (0, 0) for a start overlap.
    Kesto::Vector2 normal;
    uint16_t body = 0;
    uint8_t bodyType = 0;
    // Where the body is at the contact, after its response.
    Kesto::Vector2 bodyPosition;
    uint8_t bodyRemoved = 0;
    int32_t kind = Tile;
    // Body: the other body's index (otherY 0). Tile: the cell's x and y.
    uint16_t other = 0;
    uint16_t otherY = 0;
    uint8_t otherType = 0;
    // Body: the other body's position after its response. Tile: the cell's origin.
    Kesto::Vector2 otherPosition;
    uint8_t otherRemoved = 0;
};

class CollisionsSolver {
public:
    static constexpr uint32_t kMaxTypes = 32;
    static constexpr uint8_t kNoShape = 255;
    // A start overlap is reported once per pair and solve (answered by Stop or Slide on both
    // sides it would be found again at the same moment in every iteration), and every solve ends
    // after this many iterations plus kIterationsPerBody per body.
    static constexpr uint32_t kMinIterations = 32;
    static constexpr uint32_t kIterationsPerBody = 4;

    // One body's place during a solve: "start" at the solve's current time, "end" at the end of
    // the step, "contact" at the moment being resolved; the swept box spans start and end.
    struct BodyState {
        uint8_t removed = 0;
        int32_t handle = -1; // in the body grid; -1 when not filed
        Kesto::Vector2 startPos, contactPos, endPos;
        Kesto::AARectangle startBox, boxAtContact, endBox, sweptBox;
    };

    CollisionsSolver();
    virtual ~CollisionsSolver();
    CollisionsSolver(const CollisionsSolver&) = delete;
    CollisionsSolver& operator=(const CollisionsSolver&) = delete;

    // Empties the shapes, forgets the cell table, frees the consumed flags, type count 0.
    void reset();
    // Every entry between types below n becomes (Ignore, Ignore). n is kept below 33.
    void setTypeCount(uint32_t n);
    uint32_t getTypeCount() const { return m_typeCount; }
    // Entry (a, b) = (ra, rb) and entry (b, a) = (rb, ra); types of 32 and above are ignored.
    void setPairResponses(uint32_t a, uint32_t b, CollisionResponse ra, CollisionResponse rb);
    // The response given to a side of type a touching a side of type b; Ignore outside the type count.
    CollisionResponse getResponse(uint32_t a, uint32_t b) const;
    // True: a swept contact at the very start of the remaining interval is not accepted.
    void setExcludeStartContacts(bool exclude) { m_excludeStartContacts = exclude; }
    // Appends the shape and answers its index; kNoShape (nothing added) once 255 shapes exist.
    uint8_t addShape(const CollisionShape& shape);
    size_t getShapeCount() const { return m_shapes.size(); }
    const CollisionShape& getShape(uint8_t index) const { return m_shapes[index]; }
    // The cell table (width x height shape indices, row-major, kNoShape for none) is borrowed;
    // the consumed flags are made anew, all clear.
    void setTileGrid(int32_t width, int32_t height, const Kesto::Vector2& cellSize, const uint8_t* shapeOfCell);
    // The body grid covers the world in one cell as large as its larger side.
    void setWorldSize(const Kesto::Vector2& size);
    void clearConsumed(uint16_t x, uint16_t y);
    bool isConsumed(uint16_t x, uint16_t y) const;

    void clearBodies() { m_bodies.clear(); }
    // The body's index is its place in the list.
    void addBody(const CollisionBody& body) { m_bodies.push_back(body); }
    size_t getBodyCount() const { return m_bodies.size(); }
    const CollisionBody& getBody(uint16_t index) const { return m_bodies[index]; }

    // Runs the contact loop over the current bodies.
    void solve();
    // Every contact resolved by the last solve, in order.
    const InlineVector<CollisionContact, 256>& getResolvedContacts() const { return m_resolved; }
    // Where the responses of the last solve left the body at the end of the step.
    Kesto::Vector2 getFinalPosition(uint16_t index) const;
    // Iterations of the last solve.
    uint32_t getIterationCount() const { return m_iterations; }

    // The response r given to a body with contact normal n, push vector p and gap g (measured
    // at the contact): push-out, then the code's effect on the rest of the step, then the
    // carrying along by a sliding partner.
    static void applyResponse(BodyState& state, const CollisionResponse& r, const Kesto::Vector2& n, const Kesto::Vector2& p,
                              float gap);

private:
    struct TileGrid {
        Kesto::Vector2 cellSize{1.0f, 1.0f};
        int32_t width = 0;
        int32_t height = 0;
        const uint8_t* shapeOfCell = nullptr;
        uint8_t* consumed = nullptr;
    };
    struct Party {
        const Kesto::AARectangle* start;
        const Kesto::AARectangle* end;
        uint8_t leftType, rightType, topType, bottomType;
        bool staticColl;
    };

    const CollisionResponse* entry(uint32_t a, uint32_t b) const;
    bool ignores(uint8_t a, uint8_t b) const { return getResponse(a, b).code == CollisionResponse::Ignore; }
    void testBodies(uint16_t a, uint16_t b, CollisionContact& contact);
    void testTile(uint16_t a, int32_t x, int32_t y, CollisionContact& contact);
    void testParties(const Party& a, const Party& b, CollisionContact& contact);
    bool acceptTime(float c, float& time) const;
    // False when the pair of the contact already had its start overlap in this solve; else notes it.
    bool firstStartOverlap(const CollisionContact& contact);
    void addContact(const CollisionContact& contact);
    void resolveContact(CollisionContact& contact);
    Kesto::AARectangle tileBox(const CollisionShape& shape, int32_t x, int32_t y) const;

    uint32_t m_typeCount = 0;
    CollisionResponse m_pairTable[kMaxTypes][kMaxTypes][2];
    InlineVector<CollisionBody, 256> m_bodies;
    ObjectGridT<unsigned short> m_bodyGrid;
    InlineVector<CollisionShape, 128> m_shapes;
    TileGrid m_tiles;
    InlineVector<BodyState, 256> m_states;
    InlineVector<CollisionContact, 16> m_contacts;
    float m_currentTime = 0.0f;
    bool m_excludeStartContacts = true;
    InlineVector<CollisionContact, 256> m_resolved;
    // Pairs that met by their start overlap in this solve: body, kind, other, otherY.
    struct OverlapPair {
        uint16_t body, other, otherY;
        int32_t kind;
    };
    InlineVector<OverlapPair, 16> m_startOverlaps;
    uint32_t m_iterations = 0;
};
