// Patch images: the mesh their view tessellates (vertex grid, triangles, texture coordinates), the
// control points following their bones, the view's life cycle, reading from the repository, and
// the malformed data that resolving refuses.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/PatchSI.h"
#include "engine/sprites/PatchSIView.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using Sprites::PatchSIBone;
using Sprites::PatchSIControlPoint;
using Sprites::PatchSIQuad;
using Sprites::PatchSISide;

namespace {

// Builds images in code; every adder answers the record's 1-based index.
struct PatchBuilder {
    // The adders append records without resolving anything, so a test can still change numbers,
    // anchor or scale and then calls resolveReferences() itself.
    PatchSI image;

    // The start and end give the bone's rest position; a bone whose two ends coincide has no
    // length, and points bound to it stay at rest.
    int32_t bone(float sx, float sy, float ex, float ey) {
        auto b = std::make_unique<PatchSIBone>();
        b->startX = sx, b->startY = sy, b->endX = ex, b->endY = ey;
        image.addBone(std::move(b));
        // Read after the append, so the count is the new record's number counted from 1, the way
        // the records refer to each other; the getters count from 0.
        return image.getBoneCount();
    }
    int32_t point(float x, float y) {
        auto p = std::make_unique<PatchSIControlPoint>();
        p->x = x, p->y = y;
        image.addControlPoint(std::move(p));
        return image.getControlPointCount();
    }
    // A side takes four points, its two ends outermost, and two quad numbers, where 0 means no
    // quad on that face. Resolving refuses other list lengths.
    int32_t side(int32_t divisions, std::vector<int32_t> points, std::vector<int32_t> quads = {0, 0}) {
        auto s = std::make_unique<PatchSISide>();
        s->nbDivisions = divisions;
        s->pointNums = std::move(points);
        s->quadNums = std::move(quads);
        image.addSide(std::move(s));
        return image.getSideCount();
    }
    // A straight side from a to b, its inner control points at the thirds (so it runs evenly).
    int32_t line(int32_t divisions, int32_t a, int32_t b) {
        const PatchSIControlPoint& pa = *image.getControlPoint(a - 1);
        const PatchSIControlPoint& pb = *image.getControlPoint(b - 1);
        // For a side from x = 0 to x = 30 the inner points land at 10 and 20. They are new control
        // points, so each line adds two to the image.
        const int32_t p1 = point(pa.x + (pb.x - pa.x) / 3.0f, pa.y + (pb.y - pa.y) / 3.0f);
        const int32_t p2 = point(pa.x + 2.0f * (pb.x - pa.x) / 3.0f, pa.y + 2.0f * (pb.y - pa.y) / 3.0f);
        // The quad does not exist yet, so its number is the present count plus one. The lines of a
        // quad must therefore be made before quad() is called, with no other quad added in
        // between.
        return side(divisions, {a, p1, p2, b}, {image.getQuadCount() + 1, 0});
    }
    int32_t quad(std::vector<int32_t> sides) {
        auto q = std::make_unique<PatchSIQuad>();
        q->sideNums = std::move(sides);
        image.addQuad(std::move(q));
        return image.getQuadCount();
    }
    // An axis-aligned rectangle cut h times along x and l times along y; corners in the order
    // (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    std::array<int32_t, 4> rectangle(float x0, float y0, float x1, float y1, int32_t h, int32_t l) {
        // A braced list is evaluated from left to right, so the corners get consecutive numbers: 1
        // to 4 in an empty image.
        const std::array<int32_t, 4> c = {point(x0, y0), point(x1, y0), point(x0, y1), point(x1, y1)};
        // Opposite sides get the same number of divisions and run in the same direction: s0 and s2
        // towards x1, s1 and s3 towards y1.
        const int32_t s0 = line(h, c[0], c[1]), s1 = line(l, c[1], c[3]), s2 = line(h, c[2], c[3]),
                      s3 = line(l, c[0], c[2]);
        // The order matters: the sides along x are first and third, those along y second and
        // fourth, which makes x the u direction of the mesh.
        quad({s0, s1, s2, s3});
        return c;
    }
    // Takes the number an adder returned, counted from 1; 0 or a number past the list has no point
    // to refer to.
    PatchSIControlPoint& at(int32_t num) { return *image.getControlPoint(num - 1); }
};

// Each vertex takes kVertexFloats floats in one flat array, with x and y as the first two; i must
// be below the vertex count.
Vector2 vertexAt(const PatchSIView& view, uint32_t i) {
    return {view.getVertices()[i * PatchSIView::kVertexFloats], view.getVertices()[i * PatchSIView::kVertexFloats + 1]};
}

// The rest matrix of a bone along +x from (sx, sy) moved by (dx, dy).
Matrix23 moved(float sx, float sy, float dx, float dy) {
    // The default matrix is the identity, which fits a bone lying along +x, so just the
    // translation is filled in. Without a move it is the start of the bone itself.
    Matrix23 m;
    m.m02 = sx + dx, m.m12 = sy + dy;
    return m;
}

// Stands in for the real output: it records the draw calls a view makes, and their sizes, without
// drawing.
class DrawCounter : public Graphic {
public:
    void drawIndexed(int32_t, const void*, uint32_t vertexCount, const uint16_t*, int32_t indexCount) override {
        ++draws;
        lastVertices = vertexCount;
        lastIndices = indexCount;
        // Read during the call, because the view pops its graphic state after drawing and the mode
        // would be gone by then.
        blendMode = getBlendMode();
    }
    int32_t draws = 0;
    uint32_t lastVertices = 0;
    int32_t lastIndices = 0;
    // Stays -1 until a draw call arrives.
    int32_t blendMode = -1;
};

} // namespace

// ---- mesh ----------------------------------------------------------------------------------------

TEST(PatchMesh, ALoneQuadTwoByOneMakesSixVerticesOnItsGridAndFourTriangles) {
    PatchBuilder b;
    // Two steps along x and one along y give (2 + 1) x (1 + 1) = 6 vertices and 2 x 2 x 1 = 4
    // triangles.
    b.rectangle(0, 0, 40, 20, 2, 1);
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    view.load();
    ASSERT_EQ(view.getVertexCount(), 6u);
    ASSERT_EQ(view.getTriangleCount(), 4u);
    // Each grid cell gives two triangles that share an edge: 0, 1, 2 and 1, 2, 3 for the first
    // cell, then the same pattern two vertices further on.
    EXPECT_EQ(view.getIndices(), (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5}));
    for (uint32_t i = 0; i <= 2; ++i) {
        for (uint32_t j = 0; j <= 1; ++j) {
            // Vertices run along v first, so with two per step the vertex i = 1, j = 0 has index 2
            // and lies at (20, 0).
            const Vector2 v = vertexAt(view, i * 2 + j);
            EXPECT_NEAR(v.x, 40.0f * static_cast<float>(i) / 2.0f, 1e-4) << i << "," << j;
            EXPECT_NEAR(v.y, 20.0f * static_cast<float>(j), 1e-4) << i << "," << j;
        }
    }
}

TEST(PatchMesh, VerticesArePlacedByAnchorAndScaleWithZeroZAndTextureCoordinatesInside) {
    PatchBuilder b;
    // The first corner lies on the anchor set below, so its vertex ends at (0, 0), while x = 56
    // ends at 2 x (56 - 8) = 96. The grid has (3 + 1) x (2 + 1) = 12 vertices.
    b.rectangle(8, 4, 56, 28, 3, 2);
    b.image.setAnchor(8, 4);
    b.image.setScale(2, -1);
    Texture texture;
    // The size of 64 x 32 is what turns image pixels into texture coordinates: x = 56 becomes 56 /
    // 64 = 0.875.
    texture.initFromDesc(TextureDesc::make2D(64, 32, 6, 1, 0));
    b.image.setTexture(&texture);
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    view.load();
    ASSERT_EQ(view.getVertexCount(), 12u);
    const std::vector<float>& v = view.getVertices();
    for (uint32_t i = 0; i < view.getVertexCount(); ++i) {
        const float* vertex = &v[i * PatchSIView::kVertexFloats];
        EXPECT_EQ(vertex[2], 0.0f);
        EXPECT_GE(vertex[3], 0.0f);
        EXPECT_LE(vertex[3], 1.0f);
        EXPECT_GE(vertex[4], 0.0f);
        EXPECT_LE(vertex[4], 1.0f);
        // The texture coordinate names the texture pixel the vertex was placed from.
        EXPECT_NEAR(vertex[0], 2.0f * (vertex[3] * 64.0f - 8.0f), 1e-3) << i;
        // The y scale of -1 flips the image, hence the minus sign before the distance from the
        // anchor.
        EXPECT_NEAR(vertex[1], -(vertex[4] * 32.0f - 4.0f), 1e-3) << i;
    }
    EXPECT_NEAR(v[3], 8.0f / 64.0f, 1e-6);
    EXPECT_NEAR(v[4], 4.0f / 32.0f, 1e-6);
    // The texture is declared after the builder and so is destroyed before it; taking it off
    // leaves the image no pointer to a dead object.
    b.image.setTexture(nullptr);
}

struct DivisionCase {
    const char* name;
    int32_t h, l;
    // What the first quad contributes; the test adds 4 vertices and 2 triangles for the second
    // one.
    uint32_t vertices, triangles;
};

class PatchDivisions : public ::testing::TestWithParam<DivisionCase> {};

// The second quad's indices start at the first quad's vertex count; a quad without steps along u or
// v makes neither vertices nor triangles.
TEST_P(PatchDivisions, TheSecondQuadCountsOnFromTheFirst) {
    const DivisionCase& c = GetParam();
    PatchBuilder b;
    b.rectangle(0, 0, 10, 10, c.h, c.l);
    // One step each way, so this quad always adds 4 vertices and 6 indices, whatever the case
    // makes of the first.
    b.rectangle(10, 0, 20, 10, 1, 1);
    b.image.resolveReferences();
    // Zero divisions are accepted and merely leave the quad empty; negative ones are refused in
    // the bad data cases.
    ASSERT_FALSE(b.image.isRefused());
    PatchSIView view(&b.image);
    view.load();
    EXPECT_EQ(view.getVertexCount(), c.vertices + 4);
    EXPECT_EQ(view.getTriangleCount(), c.triangles + 2);
    const std::vector<uint16_t>& indices = view.getIndices();
    ASSERT_EQ(indices.size(), (c.triangles + 2) * 3);
    // The last six indices belong to the second quad, since the quads are written in the order
    // they were added.
    const std::vector<uint16_t> second(indices.end() - 6, indices.end());
    // For the 2 x 1 case the base is 6, and the two triangles are 6, 7, 8 and 7, 8, 9. After an
    // empty first quad the base is 0.
    const uint16_t b0 = static_cast<uint16_t>(c.vertices);
    EXPECT_EQ(second, (std::vector<uint16_t>{b0, uint16_t(b0 + 1), uint16_t(b0 + 2), uint16_t(b0 + 1),
                                             uint16_t(b0 + 2), uint16_t(b0 + 3)}));
    EXPECT_NEAR(vertexAt(view, c.vertices).x, 10.0f, 1e-4) << "the second quad's first vertex";
}

// 3 x 2 steps give (3 + 1) x (2 + 1) = 12 vertices and 2 x 3 x 2 = 12 triangles. With 0 steps one
// way, the single row of points left is not kept as vertices.
INSTANTIATE_TEST_SUITE_P(Quads, PatchDivisions,
                         ::testing::Values(DivisionCase{"TwoByOne", 2, 1, 6, 4}, DivisionCase{"ThreeByTwo", 3, 2, 12, 12},
                                           DivisionCase{"NoStepsAlongU", 0, 3, 0, 0},
                                           DivisionCase{"NoStepsAlongV", 3, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<DivisionCase>& info) { return std::string(info.param.name); });

// ---- rest and deformation -----------------------------------------------------------------------

struct BindingCase {
    const char* name;
    // Bones: 1 along +x from (0, 0); 2 along +x from (30, 30); 3 with no length at (30, 0).
    int32_t bone1, bone2;
    // The share of bone 1, with the rest going to bone 2: 1 leaves bone 2 without effect, and 0.5
    // takes the mean.
    float weight;
    // Matrices handed in (bone index from 0, then the move of its start) before the update.
    std::vector<std::array<float, 3>> moves;
    // Turn bone 1 by 90 degrees about its start.
    bool turn;
    float expectX, expectY;
};

class PatchBinding : public ::testing::TestWithParam<BindingCase> {};

// The corner (30, 0) of a 30 x 30 quad is bound as the case says; it and the mesh vertex on it end
// at the expected place.
TEST_P(PatchBinding, TheCornerFollowsItsBones) {
    const BindingCase& c = GetParam();
    PatchBuilder b;
    b.bone(0, 0, 10, 0);
    b.bone(30, 30, 40, 30);
    b.bone(30, 0, 30, 0);
    const auto corners = b.rectangle(0, 0, 30, 30, 1, 1);
    PatchSIControlPoint& corner = b.at(corners[1]);
    // The numbers have to be set before resolving, which checks them and turns them into pointers.
    corner.bone1Num = c.bone1, corner.bone2Num = c.bone2, corner.boneWeight = c.weight;
    b.image.resolveReferences();
    ASSERT_FALSE(b.image.isRefused());
    PatchSIView view(&b.image);
    view.load();
    // A move is added to a start position, so each matrix needs its bone's own start: (30, 30) for
    // index 1 and (0, 0) for index 0. Index 2 gets (0, 0) as well, which has no effect because
    // points on a bone without length stay at rest.
    for (const auto& m : c.moves) view.setBoneMatrix(static_cast<int32_t>(m[0]), moved(m[0] == 1 ? 30.0f : 0.0f,
                                                                                       m[0] == 1 ? 30.0f : 0.0f, m[1], m[2]));
    // The rows are 0, -1, 0 and 1, 0, 0, so x becomes -y and y becomes x: the corner (30, 0) goes
    // to (0, 30).
    if (c.turn) view.setBoneMatrix(0, Matrix23{0, -1, 0, 1, 0, 0});
    view.updateDeformation();
    // The corner's number counts from 1, while the view's points count from 0.
    const Vector2 p = view.getPointPosition(corners[1] - 1);
    EXPECT_NEAR(p.x, c.expectX, 1e-4);
    EXPECT_NEAR(p.y, c.expectY, 1e-4);
    // Vertex i = 1, j = 0 of the 2 x 2 grid sits on that corner.
    EXPECT_NEAR(vertexAt(view, 2).x, c.expectX, 1e-4);
    EXPECT_NEAR(vertexAt(view, 2).y, c.expectY, 1e-4);
    EXPECT_NEAR(vertexAt(view, 0).x, 0.0f, 1e-4) << "the unbound corner stays";
}

// Half way, the resting bone leaves the corner at 30 and the moved one puts it at 40, which gives
// 35. A point with just a second bone stays at rest, and one bone in both places acts in full,
// even with a weight of 0.25.
INSTANTIATE_TEST_SUITE_P(
    Bindings, PatchBinding,
    ::testing::Values(
        BindingCase{"UnboundWhileABoneMoves", 0, 0, 1.0f, {{0, 5, 5}}, false, 30, 0},
        BindingCase{"BoneOneMovedByTen", 1, 0, 1.0f, {{0, 10, 0}}, false, 40, 0},
        BindingCase{"SameBoneTwiceFollowsItAloneWhateverTheWeight", 1, 1, 0.25f, {{0, 10, 0}}, false, 40, 0},
        BindingCase{"WeightOneIgnoresAMovedBoneTwo", 1, 2, 1.0f, {{1, 0, 10}}, false, 30, 0},
        BindingCase{"OnlyABoneTwoDoesNotMove", 0, 2, 0.5f, {{1, 10, 10}}, false, 30, 0},
        BindingCase{"HalfWayBetweenARestingAndAMovedBone", 1, 2, 0.5f, {{1, 10, 0}}, false, 35, 0},
        BindingCase{"TurnedAQuarterAboutTheBoneStart", 1, 0, 1.0f, {}, true, 0, 30},
        BindingCase{"ABoneWithoutLengthKeepsItsPointsAtRest", 3, 0, 1.0f, {{2, 10, 10}}, false, 30, 0},
        BindingCase{"ABoneTwoWithoutLengthKeepsItsPointsAtRest", 1, 3, 0.5f, {{0, 10, 0}}, false, 30, 0}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

TEST(PatchDeformation, RestMatricesLeaveEveryVertexWhereTheTessellationPutIt) {
    PatchBuilder b;
    // With an anchor and a scale in place, a deformation pass that applied them twice, or left
    // them out, would show as a difference.
    b.image.setAnchor(5, 5);
    b.image.setScale(2, 3);
    // This bone is slanted and the next one vertical, so their rest matrices hold a rotation as
    // well as a translation.
    b.bone(0, 0, 10, 10);
    b.bone(30, 0, 30, 30);
    const auto corners = b.rectangle(0, 0, 30, 30, 3, 2);
    for (int32_t i = 0; i < b.image.getControlPointCount(); ++i) {
        PatchSIControlPoint& p = *b.image.getControlPoint(i);
        // Even indices use bone 1 first and odd ones bone 2, each with the other as its second, so
        // both bones act on every point, the inner ones of the sides included.
        p.bone1Num = 1 + i % 2, p.bone2Num = 2 - i % 2, p.boneWeight = 0.3f;
    }
    (void)corners;
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    view.load();
    // A copy, because the update below writes into the view's own array.
    const std::vector<float> rest = view.getVertices();
    for (int32_t bone = 0; bone < 2; ++bone)
        view.setBoneMatrix(bone, b.image.restMatrixOf(*b.image.getBone(bone)));
    view.updateDeformation();
    ASSERT_EQ(view.getVertices().size(), rest.size());
    // The points have gone into bone space and back, so rounding allows a small difference but no
    // exact comparison.
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(view.getVertices()[i], rest[i], 1e-3) << i;
}

TEST(PatchDeformation, AnImageWithoutBonesDrawsItsRestShapeDrivenOrNot) {
    PatchBuilder b;
    b.rectangle(0, 0, 30, 30, 2, 2);
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    view.load();
    const std::vector<float> rest = view.getVertices();
    view.setBoneMatrix(0, moved(0, 0, 10, 10)); // no such bone
    view.updateDeformation();
    // Compared exactly: with no bone to follow, the update must not disturb a single float, and a
    // second pass must not either.
    EXPECT_EQ(view.getVertices(), rest);
    view.updateDeformation();
    EXPECT_EQ(view.getVertices(), rest);
}

// ---- life cycle --------------------------------------------------------------------------------

TEST(PatchView, PaintingAViewNeverLoadedLoadsItAndDrawsTheMesh) {
    PatchBuilder b;
    b.rectangle(0, 0, 30, 30, 2, 1);
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    // Visibility is set explicitly, so that the paint below has something to draw.
    view.setVisible(true);
    DrawCounter graphic;
    EXPECT_FALSE(view.isLoaded());
    view.paint(&graphic);
    EXPECT_TRUE(view.isLoaded());
    EXPECT_EQ(graphic.draws, 1);
    // Three by two vertices and four triangles of three indices each, the same mesh an explicit
    // load would give.
    EXPECT_EQ(graphic.lastVertices, 6u);
    EXPECT_EQ(graphic.lastIndices, 12);
    EXPECT_EQ(graphic.blendMode, kBlendModeNormal);
    EXPECT_EQ(graphic.getStateDepth(), 0) << "the graphic state is popped again";
    EXPECT_EQ(view.getDrawable(), &b.image);
    // -1 reports that the view has no end of its own.
    EXPECT_EQ(view.execute(16), -1);
    EXPECT_EQ(view.executeHook(16), -1);
}

TEST(PatchView, EveryLoadRebuildsTheMeshAndPutsTheBonesBackAtRest) {
    PatchBuilder b;
    b.bone(0, 0, 10, 0);
    const auto corners = b.rectangle(0, 0, 30, 30, 1, 1);
    // Binding one corner to the bone is enough for a left-over bone matrix to show up in the
    // vertices.
    b.at(corners[1]).bone1Num = 1;
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    view.load();
    const std::vector<float> rest = view.getVertices();
    view.setBoneMatrix(0, moved(0, 0, 10, 0));
    view.updateDeformation();
    // Makes sure the bone has really changed the mesh; otherwise the comparisons with the rest
    // shape further down would prove nothing.
    ASSERT_NE(view.getVertices(), rest);

    view.unload();
    EXPECT_FALSE(view.isLoaded());
    EXPECT_EQ(view.getVertexCount(), 4u) << "unloading keeps the arrays";
    EXPECT_EQ(view.getVertices().size(), 4 * PatchSIView::kVertexFloats);

    view.load();
    EXPECT_EQ(view.getVertices(), rest);
    // The bone starts at the origin and lies along +x, so its rest matrix is the identity.
    EXPECT_EQ(view.getBoneMatrix(0), Matrix23());
    // A load that rebuilt the mesh but kept the old matrix would pass up to here; this pass would
    // then move the corner again.
    view.updateDeformation();
    EXPECT_EQ(view.getVertices(), rest) << "the bone is at rest again";
}

TEST(PatchView, ADrivenFrameKeepsTheArraysItHasAndIgnoresUnknownBones) {
    PatchBuilder b;
    b.bone(0, 0, 10, 0);
    const auto corners = b.rectangle(0, 0, 30, 30, 4, 4);
    b.at(corners[3]).bone1Num = 1;
    b.image.resolveReferences();
    PatchSIView view(&b.image);
    view.load();
    // Address and capacity are noted before the frames, so that a reallocation during an update
    // shows as a change in one of them.
    const float* vertices = view.getVertices().data();
    const size_t capacity = view.getVertices().capacity();
    const uint16_t* indices = view.getIndices().data();
    for (int32_t frame = 0; frame < 3; ++frame) {
        view.setBoneMatrix(0, moved(0, 0, static_cast<float>(frame), 0));
        // The image has one bone, index 0, so 1 and -1 lie just outside the list on either side.
        // Both calls must leave bone 0 and the arrays alone.
        view.setBoneMatrix(1, moved(0, 0, 99, 99));
        view.setBoneMatrix(-1, moved(0, 0, 99, 99));
        view.updateDeformation();
    }
    EXPECT_EQ(view.getVertices().data(), vertices);
    EXPECT_EQ(view.getVertices().capacity(), capacity);
    EXPECT_EQ(view.getIndices().data(), indices);
    // Bone 0 holds the matrix of the last frame, frame = 2.
    EXPECT_EQ(view.getBoneMatrix(0), moved(0, 0, 2, 0));
}

// ---- bad data ----------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    // Changes one thing in an otherwise good image, after it is built and before it is resolved. A
    // plain function pointer is enough, since the lambdas capture nothing.
    void (*spoil)(PatchBuilder&);
    bool refused;
};

class PatchBadData : public ::testing::TestWithParam<BadCase> {};

// The refusal names the image; a refused image's view has no mesh and draws nothing.
TEST_P(PatchBadData, ResolvingRefusesItAndTheViewDrawsNothing) {
    const BadCase& c = GetParam();
    PatchBuilder b;
    b.image.setName("bent");
    b.bone(0, 0, 10, 0);
    // Together with the bone this makes one bone, 12 control points (4 corners and 2 for each
    // side), 4 sides and 1 quad, the list lengths that the cases overstep.
    b.rectangle(0, 0, 30, 30, 1, 1);
    c.spoil(b);
    ::testing::internal::CaptureStdout();
    // Resolving happens inside the capture because the refusal message goes to standard output.
    b.image.resolveReferences();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(b.image.isRefused(), c.refused);
    PatchSIView view(&b.image);
    view.setVisible(true);
    DrawCounter graphic;
    // The view was not loaded before, so this paint also tries to load it; for a refused image
    // that must give neither vertices nor a draw call.
    view.paint(&graphic);
    if (c.refused) {
        EXPECT_NE(out.find("\"bent\""), std::string::npos) << out;
        EXPECT_EQ(view.getVertexCount(), 0u);
        EXPECT_EQ(graphic.draws, 0);
        // Driving the view of a refused image must simply return, although the image has no mesh
        // to deform.
        view.setBoneMatrix(0, moved(0, 0, 1, 1));
        view.updateDeformation();
    } else {
        EXPECT_TRUE(out.empty()) << out;
        EXPECT_EQ(graphic.draws, 1);
    }
}

// Numbers count from 1 and 0 means none, which a side allows for its quads but not for its points.
// Sides 0 and 3 give the quad's steps: 255 each way makes 256 x 256 = 65536 vertices, the last
// with index 65535, the highest 16 bits hold, while 256 and 255 make 257 x 256 = 65792.
INSTANTIATE_TEST_SUITE_P(
    Data, PatchBadData,
    ::testing::Values(
        BadCase{"Sound", [](PatchBuilder&) {}, false},
        BadCase{"SidePointPastItsList", [](PatchBuilder& b) { b.image.getSide(0)->pointNums[2] = 99; }, true},
        BadCase{"SidePointNone", [](PatchBuilder& b) { b.image.getSide(0)->pointNums[0] = 0; }, true},
        BadCase{"QuadSideBelowOne", [](PatchBuilder& b) { b.image.getQuad(0)->sideNums[1] = -1; }, true},
        BadCase{"SideQuadPastItsList", [](PatchBuilder& b) { b.image.getSide(1)->quadNums[1] = 2; }, true},
        BadCase{"PointBonePastItsList", [](PatchBuilder& b) { b.at(1).bone2Num = 2; }, true},
        BadCase{"PointParentBelowOne", [](PatchBuilder& b) { b.at(1).parentNum = -3; }, true},
        BadCase{"BoneParentPastItsList", [](PatchBuilder& b) { b.image.getBone(0)->parentBoneNum = 2; }, true},
        BadCase{"SideWithThreePoints", [](PatchBuilder& b) { b.image.getSide(2)->pointNums.pop_back(); }, true},
        BadCase{"SideWithOneQuad", [](PatchBuilder& b) { b.image.getSide(3)->quadNums = {1}; }, true},
        BadCase{"QuadWithThreeSides", [](PatchBuilder& b) { b.image.getQuad(0)->sideNums.pop_back(); }, true},
        BadCase{"NegativeDivisions", [](PatchBuilder& b) { b.image.getSide(1)->nbDivisions = -1; }, true},
        BadCase{"ExactlyTheMostVertices",
                [](PatchBuilder& b) { b.image.getSide(0)->nbDivisions = 255, b.image.getSide(3)->nbDivisions = 255; },
                false},
        BadCase{"MoreVerticesThanSixteenBitIndicesReach",
                [](PatchBuilder& b) { b.image.getSide(0)->nbDivisions = 256, b.image.getSide(3)->nbDivisions = 255; },
                true},
        BadCase{"HugeDivisions",
                [](PatchBuilder& b) {
                    // Adding 1 to either value overflows a 32-bit integer, so the vertex count has
                    // to be worked out in a wider type or the divisions checked beforehand.
                    b.image.getSide(0)->nbDivisions = 2147483647, b.image.getSide(3)->nbDivisions = 2147483647;
                },
                true}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// ---- read from the repository ------------------------------------------------------------------

class PatchRepository : public SpriteTest::ResourceRoot {};

TEST_F(PatchRepository, KeysAreReadResolvedAndTheViewIsAPatchView) {
    // The numbers in the file count from 1, with 0 for none, and keys such as endX on the second
    // point or boneWeight are left out in places to show their defaults.
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="flag" __type__="Kesto::PatchSI" anchorX="2" anchorY="3" scaleX="0.5" scaleY="4" parent="flag_png">
            <bones>
                <ELEMENT startX="1" startY="2" endX="3" endY="4" parentBone____num____="0" extern="true" name="pole"/>
                <ELEMENT startX="5" endX="9" parentBone____num____="1" name="tip"/>
            </bones>
            <sides>
                <ELEMENT nbDivisions="2"><quads><ELEMENT value="1"/><ELEMENT value="0"/></quads>
                    <points><ELEMENT value="1"/><ELEMENT value="2"/><ELEMENT value="3"/><ELEMENT value="4"/></points></ELEMENT>
            </sides>
            <quads>
                <ELEMENT><sides><ELEMENT value="1"/><ELEMENT value="1"/><ELEMENT value="1"/><ELEMENT value="1"/></sides></ELEMENT>
            </quads>
            <control_points>
                <ELEMENT x="1" y="2" type____num____="3" parent____num____="2" boneWeight="0.25" bone1____num____="1" bone2____num____="2"/>
                <ELEMENT x="4"/>
                <ELEMENT x="5"/>
                <ELEMENT x="6"/>
            </control_points>
        </ELEMENT>
    </drawables></DrawableRep>)");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    auto* flag = dynamic_cast<PatchSI*>(repository.getDrawable(repository.findIndex(djb2Hash("flag"))));
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->isRefused());
    EXPECT_TRUE(flag->isUsable());
    // The parent key "flag_png" and the folder gfx together give the path of the image.
    EXPECT_EQ(flag->getImageName(), "gfx/flag.png");
    EXPECT_FLOAT_EQ(flag->getAnchorX(), 2.0f);
    EXPECT_FLOAT_EQ(flag->getAnchorY(), 3.0f);
    EXPECT_FLOAT_EQ(flag->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(flag->getScaleY(), 4.0f);
    ASSERT_EQ(flag->getBoneCount(), 2);
    const PatchSIBone& pole = *flag->getBone(0);
    EXPECT_EQ(pole.name, "pole");
    EXPECT_TRUE(pole.isExtern);
    EXPECT_FLOAT_EQ(pole.endY, 4.0f);
    // Parent number 1 is the record at index 0. The address is compared, so the link must lead to
    // the record in the image's list and not to a copy.
    EXPECT_EQ(flag->getBone(1)->parentBone, &pole);
    EXPECT_EQ(flag->getBone(1)->index, 1);
    ASSERT_EQ(flag->getControlPointCount(), 4);
    const PatchSIControlPoint& first = *flag->getControlPoint(0);
    EXPECT_EQ(first.type, 3);
    EXPECT_FLOAT_EQ(first.boneWeight, 0.25f);
    // Parent number 2 leads to the record at index 1, which stands later in the file, so links can
    // be made only after the whole list is read.
    EXPECT_EQ(first.parent, flag->getControlPoint(1));
    EXPECT_EQ(first.bone1, &pole);
    EXPECT_EQ(first.bone2, flag->getBone(1));
    EXPECT_EQ(first.owner, flag);
    EXPECT_FLOAT_EQ(flag->getControlPoint(1)->boneWeight, 1.0f) << "the default weight";
    ASSERT_EQ(flag->getSideCount(), 1);
    const PatchSISide& side = *flag->getSide(0);
    EXPECT_EQ(side.nbDivisions, 2);
    EXPECT_EQ(side.points[3], flag->getControlPoint(3));
    EXPECT_EQ(side.quads[0], flag->getQuad(0));
    // Number 0 in the file becomes a null pointer.
    EXPECT_EQ(side.quads[1], nullptr);
    // The file names side 1 four times, so each entry of the quad leads to the same side.
    EXPECT_EQ(flag->getQuad(0)->sides[2], &side);

    // Finds the drawable by the hash of its name alone, so the repository above has to be alive at
    // this point.
    GameElement* view = createDrawableView(djb2Hash("flag"), nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<PatchSIView*>(view), nullptr);
    // The caller owns the view and deletes it while the image it was made from still exists.
    delete view;
}

TEST(PatchClasses, TheFiveClassesAreInTheDrawableClassSet) {
    const ClassesSet& set = getDrawableClassesSet();
    // Reading XML makes objects from their class names, so a class absent from this set could not
    // be created from a file.
    for (const char* name : {"Kesto::PatchSI", "Kesto::Sprites::PatchSIBone", "Kesto::Sprites::PatchSIControlPoint",
                             "Kesto::Sprites::PatchSIQuad", "Kesto::Sprites::PatchSISide"})
        EXPECT_NE(set.findClass(djb2Hash(name)), nullptr) << name;
    EXPECT_TRUE(PatchSI::classDesc().isA(&Drawable::classDesc()));
    // The bone is a plain record with no parent class, unlike the image, which is a Drawable.
    EXPECT_EQ(PatchSIBone::classDesc().parent, nullptr);
}
