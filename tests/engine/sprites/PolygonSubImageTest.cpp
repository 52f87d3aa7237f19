// Polygon images: the outline and bones read from the data and resolved, the ear-clipping
// triangulation (its order, its shape and bone preferences, concave and degenerate outlines) and
// the point-in-polygon test it relies on.

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/PolygonSubImage.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

using Outline = std::vector<std::pair<float, float>>;

void build(PolygonSubImage& image, const Outline& outline) {
    for (const auto& [x, y] : outline) image.addPoint(x, y);
    image.resolveReferences();
}

// Each triangle as the outline indices of its corners.
std::vector<std::vector<int32_t>> cut(PolygonSubImage& image) {
    image.triangulate();
    std::vector<std::vector<int32_t>> out;
    for (const auto& t : image.getTriangles()) out.push_back({t[0]->index, t[1]->index, t[2]->index});
    return out;
}

// A saw of the given number of points: a straight bottom edge, then teeth from right to left.
Outline saw(size_t count) {
    const auto last = static_cast<float>(count - 3);
    Outline outline{{0.0f, 0.0f}, {10.0f * last, 0.0f}};
    for (size_t j = 0; j + 2 < count; ++j)
        outline.emplace_back(10.0f * (last - static_cast<float>(j)), j % 2 == 0 ? 30.0f : 10.0f);
    return outline;
}

double twiceArea(const Outline& outline) {
    double sum = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& [x0, y0] = outline[i];
        const auto& [x1, y1] = outline[(i + 1) % outline.size()];
        sum += static_cast<double>(x0) * y1 - static_cast<double>(x1) * y0;
    }
    return std::fabs(sum);
}

TEST(PolygonTriangulation, ThreePointsGiveOneTriangleInOutlineOrderAndTwoGiveNone) {
    PolygonSubImage three;
    build(three, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(cut(three), (std::vector<std::vector<int32_t>>{{0, 1, 2}}));
    PolygonSubImage two;
    build(two, {{0, 0}, {10, 0}});
    EXPECT_TRUE(cut(two).empty());
    PolygonSubImage none;
    EXPECT_TRUE(cut(none).empty());
}

// A, B, C, D: every corner is an ear of the same score (a right isosceles triangle, three pairs
// without a bone), so the last one collected, D, is cut first.
TEST(PolygonTriangulation, TheSquareCutsItsLastEarFirst) {
    PolygonSubImage square;
    build(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(cut(square), (std::vector<std::vector<int32_t>>{{3, 2, 0}, {0, 1, 2}}));
}

struct ConcaveCase {
    const char* name;
    Outline outline;
};

class ConcaveOutline : public ::testing::TestWithParam<ConcaveCase> {};

// Every triangle lies inside the outline: its centroid is inside, and the triangles cover exactly
// the outline's area (a diagonal outside would add area outside it).
TEST_P(ConcaveOutline, NeverCutsADiagonalOutsideThePolygon) {
    const ConcaveCase& c = GetParam();
    PolygonSubImage image;
    build(image, c.outline);
    const auto triangles = cut(image);
    ASSERT_EQ(triangles.size(), c.outline.size() - 2);
    std::vector<PolygonPoint*> outline;
    for (int32_t i = 0; i < image.getPointCount(); ++i) outline.push_back(image.getPoint(i));
    double area = 0.0;
    for (const auto& t : triangles) {
        Outline corners;
        float cx = 0.0f, cy = 0.0f;
        for (int32_t i : t) {
            corners.push_back(c.outline[static_cast<size_t>(i)]);
            cx += c.outline[static_cast<size_t>(i)].first / 3.0f;
            cy += c.outline[static_cast<size_t>(i)].second / 3.0f;
        }
        EXPECT_TRUE(PolygonSubImage::isInside(outline, cx, cy)) << t[0] << " " << t[1] << " " << t[2];
        area += twiceArea(corners);
    }
    EXPECT_NEAR(area, twiceArea(c.outline), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, ConcaveOutline,
    ::testing::Values(ConcaveCase{"LShape", {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}}},
                      ConcaveCase{"Arrow", {{0, 0}, {20, 10}, {40, 0}, {20, 40}}},
                      ConcaveCase{"Comb", {{0, 0}, {50, 0}, {50, 30}, {40, 30}, {40, 10}, {30, 10}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}},
                      ConcaveCase{"Star", {{0, -50}, {12, -15}, {48, -15}, {19, 6}, {29, 40}, {0, 20}, {-29, 40}, {-19, 6}, {-48, -15}, {-12, -15}}},
                      ConcaveCase{"LongestSaw", saw(PolygonSubImage::kMaxPoints)}),
    [](const ::testing::TestParamInfo<ConcaveCase>& info) { return std::string(info.param.name); });

// The repeated point and its neighbour make a candidate without the inside test; its triangle has
// no shape (score 0), which beats the shaped ones (below 0).
TEST(PolygonTriangulation, TwoPointsAtOnePlaceMakeADegenerateEarCutFirst) {
    PolygonSubImage image;
    build(image, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    const auto triangles = cut(image);
    ASSERT_EQ(triangles.size(), 3u);
    EXPECT_EQ(triangles[0], (std::vector<int32_t>{2, 1, 3})) << "the later of the two ears on the repeated point";
}

TEST(PolygonTriangulation, ASelfIntersectingOutlineKeepsTheTrianglesFoundAndEnds) {
    // A bow tie: every corner's diagonal crosses the other half.
    PolygonSubImage bowTie;
    build(bowTie, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_TRUE(cut(bowTie).empty());
    // A square whose top edge dips through its bottom one: two corners are cut, then nothing can be.
    PolygonSubImage crossed;
    build(crossed, {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, -10}, {10, -10}, {10, 30}, {0, 30}});
    EXPECT_EQ(cut(crossed), (std::vector<std::vector<int32_t>>{{7, 6, 0}, {2, 1, 3}}));
}

// The arrow's notch B (20, 10) between A (0, 0) and C (40, 0): the ray from (20, 0) only touches the
// tip C, where both edges lie above it, so the point below the notch is outside and the diagonal
// A-C, which runs outside the arrow, is no ear.
TEST(PolygonTriangulation, ARayThroughATipDoesNotCountAsACrossing) {
    PolygonSubImage arrow;
    build(arrow, {{0, 0}, {20, 10}, {40, 0}, {20, 40}});
    std::vector<PolygonPoint*> outline;
    for (int32_t i = 0; i < arrow.getPointCount(); ++i) outline.push_back(arrow.getPoint(i));
    EXPECT_FALSE(PolygonSubImage::isInside(outline, 20, 0));
    EXPECT_FALSE(PolygonSubImage::isInside(outline, 20, 5));
    EXPECT_TRUE(PolygonSubImage::isInside(outline, 20, 20));
    for (const auto& t : cut(arrow)) EXPECT_NE(t[0], 1) << "the notch is never cut off as an ear";
}

TEST(PolygonTriangulation, CornersOnOneBonePreferTheirOwnTriangle) {
    // The square with A, B and C on one bone and D on none: the ear at B has all three corners on
    // the bone and wins over the better-placed later ears, which win without bones.
    PolygonSubImage image;
    image.addBone("arm", 0, 0);
    image.addPoint(0, 0, "arm");
    image.addPoint(10, 0, "arm");
    image.addPoint(10, 10, "arm");
    image.addPoint(0, 10);
    image.resolveReferences();
    EXPECT_EQ(cut(image), (std::vector<std::vector<int32_t>>{{1, 0, 2}, {0, 2, 3}}));
}

TEST(PolygonTriangulation, ABoneMovesAndScalesItsPoints) {
    PolygonSubImage image;
    PolygonBone* bone = image.addBone("grow", 10, 10);
    PolygonPoint* point = image.addPoint(20, 30, "grow");
    PolygonPoint* loose = image.addPoint(20, 30, "nobody");
    image.resolveReferences();
    EXPECT_EQ(point->bone, bone);
    EXPECT_EQ(loose->bone, nullptr) << "a bone name no bone has: the point follows none";
    bone->scaleX = 2.0f;
    bone->scaleY = 0.5f;
    EXPECT_FLOAT_EQ(point->deformed().x, 30.0f);
    EXPECT_FLOAT_EQ(point->deformed().y, 20.0f);
    EXPECT_FLOAT_EQ(loose->deformed().x, 20.0f);
}

struct InsideCase {
    const char* name;
    float x, y;
    bool inside;
};

class PointInPolygon : public ::testing::TestWithParam<InsideCase> {};

TEST_P(PointInPolygon, AnswersForTheSquare) {
    PolygonSubImage square;
    build(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::vector<PolygonPoint*> outline;
    for (int32_t i = 0; i < square.getPointCount(); ++i) outline.push_back(square.getPoint(i));
    EXPECT_EQ(PolygonSubImage::isInside(outline, GetParam().x, GetParam().y), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Points, PointInPolygon,
                         ::testing::Values(InsideCase{"Centre", 5, 5, true}, InsideCase{"OnTheBottomEdge", 4, 0, true},
                                           InsideCase{"OnTheTopEdge", 10, 10, true},
                                           InsideCase{"LeftOfIt", -1, 5, false},
                                           InsideCase{"RightOfIt", 11, 5, false},
                                           InsideCase{"LeftOfTheTopEdgesLine", -5, 10, false},
                                           InsideCase{"Above", 5, 12, false}),
                         [](const ::testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

// ---- read from the repository ------------------------------------------------------------------

class PolygonRepository : public SpriteTest::ResourceRoot {};

TEST_F(PolygonRepository, OutlineAndBonesAreReadResolvedAndTriangulatedOnLoad) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="leaf" __type__="Kesto::PolygonSubImage" parent="leaf_png" anchorX="5" anchorY="-3"
                 scaleX="2" scaleY="0.5" filled="true">
            <bones>
                <ELEMENT name="stem" x="0" y="0"/>
                <ELEMENT name="tip" x="10" y="10"/>
            </bones>
            <points>
                <ELEMENT bone="stem" x="0" y="0"/>
                <ELEMENT bone="tip" x="10" y="0"/>
                <ELEMENT bone="nowhere" x="10" y="10"/>
                <ELEMENT x="0" y="10"/>
            </points>
        </ELEMENT>
    </drawables></DrawableRep>)");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    auto* leaf = dynamic_cast<PolygonSubImage*>(repository.getDrawable(repository.findIndex(djb2Hash("leaf"))));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getImageName(), "gfx/leaf.png");
    EXPECT_EQ(leaf->getAnchorX(), 5);
    EXPECT_EQ(leaf->getAnchorY(), -3);
    EXPECT_FLOAT_EQ(leaf->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(leaf->getScaleY(), 0.5f);
    EXPECT_TRUE(leaf->isFilled());
    ASSERT_EQ(leaf->getBoneCount(), 2);
    ASSERT_EQ(leaf->getPointCount(), 4);
    EXPECT_EQ(leaf->getBone(1)->index, 1);
    EXPECT_EQ(leaf->getPoint(0)->bone, leaf->getBone(0));
    EXPECT_EQ(leaf->getPoint(1)->bone, leaf->getBone(1));
    EXPECT_EQ(leaf->getPoint(2)->bone, nullptr);
    EXPECT_EQ(leaf->getPoint(3)->bone, nullptr);
    EXPECT_EQ(leaf->getPoint(3)->index, 3);
    EXPECT_EQ(leaf->getPoint(3)->owner, leaf);
    EXPECT_TRUE(leaf->getTriangles().empty());
    EXPECT_EQ(leaf->createPlayer(nullptr), nullptr) << "a polygon image has no view";
    EXPECT_EQ(createDrawableView(djb2Hash("leaf"), nullptr), nullptr);

    Drawable* loaded = getDrawableByHash(djb2Hash("leaf"));
    ASSERT_EQ(loaded, leaf);
    EXPECT_EQ(leaf->getTriangles().size(), 2u) << "loading cuts the outline";
    releaseDrawableByHash(djb2Hash("leaf"));
    EXPECT_EQ(leaf->getTexture(), nullptr);
    EXPECT_EQ(leaf->getTriangles().size(), 2u) << "the triangles stay after the texture is given back";
}

struct PointCountCase {
    const char* name;
    size_t points;
    bool kept;
};

class PolygonPointCount : public SpriteTest::ResourceRoot, public ::testing::WithParamInterface<PointCountCase> {};

// An outline of more points than a polygon may have is refused when it is read, with the drawable's
// name: the image keeps no point and cuts no triangle. Points added in code stop at the same count.
TEST_P(PolygonPointCount, AnOutlineOfTooManyPointsIsRefusedWithItsName) {
    const PointCountCase& c = GetParam();
    std::string xml = R"(<DrawableRep><drawables><ELEMENT name="fence" __type__="Kesto::PolygonSubImage"><points>)";
    for (const auto& [x, y] : saw(c.points))
        xml += "<ELEMENT x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
    xml += "</points></ELEMENT></drawables></DrawableRep>";
    write("gfx/sprites.xml", xml);
    testing::internal::CaptureStdout();
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    const std::string out = testing::internal::GetCapturedStdout();
    auto* fence = dynamic_cast<PolygonSubImage*>(repository.getDrawable(repository.findIndex(djb2Hash("fence"))));
    ASSERT_NE(fence, nullptr);
    const std::string message = "Drawable \"fence\": " + std::to_string(c.points) + " polygon points are more than " +
                                std::to_string(PolygonSubImage::kMaxPoints) + "; the points are refused";
    EXPECT_EQ(out.find(message) != std::string::npos, !c.kept) << out;
    EXPECT_EQ(fence->getPointCount(), c.kept ? static_cast<int32_t>(c.points) : 0);
    ASSERT_EQ(getDrawableByHash(djb2Hash("fence")), fence);
    EXPECT_EQ(fence->getTriangles().size(), c.kept ? c.points - 2 : 0u);
    releaseDrawableByHash(djb2Hash("fence"));

    PolygonSubImage built;
    size_t added = 0;
    for (const auto& [x, y] : saw(c.points)) added += built.addPoint(x, y) != nullptr;
    EXPECT_EQ(added, std::min(c.points, PolygonSubImage::kMaxPoints));
}

INSTANTIATE_TEST_SUITE_P(Counts, PolygonPointCount,
                         ::testing::Values(PointCountCase{"AtTheLimit", PolygonSubImage::kMaxPoints, true},
                                           PointCountCase{"OneMore", PolygonSubImage::kMaxPoints + 1, false},
                                           PointCountCase{"Thousands", 5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolygonClasses, TheThreeClassesAreInTheDrawableClassSet) {
    const ClassesSet& set = getDrawableClassesSet();
    for (const char* name : {"Kesto::PolygonSubImage", "Kesto::PolygonBone", "Kesto::PolygonPoint"})
        EXPECT_NE(set.findClass(djb2Hash(name)), nullptr) << name;
    EXPECT_TRUE(PolygonSubImage::classDesc().isA(&Drawable::classDesc()));
}

} // namespace
