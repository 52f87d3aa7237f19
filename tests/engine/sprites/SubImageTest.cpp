// Sub-images and simple images: the quad they draw, their bounds and hit tests, their reflected
// keys, and the uses their views take and give back.

#include "engine/graphics/Graphic.h"
#include "engine/reflection/ReadXml.h"
#include "engine/reflection/WriteBin.h"
#include "engine/reflection/ReadBin.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/SubImage.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto;

namespace {

struct Quad {
    float x, y, w, h, u0, v0, u1, v1;
};

// Records quads instead of drawing them, so a test can read the numbers SubImage computed. The
// texture and the last argument are dropped.
class QuadGraphic : public Graphic {
public:
    void drawQuad(Texture*, float x, float y, float w, float h, float u0, float v0, float u1, float v1, float) override {
        quads.push_back({x, y, w, h, u0, v0, u1, v1});
    }
    std::vector<Quad> quads;
};

} // namespace

TEST(SubImage, DrawsItsClipScaledAroundTheAnchor) {
    SubImage image;
    // The clip arguments are left, top, right and bottom, so the clip is 30 by 40. The anchor is
    // subtracted and the result scaled: x = -15 * 2 = -30 and w = 30 * 2 = 60, while y = -20 and h
    // = 40 keep their size at scale 1.
    image.setClip(10, 20, 40, 60);
    image.setAnchor(15.0f, 20.0f);
    image.setScale(2.0f, 1.0f);
    QuadGraphic graphic;
    image.draw(&graphic);
    ASSERT_EQ(graphic.quads.size(), 1u);
    const Quad& q = graphic.quads[0];
    EXPECT_FLOAT_EQ(q.x, -30.0f);
    EXPECT_FLOAT_EQ(q.y, -20.0f);
    EXPECT_FLOAT_EQ(q.w, 60.0f);
    EXPECT_FLOAT_EQ(q.h, 40.0f);
    // The texture coordinates are the clip edges themselves, untouched by anchor and scale.
    EXPECT_FLOAT_EQ(q.u0, 10.0f);
    EXPECT_FLOAT_EQ(q.v0, 20.0f);
    EXPECT_FLOAT_EQ(q.u1, 40.0f);
    EXPECT_FLOAT_EQ(q.v1, 60.0f);
    EXPECT_EQ(image.getBounds(), AARectangle(-30.0f, -20.0f, 30.0f, 20.0f));

    // Without a graphic the integer edges count, scale ignored, edges included.
    const struct {
        // The edges are -15 to 15 and -20 to 20 (30 - 15 and 40 - 20), so 15, 20 still hits and 16
        // misses. With the x scale of 2 applied, 16 would have hit.
        float x, y;
        bool hit;
    } points[] = {{-15, -20, true}, {15, 20, true}, {16, 0, false}, {0, 21, false}, {-16, 0, false}};
    for (const auto& p : points) EXPECT_EQ(image.hitTest(nullptr, p.x, p.y), p.hit) << p.x << ", " << p.y;
    // With a graphic: the scaled rectangle through the identity matrix.
    EXPECT_TRUE(graphic.hitTest(-30.0f, 0.0f, -30.0f, -20.0f, 30.0f, 20.0f));
    EXPECT_TRUE(image.hitTest(&graphic, -30.0f, 0.0f));
    // 31 lies just past the scaled right edge at 30, while -30 above lies on the left edge and
    // hits.
    EXPECT_FALSE(image.hitTest(&graphic, 31.0f, 0.0f));
}

TEST(SubImage, EdgesTruncateTheAnchorTowardZero) {
    SubImage image;
    image.setClip(0, 0, 5, 3);
    // Truncation gives 2 and -1, so left = -2, top = 1, right = 5 - 2 = 3 and bottom = 3 + 1 = 4.
    // Rounding down would turn -1.5 into -2 and put the top at 2.
    image.setAnchor(2.7f, -1.5f);
    EXPECT_EQ(image.getLeft(), -2);
    EXPECT_EQ(image.getTop(), 1);
    EXPECT_EQ(image.getRight(), 3);
    EXPECT_EQ(image.getBottom(), 4);
}

TEST(SubImage, ReadsItsKeysAndCoversTheWholeAtlasWithoutASize) {
    ReadXml reader;
    ASSERT_TRUE(reader.parse(R"(<i original="atlas_png" clipX="4" clipY="8" anchorX="1.5" scaleY="3" alpha="0.5"/>)"));
    SubImage image;
    reflectTop(reader, image, nullptr);
    EXPECT_EQ(image.getImageName(), "atlas.png");
    EXPECT_EQ(image.getClipX(), 4);
    // No clipWidth or clipHeight is given, so both count as 65535 and the far edges are the clip
    // origin plus that.
    EXPECT_EQ(image.getClipRight(), 4 + 65535);
    EXPECT_EQ(image.getClipBottom(), 8 + 65535);
    EXPECT_FLOAT_EQ(image.getAnchorX(), 1.5f);
    EXPECT_FLOAT_EQ(image.getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(image.getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(image.getAlpha(), 0.5f);
}

TEST(SimpleImage, ReadsAndWritesItsSize) {
    ReadXml reader;
    ASSERT_TRUE(reader.parse(R"(<i name="icon_png" width="64" height="32"/>)"));
    SimpleImage image;
    reflectTop(reader, image, nullptr);
    EXPECT_EQ(image.getImageName(), "icon.png");
    EXPECT_EQ(image.getClipX(), 0);
    EXPECT_EQ(image.getClipY(), 0);
    EXPECT_EQ(image.getClipRight(), 64);
    EXPECT_EQ(image.getClipBottom(), 32);

    WriteBin writer;
    reflectTop(writer, image, nullptr);
    SimpleImage again;
    ReadBin binary;
    binary.setSource(writer.getBytes().data(), writer.getBytes().size());
    reflectTop(binary, again, nullptr);
    EXPECT_FALSE(binary.failed());
    // Reading has to consume exactly the bytes that writing produced; a key handled in just one
    // direction would show up here.
    EXPECT_EQ(binary.bytesLeft(), 0u);
    EXPECT_EQ(again.getImageName(), "icon.png");
    EXPECT_EQ(again.getClipRight(), 64);
    EXPECT_EQ(again.getClipBottom(), 32);
}

class SubImageViews : public SpriteTest::ResourceRoot {};

TEST_F(SubImageViews, AViewHoldsOneUseForItsLifeAndNeverFinishesWhileActive) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="logo" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
    </drawables></DrawableRep>)");
    // The file must be written before the repository is built, as its drawables are registered by
    // the time the constructor returns.
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    DrawableResourceMgr* mgr = DrawableResourceMgr::getInstance();
    ASSERT_EQ(mgr->getUses(0), 1);
    {
        // The drawable is looked up by the hash of its name. The view adds a use on top of the
        // registration one and gives it back when it is destroyed at the end of this block.
        std::unique_ptr<GameElement> view(createDrawableView(djb2Hash("logo"), nullptr));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(mgr->getUses(0), 2);
        EXPECT_EQ(static_cast<View*>(view.get())->getDrawable(), repository.getDrawable(0));
        EXPECT_FALSE(view->isVisible());
        view->load();
        EXPECT_EQ(mgr->getLoads(0), 1);
        view->start();
        // -1 comes back for a step of 0 as well as for a huge one, so elapsed time does not end
        // the view; stop() does.
        for (int64_t dt : {0, 16, 1000000}) EXPECT_EQ(view->execute(dt), -1);
        EXPECT_FALSE(view->isFinished());
        EXPECT_EQ(view->getBoundingBox(), AARectangle(0.0f, 0.0f, 8.0f, 8.0f));
        QuadGraphic graphic;
        view->paint(&graphic);
        EXPECT_EQ(graphic.quads.size(), 1u);
        view->stop();
        EXPECT_TRUE(view->isFinished());
        view->paint(&graphic);
        EXPECT_EQ(graphic.quads.size(), 1u) << "an invisible view draws nothing";
        view->unload();
        EXPECT_EQ(mgr->getLoads(0), 0);
    }
    EXPECT_EQ(mgr->getUses(0), 1) << "only the registration use is left";
}

TEST_F(SubImageViews, AViewThatOutlivesItsRepositoryKeepsItsDrawableUntilItIsDestroyed) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="logo" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="other" __type__="Kesto::SubImage"/>
    </drawables></DrawableRep>)");
    auto repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    std::unique_ptr<GameElement> view(createDrawableView(djb2Hash("logo"), nullptr));
    ASSERT_NE(view, nullptr);
    // Drops the registration uses: "other" has no view and goes, while "logo" stays through the
    // view's use.
    repository.reset();
    DrawableResourceMgr* mgr = DrawableResourceMgr::getInstance();
    EXPECT_EQ(mgr->getResourceCount(), 1u) << "only the drawable in use is left";
    view->start();
    QuadGraphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(graphic.quads.size(), 1u);
    view.reset(); // its last use: the drawable goes with it
    EXPECT_EQ(mgr->getResourceCount(), 0u);
}

TEST(SubImage, EdgesOfExtremeDataStayInRange) {
    ReadXml reader;
    ASSERT_TRUE(reader.parse(R"(<i clipX="2147483647" clipY="-2147483648" anchorX="1e30" anchorY="nan"/>)"));
    SubImage image;
    reflectTop(reader, image, nullptr);
    EXPECT_EQ(image.getClipRight(), 2147483647) << "held at the largest edge";
    EXPECT_EQ(image.getClipBottom(), -2147483648 + 65535);
    // An anchor of 1e30 is held to the int range, and left comes out as the smallest int. The clip
    // is 0 wide, as clipX and clipRight are both 2147483647, so right equals left. A NaN anchor
    // counts as 0, which gives top 0 and bottom 65535.
    EXPECT_EQ(image.getLeft(), -2147483647 - 1);
    EXPECT_EQ(image.getTop(), 0);
    EXPECT_EQ(image.getRight(), -2147483647 - 1);
    EXPECT_EQ(image.getBottom(), 65535);
}
