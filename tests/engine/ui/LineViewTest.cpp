// Line views: the strip a sub-image makes along a segment, stretched or in tiles (corners by
// orientation, offsets by alignment, the cut last tile), the thickness taken from the image, and
// the sliced bar of two caps and a middle laid out along a segment.

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/SubImage.h"
#include "engine/ui/LineView.h"
#include "engine/ui/SlicedLineView.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Kesto;

namespace {

using Corners = LineView::Corners;

// An image of the texel rectangle (l, t)-(r, b), without a texture: texture coordinates stay in
// texels.
struct Image : SubImage {
    // Takes the edges of the rectangle, not its size. The scale matters only to the tests that
    // derive the thickness from the image.
    Image(int32_t l, int32_t t, int32_t r, int32_t b, float sx = 1.0f, float sy = 1.0f) {
        setClip(l, t, r, b);
        setScale(sx, sy);
    }
};

struct Expected {
    float x, y, u, v;
};

// Compares in strip order, so the same corners in another order fail. The size is asserted first
// so that the loop cannot read past the end; a failed ASSERT leaves only this helper, and the
// calling test goes on.
void expectVertices(const LineView& view, const std::vector<Expected>& expected) {
    const auto& vertices = view.getVertices();
    ASSERT_EQ(vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(vertices[i].x, expected[i].x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(vertices[i].y, expected[i].y, 1e-4) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].z, 0.0f) << "vertex " << i;
        EXPECT_NEAR(vertices[i].u, expected[i].u, 1e-4) << "vertex " << i;
        EXPECT_NEAR(vertices[i].v, expected[i].v, 1e-4) << "vertex " << i;
    }
}

// Sets everything a line needs before load(), which is what builds the vertices. A thickness of -1
// asks for the one derived from the image.
void setUp(LineView& view, SubImage* image, bool stretched, int32_t orientation, int32_t alignment,
           const Segment2& segment, float thickness) {
    view.setImage(image);
    view.setStretched(stretched);
    view.setOrientation(orientation);
    view.setAlignment(alignment);
    view.setSegment(segment);
    view.setThickness(thickness);
}

// l 2, t 3, r 12, b 7: A (l, t), B (r, t), C (l, b), D (r, b) for orientation 8.
TEST(LineView, AStretchedLineIsOneQuadAcrossTheSegment) {
    Image image(2, 3, 12, 7);
    LineView view;
    setUp(view, &image, true, 8, 1, Segment2({0, 0}, {100, 0}), 20);
    view.load();
    EXPECT_EQ(view.getPrimitiveCount(), 2);
    // Thickness 20 centred on the segment gives -10 and 10. The corners come out as A, C, B, D:
    // both at the start of the line, then both at its end, so four vertices make a strip of two
    // triangles.
    expectVertices(view, {{0, -10, 2, 3}, {0, 10, 2, 7}, {100, -10, 12, 3}, {100, 10, 12, 7}});
    view.unload();
    // Unloading drops the vertices and the primitive count together, so nothing stale is left to
    // draw.
    EXPECT_TRUE(view.getVertices().empty());
    EXPECT_EQ(view.getPrimitiveCount(), 0);
}

struct AlignmentCase {
    const char* name;
    int32_t alignment;
    // For a thickness of 6, inner belongs to the first vertex of each pair and outer to the
    // second.
    float inner, outer; // offsets along the normal (0, 1) of a segment running to +x
};

class LineAlignment : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(LineAlignment, PlacesTheThicknessAgainstTheSegment) {
    Image image(0, 0, 4, 4);
    LineView view;
    setUp(view, &image, true, 8, GetParam().alignment, Segment2({0, 0}, {10, 0}), 6);
    view.load();
    ASSERT_EQ(view.getVertices().size(), 4u);
    EXPECT_FLOAT_EQ(view.getVertices()[0].y, GetParam().inner);
    EXPECT_FLOAT_EQ(view.getVertices()[1].y, GetParam().outer);
}

// The two offsets lie 6 apart for each known alignment: 0 to 6, -3 to 3, -6 to 0. An unknown one
// puts both at 0, which leaves a flat quad that still has its four vertices.
INSTANTIATE_TEST_SUITE_P(Alignments, LineAlignment,
                         ::testing::Values(AlignmentCase{"Outside", 0, 0, 6}, AlignmentCase{"Centred", 1, -3, 3},
                                           AlignmentCase{"Inside", 2, -6, 0}, AlignmentCase{"Unknown", 5, 0, 0}),
                         [](const ::testing::TestParamInfo<AlignmentCase>& info) { return std::string(info.param.name); });

struct CornerCase {
    const char* name;
    int32_t orientation;
    Corners corners; // of (l, t, r, b) = (1, 2, 3, 4)
};

class LineCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(LineCorners, FollowTheOrientation) {
    // Starts from values that no case expects, so a corner left unset would fail.
    Corners corners{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    EXPECT_TRUE(LineView::cornersFor(GetParam().orientation, 1, 2, 3, 4, corners));
    const Corners& e = GetParam().corners;
    for (auto [got, want, which] : {std::tuple{corners.a, e.a, "A"}, std::tuple{corners.b, e.b, "B"},
                                    std::tuple{corners.c, e.c, "C"}, std::tuple{corners.d, e.d, "D"}}) {
        EXPECT_FLOAT_EQ(got.x, want.x) << which;
        EXPECT_FLOAT_EQ(got.y, want.y) << which;
    }
}

// With l 1, t 2, r 3, b 4, orientation 8 has A (1, 2) = (l, t) and B (3, 2) = (r, t). A to B is
// the direction along the line: it follows the image's height for orientations 1 and 2 and its
// width for 4 and 8.
INSTANTIATE_TEST_SUITE_P(
    Orientations, LineCorners,
    ::testing::Values(CornerCase{"One", 1, {{3, 2}, {3, 4}, {1, 2}, {1, 4}}},
                      CornerCase{"Two", 2, {{1, 4}, {1, 2}, {3, 4}, {3, 2}}},
                      CornerCase{"Four", 4, {{3, 4}, {1, 4}, {3, 2}, {1, 2}}},
                      CornerCase{"Eight", 8, {{1, 2}, {3, 2}, {1, 4}, {3, 4}}}),
    [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

TEST(LineView, AnotherOrientationLeavesTheCornersAsTheyWere) {
    Corners corners{{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    // 3 is none of the four known orientations, so the answer is false and the output is not
    // written, not even in part.
    EXPECT_FALSE(LineView::cornersFor(3, 1, 2, 3, 4, corners));
    EXPECT_FLOAT_EQ(corners.a.x, 9.0f);
    EXPECT_FLOAT_EQ(corners.d.y, 9.0f);
}

// A tile of 30 along the line (the image's width for orientation 8) over 100: three whole tiles
// and a third of one, joined into one strip by repeated vertices.
TEST(LineView, TilesRepeatTheImageAndCutTheLastOne) {
    Image image(0, 0, 30, 10);
    LineView view;
    setUp(view, &image, false, 8, 1, Segment2({0, 0}, {100, 0}), 10);
    view.load();
    // Four tiles of 4 vertices make 16, and each of the three joints adds 2 repeated ones, which
    // gives 22. A strip of 22 vertices has 20 triangles.
    EXPECT_EQ(view.getPrimitiveCount(), 20);
    ASSERT_EQ(view.getVertices().size(), 22u);
    std::vector<Expected> expected;
    for (int k = 0; k < 4; ++k) {
        const float from = 30.0f * static_cast<float>(k);
        const bool last = k == 3;
        // Three whole tiles end at 90, so the last one covers only 10 of its 30 units. Its texture
        // is cut by the same share, to u = 10, instead of being squeezed.
        const float to = last ? 100.0f : from + 30.0f;
        const float u = last ? 10.0f : 30.0f; // B' = A + (B - A) / 3 on the last tile
        // Repeats the first vertex of each following tile. Together with the repeated last vertex
        // of the tile before, it yields triangles without area, so one strip can pass from tile to
        // tile.
        if (k > 0) expected.push_back({from, -5, 0, 0});
        expected.push_back({from, -5, 0, 0});
        expected.push_back({from, 5, 0, 10});
        expected.push_back({to, -5, u, 0});
        expected.push_back({to, 5, u, 10});
        // Passing the vector's own last element is allowed: push_back must cope with it even when
        // the storage moves.
        if (!last) expected.push_back(expected.back());
    }
    expectVertices(view, expected);
}

struct NoTileCase {
    const char* name;
    Segment2 segment;
    int32_t orientation;
    int32_t width; // of the image, its size along the line for orientation 8
};

class LineWithoutTiles : public ::testing::TestWithParam<NoTileCase> {};

TEST_P(LineWithoutTiles, BuildsNoVertices) {
    Image image(0, 0, GetParam().width, 10);
    LineView view;
    setUp(view, &image, false, GetParam().orientation, 1, GetParam().segment, 10);
    view.load();
    EXPECT_TRUE(view.getVertices().empty());
    EXPECT_EQ(view.getPrimitiveCount(), 0);
    // Starts the line so that painting is not skipped for want of visibility. The graphic is null,
    // so a line without vertices must get through paint() without using it.
    view.start();
    view.paint(nullptr);
}

// Each case removes one thing tiling needs: a length to cover, a tile size above 0, or known
// corners. The last would take 1e9 tiles of 1 unit, and the line then builds none at all rather
// than a shortened row.
INSTANTIATE_TEST_SUITE_P(
    Tiles, LineWithoutTiles,
    ::testing::Values(NoTileCase{"SegmentOfLengthZero", Segment2({5, 5}, {5, 5}), 8, 30},
                      NoTileCase{"ImageOfWidthZero", Segment2({0, 0}, {100, 0}), 8, 0},
                      NoTileCase{"UnknownOrientation", Segment2({0, 0}, {100, 0}), 3, 30},
                      NoTileCase{"FarTooManyTiles", Segment2({0, 0}, {1e9f, 0}), 8, 1}),
    [](const ::testing::TestParamInfo<NoTileCase>& info) { return std::string(info.param.name); });

struct ThicknessCase {
    const char* name;
    int32_t orientation;
    float factor;
    float thickness;
};

class DerivedThickness : public ::testing::TestWithParam<ThicknessCase> {};

// The image: 10 x 6 texels at scale (1.55, 2.55): 15 across the width, 15 down the height.
TEST_P(DerivedThickness, ComesFromTheImageAcrossTheLine) {
    // 10 x 1.55 is 15.5 and 6 x 2.55 is 15.3, and both become 15: the fraction is dropped, not
    // rounded.
    Image image(0, 0, 10, 6, 1.55f, 2.55f);
    LineView view;
    // The negative thickness is what makes load() derive one from the image.
    setUp(view, &image, true, GetParam().orientation, 1, Segment2({0, 0}, {10, 0}), -1);
    view.setThicknessFactor(GetParam().factor);
    view.load();
    EXPECT_FLOAT_EQ(view.getThickness(), GetParam().thickness);
}

// The factor applies after the fraction is dropped: 15 x 0.5 gives 7.5, where 15.3 x 0.5 would
// give 7.65. Orientations 1 and 2 run along the image's height, so their thickness comes from its
// width, and the reverse holds for 4 and 8.
INSTANTIATE_TEST_SUITE_P(Orientations, DerivedThickness,
                         ::testing::Values(ThicknessCase{"WidthForOne", 1, 1.0f, 15.0f},
                                           ThicknessCase{"WidthForTwoTimesTwo", 2, 2.0f, 30.0f},
                                           ThicknessCase{"HeightForFour", 4, 1.0f, 15.0f},
                                           ThicknessCase{"HeightForEight", 8, 0.5f, 7.5f}),
                         [](const ::testing::TestParamInfo<ThicknessCase>& info) { return std::string(info.param.name); });

TEST(LineView, WithoutAnImageItBuildsAndPaintsNothing) {
    LineView view;
    // Everything but the image is valid, so the empty result can only come from the missing image.
    setUp(view, nullptr, true, 8, 1, Segment2({0, 0}, {100, 0}), 10);
    view.load();
    view.start();
    EXPECT_TRUE(view.getVertices().empty());
    view.paint(nullptr);
    view.unload();
}

// ---- sliced bars -------------------------------------------------------------------------------

class SlicedBar : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // Caps 8 x 8, a middle 4 wide and 10 high, a wide cap 20 x 10.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="cap" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
            <ELEMENT name="middle" __type__="Kesto::SubImage" clipX="8" clipWidth="4" clipHeight="10"/>
            <ELEMENT name="wide" __type__="Kesto::SubImage" clipX="12" clipWidth="20" clipHeight="10"/>
            <ELEMENT name="group" __type__="Kesto::DrawableBundle"/>
        </drawables></DrawableRep>)");
        // Made after its file is written. The bars look up their images by hash without being
        // handed the repository, so it must exist before setImages is called.
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    void TearDown() override {
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    std::unique_ptr<DrawableRepository> m_repository;
};

// Checks only the x ends, which is enough as the bars here all lie along the x axis.
void expectSegment(const LineView& view, float x0, float x1, const char* which) {
    EXPECT_FLOAT_EQ(view.getSegment().x0, x0) << which;
    EXPECT_FLOAT_EQ(view.getSegment().x1, x1) << which;
}

TEST_F(SlicedBar, CapsKeepTheirProportionsAndTheMiddleStretchesBetweenThem) {
    SlicedLineView bar;
    // The hashes come in the order middle, start cap, end cap, so "wide" is the start cap here. -1
    // asks for the thickness of the middle image.
    bar.setImages(Segment2({0, 0}, {100, 0}), djb2Hash("middle"), djb2Hash("wide"), djb2Hash("cap"), -1);
    // Thickness 10 from the middle's height: the wide cap 20 long, the square one 10.
    expectSegment(bar.getStartCap(), 0, 20, "start cap");
    // The middle gets what the caps leave: 100 - 20 - 10 = 70, from 20 to 90.
    expectSegment(bar.getMiddle(), 20, 90, "middle");
    expectSegment(bar.getEndCap(), 90, 100, "end cap");
    bar.load();
    bar.start();
    for (LineView* part : {&bar.getStartCap(), &bar.getMiddle(), &bar.getEndCap()}) {
        EXPECT_FLOAT_EQ(part->getThickness(), 10.0f);
        // Four vertices mean a single quad: the middle is 70 long with an image only 4 wide, yet
        // it is not tiled.
        EXPECT_EQ(part->getVertices().size(), 4u) << "stretched";
        EXPECT_TRUE(part->isVisible());
    }
    EXPECT_FLOAT_EQ(bar.getMiddle().getVertices()[0].y, -5.0f) << "centred on the segment";
    bar.unload();
    EXPECT_TRUE(bar.getMiddle().getVertices().empty());
}

TEST_F(SlicedBar, ABarShorterThanItsCapsShrinksThemUntilTheyMeet) {
    SlicedLineView bar;
    // At thickness 8 the square caps would be 8 long each, 16 in all on a bar of 10. Each is cut
    // to 5, so they meet in the middle without crossing.
    bar.setImages(Segment2({0, 0}, {10, 0}), djb2Hash("middle"), djb2Hash("cap"), djb2Hash("cap"), 8);
    expectSegment(bar.getStartCap(), 0, 5, "start cap");
    expectSegment(bar.getMiddle(), 5, 5, "middle of length 0");
    expectSegment(bar.getEndCap(), 5, 10, "end cap");
}

TEST_F(SlicedBar, TheSameSegmentAgainWhileLoadedChangesNothing) {
    SlicedLineView bar;
    const Segment2 segment({0, 0}, {100, 0});
    bar.setImages(segment, djb2Hash("middle"), djb2Hash("cap"), djb2Hash("cap"), 8);
    bar.load();
    // Only the segment is compared, so a new thickness passed with an unchanged segment has no
    // effect while the bar is loaded.
    bar.layout(segment, 20);
    EXPECT_FLOAT_EQ(bar.getMiddle().getThickness(), 8.0f) << "not laid out again";
    EXPECT_FLOAT_EQ(bar.getMiddle().getVertices()[1].y, 4.0f);

    bar.layout(Segment2({0, 0}, {50, 0}), 20);
    EXPECT_FLOAT_EQ(bar.getMiddle().getThickness(), 20.0f);
    // At thickness 20 the square caps are 20 long, so the end cap runs from 50 - 20 = 30 to 50.
    expectSegment(bar.getEndCap(), 30, 50, "end cap");
    EXPECT_FLOAT_EQ(bar.getMiddle().getVertices()[1].y, 10.0f) << "rebuilt at once while loaded";

    // Not loaded: laid out again whatever the segment.
    bar.unload();
    // The same segment as in the last layout, but the bar is no longer loaded, so the new
    // thickness is taken.
    bar.layout(Segment2({0, 0}, {50, 0}), 8);
    EXPECT_FLOAT_EQ(bar.getMiddle().getThickness(), 8.0f);
}

TEST_F(SlicedBar, NewImagesWhileLoadedAreLoadedInPlaceOfTheOldOnes) {
    SlicedLineView bar;
    bar.setImages(Segment2({0, 0}, {100, 0}), djb2Hash("middle"), djb2Hash("cap"), djb2Hash("cap"), -1);
    bar.load();
    // Called without unloading first: the bar stays loaded, and the vertices of the new images are
    // there without another load().
    bar.setImages(Segment2({0, 0}, {100, 0}), djb2Hash("wide"), djb2Hash("cap"), djb2Hash("cap"), -1);
    EXPECT_TRUE(bar.isLoaded());
    // Of the images in the file only "wide" starts at x 12, so the clip tells which one is in use.
    EXPECT_EQ(bar.getMiddle().getImage()->getClipX(), 12) << "the wide image";
    EXPECT_EQ(bar.getMiddle().getVertices().size(), 4u);
    bar.unload();
}

TEST_F(SlicedBar, ImagesTheRepositoryDoesNotHoldDrawNothing) {
    SlicedLineView bar;
    // Two kinds of miss: "nowhere" is not in the repository at all, while "group" is found there
    // but is no SubImage. Both end as a null image, not as an error.
    bar.setImages(Segment2({0, 0}, {100, 0}), djb2Hash("nowhere"), djb2Hash("group"), djb2Hash("cap"), -1);
    EXPECT_EQ(bar.getMiddle().getImage(), nullptr);
    EXPECT_EQ(bar.getStartCap().getImage(), nullptr) << "a bundle is no sub-image";
    bar.load();
    bar.start();
    EXPECT_TRUE(bar.getMiddle().getVertices().empty());
    EXPECT_TRUE(bar.getStartCap().getVertices().empty());
    bar.paint(nullptr);
    bar.unload();
}

} // namespace
